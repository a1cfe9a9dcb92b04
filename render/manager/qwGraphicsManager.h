#pragma once
// The renderer: one manager, built by the application at start-up and deleted at shutdown. It
// keeps the display settings of "Brickfall.cfg", picks the adapter, mode and formats, creates and
// resets the device, and owns the camera. Every drawing piece goes through its state caches; it
// also sets the lights and fog, answers frustum and screen/world questions and writes
// screenshots. Texture pages, fonts, buffer pools, meshes and the frame pipeline hang off it as
// they are added.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/GfxTypes.h"
#include "services/base/qwSingleton.h"

namespace gfx {
class Device;
class Factory;
class Texture;
class WindowHost;
class VertexBuffer;
class IndexBuffer;
} // namespace gfx

class QM_File;
class qw3DObject;
class qwMesh;
class qwMeshSubset;
class qwCamera;
class qwFont;
class qwTexture;
class qwBufferPools;
class qwVertexBuffer;
class qwIndexBuffer;
class qwDynamicIndexBuffer;
class qwDrawBatch;

// What the light list holds: anything that can hand over its light record (the scene's lights).
class qwLightSource
{
public:
    virtual const gfx::Light& GetLightRecord() const = 0;

protected:
    ~qwLightSource() = default;
};

// The font registry's two entries the manager calls while it starts up and reads the font section.
class qwFontHost
{
public:
    virtual ~qwFontHost() = default;
    // Loads a font file and registers it under name; a name already registered keeps its font.
    virtual bool LoadFont(const std::string& file, const std::string& name, int flags) = 0;
    // Makes a font from a system face at a pixel size and registers it under name.
    virtual bool MakeFont(const std::string& face, int pixelSize, const std::string& name) = 0;
};

// The layout of a pixel format: bits per pixel, the four channel masks, alpha bits, and a last
// field that stays 0.
struct qwFormatDescription
{
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
    std::uint32_t alphaBits = 0;
    std::uint32_t reserved = 0;
};

// One mode a device record offers: size, format, and how the device is made for it.
struct qwModeInfo
{
    std::uint32_t width = 0, height = 0;
    gfx::Format format = gfx::Format::Unknown;
    std::uint32_t behaviour = 0;
    gfx::Format depthFormat = gfx::Format::Unknown;
};

struct qwUpdateContext;
struct qwRenderContext;
class qwMaterial;

// One vertex of a debug line: position and a packed 0xAARRGGBB colour, two per line.
struct qwDebugLineVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t color = 0;
};
static_assert(sizeof(qwDebugLineVertex) == 16);

struct qwDeviceInfo
{
    static constexpr std::size_t MaxModes = 150;
    gfx::DevType type = gfx::DevType::Hal;
    gfx::Caps caps;
    bool canDoWindowed = false;
    std::vector<qwModeInfo> modes; // at most MaxModes
    std::uint32_t currentMode = 0;
    bool windowed = false; // the presentation this record is set up for
    std::uint32_t multiSampleWindowed = gfx::MultisampleNone;
    std::uint32_t multiSampleFullscreen = gfx::MultisampleNone;
};

struct qwAdapterInfo
{
    static constexpr std::size_t MaxDevices = 5;
    std::uint32_t ordinal = 0; // the factory's adapter number
    gfx::AdapterIdentifier identifier;
    gfx::DisplayMode desktop;
    std::vector<qwDeviceInfo> devices; // at most MaxDevices
    std::uint32_t currentDevice = 0;
};

class qwGraphicsManager : public qwSingleton<qwGraphicsManager>
{
public:
    // The display settings "Brickfall.cfg" stores, with their defaults. Initialize may take a
    // record in place of the file.
    struct Settings
    {
        bool FullScreen = false;
        bool Hardware3D = true; // "3DHardware"
        std::uint32_t FSDisplayWidth = 800, FSDisplayHeight = 600;
        std::uint32_t FS3DDisplayWidth = 800, FS3DDisplayHeight = 600;
        std::uint32_t BitsPerPixel = 16;
        std::string DisplayDriver = "Default";
        std::string MagMinFiltering = "Linear";
        int GfxDetail = 1;
        bool EnableDepthStencil = true;
        std::string DepthStencilFormat = "D16";
    };

    static constexpr std::size_t MaxAdapters = 10;
    static constexpr std::size_t MaxWorkModes = 100;
    static constexpr std::size_t MaxWorkFormats = 20;
    static constexpr std::uint32_t RenderStateCacheSize = 180;
    static constexpr std::uint32_t CachedStages = 4;
    static constexpr std::uint32_t StageStateCacheSize = 32;
    static constexpr std::uint32_t WindowedStyle = 0x10C20000;
    static constexpr std::uint32_t FullScreenStyle = 0x10000000;
    // Returned by ForceWindowed when something else still holds the device.
    static constexpr gfx::Result DeviceStillReferenced = static_cast<gfx::Result>(0x8200000Au);

    qwGraphicsManager();
    virtual ~qwGraphicsManager();
    // Whether a device made with these behaviour flags can run the program.
    virtual gfx::Result ConfirmDevice(const gfx::Caps& caps, std::uint32_t behaviour, gfx::Format format);

    // False when no device could be made (after a diagnostic); the remaining steps are skipped.
    bool Initialize(gfx::WindowHost* window, const char* configPath, const Settings* settings, bool forceFullScreen);
    // The window sizes a start may open at when neither the settings file nor the caller names a
    // size (a first start): the default size when it fits the desktop, else the largest of these
    // that fits. Given before Initialize.
    void SetStartSizes(std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes) { startSizes_ = std::move(sizes); }

    // ---- Configuration sections ----
    bool ReadGraphicsConfig(const char* path);
    bool ReadFontConfig(const char* path);
    void ParseConfigLine(std::string_view line);
    bool WriteConfig(const char* path);
    bool WriteConfig(const std::string& path) { return WriteConfig(path.c_str()); }
    // The setting lines WriteConfig puts between the section's begin and end lines.
    std::string FormatGraphicsConfig() const;
    void SetFontHost(qwFontHost* host) { fontHost_ = host; } // not owned; null drops the calls
    // The "System" font and the configuration file's font lines, through the font host. Initialize
    // runs it when the host is set by then; a host set later (so the first frame comes before the
    // fonts are read) runs it itself.
    void LoadStartupFonts();
    bool LoadFont(const std::string& file, const std::string& name, int flags);
    // The registered fonts by name; an unknown name answers with "System" (null when no font is
    // registered).
    static qwFont* GetFont(const std::string& name);
    static qwTexture* GetFontTexture(const std::string& name);
    static bool GetFontGlyph(const std::string& name, int character, float& uMin, float& vMin, float& uMax, float& vMax,
                             float& width, float& height, int& advance, int& bearingX, int& bearingY);

    // ---- Accessors ----
    int GetScreenWidth() const { return static_cast<int>(settings_.FS3DDisplayWidth); }
    int GetScreenHeight() const { return static_cast<int>(settings_.FS3DDisplayHeight); }
    qwCamera* GetCamera() const { return camera_; }
    // Replaces the camera; an owned one is deleted with the manager. Null leaves none.
    void SetCamera(qwCamera* camera, bool owned);
    gfx::Device* GetDevice() const { return device_; }
    gfx::Format GetDisplayFormat() const { return displayFormat_; }
    const std::vector<gfx::DisplayMode>& GetDisplayModes() const { return displayModes_; }
    std::uint32_t GetBitsPerPixel() const { return settings_.BitsPerPixel; }
    bool IsFullscreen() const { return settings_.FullScreen; }
    const Settings& GetSettings() const { return settings_; }
    std::uint32_t GetCurrentWidth() const { return currentWidth_; }
    std::uint32_t GetCurrentHeight() const { return currentHeight_; }
    const std::string& GetConfigPath() const { return configPath_; }
    const gfx::PresentParams& GetPresentParams() const { return presentParams_; }
    const gfx::Caps& GetDeviceCaps() const { return caps_; }
    std::uint32_t GetBehaviourFlags() const { return behaviour_; }
    const std::vector<qwAdapterInfo>& GetAdapters() const { return adapters_; }
    std::uint32_t GetCurrentAdapter() const { return currentAdapter_; }
    std::uint32_t GetMaxActiveLights() const { return maxActiveLights_; }

    // ---- Module state ----
    static void SetClearColor(std::uint32_t argb);
    static std::uint32_t GetClearColor();
    // The GUI's world transform.
    static const math::Matrix& GetIdentityMatrix();
    // The prefix mesh materials put before texture names; a non-empty path gets a closing "\".
    static void SetGraphicsFolder(std::string_view path);
    static const std::string& GetGraphicsFolder();

    // ---- Device choice ----
    gfx::Result EnumerateDevices();
    bool FindDepthStencilFormat(std::uint32_t adapter, gfx::DevType type, gfx::Format format, gfx::Format& depthFormat);
    gfx::Result ChooseFormats();
    gfx::Result CreateDevice(gfx::WindowHost* window);
    gfx::Result ResetDevice();
    gfx::Result ToggleFullScreen(gfx::WindowHost* window);
    gfx::Result ForceWindowed(gfx::WindowHost* window);
    gfx::Result SetDisplayMode(gfx::WindowHost* window, const gfx::DisplayMode& mode, bool fullScreen);
    void ApplyWindowStyle(gfx::WindowHost* window);
    static void GetFormatDescription(gfx::Format format, qwFormatDescription& out);
    gfx::Format ChooseTextureFormat(std::uint32_t bits, std::uint32_t alphaBits);

    // ---- Device objects ----
    void CreateDeviceObjects();
    void InvalidateDeviceObjects();
    void RestoreDeviceObjects();
    // The lights collected by this frame's update (not owned).
    void AddLight(qwLightSource* light);
    void ClearLights() { lights_.clear(); }
    const std::vector<qwLightSource*>& GetLights() const { return lights_; }

    // ---- State caches ----
    // True when the value was already current or the device took it; false without a device or
    // when the device refuses it (the cache then stays as it was, so the value is sent again).
    // A material sets some twenty of them per draw and most are already current: that answer is
    // inline, the sending is not.
    bool SetRenderState(std::uint32_t state, std::uint32_t value)
    {
        return (state < RenderStateCacheSize && renderStates_[state] == value) || SendRenderState(state, value);
    }
    bool SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
    {
        return (stage < CachedStages && type < StageStateCacheSize && stageStates_[stage][type] == value) ||
               SendTextureStageState(stage, type, value);
    }
    bool SetTexture(std::uint32_t stage, gfx::Texture* texture)
    {
        return (stage < CachedStages && textures_[stage] == texture) || SendTexture(stage, texture);
    }
    // A texture is going away: no stage may believe it is still bound, or a new texture at the
    // same address would be skipped.
    void OnTextureDestroyed(gfx::Texture* texture);
    bool SetVertexShader(std::uint32_t fvf);
    bool SetZEnable(bool on);
    std::uint32_t GetCachedRenderState(std::uint32_t state) const;
    // Sets the caches back to the device's start state (before every reset).
    void ResetStateCaches();

    // ---- Level loading ----
    // Has the device make its copies of the pool buffers and of the textures cached after
    // texture number firstTexture now, behind the loading screen, and draws the scene once
    // without showing it (the device prepares what each kind of draw needs at its first), waiting
    // until the device has drawn it, so that the first frame that draws them costs what the others
    // do.
    void PreLoadResources(std::int32_t firstTexture);

    // ---- Merged draws ----
    // The frame's batch of merged draws (render/frame/qwDrawBatch.h).
    qwDrawBatch& GetDrawBatch() { return *drawBatch_; }
    // Draws what the batch holds: every other draw site, and every state change, calls it first.
    void FlushDrawBatch();

    // ---- Lights and fog ----
    void SetAmbientLight(float r, float g, float b, float a);
    static std::uint32_t PackColor(float r, float g, float b, float a);
    void ApplyLights();
    void SetFog(bool on);
    bool GetFog() const { return fogOn_; }

    // ---- Frustum, picking ----
    void ComputeFrustumPlanes();
    void UseViewFrustum();
    void UseRotationOnlyFrustum();
    void UseFrustumPlanesA() { UseViewFrustum(); }
    void UseFrustumPlanesB() { UseRotationOnlyFrustum(); }
    bool IsPointVisible(float x, float y, float z) const;
    // distance (when given) receives the signed distance from the sixth plane.
    bool IsSphereVisible(float x, float y, float z, float radius, float* distance = nullptr) const;
    bool IsSphereVisible(const qwVector3& centre, float radius, float* distance = nullptr) const;
    bool GetViewportSize(std::uint32_t& width, std::uint32_t& height) const;
    bool ProjectToScreen(qwVector3& out, const qwVector3& point, bool rotationOnly) const;
    bool UnprojectFromScreen(qwVector3& out, const qwVector3& point, bool rotationOnly) const;
    bool ProjectPoint(qwVector3& out, const qwVector3& point, bool rotationOnly) const
    {
        return ProjectToScreen(out, point, rotationOnly);
    }
    bool UnprojectPoint(qwVector3& out, const qwVector3& point, bool rotationOnly) const
    {
        return UnprojectFromScreen(out, point, rotationOnly);
    }
    bool ScreenToWorldRay(float x, float y, qwVector3& origin, qwVector3& direction) const;
    const math::Plane* GetActiveFrustum() const { return activePlanes_; }

    // ---- Screenshots ----
    // Writes the back buffer as "<base>.bmp", or "<base>_<n>.bmp" with the first free n. False
    // when nothing was written.
    bool SaveScreenshot(gfx::WindowHost* window, const std::string& baseName);
    // The first name of that series no file answers to (letter case aside).
    static std::string NextScreenshotName(const std::string& baseName);

    // ---- Camera operations ----
    // Unusable values (a field of view outside (0, pi), equal or non-finite distances) are
    // ignored: the projection would not be finite.
    void SetNearFar(float nearDistance, float farDistance);
    void SetCameraFOV(float fieldOfView);
    // Each of these forwards to the camera; without one they do nothing (getters give null).
    void ResetCamera();
    void MoveCamera(float dx, float dy, float dz, bool rotateButton, bool panButton);
    void SetCameraMoveSpeed(float x, float y, float z);
    void SetCameraTurnSpeed(float x, float y, float z);
    // Stores the mode, prepares the camera for it and rebuilds the projection.
    void SetCameraMode(int mode);
    void SetCameraAngleSpring(bool on);
    void SetCameraPositionSpring(bool on);
    void SetCameraPositionAveraging(bool on, int frames);
    void SetCameraAngleAveraging(bool on, int frames);
    // slot 0 or 1; negative takes the first empty one.
    void SetCameraTarget(qw3DObject* object, int slot);
    void HoldCamera(float seconds);
    // The next update jumps to the desired values instead of smoothing.
    void SnapCamera();
    void SetCameraRotation(float a0, float a1, float a2);
    void SetCameraPosition(float x, float y, float z);
    // (x, y, distance); the position average starts again from the next centre.
    void SetCameraOffset(float x, float y, float distance);
    void GetCameraAxes(qwVector3& forward, qwVector3& up) const;
    const qwVector3* GetCameraAngles() const;
    const qwVector3* GetCameraPosition() const;
    const qwVector3* GetCameraOffset() const;
    void SetCameraFOVRange(float nearDistance, float farDistance, float nearFov, float farFov);
    void CancelCameraHold();
    // The names the world, GUI and script code use for some of the above.
    void GetCameraFrontAndUp(qwVector3& forward, qwVector3& up) const { GetCameraAxes(forward, up); }
    qwVector3 GetCameraRotation() const;
    void SetCameraTargetDelay(bool on, int frames) { SetCameraAngleAveraging(on, frames); }
    void SetCameraPositionDelay(bool on, int frames) { SetCameraPositionAveraging(on, frames); }
    void SetCameraTargetSmoothing(bool on) { SetCameraAngleSpring(on); }
    void SetCameraPositionSmoothing(bool on) { SetCameraPositionSpring(on); }

    // ---- Render list and frame ----
    // Takes a reference and returns the new id (the first is 1; ids are never reused). An object
    // added twice is held and drawn twice.
    std::int32_t AddObject(qw3DObject* object);
    // Takes the object out of whichever list holds it (the render list, or a child or part list
    // anywhere in a root's tree) and releases that list's reference; false when none held it.
    bool RemoveObject(qw3DObject* object);
    const std::map<std::int32_t, qw3DObject*>& GetRenderList() const { return renderList_; }
    // Updates the camera and every root, then runs the queued removals.
    void UpdateScene(float frameTime);
    // Draws one frame and presents it; Ok without drawing while the device is missing or lost.
    gfx::Result Render();
    // Called every frame: resets a device that can be reset and announces a loss (event -1) and
    // the return (event -2).
    gfx::Result CheckDevice();
    // Materials report here as they are applied, so the frame learns what each root draws with.
    void NoteMaterialApplied(const qwMaterial& material);
    // Off while the draw batch draws what earlier roots offered it; returns what it was.
    bool SetGroupRecording(bool on)
    {
        const bool was = recordingGroup_;
        recordingGroup_ = on;
        return was;
    }
    // Low detail draws one texture stage per material and no specular highlights.
    void SetLowDetail(bool on) { lowDetail_ = on; }
    bool IsLowDetail() const { return lowDetail_; }
    // A light is going away: it must not be read by the next frame's light setup.
    void RemoveLight(const qwLightSource* light);
    qwUpdateContext* GetUpdateContext() const { return updateContext_.get(); }
    qwRenderContext* GetRenderContext() const { return renderContext_.get(); }
    bool IsDeviceLost() const { return deviceLost_; }
    // Triangles drawn in the current frame; both restart at 0 in every Render.
    static void AddTrianglesDrawn(std::uint32_t count);
    static std::uint32_t GetTrianglesDrawn();
    static void AddTransparentTrianglesDrawn(std::uint32_t count);
    static std::uint32_t GetTransparentTrianglesDrawn();

    // ---- Loaded meshes (qwGraphicsManagerMeshes.cpp) ----
    // A mesh of the file, created, with one reference kept by the manager until teardown. A file
    // that fails to load still gives its empty mesh.
    qwMesh* LoadMesh(const std::string& fileName);
    // The loaded mesh read from that file name, or null.
    qwMesh* FindMesh(const std::string& fileName) const;
    // The loaded mesh of that file name, loaded now when there is none yet.
    qwMesh* FindOrLoadMesh(const std::string& fileName);
    // The model file of that path, read on the first request and kept until teardown (the mesh
    // cache keys on its address); null when it cannot be opened, and asked again next time.
    QM_File* GetModelFile(const std::string& path);

    // ---- Transparent pass and debug lines ----
    // Queues a blended subset for this frame's depth-sorted pass (buffers and material are not
    // owned and must live until the pass has run).
    void QueueTransparentSubset(const math::Matrix& world, qwVertexBuffer* vertices, qwIndexBuffer* indices,
                                std::uint32_t triangleCount, std::uint32_t vertexCount, std::uint32_t minIndex,
                                std::uint32_t firstIndex, std::uint32_t firstVertex, qwMaterial* material,
                                std::uint32_t textureFrame, bool strip, std::int32_t priority);
    // The form meshes use: buffers, starts, counts and material come from the subset's pooled
    // allocations, texture frame 0.
    void QueueTransparentSubset(const math::Matrix& world, qwMeshSubset& subset, bool strip, std::int32_t priority);
    // Draws every queued triangle, lower priorities first and the farthest first within one
    // priority, and empties the queue.
    void RenderTransparentTriangles();
    std::size_t GetTransparentSubsetCount() const { return transparentSubsets_.size(); }
    // The records queued so far this frame, in queue order (tests read them).
    const auto& GetTransparentSubsets() const { return transparentSubsets_; }
    // The manager keeps the vertices until the frame has drawn them.
    void AddDebugLines(std::vector<qwDebugLineVertex> vertices);
    std::size_t GetDebugLineBatchCount() const { return debugLines_.size(); }

    // ---- Removal queue ----
    // Objects that remove themselves while the update runs. The queue holds a reference, so a
    // queued object outlives its other holders until the removal has run.
    void QueueRemoval(qw3DObject* object);
    const std::vector<qw3DObject*>& GetRemovalQueue() const { return removalQueue_; }
    // Hands the queued objects, with their references, to the caller and empties the queue.
    std::vector<qw3DObject*> TakeRemovalQueue();

    // ---- Vertex and index pools ----
    // Handles: pool id in the high 16 bits, allocation id in the low 16 bits; 0 for none. The
    // memory pool is a gfx::Pool number (the GUI passes 2, SystemMem, so its quads survive resets).
    std::uint32_t AllocVertices(std::uint32_t count, std::uint32_t fvf, std::uint32_t memoryPool);
    std::uint32_t AllocIndices(std::uint32_t count, std::uint32_t memoryPool);
    void RetainVertices(std::uint32_t handle);
    void RetainIndices(std::uint32_t handle);
    void FreeVertices(std::uint32_t handle);
    void FreeIndices(std::uint32_t handle);
    std::uint8_t* LockVertices(std::uint32_t handle);
    std::uint8_t* LockIndices(std::uint32_t handle);
    void UnlockVertices(std::uint32_t handle);
    void UnlockIndices(std::uint32_t handle);
    qwVertexBuffer* GetVertexWriter(std::uint32_t handle);
    qwIndexBuffer* GetIndexWriter(std::uint32_t handle);
    void EndVertexWriter(std::uint32_t handle);
    void EndIndexWriter(std::uint32_t handle);
    qwVertexBuffer* GetVertexBuffer(std::uint32_t handle);
    qwIndexBuffer* GetIndexBuffer(std::uint32_t handle);
    gfx::VertexBuffer* GetD3DVertexBuffer(std::uint32_t handle);
    gfx::IndexBuffer* GetD3DIndexBuffer(std::uint32_t handle);
    std::uint32_t GetVertexFormat(std::uint32_t handle);
    std::uint32_t GetStartVertex(std::uint32_t handle);
    std::uint32_t GetStartIndex(std::uint32_t handle);
    std::uint32_t GetVertexElementOffset(std::uint32_t handle, std::uint32_t component);
    qwBufferPools& GetBufferPools() { return *pools_; }
    // The transparent pass's dynamic index buffer; null while the device objects are down.
    qwDynamicIndexBuffer* GetTransparentIndexBuffer() const { return transparentIndices_.get(); }

private:
    struct FrustumSet
    {
        math::Plane planes[6];
    };
    struct DisplayState; // what SetDisplayMode puts back when a reset fails

    qwDeviceInfo* CurrentDeviceInfo();
    qwModeInfo* CurrentMode();
    void SizeWindow(gfx::WindowHost* window);
    void FillPresentParams(gfx::WindowHost* window);
    bool FormatSupported(gfx::Format candidate);
    static void PlanesFrom(const math::Matrix& m, FrustumSet& out);
    bool ReadSection(const char* path, std::string_view beginLine, std::string_view endLine);
    void ReleaseAll();

    // Objects that come with later work: each is created, invalidated, restored or released at
    // its place here.
    void CreateTexturePages() {}
    void CreateModelFileRegistry() {}
    void ReleaseModelFiles();

    // A first start's window that would hang off the desktop takes the largest start size that fits.
    void FitStartSize();

    Settings settings_;
    std::uint32_t currentWidth_ = 800, currentHeight_ = 600;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> startSizes_;
    bool sizeGiven_ = false; // by the settings file or the caller
    std::string configPath_;
    bool initialized_ = false;

    gfx::Factory* factory_ = nullptr; // one reference
    gfx::Device* device_ = nullptr;   // one reference
    std::vector<qwAdapterInfo> adapters_;
    std::uint32_t currentAdapter_ = 0;
    bool useDepthBuffer_ = true;
    std::uint32_t minDepthBits_ = 8, minStencilBits_ = 0;
    std::uint32_t behaviour_ = 0;
    std::uint32_t windowStyle_ = 0;
    std::vector<gfx::DisplayMode> displayModes_;
    gfx::PresentParams presentParams_;
    gfx::Caps caps_;
    bool deviceLost_ = false;
    bool lostNotified_ = false;
    gfx::Format displayFormat_ = gfx::Format::Unknown;
    gfx::Format backBufferFormat_ = gfx::Format::Unknown;
    gfx::DevType deviceType_ = gfx::DevType::Hal;

    std::unique_ptr<qwCamera> ownedCamera_;
    qwCamera* camera_ = nullptr;
    qwFontHost* fontHost_ = nullptr;

    std::vector<qwLightSource*> lights_;
    std::vector<qw3DObject*> removalQueue_; // one reference each
    void ReleaseRemovalQueue();
    std::uint32_t maxActiveLights_ = 0;

    std::uint32_t renderStates_[RenderStateCacheSize];
    std::uint32_t stageStates_[CachedStages][StageStateCacheSize];
    gfx::Texture* textures_[CachedStages] = {};
    // The state caches' sending half: a value the cache does not hold as current.
    bool SendRenderState(std::uint32_t state, std::uint32_t value);
    bool SendTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value);
    bool SendTexture(std::uint32_t stage, gfx::Texture* texture);

    bool fogOn_ = false;
    std::uint32_t fogColor_ = 0xFFFFFFFFu;
    float ambient_[4] = {0.15f, 0.15f, 0.15f, 1.0f};

    FrustumSet viewPlanes_;
    FrustumSet rotationPlanes_;
    math::Plane activePlanes_[6];

    // Buffer pools and dynamic buffers (their operations live in qwGraphicsManagerPools.cpp).
    static constexpr std::uint32_t TransparentIndexCapacity = 32768;
    void CreateDynamicBuffers();
    void ReleaseDynamicBuffers();
    void RemoveDefaultPools();
    std::unique_ptr<qwBufferPools> pools_;
    std::unique_ptr<qwDynamicIndexBuffer> transparentIndices_;

    // Frame pipeline (qwGraphicsManagerFrame.cpp).
    static constexpr std::uint32_t LineBufferVertices = 14168;
    static constexpr std::uint32_t LineVertexSize = 16;
    void CreateFrameObjects();
    void ReleaseFrameObjects();
    void InvalidateSceneTrees();
    void RestoreSceneTrees();
    void ReleaseRenderList();
    std::map<std::int32_t, qw3DObject*> renderList_; // one reference each
    std::int32_t lastRenderListId_ = 0;
    std::vector<qw3DObject*> loadedMeshes_; // one reference each, in load order
    struct ModelFileDeleter
    {
        void operator()(QM_File* file) const;
    };
    std::map<std::string, std::unique_ptr<QM_File, ModelFileDeleter>> modelFiles_;
    // The contexts are defined with the scene; the deleter keeps that header out of this one.
    struct ContextDeleter
    {
        void operator()(qwUpdateContext* context) const;
        void operator()(qwRenderContext* context) const;
    };
    std::unique_ptr<qwUpdateContext, ContextDeleter> updateContext_;
    std::unique_ptr<qwRenderContext, ContextDeleter> renderContext_;
    gfx::VertexBuffer* lineBuffer_ = nullptr; // one reference
    std::unique_ptr<qwDrawBatch> drawBatch_;
    void DrawDebugLines();
    // Clears, draws the render list, the transparent pass and the debug lines, and ends the scene.
    void DrawScene();
    struct TransparentSubset
    {
        math::Matrix world;
        qwVertexBuffer* vertices = nullptr;
        qwIndexBuffer* indices = nullptr;
        std::uint32_t triangleCount = 0, vertexCount = 0, minIndex = 0, firstIndex = 0, firstVertex = 0;
        qwMaterial* material = nullptr;
        std::uint32_t textureFrame = 0;
        bool strip = false;
        std::int32_t priority = 0;
    };
    // Room made at the start for a busy jobsite's blended runs and triangles (every effect and
    // every spare clump's dust at once), so their first rush in play allocates nothing.
    static constexpr std::size_t kTransparentSubsetsReserved = 256;
    static constexpr std::size_t kTransparentTrianglesReserved = 4096;
    std::vector<TransparentSubset> transparentSubsets_;
    std::vector<std::vector<qwDebugLineVertex>> debugLines_;
    // The root being drawn: the first material it applied, and whether every material it applied
    // lets it be drawn out of its id order.
    bool recordingGroup_ = false;
    bool rootGroupMovable_ = true;
    bool rootQueued_ = false; // it queued for the transparent pass
    std::uint64_t rootGroup_ = 0;
    bool lowDetail_ = false;
};

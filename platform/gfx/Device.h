#pragma once
// The graphics device interface the renderer, the GUI and the physics debug drawing speak. It is
// the program's own contract: the OpenGL backend draws real pixels behind it, and the null backend
// (platform/gfx/null) keeps state, resources and a call log without drawing, so logic tests
// compare call logs. Later work may add to this interface but does not change it.
//
// Objects are reference counted. Each live resource holds a reference to its device, so the count
// Device::Release returns tells whether anything is still alive. Get calls that hand out an
// object (GetTexture, GetStreamSource, GetIndices) add a reference the caller releases.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {

class CallLog;

class RefCounted
{
public:
    // Both return the new count; reaching 0 destroys the object.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~RefCounted() = default;
};

class VertexBuffer : public RefCounted
{
public:
    // sizeBytes 0 locks to the end. A Discard lock hands back a buffer whose old contents are gone.
    virtual Result Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data,
                        std::uint32_t flags) = 0;
    virtual Result Unlock() = 0; // an Unlock without a Lock does nothing
    virtual Result GetDesc(VertexBufferDesc* desc) = 0;
    // Has the device make its own copy now rather than at the first draw that reads it (a level
    // does so behind its loading screen); what the buffer holds does not change.
    virtual void PreLoad() = 0;
};

class IndexBuffer : public RefCounted
{
public:
    virtual Result Lock(std::uint32_t offsetBytes, std::uint32_t sizeBytes, std::uint8_t** data,
                        std::uint32_t flags) = 0;
    virtual Result Unlock() = 0;
    virtual Result GetDesc(IndexBufferDesc* desc) = 0;
    virtual void PreLoad() = 0; // as the vertex buffer's
};

class Texture : public RefCounted
{
public:
    virtual std::uint32_t GetLevelCount() = 0;
    virtual Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) = 0;
    // rect null locks the whole level; bits then point at the rectangle's first pixel.
    virtual Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) = 0;
    virtual Result UnlockRect(std::uint32_t level) = 0;
    virtual void PreLoad() = 0; // as the vertex buffer's
};

// What a resource kind FailCreate makes fail.
enum class ResourceKind
{
    Texture,
    VertexBuffer,
    IndexBuffer,
};

// Hooks for tests, the same on every backend.
class TestControl
{
public:
    // The device is lost: TestCooperativeLevel and Present answer DeviceLost; Clear and draws
    // succeed and do nothing; state sets, locks and creation work as usual.
    virtual void SimulateLoss() = 0;
    // The lost device may be reset: TestCooperativeLevel answers DeviceNotReset until a Reset
    // succeeds.
    virtual void AllowReset() = 0;
    // Every set of this render state fails (Fail) until cleared.
    virtual void RefuseRenderState(std::uint32_t state, bool refuse = true) = 0;
    virtual void FailNextReset() = 0;
    // Every creation of this kind fails (OutOfMemory) until cleared.
    virtual void FailCreate(ResourceKind kind, bool fail = true) = 0;
    // Whether a Discard lock fills the buffer with a garbage pattern (on by default on the null
    // device; off on the OpenGL one, where it would only cost the game time).
    virtual void SetDiscardFill(bool on) = 0;
    // While on, a backend that compiles what it draws into a recording (OpenGL's display lists)
    // hands vertex colours over in the one byte order such recordings keep right (R, G, B, A,
    // copied out for each draw); the picture is the same. Off by default; nothing on the null
    // device.
    virtual void SetRecordableColors(bool on) = 0;

    virtual std::uint32_t LiveResources(Pool pool) const = 0;
    virtual std::uint64_t DrawCalls() const = 0;
    virtual std::uint64_t Primitives() const = 0;
    virtual CallLog& Log() = 0;
    // Called as the device goes, so a test can see what else was gone by then.
    virtual void SetReleaseHook(void (*hook)(void* context), void* context) = 0;

protected:
    ~TestControl() = default;
};

class Device : public RefCounted
{
public:
    virtual Result TestCooperativeLevel() = 0;
    // Fails with InvalidCall while a Default-pool resource lives and with DeviceLost while the
    // device is lost and not yet resettable. Otherwise restores every start state, unbinds the
    // streams, indices and textures and sizes the back buffer (writing the size used back).
    virtual Result Reset(PresentParams& params) = 0;
    virtual Result Clear(std::uint32_t rectCount, const Rect* rects, std::uint32_t flags, std::uint32_t argb, float z,
                         std::uint32_t stencil) = 0;
    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Present() = 0; // Ok or DeviceLost
    virtual Result GetDeviceCaps(Caps* caps) = 0;
    virtual Result GetViewport(Viewport* viewport) = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;

    virtual Result SetRenderState(std::uint32_t state, std::uint32_t value) = 0;
    virtual Result GetRenderState(std::uint32_t state, std::uint32_t* value) = 0;
    virtual Result SetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) = 0;
    virtual Result GetTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t* value) = 0;
    virtual Result SetTexture(std::uint32_t stage, Texture* texture) = 0;
    virtual Result GetTexture(std::uint32_t stage, Texture** texture) = 0;
    virtual Result SetTransform(std::uint32_t state, const Matrix& m) = 0;
    virtual Result GetTransform(std::uint32_t state, Matrix* m) = 0;
    virtual Result SetLight(std::uint32_t index, const Light& light) = 0;
    virtual Result GetLight(std::uint32_t index, Light* light) = 0;
    virtual Result LightEnable(std::uint32_t index, bool enable) = 0;
    virtual Result GetLightEnable(std::uint32_t index, bool* enable) = 0;
    virtual Result SetMaterial(const Material& material) = 0;
    virtual Result GetMaterial(Material* material) = 0;
    virtual Result SetVertexShader(std::uint32_t fvf) = 0; // the vertex format of the next draws
    virtual Result GetVertexShader(std::uint32_t* fvf) = 0;

    virtual Result CreateVertexBuffer(std::uint32_t bytes, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      VertexBuffer** out) = 0;
    virtual Result CreateIndexBuffer(std::uint32_t bytes, std::uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** out) = 0;
    // levels 0 makes the full chain down to 1x1.
    virtual Result CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                 Format format, Pool pool, Texture** out) = 0;

    virtual Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t stride) = 0;
    virtual Result GetStreamSource(std::uint32_t stream, VertexBuffer** buffer, std::uint32_t* stride) = 0;
    virtual Result SetIndices(IndexBuffer* buffer, std::uint32_t baseVertexIndex) = 0;
    virtual Result GetIndices(IndexBuffer** buffer, std::uint32_t* baseVertexIndex) = 0;
    virtual Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t numVertices,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount) = 0;

    // Returns once every clear and draw handed over so far is done. A driver may draw behind the
    // caller's back; a loading screen that drew the level unseen waits here, so the first frame
    // played does not also pay for that one.
    virtual void Finish() = 0;
    // The back buffer's pixels inside rect as B, G, R bytes, rows from the top (screenshots).
    virtual Result ReadBackBuffer(const Rect& rect, std::vector<std::uint8_t>& bgrTopDown) = 0;
    virtual TestControl* GetTestControl() = 0;
};

class Factory : public RefCounted
{
public:
    virtual std::uint32_t GetAdapterCount() = 0;
    virtual Result GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags, AdapterIdentifier* id) = 0;
    virtual Result GetAdapterDisplayMode(std::uint32_t adapter, DisplayMode* mode) = 0;
    virtual std::uint32_t GetAdapterModeCount(std::uint32_t adapter) = 0;
    virtual Result EnumAdapterModes(std::uint32_t adapter, std::uint32_t index, DisplayMode* mode) = 0;
    virtual Result GetDeviceCaps(std::uint32_t adapter, DevType type, Caps* caps) = 0;
    virtual Result CheckDeviceType(std::uint32_t adapter, DevType type, Format display, Format backBuffer,
                                   bool windowed) = 0;
    virtual Result CheckDeviceFormat(std::uint32_t adapter, DevType type, Format adapterFormat, std::uint32_t usage,
                                     ResourceType rtype, Format candidate) = 0;
    virtual Result CheckDepthStencilMatch(std::uint32_t adapter, DevType type, Format adapterFormat,
                                          Format renderTarget, Format depthStencil) = 0;
    virtual Result CreateDevice(std::uint32_t adapter, DevType type, WindowHost* window, std::uint32_t behaviourFlags,
                                PresentParams& params, Device** out) = 0;
};

// The plain count of an object that nothing else tracks (the factories): it starts at 1 and the
// object deletes itself at 0.
template <class Interface> class SelfDeleting : public Interface
{
public:
    std::uint32_t AddRef() override { return ++refs_; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::uint32_t refs_ = 1;
};

// The window calls the device layer makes on the application window.
class WindowHost
{
public:
    virtual ~WindowHost() = default;
    // 0x10C20000 windowed; 0x10000000 (visible only) full screen.
    virtual void SetStyle(std::uint32_t style) = 0;
    // The outer rectangle; shows the window, not topmost.
    virtual void SetPos(int x, int y, int w, int h) = 0;
    virtual Rect GetClientRect() = 0;
    virtual Rect GetDesktopRect() = 0;
};

// The factory of the installed backend (a new reference), or null when no backend is installed
// or sdkVersion is not SdkVersion. With none installed, BRICKFALL_GFX=null selects the null
// backend with its default profile, for headless runs of the whole program.
Factory* Create(std::uint32_t sdkVersion);

// Installs the backend Create answers with; an empty function uninstalls it.
using BackendMaker = std::function<Factory*()>;
void InstallBackend(BackendMaker maker);

} // namespace gfx

#pragma once
// Stand-in for the renderer until the graphics manager lands: the calls the application frame
// makes, recorded, and the three renderer values the frame sets (clear colour, low-detail flag,
// physics-stepped flag). It draws nothing.

#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace window {
class Window;
}
struct DebugLineVertex;

namespace standin {

// A scene object of the render list.
class qw3DObject
{
public:
    virtual ~qw3DObject() = default;
    void SetPosition(float x, float y, float z) { position = {x, y, z}; }
    void SetSortKey(int key) { sortKey = key; }

    qwVector3 position;
    int sortKey = 0;
};

// A camera-facing image (the splash images and the loading tire).
class qwBillboard : public qw3DObject
{
public:
    void SetTexture(const std::string& name, int mode) { texture = name; }
    void SetPixelSize(int width, int height)
    {
        pixelWidth = width;
        pixelHeight = height;
    }
    void SetOrientation(float yaw, float pitch, float roll) { orientation = {yaw, pitch, roll}; }
    void SetOrientation(const qwVector3& angles) { orientation = angles; }

    std::string texture;
    int pixelWidth = 0;
    int pixelHeight = 0;
    qwVector3 orientation;
};

class qwGraphicsManager : public ::qwSingleton<qwGraphicsManager>
{
public:
    qwGraphicsManager();
    ~qwGraphicsManager();

    bool Initialize(window::Window* window, const std::string& configFile, const void* settings, int flags);
    bool LoadFont(const std::string& file, const std::string& name, int flags);
    void SetGraphicsFolder(const std::string& folder);
    void SetNearFar(float nearDistance, float farDistance);
    // 0 while the device is usable; anything else means lost.
    int CheckDevice();
    void UpdateScene(float dt);
    bool Render();
    // The render list owns what is added; removing an object releases it.
    void AddObject(qw3DObject* object);
    void RemoveObject(qw3DObject* object);
    void SetCameraPosition(float x, float y, float z);
    void SetCameraRotation(float x, float y, float z);
    void ResetCamera();
    bool SaveScreenshot(window::Window* window, const std::string& baseName);
    bool WriteConfig(const std::string& path);
    // The physics world's debug wireframe, drawn with the next frame.
    void DrawDebugLines(std::unique_ptr<DebugLineVertex[]> vertices, std::uint32_t count);
    int GetScreenWidth() const { return 800; }
    int GetScreenHeight() const { return 600; }
    int GetTrianglesDrawn() const { return 0; }
    // Bits per pixel of a display format.
    int GetFormatBits(int format) const;

    const std::vector<std::unique_ptr<qw3DObject>>& Objects() const { return objects_; }
    qwVector3 cameraPosition;

    // Test knobs.
    static inline bool failInitialize = false;
    static inline int deviceState = 0;
    static inline std::function<void()> onWriteConfig;
    static inline std::function<void()> onDestroy;

private:
    std::vector<std::unique_ptr<qw3DObject>> objects_;
};

// The renderer's module-level values that the application sets.
void SetClearColor(std::uint32_t argb);
std::uint32_t GetClearColor();
void SetLowDetail(bool lowDetail);
bool IsLowDetail();
void SetPhysicsStepped(bool stepped);
bool WasPhysicsStepped();

} // namespace standin

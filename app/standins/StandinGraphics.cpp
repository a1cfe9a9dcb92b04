/*
 * Gives qwGraphicsManager's interface bodies that mostly record the call in the CallLog and keep
 * only a little state: a list of scene objects, a camera position, and results a test sets through
 * failInitialize and deviceState. The onDestroy and onWriteConfig hooks let a test run its own
 * code at destruction and while the configuration is written. The free functions at the end keep
 * process-wide values for the clear colour, low detail and whether physics was stepped. They are
 * set and read back with no other effect.
 */
#include "app/standins/StandinGraphics.h"

#include "app/standins/StandinLog.h"
#include "physics/Physics.h"

#include <algorithm>

namespace standin {

namespace {
std::uint32_t g_clearColor = 0;
bool g_lowDetail = false;
bool g_physicsStepped = false;
} // namespace

qwGraphicsManager::qwGraphicsManager()
{
    CallLog::RecordLifetime("qwGraphicsManager::qwGraphicsManager");
}

qwGraphicsManager::~qwGraphicsManager()
{
    CallLog::RecordLifetime("qwGraphicsManager::~qwGraphicsManager");
    // The hook runs after the lifetime record, so a test sees the destruction logged before its
    // own code runs.
    if (onDestroy)
        onDestroy();
}

bool qwGraphicsManager::Initialize(window::Window* window, const std::string& configFile, const void* settings,
                                   int flags)
{
    CallLog::Record("qwGraphicsManager::Initialize");
    // Succeeds unless a test has set failInitialize.
    return !failInitialize;
}

bool qwGraphicsManager::LoadFont(const std::string& file, const std::string& name, int flags)
{
    CallLog::Record("qwGraphicsManager::LoadFont " + file);
    return true;
}

void qwGraphicsManager::SetGraphicsFolder(const std::string& folder)
{
    CallLog::Record("qwGraphicsManager::SetGraphicsFolder");
}

void qwGraphicsManager::SetNearFar(float nearDistance, float farDistance)
{
    CallLog::Record("qwGraphicsManager::SetNearFar", nearDistance);
}

int qwGraphicsManager::CheckDevice()
{
    // Returns whatever a test stored in deviceState; nothing in this file changes it.
    return deviceState;
}

void qwGraphicsManager::UpdateScene(float dt)
{
    CallLog::Record("qwGraphicsManager::UpdateScene", dt);
}

bool qwGraphicsManager::Render()
{
    CallLog::Record("qwGraphicsManager::Render");
    return true;
}

void qwGraphicsManager::AddObject(qw3DObject* object)
{
    // A null object is ignored rather than stored.
    if (object)
        objects_.emplace_back(object);
}

void qwGraphicsManager::RemoveObject(qw3DObject* object)
{
    // Objects are matched by address. Only the first match is erased, and an object not in the
    // list leaves it unchanged.
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](const auto& o) { return o.get() == object; });
    if (it != objects_.end())
        objects_.erase(it);
}

void qwGraphicsManager::SetCameraPosition(float x, float y, float z)
{
    cameraPosition = {x, y, z};
}

void qwGraphicsManager::SetCameraRotation(float x, float y, float z) {}

void qwGraphicsManager::ResetCamera()
{
    cameraPosition = {};
}

bool qwGraphicsManager::SaveScreenshot(window::Window* window, const std::string& baseName)
{
    CallLog::Record("qwGraphicsManager::SaveScreenshot " + baseName);
    return true;
}

bool qwGraphicsManager::WriteConfig(const std::string& path)
{
    CallLog::Record("qwGraphicsManager::WriteConfig");
    // The hook runs before success is reported, so a test can inspect state while the
    // configuration is being written.
    if (onWriteConfig)
        onWriteConfig();
    return true;
}

void qwGraphicsManager::DrawDebugLines(std::unique_ptr<DebugLineVertex[]> vertices, std::uint32_t count)
{
    CallLog::Record("qwGraphicsManager::DrawDebugLines", count);
}

int qwGraphicsManager::GetFormatBits(int format) const
{
    return format;
}

// These setters and getters only store and return this file's globals. Every caller in the process
// shares them, and nothing here resets them.
void SetClearColor(std::uint32_t argb)
{
    g_clearColor = argb;
}
std::uint32_t GetClearColor()
{
    return g_clearColor;
}
void SetLowDetail(bool lowDetail)
{
    g_lowDetail = lowDetail;
}
bool IsLowDetail()
{
    return g_lowDetail;
}
void SetPhysicsStepped(bool stepped)
{
    g_physicsStepped = stepped;
}
bool WasPhysicsStepped()
{
    return g_physicsStepped;
}

} // namespace standin

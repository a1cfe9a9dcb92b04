/*
 * Gives the input manager and the physics world bodies that log their calls and keep small state.
 * The input manager stores the actions added to it and returns results a test sets. Physics tracks
 * whether it is enabled.
 */
#include "app/standins/StandinServices.h"

#include "app/standins/StandinLog.h"

namespace standin {

qwInputManager* qwInputManager::GetInstance()
{
    // The new object is not kept here; the next line reads the instance back through qwSingleton's
    // GetInstance.
    if (!::qwSingleton<qwInputManager>::GetInstance())
        new qwInputManager;
    return ::qwSingleton<qwInputManager>::GetInstance();
}

qwInputManager::qwInputManager() { CallLog::RecordLifetime("qwInputManager::qwInputManager"); }
qwInputManager::~qwInputManager() { CallLog::RecordLifetime("qwInputManager::~qwInputManager"); }

bool qwInputManager::Initialize(const std::string& configFile)
{
    CallLog::Record("qwInputManager::Initialize");
    return true;
}

bool qwInputManager::AddAction(int actionId, unsigned semantic, unsigned flags, const std::string& name)
{
    actions.push_back({actionId, semantic, flags, name});
    return true;
}

bool qwInputManager::CreateActionMap(const std::string& title, window::Window* window, int users,
                                     const unsigned char* guid, unsigned genre)
{
    CallLog::Record("qwInputManager::CreateActionMap");
    return true;
}

bool qwInputManager::SetupJoysticks(window::Window* window)
{
    CallLog::Record("qwInputManager::SetupJoysticks");
    return true;
}

void qwInputManager::SetMouseWindow(window::Window* window) {}

bool qwInputManager::Update(float dt)
{
    CallLog::Record("qwInputManager::Update", dt);
    return updateResult;
}

bool qwInputManager::WriteConfig(const std::string& path)
{
    CallLog::Record("qwInputManager::WriteConfig");
    if (onWriteConfig)
        onWriteConfig();
    return true;
}

Physics::Physics() { CallLog::RecordLifetime("Physics::Physics"); }
Physics::~Physics() { CallLog::RecordLifetime("Physics::~Physics"); }

bool Physics::Step(float dt)
{
    CallLog::Record("Physics::Step", dt);
    // A step counts as taken only when physics is enabled and time advances. A dt of 0 or less,
    // such as a paused frame's 0, returns false, but the call is still logged.
    return enabled_ && dt > 0.0f;
}

void Physics::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // Logged as 1 or 0 so a test can read the new state from the call's value.
    CallLog::Record("Physics::SetEnabled", enabled ? 1 : 0);
}

} // namespace standin

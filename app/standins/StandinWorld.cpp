/*
 * Gives the user and mission managers logging bodies. UserManager::Load reports failure and Save
 * reports success, and pausing missions switches the physics world along with them.
 */
#include "app/standins/StandinWorld.h"

#include "app/standins/StandinLog.h"
#include "physics/Physics.h"

namespace standin {

UserManager::UserManager()
{
    CallLog::RecordLifetime("UserManager::UserManager");
}
UserManager::~UserManager()
{
    CallLog::RecordLifetime("UserManager::~UserManager");
}

bool UserManager::Load()
{
    CallLog::Record("UserManager::Load");
    return false;
}

bool UserManager::Save()
{
    CallLog::Record("UserManager::Save");
    return true;
}

MissionManager::MissionManager()
{
    CallLog::RecordLifetime("MissionManager::MissionManager");
}
MissionManager::~MissionManager()
{
    CallLog::RecordLifetime("MissionManager::~MissionManager");
}
void MissionManager::Update(float dt)
{
    CallLog::Record("MissionManager::Update", dt);
}

void MissionManager::SetPaused(bool paused)
{
    CallLog::Record("MissionManager::SetPaused", paused ? 1 : 0);
    // Physics is switched only if its instance exists; paused_ is updated either way.
    if (Physics* physics = Physics::GetInstance())
        physics->SetEnabled(!paused);
    paused_ = paused;
}

} // namespace standin

#pragma once
// The static managers of the program, in the order they must be built: the level manager already
// uses the input manager and the scripting engine starts the interpreter. Members are destroyed in
// the reverse order.

#include "app/Brickfall.h"
#include "app/Services.h"

#include <optional>

struct StaticManagers
{
    guiManager gui;
    SoundWizard sound;
    ParticleManager particles;
    ShadowWizard shadows; // built and never used
    MeshManager meshes;
    qwLevelMgr levels; // creates the input manager
    game::UserManager users;
    game::MissionManager missions;
    StationManager stations;
    TreeManager trees;
    PottyManager potty;
    game::qwScriptingEngine scripting{"Scripts"};
};

// The program's static objects: the application object, then the managers. The application object
// is built first so that Brickfall::GetInstance answers inside every manager's constructor (its own
// constructor asks nothing of them; it talks to them only from Init on). At exit it still goes
// first, then the managers in reverse.
template <class Managers = StaticManagers> class StaticObjects
{
public:
    StaticObjects() = default;
    ~StaticObjects() { app_.reset(); }
    StaticObjects(const StaticObjects&) = delete;
    StaticObjects& operator=(const StaticObjects&) = delete;

    Brickfall& App() { return *app_; }

private:
    std::optional<Brickfall> app_{std::in_place};
    Managers managers_;
};

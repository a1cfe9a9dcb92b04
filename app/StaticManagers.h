#pragma once
// The static managers of the program, in the order they must be built: the level manager already
// uses the input manager, the scripting engine starts the interpreter, and the application object
// (built after this) talks to all of them. Members are destroyed in the reverse order.

#include "app/Services.h"

struct StaticManagers
{
    guiManager gui;
    SoundWizard sound;
    ParticleManager particles;
    ShadowWizard shadows; // built and never used
    MeshManager meshes;
    qwLevelMgr levels; // creates the input manager
    UserManager users;
    MissionManager missions;
    StationManager stations;
    TreeManager trees;
    PottyManager potty;
    qwScriptingEngine scripting{"Scripts"};
};

// The main menu's page inside its window, in relative units.
extern const guiPoint g_MainPagePosition;
extern const guiPoint g_MainPageSize;

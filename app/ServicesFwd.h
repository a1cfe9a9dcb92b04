#pragma once
// The services the application frame talks to, by name. Those whose own code has not landed yet
// are stand-ins (app/standins/); switching one to the real service changes only this header and
// app/Services.h.

#include "services/base/qwSingleton.h"

namespace standin {
class UserManager;
class MissionManager;
} // namespace standin
namespace game {
class MainWindow;
class DebugWindow;
} // namespace game

// Renderer.
class qwGraphicsManager;
class qwBillboard;
class MeshManager;
class ShadowWizard;

// Services.
class qwAudioDevice;
class qwFileManager;
class SoundWizard;
class StationManager;
namespace qw {
class ControlBindings;
}
using ControlBindings = qw::ControlBindings;
class qwInputManager;

// Physics.
class Physics;

// Jobsite world.
class qwLevelMgr;
class ParticleManager;
class PottyManager;
class TreeManager;

// Game flow and scripting.
using standin::MissionManager;
class qwScriptingEngine;
class ScriptModule;
using standin::UserManager;

// GUI.
class guiManager;
class guiWindow;
class guiMsgKey;
class guiMsgMouse;
using game::DebugWindow;
using game::MainWindow;

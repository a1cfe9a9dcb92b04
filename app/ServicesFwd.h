#pragma once
// The services the application frame talks to, by name; app/Services.h has their full declarations.

#include "services/base/qwSingleton.h"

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
namespace game {
class MissionManager;
class qwScriptingEngine;
class ScriptModule;
class UserManager;
} // namespace game

// GUI.
class guiManager;
class guiWindow;
class guiMsgKey;
class guiMsgMouse;
using game::DebugWindow;
using game::MainWindow;

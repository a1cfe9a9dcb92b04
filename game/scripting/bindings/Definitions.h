#pragma once
// What the topic files of the script module "plus" give each other: their definition steps, in the
// order PlusModule.cpp calls them, and the few lookups more than one of them needs.

#include "render/math/qwQuaternion.h"

#include <array>
#include <cstdint>

namespace game {
class ScriptModule;
} // namespace game
class qw3DObject;
class qwLevel;
class qwLevelMgr;

namespace qwPython {

// ---- Root (RootBindings.cpp) ----
// cls, test, API_REVISION, the clear colour, physics step, frame rate and error functions.
void DefineRootFunctions(game::ScriptModule& module);
// The camera functions and introComplete.
void DefineCameraFunctions(game::ScriptModule& module);
// addPlane, setGravity, setActiveSubspace.
void DefinePhysicsFunctions(game::ScriptModule& module);
// SWHandle and the sound functions.
void DefineSoundApi(game::ScriptModule& module);

// ---- GUI (GuiBindings.cpp) ----
// The classes guiWindow and guiTextBox.
void DefineGuiClasses(game::ScriptModule& module);
// addWindow, closeWindow, fadeFromBlack, fadeToBlack and blackOut.
void DefineWindowFunctions(game::ScriptModule& module);
// setIntroPlaying.
void DefineIntroFunction(game::ScriptModule& module);
// Removes the window of every handle still held (shut-down).
void RemoveScriptWindows();

// ---- Jobsite (LevelBindings.cpp) ----
// The classes Level and LevelDetail.
void DefineLevelClasses(game::ScriptModule& module);
// enumLevel, setLevel, getLevel, showLevel, hideLevel, addBillboard, the physical objects and the
// start point.
void DefineLevelFunctions(game::ScriptModule& module);

// ---- Machines and objects (ObjectBindings.cpp) ----
// The classes Vehicle and PhysicalObject.
void DefineObjectClasses(game::ScriptModule& module);
// The functions that add, find, switch and remove a jobsite's machines.
void DefineVehicleFunctions(game::ScriptModule& module);
// The functions that read a machine's state and work its controls.
void DefineVehicleControls(game::ScriptModule& module);

// ---- Missions (MissionBindings.cpp) ----
// The classes Mission and MissionDetail.
void DefineMissionClasses(game::ScriptModule& module);
// The functions that start, describe and end a job.
void DefineMissionFunctions(game::ScriptModule& module);
// The in-game display's clock, timer, machines and tools, and the intro's camera.
void DefineDisplayFunctions(game::ScriptModule& module);
// addZone and the measures and zone operations on the current jobsite.
void DefineJobsiteFunctions(game::ScriptModule& module);

// ---- Lookups ----
qwLevelMgr* Levels();
// The level manager's current level, or null.
qwLevel* CurrentLevel();
// The current level's scene root, or null.
qw3DObject* SceneRoot();
// The rotation of yaw about y, then pitch about x, then roll about z, in radians.
qwQuaternion YawPitchRoll(const std::array<float, 3>& radians);
// The running interpreter's generation, 0 while none runs: a hold made in one interpreter must not
// be released into the next.
std::uint64_t Generation();

} // namespace qwPython

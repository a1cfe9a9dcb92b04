#pragma once
// The script module "plus", the game's whole interface to its jobsite and mission scripts. Its
// definitions live in this folder, one file per topic, each bound function with its argument names
// and a one-line docstring (help() in the console shows them, and the build writes a reference from
// them):
// - RootBindings.cpp: the console's cls and test, the revision, billboards' colour, physics
//   settings, frame rate, camera and sound;
// - GuiBindings.cpp: the script windows and text boxes, fades and the intro flag;
// - LevelBindings.cpp: Level (which jobsite scripts subclass), LevelDetail and the functions that
//   list jobsites, make one current and place objects;
// - ObjectBindings.cpp: the handles on a jobsite's machines and objects (Vehicle, PhysicalObject)
//   and the functions that add, find and drive machines;
// - MissionBindings.cpp: Mission (which mission scripts subclass), MissionDetail, and the functions
//   that drive jobs, the in-game display and a job's zones.
// The module is defined in three parts, in this order: root (RegisterScriptApi), jobsite
// (RegisterLevelApi), mission (RegisterMissionApi); RegisterPlusModule does all three.

namespace game {
class ScriptModule;
} // namespace game

namespace qwPython {

// plus.API_REVISION: raised whenever a name, an argument or the behaviour of the interface changes,
// so a script can tell which interface it runs on.
constexpr int kApiRevision = 4;

} // namespace qwPython

void RegisterPlusModule(game::ScriptModule& module);
void RegisterScriptApi(game::ScriptModule& module);
void RegisterLevelApi(game::ScriptModule& module);
void RegisterMissionApi(game::ScriptModule& module);

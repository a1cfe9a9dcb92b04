// The definition of "plus" in the order scripts have always met it, and what the module's objects
// let go of before the interpreter finalises. A class is defined before the functions that take
// or give it, so their signatures name it.

#include "game/missions/IntroCameras.h"
#include "game/missions/MissionManager.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/bindings/Definitions.h"
#include "game/scripting/qwScriptingEngine.h"
#include "world/level/qwLevelMgr.h"

void RegisterPlusModule(game::ScriptModule& module)
{
    RegisterScriptApi(module);
    RegisterLevelApi(module);
    RegisterMissionApi(module);
}

void RegisterScriptApi(game::ScriptModule& module)
{
    qwPython::DefineRootFunctions(module);
    qwPython::DefineGuiClasses(module);
    qwPython::DefineWindowFunctions(module);
    qwPython::DefineCameraFunctions(module);
    qwPython::DefineIntroFunction(module);
    qwPython::DefinePhysicsFunctions(module);
    qwPython::DefineSoundApi(module);
    // The intro's fly-throughs are scene objects that must not outlive the session, and the
    // scripts' windows leave the GUI before it shuts down.
    if (game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance()) {
        engine->AddReleaseHook(&game::ClearCameraAnimations);
        engine->AddReleaseHook(&qwPython::RemoveScriptWindows);
    }
}

void RegisterLevelApi(game::ScriptModule& module)
{
    qwPython::DefineLevelClasses(module);
    qwPython::DefineObjectClasses(module);
    qwPython::DefineLevelFunctions(module);
    qwPython::DefineVehicleFunctions(module);
    // The level manager's hold on the current level keeps its script object alive: it goes
    // before the interpreter does.
    if (game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance())
        engine->AddReleaseHook([] {
            if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
                levels->DeleteLevel();
        });
}

void RegisterMissionApi(game::ScriptModule& module)
{
    qwPython::DefineMissionClasses(module);
    qwPython::DefineMissionFunctions(module);
    qwPython::DefineDisplayFunctions(module);
    qwPython::DefineVehicleControls(module);
    qwPython::DefineJobsiteFunctions(module);
    // The running mission holds its script object: it goes before the interpreter does.
    if (game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance())
        engine->AddReleaseHook([] {
            if (game::MissionManager* missions = game::MissionManager::GetInstance())
                missions->ReleaseMission();
        });
}

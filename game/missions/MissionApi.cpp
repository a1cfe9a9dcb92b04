/*
 * Connects the mission scripts to the game by defining the script module's mission classes and
 * functions and the C++ side of script-subclassed missions. Small lookups find the running
 * scripting engine, the mission manager, its display, the current level and the player's vehicle.
 * Each script function checks these before acting. MissionWrap sends the game's virtual mission
 * calls to the script's overrides through CallOverride, which turns Python errors into a report
 * and a true result. HoldScriptMission ties a script Mission's lifetime to a shared_ptr that
 * remembers the interpreter generation it was made under. RegisterMissionApi defines everything
 * and adds a release hook so the running mission is let go before the interpreter.
 */
#include "game/missions/MissionApi.h"

#include "game/missions/IGameWindow.h"
#include "game/missions/MissionManager.h"
#include "game/missions/Scoring.h"
#include "game/scripting/LevelApi.h"
#include "game/scripting/ScriptApi.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptingEngine.h"
#include "render/manager/qwGraphicsManager.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace py = pybind11;

namespace qwPython {
namespace {

constexpr float kAnimationFov = 0.7853982f;
// The game mode for which VehicleInUse takes vehicle 0 instead of asking the display.
constexpr int kFreePlayMode = 2;

// Gives the engine only while it runs and null otherwise, so every caller treats a stopped engine
// like a missing one.
qwScriptingEngine* Engine()
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    return engine && engine->IsRunning() ? engine : nullptr;
}

// Is 0 without a running engine, so a value stored by HoldScriptMission differs later both when
// the engine was restarted and when it stopped.
std::uint64_t Generation()
{
    return Engine() ? qwScriptingEngine::GetGeneration() : 0;
}

MissionManager* Missions()
{
    return MissionManager::GetInstance();
}

Mission* Running()
{
    MissionManager* missions = Missions();
    return missions ? missions->GetMission() : nullptr;
}

IGameWindow* Hud()
{
    return MissionManager::GetGameWindow();
}

qwLevel* CurrentLevel()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetCurrentLevel() : nullptr;
}

// Calls the script's override of the method, if any, with the arguments. Gives its truth value,
// or the fallback without an override; a call that raises is reported and gives true, with
// raised set. A call the watchdog stopped stops the mission: nothing of its script runs again.
template <class... Args>
bool CallOverride(Mission* self, const char* method, bool fallback, bool* raised, Args&&... args)
{
    qwScriptingEngine* engine = Engine();
    // Without a running engine, or once a watchdog stop has marked the mission, the script is not
    // touched and the fallback stands.
    if (!engine || self->IsStopped())
        return fallback;
    ScriptCall call(std::string("Mission.") + method);
    try {
        py::function override = py::get_override(self, method);
        if (!override)
            return fallback;
        py::object result = override(std::forward<Args>(args)...);
        // PyObject_IsTrue gives -1 when the result's own truth test raises; that joins the
        // raising-override path, so a returned object whose __bool__ raises counts as true with
        // raised set.
        const int truth = PyObject_IsTrue(result.ptr());
        if (truth < 0)
            throw py::error_already_set();
        return truth != 0;
    } catch (py::error_already_set& e) {
        // restore makes the caught error the interpreter's current one again, and a C++ exception
        // becomes a RuntimeError, so both reach ReportError the same way.
        e.restore();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    engine->ReportError(std::string("[ qwPython::MissionWrap::") + method + " ]");
    // Only a call the watchdog cut off marks the mission stopped, and the flag passed says whether
    // the stop came from closing, which the manager reads to skip its message.
    if (const ScriptWatchdog::Reason stop = call.StopReason(); stop != ScriptWatchdog::Reason::None)
        self->SetStopped(stop == ScriptWatchdog::Reason::Closing);
    if (raised)
        *raised = true;
    // A failed call answers true, so Tick and ZoneEvent carry on as if the script had returned
    // true; callers that must know read raised.
    return true;
}

// The vehicle the player drives: vehicle 0 in free play, else the display's.
qwVehicle* VehicleInUse()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (!levels)
        return nullptr;
    if (levels->GetGameMode() == kFreePlayMode)
        return levels->GetVehicle(0);
    IGameWindow* hud = Hud();
    return hud ? levels->GetVehicle(hud->GetCurrentVehicle()) : nullptr;
}

// Sets up the camera for script animation: the vehicle's interior is taken out of the scene, then
// the camera is held still at a fixed field of view.
void AnimationCamera()
{
    qwLevel* level = CurrentLevel();
    qwVehicle* vehicle = VehicleInUse();
    // A vehicle may have no interior and there may be no level, so both are checked before
    // RemoveFromScene.
    if (level && vehicle && vehicle->GetInterior())
        level->RemoveFromScene(vehicle->GetInterior());
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance()) {
        graphics->SetCameraMode(4);
        graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.0f);
        graphics->SetCameraTurnSpeed(0.0f, 0.0f, 0.0f);
        graphics->SetCameraFOV(kAnimationFov);
    }
}

void DefineClasses(ScriptModule& module)
{
    py::class_<PhysicalObjectHandle> objects(module.Module(), "PhysicalObject");
    objects.def(py::init<>());
    DefineObjectIdentity(objects);

    // Each default calls self.Mission:: explicitly, so a script's super() reaches the base
    // behaviour instead of looping back into MissionWrap and the override; the script's ZoneEvent
    // object argument is dropped and the base gets nullptr.
    py::class_<Mission, MissionWrap>(module.Module(), "Mission")
        .def(py::init<>())
        // Zone bodies have no script class: addZone registers them.
        .def("RegisterZone", [](Mission&, const py::object&, int) {})
        .def("Tick", [](Mission& self) { return self.Mission::Tick(); })
        .def("DoIntro", [](Mission& self, int start) { self.Mission::DoIntro(start); })
        .def("ZoneEvent", [](Mission& self, const py::object&, int zoneId,
                             int direction) { return self.Mission::ZoneEvent(nullptr, zoneId, direction); })
        .def("SwitchedVehicles", [](Mission& self, int index) { self.Mission::SwitchedVehicles(index); })
        .def("SwitchedTools", [](Mission& self, int index) { self.Mission::SwitchedTools(index); })
        .def_readwrite("tickInterval", &Mission::tickInterval)
        .def_property(
            "instructions", [](const Mission& self) { return self.instructions; },
            [](Mission& self, const Text& text) { self.instructions = text; })
        .def_readwrite("missionID", &Mission::missionID)
        .def_readwrite("missionEndsWithRadioIn", &Mission::missionEndsWithRadioIn);

    using Detail = MissionDetail;
    py::class_<Detail> detail(module.Module(), "MissionDetail");
    detail.def(py::init<>());
    // Text fields share one getter and setter built from a member pointer; the setter takes Text
    // so script strings pass its conversion. The lambda holds detail by reference and is used only
    // inside this function.
    auto text = [&detail](const char* name, std::string Detail::*field) {
        detail.def_property(
            name, [field](const Detail& d) { return d.*field; }, [field](Detail& d, const Text& t) { d.*field = t; });
    };
    text("name", &Detail::name);
    text("level_name", &Detail::level_name);
    text("description", &Detail::description);
    text("preview", &Detail::preview);
    // Numeric fields are stored as given with no range check.
    detail.def_readwrite("pay", &Detail::pay)
        .def_readwrite("equipcost", &Detail::equipcost)
        .def_readwrite("id", &Detail::id)
        .def_readwrite("missionNumber", &Detail::missionNumber)
        .def_readwrite("accuracy_type", &Detail::accuracy_type)
        .def_readwrite("safety_type", &Detail::safety_type)
        .def_readwrite("training", &Detail::training)
        .def_readwrite("perfectspeed", &Detail::perfectspeed)
        .def_readwrite("worstspeed", &Detail::worstspeed)
        .def_readwrite("easy_speedfail", &Detail::easy_speedfail)
        .def_readwrite("easy_safetyfail", &Detail::easy_safetyfail)
        .def_readwrite("easy_accuracyfail", &Detail::easy_accuracyfail)
        .def_readwrite("easy_default", &Detail::easy_default)
        .def_readwrite("med_speedfail", &Detail::med_speedfail)
        .def_readwrite("med_safetyfail", &Detail::med_safetyfail)
        .def_readwrite("med_accuracyfail", &Detail::med_accuracyfail)
        .def_readwrite("med_default", &Detail::med_default)
        .def_readwrite("med_bonus", &Detail::med_bonus)
        .def_readwrite("hard_speedfail", &Detail::hard_speedfail)
        .def_readwrite("hard_safetyfail", &Detail::hard_safetyfail)
        .def_readwrite("hard_accuracyfail", &Detail::hard_accuracyfail)
        .def_readwrite("hard_default", &Detail::hard_default)
        .def_readwrite("hard_bonus", &Detail::hard_bonus);
}

// Functions that steer the running mission; apart from argument errors, each does nothing, or
// answers false, when the manager, display or mission is missing.
void DefineMissionFunctions(ScriptModule& module)
{
    module.Def("setMission", [](const py::object& mission) {
        // The argument is checked before the manager lookup, so a wrong object raises TypeError
        // even when there is no manager.
        std::shared_ptr<Mission> held = HoldScriptMission(mission);
        if (MissionManager* missions = Missions())
            missions->SetMission(std::move(held));
    });
    module.Def("enumMission", [](const MissionDetail& detail) {
        if (MissionManager* missions = Missions())
            missions->AddMissionDetail(detail);
    });
    module.Def("endMission", [] {
        // Ending arms the display's countdown with zero delay, while failMission calls
        // MissionComplete with a failure straight away.
        if (IGameWindow* hud = Hud())
            hud->ArmEndCountdown(0.0f);
    });
    module.Def("failMission", [] {
        if (MissionManager* missions = Missions())
            missions->MissionComplete(false);
    });
    module.Def("objectiveComplete", [](int index, int done) {
        if (MissionManager* missions = Missions())
            missions->ObjectiveComplete(index, done != 0);
    });
    module.Def("setObjectives", [](const py::object& texts) {
        const std::size_t count = py::len(texts); // a non-sequence raises here
        Mission::ObjectiveMap objectives;
        // Objectives are keyed by position, so ['Dig', 'Load'] gives 0:'Dig' and 1:'Load'; each
        // item goes through str(), so a number is accepted too.
        for (std::size_t i = 0; i < count; ++i) {
            auto objective = std::make_shared<Mission::Objective>();
            objective->index = static_cast<int>(i);
            objective->text = py::str(texts[py::int_(i)]).cast<std::string>();
            objectives.emplace(objective->index, std::move(objective));
        }
        // Every item is read before the mission is touched, so an item that fails to convert
        // leaves the current objectives as they were.
        if (Mission* mission = Running())
            mission->SetObjectives(std::move(objectives));
    });
    module.Def("showObjective", [] {
        IGameWindow* hud = Hud();
        Mission* mission = Running();
        if (hud && mission)
            hud->ShowObjective(mission->GetCurrentObjective());
    });
    module.Def("showTip", [](const Text& text) {
        if (IGameWindow* hud = Hud())
            hud->ShowTip(text);
    });
    module.Def("isObjectiveComplete", [](int index) {
        MissionManager* missions = Missions();
        // False without a manager; the manager itself answers false without a running mission.
        return missions && missions->IsObjectiveComplete(index);
    });
}

// Display functions for clock, timer, vehicle and tool switching and escape; floats go through
// RequireFinite first, then each call passes to the display or does nothing, or gives 0, without
// one.
void DefineDisplayFunctions(ScriptModule& module)
{
    module.Def("resetClock", [] {
        if (IGameWindow* hud = Hud())
            hud->ResetClock();
    });
    module.Def("setTimer", [](float seconds) {
        RequireFinite("setTimer", {seconds});
        if (IGameWindow* hud = Hud())
            hud->SetTimeRemaining(seconds);
    });
    module.Def("showTimer", [](Flag show) {
        if (IGameWindow* hud = Hud())
            hud->ShowTimer(show);
    });
    module.Def("getTimeRemaining", [] {
        IGameWindow* hud = Hud();
        return hud ? hud->GetTimeRemaining() : 0.0f;
    });
    module.Def("enableSwitchVehicle", [](Flag enabled) {
        if (IGameWindow* hud = Hud())
            hud->EnableSwitchVehicle(enabled);
    });
    module.Def("getCurrentVehicle", [] {
        IGameWindow* hud = Hud();
        return hud ? hud->GetCurrentVehicle() : 0;
    });
    // Pairs are read item by item, so an odd count raises IndexError before anything changes.
    module.Def("setAvailableVehicles", [](const py::object& pairs) {
        std::map<int, std::string> vehicles;
        const std::size_t count = py::len(pairs);
        // For [3, 'Loader', 5, 'Dozer'] the loop reads i = 0 and 2, mapping 3 to 'Loader' and 5 to
        // 'Dozer'; a repeated number keeps its last name.
        for (std::size_t i = 0; i < count; i += 2) {
            const int number = py::cast<int>(pairs[py::int_(i)]);
            vehicles[number] = py::cast<Text>(pairs[py::int_(i + 1)]).value;
        }
        if (IGameWindow* hud = Hud())
            hud->SetAvailableVehicles(vehicles);
    });
    module.Def("enableSwitchTool", [](Flag enabled) {
        if (IGameWindow* hud = Hud())
            hud->EnableSwitchTool(enabled);
    });
    module.Def("setAvailableTools", [](const py::object& pairs) {
        std::map<std::string, std::string> tools;
        const std::size_t count = py::len(pairs);
        // Keys are text here, and as with vehicles a repeated key keeps its last value.
        for (std::size_t i = 0; i < count; i += 2) {
            std::string key = py::cast<Text>(pairs[py::int_(i)]).value;
            tools[key] = py::cast<Text>(pairs[py::int_(i + 1)]).value;
        }
        if (IGameWindow* hud = Hud())
            hud->SetAvailableTools(tools);
    });
    module.Def("disableEscape", [](Flag disabled, float delay) {
        RequireFinite("disableEscape", {delay});
        if (IGameWindow* hud = Hud())
            hud->DisableEscape(disabled, delay);
    });
}

// A vehicle function: the operation on the live vehicle behind the handle, else the empty value.
template <class Result, class Operation> auto OnVehicle(Operation operation)
{
    return [operation](const VehicleHandle* handle) -> Result {
        qwVehicle* vehicle = Live(handle);
        // Result{} gives 0 or false for a dead handle, and the cast makes each function return
        // Result whatever type the vehicle method gives.
        return vehicle ? static_cast<Result>(operation(*vehicle)) : Result{};
    };
}

using TwoValueOperation = bool (qwVehicle::*)(bool, int);

// Every vehicle function acts only when Live turns the handle into a vehicle; otherwise it does
// nothing or gives 0.
void DefineVehicleFunctions(ScriptModule& module)
{
    module.Def("getDirtAmount", [](const VehicleHandle* handle) {
        // Live's result goes in unchecked and may be null; a null scooper reads as 0 dirt.
        IDirtScooper* scooper = DirtScooperOf(Live(handle));
        return scooper ? scooper->GetDirtAmount() : 0.0f;
    });
    module.Def("setDirtAmount", [](const VehicleHandle* handle, float amount) {
        if (IDirtScooper* scooper = DirtScooperOf(Live(handle)))
            scooper->SetDirtAmount(amount);
    });
    module.Def("getVehicleStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetMoving(); }));
    module.Def("getBedStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetBedStatus(); }));
    module.Def("getBladeStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetBladeStatus(); }));
    module.Def("getArmStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetArmStatus(); }));
    module.Def("getScoopStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetScoopStatus(); }));
    module.Def("getExtenderStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetExtenderStatus(); }));
    module.Def("getOutriggerStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetOutriggerStatus(); }));
    module.Def("getCableStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetCableStatus(); }));
    module.Def("getHookStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetHookStatus(); }));
    module.Def("getCabRotation", OnVehicle<float>([](qwVehicle& v) { return v.GetCabRotation(); }));

    // The largest float an int holds: a script's amount beyond it is taken as the most there is.
    static constexpr float kIntSpan = 2147483520.0f;
    // Binds a member taking (on, amount): on is true for any nonzero float and amount is clamped,
    // then truncated toward zero. So drive(h, 0.5, 3e9) calls Throttle(true, 2147483520) and
    // drive(h, 1, -2.7) calls Throttle(true, -2).
    auto twoValues = [](const char* name, TwoValueOperation operation) {
        return [name, operation](const VehicleHandle* handle, float on, float amount) {
            // The check comes before the handle lookup, so non-finite input is rejected even for a
            // dead vehicle.
            RequireFinite(name, {on, amount});
            if (qwVehicle* vehicle = Live(handle))
                (vehicle->*operation)(on != 0.0f, static_cast<int>(std::clamp(amount, -kIntSpan, kIntSpan)));
        };
    };
    module.Def("raiseArm", twoValues("raiseArm", &qwVehicle::RaiseArm));
    module.Def("tiltScoop", twoValues("tiltScoop", &qwVehicle::TiltScoop));
    module.Def("drive", twoValues("drive", &qwVehicle::Throttle));
    module.Def("brake", twoValues("brake", &qwVehicle::Brake));
    module.Def("park", [](const VehicleHandle* handle, Flag engage) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->SetParkingBrake(engage, 0);
    });
    module.Def("soundOn", [](const VehicleHandle* handle, Flag on) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->SetSoundOn(on);
    });
    // Both return the vehicle's bool answer, and false for a dead handle.
    module.Def("unhook", OnVehicle<bool>([](qwVehicle& v) { return v.Unhook(1, 0); }));
    module.Def("activateMovementConstraints",
               OnVehicle<bool>([](qwVehicle& v) { return v.ActivateMovementConstraints(); }));
    module.Def("stopAllSounds", [](const VehicleHandle* handle) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->StopSounds();
    });
    module.Def("stopAllControls", [](const VehicleHandle* handle) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->ResetControls();
    });
}

// The current level and the running mission's zone body of that id, or nothing.
bool ZoneOfRunning(int zoneId, qwLevel*& level, kit::RigidBody*& zone)
{
    Mission* mission = Running();
    level = CurrentLevel();
    zone = mission ? mission->GetZone(zoneId) : nullptr;
    // Both out-parameters are written on every path, null where missing, so callers can leave them
    // uninitialised.
    return level && zone;
}

// Job-site functions: measurements of the current level and changes to objects of one type inside
// a zone of the running mission.
void DefineJobsiteFunctions(ScriptModule& module)
{
    module.Def("isBuildingDown", [] {
        qwLevel* level = CurrentLevel();
        // Each call measures the whole level to read one value.
        return level ? MeasureLevel(*level).allBuildingsDown : false;
    });
    module.Def("getTerrainScore", [] {
        qwLevel* level = CurrentLevel();
        return level ? MeasureLevel(*level).digZoneAccuracy : 0.0f;
    });
    module.Def("pinTypeInZone", [](Flag pinned, int type, int zoneId) {
        qwLevel* level;
        kit::RigidBody* zone;
        // Nothing happens when there is no level or the running mission has no zone with this id.
        if (ZoneOfRunning(zoneId, level, zone))
            level->PinTypeInZone(pinned, type, zone);
    });
    module.Def("phantomTypeInZone", [](Flag phantom, int type, int zoneId) {
        qwLevel* level;
        kit::RigidBody* zone;
        if (ZoneOfRunning(zoneId, level, zone))
            level->PhantomTypeInZone(phantom, type, zone);
    });
    module.Def("lockdownTypeInZone", [](float angle, float x, float y, float z, int type, int zoneId) {
        RequireFinite("lockdownTypeInZone", {angle, x, y, z});
        qwLevel* level;
        kit::RigidBody* zone;
        if (ZoneOfRunning(zoneId, level, zone))
            level->LockdownTypeInZone(angle, x, y, z, type, zone);
    });
}

} // namespace

bool MissionWrap::Tick()
{
    // Without an override, a running engine or an unstopped mission Tick gives true, and a raising
    // Tick also gives true.
    return CallOverride(this, "Tick", true, nullptr);
}

bool MissionWrap::ZoneEvent(PhysicalObject* object, int zoneId, int direction)
{
    // Checked here as well because the arguments, including ObjectToScript's script object, are
    // built before CallOverride can test the engine.
    if (!Engine())
        return true;
    return CallOverride(this, "ZoneEvent", true, nullptr, ObjectToScript(object), zoneId, direction);
}

void MissionWrap::DoIntro(int start)
{
    // raised is set only on failure, so a DoIntro that returns normally never tells the manager.
    bool raised = false;
    CallOverride(this, "DoIntro", true, &raised, start);
    if (raised)
        if (MissionManager* missions = Missions())
            missions->OnIntroFailed();
}

void MissionWrap::SwitchedVehicles(int index)
{
    CallOverride(this, "SwitchedVehicles", true, nullptr, index);
}

void MissionWrap::SwitchedTools(int index)
{
    CallOverride(this, "SwitchedTools", true, nullptr, index);
}

py::object ObjectToScript(PhysicalObject* object)
{
    if (!object)
        return py::none();
    // A vehicle goes through ToScript so the script gets its vehicle handle; any other object is
    // wrapped with a qwRefPtr to it.
    if (auto* vehicle = dynamic_cast<qwVehicle*>(object))
        return ToScript(vehicle);
    return py::cast(PhysicalObjectHandle{qwRefPtr<PhysicalObject>(object)});
}

std::shared_ptr<Mission> HoldScriptMission(const py::object& mission)
{
    // None is tested first; None and any non-Mission get the same TypeError.
    if (mission.is_none() || !py::isinstance<Mission>(mission))
        throw py::type_error("setMission() needs a Mission");
    Mission* pointer = mission.cast<Mission*>();
    // If a mission made under generation 3 is freed after the engine restarts as 4, or stops and
    // gives 0, the deleter sees the change.
    const std::uint64_t generation = Generation();
    // The script object is kept on the heap inside the deleter, so the Python instance, which owns
    // the C++ Mission, lives as long as any copy of the pointer.
    auto* held = new py::object(mission);
    return std::shared_ptr<Mission>(pointer, [held, generation](Mission*) {
        // The interpreter that made it took its objects along when it finalised.
        if (Generation() != generation)
            held->release();
        // With a changed generation, release drops the handle without touching the gone
        // interpreter; otherwise deleting the py::object drops its reference normally.
        delete held;
    });
}

void EndIntro()
{
    // Camera animations are cleared before the camera is reset, and the manager is told last.
    ClearCameraAnimations();
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->ResetCamera();
    if (MissionManager* missions = Missions())
        missions->IntroComplete();
}

void AddZone(int zoneId, const py::object& size, const py::object& position, const py::object& mission)
{
    // Both vectors are read and checked before the mission test, so bad input raises even when
    // mission is None.
    const auto s = ReadFloats<3>(size);
    const auto p = ReadFloats<3>(position);
    RequireFinite("addZone", {s[0], s[1], s[2], p[0], p[1], p[2]});
    if (mission.is_none())
        return;
    if (!py::isinstance<Mission>(mission))
        throw py::type_error("addZone() needs a Mission or None");
    qwLevel* level = CurrentLevel();
    if (!level)
        return;
    // Only a body the level actually created is registered with the mission under zoneId.
    if (kit::RigidBody* zone = level->CreateZoneBody(qwVector3(s[0], s[1], s[2]), qwVector3(p[0], p[1], p[2])))
        mission.cast<Mission*>()->RegisterZone(zone, zoneId);
}

} // namespace qwPython

void RegisterMissionApi(ScriptModule& module)
{
    // Two functions are defined here directly; the rest come from the Define functions below.
    module.Def("lastSelectedCamera", [] {
        IGameWindow* hud = qwPython::Hud();
        // RestoreCamera's answer goes back to the script, and 0 without a display.
        return hud ? hud->RestoreCamera() : 0;
    });
    module.Def("animationCamera", &qwPython::AnimationCamera);
    qwPython::DefineClasses(module);
    qwPython::DefineMissionFunctions(module);
    qwPython::DefineDisplayFunctions(module);
    qwPython::DefineVehicleFunctions(module);
    qwPython::DefineJobsiteFunctions(module);
    // The running mission holds its script object: it goes before the interpreter does.
    if (qwScriptingEngine* engine = qwScriptingEngine::GetInstance())
        engine->AddReleaseHook([] {
            // The manager is looked up when the hook runs, not captured, so a manager gone by then
            // is skipped.
            if (MissionManager* missions = MissionManager::GetInstance())
                missions->ReleaseMission();
        });
}

// The mission part of "plus": the classes Mission (which mission scripts subclass, through
// MissionWrap) and MissionDetail, and the functions that start, describe and end a job, drive the
// in-game display and act on a job's zones.

#include "game/base/IGameWindow.h"
#include "game/missions/MissionManager.h"
#include "game/missions/Scoring.h"
#include "game/players/UserManager.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Definitions.h"
#include "game/scripting/bindings/Handles.h"
#include "game/scripting/bindings/MissionWrap.h"
#include "game/scripting/qwScriptingEngine.h"
#include "render/manager/qwGraphicsManager.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <string>

namespace py = pybind11;

namespace qwPython {
namespace {

// AnimationCamera passes this value unchanged to SetCameraFOV, so every script flight starts with
// this same field of view.
constexpr float kAnimationFov = 0.7853982f;

// Gives the scripting engine only while it runs. It is null both when there is no instance and
// when the engine has stopped, so callers treat the two alike and skip any Python work.
game::qwScriptingEngine* Engine()
{
    game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
    return engine && engine->IsRunning() ? engine : nullptr;
}

// The mission manager may be null; each caller in this file checks it before use.
game::MissionManager* Missions()
{
    return game::MissionManager::GetInstance();
}

// Gives the mission the manager is running, or null when there is no manager or no mission. The
// zone and objective functions act only on this mission.
game::Mission* Running()
{
    game::MissionManager* missions = Missions();
    return missions ? missions->GetMission() : nullptr;
}

// The display may be null. Without it, each display function below does nothing or returns a zero
// default.
game::IGameWindow* Hud()
{
    return game::MissionPages::Display();
}

// Calls the script's override of the method, if any, with the arguments. Gives its truth value,
// or the fallback without an override; a call that raises is reported and gives true, with
// raised set. A call the watchdog stopped stops the mission: nothing of its script runs again.
template <class... Args>
bool CallOverride(game::Mission* self, const char* method, bool fallback, bool* raised, Args&&... args)
{
    // This check comes before the ScriptCall is made. Without a running engine, or once the
    // mission is stopped, no Python is touched and the fallback stands, so a stopped mission's
    // script never runs again.
    game::qwScriptingEngine* engine = Engine();
    if (!engine || self->IsStopped())
        return fallback;
    // The ScriptCall spans the whole call, and its StopReason is read after the catch to learn
    // whether the watchdog cut this call short.
    game::ScriptCall call("Mission.", method);
    try {
        // get_override finds only a Python method of that name defined in a subclass, not the C++
        // base. A plain Mission therefore gets the fallback.
        py::function override = py::get_override(self, method);
        if (!override)
            return fallback;
        py::object result = override(std::forward<Args>(args)...);
        // PyObject_IsTrue gives -1 when the result's __bool__ raises. That case is rethrown so it
        // is reported like an exception from the override itself. Example: an override returning
        // None gives 0, so False.
        const int truth = PyObject_IsTrue(result.ptr());
        if (truth < 0)
            throw py::error_already_set();
        return truth != 0;
    } catch (py::error_already_set& e) {
        // restore makes the caught Python error the current error again, so that ReportError or
        // PyErr_Clear below can act on it.
        e.restore();
    } catch (const std::exception& e) {
        // A C++ exception from a binding the script called becomes a RuntimeError carrying its
        // message. Either catch path therefore leaves exactly one pending Python error.
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    // A watchdog stop shows here as any reason other than None, and it forces a report even for an
    // error already seen.
    const game::ScriptWatchdog::Reason stop = call.StopReason();
    // A callback that raises once mostly raises on every call: its traceback is shown the first
    // time, the repeats are counted for the job's end.
    if (self->NoteScriptError(method) || stop != game::ScriptWatchdog::Reason::None)
        engine->ReportError(std::string("[ qwPython::MissionWrap::") + method + " ]");
    else
        PyErr_Clear();
    // A stop marks the mission stopped, passing whether the reason was Closing. From then on the
    // IsStopped check at the top returns the fallback for every method.
    if (stop != game::ScriptWatchdog::Reason::None)
        self->SetStopped(stop == game::ScriptWatchdog::Reason::Closing);
    // raised is optional. Only DoIntro passes it, to learn of a failure that its void result
    // cannot show.
    if (raised)
        *raised = true;
    // Any failure gives true whatever the fallback, so a Tick or ZoneEvent that raises counts as
    // true rather than false.
    return true;
}

// Asks the level manager for the machine in use, given the display. Gives null when there is no
// level manager.
qwVehicle* VehicleInUse()
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetVehicleInUse(Hud()) : nullptr;
}

void AnimationCamera()
{
    // The cab interior is removed from the scene only when there is a level, a machine in use and
    // an interior. Otherwise the camera changes below still happen.
    qwLevel* level = CurrentLevel();
    qwVehicle* vehicle = VehicleInUse();
    if (level && vehicle && vehicle->GetInterior())
        level->RemoveFromScene(vehicle->GetInterior());
    // With no graphics manager the camera is left as it was, though the cab may already be hidden.
    // The move and turn speeds are zeroed on all three axes.
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance()) {
        graphics->SetCameraMode(4);
        graphics->SetCameraMoveSpeed(0.0f, 0.0f, 0.0f);
        graphics->SetCameraTurnSpeed(0.0f, 0.0f, 0.0f);
        graphics->SetCameraFOV(kAnimationFov);
    }
}

// The current level and the running mission's zone body of that id, or nothing. A zone id the
// running mission never added is the script's mistake: it raises ValueError naming the function.
bool ZoneOfRunning(const char* function, int zoneId, qwLevel*& level, kit::RigidBody*& zone)
{
    // Both outputs are written even on failure, and level may be non-null while zone is null.
    // Callers must go by the return value, not the pointers.
    game::Mission* mission = Running();
    level = CurrentLevel();
    // The id check runs only when both a mission and a level exist; if either is missing the
    // function gives false without raising. Example: zoneId 3, never added while a mission runs on
    // a level, raises ValueError naming the calling function.
    if (mission && level && !mission->HasZone(zoneId))
        throw py::value_error(std::string(function) + "(): zoneId " + std::to_string(zoneId) +
                              " is not a zone the running mission added with addZone");
    // GetZone is asked only when there is a mission. A true result needs both a level and a zone.
    zone = mission ? mission->GetZone(zoneId) : nullptr;
    return level && zone;
}

void AddZone(int zoneId, const py::object& size, const py::object& position, const py::object& mission)
{
    // Both vectors are read and checked to be finite before the mission argument is looked at, so
    // bad numbers raise even when mission is None.
    const auto s = ReadFloats<3>(size, "size");
    const auto p = ReadFloats<3>(position, "position");
    RequireFinite("addZone", {s[0], s[1], s[2], p[0], p[1], p[2]});
    // None is accepted and adds nothing: no zone body is made.
    if (mission.is_none())
        return;
    if (!py::isinstance<game::Mission>(mission))
        throw py::type_error("addZone() needs a Mission or None");
    // The first zone of an id would hear every event and the second none.
    if (mission.cast<game::Mission*>()->HasZone(zoneId))
        throw py::value_error("addZone(): zoneId " + std::to_string(zoneId) + " is already a zone of this mission");
    // Without a current level the call returns quietly and the id stays unregistered, so a later
    // addZone with the same id is not rejected as a duplicate.
    qwLevel* level = CurrentLevel();
    if (!level)
        return;
    // The id is registered only when CreateZoneBody gives a body; a null body leaves the id free.
    if (kit::RigidBody* zone = level->CreateZoneBody(qwVector3(s[0], s[1], s[2]), qwVector3(p[0], p[1], p[2])))
        mission.cast<game::Mission*>()->RegisterZone(zone, zoneId);
}

// Reads a flat sequence of pairs item by item, so an odd count raises IndexError before anything
// changes.
template <class Key> std::map<Key, std::string> ReadPairs(const py::object& pairs)
{
    // std::map keeps keys sorted, and a repeated key keeps its last label. Example: (2, 'a', 2,
    // 'b') gives {2: 'b'}.
    std::map<Key, std::string> map;
    // The loop steps by two. With a count of 3 it reads items 0 and 1, then items 2 and 3, and
    // item 3 raises IndexError while only the local map has been filled.
    const std::size_t count = py::len(pairs);
    for (std::size_t i = 0; i < count; i += 2) {
        Key key;
        // Keys are ints for machines and Text values for tools. Labels are always read through
        // Text.
        if constexpr (std::is_same_v<Key, int>)
            key = py::cast<int>(pairs[py::int_(i)]);
        else
            key = py::cast<Text>(pairs[py::int_(i)]).value;
        map[key] = py::cast<Text>(pairs[py::int_(i + 1)]).value;
    }
    return map;
}

} // namespace

// MissionWrap is given as the trampoline, so methods that Python subclasses define are reached
// through MissionWrap's overrides.
void DefineMissionClasses(game::ScriptModule& module)
{
    py::class_<game::Mission, MissionWrap>(module.Module(), "Mission",
                                           "A job: a mission script subclasses it and overrides the methods it needs.")
        .def(py::init<>(), "A job with no objectives, ticking every 0.25 seconds.")
        // Zone bodies have no script class: addZone registers them.
        .def(
            "RegisterZone", [](game::Mission&, const py::object&, int) {}, py::arg("zone"), py::arg("zoneId"),
            "Does nothing: addZone registers a job's zones.")
        .def(
            "Tick", [](game::Mission& self) { return self.Mission::Tick(); },
            "Called every tickInterval seconds while the job runs; the base returns True.")
        .def(
            "DoIntro", [](game::Mission& self, int start) { self.Mission::DoIntro(start); }, py::arg("start"),
            "Called to play the job's intro (start non-zero) or to skip it; the base does nothing.")
        .def(
            "ZoneEvent",
            [](game::Mission& self, const py::object&, int zoneId, int direction) {
                // A subclass that calls super().ZoneEvent reaches the C++ base with a null object,
                // whatever object it passed.
                return self.Mission::ZoneEvent(nullptr, zoneId, direction);
            },
            py::arg("object"), py::arg("zoneId"), py::arg("direction"),
            "Called when an object enters (direction 1) or leaves (-1) the zone; the base returns True.")
        .def(
            "SwitchedVehicles", [](game::Mission& self, int index) { self.Mission::SwitchedVehicles(index); },
            py::arg("index"), "Called when the player switches to the machine of that index; the base does nothing.")
        .def(
            "SwitchedTools", [](game::Mission& self, int index) { self.Mission::SwitchedTools(index); },
            py::arg("index"), "Called when the player switches to the tool of that index; the base does nothing.")
        .def_readwrite("tickInterval", &game::Mission::tickInterval, "Seconds between two calls of Tick.")
        .def_property(
            "instructions", [](const game::Mission& self) { return self.instructions; },
            [](game::Mission& self, const Text& text) { self.instructions = text; }, "The job's instructions.")
        .def_readwrite("missionID", &game::Mission::missionID, "The job's number.")
        .def_readwrite("missionEndsWithRadioIn", &game::Mission::missionEndsWithRadioIn,
                       "Non-zero: the job ends when the player radios in, its last objective may stay open.");

    using Detail = game::MissionDetail;
    // detail is kept as a named variable so that the text helper below can add properties to it
    // after it is made.
    py::class_<Detail> detail(
        module.Module(), "MissionDetail",
        "A job as the career and training pages show it, and how it is scored (see enumMission).");
    detail.def(py::init<>(), "An empty record.");
    // field is a member pointer, so one helper serves all four string fields. Each setter takes
    // Text, so assignments go through Text's conversion.
    auto text = [&detail](const char* name, std::string Detail::*field, const char* doc) {
        detail.def_property(
            name, [field](const Detail& d) { return d.*field; }, [field](Detail& d, const Text& t) { d.*field = t; },
            doc);
    };
    text("name", &Detail::name, "The job's title.");
    text("level_name", &Detail::level_name, "The name of the job's jobsite.");
    text("description", &Detail::description, "The contract's text.");
    text("preview", &Detail::preview, "The job's preview image file.");
    // The numeric fields are plain read-write members with no extra checks.
    detail.def_readwrite("pay", &Detail::pay, "The contract's pay, in dollars.")
        .def_readwrite("equipcost", &Detail::equipcost, "The machines' lease, in dollars.")
        .def_readwrite("id", &Detail::id, "The job's number (Missions.createMission takes it; scores are kept by it).")
        .def_readwrite("missionNumber", &Detail::missionNumber, "The job's place in the career.")
        .def_readwrite("accuracy_type", &Detail::accuracy_type, "Which accuracy measure scores the job (0 to 8).")
        .def_readwrite("safety_type", &Detail::safety_type, "Which safety measure scores the job (0 or 1).")
        .def_readwrite("training", &Detail::training, "The machine this job is the training of.")
        .def_readwrite("perfectspeed", &Detail::perfectspeed, "Seconds at or under which speed scores 100.")
        .def_readwrite("worstspeed", &Detail::worstspeed, "Seconds at or over which speed scores 0.")
        .def_readwrite("easy_speedfail", &Detail::easy_speedfail, "The lowest passing speed score on easy.")
        .def_readwrite("easy_safetyfail", &Detail::easy_safetyfail, "The lowest passing safety score on easy.")
        .def_readwrite("easy_accuracyfail", &Detail::easy_accuracyfail, "The lowest passing accuracy score on easy.")
        .def_readwrite("easy_default", &Detail::easy_default, "The average score on easy: below it, pay is cut.")
        .def_readwrite("med_speedfail", &Detail::med_speedfail, "The lowest passing speed score on medium.")
        .def_readwrite("med_safetyfail", &Detail::med_safetyfail, "The lowest passing safety score on medium.")
        .def_readwrite("med_accuracyfail", &Detail::med_accuracyfail, "The lowest passing accuracy score on medium.")
        .def_readwrite("med_default", &Detail::med_default, "The average score on medium: below it, pay is cut.")
        .def_readwrite("med_bonus", &Detail::med_bonus,
                       "The score all three results must pass for the bonus on medium.")
        .def_readwrite("hard_speedfail", &Detail::hard_speedfail, "The lowest passing speed score on hard.")
        .def_readwrite("hard_safetyfail", &Detail::hard_safetyfail, "The lowest passing safety score on hard.")
        .def_readwrite("hard_accuracyfail", &Detail::hard_accuracyfail, "The lowest passing accuracy score on hard.")
        .def_readwrite("hard_default", &Detail::hard_default, "The average score on hard: below it, pay is cut.")
        .def_readwrite("hard_bonus", &Detail::hard_bonus,
                       "The score all three results must pass for the bonus on hard.");
}

void DefineMissionFunctions(game::ScriptModule& module)
{
    module.Def(
        "setMission",
        [](const py::object& mission) {
            // The hold is taken before the manager is looked at, so a non-Mission raises TypeError
            // even with no manager. With no manager, held goes out of scope and its deleter lets
            // the reference go.
            std::shared_ptr<game::Mission> held = HoldScriptMission(mission);
            if (game::MissionManager* missions = Missions())
                missions->SetMission(std::move(held));
        },
        py::arg("mission"), "Makes the Mission the running job, in place of any other.");
    module.Def(
        "enumMission",
        [](const game::MissionDetail& detail) {
            // Without a manager the record is dropped with no error.
            if (game::MissionManager* missions = Missions())
                missions->AddMissionDetail(detail);
        },
        py::arg("detail"), "Adds the job to the list the career and training pages offer.");
    module.Def(
        "endMission",
        [] {
            // The countdown is armed at 0, which leaves the ending and scoring to the display's
            // next update. Without a display nothing happens.
            if (game::IGameWindow* hud = Hud())
                hud->ArmEndCountdown(0.0f);
        },
        "Ends the job at the display's next update, and scores it.");
    module.Def(
        "failMission",
        [] {
            // Unlike endMission, this goes straight to the manager with no countdown on the
            // display.
            if (game::MissionManager* missions = Missions())
                missions->MissionComplete(false, game::JobEnd::Failed);
        },
        "Ends the job as failed.");
    // The difficulty is read from the user manager, not from the running job, and is named by its
    // marks prefix.
    module.Def(
        "getDifficulty", [] { return std::string(game::User::MarksPrefix(game::UserManager::DifficultyInPlay())); },
        "Returns the difficulty the job is played on as its details' marks name it: 'easy', 'med' or 'hard'.");
    module.Def(
        "objectiveComplete",
        [](int index, int done) {
            // done may be any int; any non-zero value counts as done.
            if (game::MissionManager* missions = Missions())
                missions->ObjectiveComplete(index, done != 0);
        },
        py::arg("index"), py::arg("done"), "Marks the objective of that index done (non-zero) or not.");
    module.Def(
        "setObjectives",
        [](const py::object& texts) {
            // One text is not a list of one objective: a str would give one objective per letter.
            if (!py::isinstance<py::list>(texts) && !py::isinstance<py::tuple>(texts))
                throw py::type_error(std::string("setObjectives(): texts must be a list of objective texts, not ") +
                                     Py_TYPE(texts.ptr())->tp_name);
            // Items are read by position, so a list and a tuple behave the same.
            const std::size_t count = py::len(texts);
            game::Mission::ObjectiveMap objectives;
            for (std::size_t i = 0; i < count; ++i) {
                py::object text = texts[py::int_(i)];
                if (!py::isinstance<py::str>(text))
                    throw py::type_error("setObjectives(): texts[" + std::to_string(i) + "] must be a str, not " +
                                         Py_TYPE(text.ptr())->tp_name);
                auto objective = std::make_shared<game::Mission::Objective>();
                // Objective indexes are positions in texts: ['Dig', 'Load'] gives 0 and 1, the
                // indexes that objectiveComplete and isObjectiveComplete take.
                objective->index = static_cast<int>(i);
                objective->text = py::cast<Text>(text).value;
                objectives.emplace(objective->index, std::move(objective));
            }
            // Every text is checked first. With no running mission the built map is dropped and
            // nothing is raised.
            if (game::Mission* mission = Running())
                mission->SetObjectives(std::move(objectives));
        },
        py::arg("texts"), "Gives the running job its objectives from a list of texts, none of them done.");
    module.Def(
        "showObjective",
        [] {
            // Both the display and the mission are needed, since the text shown is the mission's
            // current objective.
            game::IGameWindow* hud = Hud();
            game::Mission* mission = Running();
            if (hud && mission)
                hud->ShowObjective(mission->GetCurrentObjective());
        },
        "Shows the current objective's text in the display's tip box.");
    module.Def(
        "showTip",
        [](const Text& text) {
            if (game::IGameWindow* hud = Hud())
                hud->ShowTip(text);
        },
        py::arg("text"), "Shows the text in the display's tip box for 5 seconds.");
    module.Def(
        "isObjectiveComplete",
        [](int index) {
            // With no manager, every index reads as not done.
            game::MissionManager* missions = Missions();
            return missions && missions->IsObjectiveComplete(index);
        },
        py::arg("index"), "Returns True when the running job's objective of that index is done.");
}

void DefineDisplayFunctions(game::ScriptModule& module)
{
    module.Def(
        "lastSelectedCamera",
        [] {
            // With no display, 0 is returned.
            game::IGameWindow* hud = Hud();
            return hud ? hud->RestoreCamera() : 0;
        },
        "Goes back to the camera chosen before the intro or animation; returns its mode.");
    module.Def("animationCamera", &AnimationCamera,
               "Readies the camera for a script's flight, hiding the cab of the machine in use.");
    module.Def(
        "resetClock",
        [] {
            if (game::IGameWindow* hud = Hud())
                hud->ResetClock();
        },
        "Sets the job's clock back to 0.");
    module.Def(
        "setTimer",
        [](float seconds) {
            // The check runs before the display lookup, so a NaN or infinity raises even without a
            // display.
            RequireFinite("setTimer", {seconds});
            if (game::IGameWindow* hud = Hud())
                hud->SetTimeRemaining(seconds);
        },
        py::arg("seconds"), "Sets the time left on the display's countdown.");
    module.Def(
        "showTimer",
        [](Flag show) {
            if (game::IGameWindow* hud = Hud())
                hud->ShowTimer(show);
        },
        py::arg("show"), "Shows or hides the display's countdown.");
    module.Def(
        "getTimeRemaining",
        [] {
            game::IGameWindow* hud = Hud();
            return hud ? hud->GetTimeRemaining() : 0.0f;
        },
        "Returns the seconds left on the display's countdown.");
    module.Def(
        "enableSwitchVehicle",
        [](Flag enabled) {
            if (game::IGameWindow* hud = Hud())
                hud->EnableSwitchVehicle(enabled);
        },
        py::arg("enabled"), "Lets the player switch machines, or not.");
    module.Def(
        "getCurrentVehicle",
        [] {
            game::IGameWindow* hud = Hud();
            return hud ? hud->GetCurrentVehicle() : 0;
        },
        "Returns the index of the machine the player drives.");
    module.Def(
        "setAvailableVehicles",
        [](const py::object& pairs) {
            // The pairs are read in full before the display is touched, so an odd count or a bad
            // item raises without changing the display's list of machines.
            std::map<int, std::string> vehicles = ReadPairs<int>(pairs);
            if (game::IGameWindow* hud = Hud())
                hud->SetAvailableVehicles(vehicles);
        },
        py::arg("pairs"), "Gives the display its machines as a flat sequence: index, label, index, label, ...");
    module.Def(
        "enableSwitchTool",
        [](Flag enabled) {
            if (game::IGameWindow* hud = Hud())
                hud->EnableSwitchTool(enabled);
        },
        py::arg("enabled"), "Lets the player switch tools, or not.");
    module.Def(
        "setAvailableTools",
        [](const py::object& pairs) {
            // As with machines, the whole sequence is read before the display is touched, and the
            // keys are strings.
            std::map<std::string, std::string> tools = ReadPairs<std::string>(pairs);
            if (game::IGameWindow* hud = Hud())
                hud->SetAvailableTools(tools);
        },
        py::arg("pairs"), "Gives the display its tools as a flat sequence: key, label, key, label, ...");
    module.Def(
        "disableEscape",
        [](Flag disabled, float delay) {
            // delay must be finite even when disabled is False.
            RequireFinite("disableEscape", {delay});
            if (game::IGameWindow* hud = Hud())
                hud->DisableEscape(disabled, delay);
        },
        py::arg("disabled"), py::arg("delay"), "Turns Esc off or on, at once (delay 0) or after the delay in seconds.");
}

void DefineJobsiteFunctions(game::ScriptModule& module)
{
    module.Def("addZone", &AddZone, py::arg("zoneId"), py::arg("size"), py::arg("position"), py::arg("mission"),
               "Adds a zone box of the size at the position (x, y, z) whose enter and leave events go to the "
               "mission's ZoneEvent.");
    module.Def(
        "isBuildingDown",
        [] {
            qwLevel* level = CurrentLevel();
            // MeasureLevel measures the whole level, but only one field is used. With no level the
            // result is False.
            return level ? game::MeasureLevel(*level).allBuildingsDown : false;
        },
        "Returns True when every building on the jobsite is down.");
    module.Def(
        "getTerrainScore",
        [] {
            qwLevel* level = CurrentLevel();
            // With no level the result is 0.0.
            return level ? game::MeasureLevel(*level).digZoneAccuracy : 0.0f;
        },
        "Returns how well the dig zones are dug, in percent.");
    module.Def(
        "pinTypeInZone",
        [](Flag pinned, int type, int zoneId) {
            // ZoneOfRunning writes both pointers before the if tests them. A zoneId the running
            // mission never added raises ValueError here.
            qwLevel* level;
            kit::RigidBody* zone;
            if (ZoneOfRunning("pinTypeInZone", zoneId, level, zone))
                level->PinTypeInZone(pinned, type, zone);
        },
        py::arg("pinned"), py::arg("type"), py::arg("zoneId"),
        "Pins (or frees) every object of the type inside the running job's zone.");
    module.Def(
        "phantomTypeInZone",
        [](Flag phantom, int type, int zoneId) {
            qwLevel* level;
            kit::RigidBody* zone;
            if (ZoneOfRunning("phantomTypeInZone", zoneId, level, zone))
                level->PhantomTypeInZone(phantom, type, zone);
        },
        py::arg("phantom"), py::arg("type"), py::arg("zoneId"),
        "Lets bodies pass through every object of the type inside the running job's zone, or not.");
    module.Def(
        "lockdownTypeInZone",
        [](float angle, float x, float y, float z, int type, int zoneId) {
            // The angle and axis are checked before the zone lookup, so bad numbers raise even
            // with no running mission.
            RequireFinite("lockdownTypeInZone", {angle, x, y, z});
            qwLevel* level;
            kit::RigidBody* zone;
            if (ZoneOfRunning("lockdownTypeInZone", zoneId, level, zone))
                level->LockdownTypeInZone(angle, x, y, z, type, zone);
        },
        py::arg("angle"), py::arg("axisX"), py::arg("axisY"), py::arg("axisZ"), py::arg("type"), py::arg("zoneId"),
        "Sets every object of the type in the running job's zone at its middle, turned by the angle about the axis, "
        "and pins it.");
}

bool MissionWrap::Tick()
{
    // Tick gives true without an override, and also when the override raises.
    return CallOverride(this, "Tick", true, nullptr);
}

bool MissionWrap::ZoneEvent(PhysicalObject* object, int zoneId, int direction)
{
    // This check comes before ObjectToScript, so no script handle is made without a running
    // engine.
    if (!Engine())
        return true;
    // The object's script handle is made for the script: its making is part of the call.
    game::ScriptCall call("Mission.", "ZoneEvent");
    // This ScriptCall covers making the handle. CallOverride opens its own ScriptCall inside it
    // for the override.
    return CallOverride(this, "ZoneEvent", true, nullptr, ObjectToScript(object), zoneId, direction);
}

void MissionWrap::DoIntro(int start)
{
    // raised stays false when there is no override or the engine is off; only a call that fails
    // sets it.
    bool raised = false;
    CallOverride(this, "DoIntro", true, &raised, start);
    // The manager is told of the failed intro. Without a manager nothing more happens.
    if (raised)
        if (game::MissionManager* missions = Missions())
            missions->OnIntroFailed();
}

void MissionWrap::SwitchedVehicles(int index)
{
    // The result of these void methods is dropped, so the fallback makes no difference.
    CallOverride(this, "SwitchedVehicles", true, nullptr, index);
}

void MissionWrap::SwitchedTools(int index)
{
    CallOverride(this, "SwitchedTools", true, nullptr, index);
}

std::shared_ptr<game::Mission> HoldScriptMission(const py::object& mission)
{
    // None is tested first, but None and any non-Mission both raise the same TypeError.
    if (mission.is_none() || !py::isinstance<game::Mission>(mission))
        throw py::type_error("setMission() needs a Mission");
    game::Mission* pointer = mission.cast<game::Mission*>();
    // Records the interpreter generation at the time of the hold. The deleter compares it later to
    // tell whether that interpreter has since gone.
    const std::uint64_t generation = Generation();
    // A heap py::object keeps a strong reference for as long as the shared_ptr lives. The deleter
    // ignores the mission pointer and never deletes it.
    auto* held = new py::object(mission);
    return std::shared_ptr<game::Mission>(pointer, [held, generation](game::Mission*) {
        // The interpreter that made it took its objects along when it finalised.
        if (Generation() != generation)
            held->release();
        // After release, the delete frees only the wrapper and drops no reference. Otherwise it
        // drops the strong reference.
        delete held;
    });
}

} // namespace qwPython

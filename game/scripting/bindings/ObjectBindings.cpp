// The machines and objects of "plus": the handle classes Vehicle and PhysicalObject, and the
// functions that add, find and remove a jobsite's machines, read their state and work their
// controls. A function given a handle whose machine has left the jobsite (or None) does nothing
// and answers its empty value.

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Definitions.h"
#include "game/scripting/bindings/Handles.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <functional>
#include <string>

namespace py = pybind11;

namespace qwPython {
namespace {

// The level object a script value names: the object behind a Vehicle or PhysicalObject handle (a
// vehicle as the PhysicalObject it is), null for any other value.
const PhysicalObject* NamedObject(py::handle value)
{
    // An unregistered class is no instance of anything, so this holds for a module defined in part.
    if (py::isinstance<VehicleHandle>(value))
        return value.cast<const VehicleHandle&>().vehicle.Get();
    // Reached only for a value that is not a VehicleHandle. The PhysicalObject branch gives its
    // object as it stands.
    if (py::isinstance<PhysicalObjectHandle>(value))
        return value.cast<const PhysicalObjectHandle&>().object.Get();
    // Ints, strings, None and any other value name nothing. DefineObjectIdentity turns this null
    // into NotImplemented.
    return nullptr;
}

// Gives a handle class its comparison: equal to any handle naming the same level object, unequal
// to one naming another, NotImplemented towards values that name none (Python then compares them
// by identity: unequal), and the hash that agrees with it.
template <class Class> void DefineObjectIdentity(Class& handles)
{
    // One lambda serves both classes because self is taken as a plain py::object and reduced by
    // NamedObject. That makes a Vehicle and a PhysicalObject handle comparable with each other
    // through the PhysicalObject pointer each names.
    handles.def(
        "__eq__",
        [](const py::object& self, const py::object& other) -> py::object {
            // Only the other side can make the answer NotImplemented. Self is always a handle,
            // since only the two handle classes get this method.
            const PhysicalObject* theirs = NamedObject(other);
            // A handle whose object pointer is null lands here as well. So two handles naming
            // nothing compare by Python identity and are equal only when they are one object.
            if (!theirs)
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            // The answer is pointer identity: two handles made separately by ToScript for one
            // machine compare True.
            return py::bool_(NamedObject(self) == theirs);
        },
        py::arg("other"), "True when both name the same level object.");
    // The hash is taken from the same pointer that __eq__ compares, which keeps equal handles
    // hashing alike. That lets handles serve as set members and dict keys.
    handles.def(
        "__hash__", [](const py::object& self) { return std::hash<const void*>()(NamedObject(self)); },
        "The same for every handle on one level object.");
}

// Tells whether the machine is still on some level, by comparing its pointer against the levels'
// vehicle lists. The vehicle itself is never dereferenced here.
bool InAnyLevel(const qwVehicle* vehicle)
{
    qwLevelMgr* levels = Levels();
    // With no level manager or a null vehicle, the machine counts as gone.
    if (!levels || !vehicle)
        return false;
    auto holds = [vehicle](const qwLevel* level) {
        // A destroyed level's list does not count, even if it still holds the pointer.
        if (!level || level->IsDestroyed())
            return false;
        // Linear search, so each call costs time in proportion to the level's machine count.
        const auto& vehicles = level->Vehicles().List();
        return std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end();
    };
    // The current level is tried first. The loaded levels are searched only when it does not hold
    // the machine.
    if (holds(levels->GetCurrentLevel()))
        return true;
    const auto& loaded = levels->GetLoadedLevels();
    // any_of stops at the first loaded level that holds the machine. An empty list gives false.
    return std::any_of(loaded.begin(), loaded.end(), holds);
}

// A vehicle function: the operation on the live vehicle behind the handle, else the empty value.
template <class Result, class Operation> auto OnVehicle(Operation operation)
{
    // The handle comes as a pointer, so a script's None arrives as null and goes through the same
    // gone-machine path as a stale handle.
    return [operation](const VehicleHandle* handle) -> Result {
        qwVehicle* vehicle = Live(handle);
        // Result{} is the empty answer: 0 for int, 0.0 for float, False for bool. The static_cast
        // lets a getter's own return type become the script's type.
        return vehicle ? static_cast<Result>(operation(*vehicle)) : Result{};
    };
}

using TwoValueOperation = bool (qwVehicle::*)(bool, int);

// The largest float an int holds: a script's amount beyond it is taken as the most there is.
constexpr float kIntSpan = 2147483520.0f;

// A control worked with its two values: on (non-zero: on) and the amount, as an int.
auto TwoValues(const char* name, TwoValueOperation operation)
{
    // name must outlive the lambda. Every caller passes a string literal.
    return [name, operation](const VehicleHandle* handle, float on, float amount) {
        // The check runs before the machine is looked up. A NaN or infinity therefore raises
        // ValueError even for a handle whose machine has gone.
        RequireFinite(name, {on, amount});
        // Clamped, then truncated toward zero. An amount of 3.9 gives 3, -3.9 gives -3, and 1e12
        // gives 2147483520.
        if (qwVehicle* vehicle = Live(handle))
            (vehicle->*operation)(on != 0.0f, static_cast<int>(std::clamp(amount, -kIntSpan, kIntSpan)));
    };
}

// A misspelt machine class would give no machine and no word of why: ValueError naming the class and
// the ones there are.
void RequireVehicleClass(const char* function, const std::string& className)
{
    // Checked before anything else in addVehicle, so a bad class name is reported even when the
    // position is bad too.
    const qwVehicleFactory& factory = qwVehicleFactory::GetInstance();
    if (factory.IsRegistered(className))
        return;
    // The list of class names the factory knows, joined with ", " in the order GetCreators yields
    // them.
    std::string known;
    // The first name goes in without a separator. Every later name gets ", " before it.
    for (const auto& [name, creator] : factory.GetCreators())
        known += (known.empty() ? "" : ", ") + name;
    // The message names the script function, the bad name and every registered class, in the form
    // "addVehicle(): className 'X' is not a machine class (A, B)".
    throw py::value_error(std::string(function) + "(): className '" + className + "' is not a machine class (" + known +
                          ")");
}

} // namespace

// The one gate every vehicle function passes through: it yields null for a null handle or a
// machine that is on no level.
qwVehicle* Live(const VehicleHandle* handle)
{
    return handle && InAnyLevel(handle->vehicle.Get()) ? handle->vehicle.Get() : nullptr;
}

// A null vehicle becomes None. Any other vehicle gets a new VehicleHandle, so each call yields a
// fresh Python object that still compares equal to earlier handles on the same machine.
py::object ToScript(qwVehicle* vehicle)
{
    if (!vehicle)
        return py::none();
    return py::cast(VehicleHandle{qwRefPtr<qwVehicle>(vehicle)});
}

// Turns any level object into its script handle, or None for null.
py::object ObjectToScript(PhysicalObject* object)
{
    if (!object)
        return py::none();
    // A machine always reaches scripts as a Vehicle, whatever path found it, so the vehicle
    // functions accept it.
    if (auto* vehicle = dynamic_cast<qwVehicle*>(object))
        return ToScript(vehicle);
    return py::cast(PhysicalObjectHandle{qwRefPtr<PhysicalObject>(object)});
}

// Both classes are defined before the functions that take them, so pybind11 can name them in those
// functions' signatures.
void DefineObjectClasses(game::ScriptModule& module)
{
    // Vehicle gets no constructor. Scripts obtain it only through ToScript, from addVehicle and
    // getVehicle.
    py::class_<VehicleHandle> vehicles(module.Module(), "Vehicle",
                                       "A machine on the jobsite, as addVehicle and getVehicle give it.");
    DefineObjectIdentity(vehicles);
    py::class_<PhysicalObjectHandle> objects(module.Module(), "PhysicalObject",
                                             "An object on the jobsite that is not a machine, as a zone reports it.");
    // A PhysicalObject made this way names nothing, so the functions and comparisons treat it as
    // empty.
    objects.def(py::init<>(), "A handle naming no object.");
    DefineObjectIdentity(objects);
}

void DefineVehicleFunctions(game::ScriptModule& module)
{
    module.Def(
        "addVehicle",
        [](const Text& className, const py::object& position) {
            // Validated before the position is read. A misspelt class is reported before any
            // position error.
            RequireVehicleClass("addVehicle", className);
            const auto p = ReadFloats<2>(position, "position");
            qwLevelMgr* levels = Levels();
            // With no level manager, or when AddVehicle gives null, the script gets None.
            return ToScript(levels ? levels->AddVehicle(className, p[0], p[1], qwQuaternion(), -1) : nullptr);
        },
        py::arg("className"), py::arg("position"),
        "Puts a machine of the class on the ground at (x, z) and returns it (Vehicle), or None.");
    module.Def(
        "addVehicleWithRotation",
        [](const Text& className, const py::object& position, const py::object& rotation) {
            RequireVehicleClass("addVehicleWithRotation", className);
            const auto p = ReadFloats<2>(position, "position");
            // Three radians in the order yaw, pitch, roll. YawPitchRoll builds the machine's
            // orientation from them.
            const auto radians = ReadFloats<3>(rotation, "rotation");
            qwLevelMgr* levels = Levels();
            return ToScript(levels ? levels->AddVehicle(className, p[0], p[1], YawPitchRoll(radians), -1) : nullptr);
        },
        py::arg("className"), py::arg("position"), py::arg("rotation"),
        "As addVehicle, the machine turned by (yaw, pitch, roll) radians.");
    module.Def(
        "getVehicle",
        [](int index) {
            qwLevelMgr* levels = Levels();
            // When GetVehicle gives null for an index, the script gets None.
            return ToScript(levels ? levels->GetVehicle(index) : nullptr);
        },
        py::arg("index"), "Returns the current jobsite's machine of that index (Vehicle), or None.");
    module.Def(
        "enableVehicleControls",
        [](const VehicleHandle* handle, Flag enabled) {
            // For a gone machine or None, the call does nothing.
            if (qwVehicle* vehicle = Live(handle))
                vehicle->SetControlsEnabled(enabled);
        },
        py::arg("vehicle"), py::arg("enabled"), "Lets the player drive the machine, or not.");
    module.Def(
        "setPinned",
        [](const VehicleHandle* handle, Flag pinned) {
            if (qwVehicle* vehicle = Live(handle))
                vehicle->SetPinned(pinned);
        },
        py::arg("vehicle"), py::arg("pinned"), "Holds the machine where it stands, or lets it go.");
    module.Def(
        "setPhantom",
        [](const VehicleHandle* handle, Flag phantom) {
            if (qwVehicle* vehicle = Live(handle))
                vehicle->SetPhantom(phantom);
        },
        py::arg("vehicle"), py::arg("phantom"), "Lets other bodies pass through the machine, or not.");
    module.Def(
        "removeVehicles",
        [] {
            // With no current level, the call does nothing.
            if (qwLevel* level = CurrentLevel())
                level->RemoveVehicles();
        },
        "Removes every machine from the current jobsite.");
    module.Def(
        "removeVehicle",
        [](int index) {
            // Removal works by index on the current level. A missing level or a null machine at
            // that index leaves everything as it was.
            qwLevel* level = CurrentLevel();
            if (!level)
                return;
            if (qwVehicle* vehicle = level->GetVehicle(index))
                level->RemoveVehicle(vehicle);
        },
        py::arg("index"), "Removes the current jobsite's machine of that index.");
}

void DefineVehicleControls(game::ScriptModule& module)
{
    module.Def(
        "getDirtAmount",
        [](const VehicleHandle* handle) {
            // Gives 0.0 whenever DirtScooperOf yields no scooper for what Live gives.
            IDirtScooper* scooper = DirtScooperOf(Live(handle));
            return scooper ? scooper->GetDirtAmount() : 0.0f;
        },
        py::arg("vehicle"), "Returns the dirt the machine carries; 0 for a machine that carries none.");
    module.Def(
        "setDirtAmount",
        [](const VehicleHandle* handle, float amount) {
            // The amount is passed on without a finiteness check.
            if (IDirtScooper* scooper = DirtScooperOf(Live(handle)))
                scooper->SetDirtAmount(amount);
        },
        py::arg("vehicle"), py::arg("amount"), "Sets the dirt the machine carries, within what it holds.");
    // Each status getter shares the OnVehicle path. A gone machine reads as 0.
    module.Def("getVehicleStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetMoving(); }), py::arg("vehicle"),
               "Returns the machine's movement state.");
    module.Def("getBedStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetBedStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's dump bed.");
    module.Def("getBladeStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetBladeStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's blade.");
    module.Def("getArmStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetArmStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's arm.");
    module.Def("getScoopStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetScoopStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's scoop.");
    module.Def("getExtenderStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetExtenderStatus(); }),
               py::arg("vehicle"), "Returns the state of the machine's boom extender.");
    module.Def("getOutriggerStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetOutriggerStatus(); }),
               py::arg("vehicle"), "Returns the state of the machine's outriggers.");
    module.Def("getCableStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetCableStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's cable.");
    module.Def("getHookStatus", OnVehicle<int>([](qwVehicle& v) { return v.GetHookStatus(); }), py::arg("vehicle"),
               "Returns the state of the machine's hook.");
    // The float variant: a gone machine reads as 0.0.
    module.Def("getCabRotation", OnVehicle<float>([](qwVehicle& v) { return v.GetCabRotation(); }), py::arg("vehicle"),
               "Returns how far the machine's cab is turned.");
    // The script function's own name is passed in so that RequireFinite's ValueError names it.
    module.Def("raiseArm", TwoValues("raiseArm", &qwVehicle::RaiseArm), py::arg("vehicle"), py::arg("on"),
               py::arg("amount"), "Works the machine's arm control: on (non-zero) with the amount, or off.");
    module.Def("tiltScoop", TwoValues("tiltScoop", &qwVehicle::TiltScoop), py::arg("vehicle"), py::arg("on"),
               py::arg("amount"), "Works the machine's scoop control: on (non-zero) with the amount, or off.");
    // Scripts call it drive, but it works qwVehicle::Throttle.
    module.Def("drive", TwoValues("drive", &qwVehicle::Throttle), py::arg("vehicle"), py::arg("on"), py::arg("amount"),
               "Works the machine's throttle: on (non-zero) with the amount, or off.");
    module.Def("brake", TwoValues("brake", &qwVehicle::Brake), py::arg("vehicle"), py::arg("on"), py::arg("amount"),
               "Works the machine's brake: on (non-zero) with the amount, or off.");
    module.Def(
        "park",
        [](const VehicleHandle* handle, Flag engage) {
            // The second argument is always 0 here.
            if (qwVehicle* vehicle = Live(handle))
                vehicle->SetParkingBrake(engage, 0);
        },
        py::arg("vehicle"), py::arg("engage"), "Sets or releases the machine's parking brake.");
    module.Def(
        "soundOn",
        [](const VehicleHandle* handle, Flag on) {
            if (qwVehicle* vehicle = Live(handle))
                vehicle->SetSoundOn(on);
        },
        py::arg("vehicle"), py::arg("on"), "Switches the machine's sounds on or off.");
    // The bool result of Unhook is passed back. A gone machine gives False.
    module.Def("unhook", OnVehicle<bool>([](qwVehicle& v) { return v.Unhook(1, 0); }), py::arg("vehicle"),
               "Lets go of what the machine's hook holds.");
    // False also comes back for a gone machine, not only for one already held.
    module.Def("activateMovementConstraints",
               OnVehicle<bool>([](qwVehicle& v) { return v.ActivateMovementConstraints(); }), py::arg("vehicle"),
               "Pins the machine to the ground at every wheel; False when it is held already.");
    module.Def(
        "stopAllSounds",
        [](const VehicleHandle* handle) {
            if (qwVehicle* vehicle = Live(handle))
                vehicle->StopSounds();
        },
        py::arg("vehicle"), "Stops every sound of the machine.");
    module.Def(
        "stopAllControls",
        [](const VehicleHandle* handle) {
            // ResetControls is reached only for a live machine.
            if (qwVehicle* vehicle = Live(handle))
                vehicle->ResetControls();
        },
        py::arg("vehicle"), "Lets go of every control of the machine.");
}

} // namespace qwPython

/*
 * Binds levels, level details, vehicles and the level manager's operations into the script module.
 * RegisterLevelApi runs the four Define steps and adds a release hook that deletes the manager's
 * level before the interpreter goes. Scripts can create levels, which are LevelWrap objects;
 * HoldScriptObject keeps a level's Python object alive, tagged with the interpreter generation it
 * came from. Vehicles reach scripts as VehicleHandle, and each vehicle call goes through Live,
 * which passes the vehicle on only while the current or a loaded level still lists it. Most
 * bindings forward their arguments and do nothing when there is no level manager or level.
 */
#include "game/scripting/LevelApi.h"

#include "game/scripting/LevelWrap.h"
#include "game/scripting/ScriptHandles.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/PhysicalObject.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "vehicles/base/qwVehicle.h"
#include "world/dirt/MagicDirt.h"
#include "world/dirt/qwHopper.h"
#include "world/level/qwLevelMgr.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace py = pybind11;

namespace qwPython {
namespace {

// Multiplied into the degrees of addPhysicalObjectWithEulerRotation; the other rotation bindings
// use their angles as radians, unchanged.
constexpr float kDegreesToRadians = 0.017453289f;
// Added to y. Objects placed with an Euler rotation and the box under a solid billboard sit this
// far above the given point; plain addPhysicalObject does not.
constexpr float kRaise = 0.1f; // objects placed with an Euler rotation, and solid billboards
// The collision model placed under a solid billboard.
const char* const kBillboardBox = "Resources\\Levels\\Models\\tree_box.qmf";

qwLevelMgr* Levels()
{
    // May be null; each caller here checks before use.
    return qwLevelMgr::GetInstance();
}

qwLevel* CurrentLevel()
{
    qwLevelMgr* levels = Levels();
    return levels ? levels->GetCurrentLevel() : nullptr;
}

// The yaw-pitch-roll rotation (yaw about y, pitch about x, roll about z), radians.
qwQuaternion Rotation(const std::array<float, 3>& angles)
{
    // angles[0] is yaw, angles[1] pitch and angles[2] roll, in that order.
    return FromXyzw(math::QuaternionRotationYawPitchRoll(angles[0], angles[1], angles[2]));
}

template <std::size_t N> std::array<int, N> ReadInts(const py::handle& sequence)
{
    std::array<int, N> out{};
    // Indexes any indexable Python object for its first N values. A shorter sequence or a value
    // that is not an int raises a Python error.
    for (std::size_t i = 0; i < N; ++i)
        out[i] = py::cast<int>(sequence[py::int_(i)]);
    return out;
}

bool InAnyLevel(const qwVehicle* vehicle)
{
    qwLevelMgr* levels = Levels();
    // A null vehicle, or no level manager, is never live.
    if (!levels || !vehicle)
        return false;
    // A destroyed level does not count, even if it still lists the vehicle.
    auto holds = [vehicle](const qwLevel* level) {
        if (!level || level->IsDestroyed())
            return false;
        const auto& vehicles = level->GetVehicles();
        return std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end();
    };
    // The current level is checked first, then each loaded level; only pointers are compared.
    if (holds(levels->GetCurrentLevel()))
        return true;
    const auto& loaded = levels->GetLoadedLevels();
    return std::any_of(loaded.begin(), loaded.end(), holds);
}

// Interpreter generations: a hold made in one interpreter must not be released into the next.
std::uint64_t Generation()
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    // 0 means no running interpreter, and HoldScriptObject makes no hold then.
    return engine && engine->IsRunning() ? qwScriptingEngine::GetGeneration() : 0;
}

void DefineLevelClass(ScriptModule& module)
{
    using Level = py::class_<qwLevel, LevelWrap, std::shared_ptr<qwLevel>>;
    Level level(module.Module(), "Level");
    // A level made from script is a LevelWrap owned by a shared_ptr, so getLevel's weak_from_this
    // can lock it and the camera calls can reach Python overrides.
    level.def(py::init([] { return std::shared_ptr<qwLevel>(std::make_shared<LevelWrap>()); }));

    // The level operations, in the order scripts have always seen them.
    level.def("addDirt", [](qwLevel& self, float x, float y, float z) {
        MagicDirt* dirt = self.GetDirtValidator();
        // False when the level has no dirt validator.
        return dirt && dirt->AddDirt(x, y, z);
    });
    level.def("reset", [](qwLevel& self) { self.reset(); });
    level.def("removeAllDirt", [](qwLevel& self) {
        if (MagicDirt* dirt = self.GetDirtValidator())
            dirt->RemoveAll();
    });
    level.def("AddTerrain", [](qwLevel& self, const Text& heightMap, float sizeX, float height, float sizeZ,
                               const Text& colourMap, const Text& detailTexture, int lit, int lodFlag,
                               const Text& overlayTexture) {
        self.AddTerrain(heightMap, sizeX, height, sizeZ, colourMap, detailTexture, lit, lodFlag, overlayTexture);
    });
    level.def("SetForceLODMap", [](qwLevel& self, const Text& image) { self.SetForceLODMap(image); });
    level.def("SetDigMap", [](qwLevel& self, const Text& image) { self.SetDigMap(image); });
    level.def("AddTerrainPanels", [](qwLevel& self, const Text& texture) { self.AddTerrainPanels(texture); });
    level.def("AddTerrainEdgeOverlay",
              [](qwLevel& self, const Text& texture, const py::object& a, const py::object& b, float width) {
                  // Each end point is read as three floats from its sequence.
                  const auto from = ReadFloats<3>(a);
                  const auto to = ReadFloats<3>(b);
                  self.AddTerrainEdgeOverlay(texture, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}, width);
              });
    level.def("AddDigZone", [](qwLevel& self, float x0, float z0, float x1, float z1, float depth) {
        self.AddDigZone(x0, z0, x1, z1, depth);
    });
    level.def("AddDumpZone",
              [](qwLevel& self, float x0, float z0, float x1, float z1) { self.AddDumpZone(x0, z0, x1, z1); });
    level.def("AddBuildingZone", [](qwLevel& self, int id, const py::object& size, const py::object& position) {
        // size and position are each read as three floats, in the same order for AddPlacementZone
        // below.
        const auto s = ReadFloats<3>(size);
        const auto p = ReadFloats<3>(position);
        self.AddBuildingZone(id, {s[0], s[1], s[2]}, {p[0], p[1], p[2]});
    });
    level.def("AddPlacementZone", [](qwLevel& self, int id, const py::object& size, const py::object& position) {
        const auto s = ReadFloats<3>(size);
        const auto p = ReadFloats<3>(position);
        self.AddPlacementZone(id, {s[0], s[1], s[2]}, {p[0], p[1], p[2]});
    });
    level.def("SetPlacementsAsked", [](qwLevel& self, int count) { self.SetPlacementsAsked(count); });
    level.def("AddSkybox", [](qwLevel& self, const Text& west, const Text& north, const Text& east, const Text& south,
                              const Text& top) { self.AddSkybox(west, north, east, south, top); });
    level.def("AddCloudPlane", [](qwLevel& self, const Text& texture, float height, float speed) {
        self.AddCloudPlane(texture, height, speed);
    });
    level.def("AddSun", [](qwLevel& self, float timeOfDay, const Text& texture, float size, float red, float green,
                           float blue) { self.AddSun(timeOfDay, texture, size, red, green, blue); });
    level.def("AddLensFlareLayer", [](qwLevel& self, const Text& texture, float position, float size) {
        self.AddLensFlareLayer(texture, position, size);
    });
    level.def("GetHeight", [](const qwLevel& self, float x, float z) { return self.GetHeight(x, z); });
    level.def("SetTreePlacementBitmap", [](qwLevel& self, const Text& image) { self.SetTreePlacementBitmap(image); });
    level.def("AssignTreeToColor", [](qwLevel& self, const Text& texture, const py::object& colour, float smallest,
                                      float largest, int breakable, float damage) {
        // Three ints are read from colour and passed on as separate arguments.
        const auto c = ReadInts<3>(colour);
        self.AssignTreeToColor(texture, c[0], c[1], c[2], smallest, largest, breakable, damage);
    });
    level.def("PlaceTrees", [](qwLevel& self) { self.PlaceTrees(); });
    level.def("RemovePhysicalObjectByFilename",
              [](qwLevel& self, const Text& modelFile) { return self.RemovePhysicalObjectByFilename(modelFile); });
    level.def("SetMaxModelsHitAllowed", [](qwLevel& self, int count) { self.SetMaxModelsHitAllowed(count); });
    level.def("RecordDepthAccuracy", [](qwLevel& self) { self.RecordDepthAccuracy(); });
    level.def("AddOctagon", [](qwLevel& self, int segments, float radius, float height) {
        self.AddOctagon(segments, radius, height);
    });
    level.def("SetOctagonTexture",
              [](qwLevel& self, int segment, const Text& texture) { self.SetOctagonTexture(segment, texture); });
    level.def("SetQMFPlacementBitmap", [](qwLevel& self, const Text& image) { self.SetQMFPlacementBitmap(image); });
    level.def("AssignQMFToColor",
              [](qwLevel& self, const Text& modelFile, const py::object& colour, const py::object& rotation,
                 float breakSpeed, float lightDamage, float heightOffset, int zoneId, float looseDamage) {
                  const auto c = ReadInts<3>(colour);
                  // The rotation floats are passed unchanged, with no degree conversion here.
                  const auto r = ReadFloats<3>(rotation);
                  self.AssignQMFToColor(modelFile, c[0], c[1], c[2], r[0], r[1], r[2], breakSpeed, lightDamage,
                                        heightOffset, zoneId, looseDamage);
              });
    level.def("PlaceQMFs", [](qwLevel& self) { self.PlaceQMFs(); });
    level.def("CreateNewBuilding",
              [](qwLevel& self, float x, float z, float angle) { self.CreateNewBuilding(x, z, angle); });
    level.def("AddBuildingPiece", [](qwLevel& self, const Text& modelFile, const Text& name, const Text& toPiece,
                                     const Text& toPoint, const Text& fromPoint, float angle, float value) {
        self.AddBuildingPiece(modelFile, name, toPiece, toPoint, fromPoint, angle, value);
    });
    level.def("AddBuildingSupport", [](qwLevel& self, const Text& modelFile, const Text& name, const Text& toPiece,
                                       const Text& toPoint, const Text& fromPoint, float angle) {
        self.AddBuildingSupport(modelFile, name, toPiece, toPoint, fromPoint, angle);
    });
    level.def("UseAltBuildingTexture", [](qwLevel& self, const Text& texture) { self.UseAltBuildingTexture(texture); });
    level.def("EnableBuildingEdgeDetection", [](qwLevel& self) { self.EnableBuildingEdgeDetection(true); });
    level.def("DisableBuildingEdgeDetection", [](qwLevel& self) { self.EnableBuildingEdgeDetection(false); });
    level.def("EnableSupportDetection", [](qwLevel& self) { self.EnableSupportDetection(true); });
    level.def("DisableSupportDetection", [](qwLevel& self) { self.EnableSupportDetection(false); });
    level.def("AttachSupports", [](qwLevel& self) { self.AttachSupports(); });
    level.def("DisableAllBuildingCollisions", [](qwLevel& self) { self.DisableAllBuildingCollisions(); });
    level.def("AddHopper",
              [](qwLevel& self, float x, float z, float angle) { qwHopper::AddToLevel(self, x, z, angle); });
    level.def("DumpHopperDirt", [](qwLevel&) {});
    level.def("DumpRoadwayDebris", [](qwLevel& self) { self.DumpRoadwayDebris(); });
    level.def("AddDepthGuage", [](qwLevel& self) { self.AddDepthGuage(); });
    // The level's own names: a subclass reaching them through the base class gets "", never its
    // own override again.
    level.def("NextStaticCamera", [](qwLevel& self) { return self.qwLevel::NextStaticCamera(); });
    level.def("NextWatchCamera", [](qwLevel& self) { return self.qwLevel::NextWatchCamera(); });
    level.def("NextAutoCamera", [](qwLevel& self) { return self.qwLevel::NextAutoCamera(); });
    level.def("LastStaticCamera", [](qwLevel& self) { return self.qwLevel::LastStaticCamera(); });
    level.def("LastWatchCamera", [](qwLevel& self) { return self.qwLevel::LastWatchCamera(); });
    level.def("KillHelpArrow", [](qwLevel& self, int id) { self.KillHelpArrow(id); });
    level.def("SetHelpArrowPosition", [](qwLevel& self, int id, float x, float y, float z, float seconds) {
        self.SetHelpArrowPosition(id, x, y, z, seconds);
    });
    level.def("HideHUDArrow", [](qwLevel& self) { self.HideHUDArrow(); });
    level.def("SetHUDArrowTarget", [](qwLevel& self, float x, float y, float z) { self.SetHUDArrowTarget(x, y, z); });

    // Properties copy the Text in and out, so a script holds no reference into the level.
    level.def_property(
        "name", [](const qwLevel& self) { return self.name; },
        [](qwLevel& self, const Text& text) { self.name = text; });
    level.def_property(
        "preview", [](const qwLevel& self) { return self.preview; },
        [](qwLevel& self, const Text& text) { self.preview = text; });
}

void DefineLevelDetail(ScriptModule& module)
{
    using Detail = qwLevelMgr::LevelDetail;
    // LevelDetail is a plain value type that scripts fill in and hand to enumLevel.
    py::class_<Detail>(module.Module(), "LevelDetail")
        .def(py::init<>())
        .def_property(
            "name", [](const Detail& d) { return d.name; }, [](Detail& d, const Text& t) { d.name = t; })
        .def_property(
            "preview", [](const Detail& d) { return d.preview; }, [](Detail& d, const Text& t) { d.preview = t; })
        .def_property(
            "description", [](const Detail& d) { return d.description; },
            [](Detail& d, const Text& t) { d.description = t; })
        .def_readwrite("id", &Detail::id);
}

void DefineVehicle(ScriptModule& module)
{
    py::class_<VehicleHandle> vehicles(module.Module(), "Vehicle");
    // Vehicle gets only the identity methods; scripts pass its handles to the free functions
    // below.
    DefineObjectIdentity(vehicles);
}

void DefineFreeFunctions(ScriptModule& module)
{
    // The detail is passed to the manager; with no manager it is dropped.
    module.Def("enumLevel", [](const qwLevelMgr::LevelDetail& detail) {
        if (qwLevelMgr* levels = Levels())
            levels->AddLevelDetail(detail);
    });
    // A null level or a missing manager is ignored.
    module.Def("setLevel", [](qwLevel* level, Flag deletePrevious) {
        qwLevelMgr* levels = Levels();
        if (levels && level)
            levels->SetLevel(level, deletePrevious);
    });
    module.Def("getLevel", []() -> py::object {
        qwLevel* level = CurrentLevel();
        if (!level)
            return py::none();
        // None when the current level is not owned by a shared_ptr, so no raw pointer is given to
        // Python to own.
        std::shared_ptr<qwLevel> shared = level->weak_from_this().lock();
        return shared ? py::cast(shared) : py::none();
    });
    module.Def("showLevel", [](qwLevel* level) {
        if (level)
            level->SetShown(true);
    });
    module.Def("hideLevel", [](qwLevel* level) {
        if (level)
            level->SetShown(false);
    });
    module.Def("addPhysicalObject", [](const Text& modelFile, const py::object& position) {
        const auto p = ReadFloats<3>(position);
        if (qwLevelMgr* levels = Levels())
            levels->AddPhysicalObject(modelFile, qwVector3(p[0], p[1], p[2]), qwQuaternion(), 1);
    });
    module.Def("addPhysicalObjectWithEulerRotation",
               [](const Text& modelFile, const py::object& position, const py::object& rotation) {
                   const auto p = ReadFloats<3>(position);
                   auto degrees = ReadFloats<3>(rotation);
                   for (float& angle : degrees)
                       angle *= kDegreesToRadians;
                   if (qwLevelMgr* levels = Levels())
                       levels->AddPhysicalObject(modelFile, qwVector3(p[0], p[1] + kRaise, p[2]), Rotation(degrees), 0);
               });
    module.Def("addVehicle", [](const Text& className, const py::object& position) {
        // Only two floats are read from the position.
        const auto p = ReadFloats<2>(position);
        qwLevelMgr* levels = Levels();
        // ToScript turns null into None, so scripts get None without a manager or when AddVehicle
        // yields null.
        return ToScript(levels ? levels->AddVehicle(className, p[0], p[1], qwQuaternion(), -1) : nullptr);
    });
    module.Def("addVehicleWithRotation",
               [](const Text& className, const py::object& position, const py::object& rotation) {
                   const auto p = ReadFloats<2>(position);
                   // The angles are used as radians, unlike addPhysicalObjectWithEulerRotation.
                   const auto radians = ReadFloats<3>(rotation);
                   qwLevelMgr* levels = Levels();
                   return ToScript(levels ? levels->AddVehicle(className, p[0], p[1], Rotation(radians), -1) : nullptr);
               });
    module.Def("getVehicle", [](int index) {
        qwLevelMgr* levels = Levels();
        return ToScript(levels ? levels->GetVehicle(index) : nullptr);
    });
    module.Def("enableVehicleControls", [](const VehicleHandle* handle, Flag enabled) {
        // Live returns null for a stale handle, so the call does nothing.
        if (qwVehicle* vehicle = Live(handle))
            vehicle->SetControlsEnabled(enabled);
    });
    module.Def("setPinned", [](const VehicleHandle* handle, Flag pinned) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->SetPinned(pinned);
    });
    module.Def("setPhantom", [](const VehicleHandle* handle, Flag phantom) {
        if (qwVehicle* vehicle = Live(handle))
            vehicle->SetPhantom(phantom);
    });
    module.Def("removeVehicles", [] {
        if (qwLevel* level = CurrentLevel())
            level->RemoveVehicles();
    });
    module.Def("removeVehicle", [](int index) {
        qwLevel* level = CurrentLevel();
        if (!level)
            return;
        // Only the current level is searched by index; a null vehicle leaves it unchanged.
        if (qwVehicle* vehicle = level->GetVehicle(index))
            level->RemoveVehicle(vehicle);
    });
    module.Def("setStartPoint", [](const py::object& point) {
        const auto p = ReadFloats<2>(point);
        if (qwLevelMgr* levels = Levels())
            levels->SetStartPoint(p[0], p[1]);
    });
    module.Def("setStartRotation", [](const py::object& rotation) {
        const auto radians = ReadFloats<3>(rotation);
        if (qwLevelMgr* levels = Levels())
            levels->SetStartRotation(Rotation(radians));
    });
}

} // namespace

qwVehicle* Live(const VehicleHandle* handle)
{
    // The vehicle stays stored in the handle, but it is handed out only while some level lists it,
    // so handles to removed vehicles do nothing.
    return handle && InAnyLevel(handle->vehicle.Get()) ? handle->vehicle.Get() : nullptr;
}

py::object ToScript(qwVehicle* vehicle)
{
    if (!vehicle)
        return py::none();
    // The handle keeps the vehicle in a qwRefPtr; Live decides on each later call whether it may
    // be used.
    return py::cast(VehicleHandle{qwRefPtr<qwVehicle>(vehicle)});
}

LevelWrap::LevelWrap()
{
    // The level can ask for a hold on its own Python object through this callback, which calls
    // HoldScriptObject each time it runs.
    SetScriptOwner([this] { return HoldScriptObject(this); });
}

// Calls the Python override of method, if any, and returns its text. The result is empty with no
// running interpreter, no override, a None result, or an error.
std::string LevelWrap::CameraName(const char* method)
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    if (!engine || !engine->IsRunning())
        return {};
    ScriptCall call(std::string("Level.") + method);
    try {
        // pybind11's get_override returns nothing when the name resolves to the bound C++ method,
        // so only a Python subclass's method is called.
        py::function override = py::get_override(static_cast<const qwLevel*>(this), method);
        if (!override)
            return {};
        py::object result = override();
        if (result.is_none())
            return {};
        // A non-string result goes through str(): 3 gives "3".
        return py::str(result).cast<std::string>();
    } catch (py::error_already_set& e) {
        // The error is put back into Python's error state, and a C++ exception becomes a
        // RuntimeError, so ReportError below can report it with the method name.
        e.restore();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    engine->ReportError(std::string("[ qwPython::LevelWrap::") + method + " ]");
    return {};
}

std::shared_ptr<void> HoldScriptObject(const qwLevel* level)
{
    const std::uint64_t generation = Generation();
    // No running interpreter, or a null level, gives no hold.
    if (!generation || !level)
        return nullptr;
    const py::detail::type_info* type = py::detail::get_type_info(typeid(qwLevel));
    if (!type)
        return nullptr;
    // Finds the Python instance already registered for this C++ pointer; a level with none gets no
    // hold.
    py::handle self = py::detail::get_object_handle(level, type);
    if (!self)
        return nullptr;
    // The borrow takes a new reference, which the returned shared_ptr owns.
    auto* held = new py::object(py::reinterpret_borrow<py::object>(self));
    return std::shared_ptr<void>(held, [generation](void* pointer) {
        auto* object = static_cast<py::object*>(pointer);
        // The interpreter that made it took its objects along when it finalised.
        if (Generation() != generation)
            object->release();
        delete object;
    });
}

qw3DObject* SceneRoot()
{
    qwLevelMgr* levels = Levels();
    return levels ? levels->GetSceneRoot() : nullptr;
}

void AddBillboard(const Text& texture, float size, const py::object& position, qwLevel* level, Flag solid)
{
    const auto p = ReadFloats<3>(position);
    // A null level means the current level; with neither, nothing is added.
    qwLevel* target = level ? level : CurrentLevel();
    if (!target)
        return;
    target->AddBillboard(texture, size, qwVector3(p[0], p[1], p[2]));
    if (solid)
        target->CreatePhysicalObject(kBillboardBox, qwVector3(p[0], p[1] + kRaise, p[2]), qwQuaternion(), 0, false);
}

} // namespace qwPython

void RegisterLevelApi(ScriptModule& module)
{
    // The Level class is defined before the free functions, whose signatures take and return
    // qwLevel.
    qwPython::DefineLevelClass(module);
    qwPython::DefineLevelDetail(module);
    qwPython::DefineVehicle(module);
    qwPython::DefineFreeFunctions(module);
    // The level manager's hold on the current level keeps its script object alive: it goes
    // before the interpreter does.
    if (qwScriptingEngine* engine = qwScriptingEngine::GetInstance())
        engine->AddReleaseHook([] {
            if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
                levels->DeleteLevel();
        });
}

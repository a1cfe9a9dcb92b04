// The jobsite part of "plus": the class Level (which jobsite scripts subclass), LevelDetail, and
// the functions through which the level scripts list jobsites, make a level current and place
// objects on it.

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Definitions.h"
#include "game/scripting/bindings/LevelWrap.h"
#include "game/scripting/qwScriptingEngine.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "world/dirt/MagicDirt.h"
#include "world/dirt/qwHopper.h"
#include "world/level/qwLevelMgr.h"

#include <cstdint>

namespace py = pybind11;

namespace qwPython {
namespace {

// Converts script degrees to the radians YawPitchRoll takes: a yaw of 90 degrees times this factor
// gives about 1.5708, a quarter turn about y.
constexpr float kDegreesToRadians = 0.017453289f;
// Added to y only: an object asked for at (5, 2, 7) is made at (5, 2.1, 7). Objects placed by
// addPhysicalObject and flat billboards are not raised.
constexpr float kRaise = 0.1f; // objects placed with an Euler rotation, and solid billboards
// The model the physical object of a solid billboard is made from, so that machines hit something
// where the billboard stands.
const char* const kBillboardBox = "Resources\\Levels\\Models\\tree_box.qmf";

// Reads the first N items of a script sequence by index. Extra items are ignored. Too few items,
// or an item that will not convert to int, makes the indexing or the cast throw, so the binding
// raises instead of using zeros. For example, (255, 128, 0, 7) gives {255, 128, 0}.
template <std::size_t N> std::array<int, N> ReadInts(const py::handle& sequence)
{
    std::array<int, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = py::cast<int>(sequence[py::int_(i)]);
    return out;
}

// Backs addBillboard: a null level (None from the script) means the current level. When there is
// no current level either, nothing is placed and no error is raised.
void AddBillboard(const Text& texture, float size, const py::object& position, qwLevel* level, Flag solid)
{
    // The position is read before the level is looked up, so a malformed position raises even when
    // there is no level to place on.
    const auto p = ReadFloats<3>(position, "position");
    qwLevel* target = level ? level : CurrentLevel();
    if (!target)
        return;
    // The billboard itself has no physics; only the optional box below gives it a body.
    target->AddBillboard(texture, size, qwVector3(p[0], p[1], p[2]));
    // The box stands at the billboard's point raised by kRaise, with the identity rotation.
    if (solid)
        target->CreatePhysicalObject(kBillboardBox, qwVector3(p[0], p[1] + kRaise, p[2]), qwQuaternion(), 0, false);
}

// The operations of Level, in the order scripts have always seen them.
void DefineLevelOperations(py::class_<qwLevel, LevelWrap, std::shared_ptr<qwLevel>>& level)
{
    // Returns False rather than raising when the level has no dirt system, so scripts can test the
    // result.
    level.def(
        "addDirt",
        [](qwLevel& self, float x, float y, float z) {
            // Validator() can be null, for example on a level without loose dirt. Both addDirt and
            // removeAllDirt then do nothing.
            MagicDirt* dirt = self.Dirt().Validator();
            return dirt && dirt->AddDirt(x, y, z);
        },
        py::arg("x"), py::arg("y"), py::arg("z"), "Drops one clump of loose dirt at the point; True when it was made.");
    level.def(
        "reset", [](qwLevel& self) { self.reset(); },
        "Clears every level the level scripts made (Levels.clearLevels).");
    level.def(
        "removeAllDirt",
        [](qwLevel& self) {
            if (MagicDirt* dirt = self.Dirt().Validator())
                dirt->RemoveAll();
        },
        "Removes every clump of loose dirt.");
    // Passes every argument through unchanged. The units and the walled edges are the level's own
    // behaviour, as stated in the docstring.
    level.def(
        "AddTerrain",
        [](qwLevel& self, const Text& heightMap, float sizeX, float height, float sizeZ, const Text& colourMap,
           const Text& detailTexture, int lit, int lodFlag, const Text& overlayTexture) {
            self.AddTerrain(heightMap, sizeX, height, sizeZ, colourMap, detailTexture, lit, lodFlag, overlayTexture);
        },
        py::arg("heightMap"), py::arg("sizeX"), py::arg("height"), py::arg("sizeZ"), py::arg("colourMap"),
        py::arg("detailTexture"), py::arg("lit"), py::arg("lodFlag"), py::arg("overlayTexture"),
        "Builds the ground from an 8-bit height map, sizeX by sizeZ metres with height metres of relief, "
        "walled on its four edges.");
    level.def(
        "SetForceLODMap", [](qwLevel& self, const Text& image) { self.SetForceLODMap(image); }, py::arg("image"),
        "Gives the ground the image that forces its level of detail per patch.");
    level.def(
        "SetDigMap", [](qwLevel& self, const Text& image) { self.SetDigMap(image); }, py::arg("image"),
        "Gives the ground an 8-bit map of the height map's size whose every pixel is the lowest height the "
        "ground there may be dug down to, in the height map's levels.");
    level.def(
        "AddTerrainPanels", [](qwLevel& self, const Text& texture) { self.AddTerrainPanels(texture); },
        py::arg("texture"), "Rings the ground with panels of the texture.");
    // Both points are read before the level is touched. A bad start or end therefore raises
    // without laying half a strip.
    level.def(
        "AddTerrainEdgeOverlay",
        [](qwLevel& self, const Text& texture, const py::object& a, const py::object& b, float width) {
            const auto from = ReadFloats<3>(a, "start");
            const auto to = ReadFloats<3>(b, "end");
            self.AddTerrainEdgeOverlay(texture, {from[0], from[1], from[2]}, {to[0], to[1], to[2]}, width);
        },
        py::arg("texture"), py::arg("start"), py::arg("end"), py::arg("width"),
        "Lays a strip of the texture, width metres wide, on the ground between two points (x, y, z).");
    level.def(
        "AddDigZone",
        [](qwLevel& self, float x0, float z0, float x1, float z1, float depth) {
            self.AddDigZone(x0, z0, x1, z1, depth);
        },
        py::arg("x0"), py::arg("z0"), py::arg("x1"), py::arg("z1"), py::arg("depth"),
        "Marks the rectangle as a zone to be dug to the depth, in metres.");
    level.def(
        "AddDumpZone", [](qwLevel& self, float x0, float z0, float x1, float z1) { self.AddDumpZone(x0, z0, x1, z1); },
        py::arg("x0"), py::arg("z0"), py::arg("x1"), py::arg("z1"), "Marks the rectangle as a zone to dump dirt in.");
    // Size and position are each three floats (x, y, z). Either one failing to read raises before
    // the zone is added.
    level.def(
        "AddBuildingZone",
        [](qwLevel& self, int id, const py::object& size, const py::object& position) {
            const auto s = ReadFloats<3>(size, "size");
            const auto p = ReadFloats<3>(position, "position");
            self.AddBuildingZone(id, {s[0], s[1], s[2]}, {p[0], p[1], p[2]});
        },
        py::arg("id"), py::arg("size"), py::arg("position"),
        "Gives the buildings a zone box of the size at the position (x, y, z) that their rubble is measured in.");
    level.def(
        "AddPlacementZone",
        [](qwLevel& self, int id, const py::object& size, const py::object& position) {
            const auto s = ReadFloats<3>(size, "size");
            const auto p = ReadFloats<3>(position, "position");
            self.AddPlacementZone(id, {s[0], s[1], s[2]}, {p[0], p[1], p[2]});
        },
        py::arg("id"), py::arg("size"), py::arg("position"),
        "Adds a zone box of the size at the position (x, y, z) where props of that zone id are to be placed.");
    level.def(
        "SetPlacementsAsked", [](qwLevel& self, int count) { self.SetPlacementsAsked(count); }, py::arg("count"),
        "Scores placement over only that many props, the ones nearest their zones (0: every prop with a zone).");
    level.def(
        "AddSkybox",
        [](qwLevel& self, const Text& west, const Text& north, const Text& east, const Text& south, const Text& top) {
            self.AddSkybox(west, north, east, south, top);
        },
        py::arg("west"), py::arg("north"), py::arg("east"), py::arg("south"), py::arg("top"),
        "Surrounds the jobsite with a sky box of the five textures.");
    level.def(
        "AddCloudPlane",
        [](qwLevel& self, const Text& texture, float height, float speed) {
            self.AddCloudPlane(texture, height, speed);
        },
        py::arg("texture"), py::arg("height"), py::arg("speed"),
        "Adds a layer of clouds at the height, drifting at the speed (not at the lowest graphic detail).");
    level.def(
        "AddSun",
        [](qwLevel& self, float timeOfDay, const Text& texture, float size, float red, float green, float blue) {
            self.AddSun(timeOfDay, texture, size, red, green, blue);
        },
        py::arg("timeOfDay"), py::arg("texture"), py::arg("size"), py::arg("red"), py::arg("green"), py::arg("blue"),
        "Puts the sun in the sky for the time of day, with its texture, size and the colour of its light.");
    level.def(
        "AddLensFlareLayer",
        [](qwLevel& self, const Text& texture, float position, float size) {
            self.AddLensFlareLayer(texture, position, size);
        },
        py::arg("texture"), py::arg("position"), py::arg("size"),
        "Adds a lens flare of the texture at the position along the flare line (not at the lowest graphic detail).");
    level.def(
        "GetHeight", [](const qwLevel& self, float x, float z) { return self.GetHeight(x, z); }, py::arg("x"),
        py::arg("z"), "Returns the ground's height at the point, in metres; -1 without ground.");
    level.def(
        "SetTreePlacementBitmap", [](qwLevel& self, const Text& image) { self.SetTreePlacementBitmap(image); },
        py::arg("image"), "Gives the image whose colours say where trees stand.");
    // The colour is read as three ints. The level receives red, green and blue as separate
    // arguments and matches them against the tree image.
    level.def(
        "AssignTreeToColor",
        [](qwLevel& self, const Text& texture, const py::object& colour, float smallest, float largest, int breakable,
           float damage) {
            const auto c = ReadInts<3>(colour);
            self.AssignTreeToColor(texture, c[0], c[1], c[2], smallest, largest, breakable, damage);
        },
        py::arg("texture"), py::arg("colour"), py::arg("smallest"), py::arg("largest"), py::arg("breakable"),
        py::arg("damage"), "Plants trees of the texture where the tree image has the colour (r, g, b).");
    level.def(
        "PlaceTrees", [](qwLevel& self) { self.PlaceTrees(); }, "Plants the trees the tree image asks for.");
    level.def(
        "RemovePhysicalObjectByFilename",
        [](qwLevel& self, const Text& modelFile) { return self.RemovePhysicalObjectByFilename(modelFile); },
        py::arg("modelFile"), "Removes an object made from the model file; True when one was found.");
    level.def(
        "SetMaxModelsHitAllowed", [](qwLevel& self, int count) { self.SetMaxModelsHitAllowed(count); },
        py::arg("count"), "Sets how many props the player may hit before the safety score reaches 0.");
    level.def(
        "RecordDepthAccuracy", [](qwLevel& self) { self.RecordDepthAccuracy(); },
        "Keeps the dig zones' accuracy of now for the score; later digging leaves it as it is.");
    level.def(
        "AddOctagon",
        [](qwLevel& self, int segments, float radius, float height) { self.AddOctagon(segments, radius, height); },
        py::arg("segments"), py::arg("radius"), py::arg("height"),
        "Rings the jobsite with a wall of the segment count, radius and height (not at the lowest graphic detail).");
    level.def(
        "SetOctagonTexture",
        [](qwLevel& self, int segment, const Text& texture) { self.SetOctagonTexture(segment, texture); },
        py::arg("segment"), py::arg("texture"), "Gives one segment of the ring wall its texture.");
    level.def(
        "SetQMFPlacementBitmap", [](qwLevel& self, const Text& image) { self.SetQMFPlacementBitmap(image); },
        py::arg("image"), "Gives the image whose colours say where props stand.");
    // The colour is read as ints and the rotation as floats. The rotation is passed on without the
    // degree conversion that addPhysicalObjectWithEulerRotation does.
    level.def(
        "AssignQMFToColor",
        [](qwLevel& self, const Text& modelFile, const py::object& colour, const py::object& rotation, float breakSpeed,
           float lightDamage, float heightOffset, int zoneId, float looseDamage) {
            const auto c = ReadInts<3>(colour);
            // These are the raw (yaw, pitch, roll) values; the level is given the degrees as the
            // script wrote them.
            const auto r = ReadFloats<3>(rotation, "rotation");
            self.AssignQMFToColor(modelFile, c[0], c[1], c[2], r[0], r[1], r[2], breakSpeed, lightDamage, heightOffset,
                                  zoneId, looseDamage);
        },
        py::arg("modelFile"), py::arg("colour"), py::arg("rotation"), py::arg("breakSpeed"), py::arg("lightDamage"),
        py::arg("heightOffset"), py::arg("zoneId"), py::arg("looseDamage"),
        "Places props of the model where the prop image has the colour (r, g, b), turned by (yaw, pitch, roll) "
        "degrees.");
    level.def(
        "PlaceQMFs", [](qwLevel& self) { self.PlaceQMFs(); }, "Places the props the prop image asks for.");
    level.def(
        "CreateNewBuilding", [](qwLevel& self, float x, float z, float angle) { self.CreateNewBuilding(x, z, angle); },
        py::arg("x"), py::arg("z"), py::arg("angle"),
        "Starts a new building at the point, turned by the angle in degrees.");
    level.def(
        "AddBuildingPiece",
        [](qwLevel& self, const Text& modelFile, const Text& name, const Text& toPiece, const Text& toPoint,
           const Text& fromPoint, float angle,
           float value) { self.AddBuildingPiece(modelFile, name, toPiece, toPoint, fromPoint, angle, value); },
        py::arg("modelFile"), py::arg("name"), py::arg("toPiece"), py::arg("toPoint"), py::arg("fromPoint"),
        py::arg("angle"), py::arg("value"),
        "Adds a piece to the building, its fromPoint set on toPoint of the piece toPiece, turned by angle degrees.");
    level.def(
        "AddBuildingSupport",
        [](qwLevel& self, const Text& modelFile, const Text& name, const Text& toPiece, const Text& toPoint,
           const Text& fromPoint,
           float angle) { self.AddBuildingSupport(modelFile, name, toPiece, toPoint, fromPoint, angle); },
        py::arg("modelFile"), py::arg("name"), py::arg("toPiece"), py::arg("toPoint"), py::arg("fromPoint"),
        py::arg("angle"), "Adds a support to the building, placed as AddBuildingPiece places a piece.");
    level.def(
        "UseAltBuildingTexture", [](qwLevel& self, const Text& texture) { self.UseAltBuildingTexture(texture); },
        py::arg("texture"), "The next building piece wears this texture.");
    level.def(
        "EnableBuildingEdgeDetection", [](qwLevel& self) { self.EnableBuildingEdgeDetection(true); },
        "Pieces added from now on break when hit at their edges.");
    level.def(
        "DisableBuildingEdgeDetection", [](qwLevel& self) { self.EnableBuildingEdgeDetection(false); },
        "Pieces added from now on do not break when hit at their edges.");
    level.def(
        "EnableSupportDetection", [](qwLevel& self) { self.EnableSupportDetection(true); },
        "Pieces added from now on fall when their supports go.");
    level.def(
        "DisableSupportDetection", [](qwLevel& self) { self.EnableSupportDetection(false); },
        "Pieces added from now on stay when their supports go.");
    level.def(
        "AttachSupports", [](qwLevel& self) { self.AttachSupports(); },
        "The current building's pieces learn which supports hold them.");
    level.def(
        "DisableAllBuildingCollisions", [](qwLevel& self) { self.DisableAllBuildingCollisions(); },
        "The pieces of every building present stop colliding with each other.");
    level.def(
        "AddHopper", [](qwLevel& self, float x, float z, float angle) { qwHopper::AddToLevel(self, x, z, angle); },
        py::arg("x"), py::arg("z"), py::arg("angle"), "Stands a hopper at the point, turned by the angle in degrees.");
    // Defined with an empty body, so scripts that call it still find the method and get None back.
    level.def(
        "DumpHopperDirt", [](qwLevel&) {}, "Does nothing.");
    level.def(
        "DumpRoadwayDebris", [](qwLevel& self) { self.DumpRoadwayDebris(); },
        "Starts the cones dropping behind the dump truck.");
    level.def(
        "AddDepthGuage", [](qwLevel& self) { self.AddDepthGuage(); },
        "Shows the depth gauge (once, however often called).");
    // The level's own names: a subclass reaching them through the base class gets "", never its
    // own override again.
    level.def(
        "NextStaticCamera", [](qwLevel& self) { return self.qwLevel::NextStaticCamera(); },
        "Returns the name of the next fixed camera; a subclass overrides it (the base gives \"\").");
    // This and the camera lookups below bind the base implementation the same way as
    // NextStaticCamera.
    level.def(
        "NextWatchCamera", [](qwLevel& self) { return self.qwLevel::NextWatchCamera(); },
        "Returns the name of the next watching camera; a subclass overrides it (the base gives \"\").");
    level.def(
        "NextAutoCamera", [](qwLevel& self) { return self.qwLevel::NextAutoCamera(); },
        "Returns the name of the next automatic camera; a subclass overrides it (the base gives \"\").");
    level.def(
        "LastStaticCamera", [](qwLevel& self) { return self.qwLevel::LastStaticCamera(); },
        "Returns the name of the fixed camera chosen last; a subclass overrides it (the base gives \"\").");
    level.def(
        "LastWatchCamera", [](qwLevel& self) { return self.qwLevel::LastWatchCamera(); },
        "Returns the name of the watching camera chosen last; a subclass overrides it (the base gives \"\").");
    level.def(
        "KillHelpArrow", [](qwLevel& self, int id) { self.KillHelpArrow(id); }, py::arg("id"),
        "Removes the help arrow with that id.");
    level.def(
        "SetHelpArrowPosition",
        [](qwLevel& self, int id, float x, float y, float z, float seconds) {
            self.SetHelpArrowPosition(id, x, y, z, seconds);
        },
        py::arg("id"), py::arg("x"), py::arg("y"), py::arg("z"), py::arg("seconds"),
        "Shows the help arrow with that id over the point for the seconds (0 or less: until removed).");
    level.def(
        "HideHUDArrow", [](qwLevel& self) { self.HideHUDArrow(); }, "Hides the display's arrow.");
    level.def(
        "SetHUDArrowTarget", [](qwLevel& self, float x, float y, float z) { self.SetHUDArrowTarget(x, y, z); },
        py::arg("x"), py::arg("y"), py::arg("z"), "Shows the display's arrow pointing at the point.");

    // The getter returns the level's name by value and the setter replaces it. The same pattern is
    // used for preview and for the LevelDetail fields.
    level.def_property(
        "name", [](const qwLevel& self) { return self.name; },
        [](qwLevel& self, const Text& text) { self.name = text; }, "The jobsite's name.");
    level.def_property(
        "preview", [](const qwLevel& self) { return self.preview; },
        [](qwLevel& self, const Text& text) { self.preview = text; }, "The jobsite's preview image file.");
}

} // namespace

// Returns null when there is no level manager instance. Every function in this file that goes
// through it then does nothing.
qwLevelMgr* Levels()
{
    return qwLevelMgr::GetInstance();
}

// Null when there is no manager, or when the manager has no current level.
qwLevel* CurrentLevel()
{
    qwLevelMgr* levels = Levels();
    return levels ? levels->GetCurrentLevel() : nullptr;
}

// Null under the same two conditions as CurrentLevel, with the manager's scene root in place of
// its level.
qw3DObject* SceneRoot()
{
    qwLevelMgr* levels = Levels();
    return levels ? levels->GetSceneRoot() : nullptr;
}

// radians[0] is the yaw, [1] the pitch and [2] the roll. The library's quaternion in x, y, z, w
// order is converted to a qwQuaternion by FromXyzw.
qwQuaternion YawPitchRoll(const std::array<float, 3>& radians)
{
    return FromXyzw(math::QuaternionRotationYawPitchRoll(radians[0], radians[1], radians[2]));
}

// Returns 0 both when no engine exists and when the engine is not running. HoldScriptObject treats
// 0 as "make no hold".
std::uint64_t Generation()
{
    game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
    return engine && engine->IsRunning() ? game::qwScriptingEngine::GetGeneration() : 0;
}

void DefineLevelClasses(game::ScriptModule& module)
{
    // LevelWrap is the trampoline that lets a script subclass override the camera lookups. The
    // holder is shared_ptr<qwLevel>, so the C++ side and scripts can share ownership of one level.
    py::class_<qwLevel, LevelWrap, std::shared_ptr<qwLevel>> level(
        module.Module(), "Level", "A jobsite: a jobsite script subclasses it and builds the site in its methods.");
    // Always builds a LevelWrap, even for a plain Level(), so every level made from a script can
    // call back into script overrides. It is made through make_shared so that weak_from_this works
    // later in getLevel.
    level.def(py::init([] { return std::shared_ptr<qwLevel>(std::make_shared<LevelWrap>()); }), "An empty jobsite.");
    DefineLevelOperations(level);

    using Detail = qwLevelMgr::LevelDetail;
    // A plain record with no trampoline. Scripts fill it and hand it to enumLevel.
    py::class_<Detail>(module.Module(), "LevelDetail", "A jobsite as the free-play list shows it (see enumLevel).")
        .def(py::init<>(), "An empty record.")
        .def_property(
            "name", [](const Detail& d) { return d.name; }, [](Detail& d, const Text& t) { d.name = t; },
            "The jobsite's name.")
        .def_property(
            "preview", [](const Detail& d) { return d.preview; }, [](Detail& d, const Text& t) { d.preview = t; },
            "The jobsite's preview image file.")
        .def_property(
            "description", [](const Detail& d) { return d.description; },
            [](Detail& d, const Text& t) { d.description = t; }, "The jobsite's description.")
        .def_readwrite("id", &Detail::id, "The jobsite's number (Levels.createLevel takes it).");
}

void DefineLevelFunctions(game::ScriptModule& module)
{
    // The detail is taken by reference, so None is refused with TypeError before the body runs.
    module.Def(
        "enumLevel",
        [](const qwLevelMgr::LevelDetail& detail) {
            if (qwLevelMgr* levels = Levels())
                levels->AddLevelDetail(detail);
        },
        py::arg("detail"), "Adds the jobsite to the list the free-play page offers.");
    // A None level arrives as null and is ignored, just as when there is no manager. Only a real
    // level reaches SetLevel.
    module.Def(
        "setLevel",
        [](qwLevel* level, Flag deletePrevious) {
            qwLevelMgr* levels = Levels();
            if (levels && level)
                levels->SetLevel(level, deletePrevious);
        },
        py::arg("level"), py::arg("deletePrevious"),
        "Makes the level the current one, deleting the previous one if asked.");
    // Hands back the current level as a shared_ptr rather than a raw pointer. pybind11 can then
    // return the script's existing object, subclass included, when one is registered for it.
    module.Def(
        "getLevel",
        []() -> py::object {
            qwLevel* level = CurrentLevel();
            if (!level)
                return py::none();
            // Empty when the level is not owned by a shared_ptr, or its owners are gone. getLevel
            // then returns None instead of wrapping a pointer nobody owns.
            std::shared_ptr<qwLevel> shared = level->weak_from_this().lock();
            return shared ? py::cast(shared) : py::none();
        },
        "Returns the current level, or None.");
    module.Def(
        "showLevel",
        [](qwLevel* level) {
            if (level)
                level->SetShown(true);
        },
        py::arg("level"), "Shows the level's scene.");
    module.Def(
        "hideLevel",
        [](qwLevel* level) {
            if (level)
                level->SetShown(false);
        },
        py::arg("level"), "Hides the level's scene.");
    // The level argument is a pointer, so a script may pass None to mean the current level. See
    // AddBillboard.
    module.Def("addBillboard", &AddBillboard, py::arg("texture"), py::arg("size"), py::arg("position"),
               py::arg("level"), py::arg("solid"),
               "Stands a billboard of the texture at the position (x, y, z) on the level (None: the current one).");
    module.Def(
        "addPhysicalObject",
        [](const Text& modelFile, const py::object& position) {
            // Identity rotation and no raise. The final 1 differs from the 0 that the Euler
            // variant passes.
            const auto p = ReadFloats<3>(position, "position");
            if (qwLevelMgr* levels = Levels())
                levels->AddPhysicalObject(modelFile, qwVector3(p[0], p[1], p[2]), qwQuaternion(), 1);
        },
        py::arg("modelFile"), py::arg("position"),
        "Places an object made from the model file at the position (x, y, z).");
    // Unlike setStartRotation, this takes degrees. Each angle is scaled before the quaternion is
    // built.
    module.Def(
        "addPhysicalObjectWithEulerRotation",
        [](const Text& modelFile, const py::object& position, const py::object& rotation) {
            const auto p = ReadFloats<3>(position, "position");
            // A copy, not const, because the loop below converts it in place from degrees to
            // radians.
            auto degrees = ReadFloats<3>(rotation, "rotation");
            for (float& angle : degrees)
                angle *= kDegreesToRadians;
            // The object is raised by kRaise. With rotation (90, 0, 0) it stands turned a quarter
            // turn about y.
            if (qwLevelMgr* levels = Levels())
                levels->AddPhysicalObject(modelFile, qwVector3(p[0], p[1] + kRaise, p[2]), YawPitchRoll(degrees), 0);
        },
        py::arg("modelFile"), py::arg("position"), py::arg("rotation"),
        "Places an object made from the model file at the position, turned by (yaw, pitch, roll) degrees.");
    module.Def(
        "setStartPoint",
        [](const py::object& point) {
            // Two floats: the first is x and the second z. A 3-item sequence reads only its first
            // two items.
            const auto p = ReadFloats<2>(point, "point");
            if (qwLevelMgr* levels = Levels())
                levels->SetStartPoint(p[0], p[1]);
        },
        py::arg("point"), "Sets where the player's machine starts, as (x, z).");
    module.Def(
        "setStartRotation",
        [](const py::object& rotation) {
            // Radians are used as given, with no conversion, for example (1.5708, 0, 0) for a
            // quarter turn.
            const auto radians = ReadFloats<3>(rotation, "rotation");
            if (qwLevelMgr* levels = Levels())
                levels->SetStartRotation(YawPitchRoll(radians));
        },
        py::arg("rotation"), "Sets how the player's machine starts turned, as (yaw, pitch, roll) radians.");
}

// Does not make the hold here. When the factory runs make_shared, the script object wrapping this
// level is not yet registered, so HoldScriptObject would find nothing. The callback defers the
// lookup until the owner is asked for.
LevelWrap::LevelWrap()
{
    SetScriptOwner([this] { return HoldScriptObject(this); });
}

// Returns "" whenever the script gives no name: no running engine, no override, an override
// returning None, or an error. It never throws to its C++ caller.
std::string LevelWrap::CameraName(const char* method)
{
    game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
    // Checked first so that no Python is touched while the interpreter is absent.
    if (!engine || !engine->IsRunning())
        return {};
    game::ScriptCall call("Level.", method);
    try {
        // Finds a method defined by the script subclass for this instance. It is null when the
        // subclass does not override the method, so the base's "" is used.
        py::function override = py::get_override(static_cast<const qwLevel*>(this), method);
        if (!override)
            return {};
        py::object result = override();
        // A None result counts as no name, not as the string "None".
        if (result.is_none())
            return {};
        // Any other result is converted with str(). An override returning 3 gives the name "3".
        return py::str(result).cast<std::string>();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const std::exception& e) {
        // A C++ exception becomes a pending RuntimeError carrying its message, so both failure
        // paths reach ReportError in the same form.
        PyErr_SetString(PyExc_RuntimeError, e.what());
    }
    // Only reached after one of the catches, never on success. The message names the method that
    // failed.
    engine->ReportError(std::string("[ qwPython::LevelWrap::") + method + " ]");
    return {};
}

// Gives a new reference to the script object wrapping this level, packed in a shared_ptr. The
// level's owner callback hands it out, and it keeps the script subclass alive while C++ holds the
// level. It returns null when no interpreter runs, or when the level has no registered script
// object.
std::shared_ptr<void> HoldScriptObject(const qwLevel* level)
{
    const std::uint64_t generation = Generation();
    // A generation of 0 means no interpreter is running, so there is nothing to hold.
    if (!generation || !level)
        return nullptr;
    // Null if the class Level has not been registered with pybind11 in this interpreter.
    const py::detail::type_info* type = py::detail::get_type_info(typeid(qwLevel));
    if (!type)
        return nullptr;
    // Looks up the live script instance registered for this exact pointer. A level made only on
    // the C++ side has none.
    py::handle self = py::detail::get_object_handle(level, type);
    if (!self)
        return nullptr;
    // Borrowing into a new py::object takes a reference of its own, which the deleter gives back.
    auto* held = new py::object(py::reinterpret_borrow<py::object>(self));
    // The deleter captures the generation the hold was made in, so it can tell at release time
    // whether the same interpreter still runs.
    return std::shared_ptr<void>(held, [generation](void* pointer) {
        auto* object = static_cast<py::object*>(pointer);
        // The interpreter that made it took its objects along when it finalised.
        if (Generation() != generation)
            object->release();
        // When the generation still matches, deleting the py::object drops its reference. After
        // release() it drops nothing.
        delete object;
    });
}

} // namespace qwPython

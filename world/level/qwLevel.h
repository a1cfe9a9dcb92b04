#pragma once
// One jobsite in memory: the scene root everything it draws hangs under, the game objects updated
// every frame (one reference each), the vehicles that get the player's input, the terrain, the
// buildings and props, the zone bodies it made and the collision and phantom registrations the
// world code made on its objects. Scripts create levels (a script may subclass the class) and
// hand them to the level manager, which updates the current one and forwards input to it.
//
// Each topic is a part the level holds, in that topic's folder, owning its state: the scene and
// the objects (world/level/), the terrain with its barriers (world/terrain/LevelTerrain.h), the
// props and trees (world/props/LevelProps.h), the buildings (world/buildings/LevelBuildings.h),
// the sky and the arrows (world/sky/LevelSky.h) and the loose dirt (world/dirt/LevelDirt.h). The
// level keeps the operations the scripts call and hands each to its part; it coordinates only
// what spans parts: an object leaving, the frame, and the order the parts are reset in.
//
// Lifetime: a level is shared (std::shared_ptr) between the script object that made it and the
// level manager. Whoever deletes it (the manager's delete-previous, Reset and DeleteLevel, or the
// last holder letting go) calls Destroy(), which runs the destruction steps exactly once: the
// level leaves every list of the manager, takes its registrations and zone bodies out of the
// physics world it built them in (and only that one), releases its objects and clears its scene.
// A destroyed level is an empty shell whose operations do nothing. Single-threaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"
#include "world/buildings/LevelBuildings.h"
#include "world/dirt/LevelDirt.h"
#include "world/level/LevelObjects.h"
#include "world/level/LevelScene.h"
#include "world/props/LevelProps.h"
#include "world/sky/LevelSky.h"
#include "world/terrain/LevelTerrain.h"

class GameObject;
class PhysicalObject;
class qw3DObject;
class qwBillboard;
class qwBuilding;
class qwVehicle;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

class qwLevel : public std::enable_shared_from_this<qwLevel>
{
public:
    // The cone the roadway debris drops behind the dump truck.
    static constexpr const char* kConeModel = LevelProps::kConeModel;

    qwLevel();
    virtual ~qwLevel();
    qwLevel(const qwLevel&) = delete;
    qwLevel& operator=(const qwLevel&) = delete;

    // ---- The camera names the HUD switches to (a script subclass overrides them) ----
    virtual std::string NextStaticCamera();
    virtual std::string NextWatchCamera();
    virtual std::string NextAutoCamera();
    virtual std::string LastStaticCamera();
    virtual std::string LastWatchCamera();

    // ---- Lifetime ----
    // Runs the destruction steps once; later calls do nothing.
    void Destroy();
    bool IsDestroyed() const { return destroyed_; }
    // A strong reference to the script object that made this level, made on request: the level
    // manager holds one while it holds the level, so a script subclass's overrides stay alive. The
    // scripting engine sets the maker; the level keeps no reference of its own, so a script object
    // that holds its level forms no cycle.
    using ScriptOwnerHold = std::function<std::shared_ptr<void>()>;
    void SetScriptOwner(ScriptOwnerHold makeHold) { scriptOwner_ = std::move(makeHold); }
    // Null for a level made in code.
    std::shared_ptr<void> HoldScriptOwner() const { return scriptOwner_ ? scriptOwner_() : nullptr; }

    // ---- The parts ----
    // Whoever needs a part's state reads it from the part, and the world code registers its
    // callbacks and building-safe props on the objects; the level forwards only the operations
    // the scripts call.
    const LevelScene& Scene() const { return scene_; }
    LevelObjects& Objects() { return objects_; }
    const LevelObjects& Objects() const { return objects_; }
    // The vehicles in the order the player picks them by.
    const LevelVehicleList& Vehicles() const { return objects_.Vehicles(); }
    const LevelTerrain& Terrain() const { return terrain_; }
    const LevelProps& Props() const { return props_; }
    const LevelBuildings& Buildings() const { return buildings_; }
    const LevelSky& Sky() const { return sky_; }
    const LevelDirt& Dirt() const { return dirt_; }

    // ---- What the jobsite could not be built from ----
    // A file without which the jobsite cannot be played (its terrain's height map, a machine's
    // model or parameter file): named in the log once with the cause, and the first one is kept;
    // the game does not start a jobsite that has one.
    void ReportBuildFault(const std::string& file, const std::string& cause);
    // What the player is told: "The jobsite could not be built: <file>: <cause>." ("" without a
    // fault).
    std::string GetBuildFaultMessage() const;
    // A model the jobsite's script named (a prop, a building piece, an object it adds) that could
    // not be read is such a fault; nothing for an object whose model was read, or without graphics.
    void ReportMissingModel(const PhysicalObject& object);

    // ---- Scene ----
    void AddToScene(qw3DObject* object) { scene_.Add(object); }
    void RemoveFromScene(qw3DObject* object) { scene_.Remove(object); }
    // Puts the scene root into the renderer's list (or takes it out); nothing when the state does
    // not change.
    void SetShown(bool shown);
    // A visible billboard of the texture at the position, scaled, alpha blended and held by the
    // level's alpha sorter (trees, the scripts' billboards); null on a destroyed level.
    qwBillboard* AddBillboard(const std::string& texture, float scale, const qwVector3& position);

    // ---- Objects ----
    // Takes a reference; with toScene the object's model goes under the scene root.
    bool AddObject(GameObject* object, bool toScene);
    // False when the object is not in the level. Its model leaves the scene root, the world code's
    // registrations on its primitives are removed and the level's reference is released.
    bool RemoveObject(GameObject* object);
    // The first object of that name.
    GameObject* FindObject(std::string_view name) const { return objects_.Find(name); }
    bool AddPhysicalObject(PhysicalObject* object, bool toScene);
    // Building parts: their primitives join the camera's collision geometry.
    bool AddStaticPart(PhysicalObject* object, bool toScene);
    // Builds an object from the model file (named after it) with the light-effects flag raised,
    // moved by the position, turned to the rotation, with its bodies' activation set. Null for a
    // position or rotation that is not finite or a zero rotation, and on a destroyed level.
    PhysicalObject* CreatePhysicalObject(const std::string& modelFile, const qwVector3& position,
                                         const qwQuaternion& rotation, int activation, bool toScene);
    bool RemovePhysicalObject(PhysicalObject* object);
    // Removes the first physical object built from the model file.
    bool RemovePhysicalObjectByFilename(const std::string& modelFile);
    // The terrain's primitives and every static part's, the two flags passed through.
    void CollectStaticPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms, bool includeUnrendered) const;
    // The physical object of the level that owns the body (the first added when several do).
    PhysicalObject* FindObjectByBody(const kit::RigidBody* body) const { return objects_.FindOwner(body); }
    PhysicalObject* FindObjectByBody(const kit::Primitive* primitive) const { return objects_.FindOwner(primitive); }

    // ---- Vehicles ----
    // Adds the vehicle as a physical object with its model in the scene; an index of -1, or at or
    // beyond the vehicle count, appends, another inserts before that position. Below -1: nothing.
    bool AddVehicle(qwVehicle* vehicle, int index);
    // A hook or wrecking-ball crane's cable leaves the level with it.
    void RemoveVehicle(qwVehicle* vehicle);
    void RemoveVehicles();
    qwVehicle* GetVehicle(int index) const;

    // ---- Frame and input ----
    // Objects in list order, then the queued dirt, then the roadway debris.
    void Update(float dt);
    // How many object updates every level has run, counted as they run (objects at rest are passed
    // over).
    static std::uint64_t ObjectsUpdated() { return objectsUpdated_; }
    void QueueDirt(float x, float y, float z);
    // Offered to each vehicle in list order until one takes it.
    bool OnKey(int keyCode, bool keyState) { return objects_.Vehicles().OfferKey(keyCode, keyState); }
    bool OnDeviceInput(int device, int control, int value)
    {
        return objects_.Vehicles().OfferDeviceInput(device, control, value);
    }

    // ---- Start point ----
    void GetStartPoint(float& x, float& z) const
    {
        x = start_.x;
        z = start_.z;
    }
    void SetStartPoint(float x, float z);
    const qwQuaternion& GetStartRotation() const { return start_.rotation; }
    void SetStartRotation(const qwQuaternion& rotation);

    // ---- Zones ----
    // Pins (or unpins) every body of the level's objects of that type whose box overlaps the
    // zone's. A null zone changes nothing.
    void PinTypeInZone(bool pinned, int type, kit::RigidBody* zone);
    void PhantomTypeInZone(bool phantom, int type, kit::RigidBody* zone);
    // Moves every unpinned overlapping body of the type to the zone's origin raised by 0.45 of the
    // zone box's height, turns it by the angle (radians) about the axis and pins it.
    void LockdownTypeInZone(float angle, float axisX, float axisY, float axisZ, int type, kit::RigidBody* zone);
    // A fixed phantom box of the size at the position in the physics world, owned by this level:
    // its registrations and the body itself leave the world with the level. Null on a destroyed
    // level or without a physics world.
    kit::RigidBody* CreateZoneBody(const qwVector3& size, const qwVector3& position);

    // ---- Building-safe props (added through Objects()) ----
    bool IsBuildingSafeProp(const kit::RigidBody* body) const { return objects_.IsBuildingSafeProp(body); }

    // ---- Level operations of the scripts ----
    // Runs "Levels.clearLevels()".
    void reset();
    // The ground height at (x, z): the terrain's, or LevelTerrain::kNoTerrainHeight without one.
    float GetHeight(float x, float z) const { return terrain_.Height(x, z); }

    // ---- The terrain's operations (world/terrain/LevelTerrain.h) ----
    // The walls that keep the play inside the terrain: one model, stood on each edge of the ground
    // with its inner face on the edge, and repeated along and above the edge where the ground is
    // longer or higher than one wall covers; from below the deepest digging (0 m) to kBarrierClearance
    // above the highest ground.
    static constexpr const char* kBarrierModel = LevelTerrain::kBarrierModel;
    static constexpr float kLowestGround = LevelTerrain::kLowestGround;
    static constexpr float kBarrierClearance = LevelTerrain::kBarrierClearance;
    // Replaces any terrain with one built from the arguments, named "Terrain", with its render
    // object under the scene root, and stands fixed, undrawn barriers on its four edges. False when
    // the terrain could not be built (it is still added, unbuilt).
    bool AddTerrain(const std::string& heightMap, float sizeX, float height, float sizeZ, const std::string& colourMap,
                    const std::string& detailTexture, int lit, int lodFlag, const std::string& overlayTexture);
    void SetForceLODMap(const std::string& image) { terrain_.SetForceLODMap(image); }
    void AddTerrainPanels(const std::string& texture) { terrain_.AddPanels(texture); }
    // A loading step: spins the loading tire and writes its line.
    void AddTerrainEdgeOverlay(const std::string& texture, const qwVector3& a, const qwVector3& b, float width)
    {
        terrain_.AddEdgeOverlay(texture, a, b, width);
    }
    // The dig map and the zones go to the terrain; nothing without one.
    void SetDigMap(const std::string& image) { terrain_.SetDigMap(image); }
    void AddDigZone(float x0, float z0, float x1, float z1, float depth) { terrain_.AddDigZone(x0, z0, x1, z1, depth); }
    void AddDumpZone(float x0, float z0, float x1, float z1) { terrain_.AddDumpZone(x0, z0, x1, z1); }
    // Dig fill / dig-zone area x 100; 0 without terrain or dig zones.
    float GetDigZoneAccuracy() const { return terrain_.DigZoneAccuracy(); }
    // The terrain's dump accuracy; 0 without terrain.
    float GetDumpZoneAccuracy() const { return terrain_.DumpZoneAccuracy(); }
    // Keeps the dig-zone accuracy of now, which later digs leave as it is.
    void RecordDepthAccuracy() { terrain_.RecordDepthAccuracy(); }
    float GetRecordedDepthAccuracy() const { return terrain_.RecordedDepthAccuracy(); }
    void SetMaxModelsHitAllowed(int count) { buildings_.SetMaxModelsHit(count); }
    // Starts the cones dropping behind the "DumpTruck".
    void DumpRoadwayDebris();

    // ---- Props and trees (world/props/LevelProps.h) ----
    static constexpr const char* kTreeBoxModel = LevelProps::kTreeBoxModel;
    // A 24-bit image (or a 32-bit one, read without its alpha) replaces the placement image; on
    // any failure the previous one stays.
    bool SetQMFPlacementBitmap(const std::string& file) { return props_.SetPropImage(file); }
    bool SetTreePlacementBitmap(const std::string& file) { return props_.SetTreeImage(file); }
    // Appends a prop kind, duplicates too; false (nothing added) for numbers that are not finite.
    bool AssignQMFToColor(const std::string& modelFile, int r, int g, int b, float yaw, float pitch, float roll,
                          float breakSpeed, float lightDamage, float heightOffset, int zoneId, float looseDamage)
    {
        return props_.AssignProp(modelFile, r, g, b, yaw, pitch, roll, breakSpeed, lightDamage, heightOffset, zoneId,
                                 looseDamage);
    }
    // Adds a tree kind unless one of the same texture, colour and sizes exists; false (nothing
    // added) for sizes that are negative or not finite.
    bool AssignTreeToColor(const std::string& texture, int r, int g, int b, float smallest, float largest,
                           int breakable, float damage)
    {
        return props_.AssignTree(texture, r, g, b, smallest, largest, breakable, damage);
    }
    // Both need their image and a built terrain; loading steps.
    void PlaceQMFs() { props_.PlaceProps(); }
    void PlaceTrees() { props_.PlaceTrees(); }
    void AddPlacementZone(int id, const qwVector3& size, const qwVector3& position)
    {
        props_.AddPlacementZone(id, size, position);
    }
    // Scoring: accuracy points inside their zones, in percent of all and as a point score; prop
    // and broken-tree damage.
    float GetPlacementAccuracy() const { return props_.PlacementAccuracy(); }
    // A job asking for only that many props to be set down has its placement accuracy taken over
    // that many, the ones nearest their zones (0, as a level starts: over every prop with a zone).
    void SetPlacementsAsked(int count) { props_.SetPlacementsAsked(count); }
    float GetPlacementPointScore() const { return props_.PlacementPointScore(); }
    float GetDamages() const { return props_.Damages(buildings_.All()); }

    // ---- Sky and octagon (world/sky/LevelSky.h) ----
    // Replaces any "SkyBox" with a box of the five textures (sides facing -x, +z, +x, -z, top).
    // A loading step.
    void AddSkybox(const std::string& west, const std::string& north, const std::string& east, const std::string& south,
                   const std::string& top)
    {
        sky_.AddSkybox(west, north, east, south, top);
    }
    // At graphic detail above 0 the "SkyBox" adds a cloud layer; a loading step.
    void AddCloudPlane(const std::string& texture, float height, float scrollSpeed)
    {
        sky_.AddCloudPlane(texture, height, scrollSpeed);
    }
    // Replaces any "Sun" with one set up from the arguments; a loading step.
    void AddSun(float timeOfDay, const std::string& texture, float size, float r, float g, float b)
    {
        sky_.AddSun(timeOfDay, texture, size, r, g, b);
    }
    // At graphic detail above 0 the "Sun" adds a flare layer.
    void AddLensFlareLayer(const std::string& texture, float position, float size)
    {
        sky_.AddLensFlareLayer(texture, position, size);
    }
    // At graphic detail above 0, with a built terrain and a count above 0: a new "Octagon" that
    // becomes the level's octagon (an older one stays). A loading step without a tire spin.
    void AddOctagon(int segments, float radius, float height) { sky_.AddOctagon(segments, radius, height); }
    // Indices outside the octagon's segments are ignored.
    void SetOctagonTexture(int segment, const std::string& texture) { sky_.SetOctagonTexture(segment, texture); }

    // ---- Buildings (world/buildings/LevelBuildings.h) ----
    // A new building at (x, 0, z) turned by the angle (degrees), under the scene root, made the
    // current one. Nothing for numbers that are not finite; null on a destroyed level.
    qwBuilding* CreateNewBuilding(float x, float z, float angle) { return buildings_.Create(x, z, angle); }
    // Adds a piece to the current building with the level's alternate texture, edge-detection
    // and support-detection flags; the alternate texture is cleared either way.
    void AddBuildingPiece(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                          const std::string& toPoint, const std::string& fromPoint, float angle, float value)
    {
        buildings_.AddPiece(modelFile, name, toPiece, toPoint, fromPoint, angle, value);
    }
    // A support: no texture, no edge detection, not attached to supports itself.
    void AddBuildingSupport(const std::string& modelFile, const std::string& name, const std::string& toPiece,
                            const std::string& toPoint, const std::string& fromPoint, float angle)
    {
        buildings_.AddSupport(modelFile, name, toPiece, toPoint, fromPoint, angle);
    }
    void UseAltBuildingTexture(const std::string& texture) { buildings_.UseAltTexture(texture); }
    void EnableBuildingEdgeDetection(bool on) { buildings_.EnableEdgeDetection(on); }
    void EnableSupportDetection(bool on) { buildings_.EnableSupportDetection(on); }
    // The current building's parts learn their supports.
    void AttachSupports() { buildings_.AttachSupports(); }
    // The bodies of every building's parts present now stop touching each other (across buildings
    // too); pieces added later still collide with them.
    void DisableAllBuildingCollisions() { buildings_.DisableAllCollisions(); }
    // A fixed phantom box for id 0 or more, given to every building as its zone; a negative id
    // gives every building a zone without a body.
    void AddBuildingZone(int id, const qwVector3& size, const qwVector3& position)
    {
        buildings_.AddZone(id, size, position);
    }

    // ---- Scoring measures of the buildings and trees ----
    float GetHitSafetyScore() const { return buildings_.HitSafetyScore(); }
    float GetDemolitionSafetyScore() const { return buildings_.DemolitionSafetyScore(); }
    float GetDemolitionAccuracy() const { return buildings_.DemolitionAccuracy(); }
    bool AreAllBuildingsDown() const { return buildings_.AllDown(); }

    // ---- The HUD arrow, the help arrows and the depth gauge (world/sky/LevelSky.h) ----
    // Shows the HUD arrow pointing at the point; nothing for a point that is not finite.
    void SetHUDArrowTarget(float x, float y, float z) { sky_.SetHUDArrowTarget(x, y, z); }
    void HideHUDArrow() { sky_.HideHUDArrow(); }
    // Places the help arrow of that id (made on first use) over the point, for the seconds (0 or
    // less: for good). Nothing for numbers that are not finite or on a destroyed level.
    void SetHelpArrowPosition(int id, float x, float y, float z, float seconds)
    {
        sky_.SetHelpArrowPosition(id, x, y, z, seconds);
    }
    // Takes the help arrow of that id from the scene and the list; an unknown id does nothing.
    void KillHelpArrow(int id) { sky_.KillHelpArrow(id); }
    // Makes the depth gauge once and puts it under the scene root.
    void AddDepthGuage() { sky_.AddDepthGuage(); }
    // Hides the gauge and its label and takes it from the scene.
    void RemoveDepthGuage() { sky_.RemoveDepthGuage(); }

    // Script data members.
    std::string name;
    std::string preview;

private:
    struct BuildFault
    {
        std::string file; // the first file the jobsite could not be built without
        std::string cause;
    };
    struct StartPoint
    {
        float x = 0.0f;
        float z = 0.0f;
        qwQuaternion rotation;
    };

    bool destroyed_ = false;
    BuildFault fault_;
    ScriptOwnerHold scriptOwner_;
    StartPoint start_;
    // The parts, in the order they are made; the level resets them in its own order on Destroy.
    LevelScene scene_;
    LevelObjects objects_;
    LevelTerrain terrain_{*this};
    LevelProps props_{*this};
    LevelBuildings buildings_{*this};
    LevelSky sky_{*this};
    LevelDirt dirt_;
    static inline std::uint64_t objectsUpdated_ = 0;
};

/*
 * Carries out the operations the scripts call on a jobsite: each one checks that the level is not
 * destroyed and that its numbers are finite, then hands the work to the part that owns it. The
 * level itself coordinates what spans parts. When an object leaves, its physical and building
 * records are dropped, then the terrain's, sky's and buildings' pointers to it, then its model
 * leaves the scene and the objects part lets it go. The frame runs the objects, then the queued
 * dirt, then the roadway debris. Destroy resets the parts in a fixed order and then tells the
 * level manager.
 */
#include "world/level/qwLevel.h"

#include <algorithm>
#include <limits>

#include "physics/PhysicalObject.h"
#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/base/qwPath.h"
#include "services/base/qwDiagnostics.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevelMgr.h"
#include "world/props/TreeManager.h"

qwLevel::qwLevel()
{
    // A new jobsite names each of its missing files once, even those an earlier one missed too.
    qw::ForgetReportedAssets();
    // The dirt part is handed the level itself, and the sky makes the HUD arrow now, so the arrow
    // exists before any script asks for it.
    dirt_.Start(*this);
    props_.Start();
    sky_.CreateHUDArrow();
}

qwLevel::~qwLevel()
{
    // Destroy is guarded, so a level the manager has already destroyed does nothing more here.
    Destroy();
}

void qwLevel::ReportBuildFault(const std::string& file, const std::string& cause)
{
    qw::ReportAssetOnce(file, "[ qwLevel ] : " + file + ": " + cause + "; the jobsite cannot be built\n");
    // Every fault is logged, once per file, but only the first is kept for the player's message.
    if (fault_.file.empty()) {
        // An empty name is stored as a placeholder so that fault_.file is never empty once a fault
        // is recorded; otherwise a later fault would replace it and the message would come out as
        // "".
        fault_.file = file.empty() ? std::string("(no file named)") : file;
        fault_.cause = cause;
    }
}

void qwLevel::ReportMissingModel(const PhysicalObject& object)
{
    const std::string& file = object.GetModelFileName();
    // Nothing to report when the model was read, when no file was named, or when there is no
    // graphics manager.
    if (object.GetModelFile() || file.empty() || !qwGraphicsManager::GetInstance())
        return;
    std::string cause = qw::DescribeFileProblem(file, std::numeric_limits<std::size_t>::max());
    // When DescribeFileProblem finds nothing wrong with the file, the fault says the file is not a
    // model the game reads.
    ReportBuildFault(file, cause.empty() ? "it is not a model the game reads" : cause);
}

std::string qwLevel::GetBuildFaultMessage() const
{
    // For example, file "a.qmf" with cause "not found" gives "The jobsite could not be built:
    // a.qmf: not found."
    return !fault_.file.empty() ? "The jobsite could not be built: " + fault_.file + ": " + fault_.cause + "."
                                : std::string();
}

std::string qwLevel::NextStaticCamera()
{
    // The base class has no camera names; a script subclass overrides these.
    return {};
}

std::string qwLevel::NextWatchCamera()
{
    return {};
}

std::string qwLevel::NextAutoCamera()
{
    return {};
}

std::string qwLevel::LastStaticCamera()
{
    return {};
}

std::string qwLevel::LastWatchCamera()
{
    return {};
}

// ---- Lifetime ----

void qwLevel::Destroy()
{
    if (destroyed_)
        return;
    // The flag is set before any step runs, so a Destroy reached again from a part or from the
    // manager returns at once.
    destroyed_ = true;
    // Whoever is told below may drop the last hold on this level; it must outlive this call.
    std::shared_ptr<qwLevel> self = weak_from_this().lock();

    // The trees' falling quads and billboards go with the level: their records must go first.
    if (TreeManager* trees = TreeManager::GetInstance())
        trees->ForgetLevel(*this);
    // The dirt validator and the world code's registrations belong to the physics world the level
    // was built in. The parts that only point at objects forget them before the objects' references
    // are released, so an object going finds nothing of the level left to reach; the scene is
    // cleared after them, and the props' kinds and images last.
    dirt_.Reset(objects_.SameWorld());
    terrain_.Reset();
    buildings_.Reset();
    sky_.Reset();
    objects_.Reset();
    scene_.Reset();
    props_.Reset();

    // The manager is told last, once the parts are empty; if it held the last reference, self
    // keeps this level alive until the call returns.
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->OnLevelDestroyed(*this);
    // From here HoldScriptOwner returns null.
    scriptOwner_ = nullptr;
    name.clear();
    preview.clear();
}

// ---- Scene ----

void qwLevel::SetShown(bool shown)
{
    if (!destroyed_)
        scene_.SetShown(shown);
}

qwBillboard* qwLevel::AddBillboard(const std::string& texture, float scale, const qwVector3& position)
{
    return destroyed_ ? nullptr : scene_.AddBillboard(texture, scale, position);
}

// ---- Objects ----

bool qwLevel::AddObject(GameObject* object, bool toScene)
{
    if (destroyed_ || !object)
        return false;
    objects_.Add(object);
    if (toScene)
        AddToScene(object->GetModel());
    return true;
}

bool qwLevel::RemoveObject(GameObject* object)
{
    // An object not in the level returns false before any part is touched, so removing the same
    // object twice does nothing the second time.
    if (!objects_.Contains(object))
        return false;
    if (auto* physical = dynamic_cast<PhysicalObject*>(object))
        if (objects_.ForgetPhysical(*physical))
            buildings_.ForgetPart(physical);
    terrain_.Forget(object);
    sky_.Forget(object);
    buildings_.Forget(object);
    // The model leaves the scene before objects_.Remove releases the level's reference to the
    // object.
    RemoveFromScene(object->GetModel());
    objects_.Remove(object);
    return true;
}

bool qwLevel::AddPhysicalObject(PhysicalObject* object, bool toScene)
{
    if (!AddObject(object, toScene))
        return false;
    // Only an object that AddObject accepted is also listed as physical.
    objects_.AddPhysical(object);
    return true;
}

bool qwLevel::AddStaticPart(PhysicalObject* object, bool toScene)
{
    // These checks repeat AddObject's so the object is marked as a static part only when the add
    // below will succeed.
    if (destroyed_ || !object)
        return false;
    objects_.AddStaticPart(object);
    return AddPhysicalObject(object, toScene);
}

PhysicalObject* qwLevel::CreatePhysicalObject(const std::string& modelFile, const qwVector3& position,
                                              const qwQuaternion& rotation, int activation, bool toScene)
{
    if (destroyed_ || !kit::IsFinite(position) || !kit::IsFinite(rotation))
        return nullptr;
    // An all-zero quaternion is finite but describes no rotation, so it is refused.
    if (rotation.w == 0.0f && rotation.v.x == 0.0f && rotation.v.y == 0.0f && rotation.v.z == 0.0f)
        return nullptr;
    // The light-effects flag is set for the whole class; it is raised only while the object is
    // built and is lowered before the object joins the level.
    PhysicalObject::SetLightEffects(true);
    qwRefPtr<PhysicalObject> object(new PhysicalObject(modelFile));
    object->SetName(modelFile);
    object->Translate(position.x, position.y, position.z);
    object->SetRotation(rotation.v.x, rotation.v.y, rotation.v.z, rotation.w);
    object->ActivateBodies(activation != 0);
    PhysicalObject::SetLightEffects(false);
    // The level takes its own reference here, so the pointer returned stays valid after the local
    // reference ends.
    AddPhysicalObject(object.Get(), toScene);
    return object.Get();
}

bool qwLevel::RemovePhysicalObject(PhysicalObject* object)
{
    return RemoveObject(object);
}

bool qwLevel::RemovePhysicalObjectByFilename(const std::string& modelFile)
{
    PhysicalObject* object = objects_.FindByModelFile(modelFile);
    return object && RemovePhysicalObject(object);
}

void qwLevel::CollectStaticPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                      bool includeUnrendered) const
{
    terrain_.CollectPrimitives(out, includePhantoms, includeUnrendered);
    objects_.CollectStaticPrimitives(out, includePhantoms, includeUnrendered);
}

// ---- Vehicles ----

bool qwLevel::AddVehicle(qwVehicle* vehicle, int index)
{
    if (index < -1 || !AddPhysicalObject(vehicle, true))
        return false;
    objects_.Vehicles().Insert(vehicle, index);
    return true;
}

void qwLevel::RemoveVehicle(qwVehicle* vehicle)
{
    if (destroyed_ || !vehicle)
        return;
    // The cable is cleared from the crane before it leaves the level, so the crane never points at
    // a removed object.
    if (vehicle->GetName() == "CraneHook" || vehicle->GetName() == "CraneWreckingBall")
        if (auto* crane = dynamic_cast<Crane*>(vehicle))
            if (GameObject* cable = crane->GetCable()) {
                crane->ClearCable();
                RemoveObject(cable);
            }
    RemovePhysicalObject(vehicle);
    // The vehicle is erased from the vehicle list only after the object has gone; from then on no
    // input is offered to it.
    objects_.Vehicles().Erase(vehicle);
}

void qwLevel::RemoveVehicles()
{
    // Removing one erases it from the list being walked.
    const std::vector<qwVehicle*> vehicles = objects_.Vehicles().List();
    for (qwVehicle* vehicle : vehicles)
        RemoveVehicle(vehicle);
    // Clear also empties any vehicles RemoveVehicle passed over, as it does on a destroyed level.
    objects_.Vehicles().Clear();
}

qwVehicle* qwLevel::GetVehicle(int index) const
{
    const std::vector<qwVehicle*>& vehicles = objects_.Vehicles().List();
    // With three vehicles, index 2 gives the last one, while 3 or -1 gives null.
    return index >= 0 && index < Vehicles().Count() ? vehicles[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Frame and input ----

void qwLevel::Update(float dt)
{
    if (destroyed_)
        return;
    // Keeps the level alive through the frame in case an object's update drops the last reference
    // to it.
    std::shared_ptr<qwLevel> self = weak_from_this().lock();
    // An object's update may add or remove objects, or end the level.
    const std::vector<GameObject*>& objects = objects_.Objects();
    // The size is read again on each step because updates may change the list, and the loop stops
    // as soon as an update destroys the level.
    for (std::size_t i = 0; i < objects.size() && !destroyed_; ++i) {
        if (objects_.Resting(i))
            continue;
        // The reference lets the object outlive its own removal during its update.
        qwRefPtr<GameObject> object(objects[i]);
        object->Update(dt);
        ++objectsUpdated_;
        objects_.NoteUpdated(i, object.Get());
    }
    if (destroyed_)
        return;
    // Dirt queued during the frame is added only after every object has moved.
    dirt_.AddQueued();
    props_.UpdateRoadwayDebris(dt);
}

void qwLevel::QueueDirt(float x, float y, float z)
{
    if (!destroyed_ && kit::IsFinite({x, y, z}))
        dirt_.Queue(x, y, z);
}

void qwLevel::SetStartPoint(float x, float z)
{
    // A coordinate that is not finite leaves both x and z as they were.
    if (destroyed_ || !kit::IsFinite({x, z}))
        return;
    start_.x = x;
    start_.z = z;
}

void qwLevel::SetStartRotation(const qwQuaternion& rotation)
{
    if (!destroyed_ && kit::IsFinite(rotation))
        start_.rotation = rotation;
}

// ---- Zones ----

void qwLevel::PinTypeInZone(bool pinned, int type, kit::RigidBody* zone)
{
    if (!destroyed_)
        objects_.PinTypeInZone(pinned, type, zone);
}

void qwLevel::PhantomTypeInZone(bool phantom, int type, kit::RigidBody* zone)
{
    if (!destroyed_)
        objects_.PhantomTypeInZone(phantom, type, zone);
}

void qwLevel::LockdownTypeInZone(float angle, float axisX, float axisY, float axisZ, int type, kit::RigidBody* zone)
{
    if (!destroyed_)
        objects_.LockdownTypeInZone(angle, axisX, axisY, axisZ, type, zone);
}

kit::RigidBody* qwLevel::CreateZoneBody(const qwVector3& size, const qwVector3& position)
{
    return destroyed_ ? nullptr : objects_.CreateZoneBody(size, position);
}

// ---- Level operations of the scripts ----

void qwLevel::reset()
{
    // The script function does the clearing; the level itself changes nothing here.
    WorldEnvironment::Get().Scripts().RunString("Levels.clearLevels()");
}

bool qwLevel::AddTerrain(const std::string& heightMap, float sizeX, float height, float sizeZ,
                         const std::string& colourMap, const std::string& detailTexture, int lit, int lodFlag,
                         const std::string& overlayTexture)
{
    return !destroyed_ &&
           terrain_.Add(heightMap, sizeX, height, sizeZ, colourMap, detailTexture, lit, lodFlag, overlayTexture);
}

void qwLevel::DumpRoadwayDebris()
{
    if (!destroyed_)
        props_.DumpRoadwayDebris();
}

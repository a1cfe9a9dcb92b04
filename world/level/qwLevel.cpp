#include "world/level/qwLevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Types.h"
#include "render/billboard/qwBillboard.h"
#include "render/images/qwImage.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"
#include "services/base/qwDiagnostics.h"
#include "vehicles/cranes/Cable.h"
#include "vehicles/cranes/Crane.h"
#include "vehicles/base/qwVehicle.h"
#include "world/buildings/qwBuilding.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/WorldHooks.h"
#include "world/level/qwLevelMgr.h"
#include "world/props/qwModelBatch.h"
#include "world/props/qwModelHandler.h"
#include "world/props/TreeManager.h"
#include "world/props/qwTreePosBatch.h"
#include "world/sky/qwOctagon.h"

namespace {

std::uint64_t PhysicsGeneration()
{
    const Physics* physics = Physics::GetInstance();
    return physics ? physics->GetGeneration() : 0;
}

template <class T> bool Erase(std::vector<T*>& list, const void* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// The box of a zone body in the world: the local box of its mesh primitives with all eight corners
// carried through the body's transform (only two corners would give a turned zone an empty box).
bool ZoneBox(const kit::RigidBody& zone, kit::Aabb& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    qwVector3 lo(inf, inf, inf);
    qwVector3 hi(-inf, -inf, -inf);
    for (const auto& primitive : zone.GetPrimitives()) {
        const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(primitive->GetGeometry());
        if (!mesh)
            continue;
        for (const qwVector3& v : mesh->GetVertices()) {
            const qwVector3 p = kit::TransformPoint(primitive->GetLocalTransform(), v);
            lo = qwVector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = qwVector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    if (!(lo.x <= hi.x)) {
        // No mesh: the body's own world box.
        box = zone.GetAabb();
        return true;
    }
    const kit::Transform transform = zone.GetTransform();
    box.min = qwVector3(inf, inf, inf);
    box.max = qwVector3(-inf, -inf, -inf);
    for (int corner = 0; corner < 8; ++corner) {
        const qwVector3 local(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
        const qwVector3 p = kit::TransformPoint(transform, local);
        box.min = qwVector3(std::min(box.min.x, p.x), std::min(box.min.y, p.y), std::min(box.min.z, p.z));
        box.max = qwVector3(std::max(box.max.x, p.x), std::max(box.max.y, p.y), std::max(box.max.z, p.z));
    }
    return true;
}

bool Overlaps(const kit::Aabb& a, const kit::Aabb& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
           a.max.z >= b.min.z;
}

} // namespace

qwLevel::qwLevel()
{
    // A new jobsite names each of its missing files once, even those an earlier one missed too.
    qw::ForgetReportedAssets();
    static std::uint64_t lastOwnerKey = 0;
    ownerKey_ = ++lastOwnerKey;
    physicsGeneration_ = PhysicsGeneration();
    sceneRoot_ = new qwScene();
    sceneRoot_->Retain();
    alphaSorter_ = new qw3DAlphaSorter();
    sceneRoot_->AddObject(alphaSorter_);
    // Room for a busy frame's dirt: scoops and the hopper queue a few points a frame each.
    queuedDirt_.reserve(kQueuedDirtReserved);
    addingDirt_.reserve(kQueuedDirtReserved);
    dirt_ = std::make_unique<MagicDirt>(this);
    if (Physics* physics = Physics::GetInstance())
        physics->AddStepAction(dirt_.get());
    modelHandler_ = std::make_unique<qwModelHandler>(this);
    CreateHUDArrow();
}

void qwLevel::ReportBuildFault(const std::string& file, const std::string& cause)
{
    qw::ReportAssetOnce(file, "[ qwLevel ] : " + file + ": " + cause + "; the jobsite cannot be built\n");
    if (faultFile_.empty()) {
        faultFile_ = file.empty() ? std::string("(no file named)") : file;
        faultCause_ = cause;
    }
}

std::string qwLevel::GetBuildFaultMessage() const
{
    return HasBuildFault() ? "The jobsite could not be built: " + faultFile_ + ": " + faultCause_ + "." : std::string();
}

qwLevel::~qwLevel()
{
    Destroy();
}

std::string qwLevel::NextStaticCamera()
{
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

bool qwLevel::SameWorld() const
{
    return Physics::GetInstance() && PhysicsGeneration() == physicsGeneration_;
}

void qwLevel::Destroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    // Whoever is told below may drop the last hold on this level; it must outlive this call.
    std::shared_ptr<qwLevel> self = weak_from_this().lock();

    // The trees' falling quads and billboards go with the level: their records must go first.
    if (TreeManager* trees = TreeManager::GetInstance())
        trees->ForgetLevel(*this);
    propKinds_.clear();
    ClearLevel();
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->OnLevelDestroyed(*this);
    scriptOwner_ = nullptr;
    helpArrows_.clear();
    altBuildingTexture_.clear();
    name.clear();
    preview.clear();
}

void qwLevel::ClearLevel()
{
    const bool sameWorld = SameWorld();
    // The dirt validator and the world code's registrations belong to the physics world the level
    // was built in; a world made since has none of them and must lose nothing.
    if (dirt_) {
        dirt_->RemoveAll();
        if (sameWorld)
            Physics::GetInstance()->RemoveAction(static_cast<kit::StepAction*>(dirt_.get()));
        dirt_.reset();
    }
    if (sameWorld)
        for (const Registration& registration : registrations_)
            RemoveRegistration(registration);
    registrations_.clear();
    if (sameWorld)
        TakeBodiesOut();
    zoneBodies_.clear();
    buildingZones_.clear();

    // The bodies may outlive the level in another holder's object: none keeps naming it.
    for (PhysicalObject* object : physicalObjects_)
        UnindexBodies(object);
    std::vector<GameObject*> objects = std::move(objects_);
    objects_.clear();
    vehicles_.clear();
    physicalObjects_.clear();
    staticParts_.clear();
    bodyOwners_.Clear();
    buildings_.clear();
    buildingSafeProps_.clear();
    currentBuilding_ = nullptr;
    terrain_ = nullptr;
    octagon_ = nullptr;
    depthGauge_ = nullptr;
    arrow_ = nullptr;
    queuedDirt_.clear();
    for (GameObject* object : objects)
        object->Release();

    if (sceneRoot_) {
        if (shown_)
            if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
                graphics->RemoveObject(sceneRoot_);
        shown_ = false;
        alphaSorter_ = nullptr;
        sceneRoot_->Clear();
        qwScene* root = sceneRoot_;
        sceneRoot_ = nullptr;
        const bool retained = sceneRootRetained_;
        sceneRootRetained_ = false;
        if (retained && root->Release() == 0)
            root = nullptr;
        if (root)
            root->Release();
    }

    for (qwImage** image : {&treePlacementImage_, &propPlacementImage_})
        if (qwImage* held = std::exchange(*image, nullptr))
            held->Release();
    treeKinds_.clear();
    propKinds_.clear();
    modelHandler_.reset();
}

// ---- Scene ----

void qwLevel::AddToScene(qw3DObject* object)
{
    if (object && sceneRoot_)
        sceneRoot_->AddObject(object);
}

void qwLevel::RemoveFromScene(qw3DObject* object)
{
    if (object && sceneRoot_)
        sceneRoot_->RemoveObject(object);
}

void qwLevel::SetShown(bool shown)
{
    if (destroyed_ || shown == shown_)
        return;
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (shown) {
        if (graphics)
            graphics->AddObject(sceneRoot_);
        if (!sceneRootRetained_) {
            sceneRoot_->Retain();
            sceneRootRetained_ = true;
        }
    } else if (graphics) {
        graphics->RemoveObject(sceneRoot_);
    }
    shown_ = shown;
}

qwBillboard* qwLevel::AddBillboard(const std::string& texture, float scale, const qwVector3& position)
{
    if (destroyed_ || !alphaSorter_ || !kit::IsFinite(scale) || !kit::IsFinite(position))
        return nullptr;
    auto* billboard = new qwBillboard();
    billboard->SetTexture(texture, false);
    billboard->SetScale(scale);
    billboard->SetPosition(position);
    billboard->SetVisible(true);
    billboard->GetMaterial().blend = true;
    if (!alphaSorter_->AddObject(billboard)) {
        billboard->Release();
        return nullptr;
    }
    return billboard;
}

// ---- Objects ----

bool qwLevel::AddObject(GameObject* object, bool toScene)
{
    if (destroyed_ || !object)
        return false;
    object->AddRef();
    objects_.push_back(object);
    if (toScene)
        AddToScene(object->GetModel());
    return true;
}

bool qwLevel::RemoveObject(GameObject* object)
{
    auto it = object ? std::find(objects_.begin(), objects_.end(), object) : objects_.end();
    if (it == objects_.end())
        return false;
    if (auto* physical = dynamic_cast<PhysicalObject*>(object)) {
        RemoveRegistrationsOf(*physical);
        ForgetPhysical(physical);
    }
    ForgetTerrain(object);
    if (object == static_cast<const GameObject*>(octagon_))
        octagon_ = nullptr;
    if (Erase(buildings_, object) && currentBuilding_ == object)
        currentBuilding_ = nullptr;
    RemoveFromScene(object->GetModel());
    objects_.erase(it);
    object->Release();
    return true;
}

GameObject* qwLevel::FindObject(std::string_view objectName) const
{
    for (GameObject* object : objects_)
        if (object->GetName() == objectName)
            return object;
    return nullptr;
}

bool qwLevel::AddPhysicalObject(PhysicalObject* object, bool toScene)
{
    if (!AddObject(object, toScene))
        return false;
    physicalObjects_.push_back(object);
    IndexBodies(object);
    return true;
}

bool qwLevel::AddStaticPart(PhysicalObject* object, bool toScene)
{
    if (destroyed_ || !object)
        return false;
    staticParts_.push_back(object);
    return AddPhysicalObject(object, toScene);
}

PhysicalObject* qwLevel::CreatePhysicalObject(const std::string& modelFile, const qwVector3& position,
                                              const qwQuaternion& rotation, int activation, bool toScene)
{
    if (destroyed_ || !kit::IsFinite(position) || !kit::IsFinite(rotation))
        return nullptr;
    if (rotation.w == 0.0f && rotation.v.x == 0.0f && rotation.v.y == 0.0f && rotation.v.z == 0.0f)
        return nullptr;
    PhysicalObject::SetLightEffects(true);
    qwRefPtr<PhysicalObject> object(new PhysicalObject(modelFile));
    object->SetName(modelFile);
    object->Translate(position.x, position.y, position.z);
    object->SetRotation(rotation.v.x, rotation.v.y, rotation.v.z, rotation.w);
    object->ActivateBodies(activation != 0);
    PhysicalObject::SetLightEffects(false);
    AddPhysicalObject(object.Get(), toScene);
    return object.Get();
}

bool qwLevel::RemovePhysicalObject(PhysicalObject* object)
{
    return RemoveObject(object);
}

bool qwLevel::RemovePhysicalObjectByFilename(const std::string& modelFile)
{
    for (PhysicalObject* object : physicalObjects_)
        if (object->GetModelFileName() == modelFile)
            return RemovePhysicalObject(object);
    return false;
}

void qwLevel::ForgetPhysical(PhysicalObject* object)
{
    if (!Erase(physicalObjects_, object))
        return;
    UnindexBodies(object);
    Erase(staticParts_, object);
    Erase(vehicles_, object);
    Erase(buildingSafeProps_, object);
    for (qwBuilding* building : buildings_)
        building->ForgetPart(object);
}

void qwLevel::CollectStaticPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                      bool includeUnrendered) const
{
    CollectTerrainPrimitives(out, includePhantoms, includeUnrendered);
    for (const PhysicalObject* part : staticParts_)
        part->ForEachPrimitive(out, includePhantoms, includeUnrendered);
}

void qwLevel::TakeBodiesOut()
{
    // The zone bodies and the bodies of the objects that go with the level (held by nobody else)
    // leave the world together: one walk over the world's pairs and events for all of them, where
    // each body leaving on its own would walk them all again.
    std::vector<kit::RigidBody*> leaving = zoneBodies_;
    for (const PhysicalObject* object : physicalObjects_) {
        if (object->GetRefCount() != 1)
            continue;
        for (const auto& body : object->GetBodies())
            if (body && body.use_count() == 1 && body->GetRigidBody())
                leaving.push_back(body->GetRigidBody());
    }
    while (!leaving.empty()) {
        kit::Subspace* subspace = leaving.front()->GetSubspace();
        const auto others =
            std::stable_partition(leaving.begin(), leaving.end(),
                                  [subspace](const kit::RigidBody* body) { return body->GetSubspace() != subspace; });
        if (subspace)
            subspace->RemoveBodies(std::vector<kit::RigidBody*>(others, leaving.end()));
        leaving.erase(others, leaving.end());
    }
}

void qwLevel::IndexBodies(PhysicalObject* object)
{
    for (const auto& body : object->GetBodies()) {
        kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        // A body recorded already keeps its first owner of this level.
        if (!rigid || rigid->GetOwnerKeeper() == ownerKey_ || bodyOwners_.Find(rigid))
            continue;
        if (rigid->GetOwnerKeeper() == 0)
            rigid->SetOwner(ownerKey_, object);
        else
            bodyOwners_.Add(rigid, object);
    }
}

void qwLevel::UnindexBodies(PhysicalObject* object)
{
    for (const auto& body : object->GetBodies()) {
        kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        if (!rigid)
            continue;
        if (rigid->GetOwnerKeeper() == ownerKey_) {
            if (rigid->GetOwner() == object)
                rigid->SetOwner(0, nullptr);
        } else {
            bodyOwners_.Remove(rigid, object);
        }
    }
}

PhysicalObject* qwLevel::FindObjectByBody(const kit::RigidBody* body) const
{
    if (!body)
        return nullptr;
    if (body->GetOwnerKeeper() == ownerKey_)
        return static_cast<PhysicalObject*>(body->GetOwner());
    return bodyOwners_.Size() ? bodyOwners_.Find(body) : nullptr;
}

PhysicalObject* qwLevel::FindObjectByBody(const kit::Primitive* primitive) const
{
    return primitive ? FindObjectByBody(primitive->GetRigidBody()) : nullptr;
}

// ---- Vehicles ----

bool qwLevel::AddVehicle(qwVehicle* vehicle, int index)
{
    if (index < -1 || !AddPhysicalObject(vehicle, true))
        return false;
    if (index == -1 || index >= GetVehicleCount())
        vehicles_.push_back(vehicle);
    else
        vehicles_.insert(vehicles_.begin() + index, vehicle);
    return true;
}

void qwLevel::RemoveVehicle(qwVehicle* vehicle)
{
    if (destroyed_ || !vehicle)
        return;
    if (vehicle->GetName() == "CraneHook" || vehicle->GetName() == "CraneWreckingBall")
        if (auto* crane = dynamic_cast<Crane*>(vehicle))
            if (GameObject* cable = crane->GetCable()) {
                crane->ClearCable();
                RemoveObject(cable);
            }
    RemovePhysicalObject(vehicle);
    Erase(vehicles_, vehicle);
}

void qwLevel::RemoveVehicles()
{
    // Removing one erases it from the list being walked.
    const std::vector<qwVehicle*> vehicles = vehicles_;
    for (qwVehicle* vehicle : vehicles)
        RemoveVehicle(vehicle);
    vehicles_.clear();
}

qwVehicle* qwLevel::GetVehicle(int index) const
{
    return index >= 0 && index < GetVehicleCount() ? vehicles_[static_cast<std::size_t>(index)] : nullptr;
}

// ---- Frame and input ----

void qwLevel::Update(float dt)
{
    if (destroyed_)
        return;
    std::shared_ptr<qwLevel> self = weak_from_this().lock();
    // An object's update may add or remove objects, or end the level.
    for (std::size_t i = 0; i < objects_.size() && !destroyed_; ++i) {
        qwRefPtr<GameObject> object(objects_[i]);
        object->Update(dt);
    }
    if (destroyed_)
        return;
    // Swapped with a list kept for the purpose, so both keep their room from frame to frame; dirt
    // queued while this runs waits for the next update.
    addingDirt_.clear();
    addingDirt_.swap(queuedDirt_);
    for (const qwVector3& point : addingDirt_)
        if (dirt_)
            dirt_->AddDirt(point.x, point.y, point.z);

    if (debrisOn_) {
        debrisClock_ += dt;
        if (debrisClock_ > nextConeTime_) {
            nextConeTime_ = debrisClock_ + kConeInterval;
            if (nextConeTime_ >= kDebrisEnd)
                debrisOn_ = false;
            DropRoadwayCone();
        }
    }
}

void qwLevel::DropRoadwayCone()
{
    auto* truck = dynamic_cast<PhysicalObject*>(FindObject("DumpTruck"));
    PhysicsBody* body = truck ? truck->FindBody("body_sim") : nullptr;
    const kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
    if (!rigid)
        return;
    const kit::Transform pose = rigid->GetTransform();
    const qwVector3 down = kit::Rotate(pose.rotation, qwVector3(0.0f, -1.0f, 0.0f));
    const qwVector3 drop = pose.position + qwVector3(0.0f, 12.0f, 0.0f) + down * 3.0f;
    CreatePhysicalObject(kConeModel, drop, qwQuaternion(), 1, true);
}

void qwLevel::QueueDirt(float x, float y, float z)
{
    if (!destroyed_ && kit::IsFinite({x, y, z}))
        queuedDirt_.emplace_back(x, y, z);
}

bool qwLevel::OnKey(int keyCode, bool keyState)
{
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        if (vehicles_[i]->OnKey(keyCode, keyState))
            return true;
    return false;
}

bool qwLevel::OnDeviceInput(int device, int control, int value)
{
    for (std::size_t i = 0; i < vehicles_.size(); ++i)
        if (vehicles_[i]->OnJoystick(device, control, value))
            return true;
    return false;
}

void qwLevel::SetStartPoint(float x, float z)
{
    if (destroyed_ || !kit::IsFinite({x, z}))
        return;
    startX_ = x;
    startZ_ = z;
}

void qwLevel::SetStartRotation(const qwQuaternion& rotation)
{
    if (!destroyed_ && kit::IsFinite(rotation))
        startRotation_ = rotation;
}

// ---- Zones ----

template <class Change> void qwLevel::ForTypeInZone(int type, kit::RigidBody* zone, Change change)
{
    kit::Aabb zoneBox;
    if (destroyed_ || !zone || !ZoneBox(*zone, zoneBox))
        return;
    for (PhysicalObject* object : physicalObjects_) {
        if (object->GetType() != type)
            continue;
        for (const auto& body : object->GetBodies())
            if (kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr)
                if (Overlaps(zoneBox, rigid->GetAabb()))
                    change(*rigid, zoneBox);
    }
}

void qwLevel::PinTypeInZone(bool pinned, int type, kit::RigidBody* zone)
{
    ForTypeInZone(type, zone, [pinned](kit::RigidBody& body, const kit::Aabb&) { body.SetPinned(pinned); });
}

void qwLevel::PhantomTypeInZone(bool phantom, int type, kit::RigidBody* zone)
{
    ForTypeInZone(type, zone, [phantom](kit::RigidBody& body, const kit::Aabb&) { body.SetPhantom(phantom); });
}

void qwLevel::LockdownTypeInZone(float angle, float axisX, float axisY, float axisZ, int type, kit::RigidBody* zone)
{
    qwVector3 axis(axisX, axisY, axisZ);
    if (!kit::IsFinite(angle) || !kit::IsFinite(axis) || !zone)
        return;
    const float length = axis.Length();
    qwQuaternion rotation;
    if (length > 0.0f)
        rotation.SetAxisAngle(angle, axis * (1.0f / length));
    const qwVector3 origin = zone->GetPosition();
    ForTypeInZone(type, zone, [&](kit::RigidBody& body, const kit::Aabb& box) {
        if (body.IsPinned())
            return;
        const qwVector3 place = origin + qwVector3(0.0f, 0.45f * (box.max.y - box.min.y), 0.0f);
        body.SetTransform(place, rotation);
        body.SetPinned(true);
    });
}

kit::RigidBody* qwLevel::CreateZoneBody(const qwVector3& size, const qwVector3& position)
{
    Physics* physics = Physics::GetInstance();
    if (destroyed_ || !physics || !SameWorld() || !kit::IsFinite(size) || !kit::IsFinite(position))
        return nullptr;
    kit::RigidBody* zone = physics->CreateBox(size.x, size.y, size.z);
    if (!zone)
        return nullptr;
    zone->SetPhantom(true);
    zone->SetPosition(position);
    zone->SetMass(0.0f);
    zone->Refresh();
    zoneBodies_.push_back(zone);
    return zone;
}

// ---- Registrations ----

bool qwLevel::FindPrimitiveOwner(const kit::Primitive* primitive, PhysicalObject*& object) const
{
    object = FindObjectByBody(primitive);
    if (object)
        return true;
    const kit::RigidBody* body = primitive->GetRigidBody();
    return std::find(zoneBodies_.begin(), zoneBodies_.end(), body) != zoneBodies_.end();
}

bool qwLevel::AddCollisionCallback(kit::Primitive* primitive, CollisionHandler::Callback callback, int32_t userValue,
                                   int32_t eventParameter)
{
    Physics* physics = Physics::GetInstance();
    CollisionHandler* handler = physics ? physics->GetCollisionHandler() : nullptr;
    PhysicalObject* owner = nullptr;
    if (destroyed_ || !primitive || !callback || !handler || !SameWorld() || !FindPrimitiveOwner(primitive, owner))
        return false;
    handler->AddCallback(primitive, std::move(callback), userValue, eventParameter);
    registrations_.push_back({primitive, owner, true});
    return true;
}

bool qwLevel::AddPhantomWatcher(kit::Primitive* primitive, PhantomWatcher::Callback callback, int32_t extra)
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    PhysicalObject* owner = nullptr;
    if (destroyed_ || !primitive || !callback || !handler || !SameWorld() || !FindPrimitiveOwner(primitive, owner))
        return false;
    handler->AddWatcher(primitive, std::move(callback), extra);
    registrations_.push_back({primitive, owner, false});
    return true;
}

void qwLevel::RemoveRegistration(const Registration& registration)
{
    Physics* physics = Physics::GetInstance();
    if (!physics)
        return;
    if (registration.collision) {
        if (CollisionHandler* handler = physics->GetCollisionHandler())
            handler->RemoveCallbacks(registration.primitive);
    } else if (PhantomHandler* handler = physics->GetPhantomHandler()) {
        handler->RemoveWatcher(registration.primitive);
    }
}

void qwLevel::RemoveRegistrationsOf(const PhysicalObject& object)
{
    const bool sameWorld = SameWorld();
    auto gone = std::stable_partition(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) { return r.object != &object; });
    if (sameWorld)
        for (auto it = gone; it != registrations_.end(); ++it)
            RemoveRegistration(*it);
    registrations_.erase(gone, registrations_.end());
}

// ---- Building-safe props ----

void qwLevel::AddBuildingSafeProp(PhysicalObject* prop)
{
    if (!destroyed_ && prop)
        buildingSafeProps_.push_back(prop);
}

bool qwLevel::IsBuildingSafeProp(const kit::RigidBody* body) const
{
    return body && std::any_of(buildingSafeProps_.begin(), buildingSafeProps_.end(),
                               [&](const PhysicalObject* prop) { return prop->OwnsRigidBody(body); });
}

// ---- Level operations of the scripts ----

void qwLevel::reset()
{
    WorldHooks::RunString("Levels.clearLevels()");
}

void qwLevel::DumpRoadwayDebris()
{
    if (destroyed_)
        return;
    debrisOn_ = true;
    debrisClock_ = 0.0f;
    nextConeTime_ = 0.0f;
}

/*
 * Keeps a level's objects and their links into the physics world. Game objects are
 * reference-counted, with a parallel array of rest probes. Physical objects are indexed by body: a
 * body is stamped with this level's owner key, or recorded in BodyOwnerIndex when another keeper
 * stamped it first. Zone bodies, collision callbacks and phantom watchers are tracked so they can
 * be undone. Calls into the world are made only while the physics generation recorded at
 * construction still matches. Reset removes registrations, takes bodies out in one pass per
 * subspace, clears every list and releases the objects last.
 */
#include "world/level/LevelObjects.h"

#include <algorithm>
#include <limits>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Types.h"

namespace {

std::uint64_t PhysicsGeneration()
{
    const Physics* physics = Physics::GetInstance();
    // Returns 0 when there is no physics.
    return physics ? physics->GetGeneration() : 0;
}

template <class T> bool Erase(std::vector<T*>& list, const void* item)
{
    // Only the first matching entry is removed.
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
    // lo starts at +inf and hi at -inf. If no mesh vertex is seen, lo.x stays above hi.x and the
    // check below chooses the body's own box.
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
    // The negated form also catches NaN coordinates.
    if (!(lo.x <= hi.x)) {
        // No mesh: the body's own world box.
        box = zone.GetAabb();
        return true;
    }
    const kit::Transform transform = zone.GetTransform();
    box.min = qwVector3(inf, inf, inf);
    box.max = qwVector3(-inf, -inf, -inf);
    // A local box from (0,0,0) to (2,1,1), turned 90° about the vertical, has its x extent moved
    // onto z. Only all eight corners capture that.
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
    // Bounds are inclusive, so boxes that only touch count as overlapping.
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y && a.min.z <= b.max.z &&
           a.max.z >= b.min.z;
}

} // namespace

LevelObjects::LevelObjects()
{
    // Keys start at 1 and are unique per instance. A keeper of 0 therefore means a body has no
    // owner stamp.
    static std::uint64_t lastOwnerKey = 0;
    ownerKey_ = ++lastOwnerKey;
    physicsGeneration_ = PhysicsGeneration();
}

bool LevelObjects::SameWorld() const
{
    // False once physics is gone or has been rebuilt with a new generation.
    return Physics::GetInstance() && PhysicsGeneration() == physicsGeneration_;
}

// ---- Objects ----

void LevelObjects::Add(GameObject* object)
{
    // Each Add takes one reference, and rests_ gets a matching slot at the same index.
    object->AddRef();
    objects_.push_back(object);
    rests_.emplace_back();
}

void LevelObjects::NoteUpdated(std::size_t index, const GameObject* object)
{
    // Ignored when the index is out of range or no longer names the object.
    if (index < objects_.size() && objects_[index] == object)
        rests_[index] = object->GetRestProbe();
}

bool LevelObjects::Contains(const GameObject* object) const
{
    return object && std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

void LevelObjects::Remove(GameObject* object)
{
    auto it = std::find(objects_.begin(), objects_.end(), object);
    if (it == objects_.end())
        return;
    // The index is taken from the iterator before objects_ is erased, because the iterator is
    // invalid afterward.
    rests_.erase(rests_.begin() + (it - objects_.begin()));
    objects_.erase(it);
    // The reference is dropped only after both lists no longer hold the object.
    object->Release();
}

GameObject* LevelObjects::Find(std::string_view name) const
{
    for (GameObject* object : objects_)
        if (object->GetName() == name)
            return object;
    return nullptr;
}

void LevelObjects::AddPhysical(PhysicalObject* object)
{
    physical_.push_back(object);
    IndexBodies(object);
}

bool LevelObjects::ForgetPhysical(PhysicalObject& object)
{
    // Registrations are dropped even when the object is not among the physical ones.
    RemoveRegistrationsOf(object);
    if (!Erase(physical_, &object))
        return false;
    // The body index and the other lists are cleaned only for an object that was found.
    UnindexBodies(&object);
    Erase(staticParts_, &object);
    vehicles_.Erase(&object);
    Erase(buildingSafeProps_, &object);
    return true;
}

PhysicalObject* LevelObjects::FindByModelFile(const std::string& modelFile) const
{
    for (PhysicalObject* object : physical_)
        if (object->GetModelFileName() == modelFile)
            return object;
    return nullptr;
}

void LevelObjects::CollectStaticPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms,
                                           bool includeUnrendered) const
{
    for (const PhysicalObject* part : staticParts_)
        part->ForEachPrimitive(out, includePhantoms, includeUnrendered);
}

void LevelObjects::TakeBodiesOut()
{
    // The zone bodies and the bodies of the objects that go with the level (held by nobody else)
    // leave the world together: one walk over the world's pairs and events for all of them, where
    // each body leaving on its own would walk them all again.
    std::vector<kit::RigidBody*> leaving = zoneBodies_;
    for (const PhysicalObject* object : physical_) {
        // A reference count of 1 means only the level holds the object. A body use_count of 1
        // means no other holder shares that body.
        if (object->GetRefCount() != 1)
            continue;
        for (const auto& body : object->GetBodies())
            if (body && body.use_count() == 1 && body->GetRigidBody())
                leaving.push_back(body->GetRigidBody());
    }
    // Bodies are removed in batches by subspace. For [A(s1), B(s2), C(s1)], the partition gives [B
    // | A, C], A and C leave s1 in one call, and [B] remains for the next pass. Bodies without a
    // subspace are dropped with no call.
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

void LevelObjects::IndexBodies(PhysicalObject* object)
{
    for (const auto& body : object->GetBodies()) {
        kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        // A body recorded already keeps its first owner of this level.
        if (!rigid || rigid->GetOwnerKeeper() == ownerKey_ || bodyOwners_.Find(rigid))
            continue;
        // An unstamped body carries its owner itself. A body stamped by another level goes into
        // the index.
        if (rigid->GetOwnerKeeper() == 0)
            rigid->SetOwner(ownerKey_, object);
        else
            bodyOwners_.Add(rigid, object);
    }
}

void LevelObjects::UnindexBodies(PhysicalObject* object)
{
    for (const auto& body : object->GetBodies()) {
        kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr;
        if (!rigid)
            continue;
        if (rigid->GetOwnerKeeper() == ownerKey_) {
            // The stamp is cleared only when this object holds it, since another object of the
            // level may own the body.
            if (rigid->GetOwner() == object)
                rigid->SetOwner(0, nullptr);
        } else {
            bodyOwners_.Remove(rigid, object);
        }
    }
}

PhysicalObject* LevelObjects::FindOwner(const kit::RigidBody* body) const
{
    if (!body)
        return nullptr;
    if (body->GetOwnerKeeper() == ownerKey_)
        return static_cast<PhysicalObject*>(body->GetOwner());
    // An empty index skips the hash entirely.
    return bodyOwners_.Size() ? bodyOwners_.Find(body) : nullptr;
}

PhysicalObject* LevelObjects::FindOwner(const kit::Primitive* primitive) const
{
    return primitive ? FindOwner(primitive->GetRigidBody()) : nullptr;
}

// ---- Zones ----

template <class Change> void LevelObjects::ForTypeInZone(int type, kit::RigidBody* zone, Change change)
{
    kit::Aabb zoneBox;
    // ZoneBox reports success on every path, so only a null zone stops the walk.
    if (!zone || !ZoneBox(*zone, zoneBox))
        return;
    for (PhysicalObject* object : physical_) {
        if (object->GetType() != type)
            continue;
        for (const auto& body : object->GetBodies())
            if (kit::RigidBody* rigid = body ? body->GetRigidBody() : nullptr)
                if (Overlaps(zoneBox, rigid->GetAabb()))
                    change(*rigid, zoneBox);
    }
}

void LevelObjects::PinTypeInZone(bool pinned, int type, kit::RigidBody* zone)
{
    ForTypeInZone(type, zone, [pinned](kit::RigidBody& body, const kit::Aabb&) { body.SetPinned(pinned); });
}

void LevelObjects::PhantomTypeInZone(bool phantom, int type, kit::RigidBody* zone)
{
    ForTypeInZone(type, zone, [phantom](kit::RigidBody& body, const kit::Aabb&) { body.SetPhantom(phantom); });
}

void LevelObjects::LockdownTypeInZone(float angle, float axisX, float axisY, float axisZ, int type,
                                      kit::RigidBody* zone)
{
    qwVector3 axis(axisX, axisY, axisZ);
    if (!kit::IsFinite(angle) || !kit::IsFinite(axis) || !zone)
        return;
    const float length = axis.Length();
    qwQuaternion rotation;
    // A zero-length axis skips SetAxisAngle and keeps the default-constructed rotation.
    if (length > 0.0f)
        rotation.SetAxisAngle(angle, axis * (1.0f / length));
    const qwVector3 origin = zone->GetPosition();
    ForTypeInZone(type, zone, [&](kit::RigidBody& body, const kit::Aabb& box) {
        // Already-pinned bodies stay where they are, so repeating a lockdown does not move them
        // again.
        if (body.IsPinned())
            return;
        // Every matching body goes to the same point above the zone's origin. With a box 4 high,
        // that is 1.8 above.
        const qwVector3 place = origin + qwVector3(0.0f, 0.45f * (box.max.y - box.min.y), 0.0f);
        body.SetTransform(place, rotation);
        body.SetPinned(true);
    });
}

kit::RigidBody* LevelObjects::CreateZoneBody(const qwVector3& size, const qwVector3& position)
{
    Physics* physics = Physics::GetInstance();
    // Zone bodies are created only in the physics world this level was made in, and only from
    // finite numbers.
    if (!physics || !SameWorld() || !kit::IsFinite(size) || !kit::IsFinite(position))
        return nullptr;
    kit::RigidBody* zone = physics->CreateBox(size.x, size.y, size.z);
    if (!zone)
        return nullptr;
    zone->SetPhantom(true);
    zone->SetPosition(position);
    zone->SetMass(0.0f);
    zone->Refresh();
    // Tracked so that Reset takes the zone body out of the world and so that its primitives can be
    // registered.
    zoneBodies_.push_back(zone);
    return zone;
}

// ---- Registrations ----

bool LevelObjects::FindPrimitiveOwner(const kit::Primitive* primitive, PhysicalObject*& object) const
{
    object = FindOwner(primitive);
    if (object)
        return true;
    // A primitive with no owner is still accepted when it belongs to one of the level's zone
    // bodies. In that case, the owner is left null.
    const kit::RigidBody* body = primitive->GetRigidBody();
    return std::find(zoneBodies_.begin(), zoneBodies_.end(), body) != zoneBodies_.end();
}

bool LevelObjects::AddCollisionCallback(kit::Primitive* primitive, CollisionHandler::Callback callback,
                                        int32_t userValue, int32_t eventParameter)
{
    Physics* physics = Physics::GetInstance();
    CollisionHandler* handler = physics ? physics->GetCollisionHandler() : nullptr;
    PhysicalObject* owner = nullptr;
    // Refused after Reset, or for a primitive this level neither owns nor created.
    if (reset_ || !primitive || !callback || !handler || !SameWorld() || !FindPrimitiveOwner(primitive, owner))
        return false;
    handler->AddCallback(primitive, std::move(callback), userValue, eventParameter);
    // Remembered with its owner, so ForgetPhysical removes it along with that object.
    registrations_.push_back({primitive, owner, true});
    return true;
}

bool LevelObjects::AddPhantomWatcher(kit::Primitive* primitive, PhantomWatcher::Callback callback, int32_t extra)
{
    Physics* physics = Physics::GetInstance();
    PhantomHandler* handler = physics ? physics->GetPhantomHandler() : nullptr;
    PhysicalObject* owner = nullptr;
    if (reset_ || !primitive || !callback || !handler || !SameWorld() || !FindPrimitiveOwner(primitive, owner))
        return false;
    handler->AddWatcher(primitive, std::move(callback), extra);
    registrations_.push_back({primitive, owner, false});
    return true;
}

void LevelObjects::RemoveRegistration(const Registration& registration)
{
    Physics* physics = Physics::GetInstance();
    if (!physics)
        return;
    // The registration is undone with the handler matching its kind, keyed by the primitive alone.
    if (registration.collision) {
        if (CollisionHandler* handler = physics->GetCollisionHandler())
            handler->RemoveCallbacks(registration.primitive);
    } else if (PhantomHandler* handler = physics->GetPhantomHandler()) {
        handler->RemoveWatcher(registration.primitive);
    }
}

void LevelObjects::RemoveRegistrationsOf(const PhysicalObject& object)
{
    const bool sameWorld = SameWorld();
    // Entries to keep stay first in their order, and the object's entries form the tail.
    auto gone = std::stable_partition(registrations_.begin(), registrations_.end(),
                                      [&](const Registration& r) { return r.object != &object; });
    // The handlers are touched only in the same world, but the list is trimmed either way.
    if (sameWorld)
        for (auto it = gone; it != registrations_.end(); ++it)
            RemoveRegistration(*it);
    registrations_.erase(gone, registrations_.end());
}

// ---- Building-safe props ----

bool LevelObjects::IsBuildingSafeProp(const kit::RigidBody* body) const
{
    // A linear scan asking each building-safe prop whether it owns the body.
    return body && std::any_of(buildingSafeProps_.begin(), buildingSafeProps_.end(),
                               [&](const PhysicalObject* prop) { return prop->OwnsRigidBody(body); });
}

// ---- Reset ----

void LevelObjects::Reset()
{
    // Set first, so every Add call made from now on is refused.
    reset_ = true;
    const bool sameWorld = SameWorld();
    if (sameWorld)
        for (const Registration& registration : registrations_)
            RemoveRegistration(registration);
    registrations_.clear();
    // Bodies leave the world only in the same world. The zone list is emptied in every case.
    if (sameWorld)
        TakeBodiesOut();
    zoneBodies_.clear();

    // The bodies may outlive the level in another holder's object: none keeps naming it.
    for (PhysicalObject* object : physical_)
        UnindexBodies(object);
    std::vector<GameObject*> objects = std::move(objects_);
    objects_.clear();
    rests_.clear();
    vehicles_.Clear();
    physical_.clear();
    staticParts_.clear();
    bodyOwners_.Clear();
    buildingSafeProps_.clear();
    // References are released only after every list is empty, so no list still names an object
    // whose count falls.
    for (GameObject* object : objects)
        object->Release();
}

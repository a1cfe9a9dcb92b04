#pragma once
// A level's objects as the physics world sees them: the game objects updated every frame (one
// reference each), which of them are physical, static building parts or vehicles, which physical
// object owns each body, the zone bodies the level made, and the collision and phantom
// registrations the world code made on them. Part of the level (qwLevel holds one and checks its
// own lifetime before calling in; the world code registers on it directly, and the part of a
// destroyed level takes no more registrations or props).
//
// Everything that touches the physics world is done only while the world is still the one the
// level was built in (SameWorld): a world made since has none of the level's bodies or
// registrations and must lose nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "platform/physics/RigidBody.h"
#include "render/math/qwVector3.h"
#include "world/level/BodyOwnerIndex.h"
#include "world/level/LevelVehicleList.h"

class GameObject;
class PhysicalObject;

namespace kit {
class Primitive;
class RigidBody;
} // namespace kit

class LevelObjects
{
public:
    LevelObjects();
    LevelObjects(const LevelObjects&) = delete;
    LevelObjects& operator=(const LevelObjects&) = delete;

    // Whether the physics world is still the one this level was built in.
    bool SameWorld() const;

    // Takes a reference.
    void Add(GameObject* object);
    bool Contains(const GameObject* object) const;
    // Takes it from the objects and releases the level's reference; the other lists are left to
    // ForgetPhysical.
    void Remove(GameObject* object);
    GameObject* Find(std::string_view name) const;
    const std::vector<GameObject*>& Objects() const { return objects_; }
    // Whether the object at index was found at rest by its last update and still is: its update
    // is passed over, its memory left alone.
    bool Resting(std::size_t index) const { return kit::RigidBody::StillResting(rests_[index]); }
    // After the object at index was updated (nothing when the update took it from there).
    void NoteUpdated(std::size_t index, const GameObject* object);

    void AddPhysical(PhysicalObject* object);
    void AddStaticPart(PhysicalObject* object) { staticParts_.push_back(object); }
    // The world code's registrations on the object go and it leaves every list but the objects;
    // false when it was not one of the physical objects.
    bool ForgetPhysical(PhysicalObject& object);
    PhysicalObject* FindByModelFile(const std::string& modelFile) const;
    const std::vector<PhysicalObject*>& Physical() const { return physical_; }
    // The static parts' primitives.
    void CollectStaticPrimitives(std::vector<kit::Primitive*>& out, bool includePhantoms, bool includeUnrendered) const;
    PhysicalObject* FindOwner(const kit::RigidBody* body) const;
    PhysicalObject* FindOwner(const kit::Primitive* primitive) const;

    // The vehicles among the physical objects, in their order (world/level/LevelVehicleList.h).
    LevelVehicleList& Vehicles() { return vehicles_; }
    const LevelVehicleList& Vehicles() const { return vehicles_; }

    void PinTypeInZone(bool pinned, int type, kit::RigidBody* zone);
    void PhantomTypeInZone(bool phantom, int type, kit::RigidBody* zone);
    void LockdownTypeInZone(float angle, float axisX, float axisY, float axisZ, int type, kit::RigidBody* zone);
    kit::RigidBody* CreateZoneBody(const qwVector3& size, const qwVector3& position);
    const std::vector<kit::RigidBody*>& ZoneBodies() const { return zoneBodies_; }

    // A collision callback or phantom watcher on a primitive of one of the level's objects or zone
    // bodies; the level removes it when that object or body goes. False (nothing registered) for
    // a primitive of anything else, after Reset, or without a physics world.
    bool AddCollisionCallback(kit::Primitive* primitive, CollisionHandler::Callback callback, int32_t userValue,
                              int32_t eventParameter = 0);
    bool AddPhantomWatcher(kit::Primitive* primitive, PhantomWatcher::Callback callback, int32_t extra = 0);
    std::size_t RegistrationCount() const { return registrations_.size(); }

    // A prop whose knocks break no building piece; nothing for null or after Reset.
    void AddBuildingSafeProp(PhysicalObject* prop)
    {
        if (!reset_ && prop)
            buildingSafeProps_.push_back(prop);
    }
    bool IsBuildingSafeProp(const kit::RigidBody* body) const;

    // The registrations and the bodies held by nobody else leave the world (when it is still the
    // level's), the bodies stop naming their owners here, every list empties and the objects'
    // references are released last, so an object going sees a level with nothing in it. The level
    // resets its objects only as it is destroyed, so a reset part stays empty.
    void Reset();

private:
    struct Registration
    {
        kit::Primitive* primitive;
        PhysicalObject* object; // the owner, or null for a zone body's primitive
        bool collision;         // else a phantom watcher
    };
    // Whether the primitive belongs to one of the physical objects (set as the owner) or zone
    // bodies.
    bool FindPrimitiveOwner(const kit::Primitive* primitive, PhysicalObject*& object) const;
    void RemoveRegistrationsOf(const PhysicalObject& object);
    void RemoveRegistration(const Registration& registration);
    void TakeBodiesOut();
    void IndexBodies(PhysicalObject* object);
    void UnindexBodies(PhysicalObject* object);
    template <class Change> void ForTypeInZone(int type, kit::RigidBody* zone, Change change);

    std::uint64_t physicsGeneration_ = 0;
    bool reset_ = false;                // the level is destroyed
    std::vector<GameObject*> objects_;  // one reference each
    std::vector<kit::RestProbe> rests_; // beside objects_, one each
    std::vector<PhysicalObject*> physical_;
    std::vector<PhysicalObject*> staticParts_;
    LevelVehicleList vehicles_;
    std::vector<PhysicalObject*> buildingSafeProps_;
    std::vector<kit::RigidBody*> zoneBodies_; // kept by the physics world they were made in
    std::vector<Registration> registrations_;
    // Which physical object owns each of its bodies, kept in step with the physical objects: each
    // body carries its owner under this level's key (no other level ever had it), and the table
    // holds only the bodies another loaded level recorded first.
    std::uint64_t ownerKey_ = 0;
    BodyOwnerIndex bodyOwners_;
};

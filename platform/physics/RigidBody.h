#pragma once
// The kit's rigid body: a set of primitives moving as one. Its origin is the frame the caller gives
// and reads back; the centre of mass sits wherever the primitives' masses put it, so every pose the
// body reports is the origin's, never the centre of mass's. The body is owned by whoever created it
// (a physics body of an object, the world's environment for planes and boxes); destroying it tells
// every listener first and takes it out of its subspace.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Types.h"

namespace kit {

class Geometry;
class RigidBody;
struct BodyImpl;

// Told when a body is being destroyed; the listener is dropped from the body right after.
class BodyListener
{
public:
    virtual void OnBodyRemoved(RigidBody& body) = 0;

protected:
    ~BodyListener() = default;
};

struct PrimitiveDesc
{
    int kind = KindConvexMesh;
    std::shared_ptr<Geometry> geometry;
    Transform local;
    float mass = 0.0f;
    bool collidable = true;
    bool phantom = false;
};

// One collision primitive of a body. A phantom primitive never pushes anything: bodies pass
// through it, and only overlap reports see it.
class Primitive
{
public:
    Primitive(RigidBody& body, const PrimitiveDesc& desc);

    RigidBody* GetRigidBody() const { return body_; }
    int GetKind() const { return kind_; }
    const Transform& GetLocalTransform() const { return local_; }
    float GetMass() const { return mass_; }
    bool IsCollidable() const { return collidable_; }
    bool IsPhantom() const { return phantom_; }
    void SetPhantom(bool phantom);
    Geometry* GetGeometry() const { return geometry_.get(); }
    const std::shared_ptr<Geometry>& GetSharedGeometry() const { return geometry_; }
    // Rises with every primitive made in the process: orders primitives by creation.
    uint64_t GetSerial() const { return serial_; }

private:
    friend class RigidBody;
    RigidBody* body_;
    uint64_t serial_;
    int kind_;
    std::shared_ptr<Geometry> geometry_;
    Transform local_;
    float mass_;
    bool collidable_;
    bool phantom_;
};

class RigidBody
{
public:
    static constexpr float kDefaultFriction = 0.5f;
    static constexpr float kDefaultElasticity = 0.2f;

    RigidBody();
    ~RigidBody();
    RigidBody(const RigidBody&) = delete;
    RigidBody& operator=(const RigidBody&) = delete;

    // ---- Primitives ----
    // Non-finite local poses and masses are cleaned (identity, 0).
    Primitive* AddPrimitive(const PrimitiveDesc& desc);
    const std::vector<std::unique_ptr<Primitive>>& GetPrimitives() const { return primitives_; }
    // Sets every primitive's phantom flag at once.
    void SetPhantom(bool phantom);
    // True when every primitive is a phantom (and there is at least one).
    bool IsPhantomBody() const;

    // ---- Pose and motion (origin frame) ----
    Transform GetTransform() const;
    // The same pose as a scene node's matrix (row vectors, the translation in the fourth row), taken
    // from the library's own rotation without a quaternion between and worked out once per move. A
    // pose the owner gave and the library has not moved is the given rotation's matrix.
    const math::Matrix& GetMatrix() const;
    // SetActive(true), then GetMatrix(): what an object that keeps its bodies awake asks for every
    // frame, in one call.
    const math::Matrix& WakeAndGetMatrix();
    // The matrix's fourth row: the same bits as GetTransform().position.
    qwVector3 GetPosition() const { return math::GetTranslation(GetMatrix()); }
    qwQuaternion GetRotation() const { return GetTransform().rotation; }
    // Non-finite values are refused; a zero or non-finite rotation becomes the identity.
    void SetTransform(const qwVector3& position, const qwQuaternion& rotation);
    void SetPosition(const qwVector3& position);
    void SetRotation(const qwQuaternion& rotation);

    qwVector3 GetLinearVelocity() const;
    void SetLinearVelocity(const qwVector3& v);
    qwVector3 GetAngularVelocity() const;
    void SetAngularVelocity(const qwVector3& w);
    qwVector3 GetVelocityAtPoint(const qwVector3& worldPoint) const;
    // Rises whenever a body of any world may have moved: with every substep of a world step,
    // whenever a body is placed or its library pose is rewritten between steps, and when a body is
    // destroyed or retired with its world. Two equal readings mean that no body moved or went in
    // between, so whatever was worked out from poses then still holds.
    static uint64_t GetMotionSerial() { return motionSerial_; }
    // A probe of this body while it sleeps, and none otherwise (nor for a fixed or kinematic
    // body). The library moves no sleeping body, so the probe holds while the body still sleeps
    // and no body anywhere was placed, rebuilt, made, destroyed or put to sleep by hand since it was
    // taken; a stale probe is never read through.
    RestProbe GetRestProbe() const;
    static bool StillResting(const RestProbe& probe);

    // ---- Mass ----
    // The body's mass; 0 for a fixed body. A pinned body still reports its real mass.
    float GetMass() const { return mass_; }
    // Sum of the primitives' masses.
    float GetPrimitiveMassSum() const;
    // Mass from the primitives: total, centre at their mass-weighted centre, inertia from their
    // shapes. A sum of 0 makes the body fixed.
    void RecomputeMassProperties();
    // 0 (or anything not finite and positive) makes the body fixed where it stands.
    void SetMass(float mass);
    bool IsFixed() const { return mass_ <= 0.0f; }
    // Centre of mass in the origin frame.
    qwVector3 GetCenterOfMassLocal() const;
    Matrix3 GetInverseWorldInertia() const;
    Aabb GetAabb() const;

    // ---- Impulses and forces ----
    void ApplyLinearImpulse(const qwVector3& impulse);
    void ApplyAngularImpulse(const qwVector3& impulse);
    void ApplyImpulseAtPoint(const qwVector3& impulse, const qwVector3& worldPoint);
    // Inside an action: acts in that substep. Between steps: acts through every substep of the
    // next world step, then is cleared.
    void ApplyForce(const qwVector3& force);
    void ApplyForceAtPoint(const qwVector3& force, const qwVector3& worldPoint);
    void ApplyTorque(const qwVector3& torque);
    // Brakes the body against a point of another body (given in its origin frame), or against the
    // world without one: an angular impulse of minus the body's angular velocity, then a force of
    // minus its mass times its velocity less the point's, as ApplyAngularImpulse and ApplyForce
    // would apply them. The point's velocity is GetVelocityAtPoint's at that point within float
    // rounding, its offset from the centre of mass turned by the library's own rotation.
    void Damp(const RigidBody* reference, const qwVector3& pointInReference);
    // The same against the reference's point given in the world, as it stands now: its velocity is
    // GetVelocityAtPoint's there.
    void DampAtWorldPoint(const RigidBody& reference, const qwVector3& worldPoint);

    // ---- Material ----
    float GetFriction() const { return friction_; }
    void SetFriction(float friction);
    float GetElasticity() const { return elasticity_; }
    void SetElasticity(float elasticity);

    // ---- States ----
    // Pinned: held where it is (velocities and forces cleared, never sleeps), still pushing others.
    void SetPinned(bool pinned);
    bool IsPinned() const { return pinned_; }
    // True wakes the body, false lets it sleep.
    void SetActive(bool active);
    bool IsActive() const;
    // A body out of collisions takes part in no contact, overlap or segment test and holds the
    // pose its owner gives it.
    void SetRemovedFromCollisions(bool removed);
    bool IsRemovedFromCollisions() const { return removed_; }
    // Brings the collision side up to date with a pose set between steps, for queries before the
    // next step.
    void Refresh();
    // The subspace holding the body, or null.
    Subspace* GetSubspace() const { return subspace_; }
    // Leaves its subspace as a destroyed body would for everyone else (its listeners told, its
    // disabled pairs and pair slot given back) while its primitives, shapes, settings and group
    // stay, to join a subspace again as if new.
    void TakeOut();
    // Set once the world the body lived in is gone; every operation on it then does nothing.
    bool IsRetired() const { return retired_; }

    // ---- Listeners ----
    void AddListener(BodyListener* listener);
    void RemoveListener(BodyListener* listener);

    // ---- Owner in the game ----
    // The game object that owns the body and the key of whoever recorded it (a level), both opaque
    // here: the world sets them when it takes the object in and clears them when it lets go, so a
    // body in hand names its owner without a search, however many bodies the world holds.
    void SetOwner(uint64_t keeper, void* owner)
    {
        ownerKeeper_ = keeper;
        owner_ = owner;
    }
    uint64_t GetOwnerKeeper() const { return ownerKeeper_; }
    void* GetOwner() const { return owner_; }

    // ---- Boundary ----
    // A boundary (the world's edge) stops whatever runs into it as if square through the centre of
    // mass of the body's owner, so it neither rears nor tips a machine (Subspace.cpp), and a vehicle
    // pressed against one gets no drive into it (RaycastVehicle): its tyres' grip pushing into a
    // wall it cannot move would only rear it up.
    void SetBoundary(bool boundary) { boundary_ = boundary; }
    bool IsBoundary() const { return boundary_; }

    // ---- Pairs ----
    // The two bodies stop touching each other until either is destroyed. Costs a look-up or two,
    // whatever the number of bodies or pairs in the world.
    void DisableCollisionsWith(RigidBody& other);
    // True when the pair was disabled or both bodies share a collision group.
    bool IsCollisionDisabledWith(const RigidBody& other) const;
    // Bodies of one non-zero group never touch each other (nor see each other as phantoms); 0 is no
    // group. Pairs already found between new fellows are dropped before the next step.
    void SetCollisionGroup(uint32_t group);
    uint32_t GetCollisionGroup() const { return collisionGroup_; }
    // How many pair slots are numbered: one past the highest a live body holds.
    static std::size_t GetPairSlotCount();

    BodyImpl& GetImpl() const { return *impl_; }

private:
    friend class Subspace;
    friend class Primitive;
    static void NoteMotion()
    {
        ++motionSerial_;
        ++placementSerial_;
    }
    // The world's step moves only bodies awake.
    static void NoteStep() { ++motionSerial_; }
    void Rebuild();
    void ApplyMassToLibrary();
    // A small number of this body's own, taken when it first takes part in a disabled pair and
    // given back when it goes: the index of its bit in the other bodies' pair sets.
    uint32_t PairSlot();
    void SetPairBit(uint32_t slot, bool on);
    // Every disabled pair ends and the pair slot goes back.
    void ReleasePairSlot();

    std::unique_ptr<BodyImpl> impl_;
    // Beside impl_, which producing a body's events reads, so the owner's look-up finds it cached.
    void* owner_ = nullptr;    // not owned; meaningful while ownerKeeper_ is set
    uint64_t ownerKeeper_ = 0; // 0: no owner recorded
    std::vector<std::unique_ptr<Primitive>> primitives_;
    static constexpr std::size_t kListenersReserved = 4;
    std::vector<BodyListener*> listeners_;
    // The bodies kept from touching this one, a bit per pair slot: a test or a new pair costs one
    // word whatever the number of bodies, and a thousand bodies' sets fit in a few cache lines each.
    std::vector<uint64_t> disabledWith_;
    uint32_t pairSlot_ = kNoPairSlot;
    static constexpr uint32_t kNoPairSlot = 0xFFFFFFFFu;
    uint32_t collisionGroup_ = 0;
    Subspace* subspace_ = nullptr;
    float mass_ = 0.0f;
    float friction_ = kDefaultFriction;
    float elasticity_ = kDefaultElasticity;
    bool pinned_ = false;
    bool removed_ = false;
    bool boundary_ = false;
    bool retired_ = false;
    inline static uint64_t motionSerial_ = 0;
    inline static uint64_t placementSerial_ = 0;
};

} // namespace kit

#pragma once
// Inside the physics kit only: the library-side state behind the kit's classes and the
// conversions between our value types and the library's. Never included above platform/physics.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"

namespace kit {

class EventMonitor;

inline btVector3 ToBt(const qwVector3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline qwVector3 FromBt(const btVector3& v)
{
    return qwVector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const qwQuaternion& q)
{
    return btQuaternion(q.v.x, q.v.y, q.v.z, q.w);
}
inline qwQuaternion FromBt(const btQuaternion& q)
{
    return qwQuaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Transform& t)
{
    return btTransform(ToBt(t.rotation), ToBt(t.position));
}
inline Transform FromBt(const btTransform& t)
{
    return Transform{FromBt(t.getRotation()), FromBt(t.getOrigin())};
}

// What kind of library object a collision object is, kept in its user index; its user pointer is
// the kit body.
enum ObjectRole : int
{
    RoleBody = 1,
    RolePhantom = 2,
};

// Broadphase groups. Dynamic solids meet everything; fixed and pinned solids meet neither each
// other nor themselves; phantoms see every body but a fixed one when they are fixed themselves, so a
// zone keeps seeing a body pinned inside it.
namespace group {
inline constexpr int kDynamic = btBroadphaseProxy::DefaultFilter;
inline constexpr int kFixed = btBroadphaseProxy::StaticFilter;
inline constexpr int kPinned = btBroadphaseProxy::KinematicFilter;
inline constexpr int kFixedPhantom = btBroadphaseProxy::SensorTrigger;
inline constexpr int kMovingPhantom = 64;
inline constexpr int kAll = btBroadphaseProxy::AllFilter;
inline constexpr int kFixedMask = kDynamic | kMovingPhantom;
inline constexpr int kPinnedMask = kDynamic | kFixedPhantom | kMovingPhantom;
inline constexpr int kFixedPhantomMask = kDynamic | kPinned | kMovingPhantom;
} // namespace group

// Shapes built from a geometry, made on first use and shared by every primitive that uses it.
struct ShapeCache
{
    ShapeCache();
    ~ShapeCache();
    std::unique_ptr<btCollisionShape> hull; // convex hull (meshes that move, convex meshes)
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btCollisionShape> concave; // triangle tree, plane or height field
    // Where the library's shape sits in the geometry's own frame (the height field is centred).
    btTransform offset;
};

// The shape a primitive collides with on a body that moves (or not), and where it sits in the
// primitive's frame; null when the primitive has nothing to collide with.
btCollisionShape* ShapeFor(const Primitive& primitive, bool moving, btTransform& offset);

struct PhantomObject
{
    Primitive* primitive = nullptr;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCompoundShape> wrapper;
    btTransform local; // the shape's frame in the body's origin frame
};
// A phantom object's user index 2 is its place in BodyImpl::phantoms.

// A height field of a body and the map from the body's library frame into the field's own frame.
struct FieldFrame
{
    const HeightFieldInteger* field;
    btTransform toField;
    // The field's write count as the last step saw it, and whether it had moved on then.
    uint64_t seenWrites = ~uint64_t(0);
    bool written = true;
};

struct BodyImpl
{
    explicit BodyImpl(RigidBody& owner);
    ~BodyImpl();

    RigidBody* owner;
    btEmptyShape emptyShape;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // The centre-of-mass frame in the origin frame, and the inertia along its axes.
    btTransform principal = btTransform::getIdentity();
    // Its inverse, kept beside it: every pose read needs it.
    btTransform principalInverse = btTransform::getIdentity().inverse();
    // Most bodies' inertia axes are the origin frame's own: their matrix is the library's basis
    // turned over, with no product.
    bool principalTurned = false;
    // The inverse's basis entries p[j][i] for a turned body, each spread over the first three of
    // four lanes at [j * 3 + i], the fourth zero: the matrix's rows are then three products of whole
    // rows, with no entry spread out each read and their fourth lanes zero already.
    alignas(16) float principalTurnLanes[9][4] = {};
    // The inverse's origin, each coordinate spread over four lanes: the matrix's position row is
    // three products of whole rows too.
    alignas(16) float principalOriginLanes[3][4] = {};
    btVector3 inertia{0, 0, 0};
    std::vector<PhantomObject> phantoms;
    std::vector<FieldFrame> fields;
    // The primitive behind each child of the body's own shape (one entry when the shape is the
    // primitive's own). A concave child's contacts name a triangle, not the child: those are found
    // by the child's box in the body's library frame.
    std::vector<Primitive*> childPrimitives;
    std::vector<std::pair<btVector3, btVector3>> childBoxes;
    bool concaveChildren = false;
    // The working list of RigidBody::Rebuild, kept: a body taken out of its world and put back
    // builds its shape again without allocating.
    struct ChildShape
    {
        btCollisionShape* shape;
        btTransform local;
        Primitive* primitive;
    };
    std::vector<ChildShape> buildChildren;
    // When the body joined its subspace, its place in the subspace's body list, and how many event
    // monitors want its contacts.
    uint64_t addOrder = 0;
    size_t subspaceIndex = 0;
    int contactRegistrations = 0;
    // Velocities and centre of mass before the running substep, for contact reports.
    btVector3 preLinear{0, 0, 0};
    btVector3 preAngular{0, 0, 0};
    btVector3 preCenter{0, 0, 0};
    bool inWorld = false;
    bool phantomBody = false;
    bool forcedFixed = false; // holds a plane or a height field
    // Forces added between steps, applied in every substep of the next world step.
    btVector3 pendingForce{0, 0, 0};
    btVector3 pendingTorque{0, 0, 0};
    bool pending = false;
    // Set only while the subspace takes it out together with others.
    bool leaving = false;
    // The origin pose and the library transform it belongs to, kept while the library has not moved
    // the body: a pose the owner gave is returned as given, and one read from the library is worked
    // out once however often it is read (every frame, every node and sound of an object reads it).
    mutable Transform pose;
    mutable btTransform poseStamp;
    mutable bool poseValid = false;
    mutable bool poseGiven = false;
    // The origin pose as a scene node's matrix and the library transform it belongs to, kept the
    // same way: scene nodes, sounds and cables take it without a quaternion between.
    mutable math::Matrix matrix;
    mutable btTransform matrixStamp;
    mutable bool matrixValid = false;

    btTransform OriginTransform() const;
    // Whether the library transform is still the one a kept pose belongs to: bit for bit, which is
    // a few vector compares (a transform that only compares equal is worked out again, to the same
    // result).
    static bool SameStamp(const btTransform& world, const btTransform& stamp)
    {
        static_assert(sizeof(btTransform) % sizeof(uint64_t) == 0);
        constexpr int kWords = int(sizeof(btTransform) / sizeof(uint64_t));
        uint64_t a[kWords], b[kWords], differ = 0;
        std::memcpy(a, &world, sizeof a);
        std::memcpy(b, &stamp, sizeof b);
        for (int i = 0; i < kWords; ++i)
            differ |= a[i] ^ b[i];
        return differ == 0;
    }
    // True while the pose kept is one the owner gave and the library has not moved the body since.
    bool GivenPoseCurrent() const { return poseValid && poseGiven && SameStamp(body->getWorldTransform(), poseStamp); }
    // After the library transform was rewritten for the same origin: a given pose that was current
    // stays the body's, anything else is read again.
    void RestampPose(bool givenWasCurrent);
    // Poses the phantom objects after the body.
    void SyncPhantoms();
    // Takes the body and its phantom objects out of the library world.
    void LeaveWorld(btDiscreteDynamicsWorld& world);
    // Brings the broadphase up to date with poses set between steps.
    void UpdateAabbs(btCollisionWorld& world);
    // The primitive of a library object of the body: a phantom object's own, or the child of the
    // body's shape named by a contact's child index and local point.
    Primitive* PrimitiveOf(const btCollisionObject& object, int childIndex, const btVector3& localPoint) const;
    // Every library object of the body.
    template <class F> void ForEachObject(F&& f)
    {
        f(static_cast<btCollisionObject*>(body.get()));
        for (PhantomObject& p : phantoms)
            f(p.object.get());
    }
};

// The subspace dispatcher's pair callback: phantom pairs of convex pieces are left to the event
// monitor's own overlap test.
void PhantomAwareNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// The subspace broadphase's pair filter: the groups' masks as the library tests them, then the
// kit's disabled pairs and collision groups.
struct PairFilter final : btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

// The library world, keeping each moving body's place in its list of moving bodies (the body's
// user index 3), so that taking a body out costs the same however many the world holds. The list
// changes exactly as the library's own search-and-remove changes it (the last entry takes the
// removed one's place), so the steps stay what they were.
class DynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void addRigidBody(btRigidBody* body) override;
    void addRigidBody(btRigidBody* body, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    // A body asleep lies where it fell asleep: its bounds stand as they were worked out, and it
    // takes no damping and no predicted move (its speeds are nought). Fixed and moved-by-hand
    // objects, phantoms and the bodies that carry height fields (whose samples change under them)
    // are worked out every step as before.
    void updateAabbs() override;
    void predictUnconstraintMotion(btScalar timeStep) override;
    // How many collision objects' bounds the steps worked out.
    uint64_t boundsWorkedOut = 0;

private:
    void NoteIndex(btRigidBody* body);
};

struct SubspaceImpl
{
    explicit SubspaceImpl(Subspace& owner);
    ~SubspaceImpl();

    Subspace* owner;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world;
    float linearRate;
    float angularRate;
    // While a substep runs: its length and start time; forces then act in that substep only.
    bool inSubstep = false;
    float substepLength = 0.0f;
    double substepTime = 0.0;
    std::vector<RigidBody*> pendingBodies;
    // Bodies holding a height field, whose contacts are checked against the live samples.
    std::vector<RigidBody*> fieldBodies;
    uint64_t fieldPointsChecked = 0;
    void TrackFieldBody(RigidBody& body, bool track);
    // Bodies with phantom objects, posed after them every substep: a site of props without any
    // is not walked for them.
    std::vector<RigidBody*> phantomBodies;
    void TrackPhantomBody(RigidBody& body, bool track);
    EventMonitor* eventMonitor = nullptr; // set while the subspace's monitor exists
    // The event monitor's list of a pair's contact manifolds, kept between steps: the library fills
    // it for every pair of a zone with a field or a mesh each step, and a kept list has its room.
    btManifoldArray phantomManifolds;
    uint64_t nextAddOrder = 1;
    PairFilter pairFilter;
    // A body joined a collision group: pairs found before that may now be kept apart, and are
    // dropped in one walk over the pair list before the next step.
    bool pairsToFilter = false;
    void FilterPairs();
};

struct ConstraintImpl
{
    std::unique_ptr<btTypedConstraint> constraint;
    btDiscreteDynamicsWorld* world = nullptr;
    void Attach(btDiscreteDynamicsWorld* w);
    void Detach();
};

} // namespace kit

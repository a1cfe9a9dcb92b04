#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstring>

#include "platform/physics/Internal.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Tuning.h"

namespace kit {

namespace {

Transform CleanTransform(const Transform& t)
{
    Transform out;
    out.rotation = NormalizedOrIdentity(t.rotation);
    out.position = IsFinite(t.position) ? t.position : qwVector3();
    return out;
}

// Four floats as one value: the library's vectors hold four, the fourth unused.
using Float4 = float __attribute__((vector_size(16)));

Float4 Lanes(const btVector3& v)
{
    Float4 out;
    std::memcpy(&out, v.m_floats, sizeof out);
    return out;
}

// The three columns of the rows r0, r1 and r2, their fourth lanes zero.
void Columns(Float4 r0, Float4 r1, Float4 r2, Float4* out)
{
    const Float4 zero{};
    const Float4 xy = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
    const Float4 z = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
    const Float4 lastXY = __builtin_shufflevector(r2, zero, 0, 4, 1, 4);
    const Float4 lastZ = __builtin_shufflevector(r2, zero, 2, 4, 3, 4);
    out[0] = __builtin_shufflevector(xy, lastXY, 0, 1, 4, 5);
    out[1] = __builtin_shufflevector(xy, lastXY, 2, 3, 6, 7);
    out[2] = __builtin_shufflevector(z, lastZ, 0, 1, 4, 5);
}

// m times v as the library's own row products work it out (x and y summed first, then z), the
// three rows at once.
Float4 Times(const btMatrix3x3& m, Float4 v)
{
    Float4 c[3];
    Columns(Lanes(m[0]), Lanes(m[1]), Lanes(m[2]), c);
    return c[0] * v[0] + c[1] * v[1] + c[2] * v[2];
}

// a x b, each lane the library's own difference of products.
Float4 Cross(Float4 a, Float4 b)
{
    return __builtin_shufflevector(a, a, 1, 2, 0, 3) * __builtin_shufflevector(b, b, 2, 0, 1, 3) -
           __builtin_shufflevector(a, a, 2, 0, 1, 3) * __builtin_shufflevector(b, b, 1, 2, 0, 3);
}

// Whether the first three lanes are finite: times zero, a finite lane is a zero and any other is
// not a number.
bool IsFinite3(Float4 v)
{
    using Int4 = int __attribute__((vector_size(16)));
    const Int4 zero = v * 0.0f == Float4{};
    return (zero[0] & zero[1] & zero[2]) != 0;
}

} // namespace

// ---- Primitive ----

namespace {
uint64_t g_nextPrimitiveSerial = 1;
}

Primitive::Primitive(RigidBody& body, const PrimitiveDesc& desc)
    : body_(&body), serial_(g_nextPrimitiveSerial++), kind_(desc.kind), geometry_(desc.geometry),
      local_(CleanTransform(desc.local)), mass_(std::isfinite(desc.mass) && desc.mass > 0.0f ? desc.mass : 0.0f),
      collidable_(desc.collidable), phantom_(desc.phantom)
{
}

void Primitive::SetPhantom(bool phantom)
{
    if (phantom_ == phantom)
        return;
    phantom_ = phantom;
    body_->Rebuild();
}

// ---- Library side ----

BodyImpl::BodyImpl(RigidBody& owner_) : owner(&owner_)
{
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
    info.m_friction = RigidBody::kDefaultFriction;
    info.m_restitution = RigidBody::kDefaultElasticity;
    info.m_linearDamping = tuning::kLinearDamping;
    info.m_angularDamping = tuning::kAngularDamping;
    info.m_linearSleepingThreshold = tuning::kDefaultLinearRate;
    info.m_angularSleepingThreshold = tuning::kDefaultAngularRate;
    body = std::make_unique<btRigidBody>(info);
    body->setUserPointer(&owner_);
    body->setUserIndex(RoleBody);
    body->setContactProcessingThreshold(tuning::kDetectorTolerance);
}

BodyImpl::~BodyImpl() = default;

btTransform BodyImpl::OriginTransform() const
{
    return body->getWorldTransform() * principalInverse;
}

void BodyImpl::RestampPose(bool givenWasCurrent)
{
    // The origin may have moved against an unchanged library transform (a new centre of mass).
    matrixValid = false;
    if (givenWasCurrent)
        poseStamp = body->getWorldTransform();
    else
        poseValid = false;
}

void BodyImpl::SyncPhantoms()
{
    if (phantoms.empty())
        return;
    const btTransform origin = OriginTransform();
    for (PhantomObject& p : phantoms)
        p.object->setWorldTransform(origin * p.local);
}

void BodyImpl::LeaveWorld(btDiscreteDynamicsWorld& world)
{
    if (!inWorld)
        return;
    for (PhantomObject& p : phantoms)
        if (p.object->getBroadphaseHandle())
            world.removeCollisionObject(p.object.get());
    world.removeRigidBody(body.get());
    inWorld = false;
}

void BodyImpl::UpdateAabbs(btCollisionWorld& world)
{
    // Phantom objects of a body out of collisions are not in the world.
    ForEachObject([&](btCollisionObject* o) {
        if (o->getBroadphaseHandle())
            world.updateSingleAabb(o);
    });
}

Primitive* BodyImpl::PrimitiveOf(const btCollisionObject& object, int childIndex, const btVector3& localPoint) const
{
    if (object.getUserIndex() == RolePhantom) {
        const int i = object.getUserIndex2();
        return i >= 0 && size_t(i) < phantoms.size() ? phantoms[size_t(i)].primitive : nullptr;
    }
    if (childPrimitives.empty())
        return nullptr;
    if (!compound)
        return childPrimitives[0];
    if (!concaveChildren)
        return childIndex >= 0 && size_t(childIndex) < childPrimitives.size() ? childPrimitives[size_t(childIndex)]
                                                                              : childPrimitives[0];
    // The smallest child box holding the point (with some slack for the contact's depth).
    constexpr btScalar kSlack = 0.05f;
    Primitive* best = nullptr;
    btScalar bestVolume = 0;
    for (size_t i = 0; i < childBoxes.size(); ++i) {
        const btVector3 lo = childBoxes[i].first - btVector3(kSlack, kSlack, kSlack);
        const btVector3 hi = childBoxes[i].second + btVector3(kSlack, kSlack, kSlack);
        if (localPoint.x() < lo.x() || localPoint.y() < lo.y() || localPoint.z() < lo.z() || localPoint.x() > hi.x() ||
            localPoint.y() > hi.y() || localPoint.z() > hi.z())
            continue;
        const btVector3 size = hi - lo;
        const btScalar volume = size.x() * size.y() * size.z();
        if (!best || volume < bestVolume) {
            bestVolume = volume;
            best = childPrimitives[i];
        }
    }
    return best ? best : childPrimitives[0];
}

namespace {

// Who holds each pair slot, and the slots given back below the last one held (a heap, lowest
// first), which are taken again before new ones. The physics is single-threaded. Never destroyed:
// bodies of static owners go after it would.
struct PairSlots
{
    std::vector<RigidBody*> owners;
    std::vector<uint32_t> free;
};

PairSlots& Slots()
{
    static PairSlots& slots = *new PairSlots;
    return slots;
}

} // namespace

// ---- RigidBody ----

RigidBody::RigidBody() : impl_(std::make_unique<BodyImpl>(*this))
{
    // A new body may take a destroyed one's address.
    NoteMotion();
    // Room for the few listeners a body has at once: a zone listens to whatever passes through it
    // for the length of its callbacks, every step, and that must not reach the heap.
    listeners_.reserve(kListenersReserved);
    ApplyMassToLibrary();
}

RigidBody::~RigidBody()
{
    // Whatever was worked out from poses may name this body: it holds no longer.
    NoteMotion();
    const std::vector<BodyListener*> listeners = std::move(listeners_);
    listeners_.clear();
    for (BodyListener* l : listeners)
        l->OnBodyRemoved(*this);
    ReleasePairSlot();
    if (subspace_)
        subspace_->RemoveBody(*this);
}

void RigidBody::TakeOut()
{
    NoteMotion();
    // One by one from the front, so the list keeps its storage for the body's next life.
    while (!listeners_.empty()) {
        BodyListener* l = listeners_.front();
        listeners_.erase(listeners_.begin());
        l->OnBodyRemoved(*this);
    }
    ReleasePairSlot();
    if (subspace_)
        subspace_->RemoveBody(*this);
}

void RigidBody::ReleasePairSlot()
{
    if (pairSlot_ != kNoPairSlot) {
        PairSlots& slots = Slots();
        for (std::size_t word = 0; word < disabledWith_.size(); ++word)
            for (uint64_t bits = disabledWith_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t other = word * 64 + std::size_t(__builtin_ctzll(bits));
                slots.owners[other]->SetPairBit(pairSlot_, false);
            }
        slots.owners[pairSlot_] = nullptr;
        if (pairSlot_ + 1 == slots.owners.size()) {
            // The last slot goes with the free ones below it: the numbers stay as few as the bodies
            // alive need, and a jobsite built again starts from none.
            while (!slots.owners.empty() && slots.owners.back() == nullptr)
                slots.owners.pop_back();
            const std::size_t end = slots.owners.size();
            slots.free.erase(
                std::remove_if(slots.free.begin(), slots.free.end(), [end](uint32_t slot) { return slot >= end; }),
                slots.free.end());
            std::make_heap(slots.free.begin(), slots.free.end(), std::greater<>());
        } else {
            slots.free.push_back(pairSlot_);
            std::push_heap(slots.free.begin(), slots.free.end(), std::greater<>());
        }
        pairSlot_ = kNoPairSlot;
    }
    disabledWith_.clear();
}

Primitive* RigidBody::AddPrimitive(const PrimitiveDesc& desc)
{
    if (retired_)
        return nullptr;
    primitives_.push_back(std::make_unique<Primitive>(*this, desc));
    Rebuild();
    return primitives_.back().get();
}

void RigidBody::SetPhantom(bool phantom)
{
    if (retired_)
        return;
    bool changed = false;
    for (auto& p : primitives_) {
        changed |= p->phantom_ != phantom;
        p->phantom_ = phantom;
    }
    if (changed)
        Rebuild();
}

bool RigidBody::IsPhantomBody() const
{
    return impl_->phantomBody;
}

float RigidBody::GetPrimitiveMassSum() const
{
    float sum = 0.0f;
    for (const auto& p : primitives_)
        sum += p->mass_;
    return sum;
}

// Rebuilds the library side from the kit state: shapes, phantom objects, mass, flags and
// membership in the subspace's world. The origin pose is kept.
namespace {

// A phantom primitive's own collision object: it reports overlaps and pushes nothing.
PhantomObject MakePhantom(RigidBody& owner, Primitive* primitive, const btTransform& local, btCollisionShape* shape,
                          int index)
{
    PhantomObject po;
    po.primitive = primitive;
    po.local = local;
    po.object = std::make_unique<btCollisionObject>();
    if (local == btTransform::getIdentity()) {
        po.object->setCollisionShape(shape);
    } else {
        po.wrapper = std::make_unique<btCompoundShape>(false, 1);
        po.wrapper->addChildShape(local, shape);
        po.local.setIdentity();
        po.object->setCollisionShape(po.wrapper.get());
    }
    po.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    po.object->setActivationState(DISABLE_DEACTIVATION);
    po.object->setUserPointer(&owner);
    po.object->setUserIndex(RolePhantom);
    po.object->setUserIndex2(index);
    return po;
}

// The body's own shape: none, its one primitive's, or a compound of them all.
void SetOwnShape(BodyImpl& b, const std::vector<BodyImpl::ChildShape>& children)
{
    using Child = BodyImpl::ChildShape;
    b.compound.reset();
    b.childPrimitives.clear();
    b.childBoxes.clear();
    b.concaveChildren = false;
    for (const Child& c : children)
        b.childPrimitives.push_back(c.primitive);
    if (children.empty()) {
        b.body->setCollisionShape(&b.emptyShape);
    } else if (children.size() == 1 && children[0].local == btTransform::getIdentity()) {
        b.body->setCollisionShape(children[0].shape);
    } else {
        b.compound = std::make_unique<btCompoundShape>(children.size() > 8, int(children.size()));
        for (const Child& c : children) {
            b.compound->addChildShape(c.local, c.shape);
            b.concaveChildren |= !c.shape->isConvex();
        }
        if (b.concaveChildren) {
            for (const Child& c : children) {
                btVector3 lo, hi;
                c.shape->getAabb(c.local, lo, hi);
                b.childBoxes.emplace_back(lo, hi);
            }
        }
        b.body->setCollisionShape(b.compound.get());
    }
}

// A body's phantoms never report the body itself or each other.
void IgnoreOwnPhantoms(BodyImpl& b)
{
    for (PhantomObject& p : b.phantoms) {
        p.object->setIgnoreCollisionCheck(b.body.get(), true);
        b.body->setIgnoreCollisionCheck(p.object.get(), true);
        for (PhantomObject& q : b.phantoms)
            if (&p != &q)
                p.object->setIgnoreCollisionCheck(q.object.get(), true);
    }
}

// The collision group and mask the body joins its world with.
std::pair<int, int> WorldGroup(const BodyImpl& b, bool removed)
{
    // A phantom counts a pinned body as movable: only two fixed bodies never meet.
    const bool fixed = b.body->isStaticObject();
    int group = group::kDynamic;
    int mask = group::kAll;
    if (removed) {
        group = 0;
        mask = 0;
    } else if (b.phantomBody) {
        group = fixed ? group::kFixedPhantom : group::kMovingPhantom;
        mask = fixed ? group::kFixedPhantomMask : group::kAll;
    } else if (fixed) {
        group = group::kFixed;
        mask = group::kFixedMask;
    } else if (b.body->isKinematicObject()) {
        group = group::kPinned;
        mask = group::kPinnedMask;
    }
    return {group, mask};
}

} // namespace

void RigidBody::Rebuild()
{
    BodyImpl& b = *impl_;
    btDiscreteDynamicsWorld* world = subspace_ ? &subspace_->GetImpl().world : nullptr;
    const btTransform origin = b.OriginTransform();
    const bool givenPose = b.GivenPoseCurrent();
    if (world)
        b.LeaveWorld(*world);
    // The library compares ignored objects by address only: forget the old phantoms before a new
    // object can take their place.
    for (PhantomObject& p : b.phantoms)
        b.body->setIgnoreCollisionCheck(p.object.get(), false);
    b.phantoms.clear();
    b.fields.clear();

    b.forcedFixed = false;
    bool anySolid = false;
    for (const auto& p : primitives_) {
        if (p->kind_ == KindPlane || dynamic_cast<PlaneGeometry*>(p->GetGeometry()) ||
            dynamic_cast<HeightFieldInteger*>(p->GetGeometry()))
            b.forcedFixed = true;
        anySolid |= p->collidable_ && !p->phantom_;
    }
    // Planes and height fields never move: such a body stays fixed whatever mass it is given.
    if (b.forcedFixed)
        mass_ = 0.0f;
    b.phantomBody = !primitives_.empty() && !anySolid;
    const bool moving = mass_ > 0.0f && !b.forcedFixed;

    // Shapes of the body itself: its solid primitives, or all of them for a phantom body.
    using Child = BodyImpl::ChildShape;
    std::vector<Child>& children = b.buildChildren;
    children.clear();
    const btTransform toPrincipal = b.principal.inverse();
    for (const auto& p : primitives_) {
        if (!p->collidable_)
            continue;
        btTransform offset;
        btCollisionShape* shape = ShapeFor(*p, moving, offset);
        if (!shape)
            continue;
        const btTransform local = ToBt(p->local_) * offset;
        if (auto* field = dynamic_cast<const HeightFieldInteger*>(p->GetGeometry()))
            b.fields.push_back({field, ToBt(p->local_).inverse() * b.principal});
        if (p->phantom_ && !b.phantomBody) {
            b.phantoms.push_back(MakePhantom(*this, p.get(), local, shape, int(b.phantoms.size())));
            continue;
        }
        children.push_back({shape, toPrincipal * local, p.get()});
    }
    SetOwnShape(b, children);
    IgnoreOwnPhantoms(b);
    const btTransform com = origin * b.principal;
    b.body->setWorldTransform(com);
    b.body->setInterpolationWorldTransform(com);
    NoteMotion();
    b.RestampPose(givenPose);
    ApplyMassToLibrary();
    b.SyncPhantoms();
    if (world) {
        const bool fixed = b.body->isStaticObject();
        const auto [group, mask] = WorldGroup(b, removed_);
        world->addRigidBody(b.body.get(), group, mask);
        if (!removed_) {
            for (PhantomObject& p : b.phantoms)
                world->addCollisionObject(p.object.get(), fixed ? group::kFixedPhantom : group::kMovingPhantom,
                                          fixed ? group::kFixedPhantomMask : group::kAll);
        }
        b.inWorld = true;
        subspace_->GetImpl().TrackFieldBody(*this, !b.fields.empty());
        subspace_->GetImpl().TrackPhantomBody(*this, !b.phantoms.empty());
    }
}

// Mass, inertia and the static, kinematic or dynamic state as the library sees them.
void RigidBody::ApplyMassToLibrary()
{
    BodyImpl& b = *impl_;
    btRigidBody& body = *b.body;
    const bool dynamic = mass_ > 0.0f && !b.forcedFixed && !pinned_ && !removed_;
    int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                     btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (dynamic) {
        body.setMassProps(mass_, b.inertia);
    } else {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        if (mass_ > 0.0f && !b.forcedFixed) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
    }
    if (b.phantomBody || removed_)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    body.updateInertiaTensor();
    if (dynamic) {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.0f);
        if (subspace_)
            body.setGravity(ToBt(subspace_->GetGravity()));
    } else if (pinned_ || removed_) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
    }
}

void RigidBody::RecomputeMassProperties()
{
    if (retired_)
        return;
    const float sum = GetPrimitiveMassSum();
    SetMass(sum);
}

void RigidBody::SetMass(float mass)
{
    if (retired_)
        return;
    BodyImpl& b = *impl_;
    if (!std::isfinite(mass) || mass <= 0.0f) {
        mass_ = 0.0f;
        Rebuild();
        return;
    }
    // Centre and inertia from the primitives' shapes, weighted by their masses (equal weights when
    // none has a mass), scaled to the total asked for.
    btCompoundShape temp(false);
    btAlignedObjectArray<btScalar> weights;
    float weightSum = GetPrimitiveMassSum();
    for (const auto& p : primitives_) {
        btTransform offset;
        btCollisionShape* shape = ShapeFor(*p, true, offset);
        if (!shape || !shape->isConvex())
            continue;
        temp.addChildShape(ToBt(p->local_) * offset, shape);
        weights.push_back(weightSum > 0.0f ? p->mass_ : 1.0f);
    }
    btScalar total = 0;
    for (int i = 0; i < weights.size(); ++i)
        total += weights[i];
    if (temp.getNumChildShapes() > 0 && total > 0) {
        btTransform principal;
        btVector3 inertia;
        temp.calculatePrincipalAxisTransform(weights.size() ? &weights[0] : nullptr, principal, inertia);
        const btScalar scale = mass / total;
        b.inertia = inertia * scale;
        if (b.principal != principal) {
            const bool givenPose = b.GivenPoseCurrent();
            const btTransform origin = b.OriginTransform();
            b.principal = principal;
            b.principalInverse = principal.inverse();
            b.principalTurned = !(principal.getBasis() == btMatrix3x3::getIdentity());
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < 3; ++i) {
                    float* lanes = b.principalTurnLanes[j * 3 + i];
                    std::fill(lanes, lanes + 3, b.principalInverse.getBasis()[j][i]);
                    lanes[3] = 0.0f;
                }
                std::fill(std::begin(b.principalOriginLanes[j]), std::end(b.principalOriginLanes[j]),
                          b.principalInverse.getOrigin()[j]);
            }
            b.body->setWorldTransform(origin * principal);
            NoteMotion();
            b.RestampPose(givenPose);
        }
    } else {
        b.inertia = btVector3(mass, mass, mass) * 0.1f;
    }
    for (int i = 0; i < 3; ++i)
        if (!(b.inertia[i] > 0.0f) || !std::isfinite(b.inertia[i]))
            b.inertia[i] = mass * 0.01f;
    mass_ = mass;
    Rebuild();
}

qwVector3 RigidBody::GetCenterOfMassLocal() const
{
    return FromBt(impl_->principal.getOrigin());
}

Matrix3 RigidBody::GetInverseWorldInertia() const
{
    Matrix3 out;
    const btMatrix3x3& m = impl_->body->getInvInertiaTensorWorld();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[r][c];
    return out;
}

Aabb RigidBody::GetAabb() const
{
    btVector3 lo, hi;
    impl_->body->getCollisionShape()->getAabb(impl_->body->getWorldTransform(), lo, hi);
    for (const PhantomObject& p : impl_->phantoms) {
        btVector3 plo, phi;
        p.object->getCollisionShape()->getAabb(p.object->getWorldTransform(), plo, phi);
        lo.setMin(plo);
        hi.setMax(phi);
    }
    return Aabb{FromBt(lo), FromBt(hi)};
}

// ---- Pose ----

Transform RigidBody::GetTransform() const
{
    const BodyImpl& b = *impl_;
    const btTransform& world = b.body->getWorldTransform();
    if (!b.poseValid || !BodyImpl::SameStamp(world, b.poseStamp)) {
        b.pose = FromBt(world * b.principalInverse);
        b.poseStamp = world;
        b.poseValid = true;
        b.poseGiven = false;
    }
    return b.pose;
}

namespace {

// What the library's activation does, without its call for a body that is awake already (its
// sleep countdown starts again): a swinging load is pushed every frame.
void Wake(btRigidBody& body)
{
    if (body.getActivationState() == ACTIVE_TAG)
        body.setDeactivationTime(0.0f);
    else
        body.activate(true);
}

// The origin frame's matrix from the library transform. Row i is where the origin frame's axis i
// points: column i of the library's basis (times the centre of mass's inverse frame, when the axes
// of inertia are turned), four floats at once, every entry of the inverse frame already spread over
// lanes whose fourth is zero, so no row's fourth lane needs clearing. The position is the library's
// own sums in the same order, so it has the same bits as GetTransform's.
void OriginMatrix(const BodyImpl& b, const btTransform& world, math::Matrix& m)
{
    const btMatrix3x3& w = world.getBasis();
    Float4 rows[4];
    Columns(Lanes(w[0]), Lanes(w[1]), Lanes(w[2]), rows);
    const auto lanes = [](const float* from) {
        Float4 out;
        std::memcpy(&out, from, sizeof out);
        return out;
    };
    rows[3] = rows[0] * lanes(b.principalOriginLanes[0]) + rows[1] * lanes(b.principalOriginLanes[1]) +
              rows[2] * lanes(b.principalOriginLanes[2]) + Lanes(world.getOrigin());
    if (b.principalTurned) {
        const Float4 c0 = rows[0], c1 = rows[1], c2 = rows[2];
        for (int i = 0; i < 3; ++i)
            rows[i] = c0 * lanes(b.principalTurnLanes[i]) + c1 * lanes(b.principalTurnLanes[3 + i]) +
                      c2 * lanes(b.principalTurnLanes[6 + i]);
    }
    rows[3][3] = 1.0f;
    std::memcpy(m.m, rows, sizeof rows);
}

} // namespace

const math::Matrix& RigidBody::GetMatrix() const
{
    const BodyImpl& b = *impl_;
    const btTransform& world = b.body->getWorldTransform();
    if (b.matrixValid && BodyImpl::SameStamp(world, b.matrixStamp))
        return b.matrix;
    math::Matrix& m = b.matrix;
    if (b.GivenPoseCurrent()) {
        m = math::RotationQuaternion(ToXyzw(b.pose.rotation));
        math::SetTranslation(m, b.pose.position);
    } else {
        // Moved since it was given, the given pose is never the body's again (as GetTransform finds).
        b.poseGiven = false;
        OriginMatrix(b, world, m);
    }
    b.matrixStamp = world;
    b.matrixValid = true;
    return m;
}

const math::Matrix& RigidBody::WakeAndGetMatrix()
{
    BodyImpl& b = *impl_;
    btRigidBody& body = *b.body;
    if (retired_ || body.isStaticOrKinematicObject() || b.poseGiven) {
        SetActive(true);
        return GetMatrix();
    }
    Wake(body);
    // Worked out again without comparing with the matrix kept: an awake body moves with every step,
    // and the result has GetMatrix's bits. Read once into a copy, which is then both the source and
    // the stamp.
    const btTransform world = body.getWorldTransform();
    OriginMatrix(b, world, b.matrix);
    b.matrixStamp = world;
    b.matrixValid = true;
    return b.matrix;
}

void RigidBody::SetTransform(const qwVector3& position, const qwQuaternion& rotation)
{
    if (retired_ || !IsFinite(position))
        return;
    BodyImpl& b = *impl_;
    Transform pose{NormalizedOrIdentity(rotation), position};
    const btTransform com = ToBt(pose) * b.principal;
    b.body->setWorldTransform(com);
    b.body->setInterpolationWorldTransform(com);
    NoteMotion();
    b.pose = pose;
    b.poseStamp = com;
    b.poseValid = true;
    b.poseGiven = true;
    b.matrixValid = false;
    b.SyncPhantoms();
    if (b.inWorld) {
        if (!b.body->isStaticOrKinematicObject())
            b.body->activate(true);
        b.UpdateAabbs(subspace_->GetImpl().world);
    }
}

void RigidBody::SetPosition(const qwVector3& position)
{
    SetTransform(position, GetRotation());
}
void RigidBody::SetRotation(const qwQuaternion& rotation)
{
    SetTransform(GetPosition(), rotation);
}

qwVector3 RigidBody::GetLinearVelocity() const
{
    return FromBt(impl_->body->getLinearVelocity());
}
qwVector3 RigidBody::GetAngularVelocity() const
{
    return FromBt(impl_->body->getAngularVelocity());
}

void RigidBody::SetLinearVelocity(const qwVector3& v)
{
    if (retired_ || !IsFinite(v) || impl_->body->isStaticOrKinematicObject())
        return;
    impl_->body->setLinearVelocity(ToBt(v));
    impl_->body->activate(true);
}

void RigidBody::SetAngularVelocity(const qwVector3& w)
{
    if (retired_ || !IsFinite(w) || impl_->body->isStaticOrKinematicObject())
        return;
    impl_->body->setAngularVelocity(ToBt(w));
    impl_->body->activate(true);
}

qwVector3 RigidBody::GetVelocityAtPoint(const qwVector3& worldPoint) const
{
    const btRigidBody& body = *impl_->body;
    return FromBt(body.getVelocityInLocalPoint(ToBt(worldPoint) - body.getCenterOfMassPosition()));
}

// ---- Impulses and forces ----

namespace {

// A force added between steps, kept for every substep of the next world step. Inline: a body
// braked every frame pays no call for it.
[[gnu::always_inline]] inline void KeepForce(RigidBody* self, BodyImpl& b, SubspaceImpl& s, const btVector3& force)
{
    b.pendingForce += force;
    if (!b.pending) {
        b.pending = true;
        s.pendingBodies.push_back(self);
    }
}

// A force (and a turning moment, when there is one) for the running substep, or kept for every
// substep of the next world step.
void AddForce(RigidBody* self, BodyImpl& b, SubspaceImpl& s, const btVector3& force, const btVector3* torque)
{
    Wake(*b.body);
    if (s.inSubstep) {
        b.body->applyCentralForce(force);
        if (torque)
            b.body->applyTorque(*torque);
        return;
    }
    KeepForce(self, b, s, force);
    if (torque)
        b.pendingTorque += *torque;
}

} // namespace

void RigidBody::ApplyLinearImpulse(const qwVector3& impulse)
{
    if (retired_ || !IsFinite(impulse) || impl_->body->isStaticOrKinematicObject())
        return;
    Wake(*impl_->body);
    impl_->body->applyCentralImpulse(ToBt(impulse));
}

void RigidBody::ApplyAngularImpulse(const qwVector3& impulse)
{
    if (retired_ || !IsFinite(impulse) || impl_->body->isStaticOrKinematicObject())
        return;
    Wake(*impl_->body);
    impl_->body->applyTorqueImpulse(ToBt(impulse));
}

void RigidBody::ApplyImpulseAtPoint(const qwVector3& impulse, const qwVector3& worldPoint)
{
    if (retired_ || !IsFinite(impulse) || !IsFinite(worldPoint) || impl_->body->isStaticOrKinematicObject())
        return;
    Wake(*impl_->body);
    impl_->body->applyImpulse(ToBt(impulse), ToBt(worldPoint) - impl_->body->getCenterOfMassPosition());
}

void RigidBody::ApplyForce(const qwVector3& force)
{
    // At the centre of mass: no turning moment.
    if (retired_ || !IsFinite(force) || !subspace_ || impl_->body->isStaticOrKinematicObject())
        return;
    AddForce(this, *impl_, subspace_->GetImpl(), ToBt(force), nullptr);
}

namespace {

// Damp's impulse and force against the reference's velocity at its point.
void DampAgainst(RigidBody& self, Float4 reference)
{
    BodyImpl& b = self.GetImpl();
    btRigidBody& body = *b.body;
    if (self.IsRetired() || body.isStaticOrKinematicObject())
        return;
    // The velocity the force is worked out from: the turn's impulse leaves it as it was.
    const Float4 force = (Lanes(body.getLinearVelocity()) - reference) * -self.GetMass();
    Subspace* subspace = self.GetSubspace();
    const bool push = subspace && IsFinite3(force);
    const bool turn = IsFinite3(Lanes(body.getAngularVelocity()));
    if (!turn && !push)
        return;
    Wake(body);
    // The turn stops first.
    if (turn)
        body.applyTorqueImpulse(-body.getAngularVelocity());
    if (!push)
        return;
    const btVector3 f(force[0], force[1], force[2]);
    SubspaceImpl& s = subspace->GetImpl();
    if (s.inSubstep)
        body.applyCentralForce(f);
    else
        KeepForce(&self, b, s, f);
}

} // namespace

void RigidBody::Damp(const RigidBody* reference, const qwVector3& pointInReference)
{
    // The point's offset from the reference's centre of mass and its velocity, four floats at once
    // in the library's own order of sums.
    Float4 velocity{};
    if (reference) {
        const BodyImpl& r = *reference->impl_;
        const Float4 point{pointInReference.x, pointInReference.y, pointInReference.z, 0.0f};
        const Float4 inCentre = Times(r.principalInverse.getBasis(), point) + Lanes(r.principalInverse.getOrigin());
        const Float4 offset = Times(r.body->getWorldTransform().getBasis(), inCentre);
        velocity = Lanes(r.body->getLinearVelocity()) + Cross(Lanes(r.body->getAngularVelocity()), offset);
    }
    DampAgainst(*this, velocity);
}

void RigidBody::DampAtWorldPoint(const RigidBody& reference, const qwVector3& worldPoint)
{
    // The library's getVelocityInLocalPoint at the point's offset from the centre of mass.
    const btRigidBody& r = *reference.impl_->body;
    const Float4 offset = Float4{worldPoint.x, worldPoint.y, worldPoint.z, 0.0f} - Lanes(r.getCenterOfMassPosition());
    DampAgainst(*this, Lanes(r.getLinearVelocity()) + Cross(Lanes(r.getAngularVelocity()), offset));
}

void RigidBody::ApplyForceAtPoint(const qwVector3& force, const qwVector3& worldPoint)
{
    if (retired_ || !IsFinite(force) || !IsFinite(worldPoint) || !subspace_ || impl_->body->isStaticOrKinematicObject())
        return;
    BodyImpl& b = *impl_;
    const btVector3 f = ToBt(force);
    const btVector3 torque = (ToBt(worldPoint) - b.body->getCenterOfMassPosition()).cross(f);
    AddForce(this, b, subspace_->GetImpl(), f, &torque);
}

void RigidBody::ApplyTorque(const qwVector3& torque)
{
    if (retired_ || !IsFinite(torque) || !subspace_ || impl_->body->isStaticOrKinematicObject())
        return;
    BodyImpl& b = *impl_;
    Wake(*b.body);
    SubspaceImpl& s = subspace_->GetImpl();
    if (s.inSubstep) {
        b.body->applyTorque(ToBt(torque));
        return;
    }
    b.pendingTorque += ToBt(torque);
    if (!b.pending) {
        b.pending = true;
        s.pendingBodies.push_back(this);
    }
}

// ---- Material and states ----

void RigidBody::SetFriction(float friction)
{
    if (retired_ || !std::isfinite(friction))
        return;
    friction_ = friction;
    impl_->body->setFriction(friction);
}

void RigidBody::SetElasticity(float elasticity)
{
    if (retired_ || !std::isfinite(elasticity))
        return;
    elasticity_ = elasticity;
    impl_->body->setRestitution(elasticity);
}

void RigidBody::SetPinned(bool pinned)
{
    if (retired_ || pinned_ == pinned)
        return;
    pinned_ = pinned;
    BodyImpl& b = *impl_;
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    b.pendingForce.setZero();
    b.pendingTorque.setZero();
    Rebuild();
}

void RigidBody::SetActive(bool active)
{
    if (retired_)
        return;
    btRigidBody& body = *impl_->body;
    if (body.isStaticOrKinematicObject())
        return;
    if (active) {
        // An object wakes its bodies every frame.
        Wake(body);
    } else {
        body.setActivationState(ISLAND_SLEEPING);
        // Put to sleep wherever it is: a probe taken before no longer holds.
        NoteMotion();
    }
}

RestProbe RigidBody::GetRestProbe() const
{
    const btRigidBody& body = *impl_->body;
    if (retired_ || body.isStaticOrKinematicObject() || body.getActivationState() != ISLAND_SLEEPING)
        return {};
    return {&body, placementSerial_};
}

bool RigidBody::StillResting(const RestProbe& probe)
{
    return probe.body && probe.placement == placementSerial_ &&
           static_cast<const btCollisionObject*>(probe.body)->getActivationState() == ISLAND_SLEEPING;
}

bool RigidBody::IsActive() const
{
    return !impl_->body->isStaticOrKinematicObject() && impl_->body->isActive();
}

void RigidBody::SetRemovedFromCollisions(bool removed)
{
    if (retired_ || removed_ == removed)
        return;
    removed_ = removed;
    Rebuild();
}

void RigidBody::AddListener(BodyListener* listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void RigidBody::RemoveListener(BodyListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void RigidBody::DisableCollisionsWith(RigidBody& other)
{
    if (retired_ || other.retired_ || &other == this || IsCollisionDisabledWith(other))
        return;
    SetPairBit(other.PairSlot(), true);
    other.SetPairBit(PairSlot(), true);
    // The broadphase filter keeps the pair from being found again; a pair the library already found
    // must go, or its contacts would be solved once more. Only that pair: cleaning every pair of
    // the body would cost the whole pair list per call.
    if (!impl_->inWorld || !other.impl_->inWorld || subspace_ != other.subspace_)
        return;
    SubspaceImpl& s = subspace_->GetImpl();
    btOverlappingPairCache& cache = *s.world.getPairCache();
    impl_->ForEachObject([&](btCollisionObject* oa) {
        other.impl_->ForEachObject([&](btCollisionObject* ob) {
            btBroadphaseProxy* pa = oa->getBroadphaseHandle();
            btBroadphaseProxy* pb = ob->getBroadphaseHandle();
            if (pa && pb && cache.findPair(pa, pb))
                cache.removeOverlappingPair(pa, pb, &s.dispatcher);
        });
    });
}

bool RigidBody::IsCollisionDisabledWith(const RigidBody& other) const
{
    if (collisionGroup_ != 0 && collisionGroup_ == other.collisionGroup_)
        return true;
    const uint32_t slot = other.pairSlot_;
    if (slot == kNoPairSlot || slot / 64 >= disabledWith_.size())
        return false;
    return (disabledWith_[slot / 64] >> (slot % 64)) & 1u;
}

void RigidBody::SetCollisionGroup(uint32_t group)
{
    if (retired_ || collisionGroup_ == group)
        return;
    collisionGroup_ = group;
    if (group != 0 && impl_->inWorld && subspace_)
        subspace_->GetImpl().pairsToFilter = true;
}

std::size_t RigidBody::GetPairSlotCount()
{
    return Slots().owners.size();
}

uint32_t RigidBody::PairSlot()
{
    if (pairSlot_ != kNoPairSlot)
        return pairSlot_;
    PairSlots& slots = Slots();
    if (slots.free.empty()) {
        pairSlot_ = uint32_t(slots.owners.size());
        slots.owners.push_back(this);
    } else {
        // The lowest free slot: the pair sets stay as short as the bodies alive allow.
        std::pop_heap(slots.free.begin(), slots.free.end(), std::greater<>());
        pairSlot_ = slots.free.back();
        slots.free.pop_back();
        slots.owners[pairSlot_] = this;
    }
    return pairSlot_;
}

void RigidBody::SetPairBit(uint32_t slot, bool on)
{
    const std::size_t word = slot / 64;
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (on) {
        if (word >= disabledWith_.size())
            disabledWith_.resize(word + 1, 0);
        disabledWith_[word] |= bit;
    } else if (word < disabledWith_.size()) {
        disabledWith_[word] &= ~bit;
    }
}

void RigidBody::Refresh()
{
    BodyImpl& b = *impl_;
    if (!b.inWorld)
        return;
    b.SyncPhantoms();
    b.UpdateAabbs(subspace_->GetImpl().world);
}

} // namespace kit

#include "platform/physics/Subspace.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Action.h"
#include "platform/physics/Events.h"
#include "platform/physics/Internal.h"
#include "platform/physics/Tuning.h"

namespace kit {

namespace {

// A contact on a height field farther than this from the field's current surface is stale.
constexpr float kFieldContactTolerance = 0.002f;

// The library keeps contact points on a fixed body as long as that body does not move, but a
// height field's samples change under it (digging). Points that no longer lie on the surface are
// dropped, and the body that rested on them wakes up. A body asleep on a field that was not
// written since the last step lies where it lay, on the ground it lay on: its points are not looked
// at, so a site of resting props costs no height lookups a step.
void DropStaleFieldContacts(SubspaceImpl& s)
{
    bool anyWritten = false;
    for (RigidBody* body : s.fieldBodies)
        for (FieldFrame& f : body->GetImpl().fields)
            anyWritten = (f.written = f.field->WrittenSince(f.seenWrites)) || anyWritten;
    for (int m = 0; m < s.dispatcher.getNumManifolds(); ++m) {
        btPersistentManifold* manifold = s.dispatcher.getManifoldByIndexInternal(m);
        // Neither side awake and no field written: nothing on either side to look at.
        if (!anyWritten && !manifold->getBody0()->isActive() && !manifold->getBody1()->isActive())
            continue;
        for (int side = 0; side < 2; ++side) {
            const btCollisionObject* object = side == 0 ? manifold->getBody0() : manifold->getBody1();
            if (object->getUserIndex() != RoleBody)
                continue;
            const auto& fields = static_cast<const RigidBody*>(object->getUserPointer())->GetImpl().fields;
            if (fields.empty())
                continue;
            const btCollisionObject* resting = side == 0 ? manifold->getBody1() : manifold->getBody0();
            if (!resting->isActive() &&
                std::none_of(fields.begin(), fields.end(), [](const FieldFrame& f) { return f.written; }))
                continue;
            bool dropped = false;
            s.fieldPointsChecked += uint64_t(manifold->getNumContacts());
            for (int i = manifold->getNumContacts() - 1; i >= 0; --i) {
                const btManifoldPoint& point = manifold->getContactPoint(i);
                const btVector3& local = side == 0 ? point.m_localPointA : point.m_localPointB;
                for (const FieldFrame& f : fields) {
                    const btVector3 p = f.toField * local;
                    const qwVector3& e = f.field->GetExtent();
                    if (p.x() < 0 || p.z() < 0 || p.x() > e.x || p.z() > e.z)
                        continue;
                    if (std::fabs(p.y() - f.field->GetHeight(p.x(), p.z())) > kFieldContactTolerance) {
                        manifold->removeContactPoint(i);
                        dropped = true;
                        break;
                    }
                }
            }
            if (dropped) {
                const btCollisionObject* other = side == 0 ? manifold->getBody1() : manifold->getBody0();
                const_cast<btCollisionObject*>(other)->activate(true);
            }
        }
    }
}

// Runs inside every library step, before it integrates: the substep's actions, then the forces
// added between steps.
void PreTick(btDynamicsWorld* world, btScalar dt)
{
    auto* impl = static_cast<SubspaceImpl*>(world->getWorldUserInfo());
    Subspace& subspace = *impl->owner;
    if (impl->eventMonitor)
        impl->eventMonitor->BeforeSubstep();
    if (!impl->fieldBodies.empty())
        DropStaleFieldContacts(*impl);
    // An action may take itself (or another) out while running; walk by position and recheck.
    const std::vector<Action*>& actions = subspace.GetActions();
    for (size_t i = 0; i < actions.size(); ++i)
        actions[i]->Apply(impl->substepLength, impl->substepTime);
    for (RigidBody* body : impl->pendingBodies) {
        BodyImpl& b = body->GetImpl();
        if (b.body->isStaticOrKinematicObject())
            continue;
        b.body->applyCentralForce(b.pendingForce);
        b.body->applyTorque(b.pendingTorque);
    }
}

// What the world's edge needs of the body's owner, found in one walk over the subspace's bodies:
// the centre of mass of every moving body the owner holds, and its heaviest moving body, the one
// that takes the push down on the owner's behalf. A light part hung on joints (a bucket of a few
// hundred kilograms on its arm) given that push is flung down at tens of metres a second, and the
// arm's joints throw the machine about. Without an owner, both are the body's own.
struct OwnerMass
{
    btVector3 centre;
    btRigidBody* heaviest;
};

OwnerMass FindOwnerMass(const Subspace& subspace, btRigidBody& body)
{
    const void* owner = static_cast<const RigidBody*>(body.getUserPointer())->GetOwner();
    if (!owner)
        return {body.getCenterOfMassPosition(), &body};
    btVector3 sum(0, 0, 0);
    btScalar mass = 0;
    btRigidBody* heaviest = &body;
    for (const RigidBody* member : subspace.GetBodies()) {
        if (member->GetOwner() != owner)
            continue;
        btRigidBody& b = *member->GetImpl().body;
        if (b.getInvMass() > 0) {
            sum += b.getCenterOfMassPosition() / b.getInvMass();
            mass += 1 / b.getInvMass();
            if (!member->IsBoundary() && b.getInvMass() < heaviest->getInvMass())
                heaviest = &b;
        }
    }
    return {mass > 0 ? sum / mass : body.getCenterOfMassPosition(), heaviest};
}

bool Finite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// A machine pressed against a boundary takes no speed away from it: the blow is spent, not given
// back. Its parts are held to one another by joints that give a little under a hard blow and
// spring back, which would throw it metres back off the world's edge, and a machine thrown back at
// full throttle brakes so hard that it rears. Its drive still takes it away once it no longer
// presses on the boundary.
void StopRebound(const Subspace& subspace, btRigidBody& pushed, const btVector3& out)
{
    const void* owner = static_cast<const RigidBody*>(pushed.getUserPointer())->GetOwner();
    auto stop = [&out](btRigidBody& body) {
        const btVector3 v = body.getLinearVelocity();
        const btScalar away = v.dot(out);
        if (away > 0 && std::isfinite(away))
            body.setLinearVelocity(v - out * away);
    };
    if (!owner) {
        stop(pushed);
        return;
    }
    for (const RigidBody* member : subspace.GetBodies())
        if (member->GetOwner() == owner && !member->IsBoundary() && member->GetImpl().body->getInvMass() > 0)
            stop(*member->GetImpl().body);
}

// After each substep's solve: a contact where a boundary pushed on a body above its owner's centre
// of mass also pushes the owner down, under the contact point, by as much as cancels the push's
// turn about the centre of mass, so the world's edge stops a machine that runs into it as if square
// through its centre of mass: a raised bucket's blow no longer stands the machine on its back
// wheels, nor a high side's tips it over. Given apart from the contact's own push, square to the
// boundary's face, so nothing can slide into the boundary along it; a contact at or below the
// centre of mass is left as it is.
//
// The push down changes the heaviest body's speed by at most kBoundaryMostDownSpeed a substep,
// however hard the blow: the solver's push out of a deep overlap (a machine standing across an
// edge line) runs to over a hundred tonne-metres a second, and given whole it threw the machine
// into numbers that are no numbers.
void PushOffBoundariesDown(SubspaceImpl& s, const btVector3& down)
{
    const btScalar most = btTan(tuning::kBoundaryMostLean);
    for (int m = 0; m < s.dispatcher.getNumManifolds(); ++m) {
        btPersistentManifold* manifold = s.dispatcher.getManifoldByIndexInternal(m);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a->getUserIndex() != RoleBody || b->getUserIndex() != RoleBody)
            continue;
        const bool aBoundary = static_cast<const RigidBody*>(a->getUserPointer())->IsBoundary();
        const bool bBoundary = static_cast<const RigidBody*>(b->getUserPointer())->IsBoundary();
        if (aBoundary == bBoundary)
            continue;
        btRigidBody* pushed = btRigidBody::upcast(const_cast<btCollisionObject*>(aBoundary ? b : a));
        if (!pushed || pushed->isStaticOrKinematicObject() || manifold->getNumContacts() == 0)
            continue;
        const OwnerMass ownerMass = FindOwnerMass(*s.owner, *pushed);
        const btVector3& centre = ownerMass.centre;
        btVector3 pressed(0, 0, 0);
        btScalar total = 0;        // the push down, summed over the contacts
        btVector3 moment(0, 0, 0); // the contact points weighted by their push down
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (!(point.m_appliedImpulse > 0) || !std::isfinite(point.m_appliedImpulse))
                continue;
            // The library's normal points from the second body towards the first; turned to point
            // out of the boundary and laid flat. A contact on the boundary's top or underside
            // pushes up or down already.
            btVector3 out = point.m_normalWorldOnB * (bBoundary ? btScalar(1) : btScalar(-1));
            out -= down * out.dot(down);
            if (!(out.length() >= tuning::kBoundarySide))
                continue;
            out.normalize();
            pressed += out;
            const btVector3& at = aBoundary ? point.getPositionWorldOnB() : point.getPositionWorldOnA();
            const btVector3 arm = at - centre;
            const btScalar above = -arm.dot(down);
            const btScalar ahead = std::max(-arm.dot(out), tuning::kBoundaryLeastReach);
            if (!(above > 0) || !Finite(arm))
                continue;
            const btScalar push = point.m_appliedImpulse * std::min(above / ahead, most);
            total += push;
            moment += at * push;
        }
        btRigidBody& heaviest = *ownerMass.heaviest;
        if (total > 0 && std::isfinite(total) && heaviest.getInvMass() > 0) {
            const btVector3 at = moment / total;
            const btScalar push = std::min(total, tuning::kBoundaryMostDownSpeed / heaviest.getInvMass());
            const btVector3 impulse = down * push;
            const btVector3 from = at - heaviest.getCenterOfMassPosition();
            if (Finite(impulse) && Finite(from))
                heaviest.applyImpulse(impulse, from);
        }
        // Contacts pushing opposite ways (a body standing across the boundary) leave no way out.
        const btScalar agreed = pressed.length();
        if (agreed > 0 && std::isfinite(agreed))
            StopRebound(*s.owner, *pushed, pressed / agreed);
    }
}

} // namespace

SubspaceImpl::SubspaceImpl(Subspace& owner_)
    : owner(&owner_), dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration),
      linearRate(tuning::kDefaultLinearRate), angularRate(tuning::kDefaultAngularRate)
{
    btContactSolverInfo& info = world.getSolverInfo();
    info.m_numIterations = tuning::kSolverIterations;
    info.m_erp = tuning::kErp;
    info.m_erp2 = tuning::kSplitImpulseErp;
    info.m_globalCfm = tuning::kCfm;
    info.m_splitImpulse = 1;
    info.m_splitImpulsePenetrationThreshold = tuning::kSplitImpulsePenetrationThreshold;
    info.m_linearSlop = tuning::kLinearSlop;
    info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
    world.getPairCache()->setOverlapFilterCallback(&pairFilter);
    world.setInternalTickCallback(&PreTick, this, true);
    dispatcher.setNearCallback(&PhantomAwareNearCallback);
    world.setForceUpdateAllAabbs(true);
}

SubspaceImpl::~SubspaceImpl() = default;

namespace {

const RigidBody* KitBodyOf(const btBroadphaseProxy& proxy)
{
    const auto& object = *static_cast<const btCollisionObject*>(proxy.m_clientObject);
    const int role = object.getUserIndex();
    return role == RoleBody || role == RolePhantom ? static_cast<const RigidBody*>(object.getUserPointer()) : nullptr;
}

} // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const
{
    if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
        (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
        return false;
    const RigidBody* a = KitBodyOf(*proxy0);
    const RigidBody* b = KitBodyOf(*proxy1);
    // A body and its own phantoms are kept apart by the library's own ignore lists.
    return !a || !b || a == b || !a->IsCollisionDisabledWith(*b);
}

void SubspaceImpl::FilterPairs()
{
    pairsToFilter = false;
    struct Drop final : btOverlapCallback
    {
        const PairFilter* filter;
        bool processOverlap(btBroadphasePair& pair) override
        {
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } drop;
    drop.filter = &pairFilter;
    world.getPairCache()->processAllOverlappingPairs(&drop, &dispatcher);
}

namespace {

void Track(std::vector<RigidBody*>& list, RigidBody& body, bool track)
{
    auto it = std::find(list.begin(), list.end(), &body);
    if (track && it == list.end())
        list.push_back(&body);
    else if (!track && it != list.end())
        list.erase(it);
}

} // namespace

void SubspaceImpl::TrackFieldBody(RigidBody& body, bool track)
{
    Track(fieldBodies, body, track);
}

void SubspaceImpl::TrackPhantomBody(RigidBody& body, bool track)
{
    Track(phantomBodies, body, track);
}

void DynamicsWorld::NoteIndex(btRigidBody* body)
{
    const int last = m_nonStaticRigidBodies.size() - 1;
    body->setUserIndex3(last >= 0 && m_nonStaticRigidBodies[last] == body ? last : -1);
}

void DynamicsWorld::updateAabbs()
{
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* object = m_collisionObjects[i];
        if (object->isActive() || object->isStaticOrKinematicObject()) {
            updateSingleAabb(object);
            ++boundsWorkedOut;
        }
    }
    if (const auto* s = static_cast<const SubspaceImpl*>(getWorldUserInfo()))
        for (RigidBody* body : s->fieldBodies) {
            btRigidBody* b = body->GetImpl().body.get();
            if (!b->isActive() && !b->isStaticOrKinematicObject() && b->getBroadphaseHandle()) {
                updateSingleAabb(b);
                ++boundsWorkedOut;
            }
        }
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep)
{
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive())
            continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void DynamicsWorld::addRigidBody(btRigidBody* body)
{
    btDiscreteDynamicsWorld::addRigidBody(body);
    NoteIndex(body);
}

void DynamicsWorld::addRigidBody(btRigidBody* body, int group, int mask)
{
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
    NoteIndex(body);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body)
{
    const int i = body->getUserIndex3();
    const int last = m_nonStaticRigidBodies.size() - 1;
    // A body that was fixed when it came in never entered the list: the library would search the
    // whole list of moving bodies for it.
    if (i == -1) {
        btCollisionWorld::removeCollisionObject(body);
        return;
    }
    if (i < 0 || i > last || m_nonStaticRigidBodies[i] != body) {
        btDiscreteDynamicsWorld::removeRigidBody(body);
        return;
    }
    m_nonStaticRigidBodies.swap(i, last);
    m_nonStaticRigidBodies.pop_back();
    if (i < last)
        m_nonStaticRigidBodies[i]->setUserIndex3(i);
    body->setUserIndex3(-1);
    btCollisionWorld::removeCollisionObject(body);
}

Subspace::Subspace() : impl_(std::make_unique<SubspaceImpl>(*this))
{
    impl_->world.setGravity(ToBt(gravity_));
}

Subspace::~Subspace()
{
    // Actions first: a constraint group takes its constraints out of the library world here.
    for (Action* a : std::vector<Action*>(actions_)) {
        a->subspace_ = nullptr;
        a->OnSubspaceChanged(this);
    }
    actions_.clear();
    for (StepAction* a : stepActions_)
        a->subspace_ = nullptr;
    stepActions_.clear();
    // Bodies that outlive their world are retired: their owners may still delete them.
    for (RigidBody* body : bodies_) {
        BodyImpl& b = body->GetImpl();
        b.LeaveWorld(impl_->world);
        b.pending = false;
        body->subspace_ = nullptr;
        body->retired_ = true;
    }
    bodies_.clear();
    // Whatever was worked out from the retired bodies' poses holds no longer.
    RigidBody::NoteMotion();
}

void Subspace::SetGravity(const qwVector3& gravity)
{
    if (!IsFinite(gravity))
        return;
    gravity_ = gravity;
    impl_->world.setGravity(ToBt(gravity));
    for (RigidBody* body : bodies_)
        if (!body->GetImpl().body->isStaticOrKinematicObject())
            body->GetImpl().body->activate(true);
}

void Subspace::SetDefaultRates(float linear, float angular)
{
    if (!IsFinite(linear) || !IsFinite(angular))
        return;
    impl_->linearRate = linear;
    impl_->angularRate = angular;
}

void Subspace::SetResolverKind(int) {}

bool Subspace::AddBody(RigidBody& body)
{
    if (body.subspace_ || body.retired_)
        return false;
    body.subspace_ = this;
    body.GetImpl().subspaceIndex = bodies_.size();
    bodies_.push_back(&body);
    body.GetImpl().addOrder = impl_->nextAddOrder++;
    body.GetImpl().body->setSleepingThresholds(impl_->linearRate, impl_->angularRate);
    body.Rebuild();
    return true;
}

void Subspace::RemoveBody(RigidBody& body)
{
    if (body.subspace_ != this)
        return;
    if (impl_->eventMonitor)
        impl_->eventMonitor->OnBodyLeaving(body);
    Leave(body);
}

void Subspace::RemoveBodies(const std::vector<RigidBody*>& bodies)
{
    // The leaving bodies are marked, so each pair or event asks its own bodies whether they leave.
    bool any = false;
    for (RigidBody* body : bodies)
        if (body && body->subspace_ == this)
            any = body->GetImpl().leaving = true;
    if (!any)
        return;
    if (impl_->eventMonitor)
        impl_->eventMonitor->OnMarkedBodiesLeaving();
    // Every pair of a leaving body goes in one walk (with its contact points); the library would
    // walk all pairs twice for each of its objects leaving, so it is handed an empty pair cache
    // while they go, and has nothing left to find in the real one anyway.
    struct Drop final : btOverlapCallback
    {
        static bool Leaving(const btBroadphaseProxy& proxy)
        {
            const RigidBody* body = KitBodyOf(proxy);
            return body && body->GetImpl().leaving;
        }
        bool processOverlap(btBroadphasePair& pair) override
        {
            return Leaving(*pair.m_pProxy0) || Leaving(*pair.m_pProxy1);
        }
    } drop;
    btOverlappingPairCache* pairs = impl_->broadphase.m_paircache;
    pairs->processAllOverlappingPairs(&drop, &impl_->dispatcher);
    // Holds no pairs: the leaving bodies find none to remove while they go.
    static btNullPairCache none;
    impl_->broadphase.m_paircache = &none;
    for (RigidBody* body : bodies)
        if (body && body->GetImpl().leaving) {
            body->GetImpl().leaving = false;
            Leave(*body);
        }
    impl_->broadphase.m_paircache = pairs;
}

void Subspace::Leave(RigidBody& body)
{
    BodyImpl& b = body.GetImpl();
    b.LeaveWorld(impl_->world);
    if (b.pending) {
        b.pending = false;
        b.pendingForce.setZero();
        b.pendingTorque.setZero();
        auto& pending = impl_->pendingBodies;
        pending.erase(std::remove(pending.begin(), pending.end(), &body), pending.end());
    }
    impl_->TrackFieldBody(body, false);
    impl_->TrackPhantomBody(body, false);
    // The last body takes the leaving one's place: the same for the same sequence of adds and
    // removes, and no walk over a jobsite's thousands of bodies for each one that goes.
    const size_t i = b.subspaceIndex;
    if (i < bodies_.size() && bodies_[i] == &body) {
        bodies_[i] = bodies_.back();
        bodies_[i]->GetImpl().subspaceIndex = i;
        bodies_.pop_back();
    }
    body.subspace_ = nullptr;
}

uint64_t Subspace::GetBoundsWorkedOut() const
{
    return impl_->world.boundsWorkedOut;
}

uint64_t Subspace::GetFieldPointsChecked() const
{
    return impl_->fieldPointsChecked;
}

void Subspace::AddAction(Action& action)
{
    if (action.subspace_)
        return;
    action.subspace_ = this;
    actions_.push_back(&action);
    action.OnSubspaceChanged(nullptr);
}

void Subspace::RemoveAction(Action& action)
{
    if (action.subspace_ != this)
        return;
    actions_.erase(std::remove(actions_.begin(), actions_.end(), &action), actions_.end());
    action.subspace_ = nullptr;
    action.OnSubspaceChanged(this);
}

void Subspace::AddStepAction(StepAction& action)
{
    if (action.subspace_)
        return;
    action.subspace_ = this;
    stepActions_.push_back(&action);
}

void Subspace::RemoveStepAction(StepAction& action)
{
    if (action.subspace_ != this)
        return;
    stepActions_.erase(std::remove(stepActions_.begin(), stepActions_.end(), &action), stepActions_.end());
    action.subspace_ = nullptr;
}

int Subspace::AddPostStepHook(PostStepHook hook)
{
    hooks_.push_back(HookEntry{nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void Subspace::RemovePostStepHook(int id)
{
    for (HookEntry& h : hooks_)
        if (h.id == id)
            h.removed = true;
    Compact();
}

qwVector3 Subspace::GetBoundaryNormal(const RigidBody& member) const
{
    // Contact points kept this far apart still count as touching: a body pressed against a wall
    // hovers within the solver's slop of it from one substep to the next.
    constexpr btScalar kTouching = 0.02f;
    auto kitBody = [](const btCollisionObject* object) {
        return object->getUserIndex() == RoleBody ? static_cast<const RigidBody*>(object->getUserPointer()) : nullptr;
    };
    const void* owner = member.GetOwner();
    auto isMember = [&](const RigidBody* body) {
        return body == &member || (owner && body && !body->IsBoundary() && body->GetOwner() == owner);
    };
    btVector3 sum(0, 0, 0);
    btDispatcher& dispatcher = impl_->dispatcher;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const RigidBody* a = kitBody(manifold->getBody0());
        const RigidBody* b = kitBody(manifold->getBody1());
        if (!a || !b)
            continue;
        // The library's normal points from the second body's surface towards the first.
        btScalar way = 0;
        if (b->IsBoundary() && isMember(a))
            way = 1;
        else if (a->IsBoundary() && isMember(b))
            way = -1;
        if (way == 0)
            continue;
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.getDistance() <= kTouching)
                sum += point.m_normalWorldOnB * way;
        }
    }
    // Square to the boundary across the ground, whatever the slope of its face.
    btVector3 down = ToBt(gravity_);
    if (down.length2() > 0) {
        down.normalize();
        sum -= down * sum.dot(down);
    }
    const btScalar length = sum.length();
    if (!(length > btScalar(1e-6)) || !std::isfinite(length))
        return {};
    sum /= length;
    return {float(sum.x()), float(sum.y()), float(sum.z())};
}

void Subspace::RegisterEventCallback(int eventType, EventCallback* callback)
{
    if (callback)
        callbacks_.emplace_back(eventType, callback);
}

void Subspace::UnregisterEventCallback(EventCallback* callback)
{
    for (auto& c : callbacks_)
        if (c.second == callback)
            c.second = nullptr;
    Compact();
}

void Subspace::Compact()
{
    if (walking_ > 0)
        return;
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [](const HookEntry& h) { return h.removed; }),
                 hooks_.end());
    callbacks_.erase(
        std::remove_if(callbacks_.begin(), callbacks_.end(), [](const auto& c) { return c.second == nullptr; }),
        callbacks_.end());
}

void Subspace::DispatchEvent(const Event& event)
{
    ++walking_;
    const size_t n = callbacks_.size();
    for (size_t i = 0; i < n; ++i) {
        const auto [type, callback] = callbacks_[i];
        if (callback && type == event.type)
            callback->HandleEvent(event);
    }
    --walking_;
    Compact();
}

void Subspace::Step(float dt, int substeps, double startTime)
{
    if (!(dt > 0.0f) || !IsFinite(dt))
        return;
    const int n = std::max(1, substeps);
    const float h = dt / float(n);
    if (impl_->pairsToFilter)
        impl_->FilterPairs();
    for (size_t i = 0; i < stepActions_.size(); ++i)
        stepActions_[i]->Step(dt);
    SubspaceImpl& s = *impl_;
    for (int i = 0; i < n; ++i) {
        s.inSubstep = true;
        s.substepLength = h;
        s.substepTime = startTime + double(i) * double(h);
        s.world.stepSimulation(h, 0, h);
        s.inSubstep = false;
        if (gravity_.LengthSquared() > 0.0f)
            PushOffBoundariesDown(s, ToBt(gravity_).normalized());
        RigidBody::NoteStep();
        for (RigidBody* body : s.phantomBodies)
            body->GetImpl().SyncPhantoms();
        // A bounce can begin and end inside one world step: contacts are looked at every substep.
        if (s.eventMonitor)
            s.eventMonitor->AfterSubstep();
    }
    for (RigidBody* body : s.pendingBodies) {
        BodyImpl& b = body->GetImpl();
        b.pending = false;
        b.pendingForce.setZero();
        b.pendingTorque.setZero();
    }
    s.pendingBodies.clear();
    ++walking_;
    const size_t hookCount = hooks_.size();
    for (size_t i = 0; i < hookCount; ++i)
        if (!hooks_[i].removed)
            hooks_[i].hook(dt);
    --walking_;
    Compact();
}

} // namespace kit

namespace kit {

void CollisionDetector::EnterBody(RigidBody& body)
{
    if (body.GetSubspace() == subspace_)
        body.Refresh();
}

} // namespace kit

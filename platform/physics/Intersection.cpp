/*
 * Answers closest-hit segment queries limited to a chosen list of rigid bodies. AddBody registers
 * the solver as a listener on each listed body, so a body that is destroyed or taken out calls
 * OnBodyRemoved and leaves the list. Clear, which the destructor also runs, unregisters the solver
 * from every listed body. Run casts a ray through the subspace's world with a callback that
 * rejects unlisted, phantom and out-of-collision bodies. It then turns the hit fraction into a
 * distance.
 */
#include "platform/physics/Intersection.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Internal.h"
#include "platform/physics/Subspace.h"

namespace kit {

IntersectionSolver::~IntersectionSolver()
{
    // Unregistering here means bodies that outlive the solver never call back into a destroyed
    // listener.
    Clear();
}

void IntersectionSolver::AddBody(RigidBody& body)
{
    if (body.IsRetired() || Contains(body))
        return;
    body.AddListener(this);
    bodies_.push_back(&body);
}

void IntersectionSolver::RemoveBody(RigidBody& body)
{
    auto it = std::find(bodies_.begin(), bodies_.end(), &body);
    if (it == bodies_.end())
        return;
    bodies_.erase(it);
    body.RemoveListener(this);
}

void IntersectionSolver::Clear()
{
    for (RigidBody* body : bodies_)
        body->RemoveListener(this);
    bodies_.clear();
}

bool IntersectionSolver::Contains(const RigidBody& body) const
{
    return std::find(bodies_.begin(), bodies_.end(), &body) != bodies_.end();
}

void IntersectionSolver::OnBodyRemoved(RigidBody& body)
{
    // No RemoveListener here: the body has already moved or erased its listener list before making
    // this call.
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &body), bodies_.end());
}

namespace {

struct ListedClosestHit : btCollisionWorld::ClosestRayResultCallback
{
    ListedClosestHit(const btVector3& from, const btVector3& to, const IntersectionSolver& s)
        : ClosestRayResultCallback(from, to), solver(s)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Only RoleBody objects carry a RigidBody user pointer, so a phantom primitive's own
        // object is rejected here.
        if (object->getUserIndex() != RoleBody)
            return false;
        const auto* body = static_cast<const RigidBody*>(object->getUserPointer());
        return body && !body->IsRemovedFromCollisions() && !body->IsPhantomBody() && solver.Contains(*body);
    }

    const IntersectionSolver& solver;
};

} // namespace

bool IntersectionSolver::Run(ClosestHitSegmentTest& test) const
{
    // Cleared first so that HasHit reports false on every early return.
    test.body_ = nullptr;
    const qwVector3 start = test.segment_.GetStart();
    const qwVector3 end = test.segment_.GetEnd();
    if (!subspace_ || bodies_.empty() || !IsFinite(start) || !IsFinite(end))
        return false;
    const float length = (end - start).Length();
    // The negated test also rejects a NaN length.
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    const btVector3 from = ToBt(start);
    const btVector3 to = ToBt(end);
    ListedClosestHit callback(from, to, *this);
    subspace_->GetImpl().world.rayTest(from, to, callback);
    if (!callback.hasHit())
        return false;
    // Fraction times length: for example, a fraction of 0.25 on an 8-unit segment gives a distance
    // of 2.
    test.distance_ = callback.m_closestHitFraction * length;
    btVector3 normal = callback.m_hitNormalWorld;
    // A zero normal is left as it is, because normalizing it would divide by zero.
    if (normal.length2() > 0)
        normal.normalize();
    test.normal_ = FromBt(normal);
    test.body_ = static_cast<RigidBody*>(callback.m_collisionObject->getUserPointer());
    return true;
}

} // namespace kit

/*
 * Runs the per-step hooks and the joint plumbing that the joint types share. A Constraint owns a
 * ConstraintImpl holding the library joint and the library world it sits in, and it listens to
 * both bodies so that removing either breaks it. A constraint enters a world only through
 * AttachTo, which waits until its bodies live in that subspace. ConstraintGroup runs as an action
 * each substep and retries that for the constraints it owns. PrismaticConstraint stores its
 * settings and builds a new library slider at each Finish, then returns it to the world that held
 * the old one.
 */
#include "platform/physics/Action.h"

#include <algorithm>

#include "platform/physics/Internal.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Tuning.h"

namespace kit {

Action::~Action()
{
    if (subspace_)
        subspace_->RemoveAction(*this);
}

StepAction::~StepAction()
{
    if (subspace_)
        subspace_->RemoveStepAction(*this);
}

void DragAction::Apply(float, double)
{
    for (RigidBody* body : GetSubspace()->GetBodies()) {
        btRigidBody& rb = *body->GetImpl().body;
        // A body asleep stands still: its drag is nought.
        if (rb.isStaticOrKinematicObject() || !rb.isActive())
            continue;
        // No mass factor: linear_ 0.5 and velocity (2, 0, 0) push with (-1, 0, 0), so light bodies
        // slow faster than heavy ones; static and kinematic bodies are skipped because forces do
        // not move them.
        rb.applyCentralForce(rb.getLinearVelocity() * -linear_);
        rb.applyTorque(rb.getAngularVelocity() * -angular_);
    }
}

// ---- Constraints ----

void ConstraintImpl::Attach(btDiscreteDynamicsWorld* w)
{
    // Nothing happens when the joint is already in a world, when no world is given, or before
    // Finish has built a library joint; false keeps collisions on between the two linked bodies.
    if (world || !w || !constraint)
        return;
    world = w;
    world->addConstraint(constraint.get(), false);
}

void ConstraintImpl::Detach()
{
    if (world && constraint)
        world->removeConstraint(constraint.get());
    world = nullptr;
}

Constraint::Constraint(RigidBody& a, RigidBody* b) : impl_(std::make_unique<ConstraintImpl>()), a_(&a), b_(b)
{
    // B registers only when it differs from A, so one body never listens twice; the destructor
    // removes listeners under the same test.
    a.AddListener(this);
    if (b && b != &a)
        b->AddListener(this);
}

void Constraint::AttachTo(Subspace* subspace)
{
    // A world joint only needs A in the subspace. Nothing is queued on failure:
    // ConstraintGroup::Apply calls this again each substep.
    if (IsBroken() || !subspace || impl_->world || a_->GetSubspace() != subspace ||
        (b_ && b_->GetSubspace() != subspace))
        return;
    impl_->Attach(&subspace->GetImpl().world);
}

void Constraint::Detach()
{
    impl_->Detach();
}

bool Constraint::IsAttached() const
{
    return impl_->world != nullptr;
}

Constraint::~Constraint()
{
    impl_->Detach();
    if (a_)
        a_->RemoveListener(this);
    if (b_ && b_ != a_)
        b_->RemoveListener(this);
}

void Constraint::OnBodyRemoved(RigidBody& body)
{
    impl_->Detach();
    // With no library joint left and a_ null, the constraint reads as broken for good.
    impl_->constraint.reset();
    RigidBody* other = &body == a_ ? b_ : a_;
    if (other && other != &body)
        other->RemoveListener(this);
    a_ = nullptr;
    b_ = nullptr;
}

PrismaticConstraint::PrismaticConstraint(RigidBody& a, RigidBody& b) : Constraint(a, b) {}
PrismaticConstraint::~PrismaticConstraint() = default;

void PrismaticConstraint::SetPivot(const qwVector3& pivotInA)
{
    if (IsFinite(pivotInA))
        pivot_ = pivotInA;
}

void PrismaticConstraint::SetPivotB(const qwVector3& pivotInB)
{
    if (IsFinite(pivotInB))
        pivotB_ = pivotInB;
}

void PrismaticConstraint::SetReferenceOrientation(const qwQuaternion& bRelativeToA)
{
    reference_ = NormalizedOrIdentity(bRelativeToA);
}

void PrismaticConstraint::SetAxis(const qwVector3& axisInA)
{
    qwVector3 axis = axisInA;
    if (IsFinite(axis) && axis.Normalize() > 0.0f)
        axis_ = axis;
}

void PrismaticConstraint::SetLimits(float min, float max)
{
    if (!IsFinite(min) || !IsFinite(max))
        return;
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    limited_ = true;
}

void PrismaticConstraint::Finish()
{
    if (IsBroken())
        return;
    btDiscreteDynamicsWorld* world = impl_->world;
    // The old world is kept so the rebuilt slider rejoins it; a joint that was not attached stays
    // out, because Attach ignores a null world.
    impl_->Detach();
    // The library slides along X of the joint frames: turn X onto the axis.
    const btVector3 axis = ToBt(axis_);
    btVector3 unitX(1, 0, 0), unitAxis = axis;
    btQuaternion toAxis = shortestArcQuatNormalize2(unitX, unitAxis);
    // The shortest arc has no single answer for opposite vectors, so an axis along -X gets a half
    // turn about Y instead, which turns X onto -X.
    if (axis.dot(btVector3(1, 0, 0)) < -0.9999f)
        toAxis = btQuaternion(btVector3(0, 1, 0), SIMD_PI);
    const btTransform frameAOrigin(toAxis, ToBt(pivot_));
    // B's slide point sits on the pivot with the reference rotation when the slide reads 0.
    const btTransform frameBOrigin(ToBt(reference_).inverse() * toAxis, ToBt(pivotB_));
    BodyImpl& a = a_->GetImpl();
    BodyImpl& b = b_->GetImpl();
    // Origin-frame settings become centre-of-mass frames through the inverse principal transform.
    const btTransform frameA = a.principal.inverse() * frameAOrigin;
    const btTransform frameB = b.principal.inverse() * frameBOrigin;
    auto slider = std::make_unique<btSliderConstraint>(*a.body, *b.body, frameA, frameB, true);
    if (limited_) {
        slider->setLowerLinLimit(min_);
        slider->setUpperLinLimit(max_);
    } else {
        // A lower limit above the upper one leaves the slide free.
        slider->setLowerLinLimit(1.0f);
        slider->setUpperLinLimit(-1.0f);
    }
    // Zero angular limits lock the relative rotation.
    slider->setLowerAngLimit(0.0f);
    slider->setUpperAngLimit(0.0f);
    // Its limits hold as firmly as the other joints: a locked slide under load otherwise gives by
    // more than a centimetre.
    slider->setParam(BT_CONSTRAINT_STOP_ERP, tuning::kJointErp, 0);
    impl_->constraint = std::move(slider);
    ++builds_;
    impl_->Attach(world);
}

float PrismaticConstraint::GetPosition() const
{
    auto* slider = static_cast<btSliderConstraint*>(impl_->constraint.get());
    // Only Finish fills the slot, always with a slider; before the first Finish or after a break
    // the reading is 0.
    if (!slider)
        return 0.0f;
    // Recomputed from the bodies' current transforms, so the reading follows their latest poses.
    slider->calculateTransforms(slider->getRigidBodyA().getCenterOfMassTransform(),
                                slider->getRigidBodyB().getCenterOfMassTransform());
    return slider->getLinearPos();
}

ConstraintGroup::~ConstraintGroup()
{
    if (GetSubspace())
        GetSubspace()->RemoveAction(*this);
    constraints_.clear();
}

Constraint* ConstraintGroup::AddConstraint(std::unique_ptr<Constraint> constraint)
{
    if (!constraint)
        return nullptr;
    Constraint* raw = constraint.get();
    constraints_.push_back(std::move(constraint));
    // Attaches at once if the bodies are already in the group's subspace, else Apply retries; the
    // group keeps ownership of the returned pointer.
    raw->AttachTo(GetSubspace());
    return raw;
}

void ConstraintGroup::RemoveConstraint(Constraint* constraint)
{
    auto it = std::find_if(constraints_.begin(), constraints_.end(),
                           [constraint](const auto& c) { return c.get() == constraint; });
    // Erasing runs the constraint's destructor, which detaches it; an unknown pointer changes
    // nothing.
    if (it != constraints_.end())
        constraints_.erase(it);
}

std::unique_ptr<Constraint> ConstraintGroup::TakeConstraint(Constraint* constraint)
{
    auto it = std::find_if(constraints_.begin(), constraints_.end(),
                           [constraint](const auto& c) { return c.get() == constraint; });
    if (it == constraints_.end())
        return nullptr;
    std::unique_ptr<Constraint> taken = std::move(*it);
    constraints_.erase(it);
    taken->Detach();
    return taken;
}

void ConstraintGroup::OnSubspaceChanged(Subspace* previous)
{
    for (auto& c : constraints_) {
        c->Detach();
        // With no new subspace, AttachTo returns and the constraints stay detached.
        c->AttachTo(GetSubspace());
    }
}

void ConstraintGroup::Apply(float, double)
{
    for (auto& c : constraints_)
        if (!c->IsAttached())
            c->AttachTo(GetSubspace());
}

} // namespace kit

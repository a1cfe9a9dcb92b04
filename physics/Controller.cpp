/*
 * Wraps one kit joint between two PhysicsBody objects, where a missing body stands for the world
 * frame. Every constructor calls Register, which adds the controller as a physics action whose
 * Apply can drive the joint: the hinge motor toward its limits, or the wheel speed toward a
 * target. ReplaceBody rebuilds the same kind of joint with a new body on one side. It carries the
 * replaced side's frames from the old body's pose to the new one so pivots keep their world
 * positions, then adds the new joint to the group before removing the old one. Reanchor finishes
 * the joint again after centres of mass move. SpringNamedAction forwards to spring_ and falls back
 * to zero values without one.
 */
#include "physics/Controller.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Types.h"
#include "render/math/Matrix.h"
#include "services/base/qwDiagnostics.h"

namespace {

kit::RigidBody* RigidOf(PhysicsBody* body)
{
    return body ? body->GetRigidBody() : nullptr;
}

// The world's frame stands for a missing body.
kit::Transform PoseOf(PhysicsBody* body)
{
    return body ? body->GetTransform() : kit::Transform{};
}

// The same as a matrix.
const math::Matrix& MatrixOf(PhysicsBody* body)
{
    // A static identity, because the result is returned by reference and a temporary would not
    // outlive the call.
    static const math::Matrix identity = math::Identity();
    const kit::RigidBody* rigid = RigidOf(body);
    return rigid ? rigid->GetMatrix() : identity;
}

qwVector3 CenterOfMassOf(PhysicsBody* body)
{
    kit::RigidBody* rigid = RigidOf(body);
    // A missing body gives a zero offset.
    return rigid ? rigid->GetCenterOfMassLocal() : qwVector3();
}

void Activate(PhysicsBody* body)
{
    if (kit::RigidBody* rigid = RigidOf(body))
        rigid->SetActive(true);
}

// Points and directions fixed in one pose, re-expressed in another that holds them where they
// stand in the world.
struct Carry
{
    // from is the pose the points are expressed in; to is the pose they are re-expressed in.
    kit::Transform from, to;

    qwVector3 Point(const qwVector3& p) const
    {
        // The point goes to world space through from, then back through to's inverse. Example:
        // with no rotations, from at (1,0,0) and to at (3,0,0), the point (0,0,0) becomes (1,0,0)
        // in the world and (-2,0,0) in to.
        return kit::Rotate(kit::Conjugate(to.rotation), kit::TransformPoint(from, p) - to.position);
    }
    qwVector3 Direction(const qwVector3& d) const
    {
        // Directions take only the rotations, with no translation.
        return kit::Rotate(kit::Conjugate(to.rotation), kit::Rotate(from.rotation, d));
    }
};

// The pivots, axes and limits of the kinds that can be rebuilt over another body: the sides are
// copied, and the replaced one is carried over.
std::unique_ptr<kit::HingeConstraint> Rebuild(const kit::HingeConstraint& old, kit::RigidBody& a, kit::RigidBody* b,
                                              bool firstReplaced, const Carry& carry)
{
    auto joint = std::make_unique<kit::HingeConstraint>(a, b);
    auto side = [&](const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference, bool replaced,
                    auto set) {
        // The replaced side's frame is carried; the other side's frame is copied unchanged. set is
        // the setter, given as a member pointer.
        if (replaced)
            (joint.get()->*set)(carry.Point(pivot), carry.Direction(axis), carry.Direction(reference));
        else
            (joint.get()->*set)(pivot, axis, reference);
    };
    side(old.GetPivotA(), old.GetAxisA(), old.GetReferenceA(), firstReplaced, &kit::HingeConstraint::SetFrameA);
    // The negated flag makes exactly one side carried.
    side(old.GetPivotB(), old.GetAxisB(), old.GetReferenceB(), !firstReplaced, &kit::HingeConstraint::SetFrameB);
    // Limits and motor are copied unchanged.
    joint->SetLimits(old.GetMin(), old.GetMax());
    joint->SetLimitsEnabled(old.IsLimited());
    joint->SetMotor(old.GetMotorSpeed(), old.GetMotorGain());
    return joint;
}

std::unique_ptr<kit::WheelConstraint> Rebuild(const kit::WheelConstraint& old, kit::RigidBody& a, kit::RigidBody* b,
                                              bool firstReplaced, const Carry& carry)
{
    auto joint = std::make_unique<kit::WheelConstraint>(a, b);
    auto side = [&](const qwVector3& pivot, const qwVector3& spin, const qwVector3& suspension, bool replaced,
                    auto set) {
        if (replaced)
            (joint.get()->*set)(carry.Point(pivot), carry.Direction(spin), carry.Direction(suspension));
        else
            (joint.get()->*set)(pivot, spin, suspension);
    };
    side(old.GetPivotA(), old.GetSpinAxisA(), old.GetSuspensionAxisA(), firstReplaced,
         &kit::WheelConstraint::SetFrameA);
    side(old.GetPivotB(), old.GetSpinAxisB(), old.GetSuspensionAxisB(), !firstReplaced,
         &kit::WheelConstraint::SetFrameB);
    joint->SetSuspensionLimits(old.GetSuspensionMin(), old.GetSuspensionMax());
    joint->SetMotor(old.GetMotorSpeed(), old.GetMotorGain());
    return joint;
}

std::unique_ptr<kit::PointToPointConstraint> Rebuild(const kit::PointToPointConstraint& old, kit::RigidBody& a,
                                                     kit::RigidBody* b, bool firstReplaced, const Carry& carry)
{
    auto joint = std::make_unique<kit::PointToPointConstraint>(a, b);
    // Only the replaced side's pivot is carried.
    joint->SetPivots(firstReplaced ? carry.Point(old.GetPivotA()) : old.GetPivotA(),
                     firstReplaced ? old.GetPivotB() : carry.Point(old.GetPivotB()));
    return joint;
}

// The slide's axis, pivot and reference rotation belong to A; B holds only its slide point. The
// reference rotation (B relative to A) changes with either side.
std::unique_ptr<kit::PrismaticConstraint> Rebuild(const kit::PrismaticConstraint& old, kit::RigidBody& a,
                                                  kit::RigidBody& b, bool firstReplaced, const Carry& carry)
{
    auto joint = std::make_unique<kit::PrismaticConstraint>(a, b);
    // turn maps directions from the old body's frame to the new one's. With the reference taken as
    // A⁻¹B, a new A gives turn·ref, and a new B gives ref·conj(turn).
    const qwQuaternion turn = kit::Multiply(kit::Conjugate(carry.to.rotation), carry.from.rotation);
    if (firstReplaced) {
        joint->SetPivot(carry.Point(old.GetPivot()));
        joint->SetAxis(carry.Direction(old.GetAxis()));
        // When A is replaced, B's slide point stays where it was on B.
        joint->SetPivotB(old.GetPivotB());
        joint->SetReferenceOrientation(kit::Multiply(turn, old.GetReferenceOrientation()));
    } else {
        joint->SetPivot(old.GetPivot());
        joint->SetAxis(old.GetAxis());
        joint->SetPivotB(carry.Point(old.GetPivotB()));
        joint->SetReferenceOrientation(kit::Multiply(old.GetReferenceOrientation(), kit::Conjugate(turn)));
    }
    joint->SetLimits(old.GetMin(), old.GetMax());
    joint->SetLimitsEnabled(old.IsLimited());
    return joint;
}

} // namespace

Controller::Controller(std::string name, kit::Constraint* constraint, PhysicsBody* body1, PhysicsBody* body2,
                       kit::ConstraintGroup* group)
    : group_(group), name_(std::move(name)), constraint_(constraint), body2_(body2), body1_(body1)
{
}

Controller::~Controller()
{
    // The group owns the joint: taking it out deletes it.
    if (group_ && constraint_)
        group_->RemoveConstraint(constraint_);
}

void Controller::Register()
{
    // Without a Physics instance the controller is never added as an action.
    if (Physics* physics = Physics::GetInstance())
        physics->AddAction(this);
}

void Controller::StoreOffsets()
{
    // Missing bodies store zero offsets.
    lastOffset1_ = CenterOfMassOf(body1_);
    lastOffset2_ = CenterOfMassOf(body2_);
}

bool Controller::CanReplace(PhysicsBody* oldBody, PhysicsBody* newBody, bool worldAllowed) const
{
    // Refused when oldBody is neither side, when both sides are the same body, or when there is no
    // group or joint to swap.
    if (!oldBody || (oldBody != body1_ && oldBody != body2_) || body1_ == body2_ || !group_ || !constraint_)
        return false;
    const bool first = oldBody == body1_;
    kit::RigidBody* a = RigidOf(first ? newBody : body1_);
    kit::RigidBody* b = RigidOf(first ? body2_ : newBody);
    // The A side must have a rigid body, since every rebuilt joint takes it by reference, and the
    // two sides must differ.
    if (!a || a == b)
        return false;
    // A null B means the world, allowed only with worldAllowed. Example: replacing body2_ with
    // null passes only when worldAllowed is true.
    return b || worldAllowed;
}

void Controller::Install(std::unique_ptr<kit::Constraint> joint, PhysicsBody* oldBody, PhysicsBody* newBody)
{
    // The new joint goes in before the old one comes out; removing the old one deletes it, so
    // constraint_ is switched to the added joint.
    kit::Constraint* added = group_->AddConstraint(std::move(joint));
    group_->RemoveConstraint(constraint_);
    constraint_ = added;
    (oldBody == body1_ ? body1_ : body2_) = newBody;
    StoreOffsets();
}

// Builds the same kind of joint with newBody on oldBody's side, finished.
template <class Joint> void Controller::ReplaceJoint(PhysicsBody* oldBody, PhysicsBody* newBody, bool worldAllowed)
{
    if (!CanReplace(oldBody, newBody, worldAllowed))
        return;
    const bool first = oldBody == body1_;
    kit::RigidBody* a = RigidOf(first ? newBody : body1_);
    kit::RigidBody* b = RigidOf(first ? body2_ : newBody);
    // A missing body contributes the world frame.
    const Carry carry{PoseOf(oldBody), PoseOf(newBody)};
    // The cast relies on the controller's joint being of kind Joint; old is read only before
    // Install deletes it.
    const Joint& old = *static_cast<Joint*>(constraint_);
    std::unique_ptr<Joint> joint;
    // The prismatic overload takes b by reference; CanReplace with worldAllowed false, passed by
    // PrismaticController, keeps b non-null here.
    if constexpr (std::is_same_v<Joint, kit::PrismaticConstraint>)
        joint = Rebuild(old, *a, *b, first, carry);
    else
        joint = Rebuild(old, *a, b, first, carry);
    // Finished before it is installed, so the group never holds an unfinished joint.
    joint->Finish();
    Install(std::move(joint), oldBody, newBody);
}

// Pivots are kept in each body's origin frame, so they stay on their points of the bodies by
// themselves: finishing again turns them into the bodies' new centre-of-mass frames.
template <class Joint> void Controller::ReanchorJoint()
{
    if (!constraint_)
        return;
    static_cast<Joint*>(constraint_)->Finish();
    StoreOffsets();
}

// ---- Hinge ----

HingeController::HingeController(std::string name, kit::HingeConstraint* hinge, PhysicsBody* body1, PhysicsBody* body2,
                                 kit::ConstraintGroup* group)
    : Controller(std::move(name), hinge, body1, body2, group)
{
    // Limits are read only from a limited hinge; otherwise lower_ and upper_ keep their initial
    // values.
    if (hinge && hinge->IsLimited()) {
        lower_ = hinge->GetMin();
        upper_ = hinge->GetMax();
    }
    // Sorted so that reversed limits still bound the drive. Example: lower 1.2 and upper -0.5 give
    // min -0.5 and max 1.2.
    min_ = std::min(lower_, upper_);
    max_ = std::max(lower_, upper_);
    // Needs constraint_, which the base constructor has already set.
    CacheAxes();
    Register();
}

kit::Constraint* HingeController::GetConstraint() const
{
    return constraint_;
}

kit::HingeConstraint* HingeController::GetHinge() const
{
    return static_cast<kit::HingeConstraint*>(constraint_);
}

void HingeController::CacheAxes()
{
    if (kit::HingeConstraint* hinge = GetHinge()) {
        // The axis and reference of A and the reference of B, kept in body frames for GetAngle;
        // ReplaceBody caches them again.
        axes_[0] = hinge->GetAxisA();
        axes_[1] = hinge->GetReferenceA();
        axes_[2] = hinge->GetReferenceB();
    }
}

float HingeController::GetAngle() const
{
    // Through the bodies' matrices, which their nodes read every frame anyway: no quaternion.
    const math::Matrix& m1 = MatrixOf(body1_);
    const qwVector3 a = kit::TransformDirection(m1, axes_[1]);
    const qwVector3 b = kit::TransformDirection(MatrixOf(body2_), axes_[2]);
    const qwVector3 s = kit::TransformDirection(m1, axes_[0]);
    // Reference vectors lost to a zero (or broken) rotation give no angle at all.
    constexpr float kShortest = 1e-6f;
    // Written as !(x > kShortest) so that NaN lengths also return 0.
    if (!kit::IsFinite(a) || !kit::IsFinite(b) || !(a.Length() > kShortest) || !(b.Length() > kShortest))
        return 0.0f;
    // The clamp keeps acos in its domain when rounding pushes the dot product slightly past ±1.
    float angle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    // At 0 and at a half turn the cross product vanishes: the angle stays as it is.
    qwVector3 n = Cross(a, b);
    // The sign comes from whether a×b points along the hinge axis. Example: a (1,0,0), b (0,1,0)
    // and s (0,0,1) give +π/2; with s (0,0,-1) the result is -π/2.
    if (n.Normalize() > 0.0f && Dot(n, s) < 0.0f)
        angle = -angle;
    if (angle > 3.1415927f)
        angle -= 6.2831855f;
    else if (angle < -3.1415927f)
        angle += 6.2831855f;
    return angle;
}

void HingeController::Apply(float, double)
{
    // A locked hinge is not driven until SetLocked(false).
    if (!locked_)
        Drive();
}

void HingeController::Drive()
{
    kit::HingeConstraint* hinge = GetHinge();
    if (!hinge || hinge->IsBroken())
        return;
    const float angle = GetAngle();
    const std::int32_t d = drive_;
    // With no drive and lockWhenIdle_ set, the hinge is held at its current angle.
    if (d == 0 && lockWhenIdle_) {
        SetLocked(true);
        return;
    }
    // A positive drive stops near max_, a negative one near min_. Example: max_ 1.0, tolerance_
    // 0.05 and angle 0.97 give 0.03 < 0.05, so the hinge locks.
    if (stopAtLimits_ &&
        ((d > 0 && std::fabs(angle - max_) < tolerance_) || (d < 0 && std::fabs(angle - min_) < tolerance_))) {
        SetLocked(true);
        return;
    }
    if (d != 0) {
        // The sign is reversed and the drive is scaled by a hundredth. Example: d 50 and speed_ 2
        // give a motor speed of -1.0.
        const float v = -(float(d) * 0.01f * speed_);
        // The motor is touched only when it is off or running at another speed.
        if (!hinge->IsMotorOn() || hinge->GetMotorSpeed() != v) {
            const float oldSpeed = hinge->GetMotorSpeed(), oldGain = hinge->GetMotorGain();
            hinge->SetMotor(v, motorGain_);
            // A motor of no gain stays off: rebuilding it again every substep would change nothing.
            if (hinge->GetMotorSpeed() != oldSpeed || hinge->GetMotorGain() != oldGain) {
                hinge->Finish();
                Activate(body1_);
            }
        }
        // Woken on every driven tick so that a sleeping part responds.
        Activate(body2_);
    } else if (hinge->IsMotorOn()) {
        // With no drive, a running motor is switched off once; after that it stays off.
        hinge->SetMotor(0.0f, 0.0f);
        hinge->Finish();
    }
}

void HingeController::SetLocked(bool lock)
{
    // Repeating the current state does nothing.
    if (lock == locked_)
        return;
    if (kit::HingeConstraint* hinge = GetHinge()) {
        if (lock) {
            const float angle = GetAngle();
            // Both limits are pinned to the current angle and the motor is cut; body2's velocities
            // are zeroed so it does not coast against the pin.
            hinge->SetLimits(angle, angle);
            hinge->SetLimitsEnabled(true);
            hinge->SetMotor(0.0f, 0.0f);
            hinge->Finish();
            if (kit::RigidBody* rigid = RigidOf(body2_)) {
                rigid->SetLinearVelocity(qwVector3());
                rigid->SetAngularVelocity(qwVector3());
            }
        } else {
            hinge->SetLimits(lower_, upper_);
            // Limits are enabled only when they differ, so equal values such as an unlimited
            // hinge's mean free rotation.
            hinge->SetLimitsEnabled(lower_ != upper_);
            hinge->Finish();
            Activate(body2_);
        }
    }
    // Recorded even when there is no hinge.
    locked_ = lock;
}

void HingeController::SetSpeedAndGain(float speed, float factor)
{
    if (!std::isfinite(speed) || !std::isfinite(factor)) {
        // Bad input is reported once per controller and then ignored silently.
        if (!reportedBadInput_)
            qw::DebugPrintf(
                "[HingeController] : \"%s\" was given a speed or gain that is not a number; it is ignored\n",
                name_.c_str());
        reportedBadInput_ = true;
        return;
    }
    // baseSpeed_ and gainFactor_ are kept so that Reanchor can derive speed_ and motorGain_ again.
    baseSpeed_ = speed;
    gainFactor_ = factor;
    speed_ = speed;
    motorGain_ = kMotorGain * factor;
}

void HingeController::Reanchor()
{
    kit::HingeConstraint* hinge = GetHinge();
    if (!hinge)
        return;
    ReanchorJoint<kit::HingeConstraint>();
    // A heavy part, or one whose load sits far out along its reference vector, is driven gentler
    // and slower.
    motorGain_ = 75.0f * gainFactor_;
    kit::RigidBody* rigid = RigidOf(body2_);
    const float m = rigid ? rigid->GetMass() : 0.0f;
    const qwVector3 pivot = hinge->GetPivotB() - CenterOfMassOf(body2_);
    // k is the mass times the pivot's offset from the centre of mass along B's reference; e = m -
    // k is positive only while that offset is below 1.
    const float k = m * std::fabs(Dot(pivot, hinge->GetReferenceB()));
    const float e = m - k;
    // Example: m 10, offset 0.5 and gainFactor_ 2 give k 5, e 5 and a gain of 150. Since 150/5 =
    // 30 > 25, the gain drops to 125, and speed_ becomes baseSpeed_ × min(1, 4/15).
    if (e > 0.0f && motorGain_ / e > 25.0f)
        motorGain_ = 25.0f * e;
    // Nothing to scale by without a mass.
    if (k + m > 0.0f)
        speed_ = baseSpeed_ * std::min(1.0f, 2.0f * gainFactor_ / (k + m));
}

void HingeController::ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody)
{
    ReplaceJoint<kit::HingeConstraint>(oldBody, newBody, true);
    // Cached again because the hinge frames may have been carried to the new body.
    CacheAxes();
}

// ---- Point ----

PointController::PointController(std::string name, kit::PointToPointConstraint* joint, PhysicsBody* body1,
                                 PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    Register();
}

void PointController::ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody)
{
    ReplaceJoint<kit::PointToPointConstraint>(oldBody, newBody, true);
}

void PointController::Reanchor()
{
    ReanchorJoint<kit::PointToPointConstraint>();
}

// ---- Limited point ----

LimitedPointController::LimitedPointController(std::string name, kit::LimitedPointConstraint* joint, PhysicsBody* body1,
                                               PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    if (joint) {
        float widest = -1.0f;
        // The pair with the widest range wins, and strict > keeps the earlier one on ties.
        // Example: ranges 0.2, 0.5 and 0.5 choose pair 1.
        for (int pair = 0; pair < 3; ++pair) {
            const auto p = static_cast<kit::LimitedPointConstraint::Pair>(pair);
            const float range = std::fabs(joint->GetMax(p) - joint->GetMin(p));
            if (range > widest) {
                widest = range;
                widest_ = pair;
                widestMin_ = joint->GetMin(p);
                widestMax_ = joint->GetMax(p);
            }
        }
    }
    Register();
}

// ---- Wheel ----

WheelController::WheelController(std::string name, kit::WheelConstraint* wheel, PhysicsBody* body1, PhysicsBody* body2,
                                 kit::ConstraintGroup* group)
    : Controller(std::move(name), wheel, body1, body2, group)
{
    Register();
}

kit::Constraint* WheelController::GetConstraint() const
{
    return constraint_;
}

kit::WheelConstraint* WheelController::GetWheel() const
{
    return static_cast<kit::WheelConstraint*>(constraint_);
}

// The substep's own length: a difference of world times would lose the substep to rounding once the
// world has run for hours.
void WheelController::Apply(float dt, double)
{
    SmoothSpeed(dt);
}

void WheelController::SetTargetSpeed(float speed)
{
    // A non-finite speed is dropped without a report.
    if (std::isfinite(speed))
        targetSpeed_ = speed;
}

void WheelController::SmoothSpeed(float dt)
{
    if (currentSpeed_ == targetSpeed_)
        return;
    const float step = kSpeedRate * dt;
    const float rest = targetSpeed_ - currentSpeed_;
    // The speed moves toward the target by at most one step and snaps once within it. Example:
    // with step 0.5, current 0 and target 1.2, it goes 0.5, 1.0, 1.2.
    if (std::fabs(rest) < step)
        currentSpeed_ = targetSpeed_;
    else
        currentSpeed_ += rest > 0.0f ? step : -step;
    // Woken on each substep that changes the speed.
    Activate(body2_);
    if (kit::WheelConstraint* wheel = GetWheel()) {
        // Only the speed changes; the existing gain is kept.
        wheel->SetMotor(currentSpeed_, wheel->GetMotorGain());
        // A motor without gain is off: its speed waits for the next rebuild.
        if (wheel->IsMotorOn())
            wheel->Finish();
    }
}

void WheelController::ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody)
{
    ReplaceJoint<kit::WheelConstraint>(oldBody, newBody, true);
}

void WheelController::Reanchor()
{
    ReanchorJoint<kit::WheelConstraint>();
}

// ---- Prismatic ----

PrismaticController::PrismaticController(std::string name, PhysicsBody* body1, PhysicsBody* body2,
                                         kit::ConstraintGroup* group, const qwVector3& axis, float limit1, float limit2)
    : Controller(std::move(name), nullptr, body1, body2, group), limit1_(limit1), limit2_(limit2),
      min_(std::min(limit1, limit2)), max_(std::max(limit1, limit2))
{
    // Without a Physics instance constraint_ stays null, and the methods below that need the slide
    // return early.
    if (Physics* physics = Physics::GetInstance())
        constraint_ = physics->CreatePrismaticConstraint(RigidOf(body1), RigidOf(body2), axis, min_, max_, group);
    Register();
}

kit::PrismaticConstraint* PrismaticController::GetPrismatic() const
{
    return static_cast<kit::PrismaticConstraint*>(constraint_);
}

float PrismaticController::GetPosition() const
{
    const kit::PrismaticConstraint* slide = GetPrismatic();
    if (!slide)
        return 0.0f;
    const kit::Transform t1 = PoseOf(body1_);
    // B's slide point is taken to world space, then into body1's frame, and measured from the
    // pivot along the axis. Example: body1 unrotated at the origin, pivot (0,0,0), axis (1,0,0)
    // and a point at (0.3,0.1,0) give 0.3.
    const qwVector3 point = kit::TransformPoint(PoseOf(body2_), slide->GetPivotB());
    const qwVector3 inBody1 = kit::Rotate(kit::Conjugate(t1.rotation), point - t1.position);
    return Dot(inBody1 - slide->GetPivot(), slide->GetAxis());
}

void PrismaticController::SetPosition(float x)
{
    const kit::PrismaticConstraint* slide = GetPrismatic();
    kit::RigidBody* rigid = RigidOf(body2_);
    if (!slide || !rigid || !std::isfinite(x))
        return;
    // The limits sorted: limits written the wrong way round still bound the slide.
    x = std::clamp(x, min_, max_);
    const qwVector3 target = kit::TransformPoint(PoseOf(body1_), slide->GetPivot() + slide->GetAxis() * x);
    // body2 is placed so that its slide point lands on the target; only its position is set, not
    // its rotation or velocity.
    rigid->SetPosition(target - kit::Rotate(rigid->GetRotation(), slide->GetPivotB()));
}

void PrismaticController::SetLocked(bool lock)
{
    kit::PrismaticConstraint* slide = GetPrismatic();
    if (!slide)
        return;
    if (lock) {
        // The lock pins both limits to the current position.
        const float p = GetPosition();
        slide->SetLimits(p, p);
    } else {
        slide->SetLimits(min_, max_);
        // A slide made without limits is free again.
        slide->SetLimitsEnabled(min_ != 0.0f || max_ != 0.0f);
    }
    slide->Finish();
    // A part held long enough has gone to sleep: freed, it must move again.
    if (!lock)
        Activate(body2_);
}

void PrismaticController::ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody)
{
    // worldAllowed is false because the prismatic rebuild needs a body on both sides.
    ReplaceJoint<kit::PrismaticConstraint>(oldBody, newBody, false);
}

void PrismaticController::Reanchor()
{
    ReanchorJoint<kit::PrismaticConstraint>();
}

// ---- Ragdoll ----

RagdollController::RagdollController(std::string name, kit::RagdollConstraint* joint, PhysicsBody* body1,
                                     PhysicsBody* body2, kit::ConstraintGroup* group)
    : Controller(std::move(name), joint, body1, body2, group)
{
    Register();
}

// ---- Named springs ----

float SpringNamedAction::GetRestLength() const
{
    // Without a spring the getters return 0, null or a zero vector, and SetRestLength does
    // nothing.
    return spring_ ? spring_->GetRestLength() : 0.0f;
}

void SpringNamedAction::SetRestLength(float length)
{
    if (spring_)
        spring_->SetRestLength(length);
}

kit::RigidBody* SpringNamedAction::GetBodyA() const
{
    return spring_ ? spring_->GetBodyA() : nullptr;
}

kit::RigidBody* SpringNamedAction::GetBodyB() const
{
    return spring_ ? spring_->GetBodyB() : nullptr;
}

qwVector3 SpringNamedAction::GetWorldEndA() const
{
    return spring_ ? spring_->GetWorldEndA() : qwVector3();
}

qwVector3 SpringNamedAction::GetWorldEndB() const
{
    return spring_ ? spring_->GetWorldEndB() : qwVector3();
}

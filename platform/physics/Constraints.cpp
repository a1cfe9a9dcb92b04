/*
 * Builds the library joints behind each kit joint type and runs the force-based dashpot and
 * spring. Each joint keeps its pivots, axes or frames in its bodies' origin frames, turned from
 * world values with the bodies' current poses. Most Finish methods turn these into centre-of-mass
 * frames, build a fresh library joint, stiffen it and rejoin the world they left. A null B stands
 * for the world: its pose is the identity and the library's fixed body takes its place.
 * BodyPairAction listens to both of its bodies and drops them when either is removed.
 */
#include "platform/physics/Constraints.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Internal.h"
#include "platform/physics/Tuning.h"

namespace kit {

namespace {

// B's library body, or the library's fixed body for a joint to the world.
btRigidBody& LibraryBody(RigidBody* body)
{
    return body ? *body->GetImpl().body : btTypedConstraint::getFixedBody();
}

// A frame given in a body's origin frame, turned into the library's centre-of-mass frame. The
// world's frame stays as it is.
btTransform ToLibraryFrame(RigidBody* body, const btTransform& originFrame)
{
    return body ? body->GetImpl().principal.inverse() * originFrame : originFrame;
}

btVector3 ToLibraryPoint(RigidBody* body, const qwVector3& originPoint)
{
    // The same conversion as ToLibraryFrame, for a single point.
    return body ? body->GetImpl().principal.inverse() * ToBt(originPoint) : ToBt(originPoint);
}

Transform PoseOf(const RigidBody* body)
{
    return body ? body->GetTransform() : Transform{};
}

qwVector3 PointIn(const RigidBody* body, const qwVector3& world)
{
    // Undoes the body's pose by subtracting its position and then its rotation; a null body leaves
    // the point as it is.
    const Transform t = PoseOf(body);
    return Rotate(Conjugate(t.rotation), world - t.position);
}

qwVector3 DirectionIn(const RigidBody* body, const qwVector3& world)
{
    return Rotate(Conjugate(PoseOf(body).rotation), world);
}

bool Unit(const qwVector3& v, qwVector3& out)
{
    qwVector3 u = v;
    // The negated test also rejects a NaN length; out keeps its old value on failure, which the
    // SetFrame methods use to keep a previous axis.
    if (!IsFinite(u) || !(u.Normalize() > 0.0f))
        return false;
    out = u;
    return true;
}

// A vector at right angles to a unit vector.
qwVector3 Perpendicular(const qwVector3& axis)
{
    btVector3 p, q;
    // btPlaneSpace1 yields two vectors perpendicular to the axis; the first is used.
    btPlaneSpace1(ToBt(axis), p, q);
    return FromBt(p.normalized());
}

// A rotation whose x axis is the first vector and whose y axis is the second made perpendicular
// to it; the second falls back to any perpendicular when it is parallel to the first.
btMatrix3x3 BasisXY(const qwVector3& x, const qwVector3& y)
{
    const btVector3 bx = ToBt(x).normalized();
    // Gram-Schmidt: x (1, 0, 0) with y (1, 1, 0) leaves y (0, 1, 0) and z (0, 0, 1).
    btVector3 by = ToBt(y) - bx * bx.dot(ToBt(y));
    if (by.length2() < 1e-12f)
        by = ToBt(Perpendicular(x));
    by.normalize();
    const btVector3 bz = bx.cross(by);
    // The arguments run row by row, so bx, by and bz become the matrix's columns.
    return btMatrix3x3(bx.x(), by.x(), bz.x(), bx.y(), by.y(), bz.y(), bx.z(), by.z(), bz.z());
}

float MotorImpulse(float gain)
{
    // The hinge motor takes a maximum impulse per step, so the gain is scaled by the nominal
    // substep; its sign is dropped and the direction comes from the speed.
    return std::fabs(gain) * tuning::kNominalSubstep * tuning::kMotorGain;
}

// One row that keeps two pivots a rest length apart along the line between them.
class LibraryDistanceConstraint : public btTypedConstraint
{
public:
    LibraryDistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB,
                              btScalar restLength)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), pivotA_(pivotA), pivotB_(pivotB), rest_(restLength)
    {
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        // A single row: only the distance along the line is held, and the bodies stay free to turn
        // about their pivots.
        info->m_numConstraintRows = 1;
        info->nub = 5;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        const btTransform& ta = m_rbA.getCenterOfMassTransform();
        const btTransform& tb = m_rbB.getCenterOfMassTransform();
        const btVector3 pa = ta * pivotA_;
        const btVector3 pb = tb * pivotB_;
        const btVector3 d = pb - pa;
        const btScalar dist = d.length();
        // When the pivots meet the direction is undefined, so the previous normal_ is kept; it
        // starts as +Y.
        if (dist > btScalar(1e-6))
            normal_ = d / dist;
        const btVector3 ra = pa - ta.getOrigin();
        const btVector3 rb = pb - tb.getOrigin();
        // Each body's angular term is its lever arm crossed with the normal, and B's terms are
        // negated so the row measures how fast the pivots separate.
        const btVector3 angA = ra.cross(normal_);
        const btVector3 angB = rb.cross(normal_);
        for (int i = 0; i < 3; ++i) {
            info->m_J1linearAxis[i] = normal_[i];
            info->m_J1angularAxis[i] = angA[i];
            info->m_J2linearAxis[i] = -normal_[i];
            info->m_J2angularAxis[i] = -angB[i];
        }
        // The error becomes a correcting velocity: rest 1, distance 1.2, 60 steps a second and erp
        // 0.2 give 2.4.
        info->m_constraintError[0] = info->fps * info->erp * (dist - rest_);
        // Unbounded both ways, so the row pushes as well as pulls: a rod, not a rope.
        info->m_lowerLimit[0] = -SIMD_INFINITY;
        info->m_upperLimit[0] = SIMD_INFINITY;
    }

    // Parameters are ignored, so StiffenJoint leaves this joint's erp as the solver passes it.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

private:
    btVector3 pivotA_, pivotB_;
    btScalar rest_;
    btVector3 normal_{0, 1, 0};
};

// Joints correct their drift faster than contacts do: a swinging arm otherwise opens its hinge by
// more than a centimetre.
void StiffenJoint(btTypedConstraint& joint)
{
    // The six-axis spring joint takes parameters per axis, 0 to 5; the other joints take -1 for
    // all of their axes at once.
    const int axes = joint.getConstraintType() == D6_SPRING_2_CONSTRAINT_TYPE ? 6 : 1;
    for (int axis = 0; axis < axes; ++axis) {
        const int which = axes == 1 ? -1 : axis;
        joint.setParam(BT_CONSTRAINT_ERP, tuning::kJointErp, which);
        joint.setParam(BT_CONSTRAINT_STOP_ERP, tuning::kJointErp, which);
    }
}

} // namespace

// Each joint's Finish follows one pattern: leave the library world, build the library joint from
// the kit's settings, and join the world again when it was in one.
#define KIT_FINISH_BEGIN                                                                                               \
    if (IsBroken())                                                                                                    \
        return;                                                                                                        \
    btDiscreteDynamicsWorld* world = impl_->world;                                                                     \
    impl_->Detach();
#define KIT_FINISH_END(joint)                                                                                          \
    StiffenJoint(*joint);                                                                                              \
    impl_->constraint = std::move(joint);                                                                              \
    ++builds_;                                                                                                         \
    impl_->Attach(world);

void JointMotor::Set(float speed, float gain)
{
    // If either value is not finite, the previous motor is kept.
    if (!IsFinite({speed, gain}))
        return;
    speed_ = speed;
    gain_ = gain;
}

// ---- Hinge ----

HingeConstraint::HingeConstraint(RigidBody& a, RigidBody* b) : Constraint(a, b) {}
HingeConstraint::~HingeConstraint() = default;

void HingeConstraint::SetPivotAndAxisWorld(const qwVector3& pivot, const qwVector3& axis)
{
    if (IsBroken())
        return;
    if (IsFinite(pivot)) {
        // World values are stored in each body's frame at its current pose; for a world joint, B's
        // values stay in world coordinates.
        pivotA_ = PointIn(a_, pivot);
        pivotB_ = PointIn(b_, pivot);
    }
    qwVector3 unit;
    // A bad axis still lets a good pivot through, because the pivot is stored first.
    if (!Unit(axis, unit))
        return;
    // Any perpendicular serves as the zero-angle reference, taken from one world vector for both
    // bodies, so the hinge reads 0 in the pose it was set in.
    const qwVector3 reference = Perpendicular(unit);
    axisA_ = DirectionIn(a_, unit);
    axisB_ = DirectionIn(b_, unit);
    refA_ = DirectionIn(a_, reference);
    refB_ = DirectionIn(b_, reference);
}

void HingeConstraint::SetFrameA(const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference)
{
    if (IsFinite(pivot))
        pivotA_ = pivot;
    // Unit writes only a valid unit vector, so an invalid axis or reference keeps the one before.
    Unit(axis, axisA_);
    Unit(reference, refA_);
}

void HingeConstraint::SetFrameB(const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference)
{
    if (IsFinite(pivot))
        pivotB_ = pivot;
    Unit(axis, axisB_);
    Unit(reference, refB_);
}

void HingeConstraint::SetLimits(float min, float max)
{
    if (!IsFinite({min, max}))
        return;
    // Order does not matter: SetLimits(1, -1) stores -1 and 1.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    limited_ = true;
}

void HingeConstraint::Finish()
{
    KIT_FINISH_BEGIN
    auto frame = [](const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference) {
        // x the reference vector, z the axis.
        const btMatrix3x3 xy = BasisXY(reference, Cross(axis, reference));
        return btTransform(xy, ToBt(pivot));
    };
    const btTransform frameA = ToLibraryFrame(a_, frame(pivotA_, axisA_, refA_));
    const btTransform frameB = ToLibraryFrame(b_, frame(pivotB_, axisB_, refB_));
    auto hinge = std::make_unique<btHingeConstraint>(LibraryBody(a_), LibraryBody(b_), frameA, frameB, false);
    // The library measures the hinge the other way round: its angle is minus ours.
    if (limited_)
        hinge->setLimit(-max_, -min_);
    if (motor_.IsOn())
        hinge->enableAngularMotor(true, -motor_.GetSpeed(), MotorImpulse(motor_.GetGain()));
    KIT_FINISH_END(hinge)
}

float HingeConstraint::GetAngle() const
{
    if (IsBroken())
        return 0.0f;
    const qwQuaternion ra = PoseOf(a_).rotation;
    const qwQuaternion rb = PoseOf(b_).rotation;
    const qwVector3 a = Rotate(ra, refA_);
    const qwVector3 b = Rotate(rb, refB_);
    const qwVector3 s = Rotate(ra, axisA_);
    // Clamped so that rounding just past 1 cannot make acos return NaN.
    const float c = std::clamp(Dot(a, b), -1.0f, 1.0f);
    float angle = std::acos(c);
    qwVector3 n = Cross(a, b);
    // acos gives 0 to pi; the angle is negative when a x b points against A's axis.
    if (n.Normalize() > 0.0f && Dot(n, s) < 0.0f)
        angle = -angle;
    return angle;
}

// ---- Wheel ----

WheelConstraint::WheelConstraint(RigidBody& a, RigidBody* b) : Constraint(a, b) {}
WheelConstraint::~WheelConstraint() = default;

void WheelConstraint::SetPivotAndAxesWorld(const qwVector3& pivot, const qwVector3& spinAxis,
                                           const qwVector3& suspensionAxis)
{
    if (IsBroken())
        return;
    if (IsFinite(pivot)) {
        pivotA_ = PointIn(a_, pivot);
        pivotB_ = PointIn(b_, pivot);
    }
    qwVector3 spin, suspension;
    // Each axis is updated only when it is a valid direction, independently of the pivot and the
    // other axis.
    if (Unit(spinAxis, spin)) {
        spinA_ = DirectionIn(a_, spin);
        spinB_ = DirectionIn(b_, spin);
    }
    if (Unit(suspensionAxis, suspension)) {
        suspensionA_ = DirectionIn(a_, suspension);
        suspensionB_ = DirectionIn(b_, suspension);
    }
}

void WheelConstraint::SetFrameA(const qwVector3& pivot, const qwVector3& spinAxis, const qwVector3& suspensionAxis)
{
    if (IsFinite(pivot))
        pivotA_ = pivot;
    Unit(spinAxis, spinA_);
    Unit(suspensionAxis, suspensionA_);
}

void WheelConstraint::SetFrameB(const qwVector3& pivot, const qwVector3& spinAxis, const qwVector3& suspensionAxis)
{
    if (IsFinite(pivot))
        pivotB_ = pivot;
    Unit(spinAxis, spinB_);
    Unit(suspensionAxis, suspensionB_);
}

void WheelConstraint::SetSuspensionLimits(float min, float max)
{
    if (!IsFinite({min, max}))
        return;
    // There is no enable flag: the suspension always takes these limits at Finish.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
}

void WheelConstraint::Finish()
{
    KIT_FINISH_BEGIN
    // x the spin axis, y the suspension axis.
    const btTransform frameA = ToLibraryFrame(a_, btTransform(BasisXY(spinA_, suspensionA_), ToBt(pivotA_)));
    const btTransform frameB = ToLibraryFrame(b_, btTransform(BasisXY(spinB_, suspensionB_), ToBt(pivotB_)));
    auto wheel =
        std::make_unique<btGeneric6DofSpring2Constraint>(LibraryBody(a_), LibraryBody(b_), frameA, frameB, RO_XYZ);
    // Linear x and z are held at 0, and the suspension slides along y between min_ and max_.
    wheel->setLinearLowerLimit(btVector3(0, min_, 0));
    wheel->setLinearUpperLimit(btVector3(0, max_, 0));
    // A lower limit above the upper one leaves the spin free.
    wheel->setAngularLowerLimit(btVector3(1, 0, 0));
    // Angular y and z stay locked at 0, so the wheel can neither steer nor tilt on the joint.
    wheel->setAngularUpperLimit(btVector3(-1, 0, 0));
    if (motor_.IsOn()) {
        // Index 3 is the first angular axis, the spin axis x; the speed is negated as for the
        // hinge, and the gain becomes a force limit without the hinge's substep factor.
        wheel->enableMotor(3, true);
        wheel->setTargetVelocity(3, -motor_.GetSpeed());
        wheel->setMaxMotorForce(3, std::fabs(motor_.GetGain()) * tuning::kMotorGain);
    }
    KIT_FINISH_END(wheel)
}

// ---- Point to point ----

PointToPointConstraint::PointToPointConstraint(RigidBody& a, RigidBody* b) : TwoPivotConstraint(a, b) {}
PointToPointConstraint::~PointToPointConstraint() = default;

void TwoPivotConstraint::SetPivots(const qwVector3& pivotInA, const qwVector3& pivotInB)
{
    // Each pivot is kept separately when its new value is not finite.
    if (IsFinite(pivotInA))
        pivotA_ = pivotInA;
    if (IsFinite(pivotInB))
        pivotB_ = pivotInB;
}

void PointToPointConstraint::Finish()
{
    KIT_FINISH_BEGIN
    auto joint = std::make_unique<btPoint2PointConstraint>(LibraryBody(a_), LibraryBody(b_),
                                                           ToLibraryPoint(a_, pivotA_), ToLibraryPoint(b_, pivotB_));
    KIT_FINISH_END(joint)
}

HoldConstraint::HoldConstraint(RigidBody& body, RigidBody* fixed, const qwVector3& worldPoint)
    : PointToPointConstraint(body, fixed)
{
    // Both pivots sit at the same world point, so the joint starts with no error and holds the
    // body where it is.
    SetPivots(PointIn(&body, worldPoint), PointIn(fixed, worldPoint));
}

void HoldConstraint::Finish()
{
    auto* joint = dynamic_cast<btPoint2PointConstraint*>(impl_->constraint.get());
    // Before the first build, or when broken, this falls back to a full build; that build returns
    // at once for a broken joint.
    if (IsBroken() || !joint) {
        PointToPointConstraint::Finish();
        return;
    }
    btDiscreteDynamicsWorld* world = impl_->world;
    impl_->Detach();
    // Moving the existing joint's pivots avoids a rebuild, so the build count does not rise while
    // the hold point moves.
    joint->setPivotA(ToLibraryPoint(a_, pivotA_));
    joint->setPivotB(ToLibraryPoint(b_, pivotB_));
    impl_->Attach(world);
}

void HoldConstraint::HoldAt(const qwVector3& worldPoint)
{
    // Only stores the pivots; the hold moves at the next Finish.
    if (!IsBroken())
        SetPivots(PointIn(a_, worldPoint), PointIn(b_, worldPoint));
}

// ---- Limited point to point ----

LimitedPointConstraint::LimitedPointConstraint(RigidBody& a, RigidBody* b) : Constraint(a, b) {}
LimitedPointConstraint::~LimitedPointConstraint() = default;

void LimitedPointConstraint::SetFrames(const Transform& frameInA, const Transform& frameInB)
{
    auto clean = [](const Transform& t) {
        // A bad rotation becomes the identity and a bad position the origin.
        return Transform{NormalizedOrIdentity(t.rotation), IsFinite(t.position) ? t.position : qwVector3()};
    };
    frameA_ = clean(frameInA);
    frameB_ = clean(frameInB);
}

void LimitedPointConstraint::SetLimits(Pair pair, float min, float max)
{
    // Pairs out of range and non-finite limits are ignored.
    if (pair < Twist || pair > Parallel || !IsFinite({min, max}))
        return;
    min_[pair] = std::min(min, max);
    max_[pair] = std::max(min, max);
}

void LimitedPointConstraint::Finish()
{
    KIT_FINISH_BEGIN
    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(
        LibraryBody(a_), LibraryBody(b_), ToLibraryFrame(a_, ToBt(frameA_)), ToLibraryFrame(b_, ToBt(frameB_)), RO_XYZ);
    // Zero linear limits pin the pivots together, so only the angles move.
    joint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint->setLinearUpperLimit(btVector3(0, 0, 0));
    // The middle axis of the library's angle order must stay inside a quarter turn.
    const float quarter = SIMD_HALF_PI - 0.01f;
    const float lo[3] = {min_[Twist], std::max(min_[Perpendicular], -quarter), min_[Parallel]};
    // Limits on the perpendicular pair are cut to just under a quarter turn: plus or minus 2
    // becomes about plus or minus 1.5608.
    const float hi[3] = {max_[Twist], std::min(max_[Perpendicular], quarter), max_[Parallel]};
    joint->setAngularLowerLimit(btVector3(lo[0], lo[1], lo[2]));
    joint->setAngularUpperLimit(btVector3(hi[0], hi[1], hi[2]));
    KIT_FINISH_END(joint)
}

// ---- Ragdoll ----

RagdollConstraint::RagdollConstraint(RigidBody& a, RigidBody* b) : Constraint(a, b) {}
RagdollConstraint::~RagdollConstraint() = default;

void RagdollConstraint::SetPivotAndAxesWorld(const qwVector3& pivot, const qwVector3& twistAxis,
                                             const qwVector3& planeAxis)
{
    if (IsBroken())
        return;
    qwVector3 twist;
    // A bad twist axis falls back to +X, and a bad plane axis to a perpendicular of the twist.
    if (!Unit(twistAxis, twist))
        twist = qwVector3(1, 0, 0);
    qwVector3 plane;
    if (!Unit(planeAxis, plane))
        plane = Perpendicular(twist);
    btQuaternion basis;
    // The frame's x is the twist axis and its y the plane axis.
    BasisXY(twist, plane).getRotation(basis);
    const Transform world{FromBt(basis), IsFinite(pivot) ? pivot : qwVector3()};
    auto into = [](const RigidBody* body, const Transform& w) {
        const Transform t = PoseOf(body);
        const qwQuaternion inv = Conjugate(t.rotation);
        // Each body's frame is the world frame seen from its current pose, so both frames coincide
        // in the pose the joint was set in.
        return Transform{Multiply(inv, w.rotation), Rotate(inv, w.position - t.position)};
    };
    frameA_ = into(a_, world);
    frameB_ = into(b_, world);
}

void RagdollConstraint::SetTwistLimits(float min, float max)
{
    if (IsFinite({min, max}))
        twist_[0] = std::min(min, max), twist_[1] = std::max(min, max);
}

void RagdollConstraint::SetConeLimits(float min, float max)
{
    if (IsFinite({min, max}))
        cone_[0] = std::min(min, max), cone_[1] = std::max(min, max);
}

void RagdollConstraint::SetPlaneLimits(float min, float max)
{
    if (IsFinite({min, max}))
        plane_[0] = std::min(min, max), plane_[1] = std::max(min, max);
}

void RagdollConstraint::Finish()
{
    KIT_FINISH_BEGIN
    auto joint = std::make_unique<btConeTwistConstraint>(
        LibraryBody(a_), LibraryBody(b_), ToLibraryFrame(a_, ToBt(frameA_)), ToLibraryFrame(b_, ToBt(frameB_)));
    // A range's span is its larger magnitude, capped at pi: (-0.3, 0.5) gives 0.5.
    auto span = [](const float pair[2]) { return std::min(std::max(std::fabs(pair[0]), std::fabs(pair[1])), SIMD_PI); };
    const float cone = span(cone_);
    // An unset plane range (both 0) takes the cone's span; a set one may narrow the swing in that
    // plane but never widen it past the cone.
    const float plane = plane_[0] != 0.0f || plane_[1] != 0.0f ? std::min(span(plane_), cone) : cone;
    // The library's order is the two swing spans, then the twist span.
    joint->setLimit(cone, plane, span(twist_));
    KIT_FINISH_END(joint)
}

// ---- Distance ----

DistanceConstraint::DistanceConstraint(RigidBody& a, RigidBody* b) : TwoPivotConstraint(a, b) {}
DistanceConstraint::~DistanceConstraint() = default;

void DistanceConstraint::SetRestLength(float length)
{
    // Negative and non-finite lengths keep the previous one.
    if (std::isfinite(length) && length >= 0.0f)
        restLength_ = length;
}

void DistanceConstraint::Finish()
{
    KIT_FINISH_BEGIN
    auto joint = std::make_unique<LibraryDistanceConstraint>(
        LibraryBody(a_), LibraryBody(b_), ToLibraryPoint(a_, pivotA_), ToLibraryPoint(b_, pivotB_), restLength_);
    KIT_FINISH_END(joint)
}

#undef KIT_FINISH_BEGIN
#undef KIT_FINISH_END

// ---- Dashpots and springs ----

BodyPairAction::BodyPairAction(RigidBody& a, RigidBody* b) : a_(&a), b_(b == &a ? nullptr : b)
{
    // B equal to A is stored as null, the world, so a body never listens twice and is never pushed
    // against itself.
    a.AddListener(this);
    if (b_)
        b_->AddListener(this);
}

BodyPairAction::~BodyPairAction()
{
    if (a_)
        a_->RemoveListener(this);
    if (b_)
        b_->RemoveListener(this);
}

void BodyPairAction::OnBodyRemoved(RigidBody& body)
{
    // Only the other body's listener is dropped here, and both ends are cleared.
    RigidBody* other = &body == a_ ? b_ : a_;
    if (other)
        other->RemoveListener(this);
    a_ = nullptr;
    b_ = nullptr;
}

namespace {

qwVector3 WorldPoint(const RigidBody* body, const qwVector3& local)
{
    return body ? TransformPoint(body->GetTransform(), local) : local;
}

qwVector3 MatrixPoint(const RigidBody* body, const qwVector3& local)
{
    return body ? TransformPoint(body->GetMatrix(), local) : local;
}

qwVector3 PointVelocity(const RigidBody* body, const qwVector3& world)
{
    return body ? body->GetVelocityAtPoint(world) : qwVector3();
}

// Equal and opposite forces at the two ends; the world takes nothing.
void Push(RigidBody* a, const qwVector3& atA, RigidBody* b, const qwVector3& atB, const qwVector3& forceOnA)
{
    if (!IsFinite(forceOnA))
        return;
    // A world end takes no reaction; a non-finite force is dropped whole.
    a->ApplyForceAtPoint(forceOnA, atA);
    if (b)
        b->ApplyForceAtPoint(forceOnA * -1.0f, atB);
}

} // namespace

AngularDashpot::AngularDashpot(RigidBody& a, RigidBody* b, const qwQuaternion& rotation, float strength, float damping)
    : BodyPairAction(a, b), rotation_(NormalizedOrIdentity(rotation)),
      strength_(std::isfinite(strength) ? strength : 0.0f), damping_(std::isfinite(damping) ? damping : 0.0f)
{
}

void AngularDashpot::Apply(float, double)
{
    if (IsBroken())
        return;
    // Without B, A is turned towards the rotation in the world; with B, B is turned towards A's
    // rotation followed by the given one.
    RigidBody* turned = b_ ? b_ : a_;
    const btQuaternion current = ToBt(turned->GetRotation());
    const btQuaternion target = b_ ? ToBt(a_->GetRotation()) * ToBt(rotation_) : ToBt(rotation_);
    btQuaternion error = target * current.inverse();
    // q and -q are the same rotation; flipping to w of 0 or more takes the short way, so an error
    // of 350 degrees acts as -10.
    if (error.w() < 0)
        error = -error;
    const btScalar angle = error.getAngle();
    const btVector3 axis = angle > btScalar(1e-6) ? error.getAxis() : btVector3(0, 0, 0);
    // Damping works on the relative spin, so two bodies turning together are not slowed.
    const qwVector3 spin = turned->GetAngularVelocity() - (b_ ? a_->GetAngularVelocity() : qwVector3());
    const qwVector3 torque = FromBt(axis * angle) * strength_ - spin * damping_;
    if (!IsFinite(torque))
        return;
    turned->ApplyTorque(torque);
    // A receives the opposite torque, so the pair's total angular momentum is unchanged.
    if (b_)
        a_->ApplyTorque(torque * -1.0f);
}

// Non-finite points, lengths, strengths and damping become zero at construction.
Spring::Spring(RigidBody& a, const qwVector3& pointInA, RigidBody* b, const qwVector3& pointInB, float restLength,
               float strength, float damping, bool onCompression, bool onExtension)
    : BodyPairAction(a, b), pointA_(IsFinite(pointInA) ? pointInA : qwVector3()),
      pointB_(IsFinite(pointInB) ? pointInB : qwVector3()), restLength_(std::isfinite(restLength) ? restLength : 0.0f),
      strength_(std::isfinite(strength) ? strength : 0.0f), damping_(std::isfinite(damping) ? damping : 0.0f),
      onCompression_(onCompression), onExtension_(onExtension)
{
}

void Spring::SetRestLength(float length)
{
    if (std::isfinite(length))
        restLength_ = length;
}

// The ends as the frame reads them (cables, damping, statuses), through the bodies' matrices; the
// step's own force keeps the poses.
qwVector3 Spring::GetWorldEndA() const
{
    return a_ ? MatrixPoint(a_, pointA_) : qwVector3();
}

qwVector3 Spring::GetWorldEndB() const
{
    return a_ ? MatrixPoint(b_, pointB_) : qwVector3();
}

void Spring::Apply(float, double)
{
    if (IsBroken())
        return;
    const qwVector3 pa = WorldPoint(a_, pointA_);
    const qwVector3 pb = WorldPoint(b_, pointB_);
    qwVector3 n = pb - pa;
    const float length = n.Normalize();
    // Coincident ends give no direction, so nothing is applied.
    if (!(length > 0.0f))
        return;
    const float stretch = length - restLength_;
    // onExtension alone makes a cable that only pulls, and onCompression alone a strut that only
    // pushes; exactly at rest nothing acts.
    if ((stretch < 0.0f && !onCompression_) || (stretch > 0.0f && !onExtension_) || stretch == 0.0f)
        return;
    // closing is positive while the ends separate, so damping then adds to the pull.
    const float closing = Dot(PointVelocity(b_, pb) - PointVelocity(a_, pa), n);
    // Rest 1, length 1.5, strength 10 and no motion give 5 along n on A, towards B, and 5 back on
    // B.
    Push(a_, pa, b_, pb, n * (strength_ * stretch + damping_ * closing));
}

} // namespace kit

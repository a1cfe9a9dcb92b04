#pragma once
// The kit's joints besides the prismatic one, and the dashpots and springs that pull bodies about
// every substep. Joints keep their pivots and axes in each body's origin frame (the world's frame
// for a joint to the world) and hand them to the library at Finish; changed settings take effect
// at the next Finish. Dashpots and springs are actions owned by whoever made them; destroying one
// of their bodies stops them for good.

#include "platform/physics/Action.h"

namespace kit {

// A joint motor's speed and gain; it is on while the gain is not 0. Non-finite values are refused.
class JointMotor
{
public:
    void Set(float speed, float gain);
    bool IsOn() const { return gain_ != 0.0f; }
    float GetSpeed() const { return speed_; }
    float GetGain() const { return gain_; }

private:
    float speed_ = 0.0f;
    float gain_ = 0.0f;
};

// A hinge: the bodies turn about one axis through the pivot. Its angle is B's turn about the axis
// relative to A, positive by the right-hand rule, measured between a reference vector fixed in each
// body; limits and motor speed are in the same sense.
class HingeConstraint : public Constraint
{
public:
    HingeConstraint(RigidBody& a, RigidBody* b);
    ~HingeConstraint() override;

    // Pivot and axis in world space at the bodies' current poses; stored in each body's frame, with
    // a reference vector at right angles to the axis. A zero or non-finite axis keeps the previous.
    void SetPivotAndAxisWorld(const qwVector3& pivot, const qwVector3& axis);
    // Limits in radians; the library's stops are set where this angle reaches them.
    void SetLimits(float min, float max);
    void SetLimitsEnabled(bool enabled) { limited_ = enabled; }
    bool IsLimited() const { return limited_; }
    float GetMin() const { return min_; }
    float GetMax() const { return max_; }
    // Speed in rad/s of B relative to A; the motor is on while the gain is not 0.
    void SetMotor(float speed, float gain) { motor_.Set(speed, gain); }
    bool IsMotorOn() const { return motor_.IsOn(); }
    float GetMotorSpeed() const { return motor_.GetSpeed(); }
    float GetMotorGain() const { return motor_.GetGain(); }
    void Finish();

    const qwVector3& GetPivotA() const { return pivotA_; }
    const qwVector3& GetPivotB() const { return pivotB_; }
    const qwVector3& GetAxisA() const { return axisA_; }
    const qwVector3& GetAxisB() const { return axisB_; }
    const qwVector3& GetReferenceA() const { return refA_; }
    const qwVector3& GetReferenceB() const { return refB_; }
    // Sides given directly in each body's frame (a body replaced under the joint).
    void SetFrameA(const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference);
    void SetFrameB(const qwVector3& pivot, const qwVector3& axis, const qwVector3& reference);
    // The angle from the reference vectors at the bodies' current poses, in -pi..pi.
    float GetAngle() const;

private:
    qwVector3 pivotA_, pivotB_;
    qwVector3 axisA_{0, 0, 1}, axisB_{0, 0, 1};
    qwVector3 refA_{1, 0, 0}, refB_{1, 0, 0};
    float min_ = 0.0f;
    float max_ = 0.0f;
    bool limited_ = false;
    JointMotor motor_;
};

// A wheel: B spins freely about the spin axis and travels along the suspension axis inside its
// limits; every other movement is locked. The spin motor is off until SetMotor gives it a gain.
class WheelConstraint : public Constraint
{
public:
    WheelConstraint(RigidBody& a, RigidBody* b);
    ~WheelConstraint() override;

    // World space at the bodies' current poses.
    void SetPivotAndAxesWorld(const qwVector3& pivot, const qwVector3& spinAxis, const qwVector3& suspensionAxis);
    void SetSuspensionLimits(float min, float max);
    float GetSuspensionMin() const { return min_; }
    float GetSuspensionMax() const { return max_; }
    void SetMotor(float speed, float gain) { motor_.Set(speed, gain); }
    bool IsMotorOn() const { return motor_.IsOn(); }
    float GetMotorSpeed() const { return motor_.GetSpeed(); }
    float GetMotorGain() const { return motor_.GetGain(); }
    void Finish();

    const qwVector3& GetPivotA() const { return pivotA_; }
    const qwVector3& GetPivotB() const { return pivotB_; }
    const qwVector3& GetSpinAxisA() const { return spinA_; }
    const qwVector3& GetSpinAxisB() const { return spinB_; }
    const qwVector3& GetSuspensionAxisA() const { return suspensionA_; }
    const qwVector3& GetSuspensionAxisB() const { return suspensionB_; }
    // Sides given directly in each body's frame (a body replaced under the joint). Non-finite
    // pivots and zero axes keep the previous values.
    void SetFrameA(const qwVector3& pivot, const qwVector3& spinAxis, const qwVector3& suspensionAxis);
    void SetFrameB(const qwVector3& pivot, const qwVector3& spinAxis, const qwVector3& suspensionAxis);

private:
    qwVector3 pivotA_, pivotB_;
    qwVector3 spinA_{1, 0, 0}, spinB_{1, 0, 0};
    qwVector3 suspensionA_{0, 1, 0}, suspensionB_{0, 1, 0};
    float min_ = 0.0f;
    float max_ = 0.0f;
    JointMotor motor_;
};

// A joint between a point of A and a point of B (or of the world).
class TwoPivotConstraint : public Constraint
{
public:
    TwoPivotConstraint(RigidBody& a, RigidBody* b) : Constraint(a, b) {}

    // Each point in its body's origin frame (B's in the world when B is null).
    void SetPivots(const qwVector3& pivotInA, const qwVector3& pivotInB);
    const qwVector3& GetPivotA() const { return pivotA_; }
    const qwVector3& GetPivotB() const { return pivotB_; }

protected:
    qwVector3 pivotA_, pivotB_;
};

// A ball joint: the two points stay together.
class PointToPointConstraint : public TwoPivotConstraint
{
public:
    PointToPointConstraint(RigidBody& a, RigidBody* b);
    ~PointToPointConstraint() override;
    void Finish();
};

// Holds a body where it stands: its point at a world position stays on the same point of the fixed
// body (the terrain) or of the world.
class HoldConstraint : public PointToPointConstraint
{
public:
    HoldConstraint(RigidBody& body, RigidBody* fixed, const qwVector3& worldPoint);
    // Holds the body at another world point from now on (at the next Finish).
    void HoldAt(const qwVector3& worldPoint);
    // Builds the joint the first time; after that moves the joint it has to the pivots, so a hold
    // taken off and put on again makes nothing new.
    void Finish();
};

// A ball joint whose three turning ranges are limited: twist about the frame's x axis, then the
// perpendicular range about y and the parallel range about z.
class LimitedPointConstraint : public Constraint
{
public:
    enum Pair
    {
        Twist = 0,
        Perpendicular = 1,
        Parallel = 2,
    };

    LimitedPointConstraint(RigidBody& a, RigidBody* b);
    ~LimitedPointConstraint() override;

    // Joint frames in each body's origin frame (B's in the world when B is null).
    void SetFrames(const Transform& frameInA, const Transform& frameInB);
    // Radians; the pair is sorted.
    void SetLimits(Pair pair, float min, float max);
    float GetMin(Pair pair) const { return min_[pair]; }
    float GetMax(Pair pair) const { return max_[pair]; }
    const Transform& GetFrameA() const { return frameA_; }
    const Transform& GetFrameB() const { return frameB_; }
    void Finish();

private:
    Transform frameA_, frameB_;
    float min_[3] = {};
    float max_[3] = {};
};

// A shoulder-like joint: a cone about the twist axis with a twist range. The plane limits narrow
// the cone's second swing, the closest the library's cone comes to a plane range.
class RagdollConstraint : public Constraint
{
public:
    RagdollConstraint(RigidBody& a, RigidBody* b);
    ~RagdollConstraint() override;

    // World space at the bodies' current poses.
    void SetPivotAndAxesWorld(const qwVector3& pivot, const qwVector3& twistAxis, const qwVector3& planeAxis);
    void SetTwistLimits(float min, float max);
    void SetConeLimits(float min, float max);
    void SetPlaneLimits(float min, float max);
    float GetTwistMin() const { return twist_[0]; }
    float GetTwistMax() const { return twist_[1]; }
    const Transform& GetFrameA() const { return frameA_; }
    void Finish();

private:
    Transform frameA_, frameB_;
    float twist_[2] = {};
    float cone_[2] = {};
    float plane_[2] = {};
};

// A stiff spring: the two pivots keep their rest length apart whatever else the bodies do.
class DistanceConstraint : public TwoPivotConstraint
{
public:
    DistanceConstraint(RigidBody& a, RigidBody* b);
    ~DistanceConstraint() override;

    // Negative or non-finite lengths are refused.
    void SetRestLength(float length);
    float GetRestLength() const { return restLength_; }
    void Finish();

private:
    float restLength_ = 0.0f;
};

// ---- Dashpots and springs ----

// An action tied to body A and optionally body B (null: the world). It stops for good when either
// body is destroyed.
class BodyPairAction : public Action, public BodyListener
{
public:
    BodyPairAction(RigidBody& a, RigidBody* b);
    ~BodyPairAction() override;

    RigidBody* GetBodyA() const { return a_; }
    RigidBody* GetBodyB() const { return b_; }
    bool IsBroken() const { return a_ == nullptr; }

protected:
    void OnBodyRemoved(RigidBody& body) override;
    RigidBody* a_;
    RigidBody* b_;
};

// Turns B relative to A (or A in the world) towards a rotation: strength times the rotation
// error plus damping on the relative turning speed.
class AngularDashpot : public BodyPairAction
{
public:
    AngularDashpot(RigidBody& a, RigidBody* b, const qwQuaternion& rotation, float strength, float damping);
    void Apply(float dt, double time) override;

private:
    qwQuaternion rotation_;
    float strength_, damping_;
};

// A spring between a point of A and a point of B (or of the world): strength times the stretch
// plus damping on the axial speed, along the line between the points. It acts when compressed,
// when stretched, both or neither as created.
class Spring : public BodyPairAction
{
public:
    Spring(RigidBody& a, const qwVector3& pointInA, RigidBody* b, const qwVector3& pointInB, float restLength,
           float strength, float damping, bool onCompression, bool onExtension);
    void Apply(float dt, double time) override;

    float GetRestLength() const { return restLength_; }
    // Non-finite lengths are refused.
    void SetRestLength(float length);
    float GetStrength() const { return strength_; }
    float GetDamping() const { return damping_; }
    bool ActsOnCompression() const { return onCompression_; }
    bool ActsOnExtension() const { return onExtension_; }
    const qwVector3& GetPointA() const { return pointA_; }
    const qwVector3& GetPointB() const { return pointB_; }
    // The ends where the bodies are now; zero once broken.
    qwVector3 GetWorldEndA() const;
    qwVector3 GetWorldEndB() const;

private:
    qwVector3 pointA_, pointB_;
    float restLength_, strength_, damping_;
    bool onCompression_, onExtension_;
};

// Pulls a point of A towards a point of B (or a fixed world point): strength times the separation
// plus damping times the closing speed, along the separation; a spring of no length that pulls.
class LinearDashpot : public Spring
{
public:
    // pointInA in A's origin frame; pointInB in B's, or in the world when B is null.
    LinearDashpot(RigidBody& a, const qwVector3& pointInA, RigidBody* b, const qwVector3& pointInB, float strength,
                  float damping)
        : Spring(a, pointInA, b, pointInB, 0.0f, strength, damping, false, true)
    {
    }
};

} // namespace kit

#pragma once
// The controllers of a physical object's joints: one per constraint of its model file, found by the
// constraint's name. Each is a kit action, added to the physics world when it is made, so the kit
// calls it every substep. The object owns its controllers; a controller takes its constraint out
// of the constraint group (which deletes it) when it goes.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/physics/Action.h"
#include "render/math/qwVector3.h"

class PhysicsBody;

namespace kit {
class HingeConstraint;
class LimitedPointConstraint;
class PointToPointConstraint;
class PrismaticConstraint;
class RagdollConstraint;
class RigidBody;
class Spring;
class WheelConstraint;
} // namespace kit

class Controller : public kit::Action
{
public:
    Controller(std::string name, kit::Constraint* constraint, PhysicsBody* body1, PhysicsBody* body2,
               kit::ConstraintGroup* group);
    ~Controller() override;

    void Apply(float dt, double time) override {}
    virtual const char* GetClassName() const { return ""; }
    virtual std::int32_t GetType() const { return 0; }
    virtual void ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody) {}
    virtual void Reanchor() {}
    // The joint a caller may drive directly, or null for the kinds that offer none.
    virtual kit::Constraint* GetConstraint() const { return nullptr; }

    const std::string& GetName() const { return name_; }
    kit::ConstraintGroup* GetGroup() const { return group_; }
    PhysicsBody* GetBody1() const { return body1_; }
    PhysicsBody* GetBody2() const { return body2_; }
    // The joint the controller holds, whatever its kind offers.
    kit::Constraint* GetOwnedConstraint() const { return constraint_; }
    const qwVector3& GetLastOffset1() const { return lastOffset1_; }
    const qwVector3& GetLastOffset2() const { return lastOffset2_; }

protected:
    // The end of every concrete constructor: the kit calls the controller from now on.
    void Register();
    // The bodies' centres of mass become the last offsets.
    void StoreOffsets();
    // Whether ReplaceBody may swap oldBody for newBody: oldBody is one of the two, the joint sits
    // in a group, and the new pair is two distinct bodies (or a body and the world where the kind
    // allows it).
    bool CanReplace(PhysicsBody* oldBody, PhysicsBody* newBody, bool worldAllowed) const;
    // Puts the finished joint in the group in place of the held one, which goes, and takes
    // newBody on oldBody's side.
    void Install(std::unique_ptr<kit::Constraint> joint, PhysicsBody* oldBody, PhysicsBody* newBody);
    // ReplaceBody and Reanchor of the kinds that hold a joint of that type.
    template <class Joint> void ReplaceJoint(PhysicsBody* oldBody, PhysicsBody* newBody, bool worldAllowed);
    template <class Joint> void ReanchorJoint();

    kit::ConstraintGroup* group_; // not owned
    qwVector3 lastOffset1_;
    qwVector3 lastOffset2_;
    std::string name_;
    kit::Constraint* constraint_; // held by the group; taken out (and deleted) by the destructor
    PhysicsBody* body2_;          // not owned; null for a joint to the world
    PhysicsBody* body1_;          // not owned
};

// A motor-driven hinge of a machine part (an arm, a cab, a bucket, a bed). Each substep it turns
// the part at the commanded rate, and it locks the part where it stands when the drive drops to 0
// or when the part reaches a limit; only SetLocked(false) frees it again.
class HingeController : public Controller
{
public:
    static constexpr float kBaseSpeed = 5.0f;
    static constexpr float kMotorGain = 40.0f;
    static constexpr float kTolerance = 0.01f;

    HingeController(std::string name, kit::HingeConstraint* hinge, PhysicsBody* body1, PhysicsBody* body2,
                    kit::ConstraintGroup* group);

    const char* GetClassName() const override { return "HingeController"; }
    std::int32_t GetType() const override { return 0; }
    kit::Constraint* GetConstraint() const override;
    kit::HingeConstraint* GetHinge() const;

    // The drive law, every substep while unlocked.
    void Apply(float dt, double time) override;
    void ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody) override;
    // Re-anchors the joint, then derives the motor gain and speed from body 2's mass and reach.
    void Reanchor() override;

    // Locked: held at the current angle, motor off. Unlocked: the limits as created.
    void SetLocked(bool lock);
    // Non-finite values are ignored (and reported once).
    void SetSpeedAndGain(float speed, float factor);
    // Body 2's turn about the axis relative to body 1, in radians within -pi..pi; 0 when the
    // reference vectors are unusable.
    float GetAngle() const;
    // The axis and the reference vectors of body 1 and body 2, each in its body's frame.
    const qwVector3& GetAxis() const { return axes_[0]; }
    const qwVector3& GetReference1() const { return axes_[1]; }
    const qwVector3& GetReference2() const { return axes_[2]; }

    bool GetLockWhenIdle() const { return lockWhenIdle_; }
    bool GetStopAtLimits() const { return stopAtLimits_; }
    void SetStopAtLimits(bool stop) { stopAtLimits_ = stop; }
    bool IsLocked() const { return locked_; }
    float GetLowerLimit() const { return lower_; }
    float GetUpperLimit() const { return upper_; }
    // The minimum and maximum of the limits as created.
    void GetLimits(float& min, float& max) const
    {
        min = min_;
        max = max_;
    }
    float GetTolerance() const { return tolerance_; }
    std::int32_t GetDrive() const { return drive_; }
    void SetDrive(std::int32_t percent) { drive_ = percent; }
    float GetBaseSpeed() const { return baseSpeed_; }
    float GetGainFactor() const { return gainFactor_; }
    float GetMotorGain() const { return motorGain_; }
    float GetSpeed() const { return speed_; }

protected:
    void Drive();
    void CacheAxes();

    bool lockWhenIdle_ = true;
    bool stopAtLimits_ = true;
    bool locked_ = false;
    float lower_ = 0.0f;
    float upper_ = 0.0f;
    float min_ = 0.0f;
    float max_ = 0.0f;
    std::int32_t drive_ = 0;
    qwVector3 axes_[3];
    float baseSpeed_ = kBaseSpeed;
    float gainFactor_ = 1.0f;
    float motorGain_ = kMotorGain;
    float speed_ = kBaseSpeed;
    float tolerance_ = kTolerance;
    bool reportedBadInput_ = false;
};

class PointController : public Controller
{
public:
    PointController(std::string name, kit::PointToPointConstraint* joint, PhysicsBody* body1, PhysicsBody* body2,
                    kit::ConstraintGroup* group);
    const char* GetClassName() const override { return "PointController"; }
    std::int32_t GetType() const override { return 2; }
    void ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody) override;
    void Reanchor() override;
};

class LimitedPointController : public Controller
{
public:
    LimitedPointController(std::string name, kit::LimitedPointConstraint* joint, PhysicsBody* body1, PhysicsBody* body2,
                           kit::ConstraintGroup* group);
    const char* GetClassName() const override { return "LimitedPointController"; }
    std::int32_t GetType() const override { return 3; }

    // The widest of the joint's three limit pairs (0 twist, 1 perpendicular, 2 parallel; the first
    // on ties) and its range.
    int GetWidestPair() const { return widest_; }
    float GetWidestMin() const { return widestMin_; }
    float GetWidestMax() const { return widestMax_; }

private:
    int widest_ = 0;
    float widestMin_ = 0.0f;
    float widestMax_ = 0.0f;
};

// A driven wheel whose spin speed follows its target at a limited rate.
class WheelController : public Controller
{
public:
    // How fast the spin speed may follow its target, per second.
    static constexpr float kSpeedRate = 4.0f;

    WheelController(std::string name, kit::WheelConstraint* wheel, PhysicsBody* body1, PhysicsBody* body2,
                    kit::ConstraintGroup* group);
    const char* GetClassName() const override { return "WheelController"; }
    std::int32_t GetType() const override { return 4; }
    kit::Constraint* GetConstraint() const override;
    kit::WheelConstraint* GetWheel() const;

    // Smooths over the substep's length.
    void Apply(float dt, double time) override;
    void ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody) override;
    void Reanchor() override;
    // Moves the current speed towards the target by at most kSpeedRate x dt and hands it to the
    // wheel's motor.
    void SmoothSpeed(float dt);

    float GetTargetSpeed() const { return targetSpeed_; }
    // Non-finite speeds are ignored.
    void SetTargetSpeed(float speed);
    float GetCurrentSpeed() const { return currentSpeed_; }

protected:
    float targetSpeed_ = 0.0f;
    float currentSpeed_ = 0.0f;
};

class PrismaticController : public Controller
{
public:
    // Makes its own slide between the bodies, limited to the sorted record limits.
    PrismaticController(std::string name, PhysicsBody* body1, PhysicsBody* body2, kit::ConstraintGroup* group,
                        const qwVector3& axis, float limit1, float limit2);
    const char* GetClassName() const override { return "PrismaticController"; }
    std::int32_t GetType() const override { return 5; }
    kit::Constraint* GetConstraint() const override { return constraint_; }
    kit::PrismaticConstraint* GetPrismatic() const;
    void ReplaceBody(PhysicsBody* oldBody, PhysicsBody* newBody) override;
    void Reanchor() override;

    // How far body 2 stands along the axis from where it stood when the slide was made.
    float GetPosition() const;
    // Moves body 2 to that distance, clamped to the limits; its rotation and velocity stay.
    void SetPosition(float x);
    // Locked: the slide holds the current position. Unlocked: the limits as made.
    void SetLocked(bool lock);

    float GetFirstLimit() const { return limit1_; }
    float GetSecondLimit() const { return limit2_; }
    float GetMin() const { return min_; }
    float GetMax() const { return max_; }

protected:
    float limit1_, limit2_;
    float min_, max_;
};

class RagdollController : public Controller
{
public:
    RagdollController(std::string name, kit::RagdollConstraint* joint, PhysicsBody* body1, PhysicsBody* body2,
                      kit::ConstraintGroup* group);
    const char* GetClassName() const override { return "RagdollController"; }
    std::int32_t GetType() const override { return 6; }
};

// A named action of a physical object that a vehicle finds by name.
class NamedAction
{
public:
    explicit NamedAction(std::string name) : name_(std::move(name)) {}
    virtual ~NamedAction() = default;
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
};

// A name for one of the object's springs. The object owns the spring; this only names it.
class SpringNamedAction : public NamedAction
{
public:
    SpringNamedAction(std::string name, kit::Spring* spring) : NamedAction(std::move(name)), spring_(spring) {}

    kit::Spring* GetSpring() const { return spring_; }
    // 0, nothing, null and the zero vector without a spring.
    float GetRestLength() const;
    void SetRestLength(float length);
    kit::RigidBody* GetBodyA() const;
    kit::RigidBody* GetBodyB() const;
    qwVector3 GetWorldEndA() const;
    qwVector3 GetWorldEndB() const;

private:
    kit::Spring* spring_;
};

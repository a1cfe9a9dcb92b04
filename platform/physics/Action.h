#pragma once
// Things that run every step: actions (every substep, with the substep's length) and step actions
// (once per world step). Owned by whoever created them; destroying one takes it out of its subspace.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/RigidBody.h"

namespace kit {

class Subspace;
struct ConstraintImpl;

class Action
{
public:
    Action() = default;
    virtual ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // dt is the substep's length, time the kit time at the substep's start (a double: the world
    // runs for hours, and a float's step there is coarser than a substep).
    virtual void Apply(float dt, double time) = 0;

    Subspace* GetSubspace() const { return subspace_; }

protected:
    // Told when the action joins (non-null) or leaves (null) a subspace.
    virtual void OnSubspaceChanged(Subspace* previous) {}

private:
    friend class Subspace;
    Subspace* subspace_ = nullptr;
};

class StepAction
{
public:
    StepAction() = default;
    virtual ~StepAction();
    StepAction(const StepAction&) = delete;
    StepAction& operator=(const StepAction&) = delete;

    // dt is the world step's length.
    virtual void Step(float dt) = 0;

    Subspace* GetSubspace() const { return subspace_; }

private:
    friend class Subspace;
    Subspace* subspace_ = nullptr;
};

// Air drag on every moving body of its subspace: force -linear x v and torque -angular x w, not
// scaled by mass.
class DragAction : public Action
{
public:
    DragAction(float linear, float angular) : linear_(linear), angular_(angular) {}
    void Apply(float dt, double time) override;

private:
    float linear_;
    float angular_;
};

// Watches the subspace's bodies once per step; has no effect of its own.
class RigidBodyMonitor : public StepAction
{
public:
    void Step(float) override {}
};

// A joint between two bodies, or between body A and the world when B is null. Destroying either
// body breaks the joint for good.
class Constraint : public BodyListener
{
public:
    Constraint(RigidBody& a, RigidBody& b) : Constraint(a, &b) {}
    Constraint(RigidBody& a, RigidBody* b);
    virtual ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    // Joins the subspace's simulation once both bodies live in it; until then it waits.
    void AttachTo(Subspace* subspace);
    void Detach();
    bool IsAttached() const;

    RigidBody* GetBodyA() const { return a_; }
    // Null for a joint to the world.
    RigidBody* GetBodyB() const { return b_; }
    bool IsBroken() const { return a_ == nullptr; }
    bool IsWorldJoint() const { return !b_ && a_; }
    ConstraintImpl& GetImpl() const { return *impl_; }
    // How many times Finish has built the library's joint: rebuilding is the costly part of a
    // change, so drivers can check they only rebuild what changed.
    std::uint64_t GetBuildCount() const { return builds_; }

protected:
    void OnBodyRemoved(RigidBody& body) override;
    std::unique_ptr<ConstraintImpl> impl_;
    RigidBody* a_;
    RigidBody* b_;
    std::uint64_t builds_ = 0;
};

// A slide along one axis with the relative rotation locked. Limits (min, max): equal values lock
// the slide; without limits (none set, or switched off) it is free. Changed settings take effect at
// Finish.
class PrismaticConstraint : public Constraint
{
public:
    PrismaticConstraint(RigidBody& a, RigidBody& b);
    ~PrismaticConstraint() override;

    // Pivot in A's origin frame; reference orientation = B's rotation relative to A's.
    void SetPivot(const qwVector3& pivotInA);
    // The point of B that slides along the axis through the pivot, in B's origin frame: B's
    // origin unless a body was replaced under the joint.
    void SetPivotB(const qwVector3& pivotInB);
    void SetReferenceOrientation(const qwQuaternion& bRelativeToA);
    // Slide axis in A's origin frame; a zero axis keeps the previous one.
    void SetAxis(const qwVector3& axisInA);
    void SetLimits(float min, float max);
    // Off: the slide is free, whatever limits are stored.
    void SetLimitsEnabled(bool enabled) { limited_ = enabled; }
    void Finish();

    const qwVector3& GetPivot() const { return pivot_; }
    const qwVector3& GetPivotB() const { return pivotB_; }
    const qwQuaternion& GetReferenceOrientation() const { return reference_; }
    const qwVector3& GetAxis() const { return axis_; }
    bool IsLimited() const { return limited_; }
    float GetMin() const { return min_; }
    float GetMax() const { return max_; }
    // Current slide distance of B's pivot along the axis.
    float GetPosition() const;

private:
    qwVector3 pivot_;
    qwVector3 pivotB_;
    qwQuaternion reference_;
    qwVector3 axis_{1.0f, 0.0f, 0.0f};
    float min_ = 0.0f;
    float max_ = 0.0f;
    bool limited_ = false;
};

// A set of constraints that joins and leaves the simulation as one, itself an action of the
// collection. It owns its constraints.
class ConstraintGroup : public Action
{
public:
    ConstraintGroup() = default;
    ~ConstraintGroup() override;

    void SetThreshold(float threshold) { threshold_ = threshold; }
    float GetThreshold() const { return threshold_; }

    Constraint* AddConstraint(std::unique_ptr<Constraint> constraint);
    // Destroys the constraint.
    void RemoveConstraint(Constraint* constraint);
    // Takes the constraint out of the group and the world and hands it to the caller, who may add
    // it again; null when the group does not hold it.
    std::unique_ptr<Constraint> TakeConstraint(Constraint* constraint);
    const std::vector<std::unique_ptr<Constraint>>& GetConstraints() const { return constraints_; }

    // Attaches the constraints whose bodies have joined the subspace since.
    void Apply(float, double) override;

protected:
    void OnSubspaceChanged(Subspace* previous) override;

private:
    float threshold_ = 0.0f;
    std::vector<std::unique_ptr<Constraint>> constraints_;
};

} // namespace kit

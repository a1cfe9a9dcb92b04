#pragma once
// An independent simulation space: its own library world, gravity, bodies (in insertion order,
// except that a body leaving gives its place to the last one), actions, step actions and event callbacks. Owned by the
// world's environment; destroying it detaches every body, action and constraint still in it, so their owners can delete
// them later.

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/physics/Types.h"

namespace kit {

class Action;
class StepAction;
class ConstraintGroup;
class EventCallback;
struct Event;
struct SubspaceImpl;

class Subspace
{
public:
    Subspace();
    ~Subspace();
    Subspace(const Subspace&) = delete;
    Subspace& operator=(const Subspace&) = delete;

    // Non-finite gravity is refused.
    void SetGravity(const qwVector3& gravity);
    qwVector3 GetGravity() const { return gravity_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }

    // The kit's two default body rates and its resolver kind (see Tuning.h for their meaning here).
    void SetDefaultRates(float linear, float angular);
    void SetResolverKind(int kind);

    // ---- Bodies ----
    // A body already in a subspace (this or another) is left where it is.
    bool AddBody(RigidBody& body);
    void RemoveBody(RigidBody& body);
    // Takes many bodies out at once (those of this subspace; the rest are left alone): the
    // library's pairs and the pending events are walked once for all of them instead of once for
    // each, so a jobsite's thousands of bodies leave in time that grows with their number only.
    void RemoveBodies(const std::vector<RigidBody*>& bodies);
    const std::vector<RigidBody*>& GetBodies() const { return bodies_; }
    // How many contact points on height fields the steps have held against the ground since the
    // subspace was made: those of moving bodies, and of bodies asleep on a field that was written.
    uint64_t GetFieldPointsChecked() const;
    // How many bounds of the subspace's collision objects its steps have worked out: a body
    // asleep keeps the bounds it had.
    uint64_t GetBoundsWorkedOut() const;

    // ---- Actions ----
    // Adding an action twice does nothing.
    void AddAction(Action& action);
    void RemoveAction(Action& action);
    const std::vector<Action*>& GetActions() const { return actions_; }
    void AddStepAction(StepAction& action);
    void RemoveStepAction(StepAction& action);

    // ---- Hooks ----
    // Runs after the last substep of every world step of this subspace. A hook added while they run
    // waits for the next step; one removed is not called again.
    using PostStepHook = std::function<void(float dt)>;
    int AddPostStepHook(PostStepHook hook);
    void RemovePostStepHook(int id);

    // ---- Boundaries ----
    // The way out of the boundaries that the body, or any body of the same owner, touches now: the
    // sum of the touching contacts' normals, each pointing from the boundary towards the body,
    // made unit length; zero when none touches.
    qwVector3 GetBoundaryNormal(const RigidBody& member) const;

    // ---- Events ----
    void RegisterEventCallback(int eventType, EventCallback* callback);
    void UnregisterEventCallback(EventCallback* callback);
    // Hands the event to the callbacks registered for its type, in registration order; one
    // unregistered meanwhile is not called.
    void DispatchEvent(const Event& event);

    // One world step of length dt split into substeps (fewer than 1 counts as 1): step actions once,
    // then per substep the actions, the pending forces and one library step; then the hooks.
    void Step(float dt, int substeps, double startTime);

    SubspaceImpl& GetImpl() const { return *impl_; }

private:
    // What taking a body out does besides telling the event monitor.
    void Leave(RigidBody& body);
    friend class RigidBody;
    std::unique_ptr<SubspaceImpl> impl_;
    std::vector<RigidBody*> bodies_;
    std::vector<Action*> actions_;
    std::vector<StepAction*> stepActions_;
    struct HookEntry
    {
        int id;
        PostStepHook hook;
        bool removed = false;
    };
    // While hooks or callbacks are walked, removals only mark their entry (a null callback) and
    // additions go past the walk's end; the lists are compacted once no walk runs. A step walks them
    // without taking anything from the heap.
    void Compact();
    std::deque<HookEntry> hooks_; // a hook added while one runs moves none of them
    std::vector<std::pair<int, EventCallback*>> callbacks_;
    int walking_ = 0;
    int nextHookId_ = 1;
    qwVector3 gravity_{0.0f, -9.8f, 0.0f};
    bool enabled_ = true;
};

} // namespace kit

namespace kit {

// The subspace's collection of bodies and actions. Solver kind 0 keeps insertion order; it is the
// only kind the kit has.
class BodyCollection
{
public:
    BodyCollection(Subspace& subspace, int solverKind) : subspace_(&subspace), solverKind_(solverKind) {}
    Subspace& GetSubspace() const { return *subspace_; }
    int GetSolverKind() const { return solverKind_; }
    bool AddBody(RigidBody& body) { return subspace_->AddBody(body); }
    void AddAction(Action& action) { subspace_->AddAction(action); }
    void RemoveAction(Action& action) { subspace_->RemoveAction(action); }

private:
    Subspace* subspace_;
    int solverKind_;
};

// The subspace's collision detection: entering a body's primitives brings their collision state
// up to date with the body.
class CollisionDetector
{
public:
    CollisionDetector(Subspace& subspace, float tolerance) : subspace_(&subspace), tolerance_(tolerance) {}
    Subspace& GetSubspace() const { return *subspace_; }
    float GetTolerance() const { return tolerance_; }
    void EnterBody(RigidBody& body);

private:
    Subspace* subspace_;
    float tolerance_;
};

} // namespace kit

#pragma once
// The process-wide physics world: the kit world with its subspaces (exactly one active), stepped
// at a fixed rate from an accumulator; bodies, planes, zone boxes, actions, constraints, segment
// casts and the debug wireframe. Created by the application's Init and deleted by its Shutdown;
// the level manager resets it when a jobsite is cleared.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"
#include "services/base/qwSingleton.h"

namespace kit {
class Action;
class BodyCollection;
class CollisionDetector;
class ConstraintGroup;
class DragAction;
class EventMonitor;
class IntersectionSolver;
class PrismaticConstraint;
class Primitive;
class RigidBody;
class RigidBodyMonitor;
class StepAction;
class Subspace;
class World;
} // namespace kit

class CollisionHandler;
class PhantomHandler;
class PhysicalObject;

// One vertex of the debug wireframe: position and colour 0xAARRGGBB.
struct DebugLineVertex
{
    float x, y, z;
    uint32_t color;
};
static_assert(sizeof(DebugLineVertex) == 16);

// The objects of one subspace that the rest of the program talks to. The event monitor and the
// segment-cast solver belong to the record; the rest to the world's environment.
struct SubspaceRecord
{
    kit::Subspace* subspace = nullptr;
    kit::BodyCollection* bodyCollection = nullptr;
    kit::CollisionDetector* collisionDetector = nullptr;
    kit::RigidBodyMonitor* rigidBodyMonitor = nullptr;
    kit::EventMonitor* eventMonitor = nullptr;
    CollisionHandler* collisionHandler = nullptr;
    PhantomHandler* phantomHandler = nullptr;
    kit::IntersectionSolver* segmentCastSolver = nullptr;
};

class Physics : public qwSingleton<Physics>
{
public:
    // The longest frame the world takes in: 1/30 s as a single-precision float.
    static constexpr float kMaxFrameTime = 1.0f / 30.0f;
    // A script's tiny fixed step must not stall a frame: at most this many steps per Step call.
    static constexpr int kMaxStepsPerFrame = 8;
    // Every substep costs a library step and an event walk: a script's huge count must not stall
    // every frame.
    static constexpr int32_t kMaxSubsteps = 16;

    Physics();
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // Takes the frame time in; true when at least one world step was due (also while disabled).
    bool Step(float frameTime);
    void StepOnce(float step, int substeps);
    // The kit steps in the processor's normal single precision; kept for its callers.
    static void SetPrecision(int code);

    void Create();
    void CreateSubspace();
    void SetActiveSubspace(int32_t index);
    void SetGravity(float x, float y, float z);

    void AddRigidBody(kit::RigidBody* body, const qwVector3& position, const qwQuaternion& rotation);
    void AddBodyToSubspace(kit::RigidBody* body);
    // The body leaves its subspace as a destroyed one would (shapes, group and settings kept), to
    // join one again through AddBodyToSubspace.
    void TakeBodyOut(kit::RigidBody* body);
    kit::RigidBody* AddPlane(float offset, const qwVector3& normal);
    kit::RigidBody* CreateBox(float width, float height, float depth);

    void AddAction(kit::Action* action);
    void RemoveAction(kit::Action* action);
    void RemoveAction(kit::StepAction* action);
    void AddStepAction(kit::StepAction* action);
    kit::ConstraintGroup* CreateConstraintGroup();
    kit::PrismaticConstraint* CreatePrismaticConstraint(kit::RigidBody* a, kit::RigidBody* b, const qwVector3& axis,
                                                        float min, float max, kit::ConstraintGroup* group);

    // Costs a look-up or two whatever the world holds; nothing at all for two bodies of one group.
    void DisableCollisionPair(kit::RigidBody* a, kit::RigidBody* b);
    // A group of bodies that never touch each other: a new number on every call, never 0. For
    // many bodies that must all pass through each other (a building's pieces), one group costs
    // nothing per pair, where disabling every pair costs a look-up per pair and test.
    uint32_t CreateCollisionGroup();
    // 0 takes the body out of its group.
    void SetCollisionGroup(kit::RigidBody* body, uint32_t group);
    void RemoveBodyFromCollisions(kit::RigidBody* body);
    void RefreshBody(kit::RigidBody* body);
    // Appends the active subspace's bodies in the order they were added, except that a body taken
    // out gave its place to the one that was last.
    void CollectAllBodies(std::vector<kit::RigidBody*>& out) const;

    // Collision events of a body in the active subspace (type 2): raised for every touching pair of
    // primitives that has a registered body, once per world step. The values are kept with the
    // registration and not used.
    void RegisterBodyEvents(kit::RigidBody* body, int eventType, float value1, float value2, int32_t parameter = 0);
    void UnregisterBodyEvents(kit::RigidBody* body, int eventType);
    using PrimitivePairs = std::vector<std::pair<kit::Primitive*, kit::Primitive*>>;
    // Replaces out with the active subspace's primitive pairs that overlapped at the end of the
    // last world step (touching solids, then phantom overlaps), in a fixed order.
    PrimitivePairs& GetIntersectingPairs(PrimitivePairs& out) const;

    // Finds the physical object that owns a body, for the phantom events' objects, through the
    // environment's objects slot (physics/base/PhysicsEnvironment.h); unfilled, every object is null.
    static PhysicalObject* FindObject(kit::RigidBody* body);

    void ClearCastBodies();
    void AddCastBody(kit::RigidBody* body);
    // Enters the primitive's body.
    void AddSegmentCastPrimitive(kit::Primitive* primitive);
    void ClearSegmentCastSolver() { ClearCastBodies(); }

    struct HitRecord
    {
        kit::RigidBody* body = nullptr;
    };
    // On a miss hitPoint is the end and the normal and record stay as they were.
    bool CastSegment(qwVector3& hitPoint, qwVector3& hitNormal, const qwVector3& start, const qwVector3& end,
                     HitRecord* hitRecord = nullptr);

    void DrawDebugLines();
    // Hands the wireframe to the environment's debug lines slot; unfilled, it is dropped.

    void Reset();
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool IsEnabled() const { return enabled_; }

    // Non-finite values are refused with a line to the debugger output.
    float GetFixedStep() const { return fixedStep_; }
    void SetFixedStep(float step);
    int32_t GetSubsteps() const { return substeps_; }
    // Clamped to 1..kMaxSubsteps, with a line to the debugger output for a value outside.
    void SetSubsteps(int32_t substeps);
    float GetTimeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    bool GetDebugDraw() const { return debugDraw_; }
    void SetDebugDraw(bool on) { debugDraw_ = on; }
    float GetSimulatedTime() const { return simulatedTime_; }
    void SetSimulatedTime(float time);
    // The step accumulator and the simulated time back to 0, as a job is built: its world steps on
    // the same frames, and its times round the same, whatever frames the menus and the jobs before
    // it ran. At most a part of one step is given up.
    void RestartClock();

    kit::World* GetWorld() const { return world_; }
    // Names the current world: every Create (so every Reset) takes a number no world of this process
    // had before. A holder of something the world's environment owns compares it with the number
    // seen at creation; the world's address cannot tell, as a new world may be given the old one's.
    uint64_t GetGeneration() const { return generation_; }
    kit::Subspace* GetActiveSubspace() const { return activeSubspace_; }
    size_t GetSubspaceCount() const { return subspaceRecords_.size(); }
    const SubspaceRecord* GetSubspaceRecord(size_t index) const
    {
        return index < subspaceRecords_.size() ? subspaceRecords_[index] : nullptr;
    }
    kit::DragAction* GetDragAction() const { return dragAction_; }
    kit::EventMonitor* GetEventMonitor() const { return eventMonitor_; }
    CollisionHandler* GetCollisionHandler() const { return collisionHandler_; }
    PhantomHandler* GetPhantomHandler() const { return phantomHandler_; }
    kit::IntersectionSolver* GetSegmentCastSolver() const { return segmentCastSolver_; }
    // How many world steps were run (or skipped while disabled) since construction.
    uint64_t GetStepCount() const { return stepCount_; }

    // The process-wide step accumulator, for tests and the input replay (which starts it afresh).
    static float GetAccumulatorForTest();
    static void SetAccumulatorForTest(float value);

private:
    void ReleaseWorld();
    void MakeActive(const SubspaceRecord& record);

    float fixedStep_ = kMaxFrameTime;
    int32_t substeps_ = 2;
    float simulatedTime_ = 0.0f;
    float timeScale_ = 1.0f;
    kit::World* world_ = nullptr;
    kit::Subspace* activeSubspace_ = nullptr;
    kit::BodyCollection* bodyCollection_ = nullptr;
    kit::CollisionDetector* collisionDetector_ = nullptr;
    kit::RigidBodyMonitor* rigidBodyMonitor_ = nullptr;
    std::unique_ptr<kit::World> environment_; // the world is its own environment
    kit::EventMonitor* eventMonitor_ = nullptr;
    kit::DragAction* dragAction_ = nullptr;
    std::vector<SubspaceRecord*> subspaceRecords_;
    bool enabled_ = true;
    bool debugDraw_ = false;
    CollisionHandler* collisionHandler_ = nullptr;
    PhantomHandler* phantomHandler_ = nullptr;
    kit::IntersectionSolver* segmentCastSolver_ = nullptr;
    uint64_t stepCount_ = 0;
    uint64_t generation_ = 0;
};

/*
 * Wraps the kit simulation world for the game. It creates the world with one or more subspaces,
 * steps it on a fixed or variable clock, and forwards bodies, actions, constraints, collision
 * settings, events and segment casts to the active subspace. Each subspace comes with a body
 * collection, collision detector, body monitor, event monitor, collision and phantom handlers and
 * a cast solver. SubspaceRecord stores these pieces, and MakeActive copies them into the members
 * the other methods read. Most calls do nothing while those members are null, as between
 * ReleaseWorld and Create.
 */
#include "physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "physics/base/PhysicsEnvironment.h"
#include "platform/physics/Action.h"
#include "platform/physics/Events.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Tuning.h"
#include "platform/physics/World.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwFrameTime.h"

namespace {

// Not reset by Physics::Reset: leaving a jobsite must not make up or lose step time. Only a job's
// build starts it afresh (RestartClock).
float g_accumulator = 0.0f;

// The last world generation handed out, across every Physics of the process.
uint64_t g_lastGeneration = 0;
// The last collision group handed out; groups of a world that is gone are never handed out again.
uint32_t g_lastCollisionGroup = 0;

void Refused(const char* where)
{
    // Only prints; each caller decides whether to return or to carry on with a fallback value.
    qw::DebugPrintf("[Physics::%s] : ignored a value that is not finite\n", where);
}

constexpr uint32_t kSolidLineColor = 0xFF00FF00;   // opaque green
constexpr uint32_t kPhantomLineColor = 0x33FF0000; // red at alpha 0.2

} // namespace

float Physics::GetAccumulatorForTest()
{
    return g_accumulator;
}
void Physics::SetAccumulatorForTest(float value)
{
    g_accumulator = value;
}

Physics::Physics()
{
    Create();
}

Physics::~Physics()
{
    ReleaseWorld();
}

void Physics::SetPrecision(int) {}

PhysicalObject* Physics::FindObject(kit::RigidBody* body)
{
    // A null body gives null without asking the environment.
    return body ? PhysicsEnvironment::Get().Objects().FindObject(body) : nullptr;
}

// ---- Stepping ----

bool Physics::Step(float frameTime)
{
    // The frame time is sanitised and capped at kMaxFrameTime before it reaches either clock.
    float dt = qw::SafeFrameTime(frameTime);
    if (dt > kMaxFrameTime)
        dt = kMaxFrameTime;
    bool stepped = false;
    // A positive fixed step runs whole steps from the shared accumulator; zero or negative runs
    // one step of the frame's own length.
    if (fixedStep_ > 0.0f) {
        g_accumulator += dt;
        int steps = 0;
        // The comparison is strict, so a remainder exactly equal to the step waits for the next
        // frame. With a step of 0.01 and 0.025 accumulated, two steps run and 0.005 carries over.
        while (g_accumulator > fixedStep_) {
            if (steps == kMaxStepsPerFrame) {
                // After kMaxStepsPerFrame steps the backlog is dropped instead of caught up later,
                // and only one step's worth is kept.
                g_accumulator = fixedStep_;
                break;
            }
            StepOnce(fixedStep_, substeps_);
            g_accumulator -= fixedStep_;
            stepped = true;
            ++steps;
        }
    } else {
        StepOnce(dt, substeps_);
        stepped = true;
    }
    if (debugDraw_)
        DrawDebugLines();
    // True when at least one step was attempted, even if StepOnce found no world or a disabled
    // one.
    return stepped;
}

void Physics::StepOnce(float step, int substeps)
{
    // The count rises on every call, including calls that do nothing for lack of a world or while
    // disabled.
    ++stepCount_;
    if (!world_ || !enabled_)
        return;
    // The time scale applies to the step given to the world and to simulatedTime_, not to the
    // accumulator.
    const float scaled = step * timeScale_;
    SetPrecision(3);
    world_->Step(scaled, std::clamp(substeps, 1, int(kMaxSubsteps)));
    SetPrecision(0);
    simulatedTime_ += scaled;
}

// ---- World and subspaces ----

void Physics::Create()
{
    environment_ = std::make_unique<kit::World>(kit::World::kInterfaceVersion);
    world_ = environment_.get();
    // Generations come from one counter for the process, so each world, including one made by
    // Reset, gets a new value.
    generation_ = ++g_lastGeneration;
    CreateSubspace();
}

void Physics::CreateSubspace()
{
    if (!environment_)
        return;
    auto subspace = std::make_shared<kit::Subspace>();
    activeSubspace_ = subspace.get();
    // Every new subspace starts with gravity of 9.8 down the y axis.
    subspace->SetGravity(qwVector3(0.0f, -9.8f, 0.0f));
    world_->AddSubspace(*subspace);
    subspace->SetDefaultRates(kit::tuning::kDefaultLinearRate, kit::tuning::kDefaultAngularRate);
    subspace->SetResolverKind(2);
    auto collection = std::make_shared<kit::BodyCollection>(*subspace, 0);
    bodyCollection_ = collection.get();
    auto drag = std::make_shared<kit::DragAction>(kit::tuning::kDragLinear, kit::tuning::kDragAngular);
    dragAction_ = drag.get();
    // AddAction goes through bodyCollection_, which is why the collection is created just above.
    AddAction(drag.get());
    auto detector = std::make_shared<kit::CollisionDetector>(*subspace, kit::tuning::kDetectorTolerance);
    collisionDetector_ = detector.get();
    auto monitor = std::make_shared<kit::RigidBodyMonitor>();
    rigidBodyMonitor_ = monitor.get();
    subspace->AddStepAction(*monitor);
    // The event monitor and cast solver are plain allocations that ReleaseWorld deletes; the other
    // pieces are handed to the environment with Keep.
    auto* eventMonitor = new kit::EventMonitor(*subspace);
    eventMonitor_ = eventMonitor;
    auto collisionHandler = std::make_shared<CollisionHandler>();
    collisionHandler_ = collisionHandler.get();
    subspace->RegisterEventCallback(CollisionHandler::kEventType, collisionHandler.get());
    auto phantomHandler = std::make_shared<PhantomHandler>();
    phantomHandler_ = phantomHandler.get();
    subspace->RegisterEventCallback(PhantomHandler::kEventType, phantomHandler.get());
    auto* solver = new kit::IntersectionSolver(*subspace);
    segmentCastSolver_ = solver;
    // Keep gives the environment shared ownership, so these pieces live until environment_ is
    // reset even though the local shared pointers end here.
    environment_->Keep(subspace);
    environment_->Keep(collection);
    environment_->Keep(detector);
    environment_->Keep(monitor);
    environment_->Keep(collisionHandler);
    environment_->Keep(phantomHandler);
    environment_->Keep(drag);
    // The record's position in subspaceRecords_ is the index SetActiveSubspace takes.
    subspaceRecords_.push_back(new SubspaceRecord{activeSubspace_, bodyCollection_, collisionDetector_,
                                                  rigidBodyMonitor_, eventMonitor_, collisionHandler_, phantomHandler_,
                                                  segmentCastSolver_});
}

void Physics::MakeActive(const SubspaceRecord& record)
{
    activeSubspace_ = record.subspace;
    bodyCollection_ = record.bodyCollection;
    collisionDetector_ = record.collisionDetector;
    rigidBodyMonitor_ = record.rigidBodyMonitor;
    eventMonitor_ = record.eventMonitor;
    collisionHandler_ = record.collisionHandler;
    phantomHandler_ = record.phantomHandler;
    segmentCastSolver_ = record.segmentCastSolver;
}

void Physics::SetActiveSubspace(int32_t index)
{
    // With no active subspace, as after ReleaseWorld, nothing changes.
    if (index < 0 || !activeSubspace_)
        return;
    const size_t i = size_t(index);
    if (i < subspaceRecords_.size()) {
        const SubspaceRecord& record = *subspaceRecords_[i];
        // Choosing the subspace that is already active does nothing.
        if (record.subspace == activeSubspace_)
            return;
        activeSubspace_->SetEnabled(false);
        record.subspace->SetEnabled(true);
        MakeActive(record);
    } else if (i == subspaceRecords_.size()) {
        activeSubspace_->SetEnabled(false);
        CreateSubspace();
    }
}

void Physics::SetGravity(float x, float y, float z)
{
    if (!kit::IsFinite({x, y, z})) {
        Refused("SetGravity");
        return;
    }
    if (activeSubspace_)
        activeSubspace_->SetGravity(qwVector3(x, y, z));
}

void Physics::ReleaseWorld()
{
    // Nothing reaches the records' objects while they go.
    MakeActive(SubspaceRecord{});
    for (SubspaceRecord* record : subspaceRecords_) {
        delete record->segmentCastSolver;
        delete record->eventMonitor;
        delete record;
    }
    subspaceRecords_.clear();
    environment_.reset();
    world_ = nullptr;
    MakeActive(SubspaceRecord{});
    dragAction_ = nullptr;
}

void Physics::Reset()
{
    // Bodies, subspaces and kept objects all go with the old world; the step accumulator is left
    // as it was.
    ReleaseWorld();
    Create();
}

// ---- Bodies ----

void Physics::AddRigidBody(kit::RigidBody* body, const qwVector3& position, const qwQuaternion& rotation)
{
    // Retired bodies, bodies already in a subspace and calls with no body collection are ignored.
    if (!body || body->IsRetired() || body->GetSubspace() || !bodyCollection_)
        return;
    if (!kit::IsFinite(position) || !kit::IsFinite(rotation))
        Refused("AddRigidBody");
    // A non-finite position keeps the body where it is, and the rotation goes through
    // NormalizedOrIdentity; the refusal is only printed.
    const qwVector3 place = kit::IsFinite(position) ? position : body->GetPosition();
    body->SetTransform(place, kit::NormalizedOrIdentity(rotation));
    // The mass first, so the body enters the library world once and its primitives with it, as a
    // body built by hand would: a second entry or a refresh right after it reorders the library's
    // broadphase and the world no longer steps like one built directly.
    if (body->GetPrimitiveMassSum() != 0.0f)
        body->RecomputeMassProperties();
    bodyCollection_->AddBody(*body);
}

void Physics::AddBodyToSubspace(kit::RigidBody* body)
{
    if (!body || body->IsRetired() || body->GetSubspace() || !bodyCollection_)
        return;
    bodyCollection_->AddBody(*body); // enters its primitives too
}

void Physics::TakeBodyOut(kit::RigidBody* body)
{
    if (body)
        body->TakeOut();
}

kit::RigidBody* Physics::AddPlane(float offset, const qwVector3& normal)
{
    if (!environment_)
        return nullptr;
    if (!kit::IsFinite(offset) || !kit::IsFinite(normal))
        Refused("AddPlane");
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindPlane;
    desc.geometry = std::make_shared<kit::PlaneGeometry>(normal, offset);
    auto body = std::make_shared<kit::RigidBody>();
    body->AddPrimitive(desc);
    AddRigidBody(body.get(), qwVector3(), qwQuaternion());
    // The environment keeps the body, so the returned pointer stays valid until the world is
    // released.
    return environment_->Keep(body);
}

kit::RigidBody* Physics::CreateBox(float width, float height, float depth)
{
    if (!environment_)
        return nullptr;
    if (!kit::IsFinite({width, height, depth}))
        Refused("CreateBox");
    // A zone needs a body with some volume: at least 1 mm a side.
    auto side = [](float s) { return std::max(kit::IsFinite(s) ? std::fabs(s) : 0.0f, 0.001f); };
    const float w = side(width) * 0.5f;
    const float h = side(height) * 0.5f;
    const float d = side(depth) * 0.5f;
    const qwVector3 corners[8] = {{-w, +h, +d}, {+w, +h, +d}, {+w, -h, +d}, {-w, -h, +d},
                                  {-w, +h, -d}, {+w, +h, -d}, {+w, -h, -d}, {-w, -h, -d}};
    static constexpr uint32_t kTriangles[36] = {3, 2, 1, 3, 1, 0, 6, 7, 4, 6, 4, 5, 4, 7, 3, 4, 3, 0,
                                                2, 6, 5, 2, 5, 1, 7, 6, 2, 7, 2, 3, 1, 5, 4, 1, 4, 0};
    auto mesh = std::make_shared<kit::MeshGeometry>(corners, kTriangles);
    mesh->SetSolid(true);
    environment_->Keep(mesh);
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindPolygonMesh;
    desc.geometry = mesh;
    desc.mass = 1.0f;
    desc.collidable = true;
    auto body = std::make_shared<kit::RigidBody>();
    body->AddPrimitive(desc);
    // Unlike AddRigidBody, this sets no transform and does no mass recompute before the body
    // enters.
    AddBodyToSubspace(body.get());
    return environment_->Keep(body);
}

void Physics::DisableCollisionPair(kit::RigidBody* a, kit::RigidBody* b)
{
    if (a && b)
        a->DisableCollisionsWith(*b);
}

uint32_t Physics::CreateCollisionGroup()
{
    // The counter starts at 1, so 0 is never handed out.
    return ++g_lastCollisionGroup;
}

void Physics::SetCollisionGroup(kit::RigidBody* body, uint32_t group)
{
    if (body)
        body->SetCollisionGroup(group);
}

void Physics::RemoveBodyFromCollisions(kit::RigidBody* body)
{
    if (body)
        body->SetRemovedFromCollisions(true);
}

void Physics::RefreshBody(kit::RigidBody* body)
{
    // Translate calls this after moving a body, so the detector sees the body at its new place.
    if (body && collisionDetector_)
        collisionDetector_->EnterBody(*body);
}

void Physics::CollectAllBodies(std::vector<kit::RigidBody*>& out) const
{
    // Appends to out without clearing it, and covers only the active subspace.
    if (activeSubspace_)
        out.insert(out.end(), activeSubspace_->GetBodies().begin(), activeSubspace_->GetBodies().end());
}

// ---- Actions and constraints ----

void Physics::AddAction(kit::Action* action)
{
    if (action && bodyCollection_)
        bodyCollection_->AddAction(*action);
}

void Physics::RemoveAction(kit::Action* action)
{
    // An action that is in no subspace is left alone.
    if (action && action->GetSubspace())
        action->GetSubspace()->RemoveAction(*action);
}

void Physics::RemoveAction(kit::StepAction* action)
{
    if (action && action->GetSubspace())
        action->GetSubspace()->RemoveStepAction(*action);
}

void Physics::AddStepAction(kit::StepAction* action)
{
    if (action && activeSubspace_)
        activeSubspace_->AddStepAction(*action);
}

kit::ConstraintGroup* Physics::CreateConstraintGroup()
{
    if (!environment_)
        return nullptr;
    // The environment owns the group, which is added as an action to the active body collection.
    auto group = environment_->Keep(std::make_shared<kit::ConstraintGroup>());
    AddAction(group);
    return group;
}

kit::PrismaticConstraint* Physics::CreatePrismaticConstraint(kit::RigidBody* a, kit::RigidBody* b,
                                                             const qwVector3& axis, float min, float max,
                                                             kit::ConstraintGroup* group)
{
    if (!a || !b || a == b || !group)
        return nullptr;
    auto constraint = std::make_unique<kit::PrismaticConstraint>(*a, *b);
    const kit::Transform ta = a->GetTransform();
    const kit::Transform tb = b->GetTransform();
    const qwQuaternion toA = kit::Conjugate(ta.rotation);
    // The pivot is b's position in a's frame: with a at (1, 0, 0) unrotated and b at (3, 0, 0), it
    // is (2, 0, 0).
    constraint->SetPivot(kit::Rotate(toA, tb.position - ta.position));
    // The reference orientation is b's rotation relative to a's.
    constraint->SetReferenceOrientation(kit::Multiply(toA, tb.rotation));
    constraint->SetAxis(axis);
    // Limits of 0 and 0 mean none are set, which is how PhysicalObject makes a free slide.
    if (min != 0.0f || max != 0.0f)
        constraint->SetLimits(min, max);
    constraint->Finish();
    // The group owns the constraint; its returned base pointer is cast back to the prismatic type.
    return static_cast<kit::PrismaticConstraint*>(group->AddConstraint(std::move(constraint)));
}

// ---- Segment casts ----

// ---- Events ----

void Physics::RegisterBodyEvents(kit::RigidBody* body, int eventType, float value1, float value2, int32_t parameter)
{
    if (body && eventMonitor_)
        eventMonitor_->RegisterBody(*body, eventType, value1, value2, parameter);
}

void Physics::UnregisterBodyEvents(kit::RigidBody* body, int eventType)
{
    if (body && eventMonitor_)
        eventMonitor_->UnregisterBody(*body, eventType);
}

Physics::PrimitivePairs& Physics::GetIntersectingPairs(PrimitivePairs& out) const
{
    // Without an event monitor the list comes back empty.
    if (eventMonitor_)
        eventMonitor_->GetOverlappingPairs(out);
    else
        out.clear();
    return out;
}

void Physics::ClearCastBodies()
{
    if (segmentCastSolver_)
        segmentCastSolver_->Clear();
}

void Physics::AddCastBody(kit::RigidBody* body)
{
    if (body && segmentCastSolver_)
        segmentCastSolver_->AddBody(*body);
}

void Physics::AddSegmentCastPrimitive(kit::Primitive* primitive)
{
    // A primitive is cast against through its whole rigid body.
    if (primitive)
        AddCastBody(primitive->GetRigidBody());
}

bool Physics::CastSegment(qwVector3& hitPoint, qwVector3& hitNormal, const qwVector3& start, const qwVector3& end,
                          HitRecord* hitRecord)
{
    kit::ClosestHitSegmentTest test(kit::Segment(start, end));
    if (segmentCastSolver_ && segmentCastSolver_->Run(test)) {
        const qwVector3 delta = end - start;
        // The hit distance is measured along the unit direction: from (0, 0, 0) to (0, 10, 0) with
        // a distance of 4, the hit point is (0, 4, 0).
        const qwVector3 direction = delta * (1.0f / delta.Length());
        hitPoint = start + direction * test.GetDistance();
        hitNormal = test.GetNormal();
        if (hitRecord)
            hitRecord->body = test.GetBody();
        return true;
    }
    // On a miss the hit point is the segment's end, and hitNormal keeps whatever it held.
    hitPoint = end;
    return false;
}

// ---- Debug wireframe ----

void Physics::DrawDebugLines()
{
    if (!activeSubspace_)
        return;
    auto meshOf = [](const kit::Primitive& p) -> const kit::MeshGeometry* {
        if (p.GetKind() != kit::KindPolygonMesh && p.GetKind() != kit::KindConvexMesh)
            return nullptr;
        return dynamic_cast<const kit::MeshGeometry*>(p.GetGeometry());
    };
    // A first pass sizes the buffer at six vertices per triangle, two for each of its three edges.
    size_t count = 0;
    for (kit::RigidBody* body : activeSubspace_->GetBodies())
        for (const auto& p : body->GetPrimitives())
            if (const kit::MeshGeometry* mesh = meshOf(*p))
                count += 6 * mesh->GetTriangleCount();
    auto vertices = std::make_unique<DebugLineVertex[]>(count);
    size_t n = 0;
    for (kit::RigidBody* body : activeSubspace_->GetBodies()) {
        const kit::Transform pose = body->GetTransform();
        for (const auto& p : body->GetPrimitives()) {
            const kit::MeshGeometry* mesh = meshOf(*p);
            if (!mesh)
                continue;
            // Phantom primitives draw in the faint red, solid ones in green.
            const uint32_t color = p->IsPhantom() ? kPhantomLineColor : kSolidLineColor;
            const kit::Transform& local = p->GetLocalTransform();
            auto world = [&](uint32_t index) {
                // Each vertex goes through the primitive's local transform and then the body's
                // pose.
                return kit::TransformPoint(pose, kit::TransformPoint(local, mesh->GetVertices()[index]));
            };
            const std::vector<uint32_t>& indices = mesh->GetIndices();
            for (size_t t = 0; t + 2 < indices.size(); t += 3) {
                const qwVector3 c[3] = {world(indices[t]), world(indices[t + 1]), world(indices[t + 2])};
                for (int e = 0; e < 3; ++e) {
                    const qwVector3& from = c[e];
                    const qwVector3& to = c[(e + 1) % 3];
                    vertices[n++] = DebugLineVertex{from.x, from.y, from.z, color};
                    vertices[n++] = DebugLineVertex{to.x, to.y, to.z, color};
                }
            }
        }
    }
    // The buffer is handed over together with its vertex count.
    PhysicsEnvironment::Get().DebugLines().DrawLines(std::move(vertices), uint32_t(count));
}

// ---- Settings ----

void Physics::SetFixedStep(float step)
{
    if (!kit::IsFinite(step)) {
        Refused("SetFixedStep");
        return;
    }
    // Zero or negative steps are accepted and make Step run one variable step per frame.
    fixedStep_ = step;
}

void Physics::SetSubsteps(int32_t substeps)
{
    // A value of 0 becomes 1 and a message is printed.
    const int32_t clamped = std::clamp(substeps, int32_t(1), kMaxSubsteps);
    if (clamped != substeps)
        qw::DebugPrintf("[Physics::SetSubsteps] : %d substeps is outside 1..%d; using %d\n", int(substeps),
                        int(kMaxSubsteps), int(clamped));
    substeps_ = clamped;
}

void Physics::SetTimeScale(float scale)
{
    if (!kit::IsFinite(scale)) {
        Refused("SetTimeScale");
        return;
    }
    timeScale_ = scale;
}

void Physics::RestartClock()
{
    // Clears both the carried-over step time and the simulated clock.
    g_accumulator = 0.0f;
    simulatedTime_ = 0.0f;
}

void Physics::SetSimulatedTime(float time)
{
    if (!kit::IsFinite(time)) {
        Refused("SetSimulatedTime");
        return;
    }
    simulatedTime_ = time;
}

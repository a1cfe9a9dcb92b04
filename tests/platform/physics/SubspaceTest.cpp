// The kit's world step: order of step actions, actions, forces and hooks; phantom primitives.

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Action.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Types.h"
#include "platform/physics/World.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

using Log = std::vector<std::string>;

// Records each Apply as its name, dt and time, each formatted by std::to_string with six decimals,
// so a test can compare the whole call sequence as strings such as "a 0.250000 0.000000".
struct LoggingAction : kit::Action
{
    // Stores a reference to the log and the name pointer as given, so both must outlive the
    // action.
    explicit LoggingAction(Log& l, const char* n) : log(l), name(n) {}
    void Apply(float dt, double time) override
    {
        log.push_back(std::string(name) + " " + std::to_string(dt) + " " + std::to_string(time));
    }
    Log& log;
    const char* name;
};

// Logs only the dt it is stepped with, as "step 0.500000", which shows where the step action falls
// relative to the substeps.
struct LoggingStepAction : kit::StepAction
{
    explicit LoggingStepAction(Log& l) : log(l) {}
    void Step(float dt) override { log.push_back("step " + std::to_string(dt)); }
    Log& log;
};

// One world with one subspace, which the world keeps and hands back as a raw pointer for the test
// to use.
class KitWorldTest : public ::testing::Test
{
protected:
    KitWorldTest()
    {
        subspace = world.Keep(std::make_shared<kit::Subspace>());
        world.AddSubspace(*subspace);
    }
    // Delegates to the shared helper, which also stores the new body in bodies so the fixture owns
    // it.
    kit::RigidBody* AddBox(float mass, const qwVector3& at)
    {
        return physics_test::AddBox(*subspace, bodies, mass, at);
    }

    kit::World world;
    kit::Subspace* subspace;
    // Declared after world, so these bodies are destroyed before the world and its subspace.
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
};

// world.Step(0.5, 2) splits the step into two substeps of 0.25. The step action runs once first
// with the whole 0.5, then the actions run in the order added at times 0 and 0.25, and the hook
// runs last with the whole 0.5.
TEST_F(KitWorldTest, OneStepRunsItsPartsInOrder)
{
    Log log;
    LoggingAction first(log, "a"), second(log, "b");
    LoggingStepAction stepAction(log);
    subspace->AddAction(first);
    subspace->AddAction(second);
    // Adding first a second time must not make it run twice: the expected log has one "a" in each
    // substep.
    subspace->AddAction(first);
    subspace->AddStepAction(stepAction);
    subspace->AddPostStepHook([&](float dt) { log.push_back("hook " + std::to_string(dt)); });
    world.Step(0.5f, 2);
    const Log expected = {"step 0.500000",       "a 0.250000 0.000000", "b 0.250000 0.000000",
                          "a 0.250000 0.250000", "b 0.250000 0.250000", "hook 0.500000"};
    EXPECT_EQ(log, expected);
    // 0.5 is exact in both float and double, so the equality holds whatever type the time has.
    EXPECT_EQ(world.GetTime(), 0.5f);
    log.clear();
    // A disabled subspace runs none of its step actions, actions or hooks in a world step.
    subspace->SetEnabled(false);
    world.Step(0.5f, 2);
    EXPECT_TRUE(log.empty());
}

// A subspace added from inside a step (a callback of an earlier one) moves the world's list; the
// walk goes on over the subspaces there were, and the new one steps from the next world step.
TEST_F(KitWorldTest, ASubspaceAddedDuringAStepStepsFromTheNext)
{
    // A second subspace, placed after subspace in the world's list, whose hook counts how often it
    // is stepped.
    kit::Subspace* second = world.Keep(std::make_shared<kit::Subspace>());
    world.AddSubspace(*second);
    int secondSteps = 0, addedSteps = 0;
    second->AddPostStepHook([&](float) { ++secondSteps; });
    kit::Subspace* added = nullptr;
    // Does its work on the first call only, since added is set then. Four subspaces are added so
    // the world's list grows, and only the last one gets the counting hook.
    subspace->AddPostStepHook([&](float) {
        if (added)
            return;
        for (int i = 0; i < 4; ++i) { // enough to move the list whatever room it had
            added = world.Keep(std::make_shared<kit::Subspace>());
            world.AddSubspace(*added);
        }
        added->AddPostStepHook([&](float) { ++addedSteps; });
    });
    // During this step the walk still reaches second (count 1) but not the subspace added mid-step
    // (count 0).
    world.Step(0.5f, 1);
    EXPECT_EQ(secondSteps, 1);
    EXPECT_EQ(addedSteps, 0);
    // From the next step the added subspace is stepped like the others, and second keeps stepping.
    world.Step(0.5f, 1);
    EXPECT_EQ(secondSteps, 2);
    EXPECT_EQ(addedSteps, 1);
}

// Mass 2 under force 4 accelerates at 2 m/s^2; over both 0.25 s substeps that gives 2 * 0.5 = 1
// m/s.
TEST_F(KitWorldTest, ForcesBetweenStepsActThroughTheWholeStep)
{
    subspace->SetGravity({0, 0, 0});
    kit::RigidBody* body = AddBox(2.0f, {0, 0, 0});
    body->ApplyForce({4, 0, 0});
    world.Step(0.5f, 2);
    EXPECT_NEAR(body->GetLinearVelocity().x, 4.0f / 2.0f * 0.5f, 1e-5);
    // The second step leaves the velocity at 1, so a force applied between steps lasts for one
    // step only.
    world.Step(0.5f, 2);
    EXPECT_NEAR(body->GetLinearVelocity().x, 1.0f, 1e-5);
}

// The action pushes only in the substep at time 0, giving 2 m/s^2 * 0.25 = 0.5 m/s rather than the
// 1 m/s of a force held for the whole step.
TEST_F(KitWorldTest, ForcesFromAnActionActInTheirSubstepOnly)
{
    subspace->SetGravity({0, 0, 0});
    kit::RigidBody* body = AddBox(2.0f, {0, 0, 0});
    struct Once : kit::Action
    {
        void Apply(float, double time) override
        {
            // time is a double compared with 0.0f. The first substep runs at time exactly 0, so
            // only that substep matches.
            if (time == 0.0f)
                target->ApplyForce({4, 0, 0});
        }
        kit::RigidBody* target = nullptr;
    } once;
    once.target = body;
    subspace->AddAction(once);
    world.Step(0.5f, 2);
    EXPECT_NEAR(body->GetLinearVelocity().x, 4.0f / 2.0f * 0.25f, 1e-5);
}

// The carrier's tray sits 1.5 m above its 0.5 m-high centre, spanning 3 m by 3 m. It must widen
// the body's bounds but let the faller drop through to the plane.
TEST_F(KitWorldTest, PhantomPrimitivesFollowTheirBodyAndPushNothing)
{
    auto plane = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc floor;
    floor.kind = kit::KindPlane;
    floor.geometry = std::make_shared<kit::PlaneGeometry>(qwVector3(0, 1, 0), 0.0f);
    plane->AddPrimitive(floor);
    subspace->AddBody(*plane);
    // A carrier: a solid box with a wide phantom tray above it.
    auto carrier = physics_test::MakeBox(1.0f, 10.0f);
    kit::PrimitiveDesc tray;
    tray.geometry = physics_test::BoxGeometry({3, 0.2f, 3});
    tray.local.position = {0, 1.5f, 0};
    tray.mass = 1.0f;
    tray.phantom = true;
    carrier->AddPrimitive(tray);
    carrier->SetTransform({0, 0.5f, 0}, qwQuaternion());
    subspace->AddBody(*carrier);
    carrier->RecomputeMassProperties();
    // One solid primitive is enough for the body not to count as a phantom body.
    EXPECT_FALSE(carrier->IsPhantomBody());
    // Dropped from y 4 at x 1, inside the tray's 1.5 m half width, so a solid tray would catch it.
    // It must instead come to rest at 0.5 on the plane.
    kit::RigidBody* faller = AddBox(1.0f, {1.0f, 4, 0});
    for (int i = 0; i < 60; ++i)
        world.Step(1.0f / 30, 2);
    EXPECT_NEAR(faller->GetPosition().y, 0.5f, 0.02f);
    EXPECT_NEAR(carrier->GetPosition().y, 0.5f, 0.02f);
    const kit::Aabb box = carrier->GetAabb();
    // The tray centre is at 0.5 + 1.5 = 2.0 with half height 0.1, so the bounds reach 2.1.
    EXPECT_NEAR(box.max.y, 2.1f, 0.05f);
    carrier->SetPosition({5, 0.5f, 0});
    // After the move the tray centre is at x 5, and its 1.5 half width puts max.x at 6.5.
    EXPECT_NEAR(carrier->GetAabb().max.x, 6.5f, 0.05f);
}

// The listener is added twice but must hear of the removal once. Clearing bodies destroys the box,
// and the destruction alone must take it out of the subspace.
TEST_F(KitWorldTest, DestroyingABodyTellsItsListeners)
{
    struct Listener : kit::BodyListener
    {
        void OnBodyRemoved(kit::RigidBody& b) override { removed.push_back(&b); }
        std::vector<kit::RigidBody*> removed;
    } listener;
    kit::RigidBody* body = AddBox(1.0f, {0, 0, 0});
    body->AddListener(&listener);
    body->AddListener(&listener);
    bodies.clear();
    ASSERT_EQ(listener.removed.size(), 1u);
    EXPECT_EQ(listener.removed[0], body);
    EXPECT_TRUE(subspace->GetBodies().empty());
}

// Boxes on a plane, some stacked on others, in a world of their own: taking the marked ones out
// one at a time or together must leave the same world behind.
struct StackScene
{
    kit::World world;
    kit::Subspace* subspace;
    std::unique_ptr<kit::RigidBody> plane = std::make_unique<kit::RigidBody>();
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
    std::vector<kit::RigidBody*> leaving;
    std::vector<kit::RigidBody*> staying;
    std::vector<float> restHeight; // of each staying box once the others left

    // Six columns at x = 0, 2, ..., 10 hold a moving bottom box at y 0.5, a staying box on top at
    // 1.5, and a fixed (mass 0) box at z 4. Even columns lose the bottom, so their top falls to
    // 0.5; odd columns lose the fixed box. That leaves 12 staying boxes and 12 leaving.
    StackScene()
    {
        subspace = world.Keep(std::make_shared<kit::Subspace>());
        world.AddSubspace(*subspace);
        kit::PrimitiveDesc floor;
        floor.kind = kit::KindPlane;
        floor.geometry = std::make_shared<kit::PlaneGeometry>(qwVector3(0, 1, 0), 0.0f);
        plane->AddPrimitive(floor);
        subspace->AddBody(*plane);
        // Moving boxes in a row, every other one leaving, each with a box standing on it that
        // stays; fixed boxes beside them, every other one leaving.
        for (int i = 0; i < 6; ++i) {
            const bool bottomLeaves = i % 2 == 0;
            Add(1.0f, {float(i) * 2.0f, 0.5f, 0}, bottomLeaves, 0.5f);
            Add(1.0f, {float(i) * 2.0f, 1.5f, 0}, false, bottomLeaves ? 0.5f : 1.5f);
            Add(0.0f, {float(i) * 2.0f, 0.5f, 4}, !bottomLeaves, 0.5f);
        }
    }

    // Sorts each box into leaving or staying. restHeight grows alongside staying, so index i of
    // both names the same box, and identical construction gives the same indices in every scene.
    void Add(float mass, const qwVector3& at, bool leaves, float rest)
    {
        kit::RigidBody* body = physics_test::AddBox(*subspace, bodies, mass, at);
        if (leaves) {
            leaving.push_back(body);
        } else {
            staying.push_back(body);
            restHeight.push_back(rest);
        }
    }

    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Step(1.0f / 30, 2);
    }
};

// Two identical scenes settle for 30 steps. One loses its boxes through RemoveBody one at a time,
// the other through a single RemoveBodies call, and after 60 more steps their staying boxes must
// agree to 1e-4.
TEST(KitRemoveBodiesTest, TakingBodiesOutTogetherLeavesTheWorldOneAtATimeWould)
{
    StackScene apart, together;
    apart.Steps(30);
    together.Steps(30);
    for (kit::RigidBody* body : apart.leaving)
        apart.subspace->RemoveBody(*body);
    // A body of another subspace and a repeated one change nothing.
    StackScene other;
    std::vector<kit::RigidBody*> asked = together.leaving;
    // asked also holds a box of a third scene and a repeat of leaving[0]. The third scene's box
    // must stay in its own subspace.
    asked.push_back(other.staying[0]);
    asked.push_back(together.leaving[0]);
    together.subspace->RemoveBodies(asked);
    EXPECT_EQ(other.staying[0]->GetSubspace(), other.subspace);

    for (kit::RigidBody* body : together.leaving)
        EXPECT_EQ(body->GetSubspace(), nullptr);
    // 12 staying boxes plus the plane give 13.
    EXPECT_EQ(together.subspace->GetBodies().size(), together.staying.size() + 1) << "the plane and the staying boxes";
    apart.Steps(60);
    together.Steps(60);
    for (std::size_t i = 0; i < together.staying.size(); ++i) {
        const qwVector3 a = apart.staying[i]->GetPosition();
        const qwVector3 t = together.staying[i]->GetPosition();
        EXPECT_NEAR(t.y, together.restHeight[i], 0.02f) << "box " << i << " (a top box falls when its bottom left)";
        EXPECT_NEAR(t.x, a.x, 1e-4f) << "box " << i;
        EXPECT_NEAR(t.y, a.y, 1e-4f) << "box " << i;
        EXPECT_NEAR(t.z, a.z, 1e-4f) << "box " << i;
    }

    // A body taken out comes back and collides again: the world's pairs work as before.
    kit::RigidBody* back = together.leaving[0];
    // Placed at x 20, past the last column at x 10, and 3 m up. It can only come to rest at 0.5 if
    // the re-added body collides with the plane again.
    back->SetTransform({20, 3, 0}, qwQuaternion());
    ASSERT_TRUE(together.subspace->AddBody(*back));
    together.Steps(60);
    EXPECT_NEAR(back->GetPosition().y, 0.5f, 0.02f);
}

// Neither a primitive mass of 5 nor SetMass(5) makes a plane movable: it stays fixed with mass 0
// and does not move in a step.
TEST_F(KitWorldTest, PlanesStayFixedWhateverTheirMass)
{
    kit::RigidBody plane;
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindPlane;
    desc.geometry = std::make_shared<kit::PlaneGeometry>(qwVector3(0, 1, 0), 0.0f);
    desc.mass = 5.0f;
    plane.AddPrimitive(desc);
    subspace->AddBody(plane);
    plane.SetMass(5.0f);
    EXPECT_TRUE(plane.IsFixed());
    EXPECT_EQ(plane.GetMass(), 0.0f);
    world.Step(1.0f / 30, 2);
    EXPECT_EQ(plane.GetPosition(), qwVector3());
}

// The vertex lists are empty, one point, two points, a flat quad and four copies of one point.
// Each is built as both a convex and a polygon mesh, 10 bodies in all, dropped from y 2 for 30
// steps, and their positions and rotations must stay finite.
TEST_F(KitWorldTest, DegenerateMeshesStayFinite)
{
    const std::vector<std::vector<qwVector3>> meshes = {{},
                                                        {{0, 0, 0}},
                                                        {{0, 0, 0}, {1, 0, 0}},
                                                        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                                        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    // The same index list is used for every mesh, so indices 7, 8 and 9 lie past the end of each
    // vertex list, and 1, 2 and 3 lie past the shorter ones.
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3, 7, 8, 9};
    for (int kind : {int(kit::KindConvexMesh), int(kit::KindPolygonMesh)}) {
        for (const auto& vertices : meshes) {
            auto body = std::make_unique<kit::RigidBody>();
            kit::PrimitiveDesc desc;
            desc.kind = kind;
            desc.geometry = std::make_shared<kit::MeshGeometry>(vertices, indices);
            desc.mass = 1.0f;
            body->AddPrimitive(desc);
            body->SetTransform({0, 2, 0}, qwQuaternion());
            subspace->AddBody(*body);
            body->RecomputeMassProperties();
            bodies.push_back(std::move(body));
        }
    }
    for (int i = 0; i < 30; ++i)
        world.Step(1.0f / 30, 2);
    for (const auto& b : bodies) {
        EXPECT_TRUE(kit::IsFinite(b->GetPosition()));
        EXPECT_TRUE(kit::IsFinite(b->GetRotation()));
    }
}

} // namespace

namespace {

// Hook a removes itself and b and adds c while the walk runs. On the first step b is gone before
// its turn and c waits, so the log is a, d. On the second step a is gone, and d then c run in the
// order added.
TEST_F(KitWorldTest, HooksChangedWhileTheyRunLeaveTheWalkSound)
{
    Log log;
    int a = 0, b = 0;
    a = subspace->AddPostStepHook([&](float) {
        subspace->RemovePostStepHook(a);
        subspace->RemovePostStepHook(b);
        subspace->AddPostStepHook([&log](float) { log.push_back("c"); });
        // Still running after removing itself: its captures must be alive.
        log.push_back("a");
    });
    b = subspace->AddPostStepHook([&](float) { log.push_back("b"); });
    subspace->AddPostStepHook([&](float) { log.push_back("d"); });
    world.Step(0.1f, 1);
    EXPECT_EQ(log, (Log{"a", "d"}));
    world.Step(0.1f, 1);
    EXPECT_EQ(log, (Log{"a", "d", "d", "c"}));
}

// Code that draws from many points of one frame converts them together; it must place them exactly
// where one point at a time would, or a drawn part and a body read back would disagree.
TEST(KitTransformTest, PointsConvertedTogetherLandExactlyWhereOneAtATimeWould)
{
    // memcmp compares bytes, so a sign difference on a zero or a difference in the last bit would
    // fail where float equality might not.
    const qwVector3 points[] = {{0.0f, -0.0375f, 0.0f},
                                {0.0265165f, 0.0265165f, 0.0f},
                                {1e-7f, 3.5f, -12.25f},
                                {-1e4f, 2e-3f, 7.0f},
                                {0.0f, 0.0f, 0.0f}};
    const kit::Transform frames[] = {
        {kit::NormalizedOrIdentity(qwQuaternion(1.0f, 0.0f, 0.0f, 0.0f)), {0.0f, 0.0f, 0.0f}},
        {kit::NormalizedOrIdentity(qwQuaternion(0.3f, -0.5f, 0.7f, 0.1f)), {60.0f, 1.25f, -3.0f}},
        {kit::NormalizedOrIdentity(qwQuaternion(-0.01f, 0.99f, 0.0f, 0.14f)), {-1e3f, 1e-4f, 5e2f}},
    };
    constexpr int kCount = int(std::size(points));
    for (const kit::Transform& frame : frames) {
        qwVector3 together[kCount];
        kit::TransformPoints(frame, points, together, kCount);
        for (int i = 0; i < kCount; ++i) {
            const qwVector3 alone = kit::TransformPoint(frame, points[i]);
            EXPECT_EQ(std::memcmp(&together[i], &alone, sizeof alone), 0) << i;
        }
    }
    // No points: nothing is written.
    qwVector3 untouched(9.0f, 9.0f, 9.0f);
    // A count of zero must write nothing, which the sentinel of 9s checks.
    kit::TransformPoints(frames[1], points, &untouched, 0);
    EXPECT_EQ(untouched, qwVector3(9.0f, 9.0f, 9.0f));
}

} // namespace

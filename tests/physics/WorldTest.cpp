// Subspaces, reset, the singleton's lifetime, segment casts, zone boxes and the debug wireframe.

#include <cmath>

#include "tests/physics/PhysicsTestUtil.h"

#include "physics/CollisionHandler.h"
#include "platform/physics/Action.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/World.h"

namespace {

// Index 0 selects the existing subspace. An index equal to the count creates one more, and larger
// or negative indices change nothing.
TEST_F(PhysicsTest, SetActiveSubspaceCreatesOnlyTheNextOne)
{
    kit::Subspace* first = physics->GetActiveSubspace();
    physics->SetActiveSubspace(0);
    EXPECT_EQ(physics->GetSubspaceCount(), 1u);
    for (int bad : {2, -1}) {
        physics->SetActiveSubspace(bad);
        EXPECT_EQ(physics->GetSubspaceCount(), 1u);
        EXPECT_EQ(physics->GetActiveSubspace(), first);
    }
    physics->SetActiveSubspace(1);
    ASSERT_EQ(physics->GetSubspaceCount(), 2u);
    EXPECT_EQ(physics->GetActiveSubspace(), physics->GetSubspaceRecord(1)->subspace);
    for (int bad : {3, -1}) {
        physics->SetActiveSubspace(bad);
        EXPECT_EQ(physics->GetSubspaceCount(), 2u);
    }
}

TEST_F(PhysicsTest, OnlyTheActiveSubspaceMovesAndIsCast)
{
    // This box goes into subspace 0 and is registered for casts before the switch.
    kit::RigidBody* zero = AddBox(1.0f, 10.0f, {0, 10, 0});
    physics->AddCastBody(zero);
    physics->SetActiveSubspace(1);
    // Added while subspace 1 is active, so it lands there.
    kit::RigidBody* one = AddBox(1.0f, 10.0f, {0, 10, 0});
    EXPECT_EQ(one->GetSubspace(), physics->GetSubspaceRecord(1)->subspace);
    Frames(10);
    // Frames steps only the active subspace, so zero keeps its exact start.
    EXPECT_EQ(zero->GetPosition(), qwVector3(0, 10, 0));
    EXPECT_LT(one->GetPosition().y, 10.0f);
    qwVector3 hit, normal;
    // The cast from subspace 1 misses zero even though it sits on the segment.
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 20, 0}, {0, 0, 0}));
    physics->SetActiveSubspace(0);
    EXPECT_TRUE(physics->CastSegment(hit, normal, {0, 20, 0}, {0, 0, 0}));
    Frames(10);
    EXPECT_LT(zero->GetPosition().y, 10.0f);
}

TEST_F(PhysicsTest, ResetLeavesOneEmptySubspaceAndKeepsSettings)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    physics->AddCastBody(box);
    physics->AddPlane(0.0f, {0, 1, 0});
    physics->SetActiveSubspace(1);
    physics->SetFixedStep(0.02f);
    physics->SetSubsteps(3);
    physics->SetTimeScale(0.5f);
    physics->SetEnabled(false);
    physics->SetDebugDraw(true);
    Physics::SetAccumulatorForTest(0.015f);
    // A zero frame while disabled; the current time is captured to check that Reset leaves it.
    physics->Step(0.0f);
    const float time = physics->GetSimulatedTime();

    // Reset is expected to drop the bodies, the cast list and the extra subspace. It keeps the
    // step settings, the enable flag, debug draw, the time and the accumulator.
    physics->Reset();
    EXPECT_EQ(physics->GetSubspaceCount(), 1u);
    std::vector<kit::RigidBody*> all;
    physics->CollectAllBodies(all);
    EXPECT_TRUE(all.empty());
    EXPECT_TRUE(physics->GetSegmentCastSolver()->GetBodies().empty());
    EXPECT_EQ(physics->GetFixedStep(), 0.02f);
    EXPECT_EQ(physics->GetSubsteps(), 3);
    EXPECT_EQ(physics->GetTimeScale(), 0.5f);
    EXPECT_FALSE(physics->IsEnabled());
    EXPECT_TRUE(physics->GetDebugDraw());
    EXPECT_EQ(physics->GetSimulatedTime(), time);
    EXPECT_EQ(Physics::GetAccumulatorForTest(), 0.015f);

    // The caller's body outlived its world: it is inert and can be deleted safely.
    EXPECT_TRUE(box->IsRetired());
    // Calls on the retired body are accepted, and adding it again is ignored.
    box->SetPosition({1, 1, 1});
    box->ApplyForce({1, 0, 0});
    physics->AddRigidBody(box, {0, 0, 0}, qwQuaternion());
    all.clear();
    physics->CollectAllBodies(all);
    EXPECT_TRUE(all.empty());
    // Deletes the retired box while the world still lives, then steps with the world enabled.
    owned.clear();
    physics->SetEnabled(true);
    Frames(2);
}

// The world's number changes with every Reset and is never handed out again, also not by another
// Physics: holders of the old world's objects tell by it that those are gone.
TEST(PhysicsLifetime, EveryWorldHasAGenerationOfItsOwn)
{
    // Generations from three worlds of one Physics and one of a later instance; each must exceed
    // the one before.
    std::vector<uint64_t> seen;
    {
        Physics physics;
        seen.push_back(physics.GetGeneration());
        physics.Reset();
        seen.push_back(physics.GetGeneration());
        physics.Reset();
        seen.push_back(physics.GetGeneration());
    }
    Physics next;
    seen.push_back(next.GetGeneration());
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
}

// A callback inside the step that makes a subspace (as a script's setActiveSubspace can) moves the
// world's list under the walk; the new subspace steps from the next world step.
TEST_F(PhysicsTest, ACallbackThatMakesASubspaceLeavesTheStepSound)
{
    physics->SetActiveSubspace(1);
    physics->SetActiveSubspace(0); // the stepping subspace is not the list's last
    // Static floor: mass 0, size 2 at the origin, top at 1. The ball at 3 falls onto it and fires
    // the callback.
    AddBox(2.0f, 0.0f, {0, 0, 0});
    kit::RigidBody* ball = AddBox(1.0f, 10.0f, {0, 3, 0});
    int calls = 0;
    // On its first call, the callback asks for an index equal to the count, which creates subspace
    // 2 and activates it mid-step.
    physics->GetCollisionHandler()->AddCallback(
        ball->GetPrimitives()[0].get(),
        [&](CollisionEvent, int32_t) {
            if (calls++ == 0)
                physics->SetActiveSubspace(int32_t(physics->GetSubspaceCount()));
        },
        0);
    // Runs up to 60 frames, stopping at the first call.
    for (int f = 0; f < 60 && calls == 0; ++f)
        Frames(1);
    ASSERT_EQ(calls, 1);
    ASSERT_EQ(physics->GetSubspaceCount(), 3u);
    kit::Subspace* made = physics->GetSubspaceRecord(2)->subspace;
    EXPECT_EQ(physics->GetActiveSubspace(), made);
    int steps = 0;
    // Counts the new subspace's steps; two frames must step it twice.
    made->AddPostStepHook([&](float) { ++steps; });
    Frames(2);
    EXPECT_EQ(steps, 2);
}

TEST(PhysicsLifetime, InstanceLivesWithTheObjectAndReleasesEverything)
{
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    // The bodies and the action are declared outside the block, so they outlive the world and can
    // be checked after it.
    auto a = physics_test::MakeBox(1.0f, 10.0f);
    auto b = physics_test::MakeBox(1.0f, 10.0f);
    struct Counter : kit::Action
    {
        void Apply(float, double) override {}
    } action;
    {
        Physics physics;
        EXPECT_EQ(Physics::GetInstance(), &physics);
        physics.AddRigidBody(a.get(), {0, 0, 0}, qwQuaternion());
        physics.AddRigidBody(b.get(), {0, 2, 0}, qwQuaternion());
        physics.AddAction(&action);
        kit::ConstraintGroup* group = physics.CreateConstraintGroup();
        ASSERT_NE(physics.CreatePrismaticConstraint(a.get(), b.get(), {0, 1, 0}, -1, 1, group), nullptr);
        // The created box and plane are held only by the world.
        physics.CreateBox(1, 1, 1);
        physics.AddPlane(0, {0, 1, 0});
        // Two substeps, so the world has stepped before it is destroyed.
        physics.StepOnce(1.0f / 30, 2);
    }
    // The instance clears with the object, the action no longer reports a subspace, and the
    // caller's body is retired.
    EXPECT_EQ(Physics::GetInstance(), nullptr);
    EXPECT_EQ(action.GetSubspace(), nullptr);
    EXPECT_TRUE(a->IsRetired());
}

struct SlideCase
{
    // Slide limits and the expected rest height of the lower box.
    float min, max;
    float restY;
};

class SlideTest : public PhysicsTest, public ::testing::WithParamInterface<SlideCase>
{
};

// A box on a vertical slide under a fixed one: it slides down to its lower limit, and equal limits
// hold it at that distance; sideways motion and turning are locked either way.
TEST_P(SlideTest, SlidesWithinItsLimits)
{
    // a is made static at y 4; b starts 2 below it along the slide axis.
    kit::RigidBody* a = AddBox(1.0f, 10.0f, {0, 4, 0});
    a->SetMass(0.0f);
    kit::RigidBody* b = AddBox(1.0f, 10.0f, {0, 2, 0});
    kit::ConstraintGroup* group = physics->CreateConstraintGroup();
    kit::PrismaticConstraint* slide =
        physics->CreatePrismaticConstraint(a, b, {0, 1, 0}, GetParam().min, GetParam().max, group);
    ASSERT_NE(slide, nullptr);
    // Sideways motion and spin that the slide must cancel.
    b->SetLinearVelocity({1, 0, 0});
    b->SetAngularVelocity({0, 1, 0});
    Frames(90);
    const kit::Transform t = b->GetTransform();
    EXPECT_NEAR(t.position.x, 0.0f, 0.01f);
    EXPECT_NEAR(t.position.z, 0.0f, 0.01f);
    EXPECT_NEAR(t.position.y, GetParam().restY, 0.03f);
    // |w| near 1 means almost no rotation.
    EXPECT_NEAR(std::fabs(t.rotation.w), 1.0f, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Limits, SlideTest,
                         ::testing::Values(SlideCase{-0.5f, 0.5f, 1.5f}, SlideCase{0.25f, 0.25f, 2.25f}));

TEST_F(PhysicsTest, ConstraintsWaitUntilBothBodiesShareTheGroupsSubspace)
{
    kit::RigidBody* a = AddBox(1.0f, 10.0f, {0, 4, 0});
    a->SetMass(0.0f);
    // b is made but not added, so the slide cannot attach yet.
    auto b = physics_test::MakeBox(1.0f, 10.0f);
    b->SetPosition({0, 2, 0});
    kit::ConstraintGroup* group = physics->CreateConstraintGroup();
    auto* slide = physics->CreatePrismaticConstraint(a, b.get(), {0, 1, 0}, -0.5f, 0.5f, group);
    EXPECT_FALSE(slide->IsAttached());
    // A second subspace with its own constraint runs for five frames while the pending slide
    // waits.
    physics->SetActiveSubspace(1);
    kit::RigidBody* other = AddBox(1.0f, 10.0f, {0, 8, 0});
    physics->CreatePrismaticConstraint(a, other, {0, 1, 0}, 0, 0, physics->CreateConstraintGroup());
    Frames(5);
    physics->SetActiveSubspace(0);
    // Adding b to subspace 0, where the group was made, lets the slide attach. b then rests at the
    // lower limit, 1.5.
    physics->AddRigidBody(b.get(), {0, 2, 0}, qwQuaternion());
    Frames(90);
    EXPECT_TRUE(slide->IsAttached());
    EXPECT_NEAR(b->GetPosition().y, 1.5f, 0.03f);
    // Destroying b breaks the slide, and the following steps must still run.
    b.reset();
    EXPECT_TRUE(slide->IsBroken());
    Frames(2);
}

// ---- Segment casts ----

TEST_F(PhysicsTest, CastWithoutBodiesMissesAndLeavesOutputs)
{
    // Added to the world but never registered for casts.
    AddBox(1.0f, 1.0f, {0, 0, 0});
    const qwVector3 sentinel(7, 7, 7);
    qwVector3 hit, normal = sentinel;
    kit::RigidBody marker;
    // Pre-filled with a marker so any write to the record would show.
    Physics::HitRecord record{&marker};
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 5, 0}, {0, -5, 0}, &record));
    // A miss sets hit to the end point and leaves the normal and the record as they were.
    EXPECT_EQ(hit, qwVector3(0, -5, 0));
    EXPECT_EQ(normal, sentinel);
    EXPECT_EQ(record.body, &marker);
}

TEST_F(PhysicsTest, CastHitsOnlyRegisteredBodies)
{
    kit::RigidBody* box = AddBox(1.0f, 1.0f, {0, 0, 0});
    box->SetMass(0.0f);
    // A static box above the first, on the segment but unregistered. The hit must still be box's
    // top face at y 0.5.
    kit::RigidBody* other = AddBox(1.0f, 1.0f, {0, 2, 0});
    other->SetMass(0.0f);
    physics->AddCastBody(box);
    // Registering twice keeps one entry.
    physics->AddCastBody(box);
    EXPECT_EQ(physics->GetSegmentCastSolver()->GetBodies().size(), 1u);
    qwVector3 hit, normal;
    Physics::HitRecord record;
    ASSERT_TRUE(physics->CastSegment(hit, normal, {0, 5, 0}, {0, -5, 0}, &record));
    EXPECT_NEAR(hit.x, 0.0f, 1e-4);
    EXPECT_NEAR(hit.y, 0.5f, 1e-4);
    EXPECT_NEAR(hit.z, 0.0f, 1e-4);
    EXPECT_NEAR(normal.y, 1.0f, 1e-4);
    EXPECT_EQ(record.body, box);
    // Zero length: a miss at the end.
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 0.2f, 0}, {0, 0.2f, 0}));
    EXPECT_EQ(hit, qwVector3(0, 0.2f, 0));
}

TEST_F(PhysicsTest, DestroyedCastBodiesLeaveTheList)
{
    auto box = physics_test::MakeBox(1.0f, 1.0f);
    physics->AddRigidBody(box.get(), {0, 0, 0}, qwQuaternion());
    physics->AddCastBody(box.get());
    box.reset();
    EXPECT_TRUE(physics->GetSegmentCastSolver()->GetBodies().empty());
    qwVector3 hit, normal;
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 5, 0}, {0, -5, 0}));
}

TEST_F(PhysicsTest, PhantomsAreNeverCast)
{
    // Made with CreateBox and turned phantom, so it is skipped even when registered.
    kit::RigidBody* zone = physics->CreateBox(2, 2, 2);
    zone->SetPhantom(true);
    physics->AddCastBody(zone);
    qwVector3 hit, normal;
    EXPECT_FALSE(physics->CastSegment(hit, normal, {0, 5, 0}, {0, -5, 0}));
}

// ---- Zone boxes ----

TEST_F(PhysicsTest, CreateBoxFollowsTheCornerTable)
{
    // Sizes are full widths, so corners sit at ±1, ±2, ±3: the z = 3 face first, then z = -3.
    kit::RigidBody* box = physics->CreateBox(2, 4, 6);
    ASSERT_EQ(box->GetPrimitives().size(), 1u);
    const kit::Primitive& prim = *box->GetPrimitives()[0];
    EXPECT_EQ(prim.GetKind(), kit::KindPolygonMesh);
    EXPECT_EQ(prim.GetMass(), 1.0f);
    const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(prim.GetGeometry());
    ASSERT_NE(mesh, nullptr);
    const qwVector3 corners[8] = {{-1, 2, 3},  {1, 2, 3},  {1, -2, 3},  {-1, -2, 3},
                                  {-1, 2, -3}, {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}};
    ASSERT_EQ(mesh->GetVertices().size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mesh->GetVertices()[i], corners[i]) << i;
    // 12 triangles of three indices, two per face.
    const std::vector<uint32_t> triangles = {3, 2, 1, 3, 1, 0, 6, 7, 4, 6, 4, 5, 4, 7, 3, 4, 3, 0,
                                             2, 6, 5, 2, 5, 1, 7, 6, 2, 7, 2, 3, 1, 5, 4, 1, 4, 0};
    EXPECT_EQ(mesh->GetIndices(), triangles);

    // Only after this call does the world list the box.
    physics->AddBodyToSubspace(box);
    std::vector<kit::RigidBody*> all;
    physics->CollectAllBodies(all);
    EXPECT_EQ(all.size(), 1u);

    box->SetPosition({0, 0, 0});
    kit::RigidBody* faller = AddBox(1.0f, 10.0f, {0, 5, 0});
    Frames(60);
    EXPECT_EQ(box->GetPosition(), qwVector3(0, 0, 0));
    // The unit faller rests at 2.5, the box top at 2 plus its own half size of 0.5, while the box
    // stays at the origin.
    EXPECT_NEAR(faller->GetPosition().y, 2.5f, 0.02f);
}

struct BoxSizeCase
{
    // Requested sizes and the expected corner at vertex 1, the +x, +y, +z one.
    float w, h, d;
    qwVector3 half;
};

class BoxSizeTest : public PhysicsTest, public ::testing::WithParamInterface<BoxSizeCase>
{
};

TEST_P(BoxSizeTest, SizesAreCleaned)
{
    kit::RigidBody* box = physics->CreateBox(GetParam().w, GetParam().h, GetParam().d);
    const auto* mesh = dynamic_cast<const kit::MeshGeometry*>(box->GetPrimitives()[0]->GetGeometry());
    const qwVector3 c = mesh->GetVertices()[1];
    EXPECT_FLOAT_EQ(c.x, GetParam().half.x);
    EXPECT_FLOAT_EQ(c.y, GetParam().half.y);
    EXPECT_FLOAT_EQ(c.z, GetParam().half.z);
}

// -2 becomes 2 (half 1). Zero, NaN and infinity become a size of 0.001, half 0.0005.
INSTANTIATE_TEST_SUITE_P(Sizes, BoxSizeTest,
                         ::testing::Values(BoxSizeCase{-2, 4, 6, {1, 2, 3}},
                                           BoxSizeCase{0, 0, 0, {0.0005f, 0.0005f, 0.0005f}},
                                           BoxSizeCase{std::numeric_limits<float>::quiet_NaN(),
                                                       2,
                                                       std::numeric_limits<float>::infinity(),
                                                       {0.0005f, 1, 0.0005f}}));

TEST_F(PhysicsTest, BadPlaneNormalBecomesUp)
{
    // The zero normal is replaced by up. The plane sits at height 1, so a unit box rests at 1.5.
    kit::RigidBody* plane = physics->AddPlane(1.0f, {0, 0, 0});
    const auto* geometry = dynamic_cast<const kit::PlaneGeometry*>(plane->GetPrimitives()[0]->GetGeometry());
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetNormal(), qwVector3(0, 1, 0));
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 3, 0});
    Frames(60);
    EXPECT_NEAR(box->GetPosition().y, 1.5f, 0.01f);
}

// ---- Debug wireframe ----

TEST_F(PhysicsTest, DebugLinesOfAZoneBox)
{
    // Keeps only the latest batch and counts the batches.
    struct Lines : IPhysicsDebugLines
    {
        std::vector<DebugLineVertex> got;
        int calls = 0;
        void DrawLines(std::unique_ptr<DebugLineVertex[]> v, uint32_t n) override
        {
            ++calls;
            got.assign(v.get(), v.get() + n);
        }
    } lines;
    // TearDown resets the environment, so this stack object is no longer referenced after the
    // test.
    PhysicsEnvironment::Get().SetDebugLines(&lines);
    std::vector<DebugLineVertex>& got = lines.got;
    int& calls = lines.calls;
    kit::RigidBody* box = physics->CreateBox(2, 4, 6);
    box->SetPosition({10, 0, 0});
    physics->AddPlane(0, {0, 1, 0});
    physics->Step(0.01f);
    // No lines are drawn while debug draw is off.
    EXPECT_EQ(calls, 0);
    physics->SetDebugDraw(true);
    physics->Step(0.01f);
    ASSERT_EQ(calls, 1);
    // 72 vertices: 12 triangles, three edges each, two vertices per edge. The plane adds none.
    ASSERT_EQ(got.size(), 72u);
    const qwVector3 c1(11, 2, 3), c2(11, -2, 3), c3(9, -2, 3);
    // The first triangle 3, 2, 1, shifted by x 10, gives c3, c2, c1, drawn as edges c3-c2, c2-c1
    // and c1-c3.
    const qwVector3 expected[6] = {c3, c2, c2, c1, c1, c3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(qwVector3(got[i].x, got[i].y, got[i].z), expected[i]) << i;
        EXPECT_EQ(got[i].color, 0xFF00FF00u);
    }
    // Turning the box phantom changes the colour of its lines but not their count.
    box->SetPhantom(true);
    physics->Step(0.01f);
    ASSERT_EQ(got.size(), 72u);
    EXPECT_EQ(got[0].color, 0x33FF0000u);
}

} // namespace

// Gravity, resting contact, stacking and drag in real worlds.

#include <cmath>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Action.h"
#include "platform/physics/Subspace.h"

namespace {

// One fall case: the y gravity to use and the downward speed expected after 30 frames. Each
// expected speed equals the gravity's magnitude, so the test relies on 30 frames adding up to one
// simulated second.
struct FallCase
{
    float gravity;
    float speed;
};

class FreeFallTest : public PhysicsTest, public ::testing::WithParamInterface<FallCase>
{
};

TEST_P(FreeFallTest, ReachesTheSpeedGravityGives)
{
    // Only a non-default value is set, so the -9.8 case also checks that the world starts with
    // that gravity.
    if (GetParam().gravity != -9.8f)
        physics->SetGravity(0.0f, GetParam().gravity, 0.0f);
    kit::RigidBody* body = AddBox(1.0f, 1000.0f, {0, 100, 0});
    Frames(30);
    // The tolerance is 0.5% of the expected speed: for 9.8 the speed must land within 9.751 to
    // 9.849.
    EXPECT_NEAR(-body->GetLinearVelocity().y, GetParam().speed, GetParam().speed * 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Gravity, FreeFallTest, ::testing::Values(FallCase{-9.8f, 9.8f}, FallCase{-20.0f, 20.0f}));

TEST_F(PhysicsTest, WithoutGravityABodyAtRestStaysPut)
{
    physics->SetGravity(0, 0, 0);
    kit::RigidBody* body = AddBox(1.0f, 10.0f, {1, 2, 3});
    Frames(30);
    // This is exact equality, so with no gravity and no starting velocity not even rounding drift
    // is allowed.
    EXPECT_EQ(body->GetPosition(), qwVector3(1, 2, 3));
}

class RestOnPlaneTest : public PhysicsTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(RestOnPlaneTest, ABoxRestsOnItsFace)
{
    const float offset = GetParam();
    physics->AddPlane(offset, {0, 1, 0});
    // A unit box starts with its centre 2 above the plane and must settle with its centre half a
    // size above it. For offset 2 it drops from y 4 and must come to rest at 2.5.
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, offset + 2.0f, 0});
    Frames(90);
    EXPECT_NEAR(box->GetPosition().y, offset + 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Offsets, RestOnPlaneTest, ::testing::Values(0.0f, 2.0f));

TEST_F(PhysicsTest, AStackOfFiveStands)
{
    physics->AddPlane(0.0f, {0, 1, 0});
    std::vector<kit::RigidBody*> stack;
    for (int i = 0; i < 5; ++i)
        stack.push_back(AddBox(1.0f, 10.0f, {0, 0.5f + float(i), 0}));
    // Positions are checked after every frame rather than only at the end, so a brief bounce or
    // topple fails and reports its box and frame.
    for (int f = 0; f < 300; ++f) {
        Frames(1);
        for (int i = 0; i < 5; ++i) {
            const qwVector3 p = stack[i]->GetPosition();
            ASSERT_LT(std::hypot(p.x, p.z), 0.05f) << "box " << i << " frame " << f;
            ASSERT_NEAR(p.y, 0.5f + float(i), 0.02f) << "box " << i << " frame " << f;
        }
    }
}

TEST_F(PhysicsTest, DragSlowsLinearMotionByItsLaw)
{
    physics->SetGravity(0, 0, 0);
    kit::RigidBody* body = AddBox(1.0f, 2.0f, {0, 0, 0});
    body->SetLinearVelocity({10, 0, 0});
    Frames(30);
    // The expected speed is 10·e^-0.05, about 9.512, with a 1% tolerance of about 0.095.
    EXPECT_NEAR(body->GetLinearVelocity().x, 10.0f * std::exp(-0.05f), 10.0f * std::exp(-0.05f) * 0.01f);
}

TEST_F(PhysicsTest, DragSlowsSpinByItsLaw)
{
    physics->SetGravity(0, 0, 0);
    kit::RigidBody* body = AddBox(1.0f, 2.0f, {0, 0, 0});
    body->SetAngularVelocity({0, 5, 0});
    // The inverse inertia is read before stepping. The expected decay rate is 0.3 times this y-y
    // entry times 1.0, so the result follows the body's own inertia.
    const float invInertia = body->GetInverseWorldInertia().m[1][1];
    Frames(30);
    const float expected = 5.0f * std::exp(-0.3f * invInertia * 1.0f);
    EXPECT_NEAR(body->GetAngularVelocity().y, expected, expected * 0.01f);
}

TEST_F(PhysicsTest, EverySubspaceHasGravityAndItsOwnDrag)
{
    // The drag action is captured before switching, so the later inequality shows that subspace 1
    // has its own drag action rather than sharing this one.
    kit::DragAction* first = physics->GetDragAction();
    physics->SetGravity(0, -3, 0);
    physics->SetActiveSubspace(1);
    EXPECT_NE(physics->GetDragAction(), first);
    // Gravity was set to -3 only while subspace 0 was active, and subspace 1 still reports -9.8.
    // This shows that SetGravity changes only the active subspace.
    EXPECT_EQ(physics->GetActiveSubspace()->GetGravity(), qwVector3(0, -9.8f, 0));
    const auto& actions = physics->GetActiveSubspace()->GetActions();
    // The cast is needed because the list holds Action pointers. The check requires the new
    // subspace's drag action to be registered among its actions.
    EXPECT_NE(std::find(actions.begin(), actions.end(), (kit::Action*)physics->GetDragAction()), actions.end());
}

} // namespace

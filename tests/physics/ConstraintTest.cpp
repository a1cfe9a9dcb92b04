// The kit's joints, dashpots and springs under gravity, each on a small two-body scene.

#include <cmath>
#include <memory>

#include "platform/physics/Action.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/Subspace.h"
#include "tests/physics/PhysicsTestUtil.h"

namespace {

using physics_test::MakeBox;

// Each test starts from a fixed base and a 10 kg arm built in SetUp, plus an empty constraint
// group that owns every joint the test adds.
class ConstraintTest : public PhysicsTest
{
protected:
    // A fixed 1 m box at 5 m and a 10 kg box of 0.5 m beside it, far enough out to swing clear.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        base = AddBox(1.0f, 0.0f, qwVector3(0, 5, 0));
        arm = AddBox(0.5f, 10.0f, qwVector3(1.5f, 5, 0));
        group = physics->CreateConstraintGroup();
    }

    // Finish is called before the group takes ownership. The returned pointer is owned by the
    // group and stays valid until it is removed. The cast assumes AddConstraint hands back the
    // same object it was given.
    template <class T> T* Add(std::unique_ptr<T> c)
    {
        c->Finish();
        return static_cast<T*>(group->AddConstraint(std::move(c)));
    }

    // A null body stands for the world, so a pivot given for no body is already in world
    // coordinates and is returned unchanged.
    static qwVector3 World(kit::RigidBody* body, const qwVector3& local)
    {
        return body ? kit::TransformPoint(body->GetTransform(), local) : local;
    }

    kit::RigidBody* base = nullptr;
    kit::RigidBody* arm = nullptr;
    kit::ConstraintGroup* group = nullptr;
};

TEST_F(ConstraintTest, HingePivotsStayTogetherWhileTheArmSwings)
{
    auto hinge = std::make_unique<kit::HingeConstraint>(*base, arm);
    hinge->SetPivotAndAxisWorld(qwVector3(1.0f, 5, 0), qwVector3(0, 0, 1));
    kit::HingeConstraint* h = Add(std::move(hinge));
    // The largest gap between the two pivots in world space, sampled after every one of 150 frames
    // rather than only at the end.
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        worst = std::max(worst, (World(base, h->GetPivotA()) - World(arm, h->GetPivotB())).Length());
    }
    EXPECT_LT(worst, 0.01f);
    // The arm swung down about the hinge.
    EXPECT_LT(arm->GetPosition().y, 4.7f);
    // The hinge axis is z, so the arm's swing stays in the xy plane and its z never leaves 0.
    EXPECT_NEAR(arm->GetPosition().z, 0.0f, 0.01f);
}

// The arm starts level on +x and gravity turns it clockwise about +z (negative angles): the lower
// limit is the stop it comes to rest on.
TEST_F(ConstraintTest, HingeStopsWhereItsAngleReachesTheLimit)
{
    auto hinge = std::make_unique<kit::HingeConstraint>(*base, arm);
    hinge->SetPivotAndAxisWorld(qwVector3(1.0f, 5, 0), qwVector3(0, 0, 1));
    hinge->SetLimits(-0.5f, 1.0f);
    kit::HingeConstraint* h = Add(std::move(hinge));
    // The arm has not moved yet, so the angle measured right after construction is the zero
    // reference.
    EXPECT_NEAR(h->GetAngle(), 0.0f, 1e-5f);
    Frames(150);
    EXPECT_NEAR(h->GetAngle(), -0.5f, 0.05f);
}

TEST_F(ConstraintTest, HingeMotorTurnsTheArmInTheAnglesSense)
{
    // With no gravity, only the motor can turn the arm, so any positive angle comes from a
    // positive motor speed.
    physics->SetGravity(0, 0, 0);
    auto hinge = std::make_unique<kit::HingeConstraint>(*base, arm);
    hinge->SetPivotAndAxisWorld(qwVector3(1.0f, 5, 0), qwVector3(0, 0, 1));
    hinge->SetMotor(1.0f, 4000.0f);
    kit::HingeConstraint* h = Add(std::move(hinge));
    Frames(15);
    EXPECT_GT(h->GetAngle(), 0.3f);
}

TEST_F(ConstraintTest, PointToPointPivotsStayTogether)
{
    auto joint = std::make_unique<kit::PointToPointConstraint>(*base, arm);
    joint->SetPivots(qwVector3(1.0f, 0, 0), qwVector3(-0.5f, 0, 0));
    kit::PointToPointConstraint* p = Add(std::move(joint));
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        worst = std::max(worst, (World(base, p->GetPivotA()) - World(arm, p->GetPivotB())).Length());
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_LT(arm->GetPosition().y, 4.7f);
}

TEST_F(ConstraintTest, WorldJointHoldsTheBodyAtAWorldPoint)
{
    // No second body: the arm's pivot is held at a world point 0.25 m above its centre.
    auto hold = std::make_unique<kit::HoldConstraint>(*arm, nullptr, qwVector3(1.5f, 5.25f, 0));
    kit::HoldConstraint* h = Add(std::move(hold));
    Frames(60);
    EXPECT_LT((World(arm, h->GetPivotA()) - qwVector3(1.5f, 5.25f, 0)).Length(), 0.01f);
}

TEST_F(ConstraintTest, DistanceKeepsItsLengthWhileTheBodySwings)
{
    auto rope = std::make_unique<kit::DistanceConstraint>(*base, arm);
    rope->SetPivots(qwVector3(1.0f, 0, 0), qwVector3(0, 0, 0));
    // The pivots are 1.0 on the base and the arm's origin, which starts at x = 1.5. That is 0.5 m
    // apart, so the rope is taut at its rest length from the first frame.
    rope->SetRestLength(0.5f);
    // The arm starts level at the rope's length and swings down under it.
    kit::DistanceConstraint* d = Add(std::move(rope));
    // The first 10 frames are left out of the worst-case measure.
    Frames(10);
    float worst = 0.0f;
    for (int i = 0; i < 140; ++i) {
        Frames(1);
        // Pivot B is the arm's local origin, so the arm's position stands in for its world pivot.
        worst = std::max(worst, std::fabs((World(base, d->GetPivotA()) - arm->GetPosition()).Length() - 0.5f));
    }
    EXPECT_LT(worst, 0.02f);
    EXPECT_LT(arm->GetPosition().y, 4.9f);
}

TEST_F(ConstraintTest, DestroyingABodyBreaksTheJointForGood)
{
    auto joint = std::make_unique<kit::PointToPointConstraint>(*base, arm);
    joint->SetPivots(qwVector3(1.0f, 0, 0), qwVector3(-0.5f, 0, 0));
    kit::PointToPointConstraint* p = Add(std::move(joint));
    // The arm was added last, so dropping the last owned body destroys it while the joint still
    // refers to it.
    owned.pop_back(); // the arm
    EXPECT_TRUE(p->IsBroken());
    // A broken joint must still accept Finish, five steps, and removal from its group.
    p->Finish();
    Frames(5);
    group->RemoveConstraint(p);
    EXPECT_TRUE(group->GetConstraints().empty());
}

TEST_F(ConstraintTest, LinearDashpotPullsItsBodyTowardsTheWorldPoint)
{
    physics->SetGravity(0, 0, 0);
    // The target differs from the arm's start only in z (3 m away), which is why x must stay at
    // 1.5.
    kit::LinearDashpot dashpot(*arm, qwVector3(), nullptr, qwVector3(1.5f, 5, 3), 200.0f, 20.0f);
    physics->AddAction(&dashpot);
    Frames(30);
    EXPECT_GT(arm->GetPosition().z, 1.0f);
    EXPECT_NEAR(arm->GetPosition().x, 1.5f, 0.01f);
}

TEST_F(ConstraintTest, AngularDashpotTurnsItsBodyTowardsTheRotation)
{
    physics->SetGravity(0, 0, 0);
    const qwQuaternion target(std::cos(0.25f), 0, std::sin(0.25f), 0); // 0.5 rad about y
    kit::AngularDashpot dashpot(*arm, nullptr, target, 50.0f, 5.0f);
    physics->AddAction(&dashpot);
    Frames(90);
    const qwQuaternion r = arm->GetRotation();
    // q and -q are the same rotation, so the absolute value of the 4D dot product near 1 means the
    // body reached the target either way.
    EXPECT_NEAR(std::fabs(r.w * target.w + Dot(r.v, target.v)), 1.0f, 0.01f);
}

TEST_F(ConstraintTest, ActionOfADestroyedBodyStops)
{
    kit::Spring spring(*base, qwVector3(), arm, qwVector3(), 1.0f, 100.0f, 1.0f, true, true);
    physics->AddAction(&spring);
    // Destroys the arm, the spring's second body. The spring then reports broken, its world end
    // reads as the zero vector, and stepping with it still registered must run.
    owned.pop_back();
    EXPECT_TRUE(spring.IsBroken());
    EXPECT_EQ(spring.GetWorldEndA(), qwVector3());
    Frames(3);
}

} // namespace

// The world's edge as the kit sees it: a boundary stops what runs into it as if square through the
// centre of mass of the body's owner, and tells the bodies that touch it, and the other bodies of
// their owner, which way is out.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/Types.h"
#include "platform/physics/World.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr float kGravity = 9.8f;

// A fixed wall 1 m thick, 10 m tall and 10 m wide, its face towards -x at x = 0, standing on a ground
// plane at y = 0; a boundary or a plain wall.
class BoundaryTest : public ::testing::TestWithParam<bool>
{
protected:
    BoundaryTest()
    {
        const bool boundary = GetParam();
        subspace = world.Keep(std::make_shared<kit::Subspace>());
        world.AddSubspace(*subspace);
        subspace->SetGravity({0.0f, -kGravity, 0.0f});
        kit::PrimitiveDesc desc;
        desc.kind = kit::KindPlane;
        desc.geometry = std::make_shared<kit::PlaneGeometry>(qwVector3(0, 1, 0), 0.0f);
        ground.AddPrimitive(desc);
        subspace->AddBody(ground);
        wall = physics_test::MakeBody(physics_test::BoxGeometry({1.0f, 10.0f, 10.0f}), 0.0f);
        wall->SetTransform({0.5f, 5.0f, 0.0f}, qwQuaternion());
        wall->SetBoundary(boundary);
        subspace->AddBody(*wall);
    }
    kit::RigidBody* AddBox(const qwVector3& at, float mass = 100.0f)
    {
        return physics_test::AddBox(*subspace, bodies, mass, at);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.Step(1.0f / 30.0f, 2);
    }

    kit::World world;
    kit::Subspace* subspace = nullptr;
    kit::RigidBody ground;
    std::unique_ptr<kit::RigidBody> wall;
    std::vector<std::unique_ptr<kit::RigidBody>> bodies;
};

// A machine in one body: a heavy base 3 m long on the ground and a light mast far up and ahead of
// it, slid at 8 m/s square into the wall, which the mast hits first. A plain wall's blow, high over
// the centre of mass, stands it on end; a boundary stops it as if square through its centre of
// mass, so it stays on its base.
TEST_P(BoundaryTest, ABoundaryStopsAMachineWithoutTippingItOver)
{
    const bool boundary = GetParam();
    bodies.push_back(physics_test::MakeBody(physics_test::BoxGeometry({3.0f, 1.0f, 2.0f}), 1000.0f));
    kit::RigidBody& machine = *bodies.back();
    kit::PrimitiveDesc mast;
    mast.kind = kit::KindConvexMesh;
    mast.geometry = physics_test::BoxGeometry({0.4f, 0.4f, 0.4f});
    mast.mass = 20.0f;
    mast.local.position = {2.5f, 3.0f, 0.0f};
    machine.AddPrimitive(mast);
    machine.SetTransform({-3.7f, 0.5f, 0.0f}, qwQuaternion()); // the mast 1 m from the wall
    subspace->AddBody(machine);
    machine.RecomputeMassProperties();
    machine.SetLinearVelocity({8.0f, 0.0f, 0.0f});
    float mostTilt = 0.0f;
    for (int i = 0; i < 45; ++i) { // 1.5 s
        Steps(1);
        const qwVector3 up = kit::Rotate(machine.GetRotation(), qwVector3(0.0f, 1.0f, 0.0f));
        mostTilt = std::max(mostTilt, std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 57.29578f);
    }
    // The mast's front never went into the wall.
    const qwVector3 front = kit::TransformPoint(machine.GetTransform(), qwVector3(2.7f, 3.0f, 0.0f));
    EXPECT_LT(front.x, 0.05f);
    if (boundary)
        EXPECT_LT(mostTilt, 10.0f);
    else
        EXPECT_GT(mostTilt, 15.0f);
}

// A box thrown square at the wall: its centre of mass is where it is hit, so a boundary stops it
// as a plain wall would, and neither sends it down faster than it falls.
TEST_P(BoundaryTest, ABodyHitSquareThroughItsCentreFallsAsItWould)
{
    kit::RigidBody* box = AddBox({-2.0f, 6.0f, 0.0f});
    box->SetLinearVelocity({6.0f, 0.0f, 0.0f});
    const int steps = 15; // 0.5 s: it has hit the wall and is on its way back
    Steps(steps);
    const qwVector3 v = box->GetLinearVelocity();
    EXPECT_LE(v.x, 0.5f) << "it went on into the wall";
    EXPECT_LT(box->GetPosition().x, -0.45f);
    EXPECT_GT(v.y + kGravity * float(steps) / 30.0f, -0.2f) << v.y;
}

TEST_P(BoundaryTest, BodiesOfOneOwnerLearnTheWayOutOfABoundaryOneOfThemTouches)
{
    const bool boundary = GetParam();
    int machine = 0, other = 0;
    // A box on the ground pressed against the wall, a second part of its owner far away, and a
    // box of another owner beside it.
    kit::RigidBody* touching = AddBox({-0.6f, 0.5f, 0.0f});
    kit::RigidBody* part = AddBox({-20.0f, 0.5f, 0.0f});
    kit::RigidBody* stranger = AddBox({-20.0f, 0.5f, 5.0f});
    touching->SetOwner(1, &machine);
    part->SetOwner(1, &machine);
    stranger->SetOwner(1, &other);
    for (int i = 0; i < 10; ++i) {
        touching->SetLinearVelocity({1.0f, touching->GetLinearVelocity().y, 0.0f});
        Steps(1);
    }
    const qwVector3 out = subspace->GetBoundaryNormal(*touching);
    if (boundary) {
        // Square out of the wall across the ground, although its push leans down.
        EXPECT_NEAR(out.x, -1.0f, 1e-3f);
        EXPECT_NEAR(out.y, 0.0f, 1e-3f);
        EXPECT_NEAR(out.z, 0.0f, 1e-3f);
        EXPECT_EQ(subspace->GetBoundaryNormal(*part), out);
    } else {
        EXPECT_EQ(out, qwVector3());
        EXPECT_EQ(subspace->GetBoundaryNormal(*part), qwVector3());
    }
    EXPECT_EQ(subspace->GetBoundaryNormal(*stranger), qwVector3());
    // The ground under them is no boundary; nor is the wall once the box has left it.
    touching->SetTransform({-5.0f, 0.5f, 0.0f}, qwQuaternion());
    touching->SetLinearVelocity({});
    Steps(2);
    EXPECT_EQ(subspace->GetBoundaryNormal(*touching), qwVector3());
}

INSTANTIATE_TEST_SUITE_P(Wall, BoundaryTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Boundary" : "Plain");
});

} // namespace

// What stands still costs a standing frame nothing, on the Training Yard built from the shipped
// content and drawn on the headless OpenGL device: 2,000 cones at rest out of view work out no more
// than 1.3 times the world matrices the empty yard does and hold no more than 1.3 times its contact
// points against the ground, the same cones in view send the GL no
// more vertex and index bytes than the empty view, and a dump truck standing with its brake off
// sends what it sends on its brake.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/physics/Subspace.h"
#include "tests/game/content/RestingCones.h"
#include "tests/game/content/SharedStage.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace {

using bfjobsite::RestingCones;

constexpr int kCones = 2000;
constexpr int kFrames = 30;

class StandingFrame : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        bftest::HeadlessGlTest::SetUp();
        ASSERT_NE(std::getenv("BF_GAME_DIR"), nullptr) << "run through CTest, which names the game folder";
        std::string problem;
        ASSERT_TRUE(cones.Prepare(problem)) << problem;
    }

    static bfjobsite::JobsiteStage& Stage()
    {
        return bfjobsite::StageEnvironment::Stage({true, RestingCones::kWidth, RestingCones::kHeight});
    }

    // What the frames cost that grows with what stands on the site: the world matrices the
    // scene's updates work out and the contact points on the ground the steps hold against it, a
    // drawn frame, the mean of n frames.
    struct Work
    {
        double matrices = 0, groundPoints = 0;
    };
    Work WorkPerFrame(int n)
    {
        kit::Subspace* subspace = Stage().physics->GetActiveSubspace();
        const std::uint64_t matrices = qw3DObject::WorldMatricesWorkedOut();
        const std::uint64_t points = subspace ? subspace->GetFieldPointsChecked() : 0;
        cones.Run(n, 1);
        return {double(qw3DObject::WorldMatricesWorkedOut() - matrices) / n,
                double((subspace ? subspace->GetFieldPointsChecked() : 0) - points) / n};
    }

    void DropCones()
    {
        ASSERT_TRUE(cones.Drop(kCones)) << "a cone could not be made";
        ASSERT_EQ(cones.Awake(), 0) << "the cones did not come to rest";
    }

    RestingCones cones{Stage()};
};

TEST_F(StandingFrame, RestingConesOutOfViewCostWithinAThirdMoreWorkThanTheEmptyYard)
{
    cones.Look(false);
    cones.Run(kFrames, 1);
    ASSERT_NE(Stage().physics->GetActiveSubspace(), nullptr);
    const Work empty = WorkPerFrame(kFrames);
    ASSERT_NO_FATAL_FAILURE(DropCones());
    const Work full = WorkPerFrame(kFrames);
    std::printf("a standing frame: %.1f world matrices and %.1f ground contact points on the empty yard, %.1f and "
                "%.1f with %d cones at rest\n",
                empty.matrices, empty.groundPoints, full.matrices, full.groundPoints, kCones);
    EXPECT_LE(full.matrices, 1.3 * empty.matrices);
    EXPECT_LE(full.groundPoints, 1.3 * empty.groundPoints);
}

TEST_F(StandingFrame, RestingConesInViewSendNothingMoreThanTheEmptyView)
{
    cones.Look(true);
    cones.Run(kFrames, 1);
    const double empty = cones.BytesPerFrame(kFrames);
    ASSERT_NO_FATAL_FAILURE(DropCones());
    const double full = cones.BytesPerFrame(kFrames);
    std::printf("bytes sent a standing frame: %.0f on the empty view, %.0f with %d cones at rest in it\n", empty, full,
                kCones);
    EXPECT_LE(full, empty);
}

TEST_F(StandingFrame, DumpTruckStandingWithItsBrakeOffSendsWhatItDoesOnItsBrake)
{
    bfjobsite::JobsiteStage& stage = Stage();
    qwLevelMgr& levels = *stage.levels;
    float x = 0.0f, z = 0.0f;
    levels.GetStartPoint(x, z);
    qwVehicle* truck = levels.AddVehicle("DumpTruck", x, z, levels.GetStartRotation());
    ASSERT_NE(truck, nullptr);
    truck->SetControlsEnabled(true);
    PhysicsBody* chassis = truck->FindBody("body_sim");
    ASSERT_NE(chassis, nullptr);
    bfjobsite::OrbitCamera(*stage.graphics, chassis->GetModel(), 14.0f, 5.0f);
    cones.Run(3 * RestingCones::kFramesPerSecond, 1);

    ASSERT_TRUE(bfjobsite::HoldControl(stage.Level(), *truck, "Brake", true));
    cones.Run(RestingCones::kFramesPerSecond, 1);
    const double braked = cones.BytesPerFrame(kFrames);
    ASSERT_TRUE(bfjobsite::HoldControl(stage.Level(), *truck, "Brake", false));
    cones.Run(RestingCones::kFramesPerSecond, 1);
    const double free = cones.BytesPerFrame(kFrames);
    std::printf("bytes sent a standing frame: %.0f on the brake, %.0f with the brake off\n", braked, free);
    stage.Level().RemoveVehicle(truck);
    EXPECT_LE(free, braked);
}

} // namespace

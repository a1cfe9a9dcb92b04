// What stands still costs a standing frame nothing, on the shipped jobsites drawn on the headless
// OpenGL device: on the Training Yard, 2,000 cones at rest out of view work out no more than 1.3
// times the world matrices the empty yard does, update no more than 1.3 times its level objects, walk
// no more than 1.3 times its scene nodes in the update and the draw, work out no more than 1.3 times its collision
// bounds and hold no more than 1.3 times its contact points against the ground, the same cones in view send the GL no
// more vertex and index bytes than the empty view, and a dump truck standing with its brake off sends what it sends on
// its brake. After a minute of digging in the Quarry, a standing frame draws within 15 % of what it drew before, and
// only the dug tiles of the ground draw more.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/gfx/CallLog.h"
#include "platform/physics/Subspace.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwScene.h"
#include "tests/game/content/DigScenario.h"
#include "tests/game/content/RestingCones.h"
#include "tests/game/content/SharedStage.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/heap/HeapCounter.h"
#include "world/level/qwLevel.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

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
    // Also the drawing orders its scenes work out, and the heap allocations the game's thread makes
    // in as many frames of the world's and the scene's work left undrawn (the GL driver allocates
    // as it draws, whatever stands on the site).
    struct Work
    {
        double matrices = 0, groundPoints = 0, orders = 0, allocations = 0, nodes = 0, bounds = 0, objects = 0;
    };
    Work WorkPerFrame(int n)
    {
        kit::Subspace* subspace = Stage().physics->GetActiveSubspace();
        const std::uint64_t matrices = qw3DObject::WorldMatricesWorkedOut();
        const std::uint64_t points = subspace ? subspace->GetFieldPointsChecked() : 0;
        const std::uint64_t orders = qwScene::OrdersMade();
        const std::uint64_t nodes = qw3DObject::NodesWalked();
        const std::uint64_t bounds = subspace ? subspace->GetBoundsWorkedOut() : 0;
        const std::uint64_t objects = qwLevel::ObjectsUpdated();
        cones.Run(n, 1);
        Work work{double(qw3DObject::WorldMatricesWorkedOut() - matrices) / n,
                  double((subspace ? subspace->GetFieldPointsChecked() : 0) - points) / n,
                  double(qwScene::OrdersMade() - orders) / n};
        work.nodes = double(qw3DObject::NodesWalked() - nodes) / n;
        work.bounds = double((subspace ? subspace->GetBoundsWorkedOut() : 0) - bounds) / n;
        work.objects = double(qwLevel::ObjectsUpdated() - objects) / n;
        bftest::HeapCounter::Start();
        cones.Run(n, 0);
        work.allocations = double(bftest::HeapCounter::Stop()) / n;
        return work;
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
    std::uint64_t heard = 0;
    ASSERT_TRUE(cones.Listen(heard));
    cones.Run(kFrames, 1);
    heard = 0;
    const Work full = WorkPerFrame(kFrames);
    std::printf("a standing frame: %.1f collision events heard from the cones\n", double(heard) / (2 * kFrames));
    // Every cone lies on the ground and is heard from at least once a frame, though it sleeps.
    EXPECT_GE(heard, std::uint64_t(2 * kFrames * kCones));
    EXPECT_EQ(cones.Awake(), 0);
    std::printf("a standing frame: %.1f world matrices and %.1f ground contact points on the empty yard, %.1f and "
                "%.1f with %d cones at rest\n",
                empty.matrices, empty.groundPoints, full.matrices, full.groundPoints, kCones);
    std::printf("a standing frame: %.2f heap allocations and %.2f drawing orders on the empty yard, %.2f and %.2f "
                "with the cones\n",
                empty.allocations, empty.orders, full.allocations, full.orders);
    std::printf("a standing frame: %.1f scene nodes walked and %.1f collision bounds worked out on the empty yard, "
                "%.1f and %.1f with the cones\n",
                empty.nodes, empty.bounds, full.nodes, full.bounds);
    EXPECT_LE(full.matrices, 1.3 * empty.matrices);
    EXPECT_LE(full.groundPoints, 1.3 * empty.groundPoints);
    // The cones' nodes are neither updated nor drawn, and their bodies keep the bounds they had.
    EXPECT_GT(empty.nodes, 0.0);
    EXPECT_LE(full.nodes, 1.3 * empty.nodes);
    EXPECT_GT(empty.bounds, 0.0);
    EXPECT_LE(full.bounds, 1.3 * empty.bounds);
    // The level passes over the sleeping cones without updating them.
    std::printf("a standing frame: %.1f level objects updated on the empty yard, %.1f with the cones\n", empty.objects,
                full.objects);
    EXPECT_GT(empty.objects, 0.0);
    EXPECT_LE(full.objects, 1.3 * empty.objects);
    // Every cone's contact with the ground is still reported each step; the reports reuse their room.
    EXPECT_LE(full.allocations, empty.allocations);
    // Nothing came, went or changed its key: the scenes draw in the order they had.
    EXPECT_EQ(full.orders, 0.0);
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

    // Cones passed over as still draw every triangle they draw when each of their nodes is walked
    // (marked as changed, and drawn again before an update finds them still): the field fills the
    // view and runs off its edges, so no piece the view holds, at its edges or inside, is lost to
    // the bounds of what stands still.
    cones.Run(2, 1);
    const std::uint64_t before = qw3DObject::NodesWalked();
    Stage().graphics->Render();
    const std::uint32_t still = qwGraphicsManager::GetTrianglesDrawn();
    const std::uint64_t nodes = qw3DObject::NodesWalked();
    cones.Stir();
    Stage().graphics->Render();
    const std::uint32_t walked = qwGraphicsManager::GetTrianglesDrawn();
    std::printf("triangles drawn a standing frame with the cones in view: %u passed over as still (%.0f nodes drawn), "
                "%u with every node walked (%.0f nodes)\n",
                still, double(nodes - before), walked, double(qw3DObject::NodesWalked() - nodes));
    // Some of the field lies out of view and was passed over whole; every node was walked after.
    EXPECT_LT(nodes - before, qw3DObject::NodesWalked() - nodes);
    EXPECT_GT(qw3DObject::NodesWalked() - nodes, std::uint64_t(2 * kCones));
    EXPECT_GT(still, 0u);
    EXPECT_EQ(still, walked);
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

// The triangles each ground tile draws in the frame just drawn (its patch at its level of detail,
// and its dirt overlay when painted), tile by tile; 0 for a tile out of view.
std::vector<int> TrianglesPerTile(const qwTerrainRender& render)
{
    std::vector<int> tiles;
    for (int qz = 0; qz < render.GetQuadsZ(); ++qz)
        for (int qx = 0; qx < render.GetQuadsX(); ++qx) {
            const qwTerrainQuad* ground = render.GetGround(qx, qz);
            const qwTerrainQuad* overlay = render.GetOverlay(qx, qz);
            int triangles = 0;
            if (ground && ground->IsFull() && ground->IsVisibleNow()) {
                if (const qwMeshSubset* s = ground->GetSubset(ground->GetLOD()))
                    triangles += s->primitiveCount;
                if (const qwMeshSubset* s = overlay && overlay->IsPainted() ? overlay->GetSubset(0) : nullptr)
                    triangles += s->primitiveCount;
            }
            tiles.push_back(triangles);
        }
    return tiles;
}

// The primitives the last frame drew, as the device's call log recorded them.
long PrimitivesDrawn(bfjobsite::DigScenario& scenario, bfjobsite::JobsiteStage& stage)
{
    gfx::CallLog& log = stage.graphics->GetDevice()->GetTestControl()->Log();
    log.SetEnabled(true);
    log.Clear();
    scenario.Run(1, 1);
    long total = 0;
    for (gfx::Op op : {gfx::Op::DrawIndexedPrimitive, gfx::Op::DrawPrimitive})
        for (const std::string& line : log.Lines(op))
            total += std::atol(line.substr(line.rfind(' ') + 1).c_str());
    log.Clear();
    return total;
}

// A standing frame after a minute of a bulldozer's digging in the Quarry, 5 s after the work, the
// same view: it draws within 15 % of the primitives the frame before the work drew. Dug ground is
// drawn at full detail from then on (the dirt overlay lies on the finest patch), so whatever more
// the terrain draws is the dug tiles' alone: every other tile in view draws what it drew before.
TEST(DugGround, AStandingFrameAfterAMinuteOfDiggingDrawsWithinFifteenPercentOfTheFrameBefore)
{
    ASSERT_NE(std::getenv("BF_GAME_DIR"), nullptr) << "run through CTest, which names the game folder";
    bfjobsite::JobsiteStage& stage =
        bfjobsite::StageEnvironment::Stage({true, bfjobsite::DigScenario::kWidth, bfjobsite::DigScenario::kHeight});
    bfjobsite::DigScenario scenario(stage);
    std::string problem;
    ASSERT_TRUE(scenario.Prepare(problem)) << problem;
    const qwTerrain* terrain = stage.Level().Terrain().Built();
    ASSERT_NE(terrain, nullptr);
    const qwTerrainRender* render = terrain->Drawing().GetRender();
    ASSERT_NE(render, nullptr);
    const long allBefore = PrimitivesDrawn(scenario, stage);
    const std::vector<int> before = TrianglesPerTile(*render);
    ASSERT_TRUE(scenario.Dig(60, 4)) << "the bulldozer's blade or throttle is not on the keyboard";
    scenario.Run(5 * bfjobsite::DigScenario::kFramesPerSecond, 1);
    const long allAfter = PrimitivesDrawn(scenario, stage);
    const std::vector<int> after = TrianglesPerTile(*render);
    std::printf("all primitives a standing frame: %ld before, %ld after\n", allBefore, allAfter);
    ASSERT_EQ(before.size(), after.size());
    int totalBefore = 0, totalAfter = 0, dugBefore = 0, dugAfter = 0, dug = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        const int qx = int(k) % render->GetQuadsX(), qz = int(k) / render->GetQuadsX();
        totalBefore += before[k];
        totalAfter += after[k];
        if (render->GetOverlay(qx, qz)->IsPainted()) {
            ++dug;
            dugBefore += before[k];
            dugAfter += after[k];
            continue;
        }
        EXPECT_EQ(after[k], before[k]) << "tile (" << qx << ", " << qz << ") was not dug";
    }
    std::printf("terrain triangles a standing frame: %d before the work, %d after it; the %d dug tiles %d before, "
                "%d after\n",
                totalBefore, totalAfter, dug, dugBefore, dugAfter);
    EXPECT_GT(dug, 0) << "the work dug no tile";
    EXPECT_EQ(totalAfter - totalBefore, dugAfter - dugBefore);
    EXPECT_LE(double(allAfter), 1.15 * double(allBefore));
}

} // namespace

// A two-brick wall on the headless OpenGL device: from outside it draws as one wall, and the faces
// the two bricks share are left out of the picture until the first brick breaks.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/gfx/Device.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/world/WorldGlTest.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldContent.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kWall = "B/wall_2x1.qmf";

class BuildingGl : public bftest::WorldGlTest
{
protected:
    // The level's update, then a frame seen from the eye towards the point.
    std::vector<std::uint8_t> Frame(const qwVector3& eye, const qwVector3& at)
    {
        levels->Update(0.01f);
        manager->SetCamera(nullptr, false);
        gfx::Device* device = manager->GetDevice();
        device->SetTransform(gfx::ts::View, math::LookAtLH(eye, at, {0, 1, 0}));
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.01f, 500.0f));
        return RenderFrame();
    }
    static qwVector3 BrickAt(const qwParts& wall, int index)
    {
        return wall.GetPiece(index)->primitive->GetRigidBody()->GetPosition();
    }

    // The generated bricks are brick red, each of its own shade; the clear colour is dark blue.
    static bool Brick(const std::array<int, 3>& rgb) { return rgb[0] > 120 && rgb[1] < 110 && rgb[2] < 80; }
};

TEST_F(BuildingGl, TheFacesTwoBricksShareAreDrawnOnlyAfterABreak)
{
    qw::DiagnosticsCapture quiet;
    std::filesystem::create_directories(dir.Path() / "B");
    content::ModelBuilder model;
    content::BrickWall(model, 2, 1);
    ASSERT_TRUE(model.Save((dir.Path() / kWall).string()));

    level = std::make_shared<qwLevel>();
    levels->SetLevel(level.get(), false);
    level->EnableBuildingEdgeDetection(true);
    ASSERT_NE(level->CreateNewBuilding(10, 10, 0), nullptr);
    level->AddBuildingPiece(kWall, "wall", "", "", "bottom", 0, 0);
    qwBuilding* building = level->Buildings().Current();
    ASSERT_NE(building, nullptr);
    ASSERT_EQ(building->GetParts().size(), 1u);
    qwParts& wall = *building->GetParts().front();
    ASSERT_EQ(wall.GetPieceCount(), 2);
    level->SetShown(true);
    qwGraphicsManager::SetClearColor(0xFF204060u);
    manager->SetAmbientLight(1, 1, 1, 1);

    const qwVector3 first = BrickAt(wall, 0), second = BrickAt(wall, 1);
    const qwVector3 along = math::Normalize(second - first);
    // In front of the wall, level with the bricks, and 3 m back.
    const qwVector3 middle = (first + second) * 0.5f;
    const qwVector3 front = middle + math::Normalize(Cross(along, {0, 1, 0})) * 3.0f;
    const auto outside = PixelRgb(Frame(front, middle), kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Brick(outside)) << outside[0] << " " << outside[1] << " " << outside[2] << ": the wall";
    // Inside the first brick, near its middle, facing the second: the ray crosses the joint. With
    // the shared faces left out it meets only faces seen from behind, which are culled, so the
    // clear colour shows; drawn again after the break, the second brick's face at the joint turns
    // towards the eye and is in the way.
    const qwVector3 eye = first + along * 0.05f;
    const auto through = PixelRgb(Frame(eye, eye + along), kWidth / 2, kHeight / 2);
    EXPECT_EQ(through, (std::array<int, 3>{0x20, 0x40, 0x60}))
        << through[0] << " " << through[1] << " " << through[2] << ": through the joint to the clear colour";
    EXPECT_EQ(PixelRgb(Frame(eye, eye + along), kWidth / 2, kHeight / 2), through) << "a steady picture";

    ASSERT_TRUE(wall.BreakPiece(500, false));
    ASSERT_EQ(wall.GetPiece(0)->GetDrawnTriangles(), 12);
    ASSERT_EQ(wall.GetPiece(1)->GetDrawnTriangles(), 12);
    const auto joint = PixelRgb(Frame(eye, eye + along), kWidth / 2, kHeight / 2);
    EXPECT_NE(joint, through) << "the joint's faces are drawn";
    EXPECT_TRUE(Brick(joint)) << joint[0] << " " << joint[1] << " " << joint[2] << ": a brick's face at the joint";
    const auto stillOutside = PixelRgb(Frame(front, middle), kWidth / 2, kHeight / 2);
    EXPECT_TRUE(Brick(stillOutside)) << "the wall still stands";
}

} // namespace

// A broken tree on the headless OpenGL device: the falling quad shows the tree's own texture where
// the tree stood (its stump texture here is see-through), and once it has fallen flat the place is
// empty again.

#include <gtest/gtest.h>

#include <memory>

#include "physics/CollisionHandler.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/gfx/Device.h"
#include "render/billboard/qwBillboard.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/support/TempDir.h"
#include "tests/world/WorldGlTest.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldFixtures.h"
#include "world/base/IHudWindow.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/props/TreeManager.h"

namespace {

// The frame size the rendered image is sampled in: every check reads its middle pixel, (400, 300).
constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kMachine = "FallingTreeMachine";

// A minimal game window for the level manager: it reports vehicle 0 and finds no text boxes.
class Hud : public IHudWindow
{
public:
    int GetCurrentVehicle() override { return 0; }
    IHudTextBox* FindTextBox(const std::string&) override { return nullptr; }
};

class FallingTreeGl : public bftest::WorldGlTest
{
protected:
    void SetUp() override
    {
        WorldGlTest::SetUp();
        // When the base set-up stops early, no tree manager is made and the test body does not
        // run.
        if (SetUpStopped())
            return;
        trees = std::make_unique<TreeManager>();
    }
    void ReleaseLevelServices() override { trees.reset(); }

    std::string At(const std::string& name) const { return (dir.Path() / name).string(); }

    // Accepts the pine texture's (0, 220, 0) but not the terrain's (90, 70, 50), whose green is
    // below 150.
    static bool Green(const std::array<int, 3>& rgb) { return rgb[1] > 150 && rgb[0] < 60 && rgb[2] < 60; }

    std::unique_ptr<TreeManager> trees;
    Hud hud;
};

TEST_F(FallingTreeGl, FallingQuadShowsTheTreeThenLiesDown)
{
    qw::DiagnosticsCapture quiet;
    // The placement dot at (16, 16) sits in the middle of the 33 by 33 map, and its colour (0,
    // 200, 0) is the one the pine is assigned to below.
    ASSERT_TRUE(content::HeightMap(At("height.bmp"), 33, 33, content::Flat(100)));
    ASSERT_TRUE(content::Texture(At("detail.bmp"), 8, 8, [](int, int) { return content::Rgba{90, 70, 50, 255}; }));
    ASSERT_TRUE(content::Texture(At("pine.tga"), 16, 32, [](int, int) { return content::Rgba{0, 220, 0, 255}; }));
    // The broken texture is all zero alpha, so once the tree breaks, only the falling quad can put
    // green in the middle pixel.
    ASSERT_TRUE(content::Texture(At("pine_broken.tga"), 16, 32, [](int, int) { return content::Rgba{0, 0, 0, 0}; }));
    ASSERT_TRUE(content::PlacementMap(At("trees.bmp"), 33, 33, {{16, 16, {0, 200, 0}}}));
    std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
    content::ModelBuilder trunk;
    trunk.AddBox("trunk", {1, 6, 1});
    trunk.AddBody("trunk", 0.0f);
    // Saved under the level's tree box model name, so placed trees take this 1 by 6 by 1 trunk
    // with mass 0.
    ASSERT_TRUE(trunk.Save(At(qwLevel::kTreeBoxModel)));
    content::ModelBuilder machine;
    machine.AddBox("body_sim", {2, 2, 4});
    machine.AddBody("body_sim", 100.0f);
    ASSERT_TRUE(machine.Save(At("Machine.qmf")));
    bftest::TestKindConfig config;
    config.model = "Machine.qmf";
    config.wheels = 0;
    // The machine is registered as a kind with no wheels and a single 100 kg box body.
    bftest::RegisterTestKind(kMachine, config);

    level = std::make_shared<qwLevel>();
    ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 0, 3, ""));
    levels->SetLevel(level.get(), false);
    levels->SetGameWindow(&hud);
    ASSERT_TRUE(level->SetTreePlacementBitmap("trees.bmp"));
    level->AssignTreeToColor("pine.tga", 0, 200, 0, 10, 10, 1, 1);
    level->PlaceTrees();
    // Exactly one tree must come from the one dot, since the checks below index tree 0.
    ASSERT_EQ(trees->GetTrees().size(), 1u);
    qwVehicle* vehicle = levels->AddVehicle(kMachine, 50, 50, {});
    ASSERT_NE(vehicle, nullptr);
    vehicle->FindBody("body_sim")->GetRigidBody()->SetLinearVelocity({0, 0, 30});
    level->SetShown(true);

    // Looking along +z at the middle of the tree's upper half, from 8 m in front of it.
    const TreeManager::Tree& tree = *trees->GetTrees()[0];
    const qwVector3 at = tree.position + qwVector3(0, 0.8f, 0);
    qwGraphicsManager::SetClearColor(0xFF204060u);
    // Without a camera the view and projection set next are the ones the frame is drawn with.
    manager->SetCamera(nullptr, false);
    gfx::Device* device = manager->GetDevice();
    device->SetTransform(gfx::ts::View, math::LookAtLH(at - qwVector3(0, 0, 8), at, {0, 1, 0}));
    // A 45 degree field of view at the 800 by 600 aspect ratio.
    device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    EXPECT_TRUE(Green(PixelRgb(RenderFrame(), kWidth / 2, kHeight / 2))) << "the standing tree";

    kit::Primitive* chassis = vehicle->FindBody("body_sim")->GetRigidBody()->GetPrimitives()[0].get();
    // The machine's chassis and the tree's trunk box become the two sides of a hand-made collision
    // at impact speed 5.
    kit::Primitive* box = tree.box->GetFirstBody()->GetRigidBody()->GetPrimitives()[0].get();
    CollisionEvent event;
    event.impactSpeed = 5;
    event.primitiveA = chassis;
    event.primitiveB = box;
    // Tree index 0 is the tree just placed; the hit must be accepted and must leave a falling quad
    // behind.
    ASSERT_TRUE(trees->OnTreeHit(0, event));
    ASSERT_NE(tree.fallingQuad, nullptr);
    std::vector<std::uint8_t> frame = RenderFrame();
    EXPECT_TRUE(Green(PixelRgb(frame, kWidth / 2, kHeight / 2))) << "the quad stands where the tree stood";

    // Four updates of 0.125 s give the quad half a second to fall, after which the middle pixel
    // should show the background or terrain.
    for (int n = 0; n < 4; ++n)
        levels->Update(0.125f);
    frame = RenderFrame();
    const auto rgb = PixelRgb(frame, kWidth / 2, kHeight / 2);
    EXPECT_FALSE(Green(rgb)) << rgb[0] << " " << rgb[1] << " " << rgb[2] << ": it lies on the ground by now";
}

} // namespace

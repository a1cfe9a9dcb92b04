// The arrows on the headless OpenGL device: the HUD arrow draws over whatever stands nearer than it,
// a help arrow stands in the world and hides behind it.

#include <gtest/gtest.h>

#include <memory>

#include "physics/Physics.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qwCamera.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/support/TempDir.h"
#include "tests/world/WorldGlTest.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/sky/qwArrow.h"

namespace {

// Colours as a model stores them, red in the lowest byte.
constexpr std::uint32_t kRed = 0xFF1E1EE6u, kBlue = 0xFFE61E1Eu;

class ArrowGl : public bftest::WorldGlTest
{
protected:
    std::string At(const std::string& name) const { return (dir.Path() / name).string(); }

    // The level's update (which puts the wall's picture on its body), then the scene's and a draw.
    std::vector<std::uint8_t> Frame()
    {
        levels->Update(0.01f);
        return RenderFrame();
    }

    static bool Red(const std::array<int, 3>& rgb) { return rgb[0] > 120 && rgb[1] < 80 && rgb[2] < 80; }
    static bool Blue(const std::array<int, 3>& rgb) { return rgb[2] > 120 && rgb[0] < 80 && rgb[1] < 80; }
};

TEST_F(ArrowGl, TheHudArrowDrawsOverANearerWallAndAHelpArrowHidesBehindIt)
{
    qw::DiagnosticsCapture quiet;
    std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
    content::ModelBuilder arrow;
    arrow.SetOwnMaterial(arrow.AddFacetedBox("arrow_shaft", {0.3f, 0.3f, 1.0f}), kRed);
    ASSERT_TRUE(arrow.Save(At("Resources/Levels/Models/arrow.qmf")));
    content::ModelBuilder wall;
    wall.AddBoxBody("wall", {20, 20, 0.2f}, {.mass = 0.0f, .colour = kBlue});
    ASSERT_TRUE(wall.Save(At("Wall.qmf")));

    level = std::make_shared<qwLevel>();
    levels->SetLevel(level.get(), false);
    // Looking along +z from 10 m up, a wall 1.5 m ahead filling the view: nearer than the HUD arrow.
    const qwVector3 eye(0, 10, 0);
    ASSERT_NE(level->CreatePhysicalObject("Wall.qmf", eye + qwVector3(0, 0, 1.5f), {}, 0, true), nullptr);
    level->SetShown(true);
    qwGraphicsManager::SetClearColor(0xFF000000u);
    manager->SetAmbientLight(1, 1, 1, 1);
    // A mode the camera only keeps: it stands where it is put.
    manager->SetCameraMode(9);
    qwCamera* camera = manager->GetCamera();
    camera->SetPosition(eye);
    camera->SetView(math::LookAtLH(eye, eye + qwVector3(0, 0, 1), {0, 1, 0}));

    // The arrow's place on the screen: the top centre, trunc(w / 2), trunc(h / 10).
    EXPECT_TRUE(Blue(PixelRgb(Frame(), 400, 60))) << "only the wall";
    level->SetHUDArrowTarget(0, 10, 100);
    const auto hud = PixelRgb(Frame(), 400, 60);
    EXPECT_TRUE(Red(hud)) << hud[0] << " " << hud[1] << " " << hud[2] << ": the HUD arrow over the wall";

    // A help arrow 3 m ahead stands behind the wall; 1 m ahead, in front of it.
    level->HideHUDArrow();
    level->SetHelpArrowPosition(1, 0, 10, 3, 0);
    EXPECT_TRUE(Blue(PixelRgb(Frame(), 400, 300))) << "hidden by the wall";
    level->SetHelpArrowPosition(1, 0, 10, 1, 0);
    const auto help = PixelRgb(Frame(), 400, 300);
    EXPECT_TRUE(Red(help)) << help[0] << " " << help[1] << " " << help[2] << ": in front of the wall";
}

} // namespace

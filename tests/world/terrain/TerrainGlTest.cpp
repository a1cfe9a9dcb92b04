// A lit terrain drawn on the headless OpenGL device: its colour map shows on the ground under a
// light from straight above, the sky keeps the clear colour, and dug ground shows its overlay.

#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/Device.h"
#include "render/frame/qwLight.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/GraphicsGlTest.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Size of the region read back from the device and of the bounds the projected centre must fall
// in; at three bytes a pixel the read-back holds 800 × 600 × 3 = 1,440,000 bytes.
constexpr int kWidth = 800, kHeight = 600;

// Adds to the GL fixture only the terrain each test builds; the manager, the temporary directory
// and the working directory used below come from the base.
class TerrainGl : public bftest::GraphicsGlTest
{
protected:
    void SetUp() override
    {
        // The base's mode of eight bits a channel keeps the colour map's tiles their colour.
        GraphicsGlTest::SetUp();
    }
    // Releases the reference each test takes with AddRef, skipping it when a test stopped before
    // creating the terrain, then resets the manager and the working directory ahead of the base's
    // own teardown.
    void TearDown() override
    {
        if (terrain)
            terrain->Release();
        manager.reset();
        cwd.reset();
        GraphicsGlTest::TearDown();
    }

    qwTerrain* terrain = nullptr;
};

TEST_F(TerrainGl, ColourMapShowsUnderALightFromAbove)
{
    using terrain_test::ColourBmp;
    // A constant height map gives flat ground, so the ground pixel depends only on the colour map,
    // the detail texture and the light.
    dir.Write("height.bmp", terrain_test::HeightMapBmp(33, 33, [](int, int) { return 128; }));
    // One colour over the whole map; its channels 0xC8, 0x78 and 0x28 are what the ground pixel is
    // checked against.
    dir.Write("colour.bmp", ColourBmp(64, 64, [](int, int) { return 0xC87828u; }));
    // Doubled in its stage, a mid-grey detail texture leaves the colour as it is.
    dir.Write("detail.bmp", ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    // The overlay is red so dug ground would stand out; nothing is dug in this test.
    dir.Write("overlay.bmp", ColourBmp(8, 8, [](int, int) { return 0xFF0000u; }));
    terrain = new qwTerrain();
    terrain->AddRef();
    ASSERT_TRUE(terrain->Build("height.bmp", 64, 10, 64, "colour.bmp", "detail.bmp", true, 3, "overlay.bmp"));

    auto* root = new qwScene();
    root->AddObject(terrain->Drawing().GetRender());
    // A light pointing along −y meets the flat ground head on, and with the ambient term at zero
    // the colour map's colour comes through at full strength.
    root->AddObject(new qwLight(3, {0, 0, 0}, {0, -1, 0}));
    manager->AddObject(root);
    manager->SetAmbientLight(0, 0, 0, 1);
    // The low three bytes are the red, green and blue the sky pixel is checked for: 0x20, 0x40 and
    // 0x60.
    qwGraphicsManager::SetClearColor(0xFF204060u);
    manager->SetCamera(nullptr, false);
    gfx::Device* device = manager->GetDevice();
    // The eye stands 30 m up and 44 m back along z from the middle of the ground, looking down at
    // the ground height there, so the centre lands inside the frame and the top rows show sky.
    const qwVector3 eye(32, 30, -12), centre(32, terrain->GetHeight(32, 32), 32);
    device->SetTransform(gfx::ts::View, math::LookAtLH(eye, centre, {0, 1, 0}));
    // 0.785398 rad is a 45° field of view, and 4/3 matches the 800 × 600 frame.
    device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));

    manager->UpdateScene(0.01f);
    ASSERT_EQ(manager->Render(), gfx::Ok);
    std::vector<std::uint8_t> frame;
    ASSERT_EQ(device->ReadBackBuffer({0, 0, kWidth, kHeight}, frame), gfx::Ok);
    ASSERT_EQ(frame.size(), std::size_t(kWidth * kHeight * 3));

    qwVector3 screen;
    ASSERT_TRUE(manager->ProjectToScreen(screen, centre, false));
    // Checked first so the pixel read below, at the truncated coordinates, lies within the frame.
    ASSERT_TRUE(screen.x >= 0 && screen.y >= 0 && screen.x < kWidth && screen.y < kHeight)
        << screen.x << "," << screen.y;
    const auto ground = PixelRgb(frame, int(screen.x), int(screen.y));
    // A tolerance of 3 a channel allows small differences in the lit result.
    EXPECT_NEAR(ground[0], 0xC8, 3);
    EXPECT_NEAR(ground[1], 0x78, 3);
    EXPECT_NEAR(ground[2], 0x28, 3);
    // Above the horizon: the clear colour.
    const auto sky = PixelRgb(frame, kWidth / 2, 2);
    EXPECT_EQ(sky[0], 0x20);
    EXPECT_EQ(sky[1], 0x40);
    EXPECT_EQ(sky[2], 0x60);
}

TEST_F(TerrainGl, DugGroundShowsTheOverlayAndNothingElseChanges)
{
    using terrain_test::ColourBmp;
    // Flat again but 65 × 65, with green ground, so the red overlay shows as a rise in red and a
    // fall in green.
    dir.Write("height.bmp", terrain_test::HeightMapBmp(65, 65, [](int, int) { return 128; }));
    dir.Write("colour.bmp", ColourBmp(64, 64, [](int, int) { return 0x30A030u; }));
    dir.Write("detail.bmp", ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    dir.Write("overlay.bmp", ColourBmp(8, 8, [](int, int) { return 0xFF0000u; }));
    terrain = new qwTerrain();
    terrain->AddRef();
    ASSERT_TRUE(terrain->Build("height.bmp", 64, 10, 64, "colour.bmp", "detail.bmp", true, 3, "overlay.bmp"));

    auto* root = new qwScene();
    root->AddObject(terrain->Drawing().GetRender());
    root->AddObject(new qwLight(3, {0, 0, 0}, {0, -1, 0}));
    manager->AddObject(root);
    manager->SetAmbientLight(0, 0, 0, 1);
    qwGraphicsManager::SetClearColor(0xFF204060u);
    manager->SetCamera(nullptr, false);
    gfx::Device* device = manager->GetDevice();
    const qwVector3 eye(32, 40, -5), centre(32, terrain->GetHeight(32, 32), 32);
    device->SetTransform(gfx::ts::View, math::LookAtLH(eye, centre, {0, 1, 0}));
    device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    // Renders one frame and returns the read-back by value; EXPECT is used rather than ASSERT
    // because gtest's ASSERT macros only work in functions returning void.
    auto frame = [&] {
        manager->UpdateScene(0.01f);
        EXPECT_EQ(manager->Render(), gfx::Ok);
        std::vector<std::uint8_t> pixels;
        EXPECT_EQ(device->ReadBackBuffer({0, 0, kWidth, kHeight}, pixels), gfx::Ok);
        return pixels;
    };
    // Projects the ground point at (x, z) at its current height; both frames are sampled after
    // digging, so the frame from before is read where the dug ground now projects.
    auto pixelAt = [&](const std::vector<std::uint8_t>& pixels, float x, float z) {
        qwVector3 screen;
        EXPECT_TRUE(manager->ProjectToScreen(screen, {x, terrain->GetHeight(x, z), z}, false));
        return PixelRgb(pixels, int(screen.x), int(screen.y));
    };
    const std::vector<std::uint8_t> before = frame();
    // Worked ground in one quad, untouched ground in another.
    for (int n = 0; n < 10; ++n)
        for (float x : {20.5f, 21.5f, 22.5f})
            terrain->Dig(x, 0, 20.5f, 0.01f);
    // Rendered after thirty digs, ten passes over x = 20.5, 21.5 and 22.5 at z = 20.5.
    const std::vector<std::uint8_t> after = frame();
    const auto dugBefore = pixelAt(before, 21.5f, 20.5f), dugAfter = pixelAt(after, 21.5f, 20.5f);
    // Red must rise by more than 60 and green must fall, the red overlay showing over the 0x30A030
    // ground.
    EXPECT_GT(int(dugAfter[0]) - int(dugBefore[0]), 60);
    EXPECT_LT(dugAfter[1], dugBefore[1]);
    // (48, 48) lies far from the dug points, and comparing the whole RGB arrays requires its pixel
    // to stay exactly the same.
    const auto plainBefore = pixelAt(before, 48.0f, 48.0f), plainAfter = pixelAt(after, 48.0f, 48.0f);
    EXPECT_EQ(plainAfter, plainBefore);
}

} // namespace

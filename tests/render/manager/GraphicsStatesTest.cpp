// State caches, lights, fog, frustum, screen/world conversions and screenshots, on the null
// device's call log.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "GraphicsTestHelpers.h"
#include "platform/gfx/null/NullDevice.h"
#include "render/images/qwBmpWriter.h"
#include "render/scene/qwCamera.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"

namespace {

using bftest::NullGraphicsTest;
using gfx::Op;
using gfx::null::NamedProfile;
using StrLines = std::vector<std::string>;

class GraphicsCaches : public NullGraphicsTest
{
};

// Only a change of value reaches the device: 0 then 1 are sent, the repeated 1 is not.
TEST_F(GraphicsCaches, RepeatedRenderStatesStayOffTheDevice)
{
    ASSERT_TRUE(Start());
    ClearLog();
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 1));
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 1));
    EXPECT_EQ(Lines(Op::SetRenderState), (StrLines{"SetRenderState 14 0", "SetRenderState 14 1"}));

    // After the reset the cache again holds 1, the start value also seen in the no-device test, so
    // setting 1 sends nothing and only the change to 0 is logged.
    ASSERT_EQ(manager->ResetDevice(), gfx::Ok);
    ClearLog();
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 1));
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    EXPECT_EQ(Lines(Op::SetRenderState), StrLines{"SetRenderState 14 0"});
}

TEST_F(GraphicsCaches, UncachedNumbersAreSentEveryTime)
{
    ASSERT_TRUE(Start());
    ClearLog();
    for (int i = 0; i < 2; ++i) {
        // Render state 180, the all-ones number and stage 4 are sent on both passes and never
        // cached, giving four render-state lines and two stage-state lines.
        manager->SetRenderState(180, 5);
        manager->SetRenderState(static_cast<std::uint32_t>(-1), 5);
        manager->SetTextureStageState(4, gfx::tss::ColorOp, 1);
    }
    EXPECT_EQ(Lines(Op::SetRenderState).size(), 4u);
    EXPECT_EQ(Lines(Op::SetTextureStageState).size(), 2u);
}

TEST_F(GraphicsCaches, StageStatesAreCachedPerStage)
{
    ASSERT_TRUE(Start());
    ClearLog();
    // Modulate is stage 0's start value, so this call sends nothing; stage 1 is sent once and its
    // repeat is dropped.
    EXPECT_TRUE(manager->SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::Modulate)); // start value
    EXPECT_TRUE(manager->SetTextureStageState(1, gfx::tss::ColorOp, gfx::top::Modulate));
    EXPECT_TRUE(manager->SetTextureStageState(1, gfx::tss::ColorOp, gfx::top::Modulate));
    EXPECT_EQ(Lines(Op::SetTextureStageState), StrLines{"SetTextureStageState 1 1 4"});
}

TEST_F(GraphicsCaches, TexturesAreCachedPerStageAndForgottenOnReset)
{
    ASSERT_TRUE(Start());
    gfx::Texture* t = nullptr;
    ASSERT_EQ(Device()->CreateTexture(8, 8, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, &t), gfx::Ok);
    // The device numbers every resource it makes; the manager's own buffers come first.
    const std::string created = Lines(Op::CreateTexture).back();
    // The texture's number is the last word of the newest CreateTexture line.
    const std::string tex = created.substr(created.rfind(' ') + 1);
    ClearLog();
    manager->SetTexture(0, t);
    manager->SetTexture(0, t);
    manager->SetTexture(1, t);
    // The reset empties stages 0 to 3 and forgets the cache, so the next SetTexture on stage 0 is
    // sent again, as is the one after OnTextureDestroyed drops the cached pointer.
    ASSERT_EQ(manager->ResetDevice(), gfx::Ok);
    manager->SetTexture(0, t);
    manager->OnTextureDestroyed(t);
    manager->SetTexture(0, t);
    // Before the reset the stages are emptied, so the device holds no texture across it.
    EXPECT_EQ(Lines(Op::SetTexture),
              (StrLines{"SetTexture 0 " + tex, "SetTexture 1 " + tex, "SetTexture 0 -", "SetTexture 1 -",
                        "SetTexture 2 -", "SetTexture 3 -", "SetTexture 0 " + tex, "SetTexture 0 " + tex}));
    // The stage is emptied before the test's own reference is released.
    manager->SetTexture(0, nullptr);
    t->Release();
}

TEST_F(GraphicsCaches, NoDeviceSendsNothingAndCachesNothing)
{
    // The profile is installed directly instead of through Start, so the manager exists without a
    // device.
    gfx::null::Install(gfx::null::DefaultProfile());
    manager = std::make_unique<qwGraphicsManager>();
    // Without a device a change fails and is not cached (still 1), while setting the value already
    // cached reports success without sending anything.
    EXPECT_FALSE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::ZWriteEnable), 1u);
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 1)); // already current
    ASSERT_TRUE(manager->Initialize(&window, nullptr, nullptr, false));
    ClearLog();
    EXPECT_TRUE(manager->SetRenderState(gfx::rs::ZWriteEnable, 0));
    EXPECT_EQ(Lines(Op::SetRenderState), StrLines{"SetRenderState 14 0"});
}

TEST_F(GraphicsCaches, RefusedValueIsSentAgain)
{
    ASSERT_TRUE(Start());
    Device()->GetTestControl()->RefuseRenderState(gfx::rs::FillMode, true);
    ClearLog();
    // The device refuses FillMode, so each call fails, is sent again on the next try, and the
    // cache keeps Solid.
    EXPECT_FALSE(manager->SetRenderState(gfx::rs::FillMode, gfx::fill::Wireframe));
    EXPECT_FALSE(manager->SetRenderState(gfx::rs::FillMode, gfx::fill::Wireframe));
    EXPECT_EQ(Lines(Op::SetRenderState).size(), 2u);
    EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::FillMode), gfx::fill::Solid);
}

TEST_F(GraphicsCaches, StartUpStatesAndAmbient)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::Lighting), 0u);
    EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::LocalViewer), 0u);
    EXPECT_EQ(manager->GetCachedRenderState(gfx::rs::Ambient), 0xFF262626u);
    // 0.15 * 255 = 38.25 rounds down to 38 = 0x26 per colour channel, with alpha 1 giving 0xFF.
    EXPECT_EQ(qwGraphicsManager::PackColor(0.15f, 0.15f, 0.15f, 1.0f), 0xFF262626u);
    // Channels are clamped: red 2 gives 0xFF, green -1 and blue NaN give 0, and alpha 0.5 gives
    // 0x80.
    EXPECT_EQ(qwGraphicsManager::PackColor(2.0f, -1.0f, NAN, 0.5f), 0x80FF0000u);
    ClearLog();
    manager->SetAmbientLight(1.0f, 0.0f, 0.0f, 1.0f);
    // Opaque red packs to 0xFFFF0000, logged in decimal as 4294901760.
    EXPECT_EQ(Lines(Op::SetRenderState), StrLines{"SetRenderState 139 4294901760"});
}

class GraphicsLights : public NullGraphicsTest
{
};

TEST_F(GraphicsLights, OnlyTheMaximumIsSetAndTheRestDisabled)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(manager->GetMaxActiveLights(), 8u);
    std::vector<bftest::TestLight> lights(10);
    for (auto& l : lights)
        manager->AddLight(&l);
    ClearLog();
    // Of ten lights only the first eight, the device maximum, are set and enabled.
    manager->ApplyLights();
    StrLines expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back("LightEnable " + std::to_string(i) + " 1");
    EXPECT_EQ(Lines(Op::LightEnable), expected);
    EXPECT_EQ(Lines(Op::SetLight).size(), 8u);

    manager->ClearLights();
    for (int i = 0; i < 3; ++i)
        manager->AddLight(&lights[i]);
    ClearLog();
    manager->ApplyLights();
    // With three lights, slots 3 to 7 are disabled explicitly, so lights from the earlier call do
    // not stay on.
    expected = {"LightEnable 0 1", "LightEnable 1 1", "LightEnable 2 1", "LightEnable 3 0",
                "LightEnable 4 0", "LightEnable 5 0", "LightEnable 6 0", "LightEnable 7 0"};
    EXPECT_EQ(Lines(Op::LightEnable), expected);
}

TEST_F(GraphicsLights, UnlimitedLightsCountAsSixtyFour)
{
    ASSERT_TRUE(Start(NamedProfile::UnlimitedLights));
    // A profile reporting unlimited lights is capped at 64.
    EXPECT_EQ(manager->GetMaxActiveLights(), 64u);
}

TEST_F(GraphicsLights, FogSendsItsStatesOnce)
{
    ASSERT_TRUE(Start());
    manager->SetNearFar(0.25f, 2000.0f);
    ClearLog();
    manager->SetFog(true);
    manager->SetFog(true);
    // Fog start follows the near plane (0.25), but fog end is logged as 10000 rather than the far
    // plane 2000; the second SetFog(true) adds nothing.
    const StrLines expected = {
        "SetRenderState 28 1",
        "SetRenderState 34 " + std::to_string(0xFFFFFFFFu),
        "SetRenderState 36 " + std::to_string(gfx::FloatBits(0.25f)),
        "SetRenderState 37 " + std::to_string(gfx::FloatBits(10000.0f)),
        "SetRenderState 38 0",
        "SetRenderState 35 0",
        "SetRenderState 140 3",
        "SetRenderState 48 0",
    };
    EXPECT_EQ(Lines(Op::SetRenderState), expected);
    ClearLog();
    manager->SetFog(false);
    // Turning fog off sends only the enable state.
    EXPECT_EQ(Lines(Op::SetRenderState), StrLines{"SetRenderState 28 0"});
}

class GraphicsFrustum : public NullGraphicsTest
{
};

TEST_F(GraphicsFrustum, IdentityPlanes)
{
    ASSERT_TRUE(Start());
    Device()->SetTransform(gfx::ts::Projection, math::Identity());
    Device()->SetTransform(gfx::ts::View, math::Identity());
    manager->ComputeFrustumPlanes();
    float d = 123.0f;
    // With identity matrices a sphere at x=3 of radius 2 only touches a plane and is rejected,
    // while radius 2.5 reaches past it.
    EXPECT_FALSE(manager->IsSphereVisible(3, 0, 0, 2, &d));
    EXPECT_TRUE(manager->IsSphereVisible(3, 0, 0, 2.5f, &d));
    d = 123.0f;
    EXPECT_TRUE(manager->IsSphereVisible(300, 0, 0, 0, &d));
    // In this case the distance out-parameter is left untouched.
    EXPECT_EQ(d, 123.0f);
    EXPECT_TRUE(manager->IsPointVisible(0, 0, 0));
    // A point exactly on a plane counts as outside.
    EXPECT_FALSE(manager->IsPointVisible(1, 0, 0)); // on the plane: strict
}

TEST_F(GraphicsFrustum, DistanceFromTheSixthPlane)
{
    ASSERT_TRUE(Start());
    Device()->SetTransform(gfx::ts::View, math::Identity());
    manager->ComputeFrustumPlanes(); // the projection from start-up
    float d = 0.0f;
    EXPECT_TRUE(manager->IsSphereVisible(0, 0, 10, 1, &d));
    // The distance reported is the centre's distance from the sixth plane, just under 10 for a
    // centre at z=10 under the start-up projection.
    EXPECT_NEAR(d, 9.87499f, 1e-4f);
}

TEST_F(GraphicsFrustum, CentreFormAnswersAsTheCoordinateForm)
{
    ASSERT_TRUE(Start());
    Device()->SetTransform(gfx::ts::View, math::Identity());
    manager->ComputeFrustumPlanes();
    float d = 0.0f;
    // The vector overload must give the same answers and distance as the coordinate one.
    EXPECT_TRUE(manager->IsSphereVisible(qwVector3{0, 0, 10}, 1, &d));
    EXPECT_NEAR(d, 9.87499f, 1e-4f);
    EXPECT_FALSE(manager->IsSphereVisible(qwVector3{0, 0, -10}, 1));
}

TEST_F(GraphicsFrustum, RotationOnlySetIgnoresTranslation)
{
    ASSERT_TRUE(Start());
    Device()->SetTransform(gfx::ts::View, math::Translation(0, 0, -1000));
    manager->ComputeFrustumPlanes();
    // The -1000 translation puts the sphere behind the camera in set A; set B, built without
    // translation, still sees it until A is chosen again.
    EXPECT_FALSE(manager->IsSphereVisible(0, 0, 10, 1)); // behind the camera once it moved
    manager->UseFrustumPlanesB();
    EXPECT_TRUE(manager->IsSphereVisible(0, 0, 10, 1));
    manager->UseFrustumPlanesA();
    EXPECT_FALSE(manager->IsSphereVisible(0, 0, 10, 1));
}

TEST_F(GraphicsFrustum, ScreenAndWorld)
{
    ASSERT_TRUE(Start());
    qwVector3 p;
    ASSERT_TRUE(manager->ProjectToScreen(p, {0, 0, 10}, false));
    EXPECT_NEAR(p.x, 400.0f, 1e-3f);
    EXPECT_NEAR(p.y, 300.0f, 1e-3f);
    qwVector3 back;
    ASSERT_TRUE(manager->UnprojectPoint(back, p, false));
    EXPECT_NEAR(back.z, 10.0f, 1e-2f);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(manager->GetViewportSize(w, h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);

    qwVector3 origin, direction;
    // The ray through the centre of the 800x600 screen starts at the start-up camera position (y
    // 60, z -100) and points along +z.
    ASSERT_TRUE(manager->ScreenToWorldRay(400, 300, origin, direction));
    EXPECT_NEAR(origin.y, 60.0f, 1e-4f);
    EXPECT_NEAR(origin.z, -100.0f, 1e-4f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-4f);
    EXPECT_NEAR(direction.y, 0.0f, 1e-4f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-4f);
    // Without a camera no ray can be built, so the call fails.
    manager->SetCamera(nullptr, false);
    EXPECT_FALSE(manager->ScreenToWorldRay(400, 300, origin, direction));
}

TEST(GraphicsCamera, ProjectionFollowsNearFarAndFieldOfView)
{
    qwGraphicsManager m;
    qwCamera* camera = m.GetCamera();
    ASSERT_NE(camera, nullptr);
    // The flag is cleared first so the next check proves SetNearFar set it.
    camera->ClearProjectionChanged();
    m.SetNearFar(1.0f, 101.0f);
    EXPECT_TRUE(camera->ProjectionChanged());
    // Near 1 and far 101 give far/(far-near) = 101/100 and -near*far/(far-near) = -1.01.
    EXPECT_FLOAT_EQ(camera->GetProjection().m[2][2], 101.0f / 100.0f);
    EXPECT_FLOAT_EQ(camera->GetProjection().m[3][2], -1.01f);
    m.SetCameraFOV(std::numbers::pi_v<float> / 2.0f);
    // A 90 degree field of view gives a vertical scale of cot(45 degrees) = 1, and the horizontal
    // one is divided by the 800/600 aspect, giving 0.75.
    EXPECT_FLOAT_EQ(camera->GetProjection().m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(camera->GetProjection().m[0][0], 0.75f);
}

class GraphicsScreenshots : public NullGraphicsTest
{
};

TEST(GraphicsScreenshotNames, FirstFreeNameWhateverTheCase)
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    dir.Write("screenshots/screenshot.bmp", "x");
    dir.Write("screenshots/Screenshot_1.bmp", "x");
    // Existing names match without regard to case, so screenshot and Screenshot_1 are both taken
    // and _2 comes next, in the case the caller gave.
    EXPECT_EQ(qwGraphicsManager::NextScreenshotName("ScreenShots\\screenshot"), "ScreenShots\\screenshot_2.bmp");
    bftest::TempDir other;
    bftest::ScopedCurrentDir cwd2(other.Path());
    other.Write("ScreenShots/screenshot_1.bmp", "x");
    // The first free name is used even when a higher number exists: with only _1 present the bare
    // name is returned.
    EXPECT_EQ(qwGraphicsManager::NextScreenshotName("ScreenShots\\screenshot"), "ScreenShots\\screenshot.bmp");
}

std::uint32_t Read32(const std::string& s, std::size_t at)
{
    // The bytes are read little-endian; the top byte is widened to 32 bits before its 24-bit shift
    // so it cannot move into the sign bit of an int.
    return static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8 |
           static_cast<std::uint8_t>(s[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24;
}

TEST_F(GraphicsScreenshots, OddWidthFileLayout)
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    dir.MakeDir("ScreenShots");
    qwGraphicsManager::Settings s;
    s.FSDisplayWidth = 801;
    ASSERT_TRUE(Start(NamedProfile::Default, s));
    Device()->Clear(0, nullptr, gfx::clear::Target, 0xFF333333u, 1.0f, 0);
    ASSERT_TRUE(manager->SaveScreenshot(&window, "ScreenShots\\screenshot"));
    const std::string f = bftest::ReadFileText(dir.Path() / "ScreenShots/screenshot.bmp");
    // 801 pixels at 3 bytes make 2403 bytes, padded to 2404 per row: 54 + 2404*600 = 1,442,454.
    ASSERT_EQ(f.size(), 1442454u);
    EXPECT_EQ(f.substr(0, 2), "BM");
    // File size, reserved, pixel offset 54, info header size 40, width 801 and a positive height
    // 600 for bottom-up rows.
    const std::uint32_t header[] = {1442454, 0, 54, 40, 801, 600};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Read32(f, 2 + 4 * i), header[i]) << i;
    EXPECT_EQ(Read32(f, 26), 1u | 24u << 16); // planes, bits
    EXPECT_EQ(Read32(f, 30), 0u);
    EXPECT_EQ(Read32(f, 34), 2404u * 600u);
    // Horizontal and vertical resolution and both colour counts must be zero.
    for (std::size_t i = 38; i < 54; i += 4)
        EXPECT_EQ(Read32(f, i), 0u);
    for (std::size_t row = 0; row < 600; ++row) {
        const std::size_t at = 54 + row * 2404;
        // The 2403 pixel bytes of each row are all 0x33 from the clear, and the single pad byte
        // after them is zero.
        ASSERT_EQ(f.find_first_not_of('\x33', at), at + 2403) << row;
        ASSERT_EQ(f[at + 2403], '\0');
    }
    // The name is taken now, so a second save goes to screenshot_1.
    ASSERT_TRUE(manager->SaveScreenshot(&window, "ScreenShots\\screenshot"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "ScreenShots/screenshot_1.bmp"));
}

TEST_F(GraphicsScreenshots, NothingWrittenWithoutFolderOrName)
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    ASSERT_TRUE(Start());
    EXPECT_FALSE(manager->SaveScreenshot(&window, "ScreenShots\\screenshot"));
    EXPECT_FALSE(manager->SaveScreenshot(&window, ""));
    dir.MakeDir("ScreenShots");
    {
        // A forced write failure must make the save fail without leaving a partial file behind.
        bftest::ScopedWriteFailure fail(1);
        EXPECT_FALSE(manager->SaveScreenshot(&window, "ScreenShots\\screenshot"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() / "ScreenShots"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    // Only the ScreenShots folder made by the test may exist in the directory.
    EXPECT_EQ(entries, 1u);
}

TEST(BmpEncoder, RowsBottomUpAndBadBuffers)
{
    // 2x2: top row red, blue; bottom row green, white.
    const std::vector<std::uint8_t> px = {0, 0, 255, 255, 0, 0, 0, 255, 0, 255, 255, 255};
    const auto bmp = qw::EncodeBmp24(2, 2, px);
    // Each 6-byte row is padded to 8, giving 54 + 16 bytes.
    ASSERT_EQ(bmp.size(), 54u + 16u);
    const std::vector<std::uint8_t> rows(bmp.begin() + 54, bmp.end());
    // The bottom row (green, white) comes first, then the top row (red, blue), each followed by
    // two zero pad bytes.
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{0, 255, 0, 255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0}));
    // Eleven bytes are too few for 2x2 pixels at 3 bytes each, a zero width is refused, and sizes
    // whose byte count overflows give an empty result.
    EXPECT_TRUE(qw::EncodeBmp24(2, 2, std::vector<std::uint8_t>(11)).empty());
    EXPECT_TRUE(qw::EncodeBmp24(0, 2, px).empty());
    EXPECT_TRUE(qw::EncodeBmp24(0x7FFFFFFF, 0x7FFFFFFF, px).empty());
}

} // namespace

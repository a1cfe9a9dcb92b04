// A scoop's load mound on the headless OpenGL device: the lump a level hangs under a scoop's node,
// textured with the ground's dirt, shows over the scoop's floor once loaded, and is gone again when
// the load has been poured out and the morph to empty has run.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "physics/Physics.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/frame/qwMaterial.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/world/WorldGlTest.h"
#include "tests/support/world/WorldRecorder.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/dirt/DirtLump.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

class DirtLumpGl : public bftest::WorldGlTest
{
protected:
    void ReleaseSceneObjects() override
    {
        if (lump)
            lump->Detach();
        if (node)
            node->Release();
    }

    // The scene's update (which runs the mound's morph) and a frame looking straight down onto the
    // point from the height above it (up onto it from below for a negative height).
    std::vector<std::uint8_t> FrameFromAbove(const qwVector3& at, float height)
    {
        manager->SetCamera(nullptr, false);
        gfx::Device* device = manager->GetDevice();
        device->SetTransform(gfx::ts::View, math::LookAtLH(at + qwVector3(0, height, 0), at, {0, 0, 1}));
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.1f, 500.0f));
        return RenderFrame();
    }

    // The ground's dirt is orange; the floor under the mound and the clear colour are blue.
    static bool Dirt(const std::array<int, 3>& rgb) { return rgb[0] > 120 && rgb[1] > 50 && rgb[2] < 60; }

    qw3DObject* node = nullptr;
    ScooperLoadMesh* lump = nullptr;
};

TEST_F(DirtLumpGl, TheMoundShowsWhenLoadedAndIsGoneWhenEmpty)
{
    qw::DiagnosticsCapture quiet;
    dir.Write("height.bmp", terrain_test::HeightMapBmp(33, 33, [](int, int) { return 0; }));
    dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x2040A0u; }));
    dir.Write("overlay.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0xE09020u; }));
    level = std::make_shared<qwLevel>();
    levels->SetLevel(level.get(), false);
    ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, "overlay.bmp"));
    level->SetShown(true);
    qwGraphicsManager::SetClearColor(0xFF204080u);
    manager->SetAmbientLight(1, 1, 1, 1);

    // A scoop's node 10 m over the ground, its load surface 1.5 x 1 m.
    const qwVector3 scoop(32, level->GetHeight(32, 32) + 10.0f, 32);
    node = new qw3DObject();
    node->Retain();
    node->SetPosition(scoop);
    level->AddToScene(node);
    const qwVector3 c0{-0.75f, 0, -0.5f}, c1{0.75f, 0, -0.5f}, c2{0.75f, 0, 0.5f}, c3{-0.75f, 0, 0.5f};
    ScooperSettings settings;
    settings.gridSpacing = 0.1f;
    settings.firstExtentEmpty = settings.firstExtentFull = 1.0f;
    settings.secondExtentEmpty = settings.secondExtentFull = 1.0f;
    settings.moundHeightEmpty = settings.moundHeightFull = 0.4f;
    lump = CreateDirtLump(*level, node, {c0, c0, c1, c1, c2, c2, c3, c3}, settings);
    ASSERT_NE(lump, nullptr);
    // Drawn with its material as made, back faces culled: the mound is seen from above only.
    auto* mound = dynamic_cast<DirtLump*>(lump);
    ASSERT_NE(mound, nullptr);
    ASSERT_EQ(mound->GetSubsetCount(), 1);
    EXPECT_TRUE(mound->GetSubset(0)->GetMaterial().cull);

    // Empty from the start: only the ground far below.
    auto empty = PixelRgb(FrameFromAbove(scoop, 3.0f), kWidth / 2, kHeight / 2);
    EXPECT_FALSE(Dirt(empty)) << empty[0] << " " << empty[1] << " " << empty[2] << ": nothing loaded";

    // Loaded: once the morph has run, the mound fills the middle of the picture with dirt.
    lump->SetFill(1.0f);
    for (int i = 0; i < 10; ++i)
        manager->UpdateScene(0.1f);
    std::vector<std::uint8_t> frame = FrameFromAbove(scoop, 3.0f);
    const auto loaded = PixelRgb(frame, kWidth / 2, kHeight / 2);
    EXPECT_TRUE(lump->IsShown());
    EXPECT_TRUE(Dirt(loaded)) << loaded[0] << " " << loaded[1] << " " << loaded[2] << ": the mound";
    // Its rim is the scoop's edge: well outside it, the ground still shows.
    const auto beside = PixelRgb(frame, kWidth / 2 + 350, kHeight / 2);
    EXPECT_FALSE(Dirt(beside)) << beside[0] << " " << beside[1] << " " << beside[2] << ": beside the scoop";
    // From under the scoop the mound's back faces show nothing: only the clear colour above.
    const auto under = PixelRgb(FrameFromAbove(scoop, -3.0f), kWidth / 2, kHeight / 2);
    EXPECT_EQ(under, (std::array<int, 3>{0x20, 0x40, 0x80})) << under[0] << " " << under[1] << " " << under[2];

    // Poured out: the mound sinks over the morph and is hidden at its end.
    lump->SetFill(0.0f);
    for (int i = 0; i < 10; ++i)
        manager->UpdateScene(0.1f);
    EXPECT_FALSE(lump->IsShown());
    const auto poured = PixelRgb(FrameFromAbove(scoop, 3.0f), kWidth / 2, kHeight / 2);
    EXPECT_FALSE(Dirt(poured)) << poured[0] << " " << poured[1] << " " << poured[2] << ": poured out";
    EXPECT_EQ(poured, empty);
}

} // namespace

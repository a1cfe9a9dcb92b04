// The sky box's faces, the cloud layers and their scrolling, the sun placed by the time of day with
// its light and ambient colour, the lens flares along the flare line and their fading, and the
// loading lines of the level's sky operations.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <regex>

#include "platform/gfx/Device.h"
#include "render/billboard/qwRotationOnlyBillboard.h"
#include "render/frame/qwLight.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwScene.h"
#include "services/base/qwDiagnostics.h"
#include "tests/world/sky/SkyFixture.h"
#include "world/sky/qwFlare.h"
#include "world/sky/qwSkyBox.h"
#include "world/sky/qwSun.h"

namespace {

using sky_test::SkyTest;

// Fed to the sky operations to check that each refuses non-finite numbers.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The level's object named "SkyBox" as a sky box, or null when there is none or it has another
// type.
qwSkyBox* SkyBoxOf(const qwLevel& level)
{
    return dynamic_cast<qwSkyBox*>(level.FindObject("SkyBox"));
}

// The level's object named "Sun" as a sun, or null when there is none or it has another type.
qwSun* SunOf(const qwLevel& level)
{
    return dynamic_cast<qwSun*>(level.FindObject("Sun"));
}

// ---- Sky box ----

TEST_F(SkyTest, SkyBoxFacesHoldTheirCornersTextureCoordinatesAndIndices)
{
    auto level = MakeLevel();
    // Four textures exist on disk; the top one does not.
    const std::string textures[5] = {WriteTexture("w.tga"), WriteTexture("n.tga"), WriteTexture("e.tga"),
                                     WriteTexture("s.tga"), "missing_top.tga"};
    level->AddSkybox(textures[0], textures[1], textures[2], textures[3], textures[4]);
    qwSkyBox* sky = SkyBoxOf(*level);
    ASSERT_NE(sky, nullptr);
    qwRotationOnlyMesh* box = sky->GetBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetSubsetCount(), 5);
    // Within the sky, the box draws first at -50, then the sun at -49, then the cloud layers at
    // -48.
    EXPECT_EQ(box->GetSortKey(), -50);
    EXPECT_TRUE(box->GetNoFog());

    // The box's corners: x and z at plus or minus 1000, y from -500 up to 1000. Corners 0-3 are
    // the bottom ring and 4-7 the top ring, in the same order.
    const float c[8][3] = {{-1000, -500, -1000}, {-1000, -500, 1000}, {1000, -500, 1000}, {1000, -500, -1000},
                           {-1000, 1000, -1000}, {-1000, 1000, 1000}, {1000, 1000, 1000}, {1000, 1000, -1000}};
    const struct
    {
        // Each side face lists its two bottom corners, then its two top ones, with v 1 at the
        // bottom. The top face uses corners 4, 7, 5, 6 with mirrored u and its own winding.
        int corners[4];
        float uv[4][2];
        std::vector<std::uint16_t> indices;
    } table[5] = {
        {{0, 1, 4, 5}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{1, 2, 5, 6}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{2, 3, 6, 7}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{3, 0, 7, 4}, {{0, 1}, {1, 1}, {0, 0}, {1, 0}}, {0, 2, 1, 1, 2, 3}},
        {{4, 7, 5, 6}, {{1, 1}, {0, 1}, {1, 0}, {0, 0}}, {0, 1, 2, 2, 1, 3}},
    };
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE("face " + std::to_string(f));
        qwMeshSubset& subset = *box->GetSubset(f);
        ASSERT_EQ(subset.GetVertexCount(), 4);
        const std::vector<float> v = Vertices(*box, subset);
        for (int i = 0; i < 4; ++i) {
            const float* corner = c[table[f].corners[i]];
            const float expected[5] = {corner[0], corner[1], corner[2], table[f].uv[i][0], table[f].uv[i][1]};
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(v[std::size_t(i * 5 + k)], expected[k]) << "vertex " << i << " value " << k;
        }
        EXPECT_EQ(Indices(subset), table[f].indices);
        const qwMaterial& m = subset.GetMaterial();
        EXPECT_FALSE(m.lighting);
        // Unlike the octagon, no face tests depth, so the box never hides anything.
        EXPECT_FALSE(m.depthTest);
        EXPECT_FALSE(m.depthWrite);
        // The missing top texture leaves its face untextured; the others have their one stage.
        EXPECT_EQ(m.GetStageCount(), f == 4 ? 0u : 1u);
        if (f < 4) {
            EXPECT_NE(m.GetTexture(0), nullptr);
        }
    }
}

TEST_F(SkyTest, ASecondSkyBoxReplacesTheFirstAndItsCloudsStayUnscrolled)
{
    auto level = MakeLevel();
    // None of these names is a written texture; a box is made anyway.
    level->AddSkybox("a", "b", "c", "d", "e");
    qwSkyBox* first = SkyBoxOf(*level);
    ASSERT_NE(first, nullptr);
    // The cloud layer belongs to the box that is current when it is added.
    level->AddCloudPlane(WriteTexture("clouds.tga"), 300, 0.5f);
    ASSERT_EQ(first->GetCloudPlanes().size(), 1u);
    qwCloudPlane* cloud = first->GetCloudPlanes()[0];
    // Baseline taken with the first box and its cloud layer both in the scene.
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    level->AddSkybox("a", "b", "c", "d", "e");
    EXPECT_EQ(CountNamed(*level, "SkyBox"), 1);
    qwSkyBox* second = SkyBoxOf(*level);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetCloudPlanes().empty());
    // The old box left the scene, its cloud layer stayed, the new box came.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene);
    // After the update, the cloud layer left with the old box keeps the same offset.
    const float offset = cloud->GetTextureOffset();
    level->Update(1.0f);
    EXPECT_EQ(cloud->GetTextureOffset(), offset);
}

// ---- Cloud layers ----

TEST_F(SkyTest, CloudLayerIsAnOpaqueSquareWithFadingStrips)
{
    auto level = MakeLevel();
    level->AddSkybox("a", "b", "c", "d", "e");
    level->AddCloudPlane(WriteTexture("clouds.tga"), 300, 0.5f);
    ASSERT_EQ(SkyBoxOf(*level)->GetCloudPlanes().size(), 1u);
    qwCloudPlane& cloud = *SkyBoxOf(*level)->GetCloudPlanes()[0];
    // Drawn after the box (-50) and the sun (-49).
    EXPECT_EQ(cloud.GetSortKey(), -48);
    ASSERT_EQ(cloud.GetSubsetCount(), 1);
    qwMeshSubset& subset = *cloud.GetSubset(0);
    // An inner square at plus or minus 850, plus two strips past it: vertices 4-5 reach out to z
    // 1275 and 6-7 out to z -1275.
    ASSERT_EQ(subset.GetVertexCount(), 8);
    const std::vector<float> v = Vertices(cloud, subset);
    const float xz[8][2] = {{-850, -850}, {850, -850}, {-850, 850},   {850, 850},
                            {-850, 1275}, {850, 1275}, {-850, -1275}, {850, -1275}};
    // Each strip is 425 long, a quarter of the square's 1700, so its v runs 0.25 past the square's
    // 0..1.
    const float uv[8][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1.25f}, {1, 1.25f}, {0, -0.25f}, {1, -0.25f}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE("vertex " + std::to_string(i));
        // Six floats per vertex: x, y, z, the packed colour, u and v.
        const float* p = &v[std::size_t(i * 6)];
        EXPECT_EQ(p[0], xz[i][0]);
        EXPECT_EQ(p[1], 300.0f);
        EXPECT_EQ(p[2], xz[i][1]);
        // The square is opaque white. The strips' far vertices keep white but have alpha 0, so the
        // layer fades out at its edges.
        EXPECT_EQ(Bits(p[3]), i < 4 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        EXPECT_EQ(p[4], uv[i][0]);
        EXPECT_EQ(p[5], uv[i][1]);
    }
    // Two triangles for the square, two for the +z strip (2, 3 to 4, 5) and two for the -z strip
    // (6, 7 to 0, 1).
    EXPECT_EQ(Indices(subset), (std::vector<std::uint16_t>{0, 3, 2, 0, 1, 3, 2, 5, 4, 3, 5, 2, 6, 1, 0, 7, 1, 6}));
    const qwMaterial& m = subset.GetMaterial();
    EXPECT_FALSE(m.lighting);
    EXPECT_TRUE(m.depthTest);
    EXPECT_FALSE(m.depthWrite);
    EXPECT_TRUE(m.blend);
    EXPECT_FALSE(m.sorted) << "a sorted layer would leave the rotation-only draw";
    EXPECT_EQ(m.GetStageCount(), 1u);
}

TEST_F(SkyTest, CloudsScrollAndWrapByTwoWithoutASeam)
{
    auto level = MakeLevel();
    level->AddSkybox("a", "b", "c", "d", "e");
    // The texture is never written; the layer is made and scrolls anyway.
    level->AddCloudPlane("clouds.tga", 300, 0.5f);
    qwCloudPlane& cloud = *SkyBoxOf(*level)->GetCloudPlanes()[0];
    constexpr float dt = 1.0f / 30.0f;
    int frames = 0;
    // Runs until the offset passes 2. The 1000-frame cap ends the loop if the layer never scrolls.
    while (cloud.GetTextureOffset() <= 2.0f && frames < 1000) {
        level->Update(dt);
        ++frames;
    }
    // 0.5 units a second pass 2 after about 4 s.
    EXPECT_NEAR(frames * dt, 4.0f, 2 * dt);
    const float o = cloud.GetTextureOffset();
    level->Update(dt);
    // The next update adds dt * 0.5 and then subtracts 2. For example, 2.0083 becomes 2.025 - 2 =
    // 0.025.
    EXPECT_NEAR(cloud.GetTextureOffset(), o - 2.0f + dt * 0.5f, 1e-5f);
    // The update wrote the offset it started from, before wrapping it.
    const std::vector<float> v = Vertices(cloud, *cloud.GetSubset(0));
    // Each vertex's v is the pre-update offset o plus its base v from the layer's shape (0, 0, 1,
    // 1, 1.25, 1.25, -0.25, -0.25).
    const float expected[8] = {o, o, o + 1, o + 1, o + 1.25f, o + 1.25f, o - 0.25f, o - 0.25f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(v[std::size_t(i * 6 + 5)], expected[i]) << "vertex " << i;
}

TEST_F(SkyTest, CloudLayersNeedDetailASkyBoxAndFiniteNumbers)
{
    auto level = MakeLevel();
    const std::size_t bare = level->Scene().Root()->GetObjectCount();
    // No sky box yet, so nothing enters the scene.
    level->AddCloudPlane("clouds.tga", 300, 0.5f);
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), bare);
    level->AddSkybox("a", "b", "c", "d", "e");
    qwSkyBox& sky = *SkyBoxOf(*level);
    // Detail 0 refuses the layer.
    recorder.graphicDetail = 0;
    level->AddCloudPlane("clouds.tga", 300, 0.5f);
    EXPECT_TRUE(sky.GetCloudPlanes().empty());
    recorder.graphicDetail = 1;
    // A NaN height and an infinite speed are both refused.
    level->AddCloudPlane("clouds.tga", kNaN, 0.5f);
    level->AddCloudPlane("clouds.tga", 300, kInf);
    EXPECT_TRUE(sky.GetCloudPlanes().empty());
    // After the refusals, a valid layer is still accepted.
    level->AddCloudPlane("clouds.tga", 300, 0.5f);
    EXPECT_EQ(sky.GetCloudPlanes().size(), 1u);
}

// ---- Sun ----

struct SunCase
{
    // The time of day, the billboard's expected position and the light's expected direction.
    float timeOfDay;
    qwVector3 position;
    qwVector3 direction;
};

class SunPlacement : public SkyTest, public ::testing::WithParamInterface<SunCase>
{
};

TEST_P(SunPlacement, TimeOfDayPlacesTheBillboardAndTheLight)
{
    const SunCase& c = GetParam();
    auto level = MakeLevel();
    // Scale 0.5 and the colour 0.25, 0.5, 0.75. The colour becomes the ambient checked at the end
    // of the test.
    level->AddSun(c.timeOfDay, WriteTexture("sun.tga"), 0.5f, 0.25f, 0.5f, 0.75f);
    qwSun* sun = SunOf(*level);
    ASSERT_NE(sun, nullptr);
    qwRotationOnlyBillboard* billboard = sun->GetBillboard();
    ASSERT_NE(billboard, nullptr);
    const qwVector3 p = billboard->GetPosition();
    EXPECT_NEAR(p.x, c.position.x, 1e-3f);
    EXPECT_NEAR(p.y, c.position.y, 1e-3f);
    EXPECT_NEAR(p.z, c.position.z, 1e-3f);
    ASSERT_NE(sun->GetLight(), nullptr);
    EXPECT_EQ(sun->GetLight()->GetParent(), billboard);
    EXPECT_EQ(sun->GetLight()->GetLightRecord().type, gfx::LightType::Directional);
    const gfx::Vector3& d = sun->GetLight()->GetLightRecord().direction;
    // The light points from the sun towards the origin, the negative of the position scaled to
    // length 1.
    EXPECT_NEAR(d.x, c.direction.x, 1e-5f);
    EXPECT_NEAR(d.y, c.direction.y, 1e-5f);
    EXPECT_NEAR(d.z, c.direction.z, 1e-5f);
    EXPECT_EQ(billboard->GetSortKey(), -49);
    EXPECT_FALSE(billboard->GetMaterial().depthTest);
    EXPECT_FALSE(billboard->GetMaterial().depthWrite);
    EXPECT_TRUE(billboard->GetNoFog());
    // Sized from the 8-pixel texture at scale 0.5.
    EXPECT_EQ(billboard->GetWidth(), 4.0f);
    std::uint32_t ambient = 0;
    ASSERT_EQ(Device()->GetRenderState(gfx::rs::Ambient, &ambient), gfx::Ok);
    // Each channel is scaled by 255 and rounded. 0.25 gives 63.75, rounded to 64 = 0x40; 0.5 gives
    // 127.5, rounded to 128 = 0x80; 0.75 gives 191.25, rounded to 191 = 0xBF; alpha is 0xFF.
    EXPECT_EQ(ambient, 0xFF4080BFu);
}

// The sun sits on a circle of radius 500 in the x-y plane at (500 sin 2pi t, -500 cos 2pi t, 0).
// So 0 is straight below, 0.5 overhead, and 1.0 brings it back to the same place as 0.
INSTANTIATE_TEST_SUITE_P(TimesOfDay, SunPlacement,
                         ::testing::Values(SunCase{0.0f, {0, -500, 0}, {0, 1, 0}},
                                           SunCase{0.25f, {500, 0, 0}, {-1, 0, 0}},
                                           SunCase{0.5f, {0, 500, 0}, {0, -1, 0}},
                                           SunCase{0.75f, {-500, 0, 0}, {1, 0, 0}},
                                           SunCase{1.0f, {0, -500, 0}, {0, 1, 0}}));

TEST_F(SkyTest, ASecondSunTakesTheOldFlaresOutOfTheScene)
{
    auto level = MakeLevel();
    // The level is shown and the camera is the device's own, so the frame at the end draws this
    // scene.
    level->SetShown(true);
    manager->SetCamera(nullptr, false);
    level->AddSun(0.5f, WriteTexture("sun.tga"), 1.0f, 1, 1, 1);
    // The first flare layer gives the sun its flare holder.
    level->AddLensFlareLayer(WriteTexture("flare.tga"), 2.0f, 3.0f);
    ASSERT_NE(SunOf(*level)->GetFlareHolder(), nullptr);
    const std::size_t inScene = level->Scene().Root()->GetObjectCount();
    level->AddSun(0.25f, "sun.tga", 1.0f, 1, 1, 1);
    EXPECT_EQ(CountNamed(*level, "Sun"), 1);
    EXPECT_EQ(SunOf(*level)->GetFlareHolder(), nullptr);
    // The old billboard and its holder went, the new billboard came.
    EXPECT_EQ(level->Scene().Root()->GetObjectCount(), inScene - 1);
    // A frame draws nothing that points at the freed billboard (checked under ASan).
    manager->UpdateScene(0.01f);
    // Render must still succeed after the second sun.
    EXPECT_EQ(manager->Render(), gfx::Ok);
}

// ---- Lens flares ----

class Flares : public SkyTest
{
protected:
    void SetUp() override
    {
        SkyTest::SetUp();
        level = MakeLevel();
        level->SetShown(true);
        manager->SetCamera(nullptr, false);
        // A 45-degree field of view at 4:3, the same one the flare line positions are projected
        // through.
        Device()->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
        // Overhead sun.
        level->AddSun(0.5f, WriteTexture("sun.tga"), 1.0f, 1, 1, 1);
        // Position 1 sits on the sun, 2 halfway to the centre, -1 mirrored through the centre, 0.5
        // twice as far out, and 0 is never shown.
        for (float p : {1.0f, 2.0f, -1.0f, 0.5f, 0.0f})
            level->AddLensFlareLayer(WriteTexture("flare.tga"), p, 3.0f);
    }
    void TearDown() override
    {
        level.reset();
        SkyTest::TearDown();
    }

    // The camera somewhere far from the origin looking along the direction; one frame.
    void FrameLookingAlong(const qwVector3& direction)
    {
        const qwVector3 eye(300, 40, -120);
        // Looking almost straight up or down, y would be parallel to the view, so z is used as up.
        const qwVector3 up = std::fabs(direction.y) > 0.99f ? qwVector3(0, 0, 1) : qwVector3(0, 1, 0);
        Device()->SetTransform(gfx::ts::View, math::LookAtLH(eye, eye + direction, up));
        manager->UpdateScene(0.01f);
        ASSERT_EQ(manager->Render(), gfx::Ok);
    }

    // Valid only while the level's sun has a flare holder, which the fixture's layers provide.
    qwFlareHolder& Holder() { return *SunOf(*level)->GetFlareHolder(); }

    std::shared_ptr<qwLevel> level;
};

TEST_F(Flares, LayersAreAThirdOfTheirSizeAndNeedDetailAndASun)
{
    const auto& layers = Holder().GetLayers();
    ASSERT_EQ(layers.size(), 5u);
    // A layer's scale is a third of the size it was given: 3 gives about 1.
    EXPECT_EQ(layers[0]->GetScale(), 3.0f * 0.33333334f);
    // Sorted at 60, after the sky's negative keys.
    EXPECT_EQ(Holder().GetSortKey(), 60);
    EXPECT_EQ(Holder().GetSun(), SunOf(*level)->GetBillboard());
    // Detail 0 and a NaN position are both refused; the holder keeps its five layers.
    recorder.graphicDetail = 0;
    level->AddLensFlareLayer("flare.tga", 1.0f, 3.0f);
    recorder.graphicDetail = 1;
    level->AddLensFlareLayer("flare.tga", kNaN, 3.0f);
    EXPECT_EQ(layers.size(), 5u);
    // A level without a sun takes no flare layer.
    auto bare = MakeLevel();
    const std::size_t inScene = bare->Scene().Root()->GetObjectCount();
    bare->AddLensFlareLayer("flare.tga", 1.0f, 3.0f);
    EXPECT_EQ(bare->Scene().Root()->GetObjectCount(), inScene);
}

class FlareLine : public Flares, public ::testing::WithParamInterface<qwVector3>
{
};

TEST_P(FlareLine, LayersStandOnTheLineThroughTheCentreAndTheSun)
{
    FrameLookingAlong(math::Normalize(GetParam()));
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(manager->GetViewportSize(w, h));
    // The screen centre that the flare line passes through.
    const float cx = float(w) / 2, cy = float(h) / 2;
    qwVector3 sun;
    ASSERT_TRUE(manager->ProjectPoint(sun, SunOf(*level)->GetBillboard()->GetPosition(), true));
    ASSERT_TRUE(sun.x >= 0 && sun.x <= float(w) && sun.y >= 0 && sun.y <= float(h)) << sun.x << "," << sun.y;
    // The sun is on screen, so the flares aim for full brightness.
    EXPECT_EQ(Holder().GetTargetBrightness(), 1.0f);
    for (qwFlareLayer* layer : Holder().GetLayers()) {
        const float p = layer->GetFlarePosition();
        SCOPED_TRACE("position " + std::to_string(p));
        // A layer at 0 would need a division by zero on the line, so it stays hidden.
        if (p == 0.0f) {
            EXPECT_FALSE(layer->IsVisible());
            continue;
        }
        EXPECT_TRUE(layer->IsVisible());
        qwVector3 at;
        ASSERT_TRUE(manager->ProjectPoint(at, math::GetTranslation(layer->GetWorldMatrix()), true));
        // A layer stands at centre + (sun - centre) / p. With the centre at (400, 300) and the sun
        // at (500, 200), p = -1 gives (300, 400) and p = 2 gives (450, 250).
        EXPECT_NEAR(at.x, (sun.x - cx) / p + cx, 0.5f);
        EXPECT_NEAR(at.y, (sun.y - cy) / p + cy, 0.5f);
    }
}

// Straight at the sun (its point is the screen centre, where every layer stays on it), and two
// views that put it off the centre on either side.
INSTANTIATE_TEST_SUITE_P(SunOnScreen, FlareLine,
                         ::testing::Values(qwVector3(0, 1, 0), qwVector3(0.3f, 1, 0.2f), qwVector3(-0.25f, 1, -0.3f)));

TEST_F(Flares, SunBehindTheCameraFadesTheFlaresOut)
{
    // Looking down while the sun is overhead puts it behind the camera.
    FrameLookingAlong({0, -1, 0});
    EXPECT_EQ(Holder().GetTargetBrightness(), 0.0f);
    level->Update(0.1f);
    // Each 0.1 s update closes 60% of the gap to the target: from 1 to 0 that leaves 0.4.
    EXPECT_NEAR(Holder().GetBrightness(), 0.4f, 1e-6f);
    for (qwFlareLayer* layer : Holder().GetLayers()) {
        EXPECT_NEAR(layer->GetColor().r, 0.4f, 1e-6f);
        EXPECT_NEAR(layer->GetColor().g, 0.4f, 1e-6f);
        EXPECT_NEAR(layer->GetColor().b, 0.4f, 1e-6f);
        // Brightness scales the layers' colour while their alpha stays 1.
        EXPECT_EQ(layer->GetColor().a, 1.0f);
    }
    // Back in view the target is 1 again and the flares brighten.
    FrameLookingAlong({0, 1, 0});
    EXPECT_EQ(Holder().GetTargetBrightness(), 1.0f);
    level->Update(0.1f);
    // From 0.4 towards 1, 60% of the 0.6 gap is added: 0.76.
    EXPECT_NEAR(Holder().GetBrightness(), 0.4f + 0.6f * 0.6f, 1e-5f);
}

// ---- Loading lines and bad numbers ----

struct StepCase
{
    // Matched in the loading line, and used as the test's name.
    const char* name;
    std::function<void(qwLevel&)> step;
    // How many spins the step must record.
    int spins;
};

class LoadingStep : public SkyTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(LoadingStep, WritesItsLineAfterItsSpin)
{
    auto level = MakeLevel();
    level->AddSkybox("a", "b", "c", "d", "e");
    // The spin count and the capture start just before the step, so only its own output is
    // checked.
    const std::size_t spins = recorder.Lines("spin").size();
    qw::DiagnosticsCapture capture;
    GetParam().step(*level);
    EXPECT_EQ(recorder.Lines("spin").size(), spins + std::size_t(GetParam().spins));
    // The line reads "RotateLoading() " followed by the step's name, a colon and a number.
    const std::regex line(std::string(R"(RotateLoading\(\) )") + GetParam().name + R"(: [-+0-9.eE]+\n)");
    EXPECT_TRUE(std::regex_search(capture.output, line)) << capture.output;
}

// Each of the three steps spins once.
INSTANTIATE_TEST_SUITE_P(
    Steps, LoadingStep,
    ::testing::Values(StepCase{"AddSkybox", [](qwLevel& l) { l.AddSkybox("a", "b", "c", "d", "e"); }, 1},
                      StepCase{"AddCloudPlane", [](qwLevel& l) { l.AddCloudPlane("c.tga", 300, 0.1f); }, 1},
                      StepCase{"AddSun", [](qwLevel& l) { l.AddSun(0.3f, "s.tga", 1, 1, 1, 1); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkyTest, StepsThatStopEarlyOrGetBadNumbersWriteNothing)
{
    auto level = MakeLevel();
    qw::DiagnosticsCapture capture;
    // No sky box: the tire spins, no line.
    level->AddCloudPlane("c.tga", 300, 0.1f);
    level->AddSkybox("a", "b", "c", "d", "e");
    // Drops the output of the set-up calls, so only the bad-number calls below are checked.
    capture.output.clear();
    const std::size_t spins = recorder.Lines("spin").size();
    // A NaN cloud height, a NaN time of day and an infinite sun scale: each must stop before any
    // spin or line.
    level->AddCloudPlane("c.tga", kNaN, 0.1f);
    level->AddSun(kNaN, "s.tga", 1, 1, 1, 1);
    level->AddSun(0.5f, "s.tga", kInf, 1, 1, 1);
    EXPECT_EQ(recorder.Lines("spin").size(), spins);
    EXPECT_EQ(capture.output.find("RotateLoading()"), std::string::npos) << capture.output;
    // The refused suns leave no sun behind.
    EXPECT_EQ(level->FindObject("Sun"), nullptr);
    // At detail 0 a cloud layer is refused before it spins, even with a sky box present.
    recorder.graphicDetail = 0;
    level->AddCloudPlane("c.tga", 300, 0.1f);
    EXPECT_EQ(recorder.Lines("spin").size(), spins) << "nothing at all at detail 0";
}

} // namespace

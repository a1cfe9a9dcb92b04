// Lights, materials, the scene ambient and fog on real frames.

#include <algorithm>
#include <cmath>
#include <functional>

#include "tests/platform/gfx/gl/GlFixture.h"

using namespace gfx;
using namespace gltest;

namespace {

// Builds a directional light with white diffuse alone, leaving every other field as a default
// Light holds it. The direction is where the light travels, so {0, 0, 1} shines along +z onto a
// face whose normal is -z.
Light Directional(Vector3 direction)
{
    Light l;
    l.type = LightType::Directional;
    l.diffuse = {1, 1, 1, 1};
    l.direction = direction;
    return l;
}

// A material with white diffuse; ambient, specular and power stay as a default Material holds
// them, which is why the ambient case below builds its own.
Material WhiteDiffuse()
{
    Material m;
    m.diffuse = {1, 1, 1, 1};
    return m;
}

// One lighting case. setUp runs after the shared state, so a case that sets its own material
// replaces WhiteDiffuse. want is the grey level expected in all three channels, and tolerance is
// the per-channel distance Near allows.
struct LightCase
{
    const char* name;
    std::function<void(Device*)> setUp;
    int want;
    int tolerance;
};

class GlLightTest : public GlDeviceTest, public ::testing::WithParamInterface<LightCase>
{
};

// A quad facing -z at z 0 under identity transforms, lit by whatever the case sets up.
TEST_P(GlLightTest, LitQuadGivesWorkedOutGrey)
{
    const LightCase& c = GetParam();
    // No culling, so the quad's winding cannot hide it. SelectArg1 on Diffuse makes the pixel the
    // lit vertex colour, with no texture in it.
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetRenderState(rs::Lighting, 1);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    device->SetMaterial(WhiteDiffuse());
    // Runs after the material is set so the case can replace that material, and before the clear
    // and the draw so its lights apply to this frame.
    c.setUp(device);
    ClearAll();
    // Lighting is per vertex: a small quad keeps its corners at the probe's distance and angle.
    std::vector<XyzNormal> quad = FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}, 0.0f);
    for (XyzNormal& v : quad) {
        v.x *= 0.1f;
        v.y *= 0.1f;
    }
    Draw(FvfXyzNormal, quad);
    // The centre of the 64 by 64 frame, well inside the shrunken quad.
    const Rgb got = Pixel(32, 32);
    EXPECT_TRUE(Near(got, Rgb{c.want, c.want, c.want}, c.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Lights, GlLightTest,
                         ::testing::Values(LightCase{"HeadOn",
                                                     [](Device* d) {
                                                         // The light travels +z and the normal faces -z, so
                                                         // N·L is 1. White light on the white material gives
                                                         // 255.
                                                         d->SetLight(0, Directional({0, 0, 1}));
                                                         d->LightEnable(0, true);
                                                     },
                                                     255, 2},
                                           LightCase{"SixtyDegrees",
                                                     [](Device* d) {
                                                         // The direction is (0.866, 0, 0.5), and the normal
                                                         // (0, 0, -1) dotted with its reverse gives cos 60° =
                                                         // 0.5. That makes 0.5 * 255 = 127.5, expected as 128
                                                         // within 3.
                                                         const float a = 60.0f * 3.14159265f / 180.0f;
                                                         d->SetLight(0, Directional({std::sin(a), 0, std::cos(a)}));
                                                         d->LightEnable(0, true);
                                                     },
                                                     128, 3},
                                           LightCase{"PointLightAttenuated",
                                                     [](Device* d) {
                                                         // The light sits 10 in front of the face on its
                                                         // normal's side, and the quad corners are only 0.1
                                                         // off axis, so the distance stays about 10 and the
                                                         // cosine about 1. Attenuation is 1 / (0.4 + 0.03 *
                                                         // 10 + 0.004 * 100) = 1 / 1.1 ≈ 0.909, and 0.909 *
                                                         // 255 ≈ 232.
                                                         Light l;
                                                         l.type = LightType::Point;
                                                         l.diffuse = {1, 1, 1, 1};
                                                         l.position = {0, 0, -10};
                                                         l.range = 5.0f; // ignored: GL lights have no range
                                                         l.attenuation0 = 0.4f;
                                                         l.attenuation1 = 0.03f;
                                                         l.attenuation2 = 0.004f;
                                                         d->SetLight(0, l);
                                                         d->LightEnable(0, true);
                                                     },
                                                     232, 3},
                                           LightCase{"AmbientAlone",
                                                     [](Device* d) {
                                                         // This material replaces WhiteDiffuse and no light
                                                         // is enabled, so only the white scene ambient times
                                                         // the material ambient reaches the pixel: 0.15 * 255
                                                         // = 38.25, read as 38.
                                                         Material m;
                                                         m.ambient = {0.15f, 0.15f, 0.15f, 1};
                                                         d->SetMaterial(m);
                                                         d->SetRenderState(rs::Ambient, 0xFFFFFFFFu);
                                                     },
                                                     38, 2},
                                           LightCase{"LightBeyondTheLimitIsIgnored",
                                                     [](Device* d) {
                                                         // Light 10 is stored and read back (see
                                                         // LightAboveTheLimitIsStoredAndReadBack), but here
                                                         // it must add nothing: the frame stays at the clear
                                                         // with zero tolerance.
                                                         d->SetLight(10, Directional({0, 0, 1}));
                                                         d->LightEnable(10, true);
                                                     },
                                                     0, 0},
                                           LightCase{"DisabledLightGivesNothing",
                                                     [](Device* d) {
                                                         // Enable then disable on the same index: the last
                                                         // call decides, and the pixel stays at the clear.
                                                         d->SetLight(0, Directional({0, 0, 1}));
                                                         d->LightEnable(0, true);
                                                         d->LightEnable(0, false);
                                                     },
                                                     0, 0},
                                           LightCase{"MaterialDiffuseWithoutVertexColour",
                                                     [](Device* d) {
                                                         // The vertex format has no colour, so lighting takes
                                                         // the material's diffuse of 0.5. Head-on that gives
                                                         // 0.5 * 255 = 127.5, expected as 128.
                                                         Material m;
                                                         m.diffuse = {0.5f, 0.5f, 0.5f, 1};
                                                         d->SetMaterial(m);
                                                         d->SetLight(0, Directional({0, 0, 1}));
                                                         d->LightEnable(0, true);
                                                     },
                                                     128, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// One specular case: the light's angle and whether rs::LocalViewer is on.
struct SpecularCase
{
    const char* name;
    float lightDegrees; // the light's direction turned from the view axis about y
    bool localViewer;
};

class GlSpecularTest : public GlDeviceTest, public ::testing::WithParamInterface<SpecularCase>
{
};

// The fixed-function highlight of one vertex in camera space: a distant viewer sits on the -z side
// (where the eye looks from), a local one at the origin.
float Highlight(Vector3 p, Vector3 n, Vector3 lightDirection, bool localViewer, float power)
{
    // toLight is the reverse of the travel direction. A face turned away from it (N·L at or below
    // zero) gets no highlight at all.
    const Vector3 toLight = (-lightDirection).Normalized();
    if (Dot(n, toLight) <= 0.0f) {
        return 0.0f;
    }
    // A distant viewer uses a fixed (0, 0, -1) for every vertex. A local one uses the direction
    // from the vertex to the camera-space origin.
    const Vector3 toViewer = localViewer ? (-p).Normalized() : Vector3{0, 0, -1};
    // The half vector between viewer and light. Head-on with a distant viewer, both are (0, 0,
    // -1), so h = (0, 0, -1) and N·h = 1.
    const Vector3 h = (toViewer + toLight).Normalized();
    // Negative cosines clamp to 0 before the power. For example, at 45° with a distant viewer h ≈
    // (-0.383, 0, -0.924), so N·h ≈ 0.924 and 0.924^4 ≈ 0.729.
    return std::pow(std::max(0.0f, Dot(n, h)), power);
}

// A white highlight of power 4 alone (no diffuse, no ambient) on a quad facing the camera at z 2
// that fills the frame; the probe sits on the diagonal between two corners, so it reads their mean.
TEST_P(GlSpecularTest, HighlightFollowsTheFixedFunctionViewer)
{
    const SpecularCase& c = GetParam();
    // Degrees to radians; the direction below turns in the x-z plane, so 0° travels straight along
    // +z.
    const float a = c.lightDegrees * 3.14159265f / 180.0f;
    const Vector3 direction{std::sin(a), 0, std::cos(a)};
    Light l;
    l.type = LightType::Directional;
    // Only specular is white. With no diffuse or ambient colour set, the pixel measures the
    // highlight alone.
    l.specular = {1, 1, 1, 1};
    l.direction = direction;
    Material m;
    m.specular = {1, 1, 1, 1};
    m.power = 4.0f;
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetRenderState(rs::Lighting, 1);
    device->SetRenderState(rs::SpecularEnable, 1);
    // Maps the case's flag straight onto the render state that Highlight's localViewer argument
    // mirrors.
    device->SetRenderState(rs::LocalViewer, c.localViewer ? 1 : 0);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    device->SetMaterial(m);
    device->SetLight(0, l);
    device->LightEnable(0, true);
    device->SetTransform(ts::Projection, math::PerspectiveFovLH(0.1f, 1.0f, 0.5f, 100.0f));
    // Corners at (±0.1, ±0.1, 2), the same points passed to Highlight below.
    std::vector<XyzNormal> quad = FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}, 2.0f);
    for (XyzNormal& v : quad) {
        v.x *= 0.1f;
        v.y *= 0.1f;
    }
    ClearAll();
    Draw(FvfXyzNormal, quad);
    const Vector3 n{0, 0, -1};
    // The two corners lie at opposite ends of a diagonal through the probe. Their mean is the
    // expected value, e.g. 1.0 for the distant head-on case and about 0.729 for the distant 45°
    // case, where both corners agree because the viewer direction is fixed.
    const float want = 0.5f * (Highlight({-0.1f, 0.1f, 2}, n, direction, c.localViewer, 4.0f) +
                               Highlight({0.1f, -0.1f, 2}, n, direction, c.localViewer, 4.0f));
    // Rounds to the nearest grey: 0.729 * 255 ≈ 185.8 becomes 186, and 1.0 becomes 255.
    const int grey = static_cast<int>(std::lround(want * 255.0f));
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{grey, grey, grey}, 4)) << "worked out " << want;
}

INSTANTIATE_TEST_SUITE_P(Viewers, GlSpecularTest,
                         ::testing::Values(SpecularCase{"HeadOnDistantViewer", 0.0f, false},
                                           SpecularCase{"HeadOnLocalViewer", 0.0f, true},
                                           SpecularCase{"FortyFiveDegreesDistantViewer", 45.0f, false},
                                           SpecularCase{"FortyFiveDegreesLocalViewer", 45.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// GL starts its scene ambient at 0.2; a zero ambient asked for before any lit draw still holds
// once lighting comes on.
TEST_F(GlDeviceTest, ZeroAmbientHoldsAfterAnUnlitDraw)
{
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    // Asked for while lighting is still off, before any lit draw has run.
    device->SetRenderState(rs::Ambient, 0);
    device->SetRenderState(rs::Lighting, 0);
    ClearAll();
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}));
    // Unlit, and the vertices carry no colour, so the pixel reads white. This proves the draw
    // reached the probe before lighting comes on.
    ASSERT_EQ(Pixel(32, 32), (Rgb{255, 255, 255}));
    // White material ambient and no light enabled, so the lit pixel is the scene ambient alone. If
    // GL's starting 0.2 were still in force, the pixel would read about 51 instead of 0.
    Material m;
    m.ambient = {1, 1, 1, 1};
    device->SetMaterial(m);
    device->SetRenderState(rs::Lighting, 1);
    // Drawn over the white quad without a clear, so black can only come from the lit result
    // itself.
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Pixel(32, 32), (Rgb{0, 0, 0}));
}

// A lit vertex without a normal takes the ambient light alone: GL's current normal, left by
// nothing or by an earlier draw's normals, must not light it (a drawn cable placed by its world
// matrix would otherwise turn darker or lighter as it swings).
TEST_F(GlDeviceTest, ALitDrawWithoutNormalsTakesTheAmbientLightAlone)
{
    // Position only, with no normal and no colour, used with the 0x002 format below.
    struct Xyz
    {
        float x, y, z;
    };
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetRenderState(rs::Lighting, 1);
    // White scene ambient times a material ambient of 0.25 gives 0.25 * 255 = 63.75, expected as
    // 64 whenever the light adds nothing.
    device->SetRenderState(rs::Ambient, 0xFFFFFFFFu);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    Material m = WhiteDiffuse();
    m.ambient = {0.25f, 0.25f, 0.25f, 1};
    device->SetMaterial(m);
    // Full on a face whose normal is +z, GL's starting normal.
    device->SetLight(0, Directional({0, 0, -1}));
    device->LightEnable(0, true);
    ClearAll();
    Draw(0x002, FullQuad(Xyz{0, 0, 0}, 0.0f));
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{64, 64, 64}, 2)) << "a first draw without normals";
    // This quad's normal is +z, facing the light that travels -z. Diffuse 255 plus ambient 64
    // clamps to white.
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0, 0, 1}, 0.0f));
    ASSERT_TRUE(Near(Pixel(32, 32), Rgb{255, 255, 255}, 2)) << "the light reaches a face turned to it";
    // Follows a draw whose normals were +z and faced the light. Any normal GL kept from it must
    // not light these vertices.
    Draw(0x002, FullQuad(Xyz{0, 0, 0}, 0.0f));
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{64, 64, 64}, 2)) << "after a draw whose normals faced the light";
}

// Index 10 is accepted and kept, even though LightBeyondTheLimitIsIgnored shows it lights nothing.
TEST_F(GlDeviceTest, LightAboveTheLimitIsStoredAndReadBack)
{
    Light l = Directional({0, 0, 1});
    l.diffuse = {0.25f, 0.5f, 0.75f, 1};
    ASSERT_EQ(device->SetLight(10, l), Ok);
    ASSERT_EQ(device->LightEnable(10, true), Ok);
    Light back;
    ASSERT_EQ(device->GetLight(10, &back), Ok);
    // Compares the diffuse only, the one field changed from Directional's.
    EXPECT_EQ(back.diffuse, l.diffuse);
    bool on = false;
    ASSERT_EQ(device->GetLightEnable(10, &on), Ok);
    EXPECT_TRUE(on);
}

TEST_F(GlDeviceTest, VertexDiffuseFeedsLightingThroughTheMaterialSource)
{
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    device->SetMaterial(WhiteDiffuse());
    device->SetLight(0, Directional({0, 0, 1}));
    device->LightEnable(0, true);
    // Position, normal and a packed colour, used with the 0x52 format.
    struct V
    {
        float x, y, z, nx, ny, nz;
        std::uint32_t color;
    };
    // The colour's bytes 0x40, 0x80 and 0xC0 are the expected red, green and blue. A head-on light
    // with cosine 1 passes them through unchanged.
    const auto quad = FullQuad(V{0, 0, 0, 0, 0, -1, 0xFF4080C0u}, 0.0f);
    ClearAll();
    Draw(0x52, quad); // diffuse from colour 1 (the default)
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{0x40, 0x80, 0xC0}, 2));
    // The diffuse now comes from the white material, so the vertex colour no longer shows.
    device->SetRenderState(rs::DiffuseMaterialSource, mcs::Material);
    Draw(0x52, quad);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{255, 255, 255}, 2));
    // The source goes back to colour 1, but with ColorVertex off the vertex colour is not used, so
    // the white material shows again.
    device->SetRenderState(rs::DiffuseMaterialSource, mcs::Color1);
    device->SetRenderState(rs::ColorVertex, 0);
    Draw(0x52, quad);
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{255, 255, 255}, 2));
}

TEST_F(GlDeviceTest, UnlitWithoutVertexColourDrawsWhite)
{
    device->SetRenderState(rs::Lighting, 0);
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    ClearAll();
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(Pixel(32, 32), (Rgb{255, 255, 255}));
}

// The vertex colour is black, so the pixel shows only how much white fog is mixed in.
TEST_F(GlDeviceTest, LinearFogHalfWay)
{
    device->SetRenderState(rs::Lighting, 0);
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    device->SetRenderState(rs::FogEnable, 1);
    device->SetRenderState(rs::FogColor, 0xFFFFFFFFu);
    device->SetRenderState(rs::FogVertexMode, fog::Linear);
    device->SetRenderState(rs::FogTableMode, fog::None);
    // FloatBits passes the float's bit pattern through the integer render-state value.
    device->SetRenderState(rs::FogStart, FloatBits(10.0f));
    device->SetRenderState(rs::FogEnd, FloatBits(100.0f));
    device->SetTransform(ts::Projection, math::PerspectiveFovLH(1.0f, 1.0f, 1.0f, 1000.0f));
    // Moves the quad at z 5 to a camera-space depth of 55. Linear fog keeps (100 - 55) / (100 -
    // 10) = 0.5 of the vertex colour, so 0.5 * 255 = 127.5 of white fog reads as 128.
    device->SetTransform(ts::View, math::Translation(0, 0, 50));
    ClearAll();
    // Only c.color is used below.
    const XyzColor c{0, 0, 5, 0xFF000000u};
    Draw(FvfXyzColor, std::vector<XyzColor>{{-20, 20, 5, c.color},
                                            {20, 20, 5, c.color},
                                            {20, -20, 5, c.color},
                                            {-20, 20, 5, c.color},
                                            {20, -20, 5, c.color},
                                            {-20, -20, 5, c.color}});
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{128, 128, 128}, 3));
}

} // namespace

// Clears, pixel placement, culling, depth, fill mode, blending and the alpha test on real frames.

#include "tests/platform/gfx/gl/GlFixture.h"

using namespace gfx;
using namespace gltest;

namespace {

TEST_F(GlDeviceTest, ClearReadsExactEverywhere)
{
    // 0x33 = 51 in each channel, so every byte of the 64 by 64 by 3 frame reads 51 whatever the
    // channel order.
    ClearAll(0xFF333333u);
    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_EQ(frame.size(), 64u * 64u * 3u);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        ASSERT_EQ(frame[i], 51) << "byte " << i;
    }

    // A clear with a rectangle touches only that rectangle, counted from the top.
    const Rect r{4, 2, 8, 3};
    // The rectangle's right and bottom edges are exclusive, so {4, 2, 8, 3} covers x 4 to 7 on row
    // 2 alone.
    ASSERT_EQ(device->Clear(1, &r, clear::Target, 0xFFFF0000u, 1.0f, 0), Ok);
    EXPECT_EQ(Pixel(4, 2), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(7, 2), (Rgb{255, 0, 0}));
    // Row 3 is the bottom edge, outside the rectangle; (3, 2) lies just left of it.
    EXPECT_EQ(Pixel(4, 3), (Rgb{51, 51, 51}));
    EXPECT_EQ(Pixel(3, 2), (Rgb{51, 51, 51}));
}

TEST_F(GlDeviceTest, PreTransformedQuadCoversExactPixelsWithTexelsInPlace)
{
    std::vector<std::uint32_t> texels(16);
    for (std::uint32_t j = 0; j < 4; ++j) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Each texel gets its own colour: red i * 60 + 10, green j * 60 + 20, blue 200. For
            // example, texel (1, 2) is (70, 140, 200).
            texels[j * 4 + i] = 0xFF000000u | ((i * 60 + 10) << 16) | ((j * 60 + 20) << 8) | 200u;
        }
    }
    ASSERT_NE(BindTexture(4, 4, texels), nullptr);
    ClearAll(0xFF333333u);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Texture);
    const int x0 = 10, y0 = 20;
    // Covers pixels 10 to 13 and rows 20 to 23, one pixel per texel.
    Draw(FvfRhwColorTex, RhwQuad(x0, y0, x0 + 4, y0 + 4, 0xFFFFFFFFu));
    // Checks a one-pixel border too. Inside, each pixel must show its own texel unfiltered;
    // outside, the clear colour.
    for (int y = y0 - 1; y <= y0 + 4; ++y) {
        for (int x = x0 - 1; x <= x0 + 4; ++x) {
            const bool inside = x >= x0 && x < x0 + 4 && y >= y0 && y < y0 + 4;
            const std::uint32_t c = inside ? texels[(y - y0) * 4 + (x - x0)] : 0x333333u;
            EXPECT_EQ(Pixel(x, y), (Rgb{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}))
                << "pixel " << x << "," << y;
        }
    }
}

TEST_F(GlDeviceTest, TransformedQuadLandsOnTheSamePixelsAsPreTransformed)
{
    // A projection that maps x and y straight to back-buffer pixels, y down: the same corners
    // through the transformed path must cover the same pixels and texels as the GUI's quads.
    std::vector<std::uint32_t> texels(4);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Red i * 60 + 10, green 0x40, blue 0x20. Texels are numbered row by row, as the lookup
        // below uses them.
        texels[i] = 0xFF000000u | ((i * 60 + 10) << 16) | 0x4020u;
    }
    Texture* t = BindTexture(2, 2, texels);
    ASSERT_NE(t, nullptr);
    device->SetRenderState(rs::CullMode, cull::None);
    // Left 0, right 64, bottom 64, top 0: x and y map straight to pixels, with y growing
    // downwards.
    device->SetTransform(ts::Projection, math::OrthoOffCenterLH(0, 64, 64, 0, 0, 1));
    struct V
    {
        float x, y, z;
        std::uint32_t color;
        float u, v;
    };
    std::vector<V> quad;
    for (const RhwColorTex& r : RhwQuad(30, 40, 32, 42, 0xFFFFFFFFu)) {
        // Keeps x, y, colour and uv from the pre-transformed quad. z 0.5 sits inside the
        // projection's 0 to 1 depth range, and rhw is dropped.
        quad.push_back({r.x, r.y, 0.5f, r.color, r.u, r.v});
    }
    ClearAll(0xFF333333u);
    Draw(0x142, quad);
    // The 2 by 2 block at (30, 40) plus a one-pixel border on each side.
    for (int y = 39; y <= 42; ++y) {
        for (int x = 29; x <= 32; ++x) {
            const bool inside = x >= 30 && x < 32 && y >= 40 && y < 42;
            const std::uint32_t c = inside ? texels[(y - 40) * 2 + (x - 30)] : 0x333333u;
            EXPECT_EQ(Pixel(x, y), (Rgb{int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)}))
                << "pixel " << x << "," << y;
        }
    }
}

// Transformed edges that run exactly through pixel centres: the pixels right of and below such an
// edge are drawn, as with pre-transformed quads. A quad from whole pixel 30 to 32 (x) and 40 to
// 42 (y) covers columns 30-31 and rows 40-41, not rows 41-42; the whole clip square covers every
// pixel, its top row and left column included.
TEST_F(GlDeviceTest, TransformedEdgesThroughPixelCentresKeepTheRowBelowAndTheColumnRight)
{
    FlatState();
    const std::uint32_t red = 0xFFFF0000u;
    struct Case
    {
        math::Matrix projection;
        std::vector<XyzColor> quad;
        int x0, y0, x1, y1; // pixels drawn: x0..x1-1 by y0..y1-1
    };
    const XyzColor a{30, 40, 0.5f, red}, b{32, 40, 0.5f, red}, c{32, 42, 0.5f, red}, d{30, 42, 0.5f, red};
    // The ortho case covers the 2 by 2 block. Under identity transforms, the full quad spans the
    // clip square and so every pixel.
    const Case cases[] = {
        {math::OrthoOffCenterLH(0, 64, 64, 0, 0, 1), {a, b, c, a, c, d}, 30, 40, 32, 42},
        {math::Identity(), FullQuad(XyzColor{0, 0, 0, red}), 0, 0, 64, 64},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "quad over pixels " << k.x0 << "," << k.y0 << " to " << k.x1 << "," << k.y1);
        device->SetTransform(ts::Projection, k.projection);
        ClearAll(0xFF333333u);
        Draw(FvfXyzColor, k.quad);
        const std::vector<std::uint8_t> frame = Frame();
        ASSERT_EQ(frame.size(), std::size_t{64 * 64 * 3});
        int wrong = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const bool inside = x >= k.x0 && x < k.x1 && y >= k.y0 && y < k.y1;
                // Each pixel is three bytes in blue, green, red order, which is why got reverses
                // them.
                const std::uint8_t* p = &frame[(std::size_t(y) * 64 + std::size_t(x)) * 3];
                const Rgb got{p[2], p[1], p[0]};
                const Rgb want = inside ? Rgb{255, 0, 0} : Rgb{0x33, 0x33, 0x33};
                // Every mismatch is counted, but only the first four are reported, so one wrong
                // edge does not flood the output.
                if (got != want && ++wrong <= 4) {
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << got[0] << "," << got[1] << "," << got[2];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GlDeviceTest, ClearResetsDepthEvenWithDepthWritesOff)
{
    FlatState();
    ClearAll();
    // Writes depth 0.1 everywhere.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFF0000FFu, 0.1f));
    device->SetRenderState(rs::ZWriteEnable, 0);
    ClearAll();
    // Without a depth reset, 0.5 would fail against the earlier 0.1 under the fixture's depth test
    // and the pixel would stay blue.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFF00FF00u, 0.5f));
    EXPECT_EQ(Pixel(32, 32), (Rgb{0, 255, 0}));
}

TEST_F(GlDeviceTest, EqualDepthPassesLessOrEqual)
{
    FlatState();
    ClearAll();
    device->SetRenderState(rs::ZFunc, cmp::LessEqual);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFF0000FFu, 0.5f));
    // Same depth 0.5: LessEqual lets the green quad replace the blue one.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFF00FF00u, 0.5f));
    EXPECT_EQ(Pixel(32, 32), (Rgb{0, 255, 0}));
    device->SetRenderState(rs::ZFunc, cmp::Less);
    // Under Less the equal depth fails, so red does not replace green.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFF0000u, 0.5f));
    EXPECT_EQ(Pixel(32, 32), (Rgb{0, 255, 0}));
}

// cullMode names the screen winding that is removed; shows is whether the probe must be white.
struct CullCase
{
    const char* name;
    bool counterClockwise; // as seen on the screen
    std::uint32_t cullMode;
    bool shows;
};

class GlCullTest : public GlDeviceTest, public ::testing::WithParamInterface<CullCase>
{
};

TEST_P(GlCullTest, WindingAsSeenOnScreen)
{
    const CullCase& c = GetParam();
    FlatState();
    device->SetRenderState(rs::CullMode, c.cullMode);
    ClearAll();
    // Top-left, bottom-left, right-middle runs counter-clockwise on the screen.
    RhwColor a{10, 10, 0.5f, 1, 0xFFFFFFFFu}, b{10, 50, 0.5f, 1, 0xFFFFFFFFu}, m{50, 30, 0.5f, 1, 0xFFFFFFFFu};
    const std::vector<RhwColor> rhw = c.counterClockwise ? std::vector{a, b, m} : std::vector{a, m, b};
    Draw(FvfRhwColor, rhw);
    // (20, 30) is inside the triangle, whose span at x 20 is rows 15 to 45.
    EXPECT_EQ(Pixel(20, 30), c.shows ? (Rgb{255, 255, 255}) : (Rgb{0, 0, 0})) << "pre-transformed";

    // The same on the transformed path (identity transforms: clip space, y up).
    ClearAll();
    // The same three corners as above in clip space, y up: top-left, bottom-left, right-middle.
    // The vertex order gives the same screen winding as on the pre-transformed path.
    XyzColor ta{-0.7f, 0.7f, 0.5f, 0xFFFFFFFFu}, tb{-0.7f, -0.7f, 0.5f, 0xFFFFFFFFu}, tm{0.6f, 0.0f, 0.5f, 0xFFFFFFFFu};
    const std::vector<XyzColor> xyz = c.counterClockwise ? std::vector{ta, tb, tm} : std::vector{ta, tm, tb};
    Draw(FvfXyzColor, xyz);
    // Pixel (20, 32) is about (-0.375, 0) in clip space. The triangle spans y from -0.525 to 0.525
    // there, so the probe is inside.
    EXPECT_EQ(Pixel(20, 32), c.shows ? (Rgb{255, 255, 255}) : (Rgb{0, 0, 0})) << "transformed";
}

INSTANTIATE_TEST_SUITE_P(Cull, GlCullTest,
                         ::testing::Values(CullCase{"CcwCulledByCcw", true, cull::CounterClockwise, false},
                                           CullCase{"CcwShowsWithoutCulling", true, cull::None, true},
                                           CullCase{"CwShowsWithCcwCull", false, cull::CounterClockwise, true},
                                           CullCase{"CwCulledByCw", false, cull::Clockwise, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlDeviceTest, WireframeDrawsEdgesOnly)
{
    FlatState();
    device->SetRenderState(rs::FillMode, fill::Wireframe);
    ClearAll();
    Draw(FvfRhwColor, std::vector<RhwColor>{
                          {4, 4, 0.5f, 1, 0xFFFFFFFFu}, {60, 4, 0.5f, 1, 0xFFFFFFFFu}, {4, 60, 0.5f, 1, 0xFFFFFFFFu}});
    // (18, 18) is inside the triangle but on none of its edges, so it stays at the clear.
    EXPECT_EQ(Pixel(18, 18), (Rgb{0, 0, 0}));
    // (30, 4) lies on the top edge and (4, 30) on the left edge.
    EXPECT_EQ(Pixel(30, 4), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel(4, 30), (Rgb{255, 255, 255}));
}

struct BlendCase
{
    const char* name;
    // clear and color are packed ARGB; src, dst and op are the three blend states.
    std::uint32_t clear, color, src, dst, op;
    Rgb want;
};

class GlBlendTest : public GlDeviceTest, public ::testing::WithParamInterface<BlendCase>
{
};

TEST_P(GlBlendTest, BlendsOverTheClear)
{
    const BlendCase& c = GetParam();
    FlatState();
    ClearAll(c.clear);
    device->SetRenderState(rs::AlphaBlendEnable, 1);
    device->SetRenderState(rs::SrcBlend, c.src);
    device->SetRenderState(rs::DestBlend, c.dst);
    device->SetRenderState(rs::BlendOp, c.op);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, c.color));
    EXPECT_TRUE(Near(Pixel(32, 32), c.want, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Blend, GlBlendTest,
    ::testing::Values(
        BlendCase{"HalfAlphaWhiteOverBlack",
                  0xFF000000u,
                  0x80FFFFFFu,
                  blend::SrcAlpha,
                  blend::InvSrcAlpha,
                  blendop::Add,
                  {128, 128, 128}},
        BlendCase{"OneOneAdds", 0xFF402010u, 0xFF404040u, blend::One, blend::One, blendop::Add, {128, 96, 80}},
        BlendCase{
            "ReverseSubtract", 0xFF808080u, 0xFF204060u, blend::One, blend::One, blendop::RevSubtract, {96, 64, 32}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlDeviceTest, AlphaTestGreaterOrEqualAgainstReference)
{
    // Alphas 0x0F = 15 and 0x10 = 16, just below and exactly at the reference 16.
    Texture* t = BindTexture(2, 1, {0x0FFFFFFFu, 0x10FFFFFFu});
    ASSERT_NE(t, nullptr);
    device->SetRenderState(rs::AlphaTestEnable, 1);
    device->SetRenderState(rs::AlphaFunc, cmp::GreaterEqual);
    device->SetRenderState(rs::AlphaRef, 16);
    ClearAll();
    // One row, two pixels wide, so each texel covers one pixel.
    Draw(FvfRhwColorTex, RhwQuad(8, 8, 10, 9, 0xFFFFFFFFu));
    // Alpha 15 fails GreaterEqual 16, so the clear shows through.
    EXPECT_EQ(Pixel(8, 8), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel(9, 8), (Rgb{255, 255, 255}));
}

TEST_F(GlDeviceTest, ViewportPlacesTransformedDrawsAndClears)
{
    FlatState();
    ClearAll(0xFF000000u);
    // x 16 and y 8, 32 wide and 16 high: pixels 16 to 47 by 8 to 23.
    ASSERT_EQ(device->SetViewport({16, 8, 32, 16, 0.0f, 1.0f}), Ok);
    // Clear with no rectangles covers only the viewport, as the four probes on and just past its
    // edges check.
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF0000FFu, 1.0f, 0), Ok);
    EXPECT_EQ(Pixel(16, 8), (Rgb{0, 0, 255}));
    EXPECT_EQ(Pixel(47, 23), (Rgb{0, 0, 255}));
    EXPECT_EQ(Pixel(15, 8), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel(16, 24), (Rgb{0, 0, 0}));
    // A triangle over the right half of clip space lands in the right half of the viewport.
    Draw(FvfXyzColor,
         std::vector<XyzColor>{{0.1f, 1, 0.5f, 0xFF00FF00u}, {1, 1, 0.5f, 0xFF00FF00u}, {1, -1, 0.5f, 0xFF00FF00u}});
    // Clip x 0.1 to 1 maps to viewport pixels from about 33.6 to 48, and clip y 1 maps to row 8.
    // (46, 9) lies inside.
    EXPECT_EQ(Pixel(46, 9), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(20, 20), (Rgb{0, 0, 255}));
    // Past the viewport's right edge, so even the triangle's corner does not reach it.
    EXPECT_EQ(Pixel(50, 9), (Rgb{0, 0, 0}));
}

TEST_F(GlDeviceTest, PreTransformedAndTransformedDrawsInterleave)
{
    FlatState();
    ClearAll();
    // Halves x and y, so the clip-space triangle lands inside pixels 16 to 48 on both axes.
    device->SetTransform(ts::Projection, math::Scaling(0.5f, 0.5f, 1.0f));
    const auto tri =
        std::vector<XyzColor>{{-1, 1, 0.5f, 0xFFFF0000u}, {1, 1, 0.5f, 0xFFFF0000u}, {1, -1, 0.5f, 0xFFFF0000u}};
    Draw(FvfXyzColor, tri);
    // A pre-transformed draw between two transformed ones. The second transformed draw must still
    // use the projection.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 4, 4, 0xFF00FF00u));
    ClearAll();
    Draw(FvfXyzColor, tri);
    // Scaled by the projection: the triangle stays inside the middle half.
    EXPECT_EQ(Pixel(40, 20), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(60, 2), (Rgb{0, 0, 0}));
    // Where the green pre-transformed quad was drawn before the clear; now it must read as the
    // clear.
    EXPECT_EQ(Pixel(1, 1), (Rgb{0, 0, 0}));
}

} // namespace

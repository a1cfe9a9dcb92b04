// Frames on the headless OpenGL device: a root of the render list shows in the read-back, and a
// frame after a lost device's recovery matches the frame before the loss.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "render/scene/qw3DObject.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwMaterial.h"
#include "render/scene/qwSceneContexts.h"

namespace {

// One pre-transformed vertex in the layout the quad declares as XyzRhw | Diffuse: screen x and y,
// depth z, rhw kept at 1, then the colour packed as 0xAARRGGBB (0xFFFF0000 reads back as red).
struct RhwColor
{
    float x, y, z, rhw;
    std::uint32_t color;
};

// Draws a red screen-space quad over pixels 100..199 x 50..149 (or from its own corner, at its own
// depth) through its material or one it shares.
class QuadObject : public qw3DObject
{
public:
    // Each call builds the quad's six vertices afresh and uploads them to a vertex buffer made and
    // released within the call, so a changed field shows in the next frame. The half-pixel shift
    // puts the edges on pixel boundaries: with left 100, pixel 100 is covered and pixel 99 is not,
    // as the first test checks.
    bool Render(qwRenderContext& ctx) override
    {
        const float l = left - 0.5f, t = top - 0.5f, r = l + 100.0f, b = t + 100.0f, z = depth;
        const std::uint32_t c = color;
        const RhwColor quad[6] = {{l, t, z, 1, c}, {r, t, z, 1, c}, {r, b, z, 1, c},
                                  {l, t, z, 1, c}, {r, b, z, 1, c}, {l, b, z, 1, c}};
        // Culling is turned off because only the quad's two triangles are drawn, whatever their
        // winding; lighting is off so the vertex colour reaches the pixel unchanged.
        qwMaterial& m = shared ? *shared : material;
        m.cull = false;
        m.lighting = false;
        m.Apply(*ctx.manager);
        // No texture: colour and alpha come from the vertices.
        ctx.manager->SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::SelectArg1);
        ctx.manager->SetTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Diffuse);
        ctx.manager->SetTextureStageState(0, gfx::tss::AlphaOp, gfx::top::SelectArg1);
        ctx.manager->SetTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Diffuse);
        ctx.manager->SetVertexShader(gfx::fvf::XyzRhw | gfx::fvf::Diffuse);
        gfx::VertexBuffer* vb = nullptr;
        // If the buffer cannot be made, nothing is drawn, yet Render still reports true.
        if (gfx::Failed(ctx.device->CreateVertexBuffer(
                sizeof quad, gfx::usage::WriteOnly, gfx::fvf::XyzRhw | gfx::fvf::Diffuse, gfx::Pool::SystemMem, &vb)))
            return true;
        std::uint8_t* p = nullptr;
        if (gfx::Succeeded(vb->Lock(0, 0, &p, 0))) {
            std::memcpy(p, quad, sizeof quad);
            vb->Unlock();
        }
        // Draws two triangles from vertex 0, then unbinds the stream before the buffer is
        // released.
        ctx.device->SetStreamSource(0, vb, sizeof(RhwColor));
        ctx.device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
        ctx.device->SetStreamSource(0, nullptr, 0);
        vb->Release();
        return true;
    }
    qwMaterial material;
    // When set, it is used in place of material, so several quads can share one material.
    qwMaterial* shared = nullptr;
    std::uint32_t color = 0xFFFF0000u;
    float left = 100.0f, top = 50.0f, depth = 0.5f;
};

class FrameGl : public bftest::HeadlessGlTest
{
protected:
    // Steps the scene by 0.01, renders, and reads the whole 800×600 back buffer as three bytes per
    // pixel in blue, green, red order.
    std::vector<std::uint8_t> Frame(qwGraphicsManager& m)
    {
        m.UpdateScene(0.01f);
        EXPECT_EQ(m.Render(), gfx::Ok);
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(m.GetDevice()->ReadBackBuffer({0, 0, 800, 600}, bgr), gfx::Ok);
        return bgr;
    }
    static std::array<int, 3> Rgb(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        // Row-major offset, for example (100, 50) gives (50·800 + 100)·3 = 120300; the bytes are
        // then reversed into red, green, blue.
        const std::size_t at = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 3;
        return {bgr[at + 2], bgr[at + 1], bgr[at]};
    }
};

// Checks a pixel inside the quad, its top-left corner pixel, the pixel just left of it and one far
// away. The render made while the device is lost has its result ignored; the frame after
// AllowReset must match the first one byte for byte.
TEST_F(FrameGl, ARootShowsInTheFrameAndSurvivesALostDevice)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    auto* quad = new QuadObject;
    m.AddObject(quad);
    const std::vector<std::uint8_t> before = Frame(m);
    ASSERT_EQ(before.size(), 800u * 600u * 3u);
    const std::array<int, 3> red{255, 0, 0}, clear{0x33, 0x33, 0x33};
    EXPECT_EQ(Rgb(before, 150, 100), red);
    EXPECT_EQ(Rgb(before, 100, 50), red);
    EXPECT_EQ(Rgb(before, 99, 50), clear);
    EXPECT_EQ(Rgb(before, 300, 300), clear);

    gfx::TestControl* control = m.GetDevice()->GetTestControl();
    control->SimulateLoss();
    m.Render();
    control->AllowReset();
    const std::vector<std::uint8_t> after = Frame(m);
    EXPECT_FALSE(m.IsDeviceLost());
    EXPECT_TRUE(before == after);
}

// Quad i spans x from 100+40i to 199+40i, so neighbours overlap, and a smaller depth is nearer. At
// x 145, quads 0 (0.5) and 1 (0.3) overlap; at x 185, quads 0, 1 and 2 (0.6) do. In both cases
// quad 1 wins. The first and second frames must read back identically.
TEST_F(FrameGl, OpaqueRootsGatheredByMaterialDrawTheSamePixels)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    // Overlapping quads at their own depths, the two materials alternating in id order.
    qwMaterial materials[2];
    const std::uint32_t colors[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};
    const float depths[6] = {0.5f, 0.3f, 0.6f, 0.2f, 0.4f, 0.1f};
    for (int i = 0; i < 6; ++i) {
        auto* quad = new QuadObject;
        quad->shared = &materials[i % 2];
        quad->color = colors[i];
        quad->left = 100.0f + 40.0f * static_cast<float>(i);
        quad->depth = depths[i];
        m.AddObject(quad);
    }
    const std::vector<std::uint8_t> idOrder = Frame(m);
    const std::vector<std::uint8_t> gathered = Frame(m);
    ASSERT_EQ(idOrder.size(), 800u * 600u * 3u);
    EXPECT_TRUE(idOrder == gathered);
    // Where quads 0 and 1 overlap the nearer (1, green) shows; where 1 and 2 do, 1 again.
    EXPECT_EQ(Rgb(gathered, 145, 100), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Rgb(gathered, 185, 100), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(Rgb(gathered, 105, 100), (std::array<int, 3>{255, 0, 0}));
}

struct BlendCase
{
    const char* name;
    bool sorted;
    std::int32_t mode;
    std::uint32_t color;
    // Expected values follow from the clear colour 51. At half alpha, 0x80 red gives 255·0.502 +
    // 51·0.498 ≈ 153 and 51·0.498 ≈ 25. Additive mode adds 64 to 51, giving 115. Alpha 16 blends
    // to 16 + 51·239/255 ≈ 64 and ≈ 48.
    std::array<int, 3> expected; // over the clear colour 0x333333
};

class FrameGlBlend : public FrameGl, public ::testing::WithParamInterface<BlendCase>
{
};

TEST_P(FrameGlBlend, MaterialBlendingOverTheClearColour)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    auto* quad = new QuadObject;
    quad->material.blend = true;
    quad->material.sorted = GetParam().sorted;
    quad->material.blendMode = GetParam().mode;
    quad->color = GetParam().color;
    m.AddObject(quad);
    const std::vector<std::uint8_t> frame = Frame(m);
    ASSERT_EQ(frame.size(), 800u * 600u * 3u);
    // Reads pixel (150, 100), inside the quad, and allows each channel to be off by 2.
    const std::array<int, 3> got = Rgb(frame, 150, 100);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(got[k], GetParam().expected[k], 2) << k;
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameGlBlend,
                         ::testing::Values(BlendCase{"halfAlpha", true, 0, 0x80FF0000u, {153, 25, 25}},
                                           BlendCase{"additive", true, 1, 0xFF400000u, {115, 51, 51}},
                                           // The alpha test keeps 16 and cuts 15.
                                           BlendCase{"alphaTestKeeps16", false, 0, 0x10FF0000u, {64, 48, 48}},
                                           BlendCase{"alphaTestCuts15", false, 0, 0x0FFF0000u, {51, 51, 51}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

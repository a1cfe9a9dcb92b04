// A GUI-style quad written into pooled buffers through the writers and drawn from the middle of
// its pools on the OpenGL device: the base vertex and start index the pools hand out land the quad
// on its pixels.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"

namespace {

class BufferPoolsGl : public bftest::HeadlessGlTest
{
protected:
    // One frame of the quad in v and i (untextured, coloured by its vertices) on black, read back
    // as blue, green and red bytes.
    std::vector<std::uint8_t> DrawQuad(qwGraphicsManager& m, std::uint32_t v, std::uint32_t i)
    {
        gfx::Device* device = m.GetDevice();
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFF000000u, 1.0f, 0), gfx::Ok);
        EXPECT_EQ(device->BeginScene(), gfx::Ok);
        m.SetRenderState(gfx::rs::CullMode, gfx::cull::None);
        m.SetTexture(0, nullptr);
        m.SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::SelectArg1);
        m.SetTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Diffuse);
        m.SetVertexShader(m.GetVertexFormat(v));
        device->SetStreamSource(0, m.GetD3DVertexBuffer(v), m.GetVertexBuffer(v)->GetStride());
        device->SetIndices(m.GetD3DIndexBuffer(i), m.GetStartVertex(v));
        EXPECT_EQ(device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 4, m.GetStartIndex(i), 2), gfx::Ok);
        device->SetStreamSource(0, nullptr, 0);
        device->SetIndices(nullptr, 0);
        EXPECT_EQ(device->EndScene(), gfx::Ok);
        EXPECT_EQ(device->Present(), gfx::Ok);
        EXPECT_EQ(device->ReadBackBuffer({0, 0, 800, 600}, bgr), gfx::Ok);
        EXPECT_EQ(bgr.size(), 800u * 600u * 3u);
        bgr.resize(800u * 600u * 3u);
        return bgr;
    }

    static std::array<int, 3> Pixel(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 3;
        return std::array<int, 3>{bgr[at + 2], bgr[at + 1], bgr[at]};
    }
};

TEST_F(BufferPoolsGl, QuadFromTheMiddleOfItsPoolsCoversItsRectangle)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    gfx::Device* device = m.GetDevice();
    ASSERT_NE(device, nullptr);

    constexpr std::uint32_t fvf = 0x144, SystemMem = 2;
    // Earlier allocations push the quad's vertices and indices away from the front of the pools.
    const std::uint32_t padV = m.AllocVertices(7, fvf, SystemMem);
    const std::uint32_t padI = m.AllocIndices(5, SystemMem);
    const std::uint32_t v = m.AllocVertices(4, fvf, SystemMem);
    const std::uint32_t i = m.AllocIndices(6, SystemMem);
    ASSERT_TRUE(padV && padI && v && i);
    ASSERT_EQ(m.GetStartVertex(v), 7u);
    ASSERT_EQ(m.GetStartIndex(i), 5u);

    // Pixels 300..419 x 200..279 in green.
    const float l = 299.5f, t = 199.5f, r = 419.5f, b = 279.5f;
    const float corners[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    qwVertexBuffer* w = m.GetVertexWriter(v);
    ASSERT_NE(w, nullptr);
    for (const auto& c : corners) {
        w->SetColor(0xFF00FF00u);
        w->AddTexCoord(0, 0);
        w->AddVertex(c[0], c[1], 0.5f, 1.0f);
    }
    m.EndVertexWriter(v);
    qwIndexBuffer* iw = m.GetIndexWriter(i);
    ASSERT_NE(iw, nullptr);
    for (const std::uint16_t n : {0, 1, 2, 0, 2, 3})
        iw->AddIndex(n);
    m.EndIndexWriter(i);

    const std::vector<std::uint8_t> bgr = DrawQuad(m, v, i);
    auto pixel = [&bgr](int x, int y) { return Pixel(bgr, x, y); };
    const std::array<int, 3> green{0, 255, 0}, black{0, 0, 0};
    for (auto [x, y] : {std::pair{300, 200}, {419, 200}, {300, 279}, {419, 279}, {360, 240}})
        EXPECT_EQ(pixel(x, y), green) << x << "," << y;
    for (auto [x, y] : {std::pair{299, 240}, {420, 240}, {360, 199}, {360, 280}, {0, 0}})
        EXPECT_EQ(pixel(x, y), black) << x << "," << y;
}

// A quad's vertices rewritten whole in place through a lock: the frame shows what was written,
// and after a second write to the same allocation, the second.
TEST_F(BufferPoolsGl, VerticesWrittenWholeAreWhatTheNextFrameDraws)
{
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    constexpr std::uint32_t fvf = 0x144, SystemMem = 2;
    const std::uint32_t pad = m.AllocVertices(3, fvf, SystemMem);
    const std::uint32_t v = m.AllocVertices(4, fvf, SystemMem);
    const std::uint32_t i = m.AllocIndices(6, SystemMem);
    ASSERT_TRUE(pad && v && i);
    ASSERT_EQ(m.GetVertexBuffer(v)->GetStride(), 28u);
    if (std::uint8_t* indices = m.LockIndices(i)) {
        const std::uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(indices, quad, sizeof quad);
        m.UnlockIndices(i);
    }
    // Pre-transformed position, colour, texture coordinates: 28 bytes.
    struct Vertex
    {
        float x, y, z, rhw;
        std::uint32_t colour;
        float u, v;
    };
    static_assert(sizeof(Vertex) == 28);
    auto write = [&](float l, float t, float r, float b, std::uint32_t colour) {
        std::uint8_t* data = m.LockVertices(v);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(m.GetVertexBuffer(v)->GetLockCount(), 1);
        const Vertex quad[4] = {{l, t, 0.5f, 1.0f, colour, 0, 0},
                                {r, t, 0.5f, 1.0f, colour, 0, 0},
                                {r, b, 0.5f, 1.0f, colour, 0, 0},
                                {l, b, 0.5f, 1.0f, colour, 0, 0}};
        std::memcpy(data, quad, sizeof quad);
        m.UnlockVertices(v);
    };
    const std::array<int, 3> green{0, 255, 0}, red{255, 0, 0}, black{0, 0, 0};

    write(99.5f, 99.5f, 199.5f, 149.5f, 0xFF00FF00u);
    EXPECT_EQ(m.GetVertexBuffer(v)->GetLockCount(), 0);
    std::vector<std::uint8_t> bgr = DrawQuad(m, v, i);
    EXPECT_EQ(Pixel(bgr, 100, 100), green);
    EXPECT_EQ(Pixel(bgr, 199, 149), green);
    EXPECT_EQ(Pixel(bgr, 500, 400), black);

    write(499.5f, 399.5f, 599.5f, 449.5f, 0xFFFF0000u);
    bgr = DrawQuad(m, v, i);
    EXPECT_EQ(Pixel(bgr, 500, 400), red);
    EXPECT_EQ(Pixel(bgr, 599, 449), red);
    EXPECT_EQ(Pixel(bgr, 100, 100), black);
}

} // namespace

// Materials on the headless OpenGL device at 64 x 64: a directional light on a textured quad, the
// doubled modulation of a kind 3 stage, wireframe, culling, a texture shifted and scaled along v, and the
// transparent pass putting the nearer of two half-transparent quads on top.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/scene/qw3DObject.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwLight.h"
#include "render/frame/qwMaterial.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "render/pools/qwVertexBuffer.h"
#include "tests/support/gl/GlTestDrawing.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace {

using bftest::GeometryObject;
using bftest::RowTexture;

constexpr int kSide = 64;
constexpr std::array<int, 3> kClear{0x33, 0x33, 0x33};
constexpr std::uint32_t kLitFormat = gfx::fvf::Xyz | gfx::fvf::Normal | gfx::fvf::Tex1; // 0x112
constexpr std::uint32_t kScreenFormat = gfx::fvf::XyzRhw | gfx::fvf::Diffuse;
constexpr std::uint32_t kColorFormat = gfx::fvf::Xyz | gfx::fvf::Diffuse;

float Bits(std::uint32_t v)
{
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The same of one colour.
qwTexture* SolidTexture(gfx::Device* device, std::uint32_t argb)
{
    return RowTexture(device, {argb, argb, argb, argb});
}

// A quad over the whole view at depth 0.5 facing the viewer, with normals and texture coordinates.
GeometryObject* LitQuad()
{
    std::vector<float> v;
    const float corners[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& c : corners)
        v.insert(v.end(), {c[0], c[1], 0.5f, 0, 0, -1, (c[0] + 1) / 2, (1 - c[1]) / 2});
    return new GeometryObject(kLitFormat, 32, std::move(v));
}

// Screen-space triangles of one colour: pixel centres at whole coordinates.
GeometryObject* ScreenTriangles(const std::vector<std::array<float, 2>>& points, std::uint32_t argb)
{
    std::vector<float> v;
    for (const auto& p : points)
        v.insert(v.end(), {p[0], p[1], 0.5f, 1.0f, Bits(argb)});
    auto* o = new GeometryObject(kScreenFormat, 20, std::move(v));
    o->material.lighting = false;
    return o;
}

class MaterialGl : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        bftest::HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(manager.Initialize(&small, nullptr, nullptr, false));
        bftest::DrawInClipSpace(manager);
    }
    std::vector<std::uint8_t> Frame() { return bftest::RenderAndReadBack(manager, kSide, kSide); }
    static std::array<int, 3> Rgb(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        return PixelRgb(bgr, x, y, kSide);
    }
    static void ExpectNear(const std::array<int, 3>& got, const std::array<int, 3>& want, int tolerance)
    {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], tolerance) << "channel " << k;
    }
    static int Lit(const std::vector<std::uint8_t>& bgr)
    {
        int n = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                n += Rgb(bgr, x, y) != kClear;
        return n;
    }

    // An unlit quad over the whole view, every vertex at (u, v) = (0.5, v), its texture's rows red,
    // green, blue and white from v 0 on; added to the view.
    GeometryObject* RowQuad(float v)
    {
        std::vector<float> vertices;
        const float corners[6][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, 1}, {1, -1}, {-1, -1}};
        for (const auto& c : corners)
            vertices.insert(vertices.end(), {c[0], c[1], 0.5f, 0, 0, -1, 0.5f, v});
        auto* quad = new GeometryObject(kLitFormat, 32, std::move(vertices));
        quad->material.lighting = false;
        quad->material.AddTextureStage(
            RowTexture(manager.GetDevice(), {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}), 0,
            qwTextureStage::Modulate, 0, false, false);
        manager.AddObject(quad);
        return quad;
    }

    gfx::gl::HeadlessWindowHost small{kSide, kSide};
    qwGraphicsManager manager;
};

TEST_F(MaterialGl, DirectionalLightAtSixtyDegreesHalvesTheTexel)
{
    GeometryObject* quad = LitQuad();
    quad->material.AddTextureStage(SolidTexture(manager.GetDevice(), 0xFFC86428u), 1, qwTextureStage::Modulate, 0,
                                   false, false);
    quad->material.SetAmbient(0, 0, 0, 0);
    manager.AddObject(quad);
    // 60 degrees from the quad's normal (0, 0, -1), travelling into the screen.
    manager.AddObject(new qwLight(3, {0, 0, 0}, {0.8660254f, 0.0f, 0.5f}));
    const std::vector<std::uint8_t> frame = Frame();
    ExpectNear(Rgb(frame, 32, 32), {100, 50, 20}, 3);
    ExpectNear(Rgb(frame, 5, 60), {100, 50, 20}, 3);
}

TEST_F(MaterialGl, DoubledModulationTurns64Into128WithLightingOff)
{
    GeometryObject* quad = LitQuad();
    quad->material.lighting = false;
    quad->material.AddTextureStage(SolidTexture(manager.GetDevice(), 0xFF404040u), 1, qwTextureStage::DoubleModulate, 0,
                                   false, false);
    manager.AddObject(quad);
    ExpectNear(Rgb(Frame(), 32, 32), {128, 128, 128}, 2);
}

TEST_F(MaterialGl, WireframeDrawsTheEdgesOnly)
{
    // A square over 16..48 drawn as two triangles; the solid one covers 32 x 32 pixels.
    GeometryObject* square = ScreenTriangles({{16, 16}, {48, 16}, {48, 48}, {16, 16}, {48, 48}, {16, 48}}, 0xFFFFFFFFu);
    square->material.cull = false;
    manager.AddObject(square);
    const std::vector<std::uint8_t> solid = Frame();
    EXPECT_EQ(Rgb(solid, 40, 24), (std::array<int, 3>{255, 255, 255}));
    EXPECT_GE(Lit(solid), 32 * 32);

    square->material.fillMode = 1;
    const std::vector<std::uint8_t> wire = Frame();
    // Away from the edges and the diagonal: the clear colour.
    EXPECT_EQ(Rgb(wire, 40, 24), kClear);
    EXPECT_EQ(Rgb(wire, 24, 40), kClear);
    const int lit = Lit(wire);
    EXPECT_GT(lit, 3 * 32);
    EXPECT_LT(lit, 8 * 32);
    // Each side shows within a pixel of its line.
    auto litNear = [&](int x, int y, bool alongX) {
        for (int d = -1; d <= 1; ++d)
            if (Rgb(wire, alongX ? x + d : x, alongX ? y : y + d) != kClear)
                return true;
        return false;
    };
    EXPECT_TRUE(litNear(16, 32, true));
    EXPECT_TRUE(litNear(48, 32, true));
    EXPECT_TRUE(litNear(32, 16, false));
    EXPECT_TRUE(litNear(32, 48, false));
}

TEST_F(MaterialGl, CullingHidesACounterClockwiseTriangle)
{
    // Down the left side, then right: counter-clockwise as seen on the screen.
    GeometryObject* triangle = ScreenTriangles({{10, 10}, {10, 54}, {54, 54}}, 0xFF00FF00u);
    manager.AddObject(triangle);
    EXPECT_EQ(Rgb(Frame(), 20, 44), kClear);
    triangle->material.cull = false;
    EXPECT_EQ(Rgb(Frame(), 20, 44), (std::array<int, 3>{0, 255, 0}));
}

// A shifted first texture set draws the texture moved along v, wrapping past its edge; back at no
// shift the quad draws its vertices' coordinates again.
TEST_F(MaterialGl, TextureShiftMovesTheFirstSetAlongV)
{
    // Row 0 of the texture unless shifted.
    GeometryObject* quad = RowQuad(0.13f);
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    struct Case
    {
        float shift;
        std::array<int, 3> colour;
    };
    for (const Case& c : {Case{0.0f, red}, Case{0.25f, green}, Case{0.5f, blue}, Case{-0.25f, white},
                          Case{1.75f, white}, Case{0.0f, red}}) {
        SCOPED_TRACE(c.shift);
        quad->material.textureShiftV = c.shift;
        EXPECT_EQ(Rgb(Frame(), 32, 32), c.colour);
    }
    // A single-stage material drawn after a shifted one keeps none of its shift.
    quad->material.textureShiftV = 0.25f;
    EXPECT_EQ(Rgb(Frame(), 32, 32), green);
    quad->material.textureShiftV = 0.0f;
    quad->material.singleStage = true;
    quad->material.chosenStage = 0;
    EXPECT_EQ(Rgb(Frame(), 32, 32), red);
}

// A scaled first texture set: its v is scaled, then moved, as drawn (a cable squeezes its texture
// this way); a scale of u leaves v alone.
TEST_F(MaterialGl, TextureScaleStretchesTheFirstSetBeforeItsShift)
{
    GeometryObject* quad = RowQuad(0.15f);
    const std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    struct Case
    {
        float scaleU, scaleV, shiftV;
        std::array<int, 3> colour;
    };
    for (const Case& c :
         {Case{1, 1, 0, red}, Case{1, 2, 0, green}, Case{1, 4, 0, blue}, Case{1, 6, 0, white}, Case{1, 2, 0.25f, blue},
          Case{1, -1, 0, white}, Case{1, 0, 0.3f, green}, Case{5, 1, 0, red}, Case{1, 1, 0, red}}) {
        SCOPED_TRACE(::testing::Message() << c.scaleU << " " << c.scaleV << " " << c.shiftV);
        quad->material.textureScaleU = c.scaleU;
        quad->material.textureScaleV = c.scaleV;
        quad->material.textureShiftV = c.shiftV;
        EXPECT_EQ(Rgb(Frame(), 32, 32), c.colour);
    }
}

// Queues two overlapping half-transparent quads from one pooled buffer, the nearer one first.
class TransparentQuads : public qw3DObject
{
public:
    TransparentQuads(qwGraphicsManager& m, gfx::Device* device)
    {
        vertices_ = m.AllocVertices(8, kColorFormat, 1);
        indices_ = m.AllocIndices(12, 1);
        auto* v = reinterpret_cast<float*>(m.LockVertices(vertices_));
        const float z[2] = {0.3f, 0.6f};
        const std::uint32_t color[2] = {0x80FF0000u, 0x8000FF00u}; // near red, far green
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int q = 0; q < 2; ++q)
            for (int c = 0; c < 4; ++c) {
                float* p = v + (q * 4 + c) * 4;
                p[0] = corners[c][0];
                p[1] = corners[c][1];
                p[2] = z[q];
                p[3] = Bits(color[q]);
            }
        m.UnlockVertices(vertices_);
        const std::uint16_t list[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        std::memcpy(m.LockIndices(indices_), list, sizeof list);
        m.UnlockIndices(indices_);
        material.blend = true;
        material.sorted = true;
        material.lighting = false;
        material.cull = false;
        material.AddTextureStage(SolidTexture(device, 0xFFFFFFFFu), 1, qwTextureStage::Modulate, 0, false, false);
    }
    bool Render(qwRenderContext& ctx) override
    {
        qwGraphicsManager& m = *ctx.manager;
        m.QueueTransparentSubset(math::Identity(), m.GetVertexBuffer(vertices_), m.GetIndexBuffer(indices_), 4, 8, 0,
                                 m.GetStartIndex(indices_), m.GetStartVertex(vertices_), &material, 0, false, 50);
        return true;
    }
    qwMaterial material;

private:
    std::uint32_t vertices_ = 0, indices_ = 0;
};

TEST_F(MaterialGl, TransparentPassPutsTheNearerQuadOnTop)
{
    manager.AddObject(new TransparentQuads(manager, manager.GetDevice()));
    // Green over the clear colour, then red over that, each at half strength.
    ExpectNear(Rgb(Frame(), 32, 32), {140, 76, 13}, 2);
}

} // namespace

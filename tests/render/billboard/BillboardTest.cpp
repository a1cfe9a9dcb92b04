// Billboards on the recording null device: size from the texture, the corners and their texture
// coordinates, the colour word, the lock sequence of the streaming buffer, fixed pixel size and
// the buffer's life across a reset.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "render/math/qwMath.h"
#include "render/billboard/qwBillboard.h"
#include "render/billboard/qwBillboardVertexBuffer.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "tests/render/textures/TextureTestFixture.h"

namespace {

struct Vertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
// The buffer reports a stride of 24, so the struct must be exactly 24 bytes. Otherwise the memcpy
// of 4 * sizeof(Vertex) in Written would read past or short of four vertices.
static_assert(sizeof(Vertex) == 24);

class BillboardTest : public bftest::TextureTest
{
protected:
    // Start uses `profile`, which a derived fixture sets in its constructor before SetUp runs. The
    // camera sits 100 units down -z looking at the origin, with a 1.0 radian field of view and a
    // 4:3 aspect.
    void SetUp() override
    {
        ASSERT_TRUE(Start(profile));
        SetView({0, 0, -100}, {0, 0, 0});
        Device()->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 5000.0f));
    }
    // Each billboard from Make holds one reference the test took. Releasing them here balances
    // those references before the base fixture's teardown runs.
    void TearDown() override
    {
        for (qwBillboard* b : made)
            b->Release();
        made.clear();
        TextureTest::TearDown();
    }

    void SetView(const qwVector3& eye, const qwVector3& at)
    {
        Device()->SetTransform(gfx::ts::View, math::LookAtLH(eye, at, {0, 1, 0}));
    }
    // A created billboard (its buffer built) placed at p.
    template <class T = qwBillboard> T* Make(const qwVector3& p = {10, 5, 3})
    {
        // Retain gives the test the reference that TearDown releases. CreateTree is what records
        // the CreateVertexBuffer seen in the wrap test, so a billboard from Make can draw straight
        // away.
        T* b = new T;
        b->Retain();
        b->CreateTree();
        b->SetWorldMatrix(math::Translation(p));
        made.push_back(b);
        return b;
    }
    // Every draw is expected to return true, even after a reset when there is no buffer to draw
    // into.
    void Draw(qwBillboard& b)
    {
        qwRenderContext ctx{Device(), manager.get()};
        EXPECT_TRUE(b.Render(ctx));
    }
    // The four vertices the last draw wrote.
    static std::vector<Vertex> Written(const qwBillboard& b)
    {
        // This reads from the pointer the buffer kept from its last lock, so it is only meaningful
        // right after a Draw.
        std::vector<Vertex> out(4);
        std::memcpy(out.data(), b.GetVertexBuffer()->GetLockedPointer(), 4 * sizeof(Vertex));
        return out;
    }

    std::vector<qwBillboard*> made;
    // This stays Default unless a derived fixture's constructor changes it.
    gfx::null::NamedProfile profile = gfx::null::NamedProfile::Default;
};

void ExpectNear(const qwVector3& got, const qwVector3& want, const char* what, int i)
{
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " corner " << i;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " corner " << i;
    EXPECT_NEAR(got.z, want.z, 1e-3f) << what << " corner " << i;
}

TEST_F(BillboardTest, ConstructorMaterialIsAlphaTestedUnlitAndTwoSided)
{
    // A bare billboard, never given CreateTree, already has its full material.
    qwBillboard b;
    const qwMaterial& m = b.GetMaterial();
    EXPECT_TRUE(m.blend);
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_FALSE(m.sorted);
    EXPECT_TRUE(m.ambientFromVertexColor);
    EXPECT_FALSE(m.lighting);
    EXPECT_FALSE(m.cull);
    EXPECT_TRUE(m.depthTest && m.depthWrite);
    ASSERT_EQ(m.GetStageCount(), 1u);
    EXPECT_EQ(m.GetTexture(0), nullptr);
    EXPECT_TRUE(b.IsFacingCamera());
    EXPECT_EQ(b.GetColor(), qwColor(1, 1, 1, 1));
    EXPECT_EQ(b.GetOrientationMatrix(), math::Matrix{});
    // m is a reference to the billboard's own material, so it sees these two setters turn off both
    // depth flags.
    b.SetZEnable(false);
    b.SetZWriteEnable(false);
    EXPECT_FALSE(m.depthTest || m.depthWrite);
}

TEST_F(BillboardTest, TextureSizeTimesScaleAndTheRadiusFromScale)
{
    qwBillboard* b = Make();
    // A 64 x 32 image at the default scale gives a 64 x 32 quad.
    qwTexture* t = b->SetTexture(WriteBmp("tree.bmp", 64, 32), true);
    ASSERT_NE(t, nullptr);
    const qwTextureStage* stage = b->GetMaterial().GetStage(0);
    ASSERT_EQ(b->GetMaterial().GetStageCount(), 1u);
    EXPECT_EQ(stage->texture, t);
    EXPECT_EQ(stage->filter, 1);
    EXPECT_EQ(stage->kind, 0);
    EXPECT_EQ(stage->texCoordSet, 0);
    EXPECT_TRUE(stage->clampU && stage->clampV);
    EXPECT_FLOAT_EQ(b->GetWidth(), 64.0f);
    EXPECT_FLOAT_EQ(b->GetHeight(), 32.0f);
    EXPECT_FLOAT_EQ(b->GetRadius(), 0.0f); // the texture sizes the quad; only the scale sets the radius

    // At scale 0.5 the quad becomes 64 * 0.5 = 32 by 32 * 0.5 = 16. The radius becomes 32, equal
    // to the scaled width here.
    b->SetScale(0.5f);
    EXPECT_FLOAT_EQ(b->GetWidth(), 32.0f);
    EXPECT_FLOAT_EQ(b->GetHeight(), 16.0f);
    EXPECT_FLOAT_EQ(b->GetRadius(), 32.0f);
}

TEST_F(BillboardTest, MissingTextureGivesAStageWithoutTextureAndNoSize)
{
    qwBillboard* b = Make();
    // SetTexture returns null for a file that is not there, but the material still keeps its
    // single stage, with no texture.
    EXPECT_EQ(b->SetTexture((dir.Path() / "missing.bmp").string(), true), nullptr);
    ASSERT_EQ(b->GetMaterial().GetStageCount(), 1u);
    EXPECT_EQ(b->GetMaterial().GetTexture(0), nullptr);
    // With no texture, any scale times the zero size stays 0.
    b->SetScale(3.0f);
    EXPECT_FLOAT_EQ(b->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(b->GetRadius(), 0.0f);
    ClearLog();
    Draw(*b); // a quad of size 0 still draws
    EXPECT_EQ(Lines(gfx::Op::DrawPrimitive).size(), 1u);
    // All corners collapse onto the placement point (10, 5, 3).
    for (const qwVector3& c : {b->GetCorners()[0], b->GetCorners()[3]})
        ExpectNear(c, {10, 5, 3}, "empty", 0);
}

struct CornerCase
{
    const char* name;
    qwVector3 eye;   // the camera looks at the billboard's position from here
    int orientation; // 0 faces the camera, 1 identity matrix, 2 yaw of 90 degrees
    // When true, the quad rises from its position instead of being centred on it.
    bool bottomAnchored;
    // These are the corners in drawing order: bottom right, bottom left, top right, top left.
    qwVector3 expected[4];
};

class BillboardCorners : public BillboardTest, public ::testing::WithParamInterface<CornerCase>
{
};

// A 64 x 32 texture at scale 0.5 (32 x 16 world units) placed at (10, 5, 3).
TEST_P(BillboardCorners, CornersInDrawingOrderWithTheirTextureCoordinates)
{
    const CornerCase& c = GetParam();
    SetView(c.eye, {10, 5, 3});
    qwBillboard* b = Make();
    ASSERT_NE(b->SetTexture(WriteBmp("tree.bmp", 64, 32), true), nullptr);
    // Half extents of 16 x 8 around (10, 5, 3) give x = 26 or -6 and y = -3 or 13 in the centred
    // case. Bottom anchoring moves the y values to 5 and 5 + 16 = 21.
    b->SetScale(0.5f);
    b->SetBottomAnchored(c.bottomAnchored);
    if (c.orientation == 1)
        b->SetOrientationMatrix(math::Identity());
    else if (c.orientation == 2)
        b->SetOrientation(qwVector3{0, std::numbers::pi_v<float> / 2, 0});
    Draw(*b);

    const std::vector<Vertex> v = Written(*b);
    // Right corners take u = 1 and bottom corners take v = 1, matching the strip order of the
    // expected corners.
    const float uv[4][2] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(b->GetCorners()[i], c.expected[i], c.name, i);
        ExpectNear({v[i].x, v[i].y, v[i].z}, c.expected[i], c.name, i);
        EXPECT_EQ(v[i].u, uv[i][0]) << c.name << " " << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << c.name << " " << i;
        // The default white colour (1, 1, 1, 1) packs to all ones.
        EXPECT_EQ(v[i].color, 0xFFFFFFFFu);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BillboardCorners,
    ::testing::Values(
        CornerCase{"centred", {10, 5, -97}, 0, false, {{26, -3, 3}, {-6, -3, 3}, {26, 13, 3}, {-6, 13, 3}}},
        // Standing on its position: the lowest corners lie at its height for a level camera.
        CornerCase{"bottom anchored", {10, 5, -97}, 0, true, {{26, 5, 3}, {-6, 5, 3}, {26, 21, 3}, {-6, 21, 3}}},
        // Looking along +x, the camera's right is -z.
        CornerCase{"camera along x", {-90, 5, 3}, 0, false, {{10, -3, -13}, {10, -3, 19}, {10, 13, -13}, {10, 13, 19}}},
        // A fixed identity orientation keeps the quad in the world x-y plane whatever the camera does.
        CornerCase{"identity orientation", {-90, 5, 3}, 1, false, {{26, -3, 3}, {-6, -3, 3}, {26, 13, 3}, {-6, 13, 3}}},
        CornerCase{"yaw 90", {10, 5, -97}, 2, true, {{10, 5, 19}, {10, 5, -13}, {10, 21, 19}, {10, 21, -13}}}),
    [](const auto& info) {
        // gtest parameter names may not contain spaces, so each space becomes an underscore.
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

// A device that takes only square power-of-two textures puts an odd-sized image on a page.
class BillboardOnPageTest : public BillboardTest
{
protected:
    // The profile is set here because SetUp passes it to Start, which runs after the constructor.
    BillboardOnPageTest() { profile = gfx::null::NamedProfile::Pow2SquareOnlyMax512; }
};

TEST_F(BillboardOnPageTest, ColourWordTruncatesEachProductAndThePageRectangleGivesTheTextureCoordinates)
{
    qwBillboard* b = Make();
    // A 100 x 60 image does not fit a square power-of-two-only device, so it lands on a page. The
    // quad still takes the image's size.
    qwTexture* t = b->SetTexture(WriteBmp("odd.bmp", 100, 60), true);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(t->IsOnPage());
    EXPECT_FLOAT_EQ(b->GetWidth(), 100.0f);
    EXPECT_FLOAT_EQ(b->GetHeight(), 60.0f);
    float u0, v0, u1, v1;
    t->GetTexCoords(u0, v0, u1, v1);
    // u1 below 1 proves the coordinates come from a sub-rectangle of the page, not from the full
    // texture.
    ASSERT_LT(u1, 1.0f);
    b->SetColor(qwColor(0.5f, 0.25f, 1.0f, 0.999f));
    Draw(*b);
    const std::vector<Vertex> v = Written(*b);
    const float uv[4][2] = {{u1, v1}, {u0, v1}, {u1, v0}, {u0, v0}};
    for (int i = 0; i < 4; ++i) {
        // Each channel is multiplied by 255 and truncated. Alpha 0.999 gives 254.745, which
        // becomes 0xFE. Red 0.5 gives 127.5, which becomes 0x7F. Green 0.25 gives 63.75, which
        // becomes 0x3F. Blue 1.0 gives 0xFF. They pack in alpha, red, green, blue order.
        EXPECT_EQ(v[i].color, 0xFE7F3FFFu) << i;
        EXPECT_EQ(v[i].u, uv[i][0]) << i;
        EXPECT_EQ(v[i].v, uv[i][1]) << i;
    }
}

TEST_F(BillboardTest, DrawSetsAnIdentityWorldAndDrawsATwoTriangleStripFromTheLockedStart)
{
    qwBillboard* b = Make();
    const std::uint32_t before = qwGraphicsManager::GetTrianglesDrawn();
    ClearLog();
    Draw(*b);
    EXPECT_EQ(Lines(gfx::Op::SetVertexShader), (std::vector<std::string>{"SetVertexShader 0x142"}));
    const auto worlds = Lines(gfx::Op::SetTransform);
    ASSERT_EQ(worlds.size(), 1u);
    // The single transform the draw sets is identity, because the vertices already hold world
    // positions, as the corner tests show.
    EXPECT_EQ(worlds[0], "SetTransform 256 identity");
    const auto streams = Lines(gfx::Op::SetStreamSource);
    ASSERT_EQ(streams.size(), 1u);
    // The stream is bound with the 24-byte vertex stride.
    EXPECT_NE(streams[0].find(" 24"), std::string::npos) << streams[0];
    EXPECT_EQ(Lines(gfx::Op::DrawPrimitive), (std::vector<std::string>{"DrawPrimitive TriangleStrip 0 2"}));
    // The two-triangle strip adds 2 to the manager's triangle counter.
    EXPECT_EQ(qwGraphicsManager::GetTrianglesDrawn(), before + 2);
}

// One buffer of 200 vertices serves 50 quads; the 51st draw in a frame starts again at the front
// with a discard.
TEST_F(BillboardTest, FiftyOneDrawsDiscardAppendFortyNineTimesAndWrap)
{
    ClearLog();
    qwBillboard* b = Make();
    const auto created = Lines(gfx::Op::CreateVertexBuffer);
    ASSERT_EQ(created.size(), 1u);
    // 4800 bytes is 200 vertices of 24 bytes each.
    EXPECT_EQ(created[0].rfind("CreateVertexBuffer 4800 0x208 0x142 ", 0), 0u) << created[0];
    EXPECT_NE(created[0].find("Default"), std::string::npos) << created[0];

    ClearLog();
    for (int i = 0; i < 51; ++i)
        Draw(*b);
    const auto locks = Lines(gfx::Op::Lock);
    const auto draws = Lines(gfx::Op::DrawPrimitive);
    ASSERT_EQ(locks.size(), 51u);
    ASSERT_EQ(draws.size(), 51u);
    for (int i = 0; i < 51; ++i) {
        // Each draw takes the next 4 vertices. Draw 49 starts at vertex 196 (byte 4704). Draw 50
        // would need vertices 200 to 203, so it starts again at 0.
        const int first = i < 50 ? i * 4 : 0;
        // The first lock and the lock after the wrap use one flag word, and the 49 appends between
        // them use the other.
        const char* flags = (i == 0 || i == 50) ? "0x2800" : "0x1800";
        // The lock covers 96 bytes, which is 4 vertices of 24.
        EXPECT_NE(locks[i].find(" " + std::to_string(first * 24) + " 96 " + flags), std::string::npos)
            << i << ": " << locks[i];
        EXPECT_EQ(draws[i], "DrawPrimitive TriangleStrip " + std::to_string(first) + " 2") << i;
    }
    EXPECT_EQ(Log().Count(gfx::Op::Unlock), 51u);
}

TEST_F(BillboardTest, BufferRefusesMoreThanItsCapacityAndTheDestructorUnlocksAndReleases)
{
    const std::uint32_t live = Device()->GetTestControl()->LiveResources(gfx::Pool::Default);
    auto buffer = std::make_unique<qwBillboardVertexBuffer>(Device());
    // Building the buffer adds exactly one live resource to the Default pool.
    EXPECT_EQ(Device()->GetTestControl()->LiveResources(gfx::Pool::Default), live + 1);
    EXPECT_EQ(buffer->GetCapacity(), 200u);
    EXPECT_EQ(buffer->GetStride(), 24u);
    EXPECT_TRUE(buffer->IsFresh());
    std::uint32_t first = 99;
    // A request for 201 vertices, one more than the capacity, returns null.
    EXPECT_EQ(buffer->Lock(201, first), nullptr);
    EXPECT_TRUE(buffer->IsFresh()); // a refused lock changes nothing
    // Taking all 200 vertices at once starts at vertex 0 and moves the write position to the end.
    ASSERT_NE(buffer->Lock(200, first), nullptr);
    EXPECT_EQ(first, 0u);
    EXPECT_FALSE(buffer->IsFresh());
    EXPECT_EQ(buffer->GetWritePosition(), 200u);
    ClearLog();
    // The buffer is destroyed while still locked. Its destructor unlocks once and releases once,
    // bringing the live count back.
    buffer.reset(); // still locked
    EXPECT_EQ(Log().Count(gfx::Op::Unlock), 1u);
    EXPECT_EQ(Log().Count(gfx::Op::Release), 1u);
    EXPECT_EQ(Device()->GetTestControl()->LiveResources(gfx::Pool::Default), live);
}

TEST_F(BillboardTest, ResetDropsTheBufferAndRestorationBuildsAFreshOne)
{
    qwBillboard* b = Make();
    // Registering with the manager is what lets InvalidateDeviceObjects and RestoreDeviceObjects
    // reach this billboard.
    manager->AddObject(b);
    Draw(*b);
    Draw(*b);
    manager->InvalidateDeviceObjects();
    EXPECT_EQ(b->GetVertexBuffer(), nullptr);
    ClearLog();
    Draw(*b); // nothing to draw into: nothing drawn, nothing broken
    EXPECT_EQ(Log().Count(gfx::Op::DrawPrimitive), 0u);
    manager->RestoreDeviceObjects();
    ASSERT_NE(b->GetVertexBuffer(), nullptr);
    ClearLog();
    Draw(*b);
    const auto locks = Lines(gfx::Op::Lock);
    ASSERT_EQ(locks.size(), 1u);
    // Two draws before the reset had advanced the buffer. The rebuilt buffer starts again at byte
    // 0 with the first-lock flags.
    EXPECT_NE(locks[0].find(" 0 96 0x2800"), std::string::npos) << locks[0];
    // The billboard is removed from the manager before TearDown releases it.
    manager->RemoveObject(b);
}

TEST_F(BillboardTest, FixedPixelSizeScalesWithTheProjectedUnitSize)
{
    qwBillboard* b = Make({0, 0, 0});
    // Asking for 32 x 16 pixels switches the billboard to fixed pixel size.
    b->SetPixelSize(32, 16);
    EXPECT_TRUE(b->IsFixedPixelSize());
    EXPECT_EQ(b->GetPixelWidth(), 32);
    for (float distance : {50.0f, 500.0f}) {
        SetView({0, 0, -distance}, {0, 0, 0});
        Draw(*b);
        math::Matrix view, projection;
        Device()->GetTransform(gfx::ts::View, &view);
        Device()->GetTransform(gfx::ts::Projection, &projection);
        const float s = ProjectedUnitSize({0, 0, 0}, view, projection, 800);
        // The world size is twice the pixel size times s, checked at two distances ten times
        // apart, so the size follows the projection.
        EXPECT_FLOAT_EQ(b->GetWidth(), s * 64.0f) << distance;
        EXPECT_FLOAT_EQ(b->GetHeight(), s * 32.0f) << distance;
        // The camera looks straight down the axis at the origin, so corner 0 lies half the width
        // right and half the height down.
        ExpectNear(b->GetCorners()[0], {s * 32.0f, -s * 16.0f, 0}, "pixel size", 0);
    }
}

} // namespace

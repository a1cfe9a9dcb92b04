// Texture stages, texture formats, mip chains and generated coordinates on real frames.

#include <array>
#include <functional>

#include "tests/platform/gfx/gl/GlFixture.h"

using namespace gfx;
using namespace gltest;

namespace {

// A quad whose two texture sets read texel 0 of a 1x1 texture (set 0) and a second (set 1).
std::vector<RhwColorTex2> Quad2(std::uint32_t color)
{
    std::vector<RhwColorTex2> out;
    for (const RhwColorTex& v : RhwQuad(0, 0, 64, 64, color)) {
        // Set 1's u becomes u / 2 + 0.5, so it spans only the right half of a texture. At the
        // probe, set 0 reads b's left texel and set 1 its right one.
        out.push_back({v.x, v.y, v.z, v.rhw, v.color, v.u, v.v, v.u * 0.5f + 0.5f, v.v});
    }
    return out;
}

struct StageCase
{
    const char* name;
    std::uint32_t diffuse;
    // Sets stages and textures using a (1 by 1) and b (2 by 1) as the case needs.
    std::function<void(Device*, Texture* a, Texture* b)> setUp;
    Rgb want;
};

class GlStageTest : public GlDeviceTest, public ::testing::WithParamInterface<StageCase>
{
};

TEST_P(GlStageTest, CombinesAsWorkedOut)
{
    const StageCase& c = GetParam();
    // a: one texel (255, 128, 64); b: left half (64, 32, 16), right half (10, 20, 30). The probe
    // reads b's left texel through set 0 and its right one through set 1.
    Texture* a = MakeTexture(1, 1, {0xFFFF8040u});
    Texture* b = MakeTexture(2, 1, {0xFF402010u, 0xFF0A141Eu});
    ASSERT_TRUE(a && b);
    device->SetRenderState(rs::Lighting, 0);
    device->SetRenderState(rs::CullMode, cull::None);
    c.setUp(device, a, b);
    ClearAll();
    Draw(FvfRhwColorTex2, Quad2(c.diffuse));
    // At x 16, set 0's u is about 0.25 and set 1's about 0.625.
    EXPECT_TRUE(Near(Pixel(16, 32), c.want, 2));
}

// Sets one stage's colour operation and both arguments in one call.
void Stage(Device* d, std::uint32_t s, std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2)
{
    d->SetTextureStageState(s, tss::ColorOp, op);
    d->SetTextureStageState(s, tss::ColorArg1, arg1);
    d->SetTextureStageState(s, tss::ColorArg2, arg2);
}

INSTANTIATE_TEST_SUITE_P(Stages, GlStageTest,
                         ::testing::Values(StageCase{"DiffuseModulatesTexel",
                                                     0xFF808080u,
                                                     [](Device* d, Texture* a, Texture*) {
                                                         d->SetTexture(0, a);
                                                         Stage(d, 0, top::Modulate, ta::Texture, ta::Diffuse);
                                                     },
                                                     {128, 64, 32}},
                                           StageCase{"NoTextureReadsWhite",
                                                     0xFF204060u,
                                                     [](Device* d, Texture*, Texture*) {
                                                         Stage(d, 0, top::Modulate, ta::Texture, ta::Diffuse);
                                                     },
                                                     {32, 64, 96}},
                                           StageCase{"StageOneAdds",
                                                     0xFF808080u,
                                                     [](Device* d, Texture* a, Texture* b) {
                                                         d->SetTexture(0, a);
                                                         d->SetTexture(1, b);
                                                         Stage(d, 0, top::Modulate, ta::Texture, ta::Diffuse);
                                                         Stage(d, 1, top::Add, ta::Texture, ta::Current);
                                                         d->SetTextureStageState(1, tss::TexCoordIndex, 1);
                                                     },
                                                     {128 + 10, 64 + 20, 32 + 30}},
                                           StageCase{"StageOneModulates2x",
                                                     0xFF808080u,
                                                     [](Device* d, Texture* a, Texture* b) {
                                                         d->SetTexture(0, a);
                                                         d->SetTexture(1, b);
                                                         Stage(d, 0, top::Modulate, ta::Texture, ta::Diffuse);
                                                         Stage(d, 1, top::Modulate2x, ta::Texture, ta::Current);
                                                         d->SetTextureStageState(1, tss::TexCoordIndex, 1);
                                                     },
                                                     {128 * 10 * 2 / 255, 64 * 20 * 2 / 255, 32 * 30 * 2 / 255}},
                                           StageCase{"DisabledStageOneIgnoresStageTwo",
                                                     0xFF808080u,
                                                     [](Device* d, Texture* a, Texture* b) {
                                                         d->SetTexture(0, a);
                                                         d->SetTexture(2, b);
                                                         Stage(d, 0, top::Modulate, ta::Texture, ta::Diffuse);
                                                         // A disabled stage 1 ends the chain, so stage 2's
                                                         // texture b never reaches the pixel.
                                                         Stage(d, 1, top::Disable, ta::Texture, ta::Current);
                                                         Stage(d, 2, top::SelectArg1, ta::Texture, ta::Current);
                                                     },
                                                     {128, 64, 32}},
                                           StageCase{"TexCoordIndexOneReadsSecondSet",
                                                     0xFFFFFFFFu,
                                                     [](Device* d, Texture*, Texture* b) {
                                                         d->SetTexture(0, b);
                                                         Stage(d, 0, top::SelectArg1, ta::Texture, ta::Diffuse);
                                                         // Set 1 reads b's right texel (10, 20, 30).
                                                         d->SetTextureStageState(0, tss::TexCoordIndex, 1);
                                                     },
                                                     {10, 20, 30}},
                                           StageCase{"TextureFactorArgument",
                                                     0xFFFFFFFFu,
                                                     [](Device* d, Texture*, Texture*) {
                                                         d->SetRenderState(rs::TextureFactor, 0xFF112233u);
                                                         Stage(d, 0, top::SelectArg1, ta::TFactor, ta::Diffuse);
                                                     },
                                                     {0x11, 0x22, 0x33}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FormatCase
{
    Format format;
    // Each value sets the format's red bits in full, plus its alpha bits where it has them. For
    // example, 0xF800 is R5G6B5's top five bits and 0xFF00 is A4R4G4B4's alpha and red nibbles.
    std::uint32_t red; // the texel's stored value for opaque red
};

class GlFormatTest : public GlDeviceTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(GlFormatTest, OpaqueRedShowsRed)
{
    const FormatCase& c = GetParam();
    Texture* t = MakeTexture(1, 1, 1, c.format);
    ASSERT_NE(t, nullptr);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Ok);
    // Copies only as many bytes as one texel of this format holds.
    std::memcpy(lr.bits, &c.red, FormatBytes(c.format));
    t->UnlockRect(0);
    device->SetRenderState(rs::Lighting, 0);
    device->SetTexture(0, t);
    // A green clear, so a texel read with the wrong channels or as transparent does not pass as
    // red.
    ClearAll(0xFF00FF00u);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(32, 32), (Rgb{255, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Formats, GlFormatTest,
                         ::testing::Values(FormatCase{Format::A8R8G8B8, 0xFFFF0000u},
                                           FormatCase{Format::X8R8G8B8, 0x00FF0000u},
                                           FormatCase{Format::R5G6B5, 0xF800u}, FormatCase{Format::X1R5G5B5, 0x7C00u},
                                           FormatCase{Format::A1R5G5B5, 0xFC00u}, FormatCase{Format::A4R4G4B4, 0xFF00u},
                                           FormatCase{Format::R8G8B8, 0xFF0000u}),
                         [](const auto& info) { return std::string(FormatName(info.param.format)); });

// 32-bit texels go to GL as they are stored: each row from its own pitch, the alpha byte of an X
// format ignored (opaque however it is set), the alpha of A8R8G8B8 blended by its weight.
struct WideTexelCase
{
    Format format;
    std::array<Rgb, 6> want; // texels (0, 0) to (2, 1) drawn over green, rows from the top
};

class GlWideTexelTest : public GlDeviceTest, public ::testing::WithParamInterface<WideTexelCase>
{
};

TEST_P(GlWideTexelTest, RowsAndAlphaShowAsStored)
{
    const WideTexelCase& c = GetParam();
    // Three texels a row: a row of 12 bytes lies in a longer pitch.
    Texture* t = MakeTexture(3, 2, 1, c.format);
    ASSERT_NE(t, nullptr);
    // Row 0: opaque red, blue with alpha 0, grey. Row 1: (16, 32, 48), yellow, magenta with alpha
    // 0x80.
    Fill(t, 0, {0xFFFF0000u, 0x000000FFu, 0xFF808080u, 0xFF102030u, 0xFFFFFF00u, 0x80FF00FFu});
    device->SetRenderState(rs::Lighting, 0);
    device->SetRenderState(rs::AlphaBlendEnable, 1);
    device->SetRenderState(rs::SrcBlend, blend::SrcAlpha);
    device->SetRenderState(rs::DestBlend, blend::InvSrcAlpha);
    device->SetTextureStageState(0, tss::MinFilter, texf::Point);
    device->SetTextureStageState(0, tss::MagFilter, texf::Point);
    device->SetTexture(0, t);
    ClearAll(0xFF00FF00u);
    // 48 by 32 pixels over 3 by 2 texels: each texel fills a 16 by 16 block, probed at its centre.
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 48, 32, 0xFFFFFFFFu));
    for (int i = 0; i < 6; ++i) {
        const int x = (i % 3) * 16 + 8, y = (i / 3) * 16 + 8;
        EXPECT_TRUE(Near(Pixel(x, y), c.want[static_cast<std::size_t>(i)], 2)) << "texel " << i % 3 << ", " << i / 3;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, GlWideTexelTest,
                         ::testing::Values(WideTexelCase{Format::A8R8G8B8,
                                                         {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{128, 128, 128},
                                                          Rgb{16, 32, 48}, Rgb{255, 255, 0}, Rgb{128, 127, 128}}},
                                           WideTexelCase{Format::X8R8G8B8,
                                                         {Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{128, 128, 128},
                                                          Rgb{16, 32, 48}, Rgb{255, 255, 0}, Rgb{255, 0, 255}}}),
                         [](const auto& info) { return std::string(FormatName(info.param.format)); });

TEST_F(GlDeviceTest, FourBitAlphaBlendsByItsWeight)
{
    Texture* t = MakeTexture(1, 1, 1, Format::A4R4G4B4);
    ASSERT_NE(t, nullptr);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Ok);
    const std::uint16_t texel = 0x8F00; // alpha 8, red 15
    std::memcpy(lr.bits, &texel, 2);
    t->UnlockRect(0);
    device->SetRenderState(rs::Lighting, 0);
    device->SetRenderState(rs::AlphaBlendEnable, 1);
    device->SetRenderState(rs::SrcBlend, blend::SrcAlpha);
    device->SetRenderState(rs::DestBlend, blend::InvSrcAlpha);
    device->SetTexture(0, t);
    ClearAll();
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu));
    // Alpha 8 of 15 is about 0.533, and red 15 of 15 is 255: 255 * 0.533 ≈ 136 over the clear.
    EXPECT_TRUE(Near(Pixel(32, 32), Rgb{136, 0, 0}, 2));
}

TEST_F(GlDeviceTest, ShortMipChainIsCompleteAndSampled)
{
    // The levels run 256x64, 128x32, 64x16, 32x8, 16x4, 8x2 and 4x1. The chain stops at 4x1 rather
    // than 1x1.
    Texture* t = MakeTexture(256, 64, 7, Format::A8R8G8B8);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->GetLevelCount(), 7u);
    SurfaceDesc last;
    ASSERT_EQ(t->GetLevelDesc(6, &last), Ok);
    EXPECT_EQ(last.width, 4u);
    EXPECT_EQ(last.height, 1u);
    const std::uint32_t colors[7] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u,
                                     0xFF500000u, 0xFF600000u, 0xFF00C0FFu};
    for (std::uint32_t level = 0; level < 7; ++level) {
        SurfaceDesc d;
        t->GetLevelDesc(level, &d);
        Fill(t, level, std::vector<std::uint32_t>(static_cast<std::size_t>(d.width) * d.height, colors[level]));
    }
    device->SetRenderState(rs::Lighting, 0);
    device->SetTexture(0, t);
    device->SetTextureStageState(0, tss::MinFilter, texf::Point);
    device->SetTextureStageState(0, tss::MipFilter, texf::Point);
    ClearAll();
    // Four pixels by one row: the texture shrinks 64 times on both axes, so point mip filtering
    // picks level 6.
    Draw(FvfRhwColorTex, RhwQuad(10, 10, 14, 11, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(11, 10), (Rgb{0, 0xC0, 0xFF}));
}

TEST_F(GlDeviceTest, TextureChangedBetweenDrawsShowsNewTexel)
{
    Texture* t = BindTexture(1, 1, {0xFFFF0000u});
    ASSERT_NE(t, nullptr);
    ClearAll();
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 32, 64, 0xFFFFFFFFu));
    // Changes the texel after the left half is drawn. The right half must show blue while the left
    // keeps red.
    Fill(t, 0, {0xFF0000FFu});
    Draw(FvfRhwColorTex, RhwQuad(32, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 0, 255}));
}

// Filling another texture, one already drawn with, between two draws uploads it through unit 0;
// the second draw, with no stage changed, still reads the stage's own texture.
TEST_F(GlDeviceTest, UploadOfAnotherTextureBetweenDrawsLeavesTheStageItsTexture)
{
    // Stage 0 holds other for the first draw; t is made but not yet set.
    Texture* other = BindTexture(1, 1, {0xFF00FF00u});
    Texture* t = MakeTexture(1, 1, {0xFFFF0000u});
    ASSERT_TRUE(other && t);
    ClearAll();
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(16, 32), (Rgb{0, 255, 0}));
    device->SetTexture(0, t);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 32, 64, 0xFFFFFFFFu));
    // Updates other while t is on stage 0 and no stage state has changed since.
    Fill(other, 0, {0xFF0000FFu});
    Draw(FvfRhwColorTex, RhwQuad(32, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    // Both halves red: the right half drawn after the upload still samples t.
    EXPECT_EQ(Pixel(48, 32), (Rgb{255, 0, 0}));
    // Leaves stage 0 empty so the fixture does not end with t bound.
    device->SetTexture(0, nullptr);
}

TEST_F(GlDeviceTest, ReadOnlyLockUploadsNothing)
{
    Texture* t = BindTexture(1, 1, {0xFFFF0000u});
    ASSERT_NE(t, nullptr);
    ClearAll();
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu));
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, lock::ReadOnly), Ok);
    std::uint32_t texel = 0;
    std::memcpy(&texel, lr.bits, 4);
    EXPECT_EQ(texel, 0xFFFF0000u);
    // Written through a read-only lock. The draw after the unlock must still show the red the
    // texture held.
    texel = 0xFF0000FFu; // a write the lock did not allow
    std::memcpy(lr.bits, &texel, 4);
    t->UnlockRect(0);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu));
    EXPECT_EQ(Pixel(32, 32), (Rgb{255, 0, 0}));
}

// A preloaded texture and buffer are made in GL then and there: the first draw with them makes
// and sends nothing more, and draws what they held.
TEST_F(GlDeviceTest, PreLoadMakesTheTextureAndBufferBeforeTheFirstDraw)
{
    Texture* t = MakeTexture(1, 1, {0xFF0000FFu});
    ASSERT_NE(t, nullptr);
    const std::vector<RhwColorTex> quad = RhwQuad(0, 0, 64, 64, 0xFFFFFFFFu);
    VertexBuffer* vb = nullptr;
    // A managed buffer sized for the six vertices of RhwQuad.
    ASSERT_EQ(device->CreateVertexBuffer(static_cast<std::uint32_t>(quad.size() * sizeof quad[0]), 0, FvfRhwColorTex,
                                         Pool::Managed, &vb),
              Ok);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), Ok);
    std::memcpy(p, quad.data(), quad.size() * sizeof quad[0]);
    vb->Unlock();

    // These are counters for the whole process, so the test checks only how much they change.
    const std::uint64_t texturesBefore = gfx::gl::TexturesMade();
    const std::uint64_t bytesBefore = gfx::gl::UploadedBufferBytes();
    t->PreLoad();
    vb->PreLoad();
    vb->PreLoad(); // made once
    EXPECT_EQ(gfx::gl::TexturesMade(), texturesBefore + 1);
    // Exactly one texture made, and exactly the buffer's bytes sent, despite the second PreLoad.
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), bytesBefore + quad.size() * sizeof quad[0]);

    device->SetRenderState(rs::Lighting, 0);
    device->SetTexture(0, t);
    device->SetVertexShader(FvfRhwColorTex);
    device->SetStreamSource(0, vb, sizeof quad[0]);
    ClearAll();
    // Two triangles from the six vertices in the buffer.
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Ok);
    EXPECT_EQ(gfx::gl::TexturesMade(), texturesBefore + 1);
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), bytesBefore + quad.size() * sizeof quad[0]);
    EXPECT_EQ(Pixel(32, 16), (Rgb{0, 0, 255}));
    // Unbinds the buffer and texture before Release, so the device holds neither afterwards.
    device->SetStreamSource(0, nullptr, 0);
    device->SetTexture(0, nullptr);
    vb->Release();
}

// 8x8 texels, each its own colour: texel (i, j) is (i * 20, j * 20, 77).
std::vector<std::uint32_t> TexelGrid()
{
    std::vector<std::uint32_t> texels(64);
    for (std::uint32_t j = 0; j < 8; ++j) {
        for (std::uint32_t i = 0; i < 8; ++i) {
            texels[j * 8 + i] = 0xFF000000u | ((i * 20) << 16) | ((j * 20) << 8) | 77u;
        }
    }
    return texels;
}

TEST_F(GlDeviceTest, SphereMapStageSamplesFromTheCameraSpaceNormal)
{
    Texture* t = BindTexture(8, 8, TexelGrid());
    ASSERT_NE(t, nullptr);
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Texture);
    device->SetTextureStageState(0, tss::TexCoordIndex, tci::CameraSpaceNormal);
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Count2);
    // The expected texel implies u = 0.5 nx + 0.5 and v = -0.5 ny + 0.5: the scale, then the
    // shift.
    device->SetTransform(ts::Texture0, math::Scaling(0.5f, -0.5f, 1.0f) * math::Translation(0.5f, 0.5f, 0.0f));
    ClearAll();
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0.6f, 0.6f, -0.53f}));
    // The normal gives (0.8, 0.2). Times 8 that is (6.4, 1.6), so point sampling picks texel (6,
    // 1) = (120, 20, 77).
    EXPECT_EQ(Pixel(32, 32), (Rgb{6 * 20, 1 * 20, 77})); // (0.8, 0.2) on 8x8 texels

    // Texture transforms off: the same texel set through plain coordinates.
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
    device->SetTextureStageState(0, tss::TexCoordIndex, 0);
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0.3f, 0.7f}));
    // (0.3, 0.7) times 8 is (2.4, 5.6), giving texel (2, 5).
    EXPECT_EQ(Pixel(32, 32), (Rgb{2 * 20, 5 * 20, 77}));
}

// Camera-space positions as coordinates carry all three of x, y and z: a texture transform that
// takes u from z alone reads the texel at the quad's depth.
TEST_F(GlDeviceTest, CameraSpacePositionStageReadsTheDepth)
{
    std::vector<std::uint32_t> strip(8);
    for (std::uint32_t i = 0; i < 8; ++i) {
        strip[i] = 0xFF000000u | ((i * 30) << 16) | 77u;
    }
    Texture* t = BindTexture(8, 1, strip);
    ASSERT_NE(t, nullptr);
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Texture);
    device->SetTextureStageState(0, tss::TexCoordIndex, tci::CameraSpacePosition);
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Count2);
    // Zero-initialised, so only the entries set below contribute. u takes z through m[2][0], and
    // row 3 adds the constants.
    Matrix fromDepth{};
    fromDepth.m[2][0] = 1.0f; // u = z + 1/16
    fromDepth.m[3][0] = 0.0625f;
    fromDepth.m[3][1] = 0.5f; // v in the middle of the one row
    fromDepth.m[3][3] = 1.0f;
    device->SetTransform(ts::Texture0, fromDepth);
    ClearAll();
    Draw(FvfXyzNormal, FullQuad(XyzNormal{0, 0, 0, 0, 0, -1}, 0.5f));
    EXPECT_EQ(Pixel(32, 32), (Rgb{4 * 30, 0, 77})); // u 0.5625: texel 4
    // Puts stage 0 back to the vertex's own coordinates with no transform, for whatever runs next.
    device->SetTextureStageState(0, tss::TexCoordIndex, 0);
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
}

// A texture transform on a vertex's own two coordinates moves them by its third row, as the game's
// scrolling textures set it; the texture wraps past its edge.
struct TexShiftCase
{
    // Written into the matrix's third row: du to m[2][0] and dv to m[2][1].
    float du, dv;
    int i, j; // the texel drawn
};

class GlTexShiftTest : public GlDeviceTest, public ::testing::WithParamInterface<TexShiftCase>
{
};

TEST_P(GlTexShiftTest, TheThirdRowMovesTheVertexCoordinates)
{
    Texture* t = BindTexture(8, 8, TexelGrid());
    ASSERT_NE(t, nullptr);
    device->SetRenderState(rs::CullMode, cull::None);
    device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device->SetTextureStageState(0, tss::ColorArg1, ta::Texture);
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Count2);
    Matrix shift = math::Identity();
    shift.m[2][0] = GetParam().du;
    shift.m[2][1] = GetParam().dv;
    device->SetTransform(ts::Texture0, shift);
    ClearAll();
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0.3f, 0.3f}));
    // The vertex's (0.3, 0.3) moved by (du, dv), times 8. For example, 0.3 + 0.875 = 1.175 wraps
    // to 0.175, giving texel 1; -0.25 gives 0.05, giving texel 0.
    EXPECT_EQ(Pixel(32, 32), (Rgb{GetParam().i * 20, GetParam().j * 20, 77}));

    // Off again: the coordinates as the vertices hold them.
    device->SetTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0.3f, 0.3f}));
    // 0.3 times 8 is 2.4, so texel (2, 2) whatever the matrix holds.
    EXPECT_EQ(Pixel(32, 32), (Rgb{2 * 20, 2 * 20, 77}));
}

INSTANTIATE_TEST_SUITE_P(Shifts, GlTexShiftTest,
                         ::testing::Values(TexShiftCase{0, 0, 2, 2}, TexShiftCase{0, 0.25f, 2, 4},
                                           TexShiftCase{0.5f, 0, 6, 2}, TexShiftCase{0, 0.875f, 2, 1},
                                           TexShiftCase{-0.25f, -0.25f, 0, 0}));

// GL keeps a unit's coordinate generation and sampler while the unit is off and across a reset:
// a stage-1 draw after a generated-coordinate draw, a reset and a one-stage draw reads its own
// coordinates with its own filter.
TEST_F(GlDeviceTest, StageOneReadsItsCoordinatesAfterGenerationResetAndOneStageDraw)
{
    // Four texels: u 0 red, 0.25 green, 0.5 blue, 0.75 yellow.
    const std::vector<std::uint32_t> strip{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    Texture* white = MakeTexture(1, 1, {0xFFFFFFFFu});
    Texture* colours = MakeTexture(4, 1, strip);
    ASSERT_TRUE(white && colours);
    // Stage 0 selects a white texel and stage 1 selects its own, so the pixel is stage 1's texel;
    // only stage 1's coordinate source changes between calls.
    const auto twoStages = [&](std::uint32_t texCoordIndex) {
        device->SetRenderState(rs::Lighting, 0);
        device->SetRenderState(rs::CullMode, cull::None);
        device->SetTexture(0, white);
        device->SetTexture(1, colours);
        device->SetTextureStageState(0, tss::ColorOp, top::SelectArg1);
        device->SetTextureStageState(0, tss::ColorArg1, ta::Texture);
        device->SetTextureStageState(1, tss::ColorOp, top::SelectArg1);
        device->SetTextureStageState(1, tss::ColorArg1, ta::Texture);
        device->SetTextureStageState(1, tss::TexCoordIndex, texCoordIndex);
    };
    // The first draw leaves stage 1 with generated coordinates and a linear filter.
    twoStages(tci::CameraSpacePosition);
    device->SetTextureStageState(1, tss::MagFilter, texf::Linear);
    device->SetTextureStageState(1, tss::MinFilter, texf::Linear);
    ClearAll();
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0, 0}));
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);

    // Uses the fixture's own presentation parameters.
    ASSERT_EQ(device->Reset(params), Ok);
    device->SetRenderState(rs::Lighting, 0);
    device->SetTexture(0, white);
    ClearAll();
    // A one-stage draw, with stage 1 left off.
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0, 0}));

    // Sets stage 1 back to set 0 but does not set its filters again.
    twoStages(0);
    Draw(FvfXyzNormalTex, FullQuad(XyzNormalTex{0, 0, 0, 0, 0, -1, 0.8125f, 0.5f}));
    // u 0.8125 is texel position 3.25, a quarter of the way into texel 3. Exact yellow needs the
    // vertex's own coordinates and no linear mix with the blue texel beside it.
    EXPECT_EQ(Pixel(32, 32), (Rgb{255, 255, 0}));
    device->SetTexture(0, nullptr);
    device->SetTexture(1, nullptr);
}

TEST_F(GlDeviceTest, TextureAboveTheMaximumIsRefused)
{
    Caps caps;
    ASSERT_EQ(device->GetDeviceCaps(&caps), Ok);
    Texture* t = nullptr;
    // Twice the reported maximum width must be refused, with the output pointer left null.
    EXPECT_EQ(device->CreateTexture(caps.maxTextureWidth * 2, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t),
              InvalidCall);
    EXPECT_EQ(t, nullptr);
}

} // namespace

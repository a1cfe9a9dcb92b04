// Textures and glyph pages drawn on the headless OpenGL device, checked on read-back pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/fonts/qwFont.h"
#include "render/fonts/qwFontBuilder.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/render/ImageWriters.h"

namespace {

// Vertex layout for gfx::fvf::XyzRhw | gfx::fvf::Tex1: a screen position with its reciprocal w,
// then one u, v pair. Its size is the stride given to SetStreamSource.
struct RhwTex
{
    float x, y, z, rhw, u, v;
};

class TexturesGl : public bftest::HeadlessGlTest
{
protected:
    // The base fixture can skip the test. In that case, return before creating the manager, so
    // manager and device stay unset. The failed ASSERTs below end the test at that point.
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        manager = std::make_unique<qwGraphicsManager>();
        ASSERT_TRUE(manager->Initialize(&host, nullptr, nullptr, false));
        device = manager->GetDevice();
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // Fonts and textures are released while the manager and its device still exist. The
        // manager then goes before the base fixture tears down.
        ReleaseFontsAndTextures();
        manager.reset();
        HeadlessGlTest::TearDown();
    }

    // Draws the texture over the 4 x 4 pixels from (x, y), texel centres on pixel centres.
    std::vector<std::uint8_t> DrawQuad(gfx::Texture* texture, int x, int y, bool blend)
    {
        // Shifting by half a pixel puts each texel centre on a pixel centre. For x = 37, l = 36.5
        // and r = 40.5, so texel i (u = (i + 0.5) / 4) lands at 36.5 + i + 0.5 = 37 + i.
        const float l = x - 0.5f, t = y - 0.5f, r = l + 4, b = t + 4;
        // Two triangles, (l,t)-(r,t)-(r,b) and (l,t)-(r,b)-(l,b), at depth 0.5 with rhw 1. Their
        // u, v run from 0 to 1 across the quad.
        const RhwTex quad[6] = {{l, t, 0.5f, 1, 0, 0}, {r, t, 0.5f, 1, 1, 0}, {r, b, 0.5f, 1, 1, 1},
                                {l, t, 0.5f, 1, 0, 0}, {r, b, 0.5f, 1, 1, 1}, {l, b, 0.5f, 1, 0, 1}};
        gfx::VertexBuffer* vb = nullptr;
        const std::uint32_t fvf = gfx::fvf::XyzRhw | gfx::fvf::Tex1;
        EXPECT_EQ(device->CreateVertexBuffer(sizeof quad, gfx::usage::WriteOnly, fvf, gfx::Pool::SystemMem, &vb),
                  gfx::Ok);
        std::uint8_t* p = nullptr;
        vb->Lock(0, 0, &p, 0);
        std::memcpy(p, quad, sizeof quad);
        vb->Unlock();
        // ARGB 0xFF336699 is red 0x33, green 0x66, blue 0x99. The glyph test reads it back as
        // 0x99, 0x66, 0x33, so read-back bytes are blue, green, red.
        device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFF336699u, 1.0f, 0);
        device->BeginScene();
        // Culling is off, so the winding of either triangle cannot drop it.
        manager->SetRenderState(gfx::rs::CullMode, gfx::cull::None);
        manager->SetRenderState(gfx::rs::AlphaBlendEnable, blend ? 1 : 0);
        // The blend factors are set even when blending is off. The glyph test then gets
        // source-alpha-over compositing.
        manager->SetRenderState(gfx::rs::SrcBlend, gfx::blend::SrcAlpha);
        manager->SetRenderState(gfx::rs::DestBlend, gfx::blend::InvSrcAlpha);
        // Colour and alpha both come from the texture alone, so an unblended pixel equals its
        // texel.
        manager->SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::SelectArg1);
        manager->SetTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Texture);
        manager->SetTextureStageState(0, gfx::tss::AlphaOp, gfx::top::SelectArg1);
        manager->SetTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Texture);
        // Point sampling with no mip filter gives each pixel exactly one texel, never an average
        // of neighbours.
        manager->SetTextureStageState(0, gfx::tss::MagFilter, gfx::texf::Point);
        manager->SetTextureStageState(0, gfx::tss::MinFilter, gfx::texf::Point);
        manager->SetTextureStageState(0, gfx::tss::MipFilter, gfx::texf::None);
        manager->SetTexture(0, texture);
        manager->SetVertexShader(fvf);
        device->SetStreamSource(0, vb, sizeof(RhwTex));
        EXPECT_EQ(device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::Ok);
        // The stream and texture stage are unbound before the buffer is released and the scene
        // ends, so nothing stays bound to freed objects.
        device->SetStreamSource(0, nullptr, 0);
        manager->SetTexture(0, nullptr);
        vb->Release();
        device->EndScene();
        std::vector<std::uint8_t> pixels;
        // The 4 x 4 rectangle from (x, y) comes back as three bytes per pixel, 48 in all.
        EXPECT_EQ(device->ReadBackBuffer({x, y, x + 4, y + 4}, pixels), gfx::Ok);
        return pixels;
    }

    std::unique_ptr<qwGraphicsManager> manager;
    gfx::Device* device = nullptr;
    bftest::TempDir dir;
};

TEST_F(TexturesGl, BmpTexelsLandOnTheirPixels)
{
    bftest::BmpSpec spec;
    spec.width = 4;
    spec.height = 4;
    // Each pixel has exactly one channel at 255, and which one rotates with i + 2j. For example,
    // (0,0) sets c = 0 and (1,0) sets c = 2, so a one-pixel shift or a swapped row would change
    // the bytes.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                spec.pixels.push_back(((i + 2 * j + c) % 3 == 0) ? 255 : 0);
    const auto bytes = bftest::MakeBmp(spec);
    const std::string path = (dir.Path() / "check.bmp").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    qwTexture* texture = qwTextureCache::GetTexture(path, false);
    ASSERT_NE(texture, nullptr);
    // An origin away from (0,0) exercises the half-pixel offset in DrawQuad.
    const auto pixels = DrawQuad(texture->GetD3DTexture(), 37, 21, false);
    ASSERT_EQ(pixels.size(), 4u * 4u * 3u);
    // The read-back is compared byte for byte with the file's pixel bytes, so the texture keeps
    // their order and placement.
    EXPECT_EQ(pixels, spec.pixels);
    qwTextureCache::ReleaseTexture(texture);
}

TEST_F(TexturesGl, GlyphCoverageBlendsOverTheClearColour)
{
    qwFontPage page;
    page.data.pageWidth = page.data.pageHeight = 4;
    // Every third texel has full coverage and the rest have none.
    for (int i = 0; i < 16; ++i)
        page.texels.push_back(GlyphTexel((i % 3 == 0) ? 0xFF : 0x00));
    const std::string path = (dir.Path() / "page.qwff").string();
    ASSERT_TRUE(WriteFontPageFile(path, page, true));
    qwFont* font = qwFontRegistry::LoadFont(path, "page");
    // The loaded page must already own a device texture before it is drawn.
    ASSERT_TRUE(font->GetPage()->IsCreated());
    const auto pixels = DrawQuad(font->GetPage()->GetD3DTexture(), 10, 10, true);
    ASSERT_EQ(pixels.size(), 48u);
    for (int i = 0; i < 16; ++i) {
        const std::uint8_t* px = &pixels[i * 3];
        // The expectations show that coverage acts as alpha over a white glyph: full coverage
        // gives white, and none leaves the clear colour.
        if (i % 3 == 0)
            EXPECT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255) << i;
        else
            EXPECT_TRUE(px[0] == 0x99 && px[1] == 0x66 && px[2] == 0x33) << i;
    }
}

} // namespace

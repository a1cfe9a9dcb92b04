// The graphics manager over the OpenGL device (headless): start-up from the defaults, and a
// screenshot of a drawn frame.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "render/manager/qwGraphicsManager.h"
#include "tests/support/TempDir.h"

namespace {

// One vertex in the layout the quad is drawn with (XyzRhw | Diffuse): four floats then a packed
// colour, 20 bytes with no padding, so sizeof(RhwColor) serves as the stream stride.
struct RhwColor
{
    float x, y, z, rhw;
    std::uint32_t color;
};

class GraphicsGl : public bftest::HeadlessGlTest
{
};

TEST_F(GraphicsGl, DefaultsGiveAnEightHundredBySixHundredDevice)
{
    qwGraphicsManager m;
    // Null settings make the manager fall back to its defaults, which must give an 800x600
    // viewport and back buffer alike.
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    ASSERT_NE(m.GetDevice(), nullptr);
    std::uint32_t w = 0, h = 0;
    ASSERT_TRUE(m.GetViewportSize(w, h));
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_EQ(m.GetPresentParams().backBufferWidth, 800u);
    EXPECT_EQ(m.GetPresentParams().backBufferHeight, 600u);
}

TEST_F(GraphicsGl, ScreenshotShowsTheDrawnQuad)
{
    bftest::TempDir dir;
    // SaveScreenshot takes a relative path, so the working directory is moved into the temporary
    // one, and the ScreenShots folder must exist before saving.
    bftest::ScopedCurrentDir cwd(dir.Path());
    dir.MakeDir("ScreenShots");
    qwGraphicsManager m;
    ASSERT_TRUE(m.Initialize(&host, nullptr, nullptr, false));
    gfx::Device* device = m.GetDevice();
    ASSERT_NE(device, nullptr);

    // Pixels 100..199 x 50..149 in red.
    const float l = 99.5f, t = 49.5f, r = 199.5f, b = 149.5f;
    // Two triangles, (l,t)-(r,t)-(r,b) and (l,t)-(r,b)-(l,b), share the diagonal and cover the
    // rectangle at depth 0.5 with rhw 1, all in opaque red, which the file reads back as 255,0,0.
    const RhwColor quad[6] = {{l, t, 0.5f, 1, 0xFFFF0000u}, {r, t, 0.5f, 1, 0xFFFF0000u}, {r, b, 0.5f, 1, 0xFFFF0000u},
                              {l, t, 0.5f, 1, 0xFFFF0000u}, {r, b, 0.5f, 1, 0xFFFF0000u}, {l, b, 0.5f, 1, 0xFFFF0000u}};
    gfx::VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(sizeof quad, gfx::usage::WriteOnly, gfx::fvf::XyzRhw | gfx::fvf::Diffuse,
                                         gfx::Pool::SystemMem, &vb),
              gfx::Ok);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), gfx::Ok);
    std::memcpy(p, quad, sizeof quad);
    vb->Unlock();

    ASSERT_EQ(device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, qwGraphicsManager::GetClearColor(),
                            1.0f, 0),
              gfx::Ok);
    ASSERT_EQ(device->BeginScene(), gfx::Ok);
    // With culling off the winding of the two triangles does not matter, and stage 0 selecting the
    // diffuse argument passes the vertex colour through untouched.
    m.SetRenderState(gfx::rs::CullMode, gfx::cull::None);
    m.SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::SelectArg1);
    m.SetTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Diffuse);
    m.SetVertexShader(gfx::fvf::XyzRhw | gfx::fvf::Diffuse);
    device->SetStreamSource(0, vb, sizeof(RhwColor));
    EXPECT_EQ(device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2), gfx::Ok);
    // The stream is unbound before the buffer is released, so the device is not left pointing at a
    // freed buffer.
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    ASSERT_EQ(device->EndScene(), gfx::Ok);
    ASSERT_EQ(device->Present(), gfx::Ok);

    ASSERT_TRUE(m.SaveScreenshot(&host, "ScreenShots\\screenshot"));
    const std::string f = bftest::ReadFileText(dir.Path() / "ScreenShots/screenshot.bmp");
    // 800 pixels at 3 bytes make 2400 bytes a row, already a multiple of 4 so no padding, giving
    // 54 + 2400*600 = 1,440,054 bytes.
    ASSERT_EQ(f.size(), 54u + 2400u * 600u);
    auto pixel = [&f](int x, int y) {
        // Rows are stored bottom-up, so screen row y sits at file row 599-y; bytes come as blue,
        // green, red and are reversed into red, green, blue.
        const std::size_t at = 54 + static_cast<std::size_t>(599 - y) * 2400 + static_cast<std::size_t>(x) * 3;
        return std::array<int, 3>{static_cast<std::uint8_t>(f[at + 2]), static_cast<std::uint8_t>(f[at + 1]),
                                  static_cast<std::uint8_t>(f[at])};
    };
    const std::array<int, 3> red{255, 0, 0}, clear{0x33, 0x33, 0x33};
    // Corners and centre of the filled square must be red.
    for (auto [x, y] : {std::pair{100, 50}, {199, 50}, {100, 149}, {199, 149}, {150, 100}})
        EXPECT_EQ(pixel(x, y), red) << x << "," << y;
    // Framebuffer corners and pixels just left of, right of and below the square must keep the
    // clear colour.
    for (auto [x, y] : {std::pair{0, 0}, {799, 0}, {0, 599}, {799, 599}, {99, 50}, {200, 100}, {150, 150}})
        EXPECT_EQ(pixel(x, y), clear) << x << "," << y;
}

} // namespace

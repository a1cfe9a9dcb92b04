// The game's path: an SDL window made for OpenGL, the device presenting into it, full screen and
// back. Runs under xvfb-run.

#include "platform/window/Window.h"
#include "tests/platform/gfx/gl/GlFixture.h"

using namespace gfx;
using gltest::Rgb;

namespace {

class GlWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!gltest::SkipGl()) {
            ASSERT_TRUE(window::StartVideo()) << "runs under xvfb-run";
        }
    }
    // No SDL_Quit: it unloads Mesa's driver, whose remaining allocations then show as leaks with
    // no module left to name them by, so no suppression could target only the driver.
    void SetUp() override
    {
        if (gltest::SkipGl()) {
            GTEST_SKIP() << "BRICKFALL_SKIP_GL=1: the GL tests are switched off";
        }
    }
};

Rgb PixelOf(Device* device, int x, int y)
{
    std::vector<std::uint8_t> bgr;
    EXPECT_EQ(device->ReadBackBuffer({x, y, x + 1, y + 1}, bgr), Ok);
    return bgr.size() == 3 ? Rgb{bgr[2], bgr[1], bgr[0]} : Rgb{-1, -1, -1};
}

TEST_F(GlWindowTest, PresentsClearFramesIntoTheWindow)
{
    ASSERT_TRUE(gl::SetWindowAttributes());
    window::Window w;
    window::WindowDesc desc;
    desc.title = "Brickfall GL test";
    desc.width = 800;
    desc.height = 600;
    desc.openGL = true;
    ASSERT_TRUE(w.Create(desc));

    qw::DiagnosticsCapture capture;
    Factory* factory = gl::CreateWindowFactory(w.GetSdlWindow());
    ASSERT_NE(factory, nullptr);
    AdapterIdentifier id;
    ASSERT_EQ(factory->GetAdapterIdentifier(0, 0, &id), Ok);
    EXPECT_EQ(id.description.rfind("OpenGL ", 0), 0u);
    EXPECT_GT(factory->GetAdapterModeCount(0), 0u);

    std::unique_ptr<WindowHost> host = gl::MakeWindowHost(w.GetSdlWindow());
    const Rect client = host->GetClientRect();
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    const Rect desktop = host->GetDesktopRect();
    EXPECT_GT(desktop.right - desktop.left, 0);

    PresentParams params;
    params.backBufferFormat = Format::X8R8G8B8;
    params.windowed = true;
    params.autoDepthStencil = true;
    params.depthFormat = Format::D24X8;
    Device* device = nullptr;
    ASSERT_EQ(factory->CreateDevice(0, DevType::Hal, host.get(), create::HardwareVP, params, &device), Ok)
        << capture.output;
    EXPECT_EQ(params.backBufferWidth, 800u);
    EXPECT_EQ(params.backBufferHeight, 600u);

    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF333333u, 1.0f, 0), Ok);
        ASSERT_EQ(device->BeginScene(), Ok);
        ASSERT_EQ(device->EndScene(), Ok);
        ASSERT_EQ(device->Present(), Ok);
    }
    EXPECT_EQ(gl::TakeGlErrors(), 0u);
    EXPECT_EQ(PixelOf(device, 0, 0), (Rgb{51, 51, 51}));
    EXPECT_EQ(PixelOf(device, 799, 599), (Rgb{51, 51, 51}));

    // Full screen and back: the window host switches, the device resets, nothing errs.
    host->SetStyle(0x10000000u);
    params.windowed = false;
    ASSERT_EQ(device->Reset(params), Ok);
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF333333u, 1.0f, 0), Ok);
    ASSERT_EQ(device->Present(), Ok);
    host->SetStyle(0x10C20000u);
    host->SetPos(10, 10, 800, 600);
    params.windowed = true;
    ASSERT_EQ(device->Reset(params), Ok);
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF333333u, 1.0f, 0), Ok);
    ASSERT_EQ(device->Present(), Ok);
    EXPECT_EQ(gl::TakeGlErrors(), 0u);
    EXPECT_EQ(PixelOf(device, 400, 300), (Rgb{51, 51, 51}));

    EXPECT_EQ(device->Release(), 0u);
    factory->Release();
}

} // namespace

// The game's path: an SDL window made for OpenGL, the device presenting into it, full screen and
// back. Runs under xvfb-run.

#include "platform/window/Window.h"
#include "tests/platform/gfx/gl/GlFixture.h"

#include <SDL.h>
#include <SDL_opengl.h>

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

// The game's window: 800 x 600, made for OpenGL with the device's context attributes.
void MakeGlWindow(window::Window& w, const char* title)
{
    ASSERT_TRUE(gl::SetWindowAttributes());
    window::WindowDesc desc;
    desc.title = title;
    desc.width = 800;
    desc.height = 600;
    desc.openGL = true;
    ASSERT_TRUE(w.Create(desc));
}

PresentParams WindowedParams(Format depth)
{
    PresentParams params;
    params.backBufferFormat = Format::X8R8G8B8;
    params.windowed = true;
    params.autoDepthStencil = true;
    params.depthFormat = depth;
    return params;
}

TEST_F(GlWindowTest, PresentsClearFramesIntoTheWindow)
{
    window::Window w;
    ASSERT_NO_FATAL_FAILURE(MakeGlWindow(w, "Brickfall GL test"));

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

    PresentParams params = WindowedParams(Format::D24X8);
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

// A pixel of the window's own back buffer, read with GL around the device: which buffer a frame
// went to. The device's read framebuffer is bound again after.
Rgb WindowBackPixel(int x, int y, int windowHeight)
{
    const auto bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(SDL_GL_GetProcAddress("glBindFramebuffer"));
    if (!bind) {
        ADD_FAILURE() << "no glBindFramebuffer";
        return {-1, -1, -1};
    }
    GLint was = 0, readBuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &was);
    bind(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    std::uint8_t rgb[3] = {};
    glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    bind(GL_READ_FRAMEBUFFER, static_cast<GLuint>(was));
    return {rgb[0], rgb[1], rgb[2]};
}

// One frame: a clear, a smaller cleared square and a drawn quad, each in its own colour.
struct FramePicture
{
    std::uint32_t background, square, quad;
};

void DrawPicture(Device* device, const FramePicture& picture)
{
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, picture.background, 1.0f, 0), Ok);
    const Rect square{10, 20, 30, 40};
    ASSERT_EQ(device->Clear(1, &square, clear::Target, picture.square, 1.0f, 0), Ok);
    ASSERT_EQ(device->BeginScene(), Ok);
    const std::vector<gltest::RhwColorTex> quad = gltest::RhwQuad(400, 300, 500, 350, picture.quad, 0.5f);
    const auto bytes = static_cast<std::uint32_t>(quad.size() * sizeof(quad[0]));
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(bytes, usage::WriteOnly, gltest::FvfRhwColorTex, Pool::SystemMem, &vb), Ok);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), Ok);
    std::memcpy(p, quad.data(), bytes);
    vb->Unlock();
    device->SetVertexShader(gltest::FvfRhwColorTex);
    device->SetStreamSource(0, vb, sizeof(quad[0]));
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Ok);
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    ASSERT_EQ(device->EndScene(), Ok);
}

Rgb RgbOf(std::uint32_t argb)
{
    return {static_cast<int>(argb >> 16 & 0xFF), static_cast<int>(argb >> 8 & 0xFF), static_cast<int>(argb & 0xFF)};
}

// The frame's three colours where they belong, read back through the device.
void ExpectPicture(Device* device, const FramePicture& picture, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_EQ(PixelOf(device, 0, 0), RgbOf(picture.background));
    EXPECT_EQ(PixelOf(device, 799, 599), RgbOf(picture.background));
    EXPECT_EQ(PixelOf(device, 10, 20), RgbOf(picture.square));
    EXPECT_EQ(PixelOf(device, 29, 39), RgbOf(picture.square));
    EXPECT_EQ(PixelOf(device, 30, 40), RgbOf(picture.background));
    EXPECT_EQ(PixelOf(device, 400, 300), RgbOf(picture.quad));
    EXPECT_EQ(PixelOf(device, 499, 349), RgbOf(picture.quad));
    EXPECT_EQ(PixelOf(device, 500, 350), RgbOf(picture.background));
}

// The first frame goes straight into the window's back buffer and reads back from there, before
// and after it is presented; the next frames go to the device's own buffer and read back as well.
TEST_F(GlWindowTest, DrawsTheFirstFrameIntoTheWindowAndReadsEveryFrameBack)
{
    window::Window w;
    ASSERT_NO_FATAL_FAILURE(MakeGlWindow(w, "Brickfall GL first frame"));
    qw::DiagnosticsCapture capture;
    Factory* factory = gl::CreateWindowFactory(w.GetSdlWindow());
    ASSERT_NE(factory, nullptr);
    std::unique_ptr<WindowHost> host = gl::MakeWindowHost(w.GetSdlWindow());
    PresentParams params = WindowedParams(Format::D24S8);
    Device* device = nullptr;
    ASSERT_EQ(factory->CreateDevice(0, DevType::Hal, host.get(), create::HardwareVP, params, &device), Ok)
        << capture.output;
    ASSERT_EQ(params.backBufferWidth, 800u);
    ASSERT_EQ(params.backBufferHeight, 600u);

    const FramePicture first{0xFF2040C0u, 0xFFE0A010u, 0xFF10C060u};
    DrawPicture(device, first);
    EXPECT_EQ(WindowBackPixel(400, 300, 600), RgbOf(first.quad)) << "the first frame is drawn into the window";
    ExpectPicture(device, first, "the first frame before its present");
    ASSERT_EQ(device->Present(), Ok);
    ExpectPicture(device, first, "the first frame after its present");

    const FramePicture second{0xFF603010u, 0xFF1090F0u, 0xFFF0F0F0u};
    for (int frame = 0; frame < 2; ++frame) {
        DrawPicture(device, second);
        if (frame == 0) {
            EXPECT_NE(WindowBackPixel(400, 300, 600), RgbOf(second.quad)) << "the second frame is drawn off the window";
        }
        ExpectPicture(device, second, "a later frame before its present");
        ASSERT_EQ(device->Present(), Ok);
        ExpectPicture(device, second, "a later frame after its present");
    }
    EXPECT_EQ(gl::TakeGlErrors(), 0u);
    EXPECT_EQ(capture.output.find("incomplete"), std::string::npos) << capture.output;
    EXPECT_EQ(device->Release(), 0u);
    factory->Release();
}

} // namespace

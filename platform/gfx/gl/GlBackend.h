#pragma once
// The OpenGL backend of the graphics device: a compatibility-profile context on the game's SDL
// window, or a headless EGL context for tests and tools. Every frame renders into one framebuffer
// object, so the window, screenshots and tests read the same pixels.
//
// The game: SetWindowAttributes before the window is created (with SDL_WINDOW_OPENGL), then
// InstallWindow(window) so gfx::Create answers with this backend, and a WindowHost from
// MakeWindowHost for the graphics manager.

#include <memory>
#include <string>

#include "platform/gfx/Device.h"

struct SDL_Window;

namespace gfx::gl {

// Asks SDL for a compatibility-profile context with 8-bit red, green, blue and alpha, a 24-bit depth
// buffer and double buffering. Must run after SDL's video starts and before the window is created.
bool SetWindowAttributes();

// A factory whose device draws into the window (not owned; it must outlive the factory). The
// context is made here; when it cannot be, the factory still answers queries and CreateDevice
// fails with a diagnostic.
Factory* CreateWindowFactory(SDL_Window* window);
// A factory over a headless EGL context (Mesa surfaceless); nothing is ever shown.
Factory* CreateHeadlessFactory();

// Makes gfx::Create answer with a window factory, unless BRICKFALL_GFX=null asks for the null
// device.
void InstallWindow(SDL_Window* window);
// Makes gfx::Create answer with a headless factory.
void InstallHeadless();

// One line about the factory's context: the GL version, the renderer, texture units, lights, the
// largest texture and what it lacks; "no context" when it has none, "" for another backend's factory.
std::string DescribeContext(Factory* factory);

// How many GL errors the current context has raised since the last call (and clears them); the
// tests and the window check hold every frame to none.
std::uint32_t TakeGlErrors();

// The vertex and index bytes every GL device of the process has sent to the GL so far: kept
// buffers as they are first drawn, and their written ranges before their next draw.
std::uint64_t UploadedBufferBytes();
// The textures every GL device of the process has made in GL so far (each as it is first drawn
// with, or preloaded).
std::uint64_t TexturesMade();

// The window calls of the device layer over the SDL window (not owned).
std::unique_ptr<WindowHost> MakeWindowHost(SDL_Window* window);

// A window host without a display: a fixed desktop rectangle and a client rectangle equal to the
// last size set.
class HeadlessWindowHost final : public WindowHost
{
public:
    explicit HeadlessWindowHost(int clientWidth = 800, int clientHeight = 600, int desktopWidth = 1920,
                                int desktopHeight = 1080);
    void SetStyle(std::uint32_t style) override { style_ = style; }
    void SetPos(int x, int y, int w, int h) override;
    Rect GetClientRect() override { return {0, 0, width_, height_}; }
    Rect GetDesktopRect() override { return desktop_; }
    std::uint32_t Style() const { return style_; }

private:
    int width_, height_;
    Rect desktop_;
    std::uint32_t style_ = 0;
};

} // namespace gfx::gl

/*
 * Wraps one SDL window per Window object and keeps a file-wide pointer that Create sets to the new
 * window and Destroy clears only when it is the window being destroyed. StartVideo readies Xlib
 * for threads before SDL opens the display, starts video and events, registers the application
 * messages and installs the display-loss handlers on SDL's x11 driver only. SdlSubsystem quits
 * exactly the flags it took, and only if taking them succeeded.
 */
#include "platform/window/Window.h"

#include "platform/window/AppEvents.h"
#include "platform/window/QuitRequests.h"
#include "services/base/qwDiagnostics.h"

#include <SDL.h>

#include <string>
#include <string_view>

namespace window {

namespace {

// Not owned: Create sets it, and only the same window's Destroy or destructor clears it.
Window* g_main = nullptr;

} // namespace

Window::~Window()
{
    Destroy();
}

bool Window::Create(const WindowDesc& desc)
{
    // A second Create first closes the window already open, so on failure the object is closed and
    // no longer the main window.
    Destroy();
    Uint32 flags = 0;
    if (desc.openGL)
        flags |= SDL_WINDOW_OPENGL;
    // Exactly one of the hidden and shown flags is always passed.
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (desc.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    window_ = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desc.width,
                               desc.height, flags);
    if (!window_) {
        qw::DebugPrintf("[window::Window::Create] : %s\n", SDL_GetError());
        return false;
    }
    g_main = this;
    return true;
}

void Window::Destroy()
{
    if (g_main == this)
        g_main = nullptr;
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void Window::SetTitle(std::string_view title)
{
    if (window_)
        SDL_SetWindowTitle(window_, std::string(title).c_str());
}

void Window::Show()
{
    if (window_)
        SDL_ShowWindow(window_);
}

void Window::Hide()
{
    if (window_)
        SDL_HideWindow(window_);
}

void Window::GetSize(int& width, int& height) const
{
    // Both sizes are zero while no window is open.
    width = height = 0;
    if (window_)
        SDL_GetWindowSize(window_, &width, &height);
}

void Window::GetDrawableSize(int& width, int& height) const
{
    width = height = 0;
    // With a high-density display, this pixel size can exceed GetSize's window units.
    if (window_)
        SDL_GL_GetDrawableSize(window_, &width, &height);
}

bool Window::SetSize(int width, int height)
{
    // Zero or negative sizes are refused without calling SDL.
    if (!window_ || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(window_, width, height);
    return true;
}

bool Window::SetFullscreen(bool fullscreen)
{
    // Uses SDL's real fullscreen mode, which can change the display mode, not the desktop-sized
    // variant.
    return window_ && SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN : 0) == 0;
}

bool Window::IsMinimized() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED);
}

bool Window::HasFocus() const
{
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
}

std::uint32_t Window::Id() const
{
    // Zero while no window is open.
    return window_ ? SDL_GetWindowID(window_) : 0;
}

Window* Window::GetMain()
{
    return g_main;
}

bool StartVideo()
{
    // The watchdog looks at the window's events while a script holds the game thread.
    PrepareDisplayForThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        qw::DebugPrintf("[window::StartVideo] : %s\n", SDL_GetError());
        return false;
    }
    RegisterAppMessages();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11")
        InstallDisplayLossHandler();
    return true;
}

void ShutdownSdl()
{
    SDL_Quit();
}

SdlSubsystem::SdlSubsystem(std::uint32_t flags) : flags_(flags)
{
    // ok_ keeps the destructor from quitting subsystems that never started.
    ok_ = SDL_InitSubSystem(flags) == 0;
    if (!ok_)
        qw::DebugPrintf("[window::SdlSubsystem] : %s\n", SDL_GetError());
}

SdlSubsystem::~SdlSubsystem()
{
    if (ok_)
        SDL_QuitSubSystem(flags_);
}

} // namespace window

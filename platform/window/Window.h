#pragma once
// The program's one window (an SDL window underneath) and the SDL start-up rules. The application
// starts video and events with StartVideo and calls ShutdownSdl once at exit; every other layer
// takes the subsystems it needs in pairs (SdlSubsystem). Nothing here touches SDL before it is
// called: no static constructor starts a device library.

#include <cstdint>
#include <string>
#include <string_view>

struct SDL_Window;

namespace window {

struct WindowDesc
{
    std::string title = "Brickfall";
    int width = 800; // client area
    int height = 600;
    bool fullscreen = false;
    bool openGL = true; // a window the graphics device can draw into with OpenGL
    bool hidden = false;
};

class Window
{
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Needs StartVideo first. False (with a diagnostic) when SDL cannot make the window.
    bool Create(const WindowDesc& desc);
    void Destroy();
    bool IsOpen() const { return window_ != nullptr; }

    void SetTitle(std::string_view title);
    void Show();
    void Hide();
    // Client-area size in window units and in pixels of the drawable.
    void GetSize(int& width, int& height) const;
    void GetDrawableSize(int& width, int& height) const;
    bool SetSize(int width, int height);
    bool SetFullscreen(bool fullscreen);
    bool IsMinimized() const;
    bool HasFocus() const;
    // SDL's id of this window (events name their window by it).
    std::uint32_t Id() const;

    // For the platform layers (graphics device, input): the SDL window.
    SDL_Window* GetSdlWindow() const { return window_; }

    // The window most recently created and still open (message boxes use it as their parent).
    static Window* GetMain();

private:
    SDL_Window* window_ = nullptr;
};

// Starts SDL's video and events subsystems (the application, once). False when there is no
// display.
bool StartVideo();
// Makes a broken X display connection, or the game's window destroyed by another X client (a
// BadWindow or BadDrawable error), end the program at once with one line and exit code 1, without
// running the static objects' destructors in the middle of a frame (StartVideo does it on X11).
// Other X errors go to the handler installed before.
void InstallDisplayLossHandler();
// Where the system's pointer stands on the screen, asked of the display server (X11) each time;
// false on another video system or without an answer. SDL's own answer in its relative mouse mode
// changes only with raw motion, which a pointer placed at absolute positions does not send.
bool QueryPointerPlace(const Window& window, int& x, int& y);
// Whether the calling thread is inside QueryPointerPlace's round trip to the display server, whose
// library allocates each answer it reads: a count of the game's own allocations tells them apart.
bool InPointerQuery();
// SDL_Quit, once at exit (the application).
void ShutdownSdl();

// Takes SDL subsystems for one layer and gives them back when it goes (SDL_InitSubSystem and
// SDL_QuitSubSystem in pairs). flags are SDL_INIT_* values.
class SdlSubsystem
{
public:
    explicit SdlSubsystem(std::uint32_t flags);
    ~SdlSubsystem();
    SdlSubsystem(const SdlSubsystem&) = delete;
    SdlSubsystem& operator=(const SdlSubsystem&) = delete;
    bool Ok() const { return ok_; }

private:
    std::uint32_t flags_;
    bool ok_ = false;
};

} // namespace window

// Kept apart from the SDL code: Xlib's header defines names (Window, None, Bool) that collide
// with ours.

#include "platform/window/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {
// Thread-local, so a query on one thread marks only that thread's allocations.
thread_local bool t_inQuery = false;
} // namespace

bool window::InPointerQuery()
{
    return t_inQuery;
}

bool window::QueryPointerPlace(const Window& window, int& x, int& y)
{
    SDL_Window* sdl = window.GetSdlWindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only SDL's X11 driver with an open display gets an answer; otherwise x and y are left
    // untouched.
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    // The flag covers only the round trip, so InPointerQuery is true just while Xlib reads the
    // answer.
    t_inQuery = true;
    const bool answered = XQueryPointer(info.info.x11.display, info.info.x11.window, &root, &child, &rootX, &rootY,
                                        &windowX, &windowY, &buttons);
    t_inQuery = false;
    if (!answered)
        return false;
    // These are root-window (screen) coordinates; the window-relative pair and the buttons are
    // dropped.
    x = rootX;
    y = rootY;
    return true;
}

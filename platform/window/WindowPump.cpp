/*
 * Thin SDL calls for the message loop: a bounded wait that leaves the event queued, the system
 * cursor's visibility, and the cursor's position relative to the window.
 */
#include "platform/window/WindowPump.h"

#include "platform/window/Window.h"

#include <SDL.h>

namespace window {

bool WaitForEvent(int milliseconds)
{
    return SDL_WaitEventTimeout(nullptr, milliseconds) == 1;
}

void ShowSystemCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool GetCursorPosition(const Window& window, int& x, int& y)
{
    SDL_Window* w = window.GetSdlWindow();
    if (!w)
        return false;
    int globalX = 0;
    int globalY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(w, &left, &top);
    // The global position minus the window's top-left; for example, global (500, 300) with the
    // window at (100, 50) gives (400, 250), which can be negative or past the size when the cursor
    // is outside.
    x = globalX - left;
    y = globalY - top;
    return true;
}

} // namespace window

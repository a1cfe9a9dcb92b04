/*
 * Shows the diagnostics sink's message boxes through SDL. A box is tried only when an X11 or
 * Wayland display is named in the environment, and it is parented to the main window when one is
 * open. For a Yes/No question, answer is read on entry to pick the default button and written on
 * return with the button pressed.
 */
#include "platform/window/MessageBox.h"

#include "platform/window/Window.h"
#include "services/base/qwDiagnostics.h"

#include <SDL.h>
#include <cstdlib>
#include <string>

namespace window {

namespace {

bool HaveDisplay()
{
    // A variable that is set but empty counts as no display.
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

bool ShowNativeMessageBox(std::string_view text, std::string_view caption, bool yesNo, qw::BoxIcon icon, bool& answer)
{
    if (!HaveDisplay())
        return false;
    // SDL takes null-terminated strings, which a string_view does not promise, so both are copied.
    std::string t(text), c(caption);
    SDL_Window* parent = Window::GetMain() ? Window::GetMain()->GetSdlWindow() : nullptr;
    const Uint32 symbol = icon == qw::BoxIcon::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    if (!yesNo)
        return SDL_ShowSimpleMessageBox(symbol, c.c_str(), t.c_str(), parent) == 0;

    // On entry, answer picks the defaults: true makes Yes the Return key's button and No the
    // Escape key's; false makes No the Return key's button and gives Escape none.
    const SDL_MessageBoxButtonData buttons[] = {
        {answer ? static_cast<Uint32>(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, 1, "Yes"},
        {answer ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = symbol;
    data.window = parent;
    data.title = c.c_str();
    data.message = t.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int hit = -1;
    // When SDL fails, answer keeps its value from entry.
    if (SDL_ShowMessageBox(&data, &hit) != 0)
        return false;
    // Closing the box without a button counts as No.
    answer = hit == 1;
    return true;
}

void InstallMessageBoxPresenter()
{
    qw::SetMessageBoxPresenter(&ShowNativeMessageBox);
}

} // namespace window

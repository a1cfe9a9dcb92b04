// Kept apart from the SDL code: Xlib's header defines names (Window, None, Bool) that collide
// with ours.

#include "platform/window/Window.h"

#include "services/base/qwDiagnostics.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>

namespace {

// Xlib calls this when the display server goes away (killed, or the connection broken) and ends
// the process with exit() when it returns. exit() would run the static objects' destructors while
// the game is in the middle of a frame: the program ends here instead, without them. The files on
// disk stay as they were; the settings of this run are not saved.
int OnDisplayLost(Display*)
{
    qw::DebugPrintf("The display connection is lost; the game ends without saving its settings\n");
    std::_Exit(1);
}

// The handler Xlib had before ours (SDL's, which ends in Xlib's own): errors that are not ours to
// judge go on to it.
XErrorHandler g_previousErrorHandler = nullptr;

// A window or drawable that no longer exists is the game's window destroyed under it by another X
// client: every later image upload fails the same way, and Xlib's default handler would exit from
// inside the GL driver. The game ends here as on a lost connection, with its line.
int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        qw::DebugPrintf("The display connection is lost: the game's window is gone (%s on 0x%lx); the game ends "
                        "without saving its settings\n",
                        error->error_code == BadWindow ? "BadWindow" : "BadDrawable", error->resourceid);
        std::_Exit(1);
    }
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

} // namespace

void window::InstallDisplayLossHandler()
{
    // A write to a server that has gone raises SIGPIPE, whose default action kills the process
    // before Xlib sees the error and calls the handler: the write must fail with EPIPE instead.
    // A disposition someone set on purpose (a handler, or already ignored) is left as it is.
    struct sigaction current
    {
    };
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore
        {
        };
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
    }
    XSetIOErrorHandler(OnDisplayLost);
    // Installed once: a second call must not make ours its own previous handler.
    const XErrorHandler previous = XSetErrorHandler(OnXError);
    if (previous != OnXError)
        g_previousErrorHandler = previous;
}

// Kept apart from the SDL code: Xlib's header defines names (Window, None, Bool) that collide
// with ours.

#include "platform/window/QuitRequests.h"

#include "platform/window/Window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

std::atomic<window::QuitObserver> g_observer{nullptr};
struct sigaction g_previousTerm
{
};
struct sigaction g_previousInt
{
};
struct sigaction g_ours
{
};

// The watched window, written on the game thread while no other thread looks (no script call
// runs then).
std::atomic<Display*> g_display{nullptr};
::Window g_window = 0;
Atom g_protocols = 0;
Atom g_deleteWindow = 0;

void OnQuitSignal(int signal)
{
    const int savedErrno = errno;
    if (window::QuitObserver observer = g_observer.load())
        observer();
    const struct sigaction& previous = signal == SIGTERM ? g_previousTerm : g_previousInt;
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, nullptr, nullptr);
    } else if (previous.sa_handler == SIG_DFL) {
        // Nobody else took the signal: it does what it always did.
        sigaction(signal, &previous, nullptr);
        raise(signal);
    } else if (previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    }
    // The handler before may have put itself back in place (SDL's does).
    sigaction(signal, &g_ours, nullptr);
    errno = savedErrno;
}

// Looks at each waiting event and takes none: the close is only noted.
Bool NoteCloseRequest(Display*, XEvent* event, XPointer found)
{
    if (event->type == ClientMessage && event->xclient.window == g_window &&
        event->xclient.message_type == g_protocols && static_cast<Atom>(event->xclient.data.l[0]) == g_deleteWindow)
        *reinterpret_cast<bool*>(found) = true;
    return False;
}

} // namespace

void window::WatchQuitSignals(QuitObserver observer)
{
    g_observer.store(observer);
    if (g_ours.sa_handler)
        return;
    g_ours.sa_handler = &OnQuitSignal;
    sigemptyset(&g_ours.sa_mask);
    g_ours.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &g_ours, &g_previousTerm);
    sigaction(SIGINT, &g_ours, &g_previousInt);
}

void window::PrepareDisplayForThreads()
{
    XInitThreads();
}

void window::WatchCloseRequests(const Window* window)
{
    g_display.store(nullptr);
    SDL_Window* sdl = window ? window->GetSdlWindow() : nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl || !SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    g_window = info.info.x11.window;
    g_protocols = XInternAtom(info.info.x11.display, "WM_PROTOCOLS", False);
    g_deleteWindow = XInternAtom(info.info.x11.display, "WM_DELETE_WINDOW", False);
    g_display.store(info.info.x11.display);
}

bool window::CloseRequestWaiting()
{
    Display* display = g_display.load();
    if (!display)
        return false;
    bool found = false;
    XEvent event;
    XCheckIfEvent(display, &event, &NoteCloseRequest, reinterpret_cast<XPointer>(&found));
    return found;
}

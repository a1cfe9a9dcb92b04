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
// A signal's request, waiting for the pump.
std::atomic<bool> g_quitSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);
bool g_watching = false;

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The watched window, written on the game thread while no other thread looks (no script call
// runs then).
std::atomic<Display*> g_display{nullptr};
::Window g_window = 0;
Atom g_protocols = 0;
Atom g_deleteWindow = 0;

void OnQuitSignal(int)
{
    const int savedErrno = errno;
    g_quitSignalled.store(true);
    if (window::QuitObserver observer = g_observer.load())
        observer();
    errno = savedErrno;
}

// Looks at each waiting event and takes none: the close, or the window's end, is only noted.
Bool NoteCloseRequest(Display*, XEvent* event, XPointer found)
{
    auto& request = *reinterpret_cast<window::CloseRequest*>(found);
    if (event->type == DestroyNotify && event->xdestroywindow.window == g_window)
        request = window::CloseRequest::Gone;
    else if (event->type == ClientMessage && event->xclient.window == g_window &&
             event->xclient.message_type == g_protocols &&
             static_cast<Atom>(event->xclient.data.l[0]) == g_deleteWindow && request == window::CloseRequest::Nothing)
        request = window::CloseRequest::Close;
    return False;
}

} // namespace

void window::WatchQuitSignals(QuitObserver observer)
{
    g_observer.store(observer);
    if (g_watching)
        return;
    g_watching = true;
    struct sigaction ours
    {
    };
    ours.sa_handler = &OnQuitSignal;
    sigemptyset(&ours.sa_mask);
    // A read or write of the game's that the signal lands in goes on.
    ours.sa_flags = SA_RESTART;
    for (int signal : kQuitSignals)
        sigaction(signal, &ours, nullptr);
}

bool window::TakeQuitSignal()
{
    return g_quitSignalled.load(std::memory_order_relaxed) && g_quitSignalled.exchange(false);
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

window::CloseRequest window::LookForCloseRequest()
{
    Display* display = g_display.load();
    if (!display)
        return CloseRequest::Nothing;
    CloseRequest found = CloseRequest::Nothing;
    XEvent event;
    XCheckIfEvent(display, &event, &NoteCloseRequest, reinterpret_cast<XPointer>(&found));
    return found;
}

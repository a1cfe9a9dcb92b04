#pragma once
// Requests to end the game that must reach it while its thread is busy (a script that never
// returns): SIGTERM and SIGINT, and the window manager's close of the game's window. The game
// thread still learns of them the usual way (SDL's quit event, the window's close event); these
// only tell an observer at once, from whatever thread notices.
//
// Threads: WatchQuitSignals and WatchCloseRequests run on the game thread; the observer runs in
// the signal handler; CloseRequestWaiting may be called from any thread.

namespace window {

class Window;

// Called from a signal handler: it may only touch lock-free atomics.
using QuitObserver = void (*)();

// SIGTERM and SIGINT tell the observer, then go on to the handler that was there before (SDL's,
// which queues the quit event). After StartVideo, once.
void WatchQuitSignals(QuitObserver observer);

// Makes Xlib safe to call from more than one thread; before the display is opened (StartVideo).
void PrepareDisplayForThreads();

// The window whose close requests CloseRequestWaiting looks for; null stops it (before the window
// goes). X11 only; elsewhere nothing is ever seen waiting.
void WatchCloseRequests(const Window* window);
// Whether the window manager's close of the window waits in the game's event queue. Takes nothing
// out of the queue and never blocks.
bool CloseRequestWaiting();

} // namespace window

#pragma once
// Requests to end the game from outside it: SIGTERM, SIGINT (Ctrl+C in the terminal) and SIGHUP
// (the terminal closed), and the window manager's close of the game's window. The three signals are
// the game's own: each asks for the same ordered shut-down as the window's close, at the main menu,
// in a job or while a script holds the game thread, and nobody else's handler (the interpreter's, which
// would raise KeyboardInterrupt in whatever script runs next) sees them. The game thread learns of a
// signal through the event pump (TakeQuitSignal, as a close of the window); an observer is told at
// once, from the handler, so a script that never returns can be stopped.
//
// Threads: WatchQuitSignals and WatchCloseRequests run on the game thread; the observer runs in
// the signal handler; TakeQuitSignal and LookForCloseRequest may be called from any thread.

namespace window {

class Window;

// Called from a signal handler: it may only touch lock-free atomics.
using QuitObserver = void (*)();

// From now on SIGTERM, SIGINT and SIGHUP tell the observer and leave a request for the pump. Before
// StartVideo, so that SDL leaves the signals to the game.
void WatchQuitSignals(QuitObserver observer);
// Whether one of those signals came since the last call; takes the request. Lock-free.
bool TakeQuitSignal();

// Makes Xlib safe to call from more than one thread; before the display is opened (StartVideo).
void PrepareDisplayForThreads();

// The window whose close requests LookForCloseRequest looks for; null stops it (before the window
// goes). X11 only; elsewhere nothing is ever seen waiting.
void WatchCloseRequests(const Window* window);

// What waits in the game's event queue for the watched window.
enum class CloseRequest
{
    Nothing,
    Close, // the window manager's close of the window
    Gone,  // the window was destroyed under the game (another X client): the display is lost
};
// Takes nothing out of the queue and never blocks.
CloseRequest LookForCloseRequest();

} // namespace window

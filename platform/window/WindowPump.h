#pragma once
// What the application's message loop needs of the window system beyond taking events
// (AppEvents.h): a bounded wait for the next event, so an inactive window does not spin a core,
// and the system cursor (hidden while the game draws its own; its position in the window).

namespace window {

class Window;

// Sleeps until an event waits or the time is up; the event stays in the queue. False on timeout.
bool WaitForEvent(int milliseconds);

// Shows or hides the system's mouse cursor.
void ShowSystemCursor(bool show);

// The system cursor in client coordinates of the window; false when it cannot be read.
bool GetCursorPosition(const Window& window, int& x, int& y);

} // namespace window

#pragma once
// The window and frame loop the interactive tools (the demo jobsite's play, the GUI gallery) share:
// one window opened through the window layer and installed for the GL device, and a loop that
// reads the window's events and the input manager and hands each frame its seconds.

#include <functional>

class qwInputManager;

namespace gfx {
class WindowHost;
}
namespace window {
class Window;
}

namespace tools {

// Opens the window (title, size) for the GL device and runs body with it and its device host;
// gives body's status, or 1 without video or a window. The window layer is shut down after.
int RunInGlWindow(const char* title, int width, int height,
                  const std::function<int(window::Window& window, gfx::WindowHost& host)>& body);

// Runs frames until the window is closed or the process is asked to end, the input manager ends,
// or frame gives false; the frame that saw the end still runs. beforeEvents (may be empty) comes
// first in each frame, with its index, to queue events that frame reads.
void RunFrames(qwInputManager& input, const std::function<void(int index)>& beforeEvents,
               const std::function<bool(int index, float dt)>& frame);

} // namespace tools

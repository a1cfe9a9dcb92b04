#pragma once
// The demo jobsite's playable mode: the site in a 1024 x 768 window on the OpenGL device, the
// player's keyboard and joysticks through the input manager and the game's default bindings. Tab
// and Shift+Tab pick the next or previous machine, C switches between the chase view and the cab,
// Escape or closing the window quits. A scripted key list stands in for the player's hands in the
// window test: its keys arrive as SDL key events.

#include "tools/demo_jobsite/DemoJobsite.h"

namespace demo {

// Exit 0 after the last frame or when the player quits, 1 when the window or the site could not be
// made. A screenshot, when asked for, shows the last frame. Prints "current FRAME INDEX" each time the player's machine
// changes and, at the end, "moved INDEX METRES" for every machine: how far its "body_sim" went since the first frame.
int RunPlay(const DemoOptions& options);

} // namespace demo

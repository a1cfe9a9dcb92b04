#pragma once
// The layout files of the menus, built in code: the main menu's frame with its buttons and garage
// door, the intro page and the developer console. The game's demo data tree carries them, and the
// menu tests load the same files from a temporary folder.

#include "render/math/qwColor.h"

#include <string>

namespace content {

// The frame's colour around the page area, the door's and the intro page's, as their fills have
// them.
inline const qwColor kMenuFrameColour{0.125f, 0.25f, 0.5f, 1.0f};
inline const qwColor kMenuDoorColour{0.5f, 0.375f, 0.125f, 1.0f};
inline const qwColor kIntroColour{0.5f, 0.25f, 0.625f, 1.0f};
// Where the intro page shows its jobsite picture (320 x 240), in the page's pixels at 800 x 600; the
// page's own colour shows around it.
struct PagePoint
{
    float x, y;
};
inline constexpr PagePoint kIntroPreview{140.0f, 50.0f};

// The menu buttons' rectangles, relative to the 800 x 600 screen: the five page buttons in a
// column on the left and the quit button in the top-left corner, where a pointer pushed against the
// corner lands on it.
struct MenuButtonBox
{
    const char* name;
    float x, y, width, height;
};
inline constexpr MenuButtonBox kMenuButtons[] = {
    {"training button", 0.02f, 0.32f, 0.2f, 0.1f}, {"free play button", 0.02f, 0.44f, 0.2f, 0.1f},
    {"career button", 0.02f, 0.56f, 0.2f, 0.1f},   {"options button", 0.02f, 0.68f, 0.2f, 0.1f},
    {"credits button", 0.02f, 0.80f, 0.2f, 0.1f},  {"quit button", 0.0f, 0.0f, 0.2f, 0.1f},
};

// The credits' visible frame and the panel that scrolls through it, in pixels.
inline constexpr int kCreditsFrameHeight = 300;
inline constexpr int kCreditsPanelHeight = 700;

// The sliders of the options page: pixel size and the track's ends inside it.
inline constexpr float kSliderWidth = 300.0f;
inline constexpr float kSliderTrackFrom = 8.0f;
inline constexpr float kSliderTrackTo = 292.0f;

// Writes "common/main.qwb", "common/intro.qwb", "common/options.qwb" with its three sub-pages
// "common/video_options.qwb", "common/audio_options.qwb" and "common/controls_options.qwb",
// "common/credits.qwb", "DebugWindow.qwb" and the message box's "common/messagebox.qwb" under the folder (the game's
// "UI" folder) in the layout text form. False, with a line on stderr, when one cannot be written.
bool WriteMenuLayouts(const std::string& uiFolder);

} // namespace content

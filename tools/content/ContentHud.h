#pragma once
// The layout files of the in-game display, its quit popup, the result page and the help window, built in code with
// every widget the display looks up. The game's demo data tree carries them, and the display tests load the same files
// from a temporary folder, or a copy that lacks one widget.

#include "render/math/qwColor.h"

#include <string>
#include <string_view>

namespace content {

// The widgets of "Hud/gamewindow.qwb" by name, in the order the display looks them up.
inline constexpr const char* kHudWidgets[] = {"switch vehicle group",
                                              "vehicle text",
                                              "vehicle up",
                                              "vehicle down",
                                              "tool text",
                                              "tool down",
                                              "tool up",
                                              "music radio group",
                                              "music stations",
                                              "music on/off",
                                              "music down",
                                              "music up",
                                              "frequency",
                                              "camera group",
                                              "camera text",
                                              "orbit button",
                                              "static button",
                                              "watch button",
                                              "interior button",
                                              "free button",
                                              "get started group",
                                              "get started text",
                                              "time group",
                                              "time",
                                              "time remaining group",
                                              "time remaining",
                                              "radio button",
                                              "tips",
                                              "depth",
                                              "press esc",
                                              "paused",
                                              "tips group",
                                              "radio group"};

// The widgets of "career/mission_complete.qwb" by name.
inline constexpr const char* kResultWidgets[] = {"continue button", "pay",         "equipment cost", "damages",
                                                 "money",           "bonus",       "speed score",    "accuracy score",
                                                 "safety score",    "total score", "speed bar",      "accuracy bar",
                                                 "safety bar",      "total bar",   "icon",           "comments"};
// The widgets of the help window and its two pages by name.
inline constexpr const char* kHelpWidgets[] = {"title",
                                               "content group",
                                               "controls button",
                                               "mission button",
                                               "control category dropdown",
                                               "controls list",
                                               "mission category dropdown",
                                               "mission description",
                                               "objectives list"};
// The result page's bars at full length, in pixels, and the centre of its Continue button relative
// to the screen.
inline constexpr float kResultBarWidth = 200.0f;
inline constexpr float kContinueX = 0.85f, kContinueY = 0.9f;
inline const qwColor kResultPageColour{0.15f, 0.2f, 0.3f, 1.0f};
// The grey picture the page's colour tints (the content tool writes it beside the thumbs).
inline constexpr const char* kResultBackground = "UI/career/result_page.bmp";
// The panels behind the money column and the scores, and the frames the bars fill.
// Dark enough that the gold numbers, the red of a negative bonus and the comments' light red
// all read at 4.5:1 or better on them.
inline const qwColor kResultPanelColour{0.04f, 0.05f, 0.09f, 1.0f};
inline const qwColor kResultFrameColour{0.08f, 0.1f, 0.15f, 1.0f};
inline const qwColor kResultBarColour{0.925f, 0.6666f, 0.1333f, 1.0f};

// The quit popup's yes and no buttons, relative to the 800 x 600 screen (centre points).
inline constexpr float kQuitYesX = 0.4f, kQuitNoX = 0.6f, kQuitButtonsY = 0.55f;

// Dark and nearly opaque: the display's light texts stay readable over a bright sky behind.
inline const qwColor kHudPanelColour{0.1f, 0.16f, 0.1f, 0.9f};
// The tip box's width in pixels; the display sets its height to the tip's lines.
inline constexpr float kTipBoxWidth = 440.0f;

// Writes "Hud/gamewindow.qwb", "Hud/quit_popup.qwb", "career/mission_complete.qwb", "Hud/help.qwb",
// "Hud/help_controls.qwb" and "Hud/help_mission.qwb" under the folder (the game's "UI" folder) in
// the layout text form, each without the widget named omit (a left-out group's children stay, in
// its owner). False,
// with a line on stderr, when one cannot be written.
bool WriteHudLayouts(const std::string& uiFolder, std::string_view omit = {});

} // namespace content

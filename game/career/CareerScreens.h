#pragma once
// The career's pages in the screen registry, and what they share.

#include <functional>

class guiWindow;

namespace game {

// The caption of the career's message boxes, and the OK button's flag and answer.
inline constexpr const char* kCaption = "Brickfall";
inline constexpr int kMessageOk = 1;

// The lookup names the career pages reach each other and the in-game display by.
inline constexpr const char* kCareerStatusName = "Career Status Window";
inline constexpr const char* kContractName = "Contract Window";
inline constexpr const char* kGameWindowName = "Game Window";

// Registers the player page, the career status and the contract under their lookup names.
void RegisterCareerScreens();

// How a job start prepares the in-game display (show true) before its intro: the display's part
// installs it with its screen. Without one nothing is done.
using ShowDisplayHook = std::function<void(guiWindow& display, bool show)>;
void SetShowGameDisplay(ShowDisplayHook hook);
void ShowGameDisplay(guiWindow& display, bool show);

} // namespace game

#pragma once
// The layout files of the career's pages, built in code: the player page with its prompt and the
// difficulty drop-down, the career status and the contract. The game's demo data tree carries them, and the career
// tests load the same files from a temporary folder.

#include <string>

namespace content {

// The player page's two lists sit in frames that show this many rows of this height.
inline constexpr int kCareerRowHeight = 25;
inline constexpr int kCareerVisibleRows = 5;
// The most characters a new player's name takes.
inline constexpr int kPlayerNameLimit = 20;
// The career status's job boxes and the width of its bars' frames, in pixels.
inline constexpr int kCareerJobs = 10;
inline constexpr float kCareerBarWidth = 400.0f;
// The contract's score groups, whose width sizes all bars, in pixels.
inline constexpr float kContractGroupWidth = 250.0f;

// Writes "career/choose_player.qwb", "career/player_popup.qwb", "career/difficulty_drop.qwb",
// "career/career_status.qwb" and "career/contract.qwb" under the folder (the game's "UI" folder) in the layout text
// form. False, with a line on stderr, when one cannot be written.
bool WriteCareerLayouts(const std::string& uiFolder);

} // namespace content

#pragma once
// The layout files of the free-play jobsite page and the vehicle page, built in code. The game's
// demo data tree carries them, and the free-play tests load the same files from a temporary folder.

#include <string>

namespace content {

// The vehicle page's choices, in the order of their boxes (the first is chosen at start).
inline constexpr const char* kVehicleChoices[] = {"dump truck", "excavator", "bulldozer", "loader", "crane", "sedan"};
inline constexpr const char* kLoaderChoices[] = {"scoop", "fork"};
inline constexpr const char* kCraneChoices[] = {"hook", "ball"};

// Writes "freeplay/jobsite.qwb" and "common/select_vehicle.qwb" under the folder (the game's "UI"
// folder) in the layout text form. False, with a line on stderr, when one cannot be written.
bool WriteFreePlayLayouts(const std::string& uiFolder);

} // namespace content

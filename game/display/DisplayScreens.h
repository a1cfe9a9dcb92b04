#pragma once
// The in-game display, its popup and the result page in the screen registry, built from their
// shipped layouts; the result page becomes the mission manager's when one exists.

namespace game {

void RegisterDisplayScreens();

} // namespace game

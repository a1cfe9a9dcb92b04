#pragma once
// The in-game display and its popup in the screen registry, built from their shipped layouts.

namespace game {

void RegisterDisplayScreens();

} // namespace game

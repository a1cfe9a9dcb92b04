#pragma once
// The in-game display, its popup, the result page and the help window in the screen registry,
// built from their shipped layouts; the result page and the help refresh become the mission
// manager's when one exists.

namespace game {

void RegisterDisplayScreens();

} // namespace game

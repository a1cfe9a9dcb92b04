#pragma once
// The jobsite page and the vehicle page in the screen registry, built from their shipped layouts.

namespace game {

void RegisterFreePlayScreens();

} // namespace game

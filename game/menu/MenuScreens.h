#pragma once
// The menu's own pages in the screen registry: the options and the credits.

namespace game {

void RegisterMenuScreens();

} // namespace game

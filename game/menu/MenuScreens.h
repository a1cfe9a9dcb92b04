#pragma once
// The menu's own pages in the screen registry: the options and the credits; and the game's rule for
// a screen whose layout cannot be read (the file named in a message box, then the game ends).

namespace game {

void RegisterMenuScreens();

} // namespace game

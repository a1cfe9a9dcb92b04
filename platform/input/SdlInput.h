#pragma once
// The SDL backend's translations, exposed for its tests: SDL scancodes onto the program's key
// numbers (by key position, so the numbers do not depend on the keyboard layout) and hat
// positions onto POV angles.

#include <span>

namespace input {

struct ScancodeKey
{
    int scancode; // SDL_Scancode
    int key;      // the program's key number
};

// Every key that has a display name; other scancodes are ignored.
std::span<const ScancodeKey> ScancodeTable();
// The key number of an SDL scancode; 0 when it has none.
int KeyForScancode(int scancode);

// An SDL hat position (SDL_HAT_* bits) as a POV angle in hundredths of a degree, -1 centred.
int HatToPov(int hat);

} // namespace input

#pragma once
// Display names of keys and joystick objects, as the options screen shows the player's bindings.
// Key codes are the program's own key numbers (the classic PC scan-code set: 1 Esc, 57 Space,
// 200 UpArrow ...); the input layer maps the platform's key codes onto them.

#include <string>

// The key's name; "" for codes without one (and outside 0-255).
std::string GetKeyName(int code);

// Joystick object ids: axis k (X, Y, Z, RX, RY, RZ, Slider 0, Slider 1) has 2k for its positive and
// 2k+1 for its negative direction; button b has 16+b; direction d (N, E, S, W) of POV p has
// 48 + 16p + d. Ids nothing produces (52-63 and the gaps between the POVs) have the name "".
std::string GetJoystickObjectName(int id);

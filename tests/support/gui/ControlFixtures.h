#pragma once
// Layout fixtures of the control kinds, written by the GUI's own writers, so they are canonical:
// a window holding a button with its four state pictures, a checked check box, an option group
// of three boxes with the second chosen, and a cursor with a hotspot.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

std::string ControlKindsText();
std::vector<std::uint8_t> ControlKindsBinary();

} // namespace bftest

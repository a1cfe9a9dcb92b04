#pragma once
// Layout fixtures of the scrolling kinds, written by the GUI's own writers, so they are canonical:
// a window holding a vertical and a horizontal scroll bar, a scroller with both bars around a
// display box and a drop-down.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

std::string ScrollKindsText();
std::vector<std::uint8_t> ScrollKindsBinary();

} // namespace bftest

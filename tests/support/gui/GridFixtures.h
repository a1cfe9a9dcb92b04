#pragma once
// Layout fixtures of the grid kinds, written by the GUI's own writers, so they are canonical: a
// window holding a grid of two columns with its own widths, colours and bars, and a grid that has
// no columns at all, a list box with its own text colour and font, and a tree view.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

std::string GridKindsText();
std::vector<std::uint8_t> GridKindsBinary();

} // namespace bftest

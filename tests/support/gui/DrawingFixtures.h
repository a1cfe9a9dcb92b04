#pragma once
// Layout fixtures of the drawing kinds, written by the GUI's own writers, so they are canonical:
// a window holding an image with a margin, a two-line text, lines with a relative point and a
// rectangle with its fill and border.

#include <cstdint>
#include <string>
#include <vector>

namespace bftest {

std::string DrawingKindsText();
std::vector<std::uint8_t> DrawingKindsBinary();

} // namespace bftest

#pragma once
// The body of both layout fuzz targets.

#include "gui/layout/guiLayout.h"

#include <cstddef>
#include <cstdint>

namespace fuzzgui {

// Reads the bytes as a whole layout file when they are of the given form, runs one update pass
// over what was built, then writes the tree in the same form, reads that back and writes it again:
// the two writes must be equal, and the second read must succeed to the last byte.
int RoundTrip(const std::uint8_t* data, std::size_t size, gui::LayoutForm form);

} // namespace fuzzgui

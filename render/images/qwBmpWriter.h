#pragma once
// The 24-bit BMP image the program writes: screenshots, and the images the content tools make.
// A 14-byte file header, a 40-byte info header, then the rows bottom-up, each padded to 4 bytes.

#include <cstdint>
#include <vector>

namespace qw {

// bgrTopDown holds width x height pixels as B, G, R bytes, rows from the top, without padding.
// Empty when the sizes are zero, the buffer is too short, or the file would pass 4 GiB.
std::vector<std::uint8_t> EncodeBmp24(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgrTopDown);

} // namespace qw

#pragma once
// The BMP images the program writes: screenshots, and the images the content tools and tests make.
// A 14-byte file header, a 40-byte info header, the palette of an index image, then the rows
// bottom-up (positive height), each padded to 4 bytes, planes 1, no compression.

#include <array>
#include <cstdint>
#include <vector>

namespace qw {

// bgrTopDown holds width x height pixels as B, G, R bytes, rows from the top, without padding.
// Empty when the sizes are zero, the buffer is too short, or the file would pass 4 GiB.
std::vector<std::uint8_t> EncodeBmp24(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgrTopDown);

// The same with B, G, R, A bytes per pixel; the fourth byte is stored as it is.
std::vector<std::uint8_t> EncodeBmp32(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgraTopDown);

// One index byte per pixel over the 256-entry grey palette (entry i is i, i, i), so a reader that
// keeps the raw indices reads back the level that was written: height, dig and force-LOD maps.
std::vector<std::uint8_t> EncodeBmp8(std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::uint8_t>& levelsTopDown);

// An index image of 1, 4 or 8 bits per pixel: packedTopDown holds the rows from the top, each
// ceil(width x bits / 8) bytes with the leftmost pixel in the high bits; palette entries are
// B, G, R, reserved as stored. Empty on other depths or a palette longer than 2^bits.
std::vector<std::uint8_t> EncodeBmpIndexed(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                           const std::vector<std::array<std::uint8_t, 4>>& palette,
                                           const std::vector<std::uint8_t>& packedTopDown);

} // namespace qw

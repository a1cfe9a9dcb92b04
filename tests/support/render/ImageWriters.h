#pragma once
// Writers of BMP and TGA bytes for tests and fuzz seeds: each case states the fields that matter
// and the writer lays out the rest (padding, row order, run-length packets, zlib data).

#include <cstdint>
#include <vector>

namespace bftest {

struct BmpSpec
{
    std::int32_t width = 1;
    std::int32_t height = 1; // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    bool signature = true;
    // Palette entries (blue, green, red, reserved) or three masks, as stored after the info header.
    std::vector<std::uint8_t> extra;
    // Packed rows, top row first; the writer pads them and stores them bottom-up.
    std::vector<std::uint8_t> pixels;
    // When non-zero, stored as the pixel-data offset instead of the real one.
    std::uint32_t pixelOffset = 0;
};
std::vector<std::uint8_t> MakeBmp(const BmpSpec& spec);
// A BMP of the size and depth, its pixels mid grey (a palette of greys for 8 bits).
std::vector<std::uint8_t> GreyBmp(int width, int height, int bits);

struct TgaSpec
{
    std::uint8_t imageType = 2; // 2, 10 (run-length encoded by the writer) or 23 (zlib)
    std::uint8_t colorMapType = 0;
    std::uint16_t width = 1;
    std::uint16_t height = 1;
    std::uint8_t bits = 32;
    std::uint8_t descriptor = 0x28; // top-down, 8 alpha bits
    std::vector<std::uint8_t> id;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntryBits = 0;
    // Packed rows, top row first; the writer stores them bottom-up when the descriptor says so.
    std::vector<std::uint8_t> pixels;
    bool footer = false;
};
std::vector<std::uint8_t> MakeTga(const TgaSpec& spec);

// Run-length packets of packed pixels: runs of equal pixels become repeat packets, the rest raw.
std::vector<std::uint8_t> EncodeTgaRuns(const std::vector<std::uint8_t>& pixels, std::uint32_t pixelBytes);

} // namespace bftest

/*
 * Builds uncompressed BMP files in memory from packed top-down pixel rows. The 24- and 32-bit
 * entry points pass no palette. The 8-bit one builds a 256-level grey palette, and the indexed one
 * checks depth and palette size first. All of them hand off to Encode, which writes both headers,
 * the palette, then the rows in reverse order with 4-byte padding. An empty result means the image
 * was refused, and no partial file is ever returned.
 */
#include "render/images/qwBmpWriter.h"

#include <cstring>

namespace qw {

namespace {

// Least significant byte first, as every BMP field is little-endian; bits above 16 are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Two little-endian halves, low half first, give the four bytes in little-endian order.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The 14-byte file header plus the 40-byte info header; the palette starts right after them.
constexpr std::uint32_t kHeaderBytes = 14 + 40;

// The one encoder behind every depth: headers, palette, then the packed rows turned bottom-up.
std::vector<std::uint8_t> Encode(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                 const std::vector<std::array<std::uint8_t, 4>>& palette,
                                 const std::vector<std::uint8_t>& packedTopDown)
{
    if (width == 0 || height == 0)
        return {};
    // Rows are rounded up to whole bytes, then to a multiple of 4: width 3 at 24 bits packs to 9
    // bytes and pads to 12; width 10 at 1 bit packs to 2 and pads to 4.
    const std::uint64_t packedRow = (std::uint64_t{width} * bits + 7) / 8;
    const std::uint64_t row = (packedRow + 3) & ~std::uint64_t{3};
    const std::uint64_t imageSize = row * height;
    // Four bytes per palette entry, so the 256-entry grey palette puts the pixels at 54 + 1024 =
    // 1078.
    const std::uint64_t pixelOffset = kHeaderBytes + std::uint64_t{palette.size()} * 4;
    // Dividing the buffer length by height avoids multiplying packedRow by height, and bytes past
    // height x packedRow are ignored; the total must also fit the 32-bit size fields.
    if (packedTopDown.size() / height < packedRow || imageSize + pixelOffset > 0xFFFFFFFFu)
        return {};

    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(imageSize + pixelOffset));
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<std::uint32_t>(pixelOffset + imageSize));
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, static_cast<std::uint32_t>(pixelOffset));
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height); // positive: rows bottom-up
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0); // no compression
    Put32(out, static_cast<std::uint32_t>(imageSize));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(palette.size())); // colours used
    Put32(out, 0);
    for (const auto& entry : palette)
        out.insert(out.end(), entry.begin(), entry.end());

    // Growing with zeros leaves the padding at the end of each row zero, since only packedRow
    // bytes of each row are copied over it.
    out.resize(static_cast<std::size_t>(pixelOffset + imageSize), 0);
    std::uint8_t* dst = out.data() + pixelOffset;
    for (std::uint32_t y = 0; y < height; ++y) {
        // File row y takes source row height-1-y, so the first row stored is the bottom of the
        // picture.
        const std::uint8_t* src = packedTopDown.data() + (height - 1 - y) * packedRow;
        std::memcpy(dst + y * row, src, static_cast<std::size_t>(packedRow));
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeBmp24(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgrTopDown)
{
    return Encode(width, height, 24, {}, bgrTopDown);
}

std::vector<std::uint8_t> EncodeBmp32(std::uint32_t width, std::uint32_t height,
                                      const std::vector<std::uint8_t>& bgraTopDown)
{
    return Encode(width, height, 32, {}, bgraTopDown);
}

std::vector<std::uint8_t> EncodeBmp8(std::uint32_t width, std::uint32_t height,
                                     const std::vector<std::uint8_t>& levelsTopDown)
{
    // Entries are stored B, G, R, reserved, so each grey entry repeats its index in all three
    // colours.
    std::vector<std::array<std::uint8_t, 4>> grey(256);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        grey[i] = {level, level, level, 0};
    }
    return Encode(width, height, 8, grey, levelsTopDown);
}

std::vector<std::uint8_t> EncodeBmpIndexed(std::uint32_t width, std::uint32_t height, std::uint32_t bits,
                                           const std::vector<std::array<std::uint8_t, 4>>& palette,
                                           const std::vector<std::uint8_t>& packedTopDown)
{
    // A 4-bit image may carry at most 16 entries; a shorter palette is written with its own length
    // as the colours-used count.
    if ((bits != 1 && bits != 4 && bits != 8) || palette.size() > (std::size_t{1} << bits))
        return {};
    return Encode(width, height, bits, palette, packedTopDown);
}

} // namespace qw

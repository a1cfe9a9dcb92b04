/*
 * Lays out BMP and TGA files byte by byte from specs whose pixels are packed with the top row
 * first. MakeBmp writes both headers, the extra bytes and padded rows in stored order. MakeTga
 * flips rows when needed, writes its header and a filler colour map, then the pixels raw,
 * run-length packed or zlib-compressed, with an optional footer.
 */
#include "tests/support/render/ImageWriters.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "tests/support/ByteBuilder.h"

namespace bftest {

std::vector<std::uint8_t> GreyBmp(int width, int height, int bits)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bits = std::uint16_t(bits);
    // Only 8 bits gets a palette of 256 greys (1024 bytes). Depths below 8 give bits / 8 = 0, so
    // the pixel list is empty and MakeBmp writes zero-filled rows.
    if (bits == 8)
        for (int i = 0; i < 256; ++i)
            spec.extra.insert(spec.extra.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    spec.pixels.assign(std::size_t(width) * std::size_t(height) * std::size_t(bits / 8), 0x80);
    return MakeBmp(spec);
}

std::vector<std::uint8_t> MakeBmp(const BmpSpec& s)
{
    const std::uint32_t width = s.width > 0 ? static_cast<std::uint32_t>(s.width) : 0;
    // Height is negated through 64 bits so that even the lowest int32 gives its size; a negative
    // width yields rows of no bytes.
    const std::uint32_t height =
        static_cast<std::uint32_t>(s.height < 0 ? -static_cast<std::int64_t>(s.height) : s.height);
    // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives 9 bytes plus 3 bytes of
    // padding.
    const std::size_t rowBytes = (std::size_t{width} * s.bits + 7) / 8;
    const std::size_t padding = (4 - rowBytes % 4) % 4;
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + s.extra.size());
    ByteBuilder b;
    // The file size and reserved fields are written as zero; a non-zero pixelOffset replaces the
    // computed offset.
    b.Str(s.signature ? "BM" : "XX").U32(0).U32(0).U32(s.pixelOffset ? s.pixelOffset : offset);
    b.U32(40).I32(s.width).I32(s.height).U16(s.planes).U16(s.bits).U32(s.compression);
    b.U32(0).I32(2835).I32(2835).U32(0).U32(0);
    b.Bytes(s.extra);
    for (std::uint32_t i = 0; i < height; ++i) {
        // With a positive height the bottom row goes first, so i = 0 writes row height - 1.
        const std::uint32_t row = s.height < 0 ? i : height - 1 - i;
        const std::size_t at = row * rowBytes;
        // A row that the pixel list cannot fill completely is written as zeros.
        if (at + rowBytes <= s.pixels.size())
            b.Raw(s.pixels.data() + at, rowBytes);
        else
            b.Fill(0, rowBytes);
        b.Fill(0, padding);
    }
    return b.Data();
}

std::vector<std::uint8_t> EncodeTgaRuns(const std::vector<std::uint8_t>& pixels, std::uint32_t pixelBytes)
{
    std::vector<std::uint8_t> out;
    const std::size_t count = pixels.size() / pixelBytes;
    auto same = [&](std::size_t a, std::size_t b) {
        return std::memcmp(&pixels[a * pixelBytes], &pixels[b * pixelBytes], pixelBytes) == 0;
    };
    std::size_t i = 0;
    while (i < count) {
        std::size_t run = 1;
        while (i + run < count && run < 128 && same(i, i + run))
            ++run;
        if (run > 1) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), &pixels[i * pixelBytes], &pixels[i * pixelBytes] + pixelBytes);
            i += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet stops before two equal pixels so that they start a repeat packet of up to
        // 128. For example, A A A B C C gives 0x82 A, 0x00 B, 0x81 C.
        while (i + raw < count && raw < 128 && !(i + raw + 1 < count && same(i + raw, i + raw + 1)))
            ++raw;
        out.push_back(static_cast<std::uint8_t>(raw - 1));
        out.insert(out.end(), &pixels[i * pixelBytes], &pixels[(i + raw) * pixelBytes]);
        i += raw;
    }
    return out;
}

std::vector<std::uint8_t> MakeTga(const TgaSpec& s)
{
    const std::size_t pixelBytes = s.bits / 8;
    const std::size_t rowBytes = std::size_t{s.width} * pixelBytes;
    std::vector<std::uint8_t> stored = s.pixels;
    // Without the 0x20 descriptor bit, rows are swapped end for end; a trailing partial row stays
    // in place, and type 23 keeps rows as given.
    if (s.imageType != 23 && !(s.descriptor & 0x20) && rowBytes > 0) {
        const std::size_t rows = stored.size() / rowBytes;
        for (std::size_t top = 0; top < rows / 2; ++top)
            std::swap_ranges(stored.begin() + top * rowBytes, stored.begin() + (top + 1) * rowBytes,
                             stored.begin() + (rows - 1 - top) * rowBytes);
    }
    ByteBuilder b;
    b.U8(static_cast<std::uint8_t>(s.id.size())).U8(s.colorMapType).U8(s.imageType);
    b.U16(0).U16(s.colorMapLength).U8(s.colorMapEntryBits);
    b.U16(0).U16(0).U16(s.width).U16(s.height).U8(s.bits).U8(s.descriptor);
    b.Bytes(s.id);
    b.Fill(0x5A, std::size_t{s.colorMapLength} * s.colorMapEntryBits / 8);
    if (s.imageType == 10) {
        // A zero pixel size is passed as 1 so the encoder never divides by zero.
        b.Bytes(EncodeTgaRuns(stored, static_cast<std::uint32_t>(pixelBytes ? pixelBytes : 1)));
    } else if (s.imageType == 23) {
        uLongf length = compressBound(static_cast<uLong>(stored.size()));
        std::vector<std::uint8_t> packed(length);
        compress(packed.data(), &length, stored.data(), static_cast<uLong>(stored.size()));
        packed.resize(length);
        b.U32(static_cast<std::uint32_t>(length)).Bytes(packed);
    } else {
        b.Bytes(stored);
    }
    if (s.footer)
        b.U32(0).U32(0).Str("TRUEVISION-XFILE").Str(".").U8(0);
    return b.Data();
}

} // namespace bftest

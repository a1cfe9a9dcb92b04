/*
 * Parses a Windows bitmap held in memory into top-down pixel rows with palette and channel masks,
 * and expands indexed images to 24-bit colour. Both file and stream reading load all the bytes
 * first and hand them to Parse. Parse checks offsets and sizes against the buffer before reading,
 * and stores header, palette and masks only after all rows have been read. ExpandPalette then
 * reads the stored indices and palette.
 */
#include "render/images/qwBmpImage.h"

#include <cstdlib>
#include <istream>
#include <iterator>

#include "render/images/qwImageBytes.h"
#include "services/base/ByteReader.h"
#include "services/base/qwPath.h"

namespace {

// Sizes of the file header and the 40-byte info header; the pixel offset must lie past both.
constexpr std::uint32_t FileHeaderBytes = 14;
constexpr std::uint32_t InfoHeaderBytes = 40;

qwBitmapInfoHeader ReadInfoHeader(qw::ByteReader& r)
{
    qwBitmapInfoHeader h;
    h.size = r.U32();
    h.width = r.I32();
    h.height = r.I32();
    h.planes = r.U16();
    h.bitCount = r.U16();
    h.compression = r.U32();
    h.imageSize = r.U32();
    h.xPelsPerMeter = r.I32();
    h.yPelsPerMeter = r.I32();
    h.colorsUsed = r.U32();
    h.colorsImportant = r.U32();
    return h;
}

} // namespace

std::uint32_t qwBmpImage::GetHeight() const
{
    // Widened first so the most negative height also has an absolute value.
    return static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(info_.height)));
}

std::uint32_t qwBmpImage::GetWidth() const
{
    return info_.width > 0 ? static_cast<std::uint32_t>(info_.width) : 0;
}

void qwBmpImage::Clear()
{
    ClearPixels();
    palette_.clear();
    info_ = {};
    bitsPerPixel_ = 0;
    redMask_ = greenMask_ = blueMask_ = alphaMask_ = 0;
}

bool qwBmpImage::ReadStream(std::istream& stream, int, int, int)
{
    Clear();
    std::string bytes;
    if (!qw::ReadRestOfStream(stream, bytes))
        return false;
    qw::ByteReader reader(bytes.data(), bytes.size());
    return Parse(reader, false);
}

bool qwBmpImage::ReadFileHandle(std::FILE*, int, int, int)
{
    return true;
}

bool qwBmpImage::ReadFile(const std::string& path, int a, int b, int c)
{
    Clear();
    qwImage::ReadFile(path, a, b, c);
    std::string bytes;
    if (!qw::ReadWholeFile(path, bytes, qw::kMaxImageFileBytes))
        return false;
    qw::ByteReader reader(bytes.data(), bytes.size());
    return Parse(reader, true);
}

bool qwBmpImage::Parse(qw::ByteReader& r, bool requireSignature)
{
    Clear();
    const std::uint16_t signature = r.U16();
    r.Skip(8); // file size and the two reserved words
    const std::uint32_t pixelOffset = r.U32();
    const qwBitmapInfoHeader h = ReadInfoHeader(r);
    // 0x4D42 is the "BM" signature read little-endian.
    if (r.Failed() || (requireSignature && signature != 0x4D42))
        return false;

    const std::uint32_t bits = h.bitCount;
    const bool indexBits = bits == 1 || bits == 4 || bits == 8;
    // Index images whose planes field is not 1 always carry a full palette of 2^bits entries.
    const bool indexed = indexBits && h.planes != 1;
    const bool masked = (bits == 16 || bits == 32) && h.compression == 3;
    std::uint32_t paletteEntries = indexed ? (1u << bits) : 0;
    // Masked images (compression 3) carry three 4-byte masks instead of a palette.
    const std::uint64_t extraBytes = masked ? 12 : std::uint64_t{paletteEntries} * 4;
    if (pixelOffset < FileHeaderBytes + InfoHeaderBytes + extraBytes || pixelOffset > r.Size())
        return false;
    if (indexBits && h.planes == 1) {
        // One-plane index images keep their palette where the header leaves room for one; the
        // height and dig maps store bare indices without it.
        const std::uint32_t full = 1u << bits;
        // Example: 8 bits with colorsUsed 0 wants 256 entries. A pixel offset of 1078 leaves (1078
        // − 54) / 4 = 256 slots, so the palette is read, while an offset of 54 leaves none and the
        // image keeps bare indices.
        const std::uint32_t wanted = h.colorsUsed != 0 && h.colorsUsed < full ? h.colorsUsed : full;
        const std::uint64_t room = (pixelOffset - FileHeaderBytes - InfoHeaderBytes) / 4;
        paletteEntries = room >= wanted ? wanted : 0;
    }

    // A negative height stores the rows top-down.
    const bool topDown = h.height < 0;
    const std::uint64_t width = h.width > 0 ? static_cast<std::uint64_t>(h.width) : 0;
    const std::uint64_t height = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(h.height)));
    if (!SizeAllowed(width, height, bits == 0 ? 8 : bits))
        return false;
    const std::uint64_t rowBytes = RowBytes(width, bits);
    const std::uint64_t padding = (4 - rowBytes % 4) % 4;
    // The last row needs no padding: with 3 rows of 30 bytes, padding is 2, and 3 × 30 + 2 × 2 =
    // 94 bytes must follow the offset.
    const std::uint64_t needed = height * rowBytes + (height - 1) * padding;
    if (needed > r.Size() - pixelOffset)
        return false;

    std::vector<std::array<std::uint8_t, 4>> palette(paletteEntries);
    for (auto& entry : palette) {
        r.Read(entry.data(), 4);
        // File entries are blue, green, red, reserved; the swap makes them red, green, blue,
        // reserved.
        std::swap(entry[0], entry[2]);
    }
    // Default masks for 24- and 32-bit pixels; 16-bit pixels default to 5-5-5.
    std::uint32_t masks[3] = {0xFF0000, 0xFF00, 0xFF};
    if (bits == 16)
        masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
    if (masked)
        masks[0] = r.U32(), masks[1] = r.U32(), masks[2] = r.U32();
    if (r.Failed() || !r.Seek(pixelOffset))
        return false;

    pixels_.resize(static_cast<std::size_t>(height * rowBytes));
    for (std::uint64_t row = 0; row < height; ++row) {
        // Rows are stored bottom-up unless the height is negative, so the first row read goes
        // last.
        const std::uint64_t target = topDown ? row : height - 1 - row;
        r.Read(pixels_.data() + target * rowBytes, static_cast<std::size_t>(rowBytes));
        if (row + 1 < height)
            r.Skip(static_cast<std::size_t>(padding));
    }
    if (r.Failed()) {
        // A short file leaves no partial pixels behind.
        ClearPixels();
        return false;
    }

    info_ = h;
    palette_ = std::move(palette);
    bitsPerPixel_ = bits;
    // Masks are kept for direct-colour depths and for one-plane 8-bit images.
    if (bits == 16 || bits == 24 || bits == 32 || (bits == 8 && h.planes == 1)) {
        redMask_ = masks[0];
        greenMask_ = masks[1];
        blueMask_ = masks[2];
    }
    return true;
}

std::vector<std::uint8_t> qwBmpImage::ExpandPalette() const
{
    const std::uint32_t bits = bitsPerPixel_;
    if (palette_.empty() || pixels_.empty() || (bits != 1 && bits != 4 && bits != 8))
        return {};
    const std::uint32_t width = GetWidth(), height = GetHeight();
    const auto rowBytes = static_cast<std::size_t>(RowBytes(width, bits));
    if (rowBytes * height > pixels_.size())
        return {};
    // Example: at 4 bits two pixels share a byte; x 0 reads bits 4–7 (shift 4) and x 1 reads bits
    // 0–3 (shift 0).
    const std::uint32_t perByte = 8 / bits;
    const std::uint32_t indexMask = (1u << bits) - 1;
    std::vector<std::uint8_t> out(std::size_t{width} * height * 3);
    std::uint8_t* o = out.data();
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels_.data() + rowBytes * y;
        for (std::uint32_t x = 0; x < width; ++x, o += 3) {
            // The leftmost pixel sits in the highest bits of its byte.
            const std::uint32_t shift = bits * (perByte - 1 - x % perByte);
            const std::uint32_t index = (row[x / perByte] >> shift) & indexMask;
            // An index past the palette leaves the zero-filled pixel black.
            if (index >= palette_.size())
                continue;
            // Output is blue, green, red, taken from the red, green, blue entry.
            o[0] = palette_[index][2];
            o[1] = palette_[index][1];
            o[2] = palette_[index][0];
        }
    }
    return out;
}

/*
 * Loads TGA images of 16, 24 or 32 bits, raw or run-length, plus a zlib-packed type 23 that only
 * archives are read with, and writes them back. Each entry point wraps its input in a Source:
 * paths, C files and streams are read whole and parsed through a ByteReader, while archives are
 * read in bounded chunks. Read checks the header and size, skips the ID and colour map, and
 * decodes into one top-down pixel buffer. It then hands that buffer to Hold, which sets the masks.
 * The writers emit a header from HeldHeader, so a file read and written again comes out top row
 * first.
 */
#include "render/images/qwTgaImage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>

#include "render/images/qwImageBytes.h"
#include "services/base/ByteReader.h"
#include "services/base/SafeFile.h"
#include "services/base/qwArchive.h"
#include "services/base/qwPath.h"

namespace {

// The fixed length of a TGA header.
constexpr std::size_t HeaderBytes = 18;
// zlib cannot inflate more than about 1032 bytes out of one; a larger claim is forged.
constexpr std::uint64_t MaxInflateRatio = 1032;

// The TGA 2.0 footer: zero extension and developer offsets, then the signature with its closing
// dot and NUL.
const std::uint8_t kFooter[qwTgaImage::FooterBytes] = {0,   0,   0,   0,   0,   0,   0,   0,   'T', 'R', 'U', 'E', 'V',
                                                       'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0};

qwTgaHeader DecodeHeader(const std::uint8_t* b)
{
    // 16-bit fields are little-endian at fixed offsets, with width at 12 and height at 14.
    auto u16 = [b](int at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
    qwTgaHeader h;
    h.idLength = b[0];
    h.colorMapType = b[1];
    h.imageType = b[2];
    h.colorMapFirst = u16(3);
    h.colorMapLength = u16(5);
    h.colorMapEntryBits = b[7];
    h.xOrigin = u16(8);
    h.yOrigin = u16(10);
    h.width = u16(12);
    h.height = u16(14);
    h.bitsPerPixel = b[16];
    h.descriptor = b[17];
    return h;
}

void ReverseRows(std::vector<std::uint8_t>& pixels, std::size_t rowBytes, std::size_t rows)
{
    // Swaps rows from both ends toward the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and
    // row 2 stays.
    for (std::size_t top = 0, bottom = rows; top + 1 < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * rowBytes, pixels.begin() + (top + 1) * rowBytes,
                         pixels.begin() + (bottom - 1) * rowBytes);
}

} // namespace

// Where a TGA's bytes come from: a byte span (files, streams, fuzzers) or an archive over a stream
// buffer whose length is not known, which is read in bounded chunks so a forged size costs no
// more memory than the bytes actually there.
class qwTgaImage::Source
{
public:
    virtual ~Source() = default;
    virtual bool Read(void* data, std::size_t count) = 0;
    // Appends count bytes to out.
    virtual bool Append(std::vector<std::uint8_t>& out, std::size_t count) = 0;
    // Bytes still there, or the largest value when unknown.
    virtual std::uint64_t Left() const { return std::numeric_limits<std::uint64_t>::max(); }
    // Skipped bytes still pass through a scratch vector, so the chunked archive reading also
    // bounds skips.
    bool Skip(std::size_t count)
    {
        std::vector<std::uint8_t> scratch;
        return Append(scratch, count);
    }
};

class qwTgaImage::BytesSource : public qwTgaImage::Source
{
public:
    explicit BytesSource(qw::ByteReader& reader) : r_(reader) {}
    bool Read(void* data, std::size_t count) override { return r_.Read(data, count); }
    bool Append(std::vector<std::uint8_t>& out, std::size_t count) override
    {
        // Success is judged by the reader's failed state after Take, not by the span it returned.
        auto bytes = r_.Take(count);
        if (r_.Failed())
            return false;
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    }
    // A failed reader counts as having nothing left, so the size checks in Read fail too.
    std::uint64_t Left() const override { return r_.Failed() ? 0 : r_.Remaining(); }

private:
    qw::ByteReader& r_;
};

class qwTgaImage::ArchiveSource : public qwTgaImage::Source
{
public:
    explicit ArchiveSource(qwInArchive& archive) : ar_(archive) {}
    bool Read(void* data, std::size_t count) override { return !ar_.ReadBytes(data, count).Failed(); }
    bool Append(std::vector<std::uint8_t>& out, std::size_t count) override
    {
        // Grows out by at most 64 KiB per read, so a forged count stops at the first failing
        // chunk, having allocated about what was actually there.
        constexpr std::size_t Chunk = 1 << 16;
        while (count > 0) {
            const std::size_t n = std::min(count, Chunk);
            const std::size_t at = out.size();
            out.resize(at + n);
            if (ar_.ReadBytes(out.data() + at, n).Failed())
                return false;
            count -= n;
        }
        return true;
    }

private:
    qwInArchive& ar_;
};

void qwTgaImage::Clear()
{
    // Every read starts from this empty state, so a failed read leaves no partial image behind.
    ClearPixels();
    hasHeader_ = false;
    header_ = {};
    bitsPerPixel_ = 0;
    redMask_ = greenMask_ = blueMask_ = alphaMask_ = 0;
}

bool qwTgaImage::Read(Source& src, bool allowCompressed)
{
    Clear();
    std::uint8_t raw[HeaderBytes];
    if (!src.Read(raw, sizeof raw))
        return false;
    const qwTgaHeader h = DecodeHeader(raw);
    // Types 2 (raw) and 10 (run-length) are always taken; 23 only when the caller allows it.
    const bool typeOk = h.imageType == 2 || h.imageType == 10 || (allowCompressed && h.imageType == 23);
    const std::uint32_t bits = h.bitsPerPixel;
    // The file must declare no colour map; any map length it still carries is skipped below.
    if (h.colorMapType != 0 || !typeOk || (bits != 16 && bits != 24 && bits != 32))
        return false;
    // Checked before any allocation, on the 16-bit width and height.
    if (!SizeAllowed(h.width, h.height, bits))
        return false;
    const std::size_t pixelBytes = bits / 8;
    // Cannot overflow: SizeAllowed holds total to 256 MiB.
    const std::size_t rowBytes = std::size_t{h.width} * pixelBytes;
    const std::size_t total = rowBytes * h.height;

    // A colour map length of 256 at 24 bits skips 768 bytes.
    if (!src.Skip(h.idLength) || !src.Skip(std::size_t{h.colorMapLength} * h.colorMapEntryBits / 8))
        return false;

    std::vector<std::uint8_t> pixels;
    if (h.imageType == 2) {
        // Refused up front when fewer bytes are left than the image needs; archives report no
        // limit and rely on chunked reading.
        if (total > src.Left() || !src.Append(pixels, total))
            return false;
    } else if (h.imageType == 10) {
        // Each packet: a count byte, then one pixel repeated (bit 7 set) or that many raw pixels.
        // No packet may run past the image.
        if (total > src.Left() / (1 + pixelBytes) * 128 * pixelBytes)
            return false;
        // The bound above is the most the remaining bytes can decode to, since each packet of 1 +
        // pixelBytes bytes yields at most 128 pixels. With 400 bytes left at 3 bytes per pixel,
        // that allows 100 x 128 x 3 = 38400 bytes. The reserve is capped at 1 MiB, so a large
        // claim grows only as data arrives.
        pixels.reserve(std::min<std::size_t>(total, 1 << 20));
        while (pixels.size() < total) {
            std::uint8_t packet = 0;
            if (!src.Read(&packet, 1))
                return false;
            // The low 7 bits hold the count minus 1, so one packet covers 1 to 128 pixels.
            const std::size_t count = (packet & 0x7Fu) + 1;
            // A packet that would overrun the image fails the whole read instead of being clipped.
            if (pixels.size() + count * pixelBytes > total)
                return false;
            if (packet & 0x80u) {
                std::uint8_t px[4];
                if (!src.Read(px, pixelBytes))
                    return false;
                for (std::size_t i = 0; i < count; ++i)
                    pixels.insert(pixels.end(), px, px + pixelBytes);
            } else if (!src.Append(pixels, count * pixelBytes)) {
                return false;
            }
        }
    } else {
        // A type 23 body is a 4-byte packed length followed by the zlib stream.
        std::uint32_t packedLength = 0;
        if (!src.Read(&packedLength, 4) || packedLength > src.Left())
            return false;
        // A claim above 1032 times the packed length plus 64 is refused before the output is
        // allocated: 1000 packed bytes allow at most 1,032,064.
        if (total > std::uint64_t{packedLength} * MaxInflateRatio + 64)
            return false;
        std::vector<std::uint8_t> packed;
        if (!src.Append(packed, packedLength))
            return false;
        pixels.resize(total);
        uLongf outLength = static_cast<uLongf>(total);
        // The inflated length must match exactly; a short result fails as well.
        if (uncompress(pixels.data(), &outLength, packed.data(), packedLength) != Z_OK || outLength != total)
            return false;
    }
    // Compressed pages are always stored top row first.
    if (h.imageType != 23 && !(h.descriptor & TopDown))
        ReverseRows(pixels, rowBytes, h.height);

    // From here the buffer is top row first, whatever its type.
    Hold(h, std::move(pixels), bits);
    return true;
}

bool qwTgaImage::Parse(qw::ByteReader& reader, bool allowCompressed)
{
    BytesSource src(reader);
    return Read(src, allowCompressed);
}

bool qwTgaImage::ReadArchive(qwInArchive& archive)
{
    ArchiveSource src(archive);
    return Read(src, true);
}

bool qwTgaImage::ReadStream(std::istream& stream, int, int, int)
{
    Clear();
    std::string bytes;
    if (!qw::ReadRestOfStream(stream, bytes))
        return false;
    qw::ByteReader reader(bytes.data(), bytes.size());
    return Parse(reader);
}

bool qwTgaImage::ReadFileHandle(std::FILE* file, int, int, int)
{
    Clear();
    if (file == nullptr)
        return false;
    const long start = std::ftell(file);
    std::string bytes;
    // A handle that cannot report its position is refused before anything is read.
    if (start < 0 || !qw::ReadRestOfFile(file, bytes))
        return false;
    qw::ByteReader reader(bytes.data(), bytes.size());
    const bool ok = Parse(reader);
    // Leaves the handle just past the bytes the image used on success, and back at its start on
    // failure.
    std::fseek(file, start + static_cast<long>(ok ? reader.Tell() : 0), SEEK_SET);
    return ok;
}

bool qwTgaImage::ReadFile(const std::string& path, int a, int b, int c)
{
    Clear();
    // Only records the path as the name; this happens even when the suffix check below fails.
    qwImage::ReadFile(path, a, b, c);
    // The last three characters must spell tga in any case before the file is opened.
    if (path.size() < 3 || !qw::EqualsNoCase(std::string_view(path).substr(path.size() - 3), "tga"))
        return false;
    std::string bytes;
    if (!qw::ReadWholeFile(path, bytes, qw::kMaxImageFileBytes))
        return false;
    qw::ByteReader reader(bytes.data(), bytes.size());
    return Parse(reader);
}

std::vector<std::uint8_t> qwTgaImage::EncodeHeader(const qwTgaHeader& h)
{
    auto lo = [](std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); };
    auto hi = [](std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); };
    // Mirrors DecodeHeader: 16-bit fields go low byte first at the same offsets.
    return {h.idLength,           h.colorMapType,       h.imageType,         lo(h.colorMapFirst), hi(h.colorMapFirst),
            lo(h.colorMapLength), hi(h.colorMapLength), h.colorMapEntryBits, lo(h.xOrigin),       hi(h.xOrigin),
            lo(h.yOrigin),        hi(h.yOrigin),        lo(h.width),         hi(h.width),         lo(h.height),
            hi(h.height),         h.bitsPerPixel,       h.descriptor};
}

const std::uint8_t* qwTgaImage::Footer()
{
    return kFooter;
}

bool qwTgaImage::SetImage(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel, std::uint8_t descriptor,
                          std::vector<std::uint8_t> pixels)
{
    Clear();
    // The buffer must be exactly width x height x bytes per pixel, packed; it is held as given,
    // yet writers always mark it top row first.
    if ((bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) || !SizeAllowed(width, height, bitsPerPixel) ||
        pixels.size() != std::size_t{width} * height * (bitsPerPixel / 8))
        return false;
    qwTgaHeader h{};
    // Described as a raw image with no ID or colour map.
    h.imageType = 2;
    h.width = width;
    h.height = height;
    h.bitsPerPixel = bitsPerPixel;
    h.descriptor = descriptor;
    Hold(h, std::move(pixels), bitsPerPixel);
    return true;
}

void qwTgaImage::Hold(const qwTgaHeader& header, std::vector<std::uint8_t> pixels, std::uint32_t bitsPerPixel)
{
    header_ = header;
    hasHeader_ = true;
    pixels_ = std::move(pixels);
    bitsPerPixel_ = bitsPerPixel;
    if (bitsPerPixel == 16) {
        // 16-bit pixels are 1-5-5-5, or 4-4-4-4 where the descriptor gives four alpha bits (the
        // program's own glyph pages).
        const std::uint32_t alphaBits = header.descriptor & 0x1Fu;
        // The low five descriptor bits count alpha bits: 4 selects nibbles, and any other non-zero
        // value makes the top bit alpha.
        const bool nibbles = alphaBits == 4;
        redMask_ = nibbles ? 0x0F00 : 0x7C00;
        greenMask_ = nibbles ? 0x00F0 : 0x03E0;
        blueMask_ = nibbles ? 0x000F : 0x001F;
        alphaMask_ = nibbles ? 0xF000 : alphaBits != 0 ? 0x8000 : 0;
        return;
    }
    // 24- and 32-bit images get the same masks; the converter reads alpha only from 32-bit pixels.
    redMask_ = 0xFF0000;
    greenMask_ = 0xFF00;
    blueMask_ = 0xFF;
    alphaMask_ = 0xFF000000;
}

qwTgaHeader qwTgaImage::HeldHeader() const
{
    // The pixels are held decoded, inflated and top row first, whatever the file they came from.
    qwTgaHeader h = header_;
    // The ID and colour map bytes were skipped, not kept, so their lengths are cleared.
    h.imageType = 2;
    h.descriptor |= TopDown;
    h.idLength = 0;
    h.colorMapLength = 0;
    return h;
}

bool qwTgaImage::Write(std::FILE* file, int)
{
    // Nothing can be written until a read or SetImage has succeeded.
    if (file == nullptr || !hasHeader_)
        return false;
    const auto header = EncodeHeader(HeldHeader());
    // Header, pixels and footer in order; the first short write stops the rest.
    return std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
           std::fwrite(pixels_.data(), 1, pixels_.size(), file) == pixels_.size() &&
           std::fwrite(kFooter, 1, FooterBytes, file) == FooterBytes;
}

bool qwTgaImage::WriteFile(const std::string& path, int)
{
    if (path.empty() || !hasHeader_)
        return false;
    // Success rests on Commit, after all three parts have been written.
    qw::SafeFile out;
    if (!out.Open(path))
        return false;
    const auto header = EncodeHeader(HeldHeader());
    out.Write(header.data(), header.size());
    out.Write(pixels_.data(), pixels_.size());
    out.Write(kFooter, FooterBytes);
    return out.Commit();
}

bool qwTgaImage::WriteArchive(qwOutArchive& archive, bool compress)
{
    if (!hasHeader_)
        return false;
    qwTgaHeader h = HeldHeader();
    // Type 23 marks a body of packed length then zlib data, the layout Read expects.
    if (compress)
        h.imageType = 23;
    const auto header = EncodeHeader(h);
    archive.WriteBytes(header.data(), header.size());
    if (!compress) {
        // Uncompressed, the pixels follow the header directly, as in type 2.
        archive.WriteBytes(pixels_.data(), pixels_.size());
        return !archive.Failed();
    }
    // compressBound reserves room for the worst case, and compress then lowers packedLength to the
    // real size.
    uLongf packedLength = compressBound(static_cast<uLong>(pixels_.size()));
    std::vector<std::uint8_t> packed(packedLength);
    // The length must fit the signed 32-bit field that Read takes back as four bytes.
    if (::compress(packed.data(), &packedLength, pixels_.data(), static_cast<uLong>(pixels_.size())) != Z_OK ||
        packedLength > std::numeric_limits<std::int32_t>::max())
        return false;
    archive.WriteInt(static_cast<std::int32_t>(packedLength));
    archive.WriteBytes(packed.data(), packedLength);
    return !archive.Failed();
}

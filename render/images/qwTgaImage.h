#pragma once
// A TGA image: true-colour (type 2), run-length (type 10), and the zlib-compressed type 23 that
// only the program's own archives carry (the glyph page of a font file). Written as plain TGA
// files with the version-2 footer, or into archives, compressed or not.

#include <cstdint>
#include <vector>

#include "render/images/qwImage.h"

class qwInArchive;
class qwOutArchive;

namespace qw {
class ByteReader;
}

// The 18-byte file header as stored.
struct qwTgaHeader
{
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntryBits = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t descriptor = 0; // bits 0-4 alpha bits; 0x20 = top row first
};

class qwTgaImage : public qwImage
{
public:
    static constexpr std::uint8_t TopDown = 0x20;

    bool ReadStream(std::istream& stream, int a = 1, int b = 0, int c = 0) override;
    // Reads from the file's position; the position is left after the image.
    bool ReadFileHandle(std::FILE* file, int a = 1, int b = 0, int c = 0) override;
    // The name must end in "tga" (any case); the file opens through the path resolver.
    bool ReadFile(const std::string& path, int a = 1, int b = 0, int c = 0) override;
    // Replaces the file atomically.
    bool WriteFile(const std::string& path, int flag = 0) override;
    std::uint32_t GetHeight() const override { return hasHeader_ ? header_.height : 0; }
    std::uint32_t GetWidth() const override { return hasHeader_ ? header_.width : 0; }
    std::uint32_t GetAlphaBits() const override { return hasHeader_ ? (header_.descriptor & 0x1Fu) : 0; }
    const std::uint8_t* GetPixels() const override { return pixels_.empty() ? nullptr : pixels_.data(); }
    virtual bool IsTarga() const { return true; }
    virtual bool CanWrite() const { return true; }

    // The only reader that takes image type 23. A short read anywhere fails.
    bool ReadArchive(qwInArchive& archive);
    // The checked reader behind the file, handle and stream readers (types 2 and 10).
    bool Parse(qw::ByteReader& reader, bool allowCompressed = false);

    bool Write(std::FILE* file, int flag = 0);
    // Header, then the pixels; with compress the image type reads 23 and a 32-bit length precedes
    // the zlib data. No footer.
    bool WriteArchive(qwOutArchive& archive, bool compress);

    // A new true-colour image from top-down pixels; false (image left empty) when the sizes are
    // outside the limits or the pixel count does not match.
    bool SetImage(std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel, std::uint8_t descriptor,
                  std::vector<std::uint8_t> pixels);

    std::uint32_t GetBitsPerPixel() const { return hasHeader_ ? header_.bitsPerPixel : 0; }
    // Null until an image was read or set.
    const qwTgaHeader* GetHeader() const { return hasHeader_ ? &header_ : nullptr; }

    // The header's 18 bytes and the 26-byte footer of a written file.
    static std::vector<std::uint8_t> EncodeHeader(const qwTgaHeader& header);
    static const std::uint8_t* Footer();
    static constexpr std::size_t FooterBytes = 26;

private:
    class Source;
    class BytesSource;
    class ArchiveSource;
    bool Read(Source& source, bool allowCompressed);
    void Clear();
    qwTgaHeader HeldHeader() const;
    // Keeps a read or set image: its header, its pixels and the 8-bit channel masks.
    void Hold(const qwTgaHeader& header, std::vector<std::uint8_t> pixels, std::uint32_t bitsPerPixel);

    qwTgaHeader header_;
    bool hasHeader_ = false;
};

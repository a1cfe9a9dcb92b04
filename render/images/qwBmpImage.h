#pragma once
// A Windows bitmap read into top-down rows. 1-, 4- and 8-bit images keep their raw indices and
// carry their palette (red, green, blue, reserved): always with a planes field other than 1, with
// planes 1 when the file has room for one (the height and dig maps store bare indices without it).

#include <array>
#include <cstdint>
#include <vector>

#include "render/images/qwImage.h"

namespace qw {
class ByteReader;
}

struct qwBitmapInfoHeader
{
    std::uint32_t size = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t colorsImportant = 0;
};

class qwBmpImage : public qwImage
{
public:
    // Reads a stream positioned at the start of the file; the "BM" signature is not required.
    bool ReadStream(std::istream& stream, int a = 1, int b = 0, int c = 0) override;
    // Answers true without reading.
    bool ReadFileHandle(std::FILE* file, int a = 1, int b = 0, int c = 0) override;
    // Opens the path through the path resolver; the file must start with "BM".
    bool ReadFile(const std::string& path, int a = 1, int b = 0, int c = 0) override;
    std::uint32_t GetHeight() const override;
    std::uint32_t GetWidth() const override;
    std::uint32_t GetAlphaBits() const override { return 0; }
    const std::uint8_t* GetPixels() const override { return pixels_.empty() ? nullptr : pixels_.data(); }
    virtual bool IsBitmap() const { return true; }

    // The checked reader behind both entries: the whole file as bytes, offsets from its start.
    bool Parse(qw::ByteReader& reader, bool requireSignature);

    const qwBitmapInfoHeader& GetInfoHeader() const { return info_; }
    std::uint32_t GetPaletteCount() const { return static_cast<std::uint32_t>(palette_.size()); }
    // Entries of red, green, blue, reserved.
    const std::vector<std::array<std::uint8_t, 4>>& GetPalette() const { return palette_; }
    // The colours the indices stand for, as 24-bit rows (blue, green, red); an index past the
    // palette is black. Empty for other depths and for images without a palette.
    std::vector<std::uint8_t> ExpandPalette() const;

private:
    void Clear();

    qwBitmapInfoHeader info_;
    std::vector<std::array<std::uint8_t, 4>> palette_;
};

#pragma once
// The glyph data of a bitmap font: three whole-font metrics, the glyph scale, the page size and,
// for each of the 95 printable characters 32..126, a page rectangle and three pixel metrics.
// A ".qwff" file stores exactly these fields (little-endian, no signature), followed by the glyph
// page as a TGA image (types 2, 10 or 23).

#include <array>
#include <cstdint>

class qwInArchive;
class qwOutArchive;
class qwTgaImage;

struct qwGlyphRecord
{
    float uMin = 0, vMin = 0, uMax = 0, vMax = 0;
    std::int32_t advance = 0, bearingX = 0, bearingY = 0;
};

struct qwFontData
{
    static constexpr int FirstChar = 32;
    static constexpr int GlyphCount = 95; // 32..126
    // Offset of the page image in a .qwff file.
    static constexpr std::uint32_t PageOffset = 24 + GlyphCount * 28;

    std::int32_t lineHeight = 0;
    std::int32_t topOffset = 0;
    std::int32_t descent = 0;
    float glyphScale = 1.0f;
    std::uint32_t pageWidth = 0, pageHeight = 0;
    std::array<qwGlyphRecord, GlyphCount> glyphs{};
};

// Reads the fields before the page, checking the archive after every one. False for a short read,
// a glyph scale that is not finite and above 0, page sides outside 1..16384, or a float that is
// not finite; out is then left as it was.
bool ReadFontData(qwInArchive& archive, qwFontData& out);
// Writes the fields before the page.
bool WriteFontData(qwOutArchive& archive, const qwFontData& data);
// A whole .qwff: the fields, then the 16-bit page through the archive writer of the TGA image.
bool WriteFontFile(qwOutArchive& archive, const qwFontData& data, qwTgaImage& page, bool compress);

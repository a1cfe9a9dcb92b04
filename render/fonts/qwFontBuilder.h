#pragma once
// Renders the 95 printable characters of a system face with FreeType and packs them, left to
// right in rows with one texel between neighbours, into a square A4R4G4B4 glyph page (colour
// white, alpha the high four bits of the coverage). The fonts built at start-up and the bitmap
// font generator share this code, so a generated file and a font built at run time agree texel
// for texel.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/fonts/qwFontFile.h"
#include "render/images/qwTgaImage.h"

// One rendered glyph: packed rows of 8-bit coverage.
struct qwGlyphBitmap
{
    std::uint32_t width = 0, rows = 0;
    std::vector<std::uint8_t> coverage;
};

struct qwFontPage
{
    qwFontData data;
    std::vector<std::uint16_t> texels;                 // pageWidth x pageHeight, top row first
    std::array<bool, qwFontData::GlyphCount> placed{}; // false: the glyph got no rectangle
};

// Page side by pixel size (256 up to 20, 512 up to 40, 1024 above), shrunk to the device's
// maximum texture width with the glyph scale saying by how much.
void PlanFontPage(std::uint32_t pixelSize, std::uint32_t maxTextureWidth, std::uint32_t& side, float& glyphScale);

// The texel of a coverage byte.
inline std::uint16_t GlyphTexel(std::uint8_t coverage)
{
    return static_cast<std::uint16_t>((coverage << 8) | 0x0FFF);
}

// Packs the bitmaps into page.texels (sized from page.data's page size) and fills the rectangles.
// Writes stay inside the page; a glyph that does not fit gets no rectangle. Answers how many did
// not fit.
int PackGlyphs(const std::array<qwGlyphBitmap, qwFontData::GlyphCount>& bitmaps, qwFontPage& page);

// Renders a face file at a pixel size (flags bit 2: hinted) onto a page no wider than
// maxTextureWidth. False when FreeType cannot open the file. No face stays open afterwards.
bool RenderFontPage(const std::string& fontFile, std::uint32_t pixelSize, std::uint32_t flags,
                    std::uint32_t maxTextureWidth, qwFontPage& page);

// The page as a 16-bit TGA image: A4R4G4B4 texels, top row first, 4 alpha bits.
bool MakePageImage(const qwFontPage& page, qwTgaImage& image);
// A whole .qwff file for the page, replaced atomically; compress stores the page as image type 23.
bool WriteFontPageFile(const std::string& path, const qwFontPage& page, bool compress);

// The folder searched first for face files (empty by default: only the system's fonts answer).
void SetFontsFolder(const std::string& folder);
const std::string& GetFontsFolder();
// The file of a face name: in the fonts folder name + ".ttf", then name + ".pfb" (a name with a
// dot as it stands; a name with a backslash is a path of its own); otherwise the system face
// whose family matches the name.
bool FindFontFile(const std::string& face, std::string& path);
// The system's best face for a fontconfig pattern ("DejaVu Sans Condensed:bold"); the matched
// family is handed back so a caller can tell a fallback.
bool MatchFontPattern(const std::string& pattern, std::string& path, std::string* family = nullptr);

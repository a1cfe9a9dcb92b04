/*
 * Turns a face name into a file, renders the 95 printable characters with FreeType and packs their
 * coverage into a square texel page, which qwFont::Build copies into a texture and
 * WriteFontPageFile saves as a .qwff. RenderFontPage plans the page side from the pixel size and
 * the device limit, then takes the font and glyph metrics at the requested size. When the page was
 * shrunk, it renders the bitmaps again at the smaller size before handing them to PackGlyphs.
 * FindFontFile tries the fonts folder before asking fontconfig for a matching family.
 */
#include "render/fonts/qwFontBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "render/fonts/FontLibraries.h"
#include "render/images/qwTgaImage.h"
#include "services/base/SafeFile.h"
#include "services/base/qwArchive.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

namespace {

// Empty until SetFontsFolder is called; FindFontFile then goes straight to fontconfig unless the
// name holds a backslash.
std::string g_fontsFolder;

// One FreeType library and face, closed on every path out.
class FaceHandle
{
public:
    // The face is done before the library that owns it; either may still be null after a failed
    // OpenFace.
    ~FaceHandle()
    {
        if (face)
            fontlib::FT_Done_Face(face);
        if (library)
            fontlib::FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

std::uint32_t LoadFlags(std::uint32_t flags)
{
    // Bit value 4 keeps FreeType's hinting, otherwise hinting is switched off; both render the
    // bitmap in the load call.
    return (flags & 4) ? FT_LOAD_RENDER : (FT_LOAD_RENDER | FT_LOAD_NO_HINTING);
}

void CopyBitmap(const FT_Bitmap& b, qwGlyphBitmap& out)
{
    out = {};
    // Only 8-bit gray bitmaps are taken; any other pixel mode or a null buffer leaves an empty
    // bitmap, which packs as a zero-size rectangle.
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || b.buffer == nullptr)
        return;
    out.width = b.width;
    out.rows = b.rows;
    out.coverage.resize(std::size_t{b.width} * b.rows);
    for (std::uint32_t r = 0; r < b.rows; ++r) {
        // A negative pitch stores rows bottom-up, so row r is read from rows - 1 - r; copying
        // width bytes per row drops pitch padding, leaving coverage top row first and tightly
        // packed.
        const unsigned char* src =
            b.pitch >= 0 ? b.buffer + std::size_t{r} * b.pitch : b.buffer + std::size_t{b.rows - 1 - r} * -b.pitch;
        std::memcpy(out.coverage.data() + std::size_t{r} * b.width, src, b.width);
    }
}

bool OpenFace(FaceHandle& h, const std::string& file)
{
    // Without the library every call would answer 0, FreeType's "no error", with nothing made.
    if (!fontlib::FreeType().Open())
        return false;
    return fontlib::FT_Init_FreeType(&h.library) == 0 && fontlib::FT_New_Face(h.library, file.c_str(), 0, &h.face) == 0;
}

bool FileExists(const std::string& name, std::string& found)
{
    std::error_code ec;
    // The error_code overload of is_regular_file reports a failure as false instead of throwing.
    return qw::FindPath(name, found) && std::filesystem::is_regular_file(found, ec);
}

} // namespace

void PlanFontPage(std::uint32_t pixelSize, std::uint32_t maxTextureWidth, std::uint32_t& side, float& glyphScale)
{
    // Example: 30 pixels plans 512; a device limit of 256 makes the side 256 and the glyph scale
    // 0.5. A limit of 0 counts as no limit.
    const std::uint32_t planned = pixelSize <= 20 ? 256 : pixelSize <= 40 ? 512 : 1024;
    side = planned;
    glyphScale = 1.0f;
    if (maxTextureWidth != 0 && maxTextureWidth < planned) {
        side = maxTextureWidth;
        glyphScale = static_cast<float>(maxTextureWidth) / static_cast<float>(planned);
    }
}

int PackGlyphs(const std::array<qwGlyphBitmap, qwFontData::GlyphCount>& bitmaps, qwFontPage& page)
{
    const std::uint32_t pw = page.data.pageWidth;
    const std::uint32_t ph = page.data.pageHeight;
    // Every texel starts at 0, fully transparent, so gaps and unplaced glyphs show nothing.
    page.texels.assign(std::size_t{pw} * ph, 0);
    page.placed.fill(false);
    std::uint32_t x = 0, y = 0, rowHeight = 0;
    int unplaced = 0;
    for (int i = 0; i < qwFontData::GlyphCount; ++i) {
        const qwGlyphBitmap& g = bitmaps[i];
        qwGlyphRecord& rec = page.data.glyphs[i];
        rec.uMin = rec.vMin = rec.uMax = rec.vMax = 0;
        // The wrap test counts the one-texel gap: with pw 256 and x 250, a 6-wide glyph needs 257
        // and starts the next row although 256 would fit.
        if (std::uint64_t{x} + g.width + 1 > pw) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        // A glyph still too wide for an empty row, or reaching below the page, keeps its zeroed
        // rectangle and false placed flag, and does not move x.
        if (std::uint64_t{x} + g.width > pw || std::uint64_t{y} + g.rows > ph) {
            ++unplaced;
            continue;
        }
        rowHeight = std::max(rowHeight, g.rows);
        for (std::uint32_t r = 0; r < g.rows; ++r)
            for (std::uint32_t c = 0; c < g.width; ++c)
                page.texels[std::size_t{y + r} * pw + x + c] = GlyphTexel(g.coverage[std::size_t{r} * g.width + c]);
        // UVs are fractions of the page: x 10 and width 8 on a 256 page give uMin 0.0390625 and
        // uMax 0.0703125.
        rec.uMin = static_cast<float>(x) / static_cast<float>(pw);
        rec.vMin = static_cast<float>(y) / static_cast<float>(ph);
        rec.uMax = static_cast<float>(x + g.width) / static_cast<float>(pw);
        rec.vMax = static_cast<float>(y + g.rows) / static_cast<float>(ph);
        page.placed[i] = true;
        // A zero-width glyph still gets a rectangle of no area and uses up the one-texel gap.
        x += g.width + 1;
    }
    return unplaced;
}

bool RenderFontPage(const std::string& fontFile, std::uint32_t pixelSize, std::uint32_t flags,
                    std::uint32_t maxTextureWidth, qwFontPage& page)
{
    FaceHandle h;
    // A zero size is refused before FreeType is opened; the handle closes whatever OpenFace
    // managed to open.
    if (pixelSize == 0 || !OpenFace(h, fontFile))
        return false;
    qwFontData& d = page.data;
    d = {};
    PlanFontPage(pixelSize, maxTextureWidth, d.pageWidth, d.glyphScale);
    d.pageHeight = d.pageWidth;

    // The metrics always come from the requested size; a shrunk page holds glyphs rendered at the
    // shrunk size so they fit.
    if (fontlib::FT_Set_Pixel_Sizes(h.face, 0, pixelSize) != 0)
        return false;
    // FreeType size metrics are 26.6 fixed point; shifting right by 6 gives whole pixels.
    d.lineHeight = static_cast<std::int32_t>(h.face->size->metrics.height >> 6);
    d.topOffset = 0;
    d.descent = static_cast<std::int32_t>((-h.face->size->metrics.descender) >> 6);
    std::int32_t largestTop = 0;
    std::array<qwGlyphBitmap, qwFontData::GlyphCount> bitmaps;
    // A character FreeType cannot load keeps the zeroed record from d = {} and an empty bitmap.
    for (int i = 0; i < qwFontData::GlyphCount; ++i) {
        if (fontlib::FT_Load_Char(h.face, static_cast<FT_ULong>(qwFontData::FirstChar + i), LoadFlags(flags)) != 0)
            continue;
        const FT_GlyphSlot slot = h.face->glyph;
        // topOffset tracks the tallest rise above the baseline, negated; descent grows when a
        // bitmap reaches further below the baseline than the face's descender.
        largestTop = std::max(largestTop, slot->bitmap_top);
        d.topOffset = -largestTop;
        const std::int32_t below = static_cast<std::int32_t>(slot->bitmap.rows) - slot->bitmap_top;
        if (below > d.descent && below > 0)
            d.descent = below;
        qwGlyphRecord& rec = d.glyphs[i];
        rec.advance = static_cast<std::int32_t>(slot->metrics.horiAdvance >> 6);
        rec.bearingX = static_cast<std::int32_t>(slot->metrics.horiBearingX >> 6);
        rec.bearingY = static_cast<std::int32_t>(slot->metrics.horiBearingY >> 6);
        CopyBitmap(slot->bitmap, bitmaps[i]);
    }
    // One pixel of margin is added to both once every glyph has been seen.
    d.topOffset += 1;
    d.descent += 1;

    if (d.glyphScale < 1.0f) {
        // Fractional pixel sizes (26.6 at 72 dpi) keep the shrunk glyphs true to the scale.
        const auto shrunk = static_cast<FT_F26Dot6>(std::max(64.0f, std::round(pixelSize * d.glyphScale * 64.0f)));
        // At 72 dpi a point is a pixel: 30 pixels at scale 0.5 asks for 960 / 64 = 15 pixels, and
        // the floor of 64 keeps at least one. Advances and bearings stay those of the requested
        // size.
        if (fontlib::FT_Set_Char_Size(h.face, 0, shrunk, 72, 72) != 0)
            return false;
        for (int i = 0; i < qwFontData::GlyphCount; ++i) {
            // Only bitmaps are replaced; a character that fails now leaves an empty bitmap even if
            // it loaded at full size.
            bitmaps[i] = {};
            if (fontlib::FT_Load_Char(h.face, static_cast<FT_ULong>(qwFontData::FirstChar + i), LoadFlags(flags)) == 0)
                CopyBitmap(h.face->glyph->bitmap, bitmaps[i]);
        }
    }
    const int unplaced = PackGlyphs(bitmaps, page);
    // Glyphs that did not fit only produce a diagnostic; the page is still returned as packed.
    if (unplaced > 0)
        qw::DebugPrintf("Font %s at %u pixels: %d characters do not fit the %ux%u glyph page\n", fontFile.c_str(),
                        pixelSize, unplaced, d.pageWidth, d.pageHeight);
    return true;
}

bool MakePageImage(const qwFontPage& page, qwTgaImage& image)
{
    // Each 16-bit texel is split low byte first, the order TGA stores 16-bit pixels in.
    std::vector<std::uint8_t> bytes(page.texels.size() * 2);
    for (std::size_t i = 0; i < page.texels.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(page.texels[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(page.texels[i] >> 8);
    }
    // Sides are narrowed to 16 bits, the width of the TGA header's size fields.
    return image.SetImage(static_cast<std::uint16_t>(page.data.pageWidth),
                          static_cast<std::uint16_t>(page.data.pageHeight), 16, qwTgaImage::TopDown | 4,
                          std::move(bytes));
}

bool WriteFontPageFile(const std::string& path, const qwFontPage& page, bool compress)
{
    qwTgaImage image;
    if (!MakePageImage(page, image))
        return false;
    qw::SafeFile out;
    if (!out.Open(path))
        return false;
    qwOutArchive archive(out.StreamBuf());
    // Abort is called instead of Commit when either part of the file fails to write.
    if (!WriteFontFile(archive, page.data, image, compress)) {
        out.Abort();
        return false;
    }
    return out.Commit();
}

void SetFontsFolder(const std::string& folder)
{
    g_fontsFolder = folder;
}

const std::string& GetFontsFolder()
{
    return g_fontsFolder;
}

bool MatchFontPattern(const std::string& pattern, std::string& path, std::string* family)
{
    // Each call loads a fresh fontconfig configuration and destroys it at the end, so nothing
    // persists between calls.
    FcConfig* config = fontlib::FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return false;
    bool found = false;
    if (FcPattern* pat = fontlib::FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()))) {
        fontlib::FcConfigSubstitute(config, pat, FcMatchPattern);
        fontlib::FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = fontlib::FcFontMatch(config, pat, &result)) {
            FcChar8* file = nullptr;
            FcChar8* fam = nullptr;
            // path is written only when the match names a file; otherwise it keeps its value and
            // false is returned.
            if (fontlib::FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr) {
                path = reinterpret_cast<const char*>(file);
                found = true;
                if (family) {
                    family->clear();
                    // Every family name of the match is joined with commas, so two names give
                    // "A,B".
                    for (int n = 0; fontlib::FcPatternGetString(match, FC_FAMILY, n, &fam) == FcResultMatch; ++n)
                        *family += (n ? "," : "") + std::string(reinterpret_cast<const char*>(fam));
                }
            }
            fontlib::FcPatternDestroy(match);
        }
        fontlib::FcPatternDestroy(pat);
    }
    fontlib::FcConfigDestroy(config);
    return found;
}

bool FindFontFile(const std::string& face, std::string& path)
{
    if (face.empty())
        return false;
    const bool hasBackslash = face.find('\\') != std::string::npos;
    const bool hasDot = face.find('.') != std::string::npos;
    // A name with a backslash is a path of its own and is tried even when no fonts folder is set.
    if (hasBackslash || !g_fontsFolder.empty()) {
        const std::string base = hasBackslash ? face : g_fontsFolder + "\\" + face;
        // A name with a dot is tried as it stands, once per ending; one without gets .ttf before
        // .pfb.
        for (const char* ending : {".ttf", ".pfb"}) {
            if (FileExists(hasDot ? base : base + ending, path))
                return true;
        }
    }
    // fontconfig reads ':' and '-' as pattern syntax; a face name is a family name alone.
    std::string family;
    for (char c : face)
        if (c != ':' && c != '-' && c != '\\' && c != ',')
            family += c;
    // Example: "Sans:bold" becomes "Sansbold"; a name made only of removed characters fails
    // without calling fontconfig.
    return !family.empty() && MatchFontPattern(family, path);
}

/*
 * Reads and writes the glyph fields of a .qwff file through the archive classes in one fixed order
 * used by both directions; the page image after the fields is written by the TGA image's own
 * archive writer.
 */
#include "render/fonts/qwFontFile.h"

#include <cmath>

#include "render/images/qwImage.h"
#include "render/images/qwTgaImage.h"
#include "services/base/qwArchive.h"

namespace {

bool ReadFinite(qwInArchive& ar, float& value)
{
    // NaN and infinities are refused, so every float taken from a file is finite.
    return !ar.ReadFloat(value).Failed() && std::isfinite(value);
}

bool ReadInt(qwInArchive& ar, std::int32_t& value)
{
    return !ar.ReadInt(value).Failed();
}

bool ReadSide(qwInArchive& ar, std::uint32_t& value)
{
    std::int32_t raw = 0;
    if (!ReadInt(ar, raw))
        return false;
    // A negative value wraps to above four billion and fails the MaxSide test.
    value = static_cast<std::uint32_t>(raw);
    return value >= 1 && value <= qwImage::MaxSide;
}

} // namespace

bool ReadFontData(qwInArchive& ar, qwFontData& out)
{
    // Fields go into a local so out changes only when every field is valid.
    qwFontData d;
    if (!ReadInt(ar, d.lineHeight) || !ReadInt(ar, d.topOffset) || !ReadInt(ar, d.descent))
        return false;
    if (!ReadFinite(ar, d.glyphScale) || !(d.glyphScale > 0.0f))
        return false;
    if (!ReadSide(ar, d.pageWidth) || !ReadSide(ar, d.pageHeight))
        return false;
    for (qwGlyphRecord& g : d.glyphs) {
        if (!ReadFinite(ar, g.uMin) || !ReadFinite(ar, g.vMin) || !ReadFinite(ar, g.uMax) || !ReadFinite(ar, g.vMax))
            return false;
        if (!ReadInt(ar, g.advance) || !ReadInt(ar, g.bearingX) || !ReadInt(ar, g.bearingY))
            return false;
    }
    out = d;
    return true;
}

bool WriteFontData(qwOutArchive& ar, const qwFontData& d)
{
    // Write errors are checked once at the end, through the archive's failed state.
    ar.WriteInt(d.lineHeight).WriteInt(d.topOffset).WriteInt(d.descent).WriteFloat(d.glyphScale);
    ar.WriteInt(static_cast<std::int32_t>(d.pageWidth)).WriteInt(static_cast<std::int32_t>(d.pageHeight));
    for (const qwGlyphRecord& g : d.glyphs) {
        ar.WriteFloat(g.uMin).WriteFloat(g.vMin).WriteFloat(g.uMax).WriteFloat(g.vMax);
        ar.WriteInt(g.advance).WriteInt(g.bearingX).WriteInt(g.bearingY);
    }
    return !ar.Failed();
}

bool WriteFontFile(qwOutArchive& ar, const qwFontData& data, qwTgaImage& page, bool compress)
{
    // The page is written only if the fields were written.
    return WriteFontData(ar, data) && page.WriteArchive(ar, compress);
}

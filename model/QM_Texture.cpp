/*
 * Maps one material map between a binary record and a tagged text form. Read and Write pass the
 * record framing to the base object's ReadRecord and WriteRecord, which hand the fields to
 * ReadBody and WriteBody, and BodyBytes gives the size of that body. Fields go in the same order
 * in both directions. The colormap flag is read only from records of version 3 on, and the map
 * channel only from version 4 on. A nested QM_TextureList follows the fields only when its count
 * is nonzero.
 */
#include "model/QM_Texture.h"

namespace {

const char* MapKindTag(std::int32_t kind)
{
    static const char* const kTags[] = {
        "*MAP_AMBIENT",   "*MAP_DIFFUSE",      "*MAP_SPECULAR",    "*MAP_SHINE",   "*MAP_SHINESTRENGTH",
        "*MAP_SELFILLUM", "*MAP_OPACITY",      "*MAP_FILTERCOLOR", "*MAP_BUMP",    "*MAP_REFLECT",
        "*MAP_REFRACT",   "*MAP_DISPLACEMENT", "*MAP_NAME",        "*MAP_GENERIC",
    };
    // Out-of-range kinds such as -1 or 14 get the fallback; kind 1 gives "*MAP_DIFFUSE".
    return kind >= 0 && kind < 14 ? kTags[kind] : "MAP_UNKNOWN";
}

const char* MapTypeWord(std::int32_t type)
{
    static const char* const kWords[] = {"Explicit", "Spherical", "Cylindrical", "Shrinkwrap", "Screen"};
    // Valid indexes are 0 to 4, so type 2 gives "Cylindrical" and anything else gives the
    // fallback.
    return type >= 0 && type < 5 ? kWords[type] : "UNKNOWN";
}

const char* FilterWord(std::int32_t filter)
{
    // Any filter other than 0 or 1 prints as "None".
    return filter == 0 ? "Pyramidal" : filter == 1 ? "SAT" : "None";
}

} // namespace

// The sub-texture list is created with the texture, so the methods below use subTextures without a
// null check.
QM_Texture::QM_Texture() : QM_Object(kTypeCode, kVersion), subTextures(std::make_unique<QM_TextureList>()) {}

QM_Texture::~QM_Texture() = default;

bool QM_Texture::Read(QM_Stream* s)
{
    return ReadRecord(s, true, {"Error Reading QM_Texture Data", kExporterError});
}

bool QM_Texture::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_Texture Data", kExporterError});
}

std::uint64_t QM_Texture::BodyBytes() const
{
    // A fixed count plus the lengths of the three texts. The sub-texture list adds bytes only when
    // it has members, in step with WriteBody, which writes the list only then.
    std::uint64_t bytes = 88 + NameLength() + QM_TextLength(mapClass) + QM_TextLength(bitmap);
    if (subTextures->GetCount() != 0)
        bytes += 12 + subTextures->BodyBytes();
    return bytes;
}

bool QM_Texture::ReadBody(QM_Stream* s)
{
    QM_FieldReader r(s);
    r.Text(name).Text(mapClass).Text(bitmap).F32(amount).I32(mapKind).I32(mapType);
    r.F32(uOffset).F32(vOffset).F32(uTiling).F32(vTiling).F32(angle).F32(blur).F32(blurOffset);
    r.F32(noiseAmount).F32(noiseSize).I32(noiseLevel).F32(noisePhase).U32(invert);
    // Older records lack these fields, so the members keep the values they held: on a new texture,
    // 0 for colorMapEnable and 1 for mapChannel.
    if (version >= 3)
        r.U32(colorMapEnable);
    r.I32(filter);
    if (version >= 4)
        r.I32(mapChannel);
    std::uint32_t subCount = 0;
    // The chained reads are checked here, before the count is used.
    if (!r.U32(subCount).Ok())
        return false;
    // Cleared first so no members of an earlier read remain; with a count of zero the list stays
    // empty.
    subTextures->Clear();
    // Only whether the count is zero decides here if a list follows.
    return subCount == 0 || subTextures->Read(s);
}

bool QM_Texture::WriteBody(QM_Stream* s)
{
    QM_FieldWriter w(s);
    w.Text(name).Text(mapClass).Text(bitmap).F32(amount).I32(mapKind).I32(mapType);
    w.F32(uOffset).F32(vOffset).F32(uTiling).F32(vTiling).F32(angle).F32(blur).F32(blurOffset);
    // The writer emits every field, including the two that reads gate by version, in step with the
    // kVersion handed to WriteRecord.
    w.F32(noiseAmount).F32(noiseSize).I32(noiseLevel).F32(noisePhase).U32(invert).U32(colorMapEnable);
    w.I32(filter).I32(mapChannel).U32(static_cast<std::uint32_t>(subTextures->GetCount()));
    return w.Ok() && (subTextures->GetCount() == 0 || subTextures->Write(s));
}

bool QM_Texture::WriteLines(QM_Stream* s)
{
    // Each print runs only if all earlier ones succeeded, so the first failure stops the output.
    bool ok = QM_PrintText(s, "*MAP_NAME", name) && QM_PrintText(s, "*MAP_CLASS", mapClass) &&
              QM_PrintText(s, "*BITMAP", bitmap) && QM_PrintFloat(s, "*MAP_AMOUNT", amount) &&
              QM_PrintTag(s, MapKindTag(mapKind)) && QM_PrintString(s, "*MAP_TYPE", MapTypeWord(mapType)) &&
              QM_PrintFloat(s, "*UVW_U_OFFSET", uOffset) && QM_PrintFloat(s, "*UVW_V_OFFSET", vOffset) &&
              QM_PrintFloat(s, "*UVW_U_TILING", uTiling) && QM_PrintFloat(s, "*UVW_V_TILING", vTiling) &&
              QM_PrintFloat(s, "*UVW_ANGLE", angle) && QM_PrintFloat(s, "*UVW_BLUR", blur) &&
              QM_PrintFloat(s, "*UVW_BLUR_OFFSET", blurOffset) && QM_PrintFloat(s, "*UVW_NOUSE_AMT", noiseAmount) &&
              QM_PrintFloat(s, "*UVW_NOISE_SIZE", noiseSize) && QM_PrintInt(s, "*UVW_NOISE_LEVEL", noiseLevel) &&
              QM_PrintFloat(s, "*UVW_NOISE_PHASE", noisePhase);
    // Flags print as bare tags only when nonzero; a zero flag prints nothing.
    if (ok && invert != 0)
        ok = QM_PrintTag(s, "*BITMAP_INVERT");
    if (ok && colorMapEnable != 0)
        ok = QM_PrintTag(s, "*BITMAP_COLORMAP_ENABLE");
    ok = ok && QM_PrintString(s, "*BITMAP_FILTER", FilterWord(filter)) &&
         QM_PrintInt(s, "*BITMAP_MAP_CHANNEL", mapChannel);
    // The sub-textures follow the texture's own lines, written through the list's Write.
    if (ok && subTextures->GetCount() != 0)
        ok = subTextures->Write(s);
    return ok;
}

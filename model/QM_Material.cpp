/*
 * Reads, writes and prints a material record. The record holds a reference number, a name, a
 * class, three packed colours, the surface values, flags, a transparency type, then a counted
 * texture list and a counted sub-material list. Sub-materials are full materials, so reading and
 * writing recurse through QM_MaterialList. The text form turns the shading, transparency type and
 * flag bits into words and bare tags.
 */
#include "model/QM_Material.h"

#include "model/QM_Texture.h"

namespace {

const char* ShadingWord(std::int32_t shading)
{
    // The shading values share their words with the type-name table.
    return shading >= 9 && shading <= 12 ? QM_TypeName(shading) : "Other";
}

const char* TransparencyWord(std::int32_t type)
{
    switch (type) {
    case 1:
        return "Filter";
    case 2:
        return "Subtractive";
    case 3:
        return "Additive";
    default:
        return "Other";
    }
}

std::array<float, 4> Unpack(std::uint32_t packed)
{
    std::array<float, 4> out;
    QM_UnpackColor(packed, out.data());
    return out;
}

} // namespace

// Both lists are created here, so the maps and subMaterials pointers are set from construction and
// the accessors and BodyBytes can dereference them.
QM_Material::QM_Material()
    : QM_Object(kTypeCode, kVersion), maps(std::make_unique<QM_TextureList>()),
      subMaterials(std::make_unique<QM_MaterialList>())
{
}

QM_Material::~QM_Material() = default;

bool QM_Material::Read(QM_Stream* s)
{
    return ReadRecord(s, true, {"Error Reading QM_Material Data", kExporterError});
}

bool QM_Material::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_Material Data", kExporterError});
}

std::uint64_t QM_Material::BodyBytes() const
{
    // The 68 bytes are 4 for refNo, 4 for each of the two text prefixes, 12 for the three colours,
    // 28 for the seven values from shine to selfIllum, and 4 each for flags, xpType and the two
    // list counts.
    std::uint64_t bytes = 68 + NameLength() + QM_TextLength(materialClass);
    if (maps->GetCount() != 0)
        bytes += 12 + maps->BodyBytes();
    if (subMaterials->GetCount() != 0)
        bytes += 12 + subMaterials->BodyBytes();
    return bytes;
}

QM_Texture* QM_Material::GetTexture(int index) const
{
    return maps->GetTexture(index);
}

QM_Material* QM_Material::GetSubMaterial(int index) const
{
    return subMaterials->GetMaterial(index);
}

std::array<float, 4> QM_Material::GetAmbient() const
{
    return Unpack(ambient);
}
std::array<float, 4> QM_Material::GetDiffuse() const
{
    return Unpack(diffuse);
}
std::array<float, 4> QM_Material::GetSpecular() const
{
    return Unpack(specular);
}

bool QM_Material::ReadBody(QM_Stream* s)
{
    // The counts start at zero, so a failed chain cannot leave them undefined when they are
    // tested.
    std::uint32_t textureCount = 0, subCount = 0;
    QM_FieldReader r(s);
    r.I32(refNo).Text(name).Text(materialClass).U32(ambient).U32(diffuse).U32(specular);
    r.F32(shine).F32(shineStrength).F32(transparency).F32(wireSize).I32(shading).F32(xpFalloff).F32(selfIllum);
    r.U32(flags).I32(xpType).U32(textureCount);
    if (!r.Ok())
        return false;
    maps->Clear();
    // The stored texture count only decides whether a list follows, and it is not compared with
    // the number of members read.
    if (textureCount != 0 && !maps->Read(s))
        return false;
    if (!s->ReadU32(subCount))
        return false;
    subMaterials->Clear();
    // The sub-material list does not read its own type code, so that code is read here and
    // discarded before the list is read.
    if (subCount != 0) {
        std::int32_t code;
        if (!s->ReadI32(code) || !subMaterials->Read(s))
            return false;
    }
    return true;
}

bool QM_Material::WriteBody(QM_Stream* s)
{
    QM_FieldWriter w(s);
    w.I32(refNo).Text(name).Text(materialClass).U32(ambient).U32(diffuse).U32(specular);
    w.F32(shine).F32(shineStrength).F32(transparency).F32(wireSize).I32(shading).F32(xpFalloff).F32(selfIllum);
    // Both counts are taken from the live list sizes, which keeps them in step with the lists
    // written after them.
    w.U32(flags).I32(xpType).U32(static_cast<std::uint32_t>(maps->GetCount()));
    if (!w.Ok() || (maps->GetCount() != 0 && !maps->Write(s)))
        return false;
    if (!s->WriteU32(static_cast<std::uint32_t>(subMaterials->GetCount())))
        return false;
    return subMaterials->GetCount() == 0 || subMaterials->Write(s);
}

bool QM_Material::WriteLines(QM_Stream* s)
{
    bool ok =
        QM_PrintInt(s, "*MATERIAL_REF_NO", refNo) && QM_PrintText(s, "*MATERIAL_NAME", name) &&
        QM_PrintText(s, "*MATERIAL_CLASS", materialClass) && QM_PrintColor(s, "*MATERIAL_AMBIENT", ambient) &&
        QM_PrintColor(s, "*MATERIAL_DIFFUSE", diffuse) && QM_PrintColor(s, "*MATERIAL_SPECULAR", specular) &&
        QM_PrintFloat(s, "*MATERIAL_SHINE", shine) && QM_PrintFloat(s, "*MATERIAL_SHINESTRENGTH", shineStrength) &&
        QM_PrintFloat(s, "*MATERIAL_TRANSPARENCY", transparency) && QM_PrintFloat(s, "*MATERIAL_WIRESIZE", wireSize) &&
        QM_PrintString(s, "*MATERIAL_SHADING", ShadingWord(shading)) &&
        QM_PrintFloat(s, "*MATERIAL_XP_FALLOFF", xpFalloff) && QM_PrintFloat(s, "*MATERIAL_SELFILLUM", selfIllum);
    static const struct
    {
        std::uint32_t bit;
        const char* tag;
    } kFlagTags[] = {{kTwoSided, "*MATERIAL_TWOSIDED"},
                     {kWire, "*MATERIAL_WIRE"},
                     {kWireUnits, "*MATERIAL_WIREUNITS"},
                     {kFaceMap, "*MATERIAL_FACEMAP"},
                     {kSoften, "*MATERIAL_SOFTEN"}};
    // Each set flag prints one bare tag, in table order. A failure stops any further tags.
    for (const auto& f : kFlagTags) {
        if (ok && (flags & f.bit))
            ok = QM_PrintTag(s, f.tag);
    }
    // kFalloffOut picks "Out", and a clear bit prints "In".
    ok = ok && QM_PrintString(s, "*MATERIAL_FALLOFF", (flags & kFalloffOut) ? "Out" : "In") &&
         QM_PrintString(s, "*MATERIAL_XP_TYPE", TransparencyWord(xpType));
    if (ok && maps->GetCount() != 0)
        ok = maps->Write(s);
    if (ok && subMaterials->GetCount() != 0)
        ok = subMaterials->Write(s);
    return ok;
}

/*
 * Reads, writes and prints a light record. The record holds a name, a transform, an optional
 * target transform, then the type, shadow, colour and range values, and from version 3 on a
 * far-attenuation word. The text form turns the type, shadow and spot-shape codes into words. A
 * code with no word prints no line, and the output still succeeds.
 */
#include "model/QM_Light.h"

namespace {

// Type 3 and any unlisted value have no word, so the text form leaves out their line.
const char* LightTypeWord(std::int32_t type)
{
    switch (type) {
    case 0:
        return "Omni";
    case 1:
        return "Target";
    case 2:
        return "Directional";
    case 4:
        return "Free";
    default:
        return nullptr;
    }
}

const char* ShadowWord(std::int32_t shadows)
{
    static const char* const kWords[] = {"Off", "Mapped", "Raytraced"};
    return shadows >= 0 && shadows < 3 ? kWords[shadows] : nullptr;
}

const char* SpotShapeWord(std::int32_t shape)
{
    return shape == 0 ? "Rect" : shape == 1 ? "Circle" : nullptr;
}

// A line with a value word, or no line when the value has none.
bool PrintWord(QM_Stream* s, const char* tag, const char* word)
{
    // A null word returns true without printing anything, so an unknown code does not fail the
    // output.
    return !word || QM_PrintString(s, tag, word);
}

} // namespace

bool QM_Light::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_Light Data", kExporterError});
}

bool QM_Light::Write(QM_Stream* s)
{
    return WriteRecord(s, kWriteVersion, {"Error Writing QM_Light Data", kExporterError});
}

std::uint64_t QM_Light::BodyBytes() const
{
    // The 68 bytes are 4 for the name prefix, 12 for the transform header, 4 for hasTarget, eleven
    // 4-byte values from lightType to targetDistance (44), and 4 for the far-attenuation word. A
    // target adds 12 plus its transform body.
    return 68 + NameLength() + nodeTM.BodyBytes() + (hasTarget != 0 ? 12 + targetTM.BodyBytes() : 0);
}

bool QM_Light::ReadBody(QM_Stream* s)
{
    if (!QM_ReadText(s, name) || !nodeTM.Read(s) || !s->ReadI32(hasTarget))
        return false;
    if (hasTarget != 0 && !targetTM.Read(s))
        return false;
    QM_FieldReader r(s);
    r.I32(lightType).I32(shadows).I32(useLight).U32(color).F32(intensity).F32(aspect).F32(hotspot).F32(falloff);
    r.F32(attenuationStart).F32(attenuationEnd).F32(targetDistance);
    if (!r.Ok())
        return false;
    // Only version 3 and later store the far-attenuation word. Any nonzero word becomes 1, and an
    // older record leaves the field unchanged.
    if (version >= 3) {
        std::uint32_t word;
        if (!s->ReadU32(word))
            return false;
        farAttenuation = word != 0;
    }
    return true;
}

bool QM_Light::WriteBody(QM_Stream* s)
{
    if (!QM_WriteText(s, name) || !nodeTM.Write(s) || !s->WriteI32(hasTarget))
        return false;
    if (hasTarget != 0 && !targetTM.Write(s))
        return false;
    QM_FieldWriter w(s);
    w.I32(lightType).I32(shadows).I32(useLight).U32(color).F32(intensity).F32(aspect).F32(hotspot).F32(falloff);
    // The far-attenuation word is always written, which matches the version 3 layout that Write
    // declares.
    w.F32(attenuationStart).F32(attenuationEnd).F32(targetDistance).U32(farAttenuation);
    return w.Ok();
}

bool QM_Light::WriteLines(QM_Stream* s)
{
    // spotShape appears only in the text form, and its line is printed even though the binary
    // record does not store it.
    bool ok = QM_PrintText(s, "*NODE_NAME", name) && nodeTM.Write(s) && (hasTarget == 0 || targetTM.Write(s)) &&
              PrintWord(s, "*LIGHT_TYPE", LightTypeWord(lightType)) &&
              PrintWord(s, "*LIGHT_SHADOWS", ShadowWord(shadows)) && QM_PrintInt(s, "*LIGHT_USELIGHT", useLight) &&
              PrintWord(s, "*LIGHT_SPOTSHAPE", SpotShapeWord(spotShape)) && QM_PrintColor(s, "*LIGHT_COLOR", color) &&
              QM_PrintFloat(s, "*LIGHT_INTENS", intensity) && QM_PrintFloat(s, "*LIGHT_ASPECT", aspect) &&
              QM_PrintFloat(s, "*LIGHT_HOTSPOT", hotspot) && QM_PrintFloat(s, "*LIGHT_FALLOFF", falloff);
    // A directional light has no attenuation range.
    if (ok && lightType != 2)
        ok = QM_PrintFloat(s, "*LIGHT_ATTNSTART", attenuationStart) &&
             QM_PrintFloat(s, "*LIGHT_ATTNEND", attenuationEnd);
    return ok && QM_PrintFloat(s, "*LIGHT_TDIST", targetDistance) &&
           QM_PrintInt(s, "*USE FAR ATTENUATION = ", farAttenuation);
}

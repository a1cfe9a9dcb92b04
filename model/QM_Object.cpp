/*
 * Holds what every record shares: the type-name table, the text and colour encodings, the
 * text-form line helpers, and the base class's header and record routines. ReadRecord and
 * WriteRecord are the fixed sequences every subclass goes through: a check of the stream mode,
 * then the header, the shared part and the body, in that order, with failures reported through
 * QM_Report. The binary header is the type code, the version and, from version 2, the body size
 * that ComputeSize derives from BodyBytes.
 */
#include "model/QM_Object.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "services/base/qwDiagnostics.h"

namespace {

// Indexed by type code: 16 gives "*MESH" and 17 "*NODE_TM", matching the codes of QM_Mesh and
// QM_NodeTM. More names than kTypeNameCount will not compile.
const char* const kTypeNames[kTypeNameCount] = {
    "*NULL",
    "*SCENE",
    "*GEOMOBJECT",
    "*SHAPE",
    "*CAMERA",
    "*LIGHT",
    "*HELPER",
    "*MATERIAL_LIST",
    "*MATERIAL",
    "Constant",
    "Phong",
    "Metal",
    "Blinn",
    "Other",
    "*TEXTURE_LIST",
    "*TEXTURE",
    "*MESH",
    "*NODE_TM",
    "*OBJECT_LIST",
    "*MODEL_LIST",
    "*MESH_LIST",
    "*QMID_ATTACHMENTPT",
    "*QMID_ATTACHMENTPTLIST",
    "*QMID_COLLISION_OBJECT",
    "*QMID_COLLISION_MESH",
    "*QMID_COLLISION_BOX",
    "*QMID_COLLISION_SPHERE",
    "*QMID_COLLISION_CYLINDER",
    "*QMID_COLLISION_PLANE",
    "*QMID_COLLISION_OBJECT_LIST",
    "*QMID_HAVOK_SIMOBJECT",
    "*QMID_HAVOK_RBCOLLECTION",
    "*QMID_HAVOK_RIGIDBODY",
    "*QMID_HAVOK_RIGIDBODY_LIST",
    "*QMID_HAVOK_FCCOLLECTION",
    "*QMID_HAVOK_FASTCLOTH",
    "*QMID_HAVOK_FSCOLLECTION",
    "*QMID_HAVOK_FASTSOFT",
    "*QMID_HAVOK_FRCOLLECTION",
    "*QMID_HAVOK_FASTROPE",
    "*QMID_HAVOK_DASHPOT",
    "*QMID_GENERIC_GROUPING",
    "*QMID_HAVOK_CONSTRAINTSOLVER",
    "*QMID_HAVOK_CONSTRAINT",
    "*QMID_HAVOK_CONSTRAINT_LIST",
    "*QMID_HAVOK_LIMITEDPTTOPT",
    "*QMID_HAVOK_WHEEL_CONSTRAINT",
    "*QMID_HAVOK_HINGE_CONSTRAINT",
    "*QMID_HAVOK_LINEAR_DASHPOT",
    "*QMID_HAVOK_ANGULAR_DASHPOT",
    "*QMID_HAVOK_COLLISION_PAIR",
    "*QMID_HAVOK_DIS_COLLISION_PAIRS",
    "*QMID_DATA_TAG",
    "*QMID_HAVOK_POINTTOPOINT",
    "*QMID_HAVOK_RAGDOLL",
    "*QMID_HAVOK_PRISMATIC_CONSTRAINT",
    "*QMID_HAVOK_SPRING",
};

} // namespace

void QM_Report(const QM_Message& message)
{
    // A message without text reports nothing, which keeps the default partFail silent.
    if (!message.text)
        return;
    if (message.caption)
        qw::ShowMessageBox(message.text, message.caption);
    else
        qw::DebugOutput(message.text);
}

const char* QM_TypeName(std::int32_t typeCode)
{
    return typeCode >= 0 && typeCode < kTypeNameCount ? kTypeNames[typeCode] : kTypeNames[0];
}

std::uint32_t QM_TextLength(const QM_Text& text)
{
    // Counts the terminating zero: "abc" gives 4, a present empty text 1 and an absent text 0.
    // strlen stops at the first zero, so a string holding an embedded zero is measured only up to
    // it.
    return text ? static_cast<std::uint32_t>(std::strlen(text->c_str()) + 1) : 0;
}

const char* QM_TextValue(const QM_Text& text)
{
    return text ? text->c_str() : "";
}

bool QM_ReadText(QM_Stream* s, QM_Text& text)
{
    std::uint32_t length;
    if (!s->ReadU32(length))
        return false;
    if (length == 0) {
        text.reset();
        return true;
    }
    // Compared with the bytes left before allocating, so a stored length larger than the rest of
    // the stream fails without building the string.
    if (length > s->Remaining())
        return false;
    std::string bytes(length, '\0');
    if (!s->ReadExact(bytes.data(), length))
        return false;
    // Only up to the first zero: a text never reaches past its stored length.
    bytes.resize(std::strlen(bytes.c_str()));
    text = std::move(bytes);
    return true;
}

bool QM_WriteText(QM_Stream* s, const QM_Text& text)
{
    std::uint32_t length = QM_TextLength(text);
    if (!s->WriteU32(length))
        return false;
    // Writes length bytes from c_str, including the terminating zero that the reader cuts off
    // again.
    return length == 0 || s->Write(text->c_str(), 1, length);
}

void QM_UnpackColor(std::uint32_t packed, float out[4])
{
    const float scale = 1.0f / 255.0f;
    // Byte i goes to out[i], lowest first, so a QM_PackColor value yields blue, green, red, then 1
    // for the 0xFF top byte: 0xFFFF0000 gives (0, 0, 1, 1).
    for (int i = 0; i < 4; ++i)
        out[i] = float((packed >> (8 * i)) & 0xFFu) * scale;
}

bool QM_PrintTag(QM_Stream* s, const char* tag)
{
    return s->Print("%s%s\n", s->IndentText(), tag);
}

bool QM_PrintInt(QM_Stream* s, const char* tag, std::int32_t v)
{
    return s->Print("%s%s\t%d\n", s->IndentText(), tag, v);
}

bool QM_PrintFloat(QM_Stream* s, const char* tag, float v)
{
    return s->Print("%s%s\t%f\n", s->IndentText(), tag, double(v));
}

bool QM_PrintString(QM_Stream* s, const char* tag, const char* v)
{
    return s->Print("%s%s\t%s\n", s->IndentText(), tag, v);
}

bool QM_PrintText(QM_Stream* s, const char* tag, const QM_Text& v)
{
    return QM_PrintString(s, tag, QM_TextValue(v));
}

bool QM_PrintColor(QM_Stream* s, const char* tag, std::uint32_t v)
{
    return s->Print("%s%s\t0x%x\n", s->IndentText(), tag, v);
}

bool QM_PrintRow(QM_Stream* s, const char* tag, const float v[3])
{
    return s->Print("%s%s %f\t%f\t%f\n", s->IndentText(), tag, double(v[0]), double(v[1]), double(v[2]));
}

bool QM_PrintSpacedVector(QM_Stream* s, const char* tag, const float v[3])
{
    return s->Print("%s%s\t%f %f %f\n", s->IndentText(), tag, double(v[0]), double(v[1]), double(v[2]));
}

bool QM_PrintPair(QM_Stream* s, const char* tag, const float v[2])
{
    return s->Print("%s%s %f\t%f\n", s->IndentText(), tag, double(v[0]), double(v[1]));
}

bool QM_PrintSingle(QM_Stream* s, const char* tag, float v)
{
    return s->Print("%s%s %f\n", s->IndentText(), tag, double(v));
}

bool QM_OpenBrace(QM_Stream* s)
{
    if (!QM_PrintTag(s, "{"))
        return false;
    s->Indent();
    return true;
}

bool QM_CloseBrace(QM_Stream* s)
{
    // Unindents before printing, so the "}" lines up with its "{".
    s->Unindent();
    return QM_PrintTag(s, "}");
}

std::optional<bool> QM_EarlyReadResult(QM_Stream* s)
{
    // A missing stream or the text form fails; any other mode except binary succeeds without
    // reading; binary returns no value so the caller goes on.
    if (!s || s->GetMode() == QM_Stream::kModeText)
        return false;
    if (s->GetMode() != QM_Stream::kModeBinary)
        return true;
    return std::nullopt;
}

bool QM_Object::Write(QM_Stream* s)
{
    if (!s)
        return false;
    // Twelve bytes: type code, version, body size, which ReadHeader reads back in that order.
    if (s->GetMode() == QM_Stream::kModeBinary) {
        if (!s->WriteI32(typeCode)) {
            qw::ShowMessageBox("Error Writing QM_Object Type", kExporterError);
            return false;
        }
        if (!s->WriteI32(version) || !s->WriteU32(bodySize)) {
            qw::ShowMessageBox("Error Writing QM_Object Version", kExporterError);
            return false;
        }
        return true;
    }
    // Text form prints only the type name; WriteRecord adds the braces around the lines.
    if (s->GetMode() == QM_Stream::kModeText) {
        if (!QM_PrintTag(s, QM_TypeName(typeCode))) {
            qw::ShowMessageBox("Error Writing QM_Object Type", kExporterError);
            return false;
        }
    }
    return true;
}

std::uint32_t QM_Object::ComputeSize()
{
    std::uint64_t bytes = storesSize_ ? BodyBytes() : 0;
    // A body larger than 4 GiB is stored as the largest uint32 instead of wrapping.
    bodySize = bytes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                 : static_cast<std::uint32_t>(bytes);
    return bodySize;
}

bool QM_Object::ReadHeader(QM_Stream* s, bool readsTypeCode)
{
    std::int32_t storedCode;
    // The stored code is read and dropped, so the record keeps the typeCode its constructor set.
    if (readsTypeCode && !s->ReadI32(storedCode))
        return false;
    if (!s->ReadI32(version))
        return false;
    // Version 1 headers have no size field, so bodySize keeps its earlier value.
    return version < 2 || s->ReadU32(bodySize);
}

bool QM_Object::ReadRecord(QM_Stream* s, bool readsTypeCode, QM_Message onFail, QM_Message partFail)
{
    if (auto done = QM_EarlyReadResult(s))
        return *done;
    QM_Stream::Nest nest(s);
    // A failing header also reports partFail, which is silent unless the caller gave one.
    if (!nest || !ReadHeader(s, readsTypeCode) || !ReadPart(s)) {
        QM_Report(partFail);
        QM_Report(onFail);
        return false;
    }
    if (!ReadBody(s)) {
        QM_Report(onFail);
        return false;
    }
    return true;
}

bool QM_Object::WriteRecord(QM_Stream* s, std::int32_t classVersion, QM_Message onFail, QM_Message partFail)
{
    if (!s)
        return false;
    const int mode = s->GetMode();
    if (mode != QM_Stream::kModeBinary && mode != QM_Stream::kModeText)
        return true;
    // Stamped before ComputeSize and the header so both follow the class's current format,
    // whatever version was read earlier.
    version = classVersion;
    ComputeSize();
    bool headerOk = QM_Object::Write(s);
    bool partOk = false, ok = false;
    if (mode == QM_Stream::kModeBinary) {
        partOk = headerOk && WritePart(s);
        ok = partOk && WriteBody(s);
    } else if (headerOk && QM_OpenBrace(s)) {
        partOk = WritePartLines(s);
        ok = partOk && WriteLines(s);
        // The level is restored even when the lines fail, but the closing brace is printed only on
        // success.
        s->Unindent();
        ok = ok && QM_PrintTag(s, "}");
    }
    if (!ok) {
        // partFail is reported only when the header succeeded and the shared part failed; onFail
        // follows in every failing case.
        if (headerOk && !partOk)
            QM_Report(partFail);
        QM_Report(onFail);
    }
    return ok;
}

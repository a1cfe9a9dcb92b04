/*
 * Serializes collision shapes. The shared part is the name followed by the node transform, for
 * binary and text alike. The common record and each kind go through the record reader or writer.
 * The kinds pass their own failure text plus the shared part's message, and the box's three floats
 * are serialized here through one field list.
 */
#include "model/QM_CollisionObject.h"

namespace {

constexpr QM_Message kPartReadFail{"Error Reading CollisionObject Data", kExporterError};
constexpr QM_Message kPartWriteFail{"Error Writing QM_CollisionObject Data", kExporterError};

} // namespace

bool QM_CollisionObject::Read(QM_Stream* s)
{
    return ReadRecord(s, false, kPartReadFail);
}

bool QM_CollisionObject::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, kPartWriteFail);
}

bool QM_CollisionObject::ReadPart(QM_Stream* s)
{
    // The name comes before the transform. WritePart and WritePartLines keep that same order, so a
    // file written here reads back.
    return QM_ReadText(s, name) && nodeTM.Read(s);
}

bool QM_CollisionObject::WritePart(QM_Stream* s)
{
    return QM_WriteText(s, name) && nodeTM.Write(s);
}

bool QM_CollisionObject::WritePartLines(QM_Stream* s)
{
    return QM_PrintText(s, "*NODE_NAME", name) && nodeTM.Write(s);
}

// The kind's own text is the record's failure message, and the common message is passed alongside
// it as a second one.
bool QM_CollisionObject::ReadKind(QM_Stream* s, const char* readFailText)
{
    return ReadRecord(s, false, {readFailText, kExporterError}, kPartReadFail);
}

bool QM_CollisionObject::WriteKind(QM_Stream* s, const char* writeFailText)
{
    return WriteRecord(s, kVersion, {writeFailText, kExporterError}, kPartWriteFail);
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool CollisionBoxFields(Fields&& f, QM_CollisionBox& r)
{
    // Length, width, height: 12 bytes, which matches the 12 that BodyBytes adds for a box.
    return f.F32(r.length).F32(r.width).F32(r.height).Ok();
}

bool QM_CollisionBox::ReadBody(QM_Stream* s)
{
    return CollisionBoxFields(QM_FieldReader(s), *this);
}

bool QM_CollisionBox::WriteBody(QM_Stream* s)
{
    return CollisionBoxFields(QM_FieldWriter(s), *this);
}

bool QM_CollisionBox::WriteLines(QM_Stream* s)
{
    return QM_PrintSingle(s, "LENGTH", length) && QM_PrintSingle(s, "WIDTH", width) &&
           QM_PrintSingle(s, "HEIGHT", height);
}

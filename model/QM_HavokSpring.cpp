/*
 * Reads and writes a spring record. The record starts with the shared link part (name, transform
 * and two body names) and then holds two 3-component points, restitution, rest length, damping and
 * a one-byte type. A template fixes the field order after the link part for both the reader and
 * the writer.
 */
#include "model/QM_HavokSpring.h"

bool QM_HavokSpring::Read(QM_Stream* s)
{
    return ReadRecord(s, false, {"Error Reading QM_HavokSpring Data", kApplicationError});
}

bool QM_HavokSpring::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, {"Error Writing QM_HavokSpring Data", kApplicationError});
}

// The fields after the shared first part, for the reader and the writer alike.
template <typename Fields> static bool SpringFields(Fields&& f, QM_HavokSpring& r)
{
    return f.Floats(r.point1, 3)
        .Floats(r.point2, 3)
        .F32(r.restitution)
        .F32(r.restLength)
        .F32(r.damping)
        .U8(r.springType)
        .Ok();
}

bool QM_HavokSpring::ReadBody(QM_Stream* s)
{
    return QM_LinkPart::Read(s, name, nodeTM, body1, body2) && SpringFields(QM_FieldReader(s), *this);
}

bool QM_HavokSpring::WriteBody(QM_Stream* s)
{
    return QM_LinkPart::Write(s, name, nodeTM, body1, body2) && SpringFields(QM_FieldWriter(s), *this);
}

bool QM_HavokSpring::WriteLines(QM_Stream* s)
{
    // The table indexes are spring types 0 to 2.
    static const char* const kTypeLines[3] = {"*SPRINGTYPE: COMPRESSION", "*SPRINGTYPE: EXTENSION",
                                              "*SPRINGTYPE: C & E"};
    // The springType < 3 test must run before the table lookup. Any other value, kTypeUnset
    // included, makes the text form return false after the lines already printed.
    return QM_LinkPart::Print(s, name, nodeTM, body1, body2) && QM_PrintSpacedVector(s, "*POINT1", point1) &&
           QM_PrintSpacedVector(s, "*POINT2", point2) && QM_PrintFloat(s, "*RESTITUTION", restitution) &&
           QM_PrintFloat(s, "*RESTLENGTH", restLength) && QM_PrintFloat(s, "*DAMPING", damping) && springType < 3 &&
           QM_PrintTag(s, kTypeLines[springType]);
}

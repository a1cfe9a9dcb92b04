/*
 * Reads and writes the dashpot record and prints its linear and angular kinds. The shared part is
 * the QM_LinkPart fields followed by strength, damping and allowInterpenetrations, in the same
 * order for reading, writing and printing. The kinds call ReadKind and WriteKind, which wrap each
 * kind's text in an application-error message.
 */
#include "model/QM_HavokDashpot.h"

namespace {

// Reported for failures in the shared part, alongside the kind's own message.
constexpr QM_Message kPartReadFail{"Error Reading QM_HavokDashpot Data", kApplicationError};
constexpr QM_Message kPartWriteFail{"Error Writing QM_HavokDashpot Data", kApplicationError};

bool PrintFourValues(QM_Stream* s, const char* tag, const float v[4])
{
    // Same "( " … " )" line as a constraint point, but with four values.
    return QM_PrintTag(s, tag) && s->Print("%s%s %f\t%f\t%f\t%f%s\n", s->IndentText(), "( ", double(v[0]), double(v[1]),
                                           double(v[2]), double(v[3]), " )");
}

} // namespace

bool QM_HavokDashpot::Read(QM_Stream* s)
{
    return ReadRecord(s, false, kPartReadFail);
}

bool QM_HavokDashpot::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, kPartWriteFail);
}

bool QM_HavokDashpot::ReadPart(QM_Stream* s)
{
    // A failed link part stops the read before the three dashpot fields are taken.
    return QM_LinkPart::Read(s, name, nodeTM, body1, body2) &&
           QM_FieldReader(s).F32(strength).F32(damping).U8(allowInterpenetrations).Ok();
}

bool QM_HavokDashpot::WritePart(QM_Stream* s)
{
    return QM_LinkPart::Write(s, name, nodeTM, body1, body2) &&
           QM_FieldWriter(s).F32(strength).F32(damping).U8(allowInterpenetrations).Ok();
}

bool QM_HavokDashpot::WritePartLines(QM_Stream* s)
{
    return QM_LinkPart::Print(s, name, nodeTM, body1, body2) && QM_PrintFloat(s, "*STRENGTH", strength) &&
           QM_PrintFloat(s, "*DAMPING", damping) && QM_PrintInt(s, "*ALLOW_INTERPENETRATIONS", allowInterpenetrations);
}

// Every kind's failure is reported as an application error; only the text varies.
bool QM_HavokDashpot::ReadKind(QM_Stream* s, const char* readFailText)
{
    return ReadRecord(s, false, {readFailText, kApplicationError}, kPartReadFail);
}

bool QM_HavokDashpot::WriteKind(QM_Stream* s, const char* writeFailText)
{
    return WriteRecord(s, kVersion, {writeFailText, kApplicationError}, kPartWriteFail);
}

bool QM_HavokLinearDashpot::WriteLines(QM_Stream* s)
{
    return PrintFourValues(s, "*POINT 1", point1) && PrintFourValues(s, "*POINT 2", point2);
}

bool QM_HavokAngularDashpot::WriteLines(QM_Stream* s)
{
    return PrintFourValues(s, "*QUATERNION", quaternion);
}

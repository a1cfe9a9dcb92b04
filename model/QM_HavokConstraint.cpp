/*
 * Reads and writes the six constraint kinds and builds their list. Each kind's Read and Write pass
 * its own failure message, along with the common-part message, to ReadRecord and WriteRecord
 * through ReadKind and WriteKind. A kind's fields are listed once, in a template that takes either
 * a QM_FieldReader or a QM_FieldWriter, so reading and writing share one field order. WriteLines
 * prints the text form with separate helpers. The list reads a type code in front of each member
 * and creates the matching kind.
 */
#include "model/QM_HavokConstraint.h"

namespace {

// Reported for failures in the shared name, transform and body part; each kind adds its own
// message for the rest.
constexpr QM_Message kPartReadFail{"Error Reading QM_HavokConstraint Data", kExporterError};
constexpr QM_Message kPartWriteFail{"Error Writing QM_HavokConstraint Data", kExporterError};

// "( x y z )" after a tag line: the points of the point-to-point, ragdoll and prismatic kinds.
bool PrintPointLine(QM_Stream* s, const float v[3])
{
    // Prints only the line that follows the tag; PrintTaggedPoint adds the tag in front of it.
    return s->Print("%s%s %f\t%f\t%f%s\n", s->IndentText(), "( ", double(v[0]), double(v[1]), double(v[2]), " )");
}

bool PrintTaggedPoint(QM_Stream* s, const char* tag, const float v[3])
{
    // Prints the tag line first, then the point line, and fails as soon as either print fails.
    return QM_PrintTag(s, tag) && PrintPointLine(s, v);
}

bool PrintRagdollLimits(QM_Stream* s, const char* tag, const float v[2])
{
    // Unlike the point line, the limits use a bare "(" and leave a tab before the closing ")".
    return QM_PrintTag(s, tag) && s->Print("%s%s %f\t%f\t%s\n", s->IndentText(), "(", double(v[0]), double(v[1]), ")");
}

bool PrintTransform(QM_Stream* s, const char* tag, const float rows[4][3])
{
    // Prints the four rows of a 4x3 matrix inside braces, one tagged row each.
    static const char* const kRowTags[4] = {"*TM_ROW0", "*TM_ROW1", "*TM_ROW2", "*TM_ROW3"};
    if (!QM_PrintTag(s, tag) || !QM_OpenBrace(s))
        return false;
    for (int r = 0; r < 4; ++r) {
        if (!QM_PrintRow(s, kRowTags[r], rows[r])) {
            // A failed row leaves the brace unclosed, so Unindent gives back the indent level the
            // brace opened before the method returns.
            s->Unindent();
            return false;
        }
    }
    return QM_CloseBrace(s);
}

} // namespace

bool QM_HavokConstraint::Read(QM_Stream* s)
{
    // Reads a plain constraint; the six kinds go through ReadKind instead.
    return ReadRecord(s, false, kPartReadFail);
}

bool QM_HavokConstraint::Write(QM_Stream* s)
{
    return WriteRecord(s, kVersion, kPartWriteFail);
}

bool QM_HavokConstraint::ReadKind(QM_Stream* s, QM_Message readFail)
{
    // Passes two messages: readFail for the kind's failures and the common-part message for
    // failures in the shared fields.
    return ReadRecord(s, false, readFail, kPartReadFail);
}

bool QM_HavokConstraint::WriteKind(QM_Stream* s, QM_Message writeFail)
{
    // Every kind writes at kVersion, with its own message and the common-part message.
    return WriteRecord(s, kVersion, writeFail, kPartWriteFail);
}

// --- Limited point-to-point ------------------------------------------------------------------

bool QM_HavokLimitedPtToPt::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokLimitedPtToPt Data", kApplicationError});
}

bool QM_HavokLimitedPtToPt::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokLimitedPtToPt Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokLimitedPtToPtFields(Fields&& f, QM_HavokLimitedPtToPt& r)
{
    // The 4x3 arrays are contiguous, so each is taken as 12 floats starting at its first element;
    // 12+12+2+2+2 = 30 floats of 4 bytes give the 120 bytes that BodyBytes adds.
    return f.Floats(&r.endTransform1[0][0], 12)
        .Floats(&r.endTransform2[0][0], 12)
        .Floats(r.twistLimits, 2)
        .Floats(r.parallelLimits, 2)
        .Floats(r.perpendicularLimits, 2)
        .Ok();
}

bool QM_HavokLimitedPtToPt::ReadBody(QM_Stream* s)
{
    // Ok() gives the outcome of the whole chain of fields.
    return HavokLimitedPtToPtFields(QM_FieldReader(s), *this);
}

bool QM_HavokLimitedPtToPt::WriteBody(QM_Stream* s)
{
    // The same template also writes, so a field added there changes reading and writing at once;
    // BodyBytes must be updated with it.
    return HavokLimitedPtToPtFields(QM_FieldWriter(s), *this);
}

bool QM_HavokLimitedPtToPt::WriteLines(QM_Stream* s)
{
    // The text form prints two braced transforms and then the three limit pairs, in the same order
    // as the binary fields.
    return PrintTransform(s, "*END_TRANSFORM1", endTransform1) && PrintTransform(s, "*END_TRANSFORM2", endTransform2) &&
           QM_PrintPair(s, "*TWIST_LIMITS", twistLimits) && QM_PrintPair(s, "*PARALLEL_LIMITS", parallelLimits) &&
           QM_PrintPair(s, "*PERPENDICULAR_LIMITS", perpendicularLimits);
}

// --- Wheel -----------------------------------------------------------------------------------

bool QM_HavokWheelConstraint::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokWheelConstraint Data", kApplicationError});
}

bool QM_HavokWheelConstraint::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokWheelConstraint Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokWheelConstraintFields(Fields&& f, QM_HavokWheelConstraint& r)
{
    // Three vectors of 3 floats, one pair of 2 and three single floats make 14 floats, the 56
    // bytes that BodyBytes adds.
    return f.Floats(r.point, 3)
        .Floats(r.spinAxis, 3)
        .Floats(r.suspensionAxis, 3)
        .Floats(r.suspensionLimits, 2)
        .F32(r.suspensionFriction)
        .F32(r.angularSpeed)
        .F32(r.gain)
        .Ok();
}

bool QM_HavokWheelConstraint::ReadBody(QM_Stream* s)
{
    return HavokWheelConstraintFields(QM_FieldReader(s), *this);
}

bool QM_HavokWheelConstraint::WriteBody(QM_Stream* s)
{
    return HavokWheelConstraintFields(QM_FieldWriter(s), *this);
}

bool QM_HavokWheelConstraint::WriteLines(QM_Stream* s)
{
    // Same order as the binary fields: the point and axes print as rows, the limits as a pair, the
    // rest as single values.
    return QM_PrintRow(s, "*POINT", point) && QM_PrintRow(s, "*SPIN_AXIS", spinAxis) &&
           QM_PrintRow(s, "*SUSPENSION_AXIS", suspensionAxis) &&
           QM_PrintPair(s, "*SUSPENSION_LIMITS", suspensionLimits) &&
           QM_PrintSingle(s, "*SUSPENSION_FRICTION", suspensionFriction) &&
           QM_PrintSingle(s, "*ANGULAR_SPEED", angularSpeed) && QM_PrintSingle(s, "*GAIN", gain);
}

// --- Hinge -----------------------------------------------------------------------------------

bool QM_HavokHingeConstraint::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokHingeConstraint Data", kExporterError});
}

bool QM_HavokHingeConstraint::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokHingeConstraint Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokHingeConstraintFields(Fields&& f, QM_HavokHingeConstraint& r)
{
    // Six floats (24 bytes), isLimited as a single byte, friction (4 bytes) and two limits (8
    // bytes) come to 37 bytes, matching BodyBytes.
    return f.Floats(r.point, 3).Floats(r.spinAxis, 3).U8(r.isLimited).F32(r.friction).Floats(r.angleLimits, 2).Ok();
}

bool QM_HavokHingeConstraint::ReadBody(QM_Stream* s)
{
    return HavokHingeConstraintFields(QM_FieldReader(s), *this);
}

bool QM_HavokHingeConstraint::WriteBody(QM_Stream* s)
{
    return HavokHingeConstraintFields(QM_FieldWriter(s), *this);
}

bool QM_HavokHingeConstraint::WriteLines(QM_Stream* s)
{
    // isLimited is widened to int so that it prints as a number.
    return QM_PrintRow(s, "*POINT", point) && QM_PrintRow(s, "*SPIN_AXIS", spinAxis) &&
           s->Print("%s%s %d\n", s->IndentText(), "*IS_LIMITED", int(isLimited)) &&
           QM_PrintSingle(s, "*FRICTION", friction) && QM_PrintPair(s, "*ANGLE_LIMITS", angleLimits);
}

// --- Point-to-point --------------------------------------------------------------------------

bool QM_HavokPtToPt::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokPtToPt Data", kApplicationError});
}

bool QM_HavokPtToPt::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokPtToPt Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokPtToPtFields(Fields&& f, QM_HavokPtToPt& r)
{
    // Two points of three floats each make 24 bytes.
    return f.Floats(r.point1, 3).Floats(r.point2, 3).Ok();
}

bool QM_HavokPtToPt::ReadBody(QM_Stream* s)
{
    return HavokPtToPtFields(QM_FieldReader(s), *this);
}

bool QM_HavokPtToPt::WriteBody(QM_Stream* s)
{
    return HavokPtToPtFields(QM_FieldWriter(s), *this);
}

bool QM_HavokPtToPt::WriteLines(QM_Stream* s)
{
    // These tags contain a space, as the ragdoll and prismatic tags do, unlike the underscored
    // wheel and hinge tags.
    return PrintTaggedPoint(s, "*POINT 1", point1) && PrintTaggedPoint(s, "*POINT 2", point2);
}

// --- Ragdoll ---------------------------------------------------------------------------------

bool QM_HavokRagdoll::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokRagdoll Data", kApplicationError});
}

bool QM_HavokRagdoll::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokRagdoll Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokRagdollFields(Fields&& f, QM_HavokRagdoll& r)
{
    // Three vectors and three limit pairs make 15 floats, or 60 bytes.
    return f.Floats(r.point, 3)
        .Floats(r.planeAxis, 3)
        .Floats(r.twistAxis, 3)
        .Floats(r.twistLimits, 2)
        .Floats(r.coneLimits, 2)
        .Floats(r.planeLimits, 2)
        .Ok();
}

bool QM_HavokRagdoll::ReadBody(QM_Stream* s)
{
    return HavokRagdollFields(QM_FieldReader(s), *this);
}

bool QM_HavokRagdoll::WriteBody(QM_Stream* s)
{
    return HavokRagdollFields(QM_FieldWriter(s), *this);
}

bool QM_HavokRagdoll::WriteLines(QM_Stream* s)
{
    // The three vectors print as tagged point lines, and the three limit pairs use the ragdoll
    // limit format.
    return PrintTaggedPoint(s, "*POINT", point) && PrintTaggedPoint(s, "*PLANE AXIS", planeAxis) &&
           PrintTaggedPoint(s, "*TWIST AXIS", twistAxis) && PrintRagdollLimits(s, "*TWIST", twistLimits) &&
           PrintRagdollLimits(s, "*CONE", coneLimits) && PrintRagdollLimits(s, "*PLANE", planeLimits);
}

// --- Prismatic -------------------------------------------------------------------------------

bool QM_HavokPrismaticConstraint::Read(QM_Stream* s)
{
    return ReadKind(s, {"Error Reading QM_HavokPrismaticConstraint Data", kApplicationError});
}

bool QM_HavokPrismaticConstraint::Write(QM_Stream* s)
{
    return WriteKind(s, {"Error Writing QM_HavokPrismaticConstraint Data", kApplicationError});
}

// The body fields in file order, for the reader and the writer alike.
template <typename Fields> static bool HavokPrismaticConstraintFields(Fields&& f, QM_HavokPrismaticConstraint& r)
{
    // The solver name comes first, then five floats (20 bytes); BodyBytes counts the name
    // separately.
    return f.Text(r.constraintSolverName).Floats(r.slideVector, 3).Floats(r.slideLimits, 2).Ok();
}

bool QM_HavokPrismaticConstraint::ReadBody(QM_Stream* s)
{
    return HavokPrismaticConstraintFields(QM_FieldReader(s), *this);
}

bool QM_HavokPrismaticConstraint::WriteBody(QM_Stream* s)
{
    return HavokPrismaticConstraintFields(QM_FieldWriter(s), *this);
}

bool QM_HavokPrismaticConstraint::WriteLines(QM_Stream* s)
{
    // The slide limits print inline here rather than through PrintRagdollLimits, framed by "( "
    // and " )" like a point line.
    return QM_PrintText(s, "*CONSTRAINT SOLVER", constraintSolverName) &&
           PrintTaggedPoint(s, "*SLIDE VECTOR", slideVector) && QM_PrintTag(s, "*SLIDE LIMITS") &&
           s->Print("%s%s %f\t%f%s\n", s->IndentText(), "( ", double(slideLimits[0]), double(slideLimits[1]), " )");
}

// --- The list --------------------------------------------------------------------------------

std::unique_ptr<QM_HavokConstraint> QM_HavokConstraintList::Create(std::int32_t typeCode)
{
    // Only the six kind codes map to an object; 43, the plain constraint, and any other code give
    // null.
    switch (typeCode) {
    case QM_HavokLimitedPtToPt::kTypeCode:
        return std::make_unique<QM_HavokLimitedPtToPt>();
    case QM_HavokWheelConstraint::kTypeCode:
        return std::make_unique<QM_HavokWheelConstraint>();
    case QM_HavokHingeConstraint::kTypeCode:
        return std::make_unique<QM_HavokHingeConstraint>();
    case QM_HavokPtToPt::kTypeCode:
        return std::make_unique<QM_HavokPtToPt>();
    case QM_HavokRagdoll::kTypeCode:
        return std::make_unique<QM_HavokRagdoll>();
    case QM_HavokPrismaticConstraint::kTypeCode:
        return std::make_unique<QM_HavokPrismaticConstraint>();
    default:
        return nullptr;
    }
}

QM_ObjectList::Kind QM_HavokConstraintList::GetKind() const
{
    Kind k;
    // Same settings as the collision-pair list, apart from the messages and the name.
    k.readsTypeCode = true;
    k.headerFail = {"\nError Reading QM_HavokConstraintList List\n", nullptr};
    k.memberFail = {"ERROR Reading QM_HavokConstraintList\n", nullptr};
    k.writeFail = {"Error Writing QM_HavokConstraintList Data", kExporterError};
    k.listName = "QM_HavokConstraintList";
    k.stopOnBadMember = true;
    return k;
}

QM_ObjectList::Next QM_HavokConstraintList::CreateMember(QM_Stream* s, int, std::unique_ptr<QM_Object>& out)
{
    std::int32_t code;
    // The code in front of each member picks its kind; a failed read or an unknown code returns
    // Lost.
    if (!s->ReadI32(code))
        return Next::Lost;
    out = Create(code);
    return out ? Next::Member : Next::Lost;
}

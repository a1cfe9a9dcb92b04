/*
 * Declares the constraint base and its six kinds. The base keeps the name, transform and two body
 * names, and reads, writes and prints them through QM_LinkPart. Each kind adds its own fields
 * through ReadBody, WriteBody and WriteLines, and its BodyBytes adds the byte count of those
 * fields to the base's count. Kinds pass their type code to the protected constructor, so all of
 * them share version kVersion.
 */
#pragma once
// The joints between a model's rigid bodies. The common part (name, transform, the two bodies)
// never occurs alone; the constraint list creates the six kinds by the type code in front of
// each. All store a body size of 0.

#include "model/QM_LinkPart.h"
#include "model/QM_ObjectList.h"

class QM_HavokConstraint : public QM_Object
{
public:
    // 43 is the plain constraint, which the list's Create does not build; the default constructor
    // uses it.
    static constexpr std::int32_t kTypeCode = 43;
    static constexpr std::int32_t kVersion = 2;

    QM_HavokConstraint() : QM_HavokConstraint(kTypeCode) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // Counts the shared part only; each kind adds its own fixed bytes.
    std::uint64_t BodyBytes() const override { return QM_LinkPart::Bytes(name, nodeTM, body1, body2); }

    QM_NodeTM nodeTM;
    QM_Text body1;
    QM_Text body2;

protected:
    // Kinds pass their own type code here, while the public constructor passes 43.
    explicit QM_HavokConstraint(std::int32_t typeCode) : QM_Object(typeCode, kVersion) { storesSize_ = false; }
    // QM_HavokDashpot keeps the same shared part through the same QM_LinkPart calls.
    bool ReadPart(QM_Stream* s) override { return QM_LinkPart::Read(s, name, nodeTM, body1, body2); }
    bool WritePart(QM_Stream* s) override { return QM_LinkPart::Write(s, name, nodeTM, body1, body2); }
    bool WritePartLines(QM_Stream* s) override { return QM_LinkPart::Print(s, name, nodeTM, body1, body2); }
    // Reads or writes the record with a kind-specific message plus the common-part message.
    bool ReadKind(QM_Stream* s, QM_Message readFail);
    bool WriteKind(QM_Stream* s, QM_Message writeFail);
};

class QM_HavokLimitedPtToPt : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 45;
    QM_HavokLimitedPtToPt() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 120 is 30 floats of 4 bytes: two 4x3 transforms and three limit pairs.
    std::uint64_t BodyBytes() const override { return QM_HavokConstraint::BodyBytes() + 120; }

    // Four rows of three, read and written as 12 contiguous floats.
    float endTransform1[4][3] = {};
    float endTransform2[4][3] = {};
    float twistLimits[2] = {};
    float parallelLimits[2] = {};
    float perpendicularLimits[2] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokWheelConstraint : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 46;
    QM_HavokWheelConstraint() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 56 is 14 floats of 4 bytes.
    std::uint64_t BodyBytes() const override { return QM_HavokConstraint::BodyBytes() + 56; }

    // Wheel and hinge both begin with point and spinAxis, printed with the same tags.
    float point[3] = {};
    float spinAxis[3] = {};
    float suspensionAxis[3] = {};
    float suspensionLimits[2] = {};
    float suspensionFriction = 0;
    float angularSpeed = 0;
    float gain = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokHingeConstraint : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 47;
    QM_HavokHingeConstraint() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 37 is nine floats of 4 bytes plus the one-byte isLimited.
    std::uint64_t BodyBytes() const override { return QM_HavokConstraint::BodyBytes() + 37; }

    float point[3] = {};
    float spinAxis[3] = {};
    // Stored as a single byte and printed as an int.
    std::uint8_t isLimited = 0;
    float friction = 0;
    float angleLimits[2] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokPtToPt : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 53;
    QM_HavokPtToPt() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 24 is two points of three floats.
    std::uint64_t BodyBytes() const override { return QM_HavokConstraint::BodyBytes() + 24; }

    float point1[3] = {};
    float point2[3] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokRagdoll : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 54;
    QM_HavokRagdoll() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 60 is 15 floats of 4 bytes.
    std::uint64_t BodyBytes() const override { return QM_HavokConstraint::BodyBytes() + 60; }

    float point[3] = {};
    float planeAxis[3] = {};
    float twistAxis[3] = {};
    float twistLimits[2] = {};
    float coneLimits[2] = {};
    float planeLimits[2] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokPrismaticConstraint : public QM_HavokConstraint
{
public:
    static constexpr std::int32_t kTypeCode = 55;
    QM_HavokPrismaticConstraint() : QM_HavokConstraint(kTypeCode) {}
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override
    {
        // The name's length plus 4, and 20 for the five floats.
        return QM_HavokConstraint::BodyBytes() + 4 + QM_TextLength(constraintSolverName) + 20;
    }

    // Read before the slide fields and printed as *CONSTRAINT SOLVER.
    QM_Text constraintSolverName;
    float slideVector[3] = {};
    float slideLimits[2] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

// The constraints of a solver. The list reads each member's type code and creates its kind; a code
// of another kind cannot be skipped (constraints store no size), so the list stops there.
class QM_HavokConstraintList : public QM_ZeroSizeList
{
public:
    // The list's own type code; its members carry the kind codes 45, 46, 47, 53, 54 and 55.
    static constexpr std::int32_t kTypeCode = 44;

    QM_HavokConstraintList() : QM_ZeroSizeList(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadList(s); }
    // The cast relies on every member the list reads coming from Create.
    QM_HavokConstraint* GetConstraint(int index) const { return static_cast<QM_HavokConstraint*>(GetAt(index)); }

    // A new constraint of the kind a type code names, or none.
    static std::unique_ptr<QM_HavokConstraint> Create(std::int32_t typeCode);

protected:
    Kind GetKind() const override;
    // Reads the member's type code from the stream itself before creating the member.
    Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out) override;
};

/*
 * Two damped links between named rigid bodies, one linear and one angular, built on one base
 * class. The base class writes the shared link fields (names, transform, two body names) and then
 * strength, damping and a one-byte flag. Read and Write in each subclass go through ReadKind or
 * WriteKind with that kind's failure text. ReadBody and WriteBody in each subclass add the
 * trailing floats: two points for the linear kind and a quaternion for the angular kind. Each
 * BodyBytes adds its own fields' byte count to its parent's count.
 */
#pragma once
// Dashpots tie two named rigid bodies with a damped link: linear (two points) or angular (a
// rotation). The shared part has no type code of its own. All store a body size of 0.

#include "model/QM_LinkPart.h"

class QM_HavokDashpot : public QM_Object
{
public:
    static constexpr std::int32_t kVersion = 2;

    // A default-built base dashpot carries type code 0, because the base class has no code of its
    // own.
    QM_HavokDashpot() : QM_HavokDashpot(0) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // The 9 bytes are strength (4), damping (4) and the interpenetration flag (1), added after the
    // shared link part.
    std::uint64_t BodyBytes() const override { return QM_LinkPart::Bytes(name, nodeTM, body1, body2) + 9; }

    QM_NodeTM nodeTM;
    QM_Text body1;
    QM_Text body2;
    float strength = 0;
    float damping = 0;
    std::uint8_t allowInterpenetrations = 0;

protected:
    // Each subclass passes its type code here, and every dashpot uses the same record version 2.
    explicit QM_HavokDashpot(std::int32_t typeCode) : QM_Object(typeCode, kVersion) { storesSize_ = false; }
    bool ReadPart(QM_Stream* s) override;
    bool WritePart(QM_Stream* s) override;
    bool WritePartLines(QM_Stream* s) override;
    bool ReadKind(QM_Stream* s, const char* readFailText);
    bool WriteKind(QM_Stream* s, const char* writeFailText);
};

class QM_HavokLinearDashpot : public QM_HavokDashpot
{
public:
    static constexpr std::int32_t kTypeCode = 48;
    QM_HavokLinearDashpot() : QM_HavokDashpot(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading QM_HavokLinearDashpot Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_HavokLinearDashpot Data"); }
    // The 32 bytes are two points of four 4-byte floats each.
    std::uint64_t BodyBytes() const override { return QM_HavokDashpot::BodyBytes() + 32; }

    float point1[4] = {};
    float point2[4] = {};

protected:
    bool ReadBody(QM_Stream* s) override { return QM_FieldReader(s).Floats(point1, 4).Floats(point2, 4).Ok(); }
    bool WriteBody(QM_Stream* s) override { return QM_FieldWriter(s).Floats(point1, 4).Floats(point2, 4).Ok(); }
    bool WriteLines(QM_Stream* s) override;
};

class QM_HavokAngularDashpot : public QM_HavokDashpot
{
public:
    static constexpr std::int32_t kTypeCode = 49;
    QM_HavokAngularDashpot() : QM_HavokDashpot(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading QM_HavokAngularDashpot Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_HavokAngularDashpot Data"); }
    // The 16 bytes are the four 4-byte quaternion floats.
    std::uint64_t BodyBytes() const override { return QM_HavokDashpot::BodyBytes() + 16; }

    float quaternion[4] = {};

protected:
    bool ReadBody(QM_Stream* s) override { return QM_FieldReader(s).Floats(quaternion, 4).Ok(); }
    bool WriteBody(QM_Stream* s) override { return QM_FieldWriter(s).Floats(quaternion, 4).Ok(); }
    bool WriteLines(QM_Stream* s) override;
};

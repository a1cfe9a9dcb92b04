/*
 * Each kind puts its own type code in through the protected constructor and keeps the shared
 * version. It reads and writes through ReadKind and WriteKind with its own failure text. It adds
 * its body fields after the shared name and transform. A kind's BodyBytes is the common count plus
 * the bytes of its own fields, so any field added to a body must be counted there as well, or the
 * size and the written bytes disagree.
 */
#pragma once
// Simple collision shapes a model carries beside its visible geometry, each named and placed by a
// transform. The common part never occurs alone in a file; the factory creates the five kinds.

#include "model/QM_Mesh.h"
#include "model/QM_NodeTM.h"

class QM_CollisionObject : public QM_Object
{
public:
    // The model index lists only the five kind codes, so a record with this common code is never
    // indexed as a collision object.
    static constexpr std::int32_t kTypeCode = 23;
    static constexpr std::int32_t kVersion = 2;

    // Builds the common record under code 23. The kinds use the protected constructor to put in
    // their own code.
    QM_CollisionObject() : QM_CollisionObject(kTypeCode) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    // 16 plus the name plus the node transform; each kind adds its own body bytes on top.
    std::uint64_t BodyBytes() const override { return 16 + NameLength() + nodeTM.BodyBytes(); }

    QM_NodeTM nodeTM;

protected:
    // Every kind shares version 2; only the type code differs between them.
    explicit QM_CollisionObject(std::int32_t typeCode) : QM_Object(typeCode, kVersion) {}
    bool ReadPart(QM_Stream* s) override;
    bool WritePart(QM_Stream* s) override;
    bool WritePartLines(QM_Stream* s) override;
    bool ReadKind(QM_Stream* s, const char* readFailText);
    bool WriteKind(QM_Stream* s, const char* writeFailText);
};

class QM_CollisionMesh : public QM_CollisionObject
{
public:
    static constexpr std::int32_t kTypeCode = 24;
    QM_CollisionMesh() : QM_CollisionObject(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading CollisionMesh Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_CollisionMesh Data"); }
    // 12 bytes beside the mesh's own body are counted for the nested mesh.
    std::uint64_t BodyBytes() const override { return QM_CollisionObject::BodyBytes() + 12 + mesh.BodyBytes(); }

    // The whole body of this kind. When axes are converted, its vertices have y and z swapped, but
    // its normals are left alone.
    QM_Mesh mesh;
    // Kept in memory only: neither written nor read.
    QM_NodeTM secondTM;

protected:
    bool ReadBody(QM_Stream* s) override { return mesh.Read(s); }
    bool WriteBody(QM_Stream* s) override { return mesh.Write(s); }
    bool WriteLines(QM_Stream* s) override { return mesh.Write(s); }
};

class QM_CollisionBox : public QM_CollisionObject
{
public:
    static constexpr std::int32_t kTypeCode = 25;
    QM_CollisionBox() : QM_CollisionObject(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading CollisionBox Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_CollisionBox Data"); }
    // Length, width and height, 4 bytes each.
    std::uint64_t BodyBytes() const override { return QM_CollisionObject::BodyBytes() + 12; }

    float length = 0;
    float width = 0;
    float height = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

class QM_CollisionSphere : public QM_CollisionObject
{
public:
    static constexpr std::int32_t kTypeCode = 26;
    QM_CollisionSphere() : QM_CollisionObject(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading CollisionSphere Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_CollisionSphere Data"); }
    // One 4-byte float: the radius.
    std::uint64_t BodyBytes() const override { return QM_CollisionObject::BodyBytes() + 4; }

    float radius = 0;

protected:
    // The body is a single float, so it goes straight to the stream without a field list.
    bool ReadBody(QM_Stream* s) override { return s->ReadF32(radius); }
    bool WriteBody(QM_Stream* s) override { return s->WriteF32(radius); }
    bool WriteLines(QM_Stream* s) override { return QM_PrintSingle(s, "RADIUS", radius); }
};

class QM_CollisionCylinder : public QM_CollisionObject
{
public:
    static constexpr std::int32_t kTypeCode = 27;
    QM_CollisionCylinder() : QM_CollisionObject(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading CollisionCylinder Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_CollisionCylinder Data"); }
    // Radius then height, 4 bytes each. ReadBody, WriteBody and WriteLines keep that order.
    std::uint64_t BodyBytes() const override { return QM_CollisionObject::BodyBytes() + 8; }

    float radius = 0;
    float height = 0;

protected:
    bool ReadBody(QM_Stream* s) override { return s->ReadF32(radius) && s->ReadF32(height); }
    bool WriteBody(QM_Stream* s) override { return s->WriteF32(radius) && s->WriteF32(height); }
    bool WriteLines(QM_Stream* s) override
    {
        return QM_PrintSingle(s, "RADIUS", radius) && QM_PrintSingle(s, "HEIGHT", height);
    }
};

class QM_CollisionPlane : public QM_CollisionObject
{
public:
    static constexpr std::int32_t kTypeCode = 28;
    QM_CollisionPlane() : QM_CollisionObject(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadKind(s, "Error Reading CollisionPlane Data"); }
    bool Write(QM_Stream* s) override { return WriteKind(s, "Error Writing QM_CollisionPlane Data"); }
    // Length then width, 4 bytes each, in the order the body read and write use.
    std::uint64_t BodyBytes() const override { return QM_CollisionObject::BodyBytes() + 8; }

    float length = 0;
    float width = 0;

protected:
    bool ReadBody(QM_Stream* s) override { return s->ReadF32(length) && s->ReadF32(width); }
    bool WriteBody(QM_Stream* s) override { return s->WriteF32(length) && s->WriteF32(width); }
    bool WriteLines(QM_Stream* s) override
    {
        return QM_PrintSingle(s, "LENGTH", length) && QM_PrintSingle(s, "WIDTH", width);
    }
};

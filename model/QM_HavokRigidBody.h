#pragma once
// A rigid body of a model's physics, with its child bodies, and the list kind that holds bodies
// inside a collection or a parent body. Both store a body size of 0.

#include "model/QM_NodeTM.h"
#include "model/QM_ObjectList.h"

class QM_HavokRigidBody;

class QM_RigidBodyList : public QM_ZeroSizeList
{
public:
    static constexpr std::int32_t kTypeCode = 33;

    QM_RigidBodyList() : QM_ZeroSizeList(kTypeCode) {}
    bool Read(QM_Stream* s) override { return ReadList(s); }
    QM_HavokRigidBody* GetBody(int index) const;

protected:
    Kind GetKind() const override;
    Next CreateMember(QM_Stream* s, int position, std::unique_ptr<QM_Object>& out) override;
};

class QM_HavokRigidBody : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 32;
    static constexpr std::int32_t kVersion = 4;

    QM_HavokRigidBody() : QM_Object(kTypeCode, kVersion) { storesSize_ = false; }

    // Reads its own type code.
    bool Read(QM_Stream* s) override;
    // Writes the child count from the child list.
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    float mass = 0;
    float elasticity = 0.3f;
    float friction = 0.3f;
    float optimizationLevel = 0.5f;
    std::int32_t unyielding = 0;
    std::int32_t simulationGeometry = 2;
    QM_Text geometryProxyName;
    std::uint8_t useDisplayProxy = 0;
    std::uint8_t disableCollisions = 0;
    std::uint8_t inactive = 0;
    QM_Text displayProxyName;
    QM_NodeTM nodeTM;
    std::int32_t geometryType = 0;
    std::int32_t childCount = 0;
    QM_RigidBodyList children;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

#pragma once
// The rigid bodies of a model and the body pairs whose collisions are switched off. Stores a body
// size of 0.

#include "model/QM_HavokCollisionPair.h"
#include "model/QM_HavokRigidBody.h"

class QM_HavokRBCollection : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 31;
    static constexpr std::int32_t kVersion = 4;

    QM_HavokRBCollection() : QM_Object(kTypeCode, kVersion) { storesSize_ = false; }

    bool Read(QM_Stream* s) override;
    // Writes the two counts from the lists' member counts.
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    std::int32_t disabledPairCount = 0;
    std::int32_t solverType = 0;
    std::int32_t rigidBodyCount = 0;
    QM_RigidBodyList bodies;
    QM_HavokCollisionPairList disabledPairs;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

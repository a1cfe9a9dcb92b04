#pragma once
// A solver over the constraints between the bodies of one rigid-body collection. Stores a body
// size of 0.

#include "model/QM_HavokConstraint.h"

class QM_HavokConstraintSolver : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 42;
    static constexpr std::int32_t kVersion = 3;

    QM_HavokConstraintSolver() : QM_Object(kTypeCode, kVersion) { storesSize_ = false; }

    bool Read(QM_Stream* s) override;
    // Writes the constraint count from the list's member count.
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    float threshold = 0;
    QM_Text rbCollectionName;
    std::int32_t constraintCount = 0;
    QM_HavokConstraintList constraints;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

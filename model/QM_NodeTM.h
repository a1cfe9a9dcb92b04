#pragma once
// The named 4 x 3 transform most records nest to place themselves: rows 0 to 2 rotate and scale,
// row 3 is the position; points transform as row vectors.

#include "model/QM_Object.h"
#include "render/math/Matrix.h"

using QM_Matrix = math::Matrix;

class QM_NodeTM : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 17;
    static constexpr std::int32_t kVersion = 2;

    QM_NodeTM() : QM_Object(kTypeCode, kVersion) {}
    QM_NodeTM(const QM_NodeTM&) = default;
    QM_NodeTM& operator=(const QM_NodeTM&) = default;

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override { return 52 + NameLength(); }

    // The rows as the first three columns and (0, 0, 0, 1) as the fourth.
    QM_Matrix GetMatrix() const;

    float rows[4][3] = {};

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

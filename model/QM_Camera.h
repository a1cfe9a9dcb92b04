#pragma once
// A camera of a model, with an optional target transform.

#include "model/QM_NodeTM.h"

class QM_Camera : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 4;
    static constexpr std::int32_t kVersion = 2;

    QM_Camera() : QM_Object(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    QM_NodeTM nodeTM;
    std::int32_t hasTarget = 0;
    QM_NodeTM targetTM;
    std::uint32_t cameraWord = 0; // kept and written back; nothing reads it
    float hither = 0;
    float yon = 0;
    float nearRange = 0;
    float farRange = 0;
    float fov = 0;
    float targetDistance = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

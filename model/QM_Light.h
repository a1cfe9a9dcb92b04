#pragma once
// A light of a model, with an optional target transform. The renderer makes device lights from it.

#include "model/QM_NodeTM.h"

class QM_Light : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 5;
    // Created as version 2; written as 3, the layout with the far-attenuation word.
    static constexpr std::int32_t kVersion = 2;
    static constexpr std::int32_t kWriteVersion = 3;

    QM_Light() : QM_Object(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    QM_NodeTM nodeTM;
    std::int32_t hasTarget = 0;
    QM_NodeTM targetTM;
    std::int32_t lightType = 0;
    std::int32_t shadows = 0;
    std::int32_t useLight = 1;
    std::int32_t spotShape = 0; // text form only
    std::uint32_t color = 0;    // red in the lowest byte
    float intensity = 0;
    float aspect = 1.0f;
    float hotspot = 0;
    float falloff = 0;
    float attenuationStart = 0;
    float attenuationEnd = 0;
    float targetDistance = 0;
    std::uint8_t farAttenuation = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

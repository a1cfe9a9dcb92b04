#pragma once
// A spring tying two named rigid bodies together. Stores a body size of 0.

#include "model/QM_LinkPart.h"

class QM_HavokSpring : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 56;
    static constexpr std::int32_t kVersion = 2;
    // A spring type no exporter has set yet; the text form refuses it.
    static constexpr std::uint8_t kTypeUnset = 0xFF;

    QM_HavokSpring() : QM_Object(kTypeCode, kVersion) { storesSize_ = false; }

    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override { return QM_LinkPart::Bytes(name, nodeTM, body1, body2) + 37; }

    QM_NodeTM nodeTM;
    QM_Text body1;
    QM_Text body2;
    float point1[3] = {};
    float point2[3] = {};
    float restitution = 0;
    float restLength = 0;
    float damping = 0;
    std::uint8_t springType = kTypeUnset;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

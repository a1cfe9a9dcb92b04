#pragma once
// What attachment points and data tags share: a node name, a transform and a free-form
// user-data text for game code.

#include "model/QM_NodeTM.h"

class QM_UserDataRecord : public QM_Object
{
public:
    std::uint64_t BodyBytes() const override
    {
        return 20 + NameLength() + QM_TextLength(userData) + nodeTM.BodyBytes();
    }

    QM_NodeTM nodeTM;
    QM_Text userData;

protected:
    QM_UserDataRecord(std::int32_t typeCode, std::int32_t version) : QM_Object(typeCode, version) {}
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

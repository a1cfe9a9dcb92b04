/*
 * Differs from the other user-data records only in its type code and failure texts. Reading and
 * writing go through the shared record routines.
 */
#pragma once
// A named, placed text for game data.

#include "model/QM_UserDataRecord.h"

class QM_DataTag : public QM_UserDataRecord
{
public:
    static constexpr std::int32_t kTypeCode = 52;
    static constexpr std::int32_t kVersion = 2;

    QM_DataTag() : QM_UserDataRecord(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override { return ReadRecord(s, false, {"Error Reading QM_DataTag Data", kExporterError}); }
    bool Write(QM_Stream* s) override
    {
        return WriteRecord(s, kVersion, {"Error Writing QM_DataTag Data", kExporterError});
    }
};

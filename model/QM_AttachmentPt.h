#pragma once
// A named point of a model that vehicles and jobsite code look up (hooks, cable ends, seats). Its
// user data is parsed by the model container into type flags and point sets.

#include "model/QM_UserDataRecord.h"

class QM_AttachmentPt : public QM_UserDataRecord
{
public:
    static constexpr std::int32_t kTypeCode = 21;
    static constexpr std::int32_t kVersion = 2;
    static constexpr int kMaxSets = 5;

    QM_AttachmentPt() : QM_UserDataRecord(kTypeCode, kVersion) {}

    bool Read(QM_Stream* s) override
    {
        return ReadRecord(s, false, {"Error Reading QM_AttachmentPt Data", kExporterError});
    }
    bool Write(QM_Stream* s) override
    {
        return WriteRecord(s, kVersion, {"Error Writing QM_AttachmentPt Data", kExporterError});
    }

    // The point in model space: the transform's position row.
    const float* GetPosition() const { return nodeTM.rows[3]; }

    // Filled from the user data by the model container; never stored in the file.
    std::uint32_t typeFlags = 0;
    std::int32_t setCount = 0;
    std::int32_t setFirst[kMaxSets] = {-1, -1, -1, -1, -1};
    std::int32_t setSecond[kMaxSets] = {-1, -1, -1, -1, -1};
};

#pragma once
// The scene block of a model file: the source file name, the animation range and the two static
// colours. It stores no record name of its own.

#include "model/QM_Object.h"

class QM_Scene : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 1;
    static constexpr std::int32_t kVersion = 2;

    QM_Scene() : QM_Object(kTypeCode, kVersion) {}

    // The file's block reader has read the type code.
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override { return 28 + QM_TextLength(fileName); }

    QM_Text fileName;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    std::int32_t frameSpeed = 0;
    std::int32_t ticksPerFrame = 0;
    std::uint32_t background = 0;
    std::uint32_t ambient = 0;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

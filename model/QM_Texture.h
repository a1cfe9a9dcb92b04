#pragma once
// One map of a material: the image file, how it is placed and filtered, and its sub-textures.

#include <memory>

#include "model/QM_TextureList.h"

class QM_Texture : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 15;
    static constexpr std::int32_t kVersion = 4;

    QM_Texture();
    ~QM_Texture() override;

    // Reads its own type code.
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    QM_Text mapClass;
    QM_Text bitmap;
    float amount = 0;
    std::int32_t mapKind = 0;
    std::int32_t mapType = 0;
    float uOffset = 0;
    float vOffset = 0;
    float uTiling = 0;
    float vTiling = 0;
    float angle = 0;
    float blur = 0;
    float blurOffset = 0;
    float noiseAmount = 0;
    float noiseSize = 0;
    std::int32_t noiseLevel = 0;
    float noisePhase = 0;
    std::uint32_t invert = 0;
    std::uint32_t colorMapEnable = 0;
    std::int32_t filter = 0;
    std::int32_t mapChannel = 1;
    std::unique_ptr<QM_TextureList> subTextures;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

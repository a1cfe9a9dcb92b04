#pragma once
// A material as the exporting tool stored it, with its maps and its sub-materials. The renderer
// builds its materials and texture stages from these fields.

#include <array>
#include <memory>

#include "model/QM_MaterialList.h"
#include "model/QM_TextureList.h"

class QM_Texture;

class QM_Material : public QM_Object
{
public:
    static constexpr std::int32_t kTypeCode = 8;
    static constexpr std::int32_t kVersion = 2;

    // Flag bits.
    static constexpr std::uint32_t kTwoSided = 0x1;
    static constexpr std::uint32_t kWire = 0x2;
    static constexpr std::uint32_t kWireUnits = 0x4;
    static constexpr std::uint32_t kFaceMap = 0x8;
    static constexpr std::uint32_t kSoften = 0x10;
    static constexpr std::uint32_t kFalloffOut = 0x20;

    QM_Material();
    ~QM_Material() override;

    // Reads its own type code.
    bool Read(QM_Stream* s) override;
    bool Write(QM_Stream* s) override;
    std::uint64_t BodyBytes() const override;

    QM_Texture* GetTexture(int index) const;
    QM_Material* GetSubMaterial(int index) const;
    // The packed colour's bytes, lowest first, each times 1/255.
    std::array<float, 4> GetAmbient() const;
    std::array<float, 4> GetDiffuse() const;
    std::array<float, 4> GetSpecular() const;

    std::int32_t refNo = 0;
    QM_Text materialClass;
    std::uint32_t ambient = 0;
    std::uint32_t diffuse = 0;
    std::uint32_t specular = 0;
    float shine = 0;
    float shineStrength = 0;
    float transparency = 0;
    float wireSize = 0;
    std::int32_t shading = 0;
    float xpFalloff = 0;
    float selfIllum = 0;
    std::uint32_t flags = 0;
    std::int32_t xpType = 0;
    std::unique_ptr<QM_TextureList> maps;
    std::unique_ptr<QM_MaterialList> subMaterials;

protected:
    bool ReadBody(QM_Stream* s) override;
    bool WriteBody(QM_Stream* s) override;
    bool WriteLines(QM_Stream* s) override;
};

#pragma once
// The glyph that draws one textured (or plain coloured) rectangle: button states, backgrounds,
// icons, the caret, the cursor picture and the fade layer. It loads its picture by file name
// through the texture cache, can show a part of a texture, tints it, optionally blends, can keep an
// empty margin around the picture and can take hits only on its non-transparent texels. Its quad
// is rebuilt only in update passes where it is dirty.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiGlyph.h"
#include "gui/drawing/guiVertexStorage.h"
#include "render/frame/qwMaterial.h"

class qwTexture;

class guiImage : public guiGlyph
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Image(); }

    explicit guiImage(const guiImageParams& params);
    // No texture, white, no margin, no blending.
    guiImage(const guiCoord& position, const guiCoord& size);
    // The texture as the only stage, showing the rectangle (left, top, right, bottom) of it, at
    // (x, y) with (width, height) pixels (the caret).
    guiImage(qwTexture* texture, float x, float y, float width, float height, const float (&rect)[4]);
    explicit guiImage(gui::TextReader& in);
    explicit guiImage(gui::BinaryReader& in);
    ~guiImage() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // In the drawn rectangle; with AlphaHitTesting and a texture only on texels with alpha above 0.
    bool HitTest(gui::Point point, guiWidget*& out) override;
    std::shared_ptr<guiCreateParams> CreateUnitRangeParams(int first, int last) const override;

    // The parameter record, then the texture rectangle (from 1.06), then the glyph's.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    void CreateDeviceObjects() override { RestoreDeviceObjects(); }
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    bool Update(gui::UpdateContext& context) override;
    bool Draw() override;

    void ApplyParams(const guiImageParams& params);
    // A missing file leaves an untextured quad with its Size.
    void SetFilename(const std::string& name);
    // Alpha below 1 switches blending on.
    void SetColor(const qwColor& color);
    void SetAlpha(bool alpha);
    void SetAlphaHitTesting(bool on) { m_AlphaHitTesting = on; }
    void SetFiltering(std::int32_t mode);
    // The texture rectangle becomes (0, 0, right, bottom).
    void SetTexCoords(float right, float bottom);
    gui::Point GetTextureSize() const;
    guiImageParams GetParams() const;
    // The stage-0 texel under a point relative to the image's top-left; transparent without one.
    qwColor GetPixelColor(gui::Point point) const;

    const std::string& GetFilename() const { return m_Filename; }
    const qwColor& GetColor() const { return m_Color; }
    bool GetAlpha() const { return m_Alpha; }
    bool GetAlphaHitTesting() const { return m_AlphaHitTesting; }
    const guiCoord& GetBufferWidth() const { return m_BufferWidth; }
    const float* GetTexRect() const { return m_TexRect; }
    const qwMaterial& GetMaterial() const { return m_Material; }
    // For owners that draw the image in a blend of their own (the cursor's, without alpha test).
    qwMaterial& GetMaterial() { return m_Material; }
    const guiVertexStorage& GetStorage() const { return m_Storage; }
    // The screen rectangle the last quad covered.
    const gui::Rect& GetDrawnRect() const { return m_Drawn; }

private:
    void InitMaterial();
    // Keeps the margin out of Size: the picture's pixel size.
    gui::Point PictureSize() const;

    std::string m_Filename;
    float m_TexRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    guiVertexStorage m_Storage{guiVertexStorage::kQuadFormat};
    qwColor m_Color;
    bool m_Alpha = false;
    bool m_AlphaHitTesting = false;
    qwMaterial m_Material;
    bool MarginSurvivesARecord(const guiCoord& size, const guiCoord& margin) const;

    guiCoord m_BufferWidth;
    // The size the record gave and the framed size made from it: while the glyph keeps that framed
    // size, its record gives the given size back exactly, relative parts included.
    guiCoord m_GivenSize;
    guiCoord m_FramedSize;
    gui::Rect m_Drawn;
};

#pragma once
// An image behind a widget: the background covers exactly its widget's rectangle and shows its
// image (one of its children) stretched over it, or repeated at the texture's own pixel size when
// Tiling is set. Its children are placed from its own top-left.

#include "gui/core/guiCreateParams.h"
#include "gui/decorators/guiDecorator.h"

class guiImage;

class guiBackground : public guiDecorator
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Background(); }

    // A half-transparent olive image over the whole background, no tiling.
    guiBackground();
    // The creator's default: the empty background; position and size are ignored.
    guiBackground(const guiCoord& position, const guiCoord& size);
    // Wraps the widget; the image is made from the parameters at the background's full size and
    // Tiling is the parameters'.
    guiBackground(guiWidget* widget, const guiImageParams& params);
    explicit guiBackground(gui::TextReader& in);
    explicit guiBackground(gui::BinaryReader& in);
    ~guiBackground() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    void SetPosition(const guiCoord& position) override;
    // The decorator's, then the image is tiled again.
    void SetSize(const guiCoord& size) override;
    // Own layer L, the image L, the widget L + 1.
    void SetLayer(std::int32_t layer) override;

    // "Tiling", before 1.02 a coordinate nobody uses, "Image" and the image's child index.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    void BeginUpdate(gui::UpdateContext& context) override;
    // The widget's pass, then the children are placed from the background's top-left.
    bool Update(gui::UpdateContext& context) override;
    void EndUpdate(gui::UpdateContext& context) override;

    void SetTiling(bool tiling);
    bool GetTiling() const { return m_Tiling; }
    guiImage* GetImage() const { return m_Image; }

private:
    void AddImage(const guiImageParams& params);
    void Retile();
    // The child the record's index named, once the whole record is read.
    void TakeImage(bool set, std::int32_t index);

    guiImage* m_Image = nullptr; // a child, or none
    bool m_Tiling = false;
};

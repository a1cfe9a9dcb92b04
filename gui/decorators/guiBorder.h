#pragma once
// A frame around a widget: the border keeps itself Width pixels larger than its widget on every
// side and draws four bands of its Outer colour along the inside of its own rectangle. The bands
// are a lines glyph of its own, built by every constructor and never saved. Inner is kept with the
// record and never drawn.

#include "gui/decorators/guiDecorator.h"
#include "render/math/qwColor.h"

class guiLines;

class guiBorder : public guiDecorator
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Border(); }

    // Width 2, white.
    guiBorder();
    // The creator's default: the empty border; position and size are ignored.
    guiBorder(const guiCoord& position, const guiCoord& size);
    explicit guiBorder(gui::TextReader& in);
    explicit guiBorder(gui::BinaryReader& in);
    ~guiBorder() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // Own, then the widget inset by Width.
    void SetPosition(const guiCoord& position) override;
    // Own, then the widget smaller by twice Width.
    void SetSize(const guiCoord& size) override;
    // The value is the frame's Width in pixels, not a relative width.
    void SetWidthRelative(float value) override { SetWidth(value); }

    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // Wraps itself around the widget first.
    void BeginUpdate(gui::UpdateContext& context) override;
    // Rebuilds the frame when dirty.
    bool Update(gui::UpdateContext& context) override;

    // The Outer colour, which the frame is drawn in.
    void SetColor(const qwColor& color);
    void SetWidth(float width);
    void SetInner(const qwColor& color) { m_Inner = color; }
    float GetWidth() const { return m_Width; }
    const qwColor& GetOuter() const { return m_Outer; }
    const qwColor& GetInner() const { return m_Inner; }
    const guiLines* GetFrame() const { return m_Lines; }

private:
    void BuildFrame();
    void WrapAroundWidget();
    // A loaded border wraps its widget at once only when the widget's place is in pixels: what a
    // relative one comes to depends on owners that are not all known while the tree is read.
    void WrapLoadedWidget();
    // (Width, Width) and twice that, each truncated to whole pixels.
    gui::Point Inset() const;
    gui::Point Inset2() const;

    float m_Width = 2.0f;
    qwColor m_Outer;
    qwColor m_Inner;
    guiLines* m_Lines = nullptr; // a child
};

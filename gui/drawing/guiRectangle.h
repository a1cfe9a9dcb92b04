#pragma once
// A filled and/or framed rectangle made of two children it builds itself: a guiImage fill over its
// whole area and a guiLines border whose band lies inside the rectangle on all four sides. It takes
// no input.
//
// Labelling a filled rectangle: the fill is the rectangle's child, one layer above the rectangle,
// so a label hung beside the rectangle (its sibling, on the rectangle's layer) draws beneath the
// fill and is hidden. Hang the label from the rectangle instead, with a ChildOrder above the fill's
// (0): it shares the fill's layer and draws over it.

#include "gui/core/guiGlyph.h"
#include "render/math/qwColor.h"

class guiImage;
class guiLines;

// The base of the GUI's shapes; it has no kind of its own.
class guiShape : public guiGlyph
{
public:
    ~guiShape() override;
};

class guiRectangle : public guiShape
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::Rectangle(); }

    // Filled, no border, white, with its fill built.
    guiRectangle(const guiCoord& position, const guiCoord& size);
    explicit guiRectangle(gui::TextReader& in);
    explicit guiRectangle(gui::BinaryReader& in);
    ~guiRectangle() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    bool HitTest(gui::Point, guiWidget*&) override { return false; }

    // Fill and Border are stored as child indexes; a child of the wrong kind leaves that part none.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // A dirty rectangle builds its border again before it places its children.
    void BeginUpdate(gui::UpdateContext& context) override;

    // A fill image of the rectangle's whole size, then the border.
    void BuildFill();
    // Replaces the border child (none for BorderWidth 0) and shows the fill exactly when Filled.
    void BuildBorder();
    void SetFillColor(const qwColor& color);
    void SetBorderColor(const qwColor& color);
    void SetBorderWidth(float width);
    void SetFilled(bool filled);

    const qwColor& GetFillColor() const { return m_FillColor; }
    const qwColor& GetBorderColor() const { return m_BorderColor; }
    float GetBorderWidth() const { return m_BorderWidth; }
    guiImage* GetFill() const { return m_Fill; }
    guiLines* GetBorder() const { return m_Border; }

private:
    void ResolveParts(std::int32_t fill, std::int32_t border);

    bool m_Filled = true;
    qwColor m_FillColor;
    guiImage* m_Fill = nullptr; // a child; not counted apart from the child list
    float m_BorderWidth = 0.0f;
    qwColor m_BorderColor;
    guiLines* m_Border = nullptr; // a child; not counted apart from the child list
};

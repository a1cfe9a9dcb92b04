/*
 * Builds and maintains a rectangle from two children: a guiImage fill covering its area and a
 * four-segment guiLines border whose band lies inside the edges. Each setter stores its value,
 * passes it straight to the child that already exists and marks the rectangle dirty. BeginUpdate
 * then runs BuildBorder, which redraws the border for the current size and applies Filled to the
 * fill's visibility. Both children are held by raw pointers and saved as child indexes, which
 * ResolveParts turns back into typed pointers after a read.
 */
#include "gui/drawing/guiRectangle.h"

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiProperties.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiShape::~guiShape() = default;

guiRectangle::guiRectangle(const guiCoord& position, const guiCoord& size)
{
    SetSize(size);
    SetPosition(position);
    // BuildFill ends by calling BuildBorder; with the default BorderWidth of 0 that makes no
    // border and only sets the fill's visibility.
    BuildFill();
}

guiRectangle::guiRectangle(gui::TextReader& in)
{
    // BuildFill is not called here. Fill and Border are found by the indexes read, and stay null
    // when an index is -1 or names a child of another kind.
    ReadText(in);
}

guiRectangle::guiRectangle(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiRectangle::~guiRectangle()
{
    // Both pointers are cleared before RemoveAllChildren, so neither is left naming a removed
    // child.
    m_Fill = nullptr;
    m_Border = nullptr;
    RemoveAllChildren();
}

void guiRectangle::BuildFill()
{
    guiImageParams params;
    params._Size = guiCoord(1.0f, 1.0f, 1);
    params._ForeColor = m_FillColor;
    // AddChild puts the image in the child list; m_Fill only borrows it.
    auto* fill = new guiImage(params);
    AddChild(fill);
    m_Fill = fill;
    BuildBorder();
}

void guiRectangle::BuildBorder()
{
    // A width of 0 or less removes the border child, and the pointer is cleared before
    // RemoveChild.
    if (m_BorderWidth <= 0.0f) {
        if (m_Border) {
            guiLines* old = m_Border;
            m_Border = nullptr;
            RemoveChild(old);
        }
    } else {
        // A border already there is drawn again along the new edges: a rectangle updated every
        // frame (a resize, a colour change) would otherwise make a new glyph and its storage each
        // time.
        guiLines* lines = m_Border;
        if (!lines) {
            lines = new guiLines(4, m_BorderWidth);
            AddChild(lines);
            // Drawn over the fill: the same ChildOrder, later in the tree (a fill made before the
            // rectangle joined a window was numbered, a border made after it is not).
            if (m_Fill)
                lines->SetChildOrder(m_Fill->GetChildOrder());
            m_Border = lines;
        } else {
            lines->ClearPoints();
            // Fewer than 16 vertices means room for fewer than four segments at 4 vertices each,
            // so the storage is grown to four.
            if (lines->GetVertexCount() < 4 * 4)
                lines->SetSegmentCapacity(4);
            lines->SetWidth(m_BorderWidth);
        }
        // Each segment runs along the middle of its band, half the width in from its edge. With
        // width 4 on a 100 by 50 rectangle, f = 2: the top line lies at y = 2 and covers y 0 to 4,
        // and the right line lies at x = 98 and covers 96 to 100. Each segment spans its full
        // side, so the bands overlap at the corners.
        const gui::Point size = ToPixels(GetSize());
        const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
        const float f = m_BorderWidth * 0.5f;
        lines->AddSegment(guiCoord(0.0f, f), guiCoord(w, f));
        lines->AddSegment(guiCoord(w - f, 0.0f), guiCoord(w - f, h));
        lines->AddSegment(guiCoord(w, h - f), guiCoord(0.0f, h - f));
        lines->AddSegment(guiCoord(f, h), guiCoord(f, 0.0f));
        lines->SetColor(m_BorderColor);
    }
    // Only here does the fill's visibility follow Filled, so SetFilled takes effect at the next
    // rebuild.
    if (m_Fill)
        m_Fill->SetVisible(m_Filled);
}

void guiRectangle::BeginUpdate(gui::UpdateContext& context)
{
    // The border is rebuilt before guiShape places the children, so it matches the current size
    // and settings.
    if (m_Dirty)
        BuildBorder();
    guiShape::BeginUpdate(context);
}

void guiRectangle::SetFillColor(const qwColor& color)
{
    m_FillColor = color;
    // The child takes the colour now; the dirty flag has BuildBorder run again at the next
    // BeginUpdate.
    if (m_Fill)
        m_Fill->SetColor(color);
    SetDirty(true);
}

void guiRectangle::SetBorderColor(const qwColor& color)
{
    m_BorderColor = color;
    if (m_Border)
        m_Border->SetColor(color);
    SetDirty(true);
}

void guiRectangle::SetBorderWidth(float width)
{
    m_BorderWidth = width;
    // An existing border takes the new width at once. A width of 0 or less removes the border only
    // at the next rebuild.
    if (m_Border)
        m_Border->SetWidth(width);
    SetDirty(true);
}

void guiRectangle::SetFilled(bool filled)
{
    m_Filled = filled;
    SetDirty(true);
}

void guiRectangle::ResolveParts(std::int32_t fill, std::int32_t border)
{
    // A negative index yields null without calling GetChild.
    const auto child = [this](std::int32_t index) {
        return index < 0 ? nullptr : GetChild(static_cast<std::size_t>(index));
    };
    m_Fill = static_cast<guiImage*>(gui::DynamicCast(child(fill), guiImage::TypeRecord()));
    m_Border = static_cast<guiLines*>(gui::DynamicCast(child(border), guiLines::TypeRecord()));
}

void guiRectangle::WriteText(gui::TextWriter& out) const
{
    out.Bool("Filled", m_Filled);
    out.Color("FillColor", m_FillColor);
    out.Float("BorderWidth", m_BorderWidth);
    out.Color("BorderColor", m_BorderColor);
    out.Int("Fill", GetChildIndex(m_Fill));
    out.Int("Border", GetChildIndex(m_Border));
    guiShape::WriteText(out);
}

void guiRectangle::ReadText(gui::TextReader& in)
{
    // Both indexes start at -1, so if the reader leaves them unset, ResolveParts gives no part.
    std::int32_t fill = -1;
    std::int32_t border = -1;
    in.Bool("Filled", m_Filled);
    in.Color("FillColor", m_FillColor);
    in.Float("BorderWidth", m_BorderWidth);
    in.Color("BorderColor", m_BorderColor);
    in.Int("Fill", fill);
    in.Int("Border", border);
    guiShape::ReadText(in);
    // Resolved only after guiShape's part has been read, since the indexes refer to the
    // rectangle's child list.
    ResolveParts(fill, border);
}

void guiRectangle::WriteBinary(gui::BinaryWriter& out) const
{
    // The binary layout is positional: ReadBinary must take these six values, then the base's, in
    // this same order.
    out.Bool(m_Filled);
    out.Color(m_FillColor);
    out.Float(m_BorderWidth);
    out.Color(m_BorderColor);
    out.Int(GetChildIndex(m_Fill));
    out.Int(GetChildIndex(m_Border));
    guiShape::WriteBinary(out);
}

void guiRectangle::ReadBinary(gui::BinaryReader& in)
{
    std::int32_t fill = -1;
    std::int32_t border = -1;
    in.Bool(m_Filled);
    in.Color(m_FillColor);
    in.Float(m_BorderWidth);
    in.Color(m_BorderColor);
    in.Int(fill);
    in.Int(border);
    guiShape::ReadBinary(in);
    ResolveParts(fill, border);
}

bool guiRectangle::GetProperties(gui::PropertyList& list) const
{
    list.Add("BorderColor", gui::ColorText(m_BorderColor), m_BorderColor);
    list.Add("BorderWidth", gui::TextWriter::FormatFloat(m_BorderWidth), m_BorderWidth);
    list.Add("FillColor", gui::ColorText(m_FillColor), m_FillColor);
    list.Add("Filled", m_Filled ? "true" : "false", m_Filled);
    return guiShape::GetProperties(list);
}

bool guiRectangle::SetProperties(const gui::PropertyList& list)
{
    qwColor color;
    // A colour is applied only when its text parses; otherwise the current colour stays.
    if (const gui::Property* p = list.Find("BorderColor"); p && gui::ParseColorText(p->text, color))
        SetBorderColor(color);
    if (const gui::Property* p = list.Find("BorderWidth")) {
        float width = 0.0f;
        // A float held as the typed value wins; the text is parsed only when the value holds
        // something else.
        if (const auto* v = std::any_cast<float>(&p->value))
            SetBorderWidth(*v);
        else if (gui::ParseFloatText(p->text, width))
            SetBorderWidth(width);
    }
    if (const gui::Property* p = list.Find("FillColor"); p && gui::ParseColorText(p->text, color))
        SetFillColor(color);
    bool filled = false;
    if (list.GetBool("Filled", filled))
        SetFilled(filled);
    return guiShape::SetProperties(list);
}

/*
 * Keeps a frame around one wrapped widget. The border's rectangle is the widget's, grown by Width
 * on each side, and four segments in a lines child lie along the inside of that rectangle. Setting
 * the border's position or size pushes the inset rectangle down to the widget, while each update
 * pulls the border's rectangle back from the widget and lays out the segments again when dirty. A
 * border read from a layout reads its fields, then wraps its widget, then builds the frame with
 * the Width and Outer colour it has just read.
 */
#include "gui/decorators/guiBorder.h"

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiLines.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

namespace {

guiCoord Pixels(gui::Point p)
{
    return guiCoord(static_cast<float>(p.x), static_cast<float>(p.y));
}

gui::Point Minus(gui::Point a, gui::Point b)
{
    return {gui::AddPixels(a.x, -b.x), gui::AddPixels(a.y, -b.y)};
}

} // namespace

guiBorder::guiBorder()
{
    BuildFrame();
}

guiBorder::guiBorder(const guiCoord&, const guiCoord&) : guiBorder() {}

guiBorder::guiBorder(gui::TextReader& in)
{
    ReadText(in);
    WrapLoadedWidget();
    BuildFrame();
}

guiBorder::guiBorder(gui::BinaryReader& in)
{
    ReadBinary(in);
    WrapLoadedWidget();
    BuildFrame();
}

guiBorder::~guiBorder()
{
    RemoveAllChildren();
}

void guiBorder::BuildFrame()
{
    // The frame is built by each constructor rather than read, since SetSaved(false) keeps it out
    // of the record. Its four segments start empty, and Update lays them out.
    m_Lines = new guiLines(4, m_Width);
    m_Lines->SetColor(m_Outer);
    for (int i = 0; i < 4; ++i)
        m_Lines->AddSegment(guiCoord(0, 0), guiCoord(0, 0));
    m_Lines->SetSaved(false);
    AddChild(m_Lines);
}

gui::Point guiBorder::Inset() const
{
    return ToPixels(guiCoord(m_Width, m_Width));
}

gui::Point guiBorder::Inset2() const
{
    return ToPixels(guiCoord(m_Width * 2.0f, m_Width * 2.0f));
}

void guiBorder::WrapAroundWidget()
{
    if (!m_Widget)
        return;
    // A widget at (10, 20) of size (100, 50) with Width 2 gives a border of (104, 54) at (8, 18).
    // Only the border's own rectangle is set, so nothing is pushed back to the widget, and each
    // part is set only when its pixel value differs.
    const gui::Point size = m_Widget->ToPixels(m_Widget->GetSize()) + Inset2();
    if (size != ToPixels(GetSize()))
        SetOwnSize(Pixels(size));
    const gui::Point position = Minus(m_Widget->ToPixels(m_Widget->GetPosition()), Inset());
    if (position != ToPixels(GetPosition()))
        SetOwnPosition(Pixels(position));
}

void guiBorder::WrapLoadedWidget()
{
    if (!m_Widget)
        return;
    const guiCoord position = m_Widget->GetPosition();
    const guiCoord size = m_Widget->GetSize();
    if (position.xRelative == 0 && position.yRelative == 0 && size.xRelative == 0 && size.yRelative == 0)
        WrapAroundWidget();
}

void guiBorder::SetPosition(const guiCoord& position)
{
    SetOwnPosition(position);
    if (m_Widget)
        m_Widget->SetPosition(Pixels(ToPixels(position) + Inset()));
}

void guiBorder::SetSize(const guiCoord& size)
{
    SetOwnSize(size);
    if (m_Widget)
        m_Widget->SetSize(Pixels(Minus(ToPixels(GetSize()), Inset2())));
}

void guiBorder::SetColor(const qwColor& color)
{
    m_Outer = color;
    if (m_Lines)
        m_Lines->SetColor(color);
}

void guiBorder::SetWidth(float width)
{
    m_Width = width;
    if (m_Lines)
        m_Lines->SetWidth(width);
    // The dirty mark makes the next Update lay the segments out at the new width.
    SetDirty(true);
}

void guiBorder::BeginUpdate(gui::UpdateContext& context)
{
    // Wrapping comes first, so Update lays the frame along the widget's current rectangle.
    WrapAroundWidget();
    guiDecorator::BeginUpdate(context);
}

bool guiBorder::Update(gui::UpdateContext& context)
{
    // The flag is read before the decorator's pass. The frame is laid out only if the border was
    // dirty, and true is returned either way.
    const bool dirty = m_Dirty;
    guiDecorator::Update(context);
    if (!dirty || !m_Lines)
        return true;
    const gui::Point p = ToPixels(GetPosition());
    const gui::Point s = ToPixels(GetSize());
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    const float w = static_cast<float>(s.x), h = static_cast<float>(s.y);
    const float d = m_Width * 0.5f;
    // Each band is centred on its line, so the frame's outer edge is the border's rectangle.
    m_Lines->SetSegment(0, guiCoord(x, y + d), guiCoord(x + w, y + d));
    // The border at (8, 18) of size (104, 54) with Width 2 gives d = 1, so the bands run along y =
    // 19, x = 111, y = 71 and x = 9.
    m_Lines->SetSegment(1, guiCoord(x + w - d, y), guiCoord(x + w - d, y + h));
    m_Lines->SetSegment(2, guiCoord(x, y + h - d), guiCoord(x + w, y + h - d));
    m_Lines->SetSegment(3, guiCoord(x + d, y), guiCoord(x + d, y + h));
    return true;
}

void guiBorder::WriteText(gui::TextWriter& out) const
{
    // The fields are written as Width, Inner, Outer, then the decorator's, and each reader takes
    // them back in this same order.
    out.Float("Width", m_Width);
    out.Color("Inner", m_Inner);
    out.Color("Outer", m_Outer);
    guiDecorator::WriteText(out);
}

void guiBorder::ReadText(gui::TextReader& in)
{
    in.Float("Width", m_Width);
    in.Color("Inner", m_Inner);
    in.Color("Outer", m_Outer);
    guiDecorator::ReadText(in);
}

void guiBorder::WriteBinary(gui::BinaryWriter& out) const
{
    out.Float(m_Width);
    out.Color(m_Inner);
    out.Color(m_Outer);
    guiDecorator::WriteBinary(out);
}

void guiBorder::ReadBinary(gui::BinaryReader& in)
{
    in.Float(m_Width);
    in.Color(m_Inner);
    in.Color(m_Outer);
    guiDecorator::ReadBinary(in);
}

bool guiBorder::GetProperties(gui::PropertyList& list) const
{
    // Only the Outer colour, listed as Color, and Width are listed; Inner is not.
    list.Add("Color", gui::ColorText(m_Outer), m_Outer);
    list.Add("Width", gui::TextWriter::FormatFloat(m_Width), m_Width);
    return guiDecorator::GetProperties(list);
}

bool guiBorder::SetProperties(const gui::PropertyList& list)
{
    qwColor color;
    // A property that is missing or does not parse leaves its value unchanged.
    if (const gui::Property* p = list.Find("Color"); p && gui::ParseColorText(p->text, color))
        SetColor(color);
    float width = 0.0f;
    if (const gui::Property* p = list.Find("Width"); p && gui::ParseFloatText(p->text, width))
        SetWidth(width);
    return guiDecorator::SetProperties(list);
}

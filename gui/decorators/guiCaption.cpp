/*
 * Shows a text child over its wrapped widget and keeps its own rectangle equal to the widget's.
 * Each BeginUpdate centres the text once if that has not been done yet, then follows the widget.
 * Update pushes an origin at the caption's top-left, and EndUpdate pops it. A loaded caption finds
 * its text through the child index in its record and counts as already centred.
 */
#include "gui/decorators/guiCaption.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiCaption::guiCaption()
{
    guiTextParams params;
    params._Text = "Caption";
    AddText(params);
}

guiCaption::guiCaption(const guiCoord&, const guiCoord&) : guiCaption() {}

guiCaption::guiCaption(guiWidget* widget, const guiTextParams& params) : guiDecorator(widget)
{
    FollowWidget();
    AddText(params);
}

guiCaption::guiCaption(gui::TextReader& in)
{
    ReadText(in);
    m_Centred = true;
}

guiCaption::guiCaption(gui::BinaryReader& in)
{
    ReadBinary(in);
    m_Centred = true;
}

guiCaption::~guiCaption()
{
    RemoveAllChildren();
}

void guiCaption::AddText(const guiTextParams& params)
{
    m_Text = new guiText(params);
    AddChild(m_Text);
    m_Text->SetLayer(m_Layer + 2);
}

void guiCaption::SetWidget(guiWidget* widget)
{
    guiDecorator::SetWidget(widget);
    if (m_Text && widget)
        m_Text->SetText(widget->GetName());
}

void guiCaption::SetPosition(const guiCoord& position)
{
    SetOwnPosition(position);
    // The caption and the widget take the same coordinate, so the caption keeps covering the
    // widget.
    if (m_Widget)
        m_Widget->SetPosition(position);
}

void guiCaption::SetLayer(std::int32_t layer)
{
    guiWidget::SetLayer(layer);
    if (m_Text)
        m_Text->SetLayer(layer + 2);
    if (m_Widget)
        m_Widget->SetLayer(layer);
}

bool guiCaption::IsDirty() const
{
    return guiDecorator::IsDirty() || (m_Text && m_Text->IsDirty());
}

void guiCaption::BeginUpdate(gui::UpdateContext& context)
{
    if (!m_Centred && m_Text) {
        const gui::Rect text = m_Text->GetLocalRect();
        const gui::Point size = ToPixels(GetSize());
        // A caption of (200, 40) with a text rect 80 wide and 16 high gives x = 60 and y = 12,
        // with the sums done in double. With no text the flag stays false, and centring is tried
        // again at the next update.
        const double x = (static_cast<double>(size.x) - (static_cast<double>(text.right) - text.left)) * 0.5;
        const double y = (static_cast<double>(size.y) - (static_cast<double>(text.bottom) - text.top)) * 0.5;
        m_Text->SetPosition(guiCoord(static_cast<float>(gui::ToPixelInt(x)), static_cast<float>(gui::ToPixelInt(y))));
        m_Centred = true;
    }
    FollowWidget();
    guiDecorator::BeginUpdate(context);
}

bool guiCaption::Update(gui::UpdateContext& context)
{
    guiDecorator::Update(context);
    // Every Update pushes an origin and every EndUpdate pops one, so the two must run as a pair.
    context.PushOrigin(context.TopOrigin() + ToPixels(GetPosition()));
    return true;
}

void guiCaption::EndUpdate(gui::UpdateContext& context)
{
    guiDecorator::EndUpdate(context);
    context.PopOrigin();
}

void guiCaption::TakeText(bool set, std::int32_t index)
{
    // The text is cleared first, so an unset or negative index, a missing child or a child of
    // another kind leaves the caption with no text.
    m_Text = nullptr;
    if (!set || index < 0)
        return;
    guiGlyph* child = GetChild(static_cast<std::size_t>(index));
    // Only a text child can be the caption's text, whatever a file says.
    if (child && gui::IsA(&child->GetTypeRecord(), &guiText::TypeRecord()))
        m_Text = static_cast<guiText*>(child);
}

void guiCaption::WriteText(gui::TextWriter& out) const
{
    // An index below zero, as when there is no text, is written as unset.
    const int index = GetChildIndex(m_Text);
    out.ChildRef("Caption", index >= 0, index);
    guiDecorator::WriteText(out);
}

void guiCaption::ReadText(gui::TextReader& in)
{
    bool set = false;
    std::int32_t index = -1;
    // The reference is read before the decorator's fields but resolved after them, once the whole
    // record is read.
    in.ChildRef("Caption", set, index);
    guiDecorator::ReadText(in);
    TakeText(set, index);
    // As a background: the caption takes its widget's size, not a stale one from the file.
    FollowWidget();
}

void guiCaption::WriteBinary(gui::BinaryWriter& out) const
{
    const int index = GetChildIndex(m_Text);
    out.ChildRef(index >= 0, index);
    guiDecorator::WriteBinary(out);
}

void guiCaption::ReadBinary(gui::BinaryReader& in)
{
    bool set = false;
    std::int32_t index = -1;
    in.ChildRef(set, index);
    guiDecorator::ReadBinary(in);
    TakeText(set, index);
    FollowWidget();
}

/*
 * Forwards tree, update, draw and device operations to one wrapped widget and keeps that widget's
 * size in step with its own. Wrapping holds one reference. SetWidget takes the new widget before
 * letting go of the old one, and Unhook, used on replacement and on destruction, detaches a widget
 * still held elsewhere before releasing it. A record stores the wrapped widget whole, by type name
 * or id, ahead of the decorator's own widget fields. Reading builds that widget through the
 * creator and wraps it if it is a widget.
 */
#include "gui/decorators/guiDecorator.h"

#include "gui/core/guiCreator.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/windows/guiWindow.h"

guiDecorator::guiDecorator()
{
    m_PlacesChildren = false;
    m_Listed = false;
}

guiDecorator::guiDecorator(guiWidget* widget) : guiDecorator()
{
    guiDecorator::SetWidget(widget);
}

guiDecorator::~guiDecorator()
{
    guiWidget* widget = m_Widget;
    // The field is cleared before the release, so the decorator no longer names the widget while
    // letting it go.
    m_Widget = nullptr;
    Unhook(widget);
}

void guiDecorator::Unhook(guiWidget* widget)
{
    if (!widget)
        return;
    guiWindow* window = m_Window;
    // A widget held elsewhere is detached from this decorator and its window. The window forgets
    // the widget only when Release returns 0.
    if (widget->GetParent() == this && widget->GetRefCount() > 1) {
        // It lives on elsewhere: it must not point back at a decorator that may die first, and
        // the window must not dispatch to it once it dies there.
        if (window)
            window->ForgetTree(widget);
        widget->SetParent(nullptr);
        widget->SetWindow(nullptr);
    }
    if (widget->Release() == 0 && window)
        window->ForgetGlyph(widget);
}

void guiDecorator::SetWidget(guiWidget* widget)
{
    // Wrapping again a widget whose count is 1 takes it to 2, and the Release below brings it back
    // to 1; releasing first would have taken it to 0.
    if (widget)
        widget->AddRef();
    guiWidget* old = m_Widget;
    m_Widget = widget;
    if (old != widget)
        Unhook(old);
    else if (old)
        old->Release();
    if (!widget)
        return;
    widget->SetParent(this);
    widget->SetOwner(m_Owner);
    widget->SetWindow(m_Window);
    widget->SetLayer(m_Layer);
    // The widget's own position setter is used, so a kind that overrides SetPosition does not push
    // the position back to the widget.
    SetOwnPosition(widget->GetPosition());
    // The decorator's own: a kind that insets its widget must not shrink it here.
    guiDecorator::SetSize(widget->GetSize());
}

bool guiDecorator::QueryType(const qwTypeRecord& record, guiGlyph*& out)
{
    if (guiWidget::QueryType(record, out))
        return true;
    return m_Widget && m_Widget->QueryType(record, out);
}

void guiDecorator::SetOwner(guiGlyph* owner)
{
    guiWidget::SetOwner(owner);
    if (m_Widget)
        m_Widget->SetOwner(owner);
}

guiGlyph* guiDecorator::FindByName(std::string_view name)
{
    // The decorator's own tree is searched before the wrapped widget's, so a match there wins.
    if (guiGlyph* found = guiWidget::FindByName(name))
        return found;
    return m_Widget ? m_Widget->FindByName(name) : nullptr;
}

guiGlyph* guiDecorator::FindById(std::int32_t id)
{
    if (guiGlyph* found = guiWidget::FindById(id))
        return found;
    return m_Widget ? m_Widget->FindById(id) : nullptr;
}

void guiDecorator::SetWindow(guiWindow* window)
{
    guiWidget::SetWindow(window);
    if (m_Widget)
        m_Widget->SetWindow(window);
}

void guiDecorator::SetSize(const guiCoord& size)
{
    guiWidget::SetSize(size);
    // The size is passed on only when it differs, so a size taken from the widget is not written
    // back to it.
    if (m_Widget && m_Widget->GetSize() != size)
        m_Widget->SetSize(size);
}

void guiDecorator::SetLayer(std::int32_t layer)
{
    guiWidget::SetLayer(layer);
    if (m_Widget)
        m_Widget->SetLayer(layer);
}

void guiDecorator::SetDirty(bool dirty)
{
    if (m_Widget)
        m_Widget->SetDirty(dirty);
    guiWidget::SetDirty(dirty);
}

bool guiDecorator::IsDirty() const
{
    return (m_Widget && m_Widget->IsDirty()) || m_Dirty;
}

void guiDecorator::CreateDeviceObjects()
{
    if (m_Widget)
        m_Widget->CreateDeviceObjectsPass();
}

void guiDecorator::InvalidateDeviceObjects()
{
    if (m_Widget)
        m_Widget->InvalidateDeviceObjectsPass();
}

void guiDecorator::RestoreDeviceObjects()
{
    if (m_Widget)
        m_Widget->RestoreDeviceObjectsPass();
}

void guiDecorator::BeginUpdate(gui::UpdateContext& context)
{
    if (m_Widget)
        m_Visible = m_Widget->IsVisible();
    guiWidget::BeginUpdate(context);
}

bool guiDecorator::Update(gui::UpdateContext& context)
{
    if (m_Widget)
        m_Widget->UpdateTree(context);
    return true;
}

bool guiDecorator::Draw()
{
    if (m_Widget)
        m_Widget->Draw();
    return true;
}

void guiDecorator::FollowWidget()
{
    if (!m_Widget)
        return;
    // The size goes through the virtual SetSize, so a kind's own size handling runs, but the
    // position goes through the widget's own setter.
    if (GetSize() != m_Widget->GetSize())
        SetSize(m_Widget->GetSize());
    if (GetPosition() != m_Widget->GetPosition())
        SetOwnPosition(m_Widget->GetPosition());
}

void guiDecorator::HideWithReadWidget()
{
    // A hidden widget hides its decorator at the first update; taken here, a decorator around this
    // one sees the same on that update instead of one later. A hidden decorator around a shown
    // widget stays hidden: that is how a closed pop-up is kept.
    if (m_Widget && !m_Widget->IsVisible())
        m_Visible = false;
}

void guiDecorator::TakeReadWidget(guiGlyph* glyph)
{
    if (!glyph)
        return;
    // Only a widget can be wrapped, whatever kind a file names.
    if (gui::IsA(&glyph->GetTypeRecord(), &guiWidget::TypeRecord())) {
        SetWidget(static_cast<guiWidget*>(glyph));
        return;
    }
    // A glyph of another kind is not kept: this pair leaves its count where the creator left it,
    // with Release called last.
    glyph->AddRef();
    glyph->Release();
}

void guiDecorator::WriteText(gui::TextWriter& out) const
{
    // The bool comes first so a reader knows whether a nested record follows, and the type name
    // lets the creator build the right kind.
    out.Bool("Widget", m_Widget != nullptr);
    if (m_Widget) {
        out.Section(m_Widget->GetTypeName());
        m_Widget->WriteText(out);
    }
    guiWidget::WriteText(out);
}

void guiDecorator::ReadText(gui::TextReader& in)
{
    bool wrapped = false;
    // A missing or false Widget leaves the current wrapped widget as it is.
    if (in.Bool("Widget", wrapped) && wrapped)
        TakeReadWidget(gui::CreateFromText(in));
    guiWidget::ReadText(in);
    HideWithReadWidget();
}

void guiDecorator::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(m_Widget != nullptr);
    if (m_Widget) {
        // The binary record names the kind by type id, where the text record uses the type name.
        out.Int(m_Widget->GetTypeId());
        m_Widget->WriteBinary(out);
    }
    guiWidget::WriteBinary(out);
}

void guiDecorator::ReadBinary(gui::BinaryReader& in)
{
    bool wrapped = false;
    if (in.Bool(wrapped) && wrapped)
        TakeReadWidget(gui::CreateFromBinary(in));
    guiWidget::ReadBinary(in);
    HideWithReadWidget();
}

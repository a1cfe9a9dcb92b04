/*
 * Implements the base input widget. Hit tests use the rectangle recorded in BeginUpdate, so they
 * reflect the last update pass. The PassMouse and Notes fields are written and read ahead of the
 * glyph's own. Focus changes are announced as events, and mouse and key input the widget does not
 * take is offered to the enclosing widget. Registered handlers are dispatched by event code.
 */
#include "gui/core/guiWidget.h"

#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/windows/guiWindow.h"

guiWidget::guiWidget()
{
    // ClipMode 1 is "To Parent", which a layout file's ClipMode can override.
    m_ClipMode = 1;
}

guiWidget::guiWidget(std::string name)
{
    m_Name = std::move(name);
    m_ClipMode = 1;
}

bool guiWidget::HitTest(gui::Point point, guiWidget*& out)
{
    if (!m_Visible || m_Culled || !m_HitRect.Contains(point))
        return false;
    out = this;
    return true;
}

void guiWidget::WriteText(gui::TextWriter& out) const
{
    out.UseBoolWords();
    // The widget's fields come before the glyph's. ReadText, WriteBinary and ReadBinary keep this
    // same order, and files depend on it.
    out.Bool("PassMouse", m_PassMouse);
    out.Line("Notes", m_Notes);
    guiGlyph::WriteText(out);
}

void guiWidget::ReadText(gui::TextReader& in)
{
    in.Bool("PassMouse", m_PassMouse);
    in.Line("Notes", m_Notes);
    guiGlyph::ReadText(in);
}

void guiWidget::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(m_PassMouse);
    out.String(m_Notes);
    guiGlyph::WriteBinary(out);
}

void guiWidget::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(m_PassMouse);
    in.String(m_Notes);
    guiGlyph::ReadBinary(in);
}

bool guiWidget::GetProperties(gui::PropertyList& list) const
{
    list.Add("Notes", m_Notes, m_Notes);
    return guiGlyph::GetProperties(list);
}

bool guiWidget::SetProperties(const gui::PropertyList& list)
{
    std::string notes;
    if (list.GetString("Notes", notes))
        m_Notes = std::move(notes);
    return guiGlyph::SetProperties(list);
}

void guiWidget::BeginUpdate(gui::UpdateContext& context)
{
    guiGlyph::BeginUpdate(context);
    // HitRect is the clip rectangle in force once the glyph's BeginUpdate has run.
    m_HitRect = context.TopClip();
}

void guiWidget::OnFocusGained()
{
    m_Focused = true;
    // Gaining focus sends text "1" and value true; OnFocusLost sends "0" and false under the same
    // code.
    Notify(guiWidgetEvent(guiWidgetEvent::EVENT_FOCUS_CHANGED, this, "1", true));
}

void guiWidget::OnFocusLost()
{
    m_Focused = false;
    Notify(guiWidgetEvent(guiWidgetEvent::EVENT_FOCUS_CHANGED, this, "0", false));
}

guiWidget* guiWidget::EnclosingWidget() const
{
    // The window ends the chain, so input passed upward never reaches the window as a widget.
    if (!m_Parent || m_Parent == static_cast<const guiGlyph*>(m_Window))
        return nullptr;
    return static_cast<guiWidget*>(gui::DynamicCast(m_Parent, guiWidget::TypeRecord()));
}

bool guiWidget::OnMouseMove(const gui::MouseData& data)
{
    // With PassMouse off, the widget keeps the move. With it on, the move goes to the enclosing
    // widget only when the pointer is inside that widget; otherwise it still counts as taken here.
    if (!m_PassMouse)
        return true;
    guiWidget* parent = EnclosingWidget();
    guiWidget* hit = nullptr;
    // hit is only filled by HitTest and is not used.
    if (parent && parent->HitTest(data.position, hit))
        return parent->OnMouseMove(data);
    return true;
}

bool guiWidget::OnMouseButton(int button, const gui::MouseData& data)
{
    if (!m_PassMouse)
        return true;
    guiWidget* parent = EnclosingWidget();
    guiWidget* hit = nullptr;
    if (parent && parent->HitTest(data.position, hit))
        return parent->OnMouseButton(button, data);
    return true;
}

bool guiWidget::OnKey(const guiMsgKey& key)
{
    if (guiWidget* parent = EnclosingWidget())
        return parent->OnKey(key);
    // A key that no widget up the chain takes returns false.
    return false;
}

void guiWidget::AddEventHandler(std::int32_t code, std::function<bool(guiWidgetEvent)> callback)
{
    m_Handlers.push_back({code, std::move(callback)});
}

bool guiWidget::Notify(const guiWidgetEvent& event)
{
    // Returns true with no handlers at all, even though nothing handled the event.
    if (m_Handlers.empty())
        return true;
    bool handled = false;
    // By index on a copy of the count: a handler may register another.
    const std::size_t count = m_Handlers.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_Handlers[i].code != event.code || !m_Handlers[i].callback)
            continue;
        // Copied so that replacing the stored handler does not destroy the callback while it runs.
        const auto callback = m_Handlers[i].callback; // the handler may be replaced while it runs
        if (callback(event))
            handled = true;
    }
    return handled;
}

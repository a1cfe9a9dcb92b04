/*
 * Wraps a widget in scroll bars, which are its own children: built here, or found among the
 * children a read record names. It relays each bar's buttons and slider, and the arrow keys, to
 * the wrapped widget when that widget is a scrollable. Each BeginUpdate asks the scrollable which
 * directions need scrolling and shows or hides the bars to match. It re-arranges bars and content
 * when that changed or the widget is dirty, then sets the bars to the scrollable's stored
 * positions.
 */
#include "gui/decorators/guiScroller.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/ChildReference.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiScrollable.h"

namespace {

// The thickness of the bars a scroller builds.
constexpr float kBarPixels = 16.0f;

enum : std::uint8_t
{
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
};

guiCoord Pixels(std::int32_t x, std::int32_t y)
{
    return guiCoord(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

guiScroller::guiScroller(guiWidget* widget, const guiScrollBarParams& params)
{
    m_PlacesChildren = true;
    // The decorator's SetWidget leaves the widget where it is. The scroller then takes its own
    // position from the parameters, while its size stays the widget's.
    guiDecorator::SetWidget(widget);
    RefreshScrollable();
    m_Orientations = params.Orientations;
    SetOwnPosition(params._Position);
    CreateBars();
    ConnectBars();
}

guiScroller::guiScroller(const guiCoord& position, const guiCoord& size)
{
    m_PlacesChildren = true;
    // With no widget yet, these calls set only the scroller's own rectangle, and the bars follow
    // the orientations it starts with.
    SetPosition(position);
    SetSize(size);
    CreateBars();
    ConnectBars();
}

guiScroller::guiScroller(gui::TextReader& in)
{
    m_PlacesChildren = true;
    // A read scroller builds no bars; ResolveBars takes them from the record's children.
    ReadText(in);
}

guiScroller::guiScroller(gui::BinaryReader& in)
{
    m_PlacesChildren = true;
    ReadBinary(in);
}

guiScroller::~guiScroller()
{
    RemoveAllChildren();
}

int guiScroller::RemoveChild(guiGlyph* child)
{
    // A bar pointer is cleared when its child goes, so no field names a removed bar.
    if (child && child == m_Vertical)
        m_Vertical = nullptr;
    if (child && child == m_Horizontal)
        m_Horizontal = nullptr;
    return guiDecorator::RemoveChild(child);
}

void guiScroller::RefreshScrollable()
{
    // m_Scrollable is the wrapped widget seen as a scrollable and is refreshed with each
    // SetWidget. Every scroll method below does nothing while it is null.
    m_Scrollable = static_cast<guiScrollable*>(gui::DynamicCast(m_Widget, guiScrollable::TypeRecord()));
}

void guiScroller::SetWidget(guiWidget* widget)
{
    guiDecorator::SetWidget(widget);
    // The widget is put at pixel (0, 0), where Arrange's content area begins.
    if (widget)
        widget->SetPosition(Pixels(0, 0));
    RefreshScrollable();
}

bool guiScroller::CanWrap(const guiGlyph* glyph) const
{
    guiGlyph* out = nullptr;
    // A kind query only reads the glyph; it is not const because it may hand the glyph out.
    return glyph && const_cast<guiGlyph*>(glyph)->QueryType(guiScrollable::TypeRecord(), out);
}

void guiScroller::CreateBars()
{
    // Old bars are removed first, so a direction that is not in the orientations is left with no
    // bar.
    for (guiScrollBar* bar : {m_Vertical, m_Horizontal})
        if (bar)
            RemoveChild(bar);
    // A child added to a scroller whose device objects exist gets its own at once.
    if (m_Orientations & kVertical) {
        m_Vertical = new guiScrollBar(guiScrollBar::kVertical, guiCoord(kBarPixels, 0, 1.0f, 1));
        AddChild(m_Vertical);
    }
    if (m_Orientations & kHorizontal) {
        m_Horizontal = new guiScrollBar(guiScrollBar::kHorizontal, guiCoord(1.0f, 1, kBarPixels, 0));
        AddChild(m_Horizontal);
    }
    // This makes the next BeginUpdate set both bars' visibility and arrange again, whatever state
    // it held before.
    m_StateKnown = false;
}

void guiScroller::ConnectBars()
{
    // The button handlers ignore their int, and each slider handler passes the new value on as a
    // position.
    if (m_Vertical) {
        m_Vertical->SetLessHandler([this](int) { ScrollUp(); });
        m_Vertical->SetMoreHandler([this](int) { ScrollDown(); });
        m_Vertical->SetSliderHandler([this](float value) { OnVerticalSlider(value); });
    }
    if (m_Horizontal) {
        m_Horizontal->SetLessHandler([this](int) { ScrollLeft(); });
        m_Horizontal->SetMoreHandler([this](int) { ScrollRight(); });
        m_Horizontal->SetSliderHandler([this](float value) { OnHorizontalSlider(value); });
    }
}

void guiScroller::Arrange()
{
    // A 200 by 100 scroller with a 16-pixel bar shown each way puts the vertical bar at (184, 0)
    // sized (16, 84) and the horizontal bar at (0, 84) sized (184, 16), and sizes the content
    // (184, 84). A hidden bar counts as zero, and an axis with no bar shown keeps its relative
    // part.
    const gui::Point size = ToPixels(GetSize());
    const bool verticalOn = m_Vertical && (m_Orientations & kVertical) && m_VerticalShown;
    const bool horizontalOn = m_Horizontal && (m_Orientations & kHorizontal) && m_HorizontalShown;
    const gui::Point vertical = verticalOn ? m_Vertical->ToPixels(m_Vertical->GetSize()) : gui::Point{};
    const gui::Point horizontal = horizontalOn ? m_Horizontal->ToPixels(m_Horizontal->GetSize()) : gui::Point{};
    guiCoord content = GetSize();
    if (verticalOn) {
        m_Vertical->SetPosition(Pixels(size.x - vertical.x, 0));
        m_Vertical->SetSize(Pixels(vertical.x, size.y - horizontal.y));
        content.x = static_cast<float>(size.x - vertical.x);
        content.xRelative = 0;
    }
    if (horizontalOn) {
        m_Horizontal->SetPosition(Pixels(0, size.y - horizontal.y));
        m_Horizontal->SetSize(Pixels(size.x - vertical.x, horizontal.y));
        content.y = static_cast<float>(size.y - horizontal.y);
        content.yRelative = 0;
    }
    if (m_Widget && m_Widget->GetSize() != content)
        m_Widget->SetSize(content);
}

void guiScroller::BeginUpdate(gui::UpdateContext& context)
{
    // Without a scrollable nothing needs scrolling: the bars stay hidden and the content whole.
    const int directions = m_Scrollable ? m_Scrollable->GetScrollDirections() : 0;
    const bool vertical = (directions & kVertical) != 0;
    const bool horizontal = (directions & kHorizontal) != 0;
    bool changed = false;
    // A direction that stops needing scrolling hides its bar and scrolls back to 0, so the content
    // is not left offset with no bar to reach it.
    if (vertical != m_VerticalShown || !m_StateKnown) {
        m_VerticalShown = vertical;
        if (m_Vertical) {
            m_Vertical->SetVisible(vertical);
            if (!vertical)
                OnVerticalSlider(0.0f);
        }
        changed = true;
    }
    if (horizontal != m_HorizontalShown || !m_StateKnown) {
        m_HorizontalShown = horizontal;
        if (m_Horizontal) {
            m_Horizontal->SetVisible(horizontal);
            if (!horizontal)
                OnHorizontalSlider(0.0f);
        }
        changed = true;
    }
    m_StateKnown = true;
    if (changed || (m_Widget && m_Widget->IsDirty()))
        Arrange();
    guiDecorator::BeginUpdate(context);
    // Without a scrollable the bars keep their values. With one, each shown bar takes the
    // scrollable's stored position on every update.
    if (!m_Scrollable)
        return;
    if (vertical && m_Vertical)
        m_Vertical->SetValue(m_Scrollable->GetStoredVerticalPosition(), false);
    if (horizontal && m_Horizontal)
        m_Horizontal->SetValue(m_Scrollable->GetStoredHorizontalPosition(), false);
}

void guiScroller::ScrollUp()
{
    if (!m_Scrollable)
        return;
    // The scrollable takes the step and returns its new fraction, and the bar is set to that
    // fraction.
    const float fraction = m_Scrollable->StepUp();
    if (m_Vertical)
        m_Vertical->SetValue(fraction, true);
}

void guiScroller::ScrollDown()
{
    if (!m_Scrollable)
        return;
    const float fraction = m_Scrollable->StepDown();
    if (m_Vertical)
        m_Vertical->SetValue(fraction, true);
}

void guiScroller::ScrollLeft()
{
    if (!m_Scrollable)
        return;
    const float fraction = m_Scrollable->StepLeft();
    if (m_Horizontal)
        m_Horizontal->SetValue(fraction, true);
}

void guiScroller::ScrollRight()
{
    if (!m_Scrollable)
        return;
    const float fraction = m_Scrollable->StepRight();
    if (m_Horizontal)
        m_Horizontal->SetValue(fraction, true);
}

void guiScroller::OnVerticalSlider(float value)
{
    if (!m_Scrollable)
        return;
    // BeginUpdate also calls this with 0 when the vertical direction no longer needs scrolling.
    m_Scrollable->ApplyVerticalPosition(value);
    if (m_Vertical)
        m_Vertical->SetValue(value, true);
}

void guiScroller::OnHorizontalSlider(float value)
{
    if (!m_Scrollable)
        return;
    m_Scrollable->ApplyHorizontalPosition(value);
    if (m_Horizontal)
        m_Horizontal->SetValue(value, true);
}

bool guiScroller::OnKey(const guiMsgKey& key)
{
    // Only special keys scroll, and every key returns true whether it was handled or not.
    if (!key.special)
        return true;
    switch (key.code) {
    case kKeyLeft:
        ScrollLeft();
        break;
    case kKeyUp:
        ScrollUp();
        break;
    case kKeyRight:
        ScrollRight();
        break;
    case kKeyDown:
        ScrollDown();
        break;
    default:
        break;
    }
    return true;
}

void guiScroller::ResolveBars(bool vertical, std::int32_t verticalIndex, bool horizontal, std::int32_t horizontalIndex)
{
    // Each bar is the child the record names, checked against the scroll bar's type record. The
    // state is then re-checked, and the handlers are attached to the bars just found.
    m_Vertical =
        static_cast<guiScrollBar*>(gui::ReferencedOwnChild(*this, vertical, verticalIndex, guiScrollBar::TypeRecord()));
    m_Horizontal = static_cast<guiScrollBar*>(
        gui::ReferencedOwnChild(*this, horizontal, horizontalIndex, guiScrollBar::TypeRecord()));
    // One bar named twice serves the first direction only.
    if (m_Horizontal == m_Vertical)
        m_Horizontal = nullptr;
    m_StateKnown = false;
    ConnectBars();
}

void guiScroller::WriteText(gui::TextWriter& out) const
{
    out.Int("Orientations", m_Orientations);
    // Bars are written as child indices, and an index below zero is written as unset.
    const std::int32_t vertical = gui::SavedChildIndex(*this, m_Vertical);
    const std::int32_t horizontal = gui::SavedChildIndex(*this, m_Horizontal);
    out.UseBoolWords();
    out.ChildRef("Vertical", vertical >= 0, vertical);
    out.ChildRef("Horizontal", horizontal >= 0, horizontal);
    guiDecorator::WriteText(out);
}

void guiScroller::ReadText(gui::TextReader& in)
{
    // The bar references are read before the decorator's fields but resolved after them, once the
    // whole record is read.
    in.Int("Orientations", m_Orientations);
    bool vertical = false, horizontal = false;
    std::int32_t verticalIndex = -1, horizontalIndex = -1;
    in.ChildRef("Vertical", vertical, verticalIndex);
    in.ChildRef("Horizontal", horizontal, horizontalIndex);
    guiDecorator::ReadText(in);
    ResolveBars(vertical, verticalIndex, horizontal, horizontalIndex);
}

void guiScroller::WriteBinary(gui::BinaryWriter& out) const
{
    out.Int(m_Orientations);
    const std::int32_t vertical = gui::SavedChildIndex(*this, m_Vertical);
    const std::int32_t horizontal = gui::SavedChildIndex(*this, m_Horizontal);
    out.ChildRef(vertical >= 0, vertical);
    out.ChildRef(horizontal >= 0, horizontal);
    guiDecorator::WriteBinary(out);
}

void guiScroller::ReadBinary(gui::BinaryReader& in)
{
    in.Int(m_Orientations);
    bool vertical = false, horizontal = false;
    std::int32_t verticalIndex = -1, horizontalIndex = -1;
    in.ChildRef(vertical, verticalIndex);
    in.ChildRef(horizontal, horizontalIndex);
    guiDecorator::ReadBinary(in);
    ResolveBars(vertical, verticalIndex, horizontal, horizontalIndex);
}

bool guiScroller::GetProperties(gui::PropertyList& list) const
{
    list.Add("Orientations", std::to_string(m_Orientations), m_Orientations);
    return guiDecorator::GetProperties(list);
}

bool guiScroller::SetProperties(const gui::PropertyList& list)
{
    std::int32_t orientations = 0;
    if (list.GetInt("Orientations", orientations)) {
        // A readable Orientations value rebuilds the bars from scratch, reconnects them and marks
        // the scroller dirty. Without one nothing changes here.
        m_Orientations = orientations;
        CreateBars();
        ConnectBars();
        SetDirty(true);
    }
    return guiDecorator::SetProperties(list);
}

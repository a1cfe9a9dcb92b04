/*
 * Moves a thumb image along a straight track whose ends, From and To, are resolved against the
 * slider's own pixel size each time they are used. Input never places the thumb itself: a press
 * off the thumb, or a drag's motion, becomes a point, and ReportValueAt turns that point into a
 * 0..1 value for the callback. The callback normally calls SetValue, which centres the thumb on
 * that place and, while dragging, moves the GUI cursor by as much. OnMouseMove then moves the
 * cursor back by the raw motion, so the cursor ends up following the thumb.
 */
#include "gui/widgets/guiSlider.h"

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/ChildReference.h"
#include "render/math/qwVector2.h"

#include <algorithm>
#include <cmath>

namespace {

// The GUI cursor moves with a drag; without a manager (a tool) there is no cursor.
void MoveCursorBy(std::int32_t dx, std::int32_t dy)
{
    if (guiManager* manager = guiManager::GetInstance())
        manager->MoveCursorBy(dx, dy);
}

} // namespace

guiSlider::guiSlider(const guiImageParams& thumb, bool horizontal) : m_Horizontal(horizontal)
{
    m_Thumb = new guiImage(thumb);
    AddChild(m_Thumb);
}

// No thumb is made, so SetValue does nothing and presses go straight to the base until a record or
// the LoadImage property supplies one.
guiSlider::guiSlider(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
}

guiSlider::guiSlider(gui::TextReader& in)
{
    ReadText(in);
}

guiSlider::guiSlider(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiSlider::~guiSlider()
{
    RemoveAllChildren();
}

int guiSlider::RemoveChild(guiGlyph* child)
{
    // Cleared before the base removes the child, so m_Thumb never points at a child the slider no
    // longer holds; SetProperties relies on this when it swaps the image.
    if (child == m_Thumb)
        m_Thumb = nullptr;
    return guiWidget::RemoveChild(child);
}

void guiSlider::SetRange(const guiCoord& from, const guiCoord& to)
{
    m_From = from;
    m_To = to;
}

gui::Point guiSlider::Resolve(const guiCoord& coord) const
{
    const gui::Point size = ToPixels(GetSize());
    // A relative part is a fraction of the slider's pixel size and an absolute part is pixels: for
    // a 200 by 20 slider, x 0.5 relative gives 100 and x 10 absolute gives 10.
    const double x = coord.xRelative ? static_cast<double>(size.x) * coord.x : coord.x;
    const double y = coord.yRelative ? static_cast<double>(size.y) * coord.y : coord.y;
    return {gui::ToPixelInt(x), gui::ToPixelInt(y)};
}

gui::Point guiSlider::GetThumbSize() const
{
    return m_Thumb ? m_Thumb->ToPixels(m_Thumb->GetSize()) : gui::Point{};
}

std::int32_t guiSlider::HalfThumb() const
{
    const gui::Point size = GetThumbSize();
    return (m_Horizontal ? size.x : size.y) / 2;
}

gui::Point guiSlider::ThumbPixels() const
{
    return m_Thumb ? m_Thumb->ToPixels(m_Thumb->GetPosition()) : gui::Point{};
}

void guiSlider::SetValue(float value, bool follow)
{
    if (!m_Thumb)
        return;
    // Values above 1 become 1 and values below 0 become 0, so 1.5 gives 1 and -0.2 gives 0.
    value = value >= 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN too
    const gui::Point from = Resolve(m_From);
    const gui::Point to = Resolve(m_To);
    // Example: From (10, 5), To (110, 5), a value of 0.25 and a thumb 15 wide give a target of
    // (35, 5) and a thumb left edge of 35 - 7 = 28.
    const std::int32_t half = HalfThumb();
    const gui::Point thumb = ThumbPixels();
    // To the nearest pixel: a value taken from a point of the track (a drag's) is a float a hair
    // under the point as often as over it, and a truncated one left the thumb a pixel short at every
    // move, so that a dragged thumb fell behind the cursor until the cursor left it.
    gui::Point target{
        gui::AddPixels(from.x, gui::ToPixelInt(std::round(static_cast<double>(value) * (to.x - from.x)))),
        gui::AddPixels(from.y, gui::ToPixelInt(std::round(static_cast<double>(value) * (to.y - from.y))))};
    // Only the coordinate along the track is clamped; the other keeps the interpolated value.
    if (m_Horizontal) {
        // Between From and To in whichever order they lie: a track may run backwards.
        target.x = std::clamp(target.x, std::min(from.x, to.x), std::max(from.x, to.x));
        // The cursor moves by the distance from the thumb's old centre to its new one: an old left
        // edge of 20 with half 7 gives a centre of 27, so a target of 35 moves it 8 pixels right.
        if (m_Dragging && follow)
            MoveCursorBy(target.x - gui::AddPixels(thumb.x, half), 0);
        // The top-left is the target less half the thumb, so the thumb's centre lands on the track
        // point.
        m_Thumb->SetPosition(
            guiCoord(static_cast<float>(gui::AddPixels(target.x, -half)), static_cast<float>(target.y)));
    } else {
        target.y = std::clamp(target.y, std::min(from.y, to.y), std::max(from.y, to.y));
        if (m_Dragging && follow)
            MoveCursorBy(0, target.y - gui::AddPixels(thumb.y, half));
        m_Thumb->SetPosition(
            guiCoord(static_cast<float>(target.x), static_cast<float>(gui::AddPixels(target.y, -half))));
    }
}

void guiSlider::ReportValueAt(gui::Point point)
{
    const gui::Point from = Resolve(m_From);
    const gui::Point to = Resolve(m_To);
    const gui::Point track{to.x - from.x, to.y - from.y};
    // The coordinate across the track is set to From's, so only the distance along the track
    // counts.
    if (m_Horizontal)
        point.y = from.y;
    else
        point.x = from.x;
    // For a backwards track the unit component is negative, so a point between the ends still
    // gives a positive distance: From x 110, To x 10 and a point at x 60 give (60 - 110) * -1 =
    // 50.
    Vec2 unit(static_cast<float>(track.x), static_cast<float>(track.y));
    unit.Normalize(1e-6f);
    const float along =
        m_Horizontal ? static_cast<float>(point.x - from.x) * unit.x : static_cast<float>(point.y - from.y) * unit.y;
    // A point before From is moved onto From and one past the track's length onto To, which keeps
    // the value within 0..1.
    if (along < 0.0f) {
        if (m_Horizontal)
            point.x = from.x;
        else
            point.y = from.y;
    } else if (static_cast<float>(gui::LengthInt(track)) < along) {
        if (m_Horizontal)
            point.x = to.x;
        else
            point.y = to.y;
    }
    // Example: From x 10, To x 110 and a point at x 35 give 25 / 100 = 0.25.
    const float length = gui::Length(track);
    // A track of no length has only the one value.
    const float value = length > 0.0f ? gui::Distance(from, point) / length : 0.0f;
    // The value only goes to the callback; the thumb moves only if the callback calls SetValue.
    if (m_OnChange)
        m_OnChange(value);
}

bool guiSlider::OnMouseButton(int button, const gui::MouseData& data)
{
    if (m_Thumb) {
        guiWidget* hit = nullptr;
        if (m_Thumb->HitTest(data.position, hit))
            m_Dragging = true;
        else {
            // The press is taken into the slider's frame by subtracting the draw origin plus the
            // slider's own position.
            const gui::Point topLeft = m_DrawOrigin + ToPixels(GetPosition());
            ReportValueAt({data.position.x - topLeft.x, data.position.y - topLeft.y});
        }
    }
    return guiWidget::OnMouseButton(button, data);
}

bool guiSlider::OnMouseMove(const gui::MouseData& data)
{
    Notify(guiWidgetEvent(guiWidgetEvent::EVENT_SLIDER_MOVED, this, ""));
    if (m_Dragging && m_Thumb) {
        const std::int32_t dx = gui::ToPixelInt(data.motion[0]);
        const std::int32_t dy = gui::ToPixelInt(data.motion[1]);
        const std::int32_t half = HalfThumb();
        // The centre moves only along the track; motion across it is dropped here, and
        // ReportValueAt replaces the across coordinate.
        gui::Point centre = ThumbPixels();
        if (m_Horizontal)
            centre.x = gui::AddPixels(gui::AddPixels(centre.x, half), dx);
        else
            centre.y = gui::AddPixels(gui::AddPixels(centre.y, half), dy);
        ReportValueAt(centre);
        // The callback's SetValue brought the cursor along with the thumb.
        MoveCursorBy(-dx, -dy);
    }
    return guiWidget::OnMouseMove(data);
}

bool guiSlider::OnMouseRelease(int, const gui::MouseData&)
{
    // Releasing or leaving ends a drag, and both report the event as handled without calling the
    // base.
    m_Dragging = false;
    return true;
}

bool guiSlider::OnMouseLeave()
{
    m_Dragging = false;
    return true;
}

void guiSlider::WriteText(gui::TextWriter& out) const
{
    out.UseBoolWords();
    out.Bool("Horiz", m_Horizontal);
    out.Coord("From", m_From);
    out.Coord("To", m_To);
    // The thumb is saved as its index among the saved children; a negative index, as when there is
    // no thumb, is written as absent.
    const std::int32_t thumb = gui::SavedChildIndex(*this, m_Thumb);
    out.ChildRef("Thumb", thumb >= 0, thumb);
    guiWidget::WriteText(out);
}

void guiSlider::ReadText(gui::TextReader& in)
{
    in.Bool("Horiz", m_Horizontal);
    in.Coord("From", m_From);
    in.Coord("To", m_To);
    bool present = false;
    std::int32_t index = -1;
    in.ChildRef("Thumb", present, index);
    // The base reads the children, so the thumb reference can only be resolved after it.
    guiWidget::ReadText(in);
    ResolveThumb(present, index);
}

void guiSlider::WriteBinary(gui::BinaryWriter& out) const
{
    // The field order must match ReadBinary, since binary fields carry no names.
    out.Bool(m_Horizontal);
    out.Coord(m_From);
    out.Coord(m_To);
    const std::int32_t thumb = gui::SavedChildIndex(*this, m_Thumb);
    out.ChildRef(thumb >= 0, thumb);
    guiWidget::WriteBinary(out);
}

void guiSlider::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(m_Horizontal);
    in.Coord(m_From);
    in.Coord(m_To);
    bool present = false;
    std::int32_t index = -1;
    in.ChildRef(present, index);
    guiWidget::ReadBinary(in);
    ResolveThumb(present, index);
}

void guiSlider::ResolveThumb(bool present, std::int32_t index)
{
    // Only an image can be dragged as the thumb.
    m_Thumb = static_cast<guiImage*>(gui::ReferencedChild(*this, present, index, guiImage::TypeRecord()));
}

bool guiSlider::GetProperties(gui::PropertyList& list) const
{
    // The image property is offered with an empty name and a .bmp/.tga filter; SetProperties
    // ignores it while it stays empty.
    list.Add("LoadImage", "", gui::ActiveFilename{"", "*.bmp; *.tga"});
    list.Add("To", gui::CoordText(m_To), m_To);
    list.Add("From", gui::CoordText(m_From), m_From);
    list.Add("Horizontal", m_Horizontal ? "true" : "false", m_Horizontal);
    return guiWidget::GetProperties(list);
}

bool guiSlider::SetProperties(const gui::PropertyList& list)
{
    // The list offers an empty name: only a chosen file replaces the thumb.
    std::string file;
    if (list.GetString("LoadImage", file) && !file.empty()) {
        if (m_Thumb)
            RemoveChild(m_Thumb);
        guiImageParams params;
        params._Filename = file;
        m_Thumb = new guiImage(params);
        AddChild(m_Thumb);
        SetDirty(true);
    }
    guiCoord c;
    // To and From are parsed from the property's text; text that does not parse leaves the
    // coordinate unchanged.
    if (const gui::Property* p = list.Find("To"); p && gui::ParseCoordText(p->text, c))
        m_To = c;
    if (const gui::Property* p = list.Find("From"); p && gui::ParseCoordText(p->text, c))
        m_From = c;
    bool flag = false;
    if (list.GetBool("Horizontal", flag))
        m_Horizontal = flag;
    return guiWidget::SetProperties(list);
}

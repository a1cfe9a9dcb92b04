/*
 * Builds and lays out a scroll bar from three children: two arrow buttons and a background
 * decorator wrapping a slider. Build makes fresh parts from default picture names. Arrange places
 * them from the bar's pixel size whenever the bar is dirty, and ApplyHandlers hands the stored
 * callbacks to whichever parts exist. A record stores the orientation and the child indices of the
 * parts. Once the widget's record has brought the children back, ResolveParts finds the parts
 * again by those indices, so the reading constructors do not call Build. guiScrollBarParams reads
 * and writes a size and four picture names in a fixed order.
 */
#include "gui/widgets/guiScrollBar.h"

#include "gui/core/guiProperties.h"
#include "gui/decorators/guiBackground.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/ChildReference.h"
#include "gui/widgets/guiSlider.h"

namespace {

// An arrow held down steps the content this often once the button's delay has passed.
constexpr float kArrowRepeatRate = 0.05f;

guiImageParams Picture(std::string file)
{
    // Only the file name is set; every other image field keeps its default.
    guiImageParams params;
    params._Filename = std::move(file);
    return params;
}

// An arrow button whose Normal picture gives it its size.
guiButton* MakeArrow(const char* name, const std::string& base)
{
    // Example: base "UI_ScrollUpArrow" gives "UI_ScrollUpArrow_N.bmp" for Normal, and the same
    // name with _R and _C for rollover and clicked.
    auto* button = new guiButton(name, guiCoord(0, 0), Picture(base + "_N.bmp"));
    button->SetStateImage(guiButton::kRollover, Picture(base + "_R.bmp"));
    button->SetStateImage(guiButton::kClicked, Picture(base + "_C.bmp"));
    // Keeps the button's own delay and replaces only the rate.
    button->SetRepeat(kArrowRepeatRate, button->GetRepeatDelay());
    return button;
}

gui::Point PixelSize(const guiGlyph* glyph)
{
    // A missing part counts as 0 by 0, so Arrange can still place the others.
    return glyph ? glyph->ToPixels(glyph->GetSize()) : gui::Point{};
}

// A sum of pixel values kept in the int32 range, whatever sizes a file gives.
std::int32_t Sum(std::int32_t a, std::int64_t b, std::int64_t c = 0, std::int64_t d = 0)
{
    // Added in double so that, for example, INT32_MAX plus a positive size does not wrap in
    // integer arithmetic before the conversion.
    return gui::ToPixelInt(static_cast<double>(a) + static_cast<double>(b) + static_cast<double>(c) +
                           static_cast<double>(d));
}

guiCoord Pixels(std::int32_t x, std::int32_t y)
{
    return guiCoord(static_cast<float>(x), static_cast<float>(y));
}

} // namespace

// ---- guiScrollBarParams ----

void guiScrollBarParams::SetNames(std::string less, std::string more, std::string slider, std::string back)
{
    // Stored as given; an empty name still resolves to the prefix and the fixed word through the
    // getters.
    m_Less = std::move(less);
    m_More = std::move(more);
    m_Slider = std::move(slider);
    m_Back = std::move(back);
}

void guiScrollBarParams::WriteText(gui::TextWriter& out) const
{
    // Size first, then the names in less, more, slider, back order, the order ReadText assigns
    // them.
    out.Coord("_Size", _Size);
    for (const std::string& name : {GetLess(), GetMore(), GetSlider(), GetBack()})
        out.Line("_Bitmap", name);
    guiCreateParams::WriteText(out);
}

void guiScrollBarParams::ReadText(gui::TextReader& in)
{
    in.Coord("_Size", _Size);
    // All four lines share one key, so only their order decides which name each line fills.
    in.Line("_Bitmap", m_Less);
    in.Line("_Bitmap", m_More);
    in.Line("_Bitmap", m_Slider);
    in.Line("_Bitmap", m_Back);
    guiCreateParams::ReadText(in);
}

void guiScrollBarParams::WriteBinary(gui::BinaryWriter& out) const
{
    // The same order as the text record, which ReadBinary reads back.
    out.Coord(_Size);
    for (const std::string& name : {GetLess(), GetMore(), GetSlider(), GetBack()})
        out.String(name);
    guiCreateParams::WriteBinary(out);
}

void guiScrollBarParams::ReadBinary(gui::BinaryReader& in)
{
    in.Coord(_Size);
    in.String(m_Less);
    in.String(m_More);
    in.String(m_Slider);
    in.String(m_Back);
    guiCreateParams::ReadBinary(in);
}

// ---- guiScrollBar ----

guiScrollBar::guiScrollBar(std::int32_t orientation, const guiCoord& size) : m_Orientation(orientation)
{
    // The orientation is set in the initializer before Build, which picks the picture names from
    // it.
    SetSize(size);
    Build();
}

guiScrollBar::guiScrollBar(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    Build();
}

guiScrollBar::guiScrollBar(gui::TextReader& in)
{
    // No Build here: the parts come back as children in the record, and ResolveParts finds them.
    ReadText(in);
}

guiScrollBar::guiScrollBar(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiScrollBar::~guiScrollBar()
{
    RemoveAllChildren();
}

int guiScrollBar::RemoveChild(guiGlyph* child)
{
    // A forgotten part is skipped by Arrange, SetVisible and ApplyHandlers; the slider goes with
    // the track that wraps it.
    if (child && child == m_Less)
        m_Less = nullptr;
    if (child && child == m_More)
        m_More = nullptr;
    if (child && child == m_Track) {
        m_Track = nullptr;
        m_Slider = nullptr;
    }
    return guiWidget::RemoveChild(child);
}

void guiScrollBar::Build()
{
    guiScrollBarParams params;
    // Vertical keeps the defaults (the prefix with UpArrow, DownArrow, Slider and Back);
    // horizontal uses LeftArrow, RightArrow, HSlider and HBack instead.
    if (m_Orientation == kHorizontal) {
        const std::string& p = params._Prefix;
        params.SetNames(p + "LeftArrow", p + "RightArrow", p + "HSlider", p + "HBack");
    }
    // RemoveChild also nulls each member pointer before the new parts are assigned.
    for (guiGlyph* part :
         {static_cast<guiGlyph*>(m_Less), static_cast<guiGlyph*>(m_More), static_cast<guiGlyph*>(m_Track)})
        if (part)
            RemoveChild(part);

    // A child added to a bar whose device objects exist gets its own at once.
    m_Less = MakeArrow("Less", params.GetLess());
    AddChild(m_Less);
    m_More = MakeArrow("Down", params.GetMore());
    AddChild(m_More);

    // The second argument is true only for a horizontal bar.
    m_Slider = new guiSlider(Picture(params.GetSlider() + "_N.bmp"), m_Orientation == kHorizontal);
    guiImageParams back = Picture(params.GetBack() + ".bmp");
    // Tiled so the back picture fills a track longer than the image.
    back._Tiling = true;
    m_Track = new guiBackground(m_Slider, back);
    AddChild(m_Track);
    // Handlers set before this rebuild are passed on to the new parts.
    ApplyHandlers();
    // Marked dirty so that the next BeginUpdate or SetValue places the new parts.
    SetDirty(true);
}

void guiScrollBar::Arrange()
{
    // Example, a vertical bar 16 by 200 with 16 by 16 arrows: less at (0,0), more at (0,184), and
    // the track and slider at (0,16) with size 16 by 168.
    const gui::Point bar = ToPixels(GetSize());
    const gui::Point less = PixelSize(m_Less);
    const gui::Point more = PixelSize(m_More);
    const bool across = m_Orientation == kHorizontal;
    if (m_Less)
        m_Less->SetPosition(Pixels(0, 0));
    if (m_More)
        m_More->SetPosition(across ? Pixels(Sum(bar.x, -more.x), Sum(bar.y, -more.y)) : Pixels(0, Sum(bar.y, -more.y)));
    const gui::Point at = across ? gui::Point{less.x, 0} : gui::Point{0, less.y};
    const gui::Point size =
        across ? gui::Point{Sum(bar.x, -less.x, -more.x), bar.y} : gui::Point{bar.x, Sum(bar.y, -less.y, -more.y)};
    // The track follows its slider; moving both at once keeps them in step before the next pass.
    if (m_Track) {
        m_Track->SetPosition(Pixels(at.x, at.y));
        m_Track->SetSize(Pixels(size.x, size.y));
    }
    if (!m_Slider)
        return;
    m_Slider->SetPosition(Pixels(at.x, at.y));
    m_Slider->SetSize(Pixels(size.x, size.y));
    // After the slider has its size, which a thumb sized relative to it depends on.
    const gui::Point thumb = m_Slider->GetThumbSize();
    // The range runs half a thumb in from each end. Example: a bar 200 wide with arrows 16 wide
    // and a thumb 20 wide gives a range from 10 to 200 - 10 - 16 - 16 = 158.
    if (across)
        m_Slider->SetRange(Pixels(thumb.x / 2, 0), Pixels(Sum(bar.x, -(thumb.x / 2), -more.x, -less.x), 0));
    else
        m_Slider->SetRange(Pixels(0, thumb.y / 2), Pixels(0, Sum(bar.y, -(thumb.y / 2), -more.y, -less.y)));
}

void guiScrollBar::BeginUpdate(gui::UpdateContext& context)
{
    // The parts are placed before the widget's own update runs over them.
    if (m_Dirty)
        Arrange();
    guiWidget::BeginUpdate(context);
}

void guiScrollBar::SetVisible(bool visible)
{
    if (m_Less)
        m_Less->SetVisible(visible);
    if (m_More)
        m_More->SetVisible(visible);
    // The track takes its visibility from its slider at every update.
    if (m_Slider)
        m_Slider->SetVisible(visible);
    if (m_Track)
        m_Track->SetVisible(visible);
    guiWidget::SetVisible(visible);
}

void guiScrollBar::ApplyHandlers()
{
    // Any part may be missing after RemoveChild or after a record without it, so each one is
    // checked.
    if (m_Less)
        m_Less->SetClickHandler(m_LessHandler);
    if (m_More)
        m_More->SetClickHandler(m_MoreHandler);
    if (m_Slider)
        m_Slider->SetOnChange(m_SliderHandler);
}

void guiScrollBar::SetLessHandler(guiButton::ClickHandler handler)
{
    // Stored even when no part exists yet, so a later Build or ResolveParts can apply it.
    m_LessHandler = std::move(handler);
    ApplyHandlers();
}

void guiScrollBar::SetMoreHandler(guiButton::ClickHandler handler)
{
    m_MoreHandler = std::move(handler);
    ApplyHandlers();
}

void guiScrollBar::SetSliderHandler(std::function<void(float)> handler)
{
    m_SliderHandler = std::move(handler);
    ApplyHandlers();
}

bool guiScrollBar::SetValue(float fraction, bool follow)
{
    // A bar not yet placed since it changed would put the thumb on its old track.
    if (m_Dirty)
        Arrange();
    if (m_Slider)
        m_Slider->SetValue(fraction, follow);
    return true;
}

void guiScrollBar::ResolveParts(bool less, std::int32_t lessIndex, bool more, std::int32_t moreIndex, bool track,
                                std::int32_t trackIndex)
{
    // Each part is looked up by its flag and child index together with the kind it must be, and
    // the member takes whatever that lookup returns.
    m_Less = static_cast<guiButton*>(gui::ReferencedOwnChild(*this, less, lessIndex, guiButton::TypeRecord()));
    m_More = static_cast<guiButton*>(gui::ReferencedOwnChild(*this, more, moreIndex, guiButton::TypeRecord()));
    m_Track = static_cast<guiDecorator*>(gui::ReferencedOwnChild(*this, track, trackIndex, guiDecorator::TypeRecord()));
    m_Slider = nullptr;
    // Only a track wrapping a slider gives the bar a working slider.
    if (m_Track && m_Track->GetWidget() && gui::IsA(&m_Track->GetWidget()->GetTypeRecord(), &guiSlider::TypeRecord()))
        m_Slider = static_cast<guiSlider*>(m_Track->GetWidget());
    else
        m_Track = nullptr;
    ApplyHandlers();
}

void guiScrollBar::WriteText(gui::TextWriter& out) const
{
    out.Int("Orientation", m_Orientation);
    // An index below 0 writes a false flag for that part.
    const std::int32_t less = gui::SavedChildIndex(*this, m_Less);
    const std::int32_t more = gui::SavedChildIndex(*this, m_More);
    const std::int32_t track = gui::SavedChildIndex(*this, m_Track);
    out.UseBoolWords();
    out.ChildRef("Less", less >= 0, less);
    out.ChildRef("More", more >= 0, more);
    out.ChildRef("Slider", track >= 0, track);
    guiWidget::WriteText(out);
}

void guiScrollBar::ReadText(gui::TextReader& in)
{
    in.Int("Orientation", m_Orientation);
    bool less = false, more = false, track = false;
    // Defaults for a record that lacks these lines: no part, index -1.
    std::int32_t lessIndex = -1, moreIndex = -1, trackIndex = -1;
    in.ChildRef("Less", less, lessIndex);
    in.ChildRef("More", more, moreIndex);
    in.ChildRef("Slider", track, trackIndex);
    guiWidget::ReadText(in);
    // Runs after the widget's record, because the indices refer to children read there.
    ResolveParts(less, lessIndex, more, moreIndex, track, trackIndex);
}

void guiScrollBar::WriteBinary(gui::BinaryWriter& out) const
{
    out.Int(m_Orientation);
    const std::int32_t less = gui::SavedChildIndex(*this, m_Less);
    const std::int32_t more = gui::SavedChildIndex(*this, m_More);
    const std::int32_t track = gui::SavedChildIndex(*this, m_Track);
    out.ChildRef(less >= 0, less);
    out.ChildRef(more >= 0, more);
    out.ChildRef(track >= 0, track);
    guiWidget::WriteBinary(out);
}

void guiScrollBar::ReadBinary(gui::BinaryReader& in)
{
    in.Int(m_Orientation);
    bool less = false, more = false, track = false;
    std::int32_t lessIndex = -1, moreIndex = -1, trackIndex = -1;
    in.ChildRef(less, lessIndex);
    in.ChildRef(more, moreIndex);
    in.ChildRef(track, trackIndex);
    guiWidget::ReadBinary(in);
    ResolveParts(less, lessIndex, more, moreIndex, track, trackIndex);
}

bool guiScrollBar::GetProperties(gui::PropertyList& list) const
{
    // The number is given both as the shown text and as the value.
    list.Add("Orientation", std::to_string(m_Orientation), m_Orientation);
    return guiWidget::GetProperties(list);
}

bool guiScrollBar::SetProperties(const gui::PropertyList& list)
{
    std::int32_t orientation = 0;
    if (list.GetInt("Orientation", orientation)) {
        // Rebuilt even when the value equals the current orientation, which replaces any parts
        // read from a record with default ones.
        m_Orientation = orientation;
        Build();
    }
    return guiWidget::SetProperties(list);
}

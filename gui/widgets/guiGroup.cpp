/*
 * Keeps a group's base position at its anchor while reporting an aligned top-left corner worked
 * out from the anchor, the size and the alignment flags. SetPosition and SetSize lead to
 * ApplyAlignment, which recomputes the corner and marks the group dirty when it moves. BeginUpdate
 * repeats the aspect rule and the alignment for a dirty group before the base update. The records
 * hold the corner, flags and aspect fields ahead of the base widget's fields, and the stream
 * constructors then take the anchor from the position read.
 */
#include "gui/widgets/guiGroup.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiGroup::guiGroup(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
}

guiGroup::guiGroup(gui::TextReader& in)
{
    // The base part of the record sets m_Position, which AfterRead takes as both anchor and
    // corner.
    ReadText(in);
    AfterRead();
}

guiGroup::guiGroup(gui::BinaryReader& in)
{
    ReadBinary(in);
    AfterRead();
}

void guiGroup::AfterRead()
{
    // The record's corner is derived: the first update aligns from the anchor again.
    m_AnchorPos = m_ReportedPos = m_Position;
}

bool guiGroup::HitTest(gui::Point point, guiWidget*& out)
{
    if (!m_Visible || m_Culled)
        return false;
    // Children are tried in list order; the first one that reports a hit wins and fills out.
    for (guiGlyph* child : m_Children)
        if (child->HitTest(point, out))
            return true;
    return false;
}

guiCoord guiGroup::AlignedCorner(std::int32_t flags) const
{
    // The corner is the anchor in pixels minus the offset gui::AlignmentOffset gives for the
    // present pixel size and the flags, so it changes with any of the three.
    const gui::Point offset = gui::AlignmentOffset(ToPixels(GetSize()), flags);
    const gui::Point anchor = ToPixels(m_AnchorPos);
    return guiCoord(static_cast<float>(gui::AddPixels(anchor.x, -offset.x)),
                    static_cast<float>(gui::AddPixels(anchor.y, -offset.y)));
}

void guiGroup::ApplyAlignment(std::int32_t flags)
{
    const guiCoord reported = AlignedCorner(flags);
    // The children's quads hang on the corner: they are laid out again when it moves.
    if (reported != m_ReportedPos) {
        m_ReportedPos = reported;
        SetDirty(true);
    }
    // The base position stays the anchor, and only GetPosition reports the corner; the base setter
    // is called so that this class's override is not entered again.
    guiWidget::SetPosition(m_AnchorPos);
    m_Alignment = flags;
}

void guiGroup::SetPosition(const guiCoord& position)
{
    if (position == m_AnchorPos)
        return;
    m_AnchorPos = position;
    ApplyAlignment(m_Alignment);
}

void guiGroup::SetSize(const guiCoord& size)
{
    guiCoord apply = size;
    // A zero ratio or ASPECT_NONE applies the size as given, and any other unknown setting drops
    // the call. Otherwise the derived side becomes absolute pixels: with height from width, a
    // width of 200 pixels and a ratio of 0.5 give a height of 100.
    if (m_AspectRatio != 0.0f && m_AspectSetting != ASPECT_NONE) {
        const gui::Point pixels = ToPixels(size);
        if (m_AspectSetting == ASPECT_HEIGHT_FROM_WIDTH) {
            apply.y = static_cast<float>(gui::ToPixelInt(static_cast<double>(pixels.x) * m_AspectRatio));
            apply.yRelative = 0;
        } else if (m_AspectSetting == ASPECT_WIDTH_FROM_HEIGHT) {
            apply.x = static_cast<float>(gui::ToPixelInt(static_cast<double>(pixels.y) / m_AspectRatio));
            apply.xRelative = 0;
        } else
            return;
    }
    // Only a changed size realigns, because the corner is worked out from the size.
    if (apply == m_Size)
        return;
    guiWidget::SetSize(apply);
    ApplyAlignment(m_Alignment);
}

void guiGroup::BeginUpdate(gui::UpdateContext& context)
{
    // SetSize realigns only on a change, so ApplyAlignment is also called directly to recompute
    // the corner before the base update.
    if (m_Dirty) {
        SetSize(m_Size);
        ApplyAlignment(m_Alignment);
    }
    guiWidget::BeginUpdate(context);
}

void guiGroup::WriteText(gui::TextWriter& out) const
{
    // Derived from the fields that follow, so a group that was never aligned (hidden ones are not
    // updated) writes the same corner as one that was.
    out.Coord("ReportedPos", AlignedCorner(m_Alignment));
    out.Int("Alignment", m_Alignment);
    out.Int("AspectSetting", m_AspectSetting);
    out.Float("AspectRatio", m_AspectRatio);
    guiWidget::WriteText(out);
}

void guiGroup::ReadText(gui::TextReader& in)
{
    // The fields are read in the order WriteText writes them; the stream constructors then replace
    // this corner in AfterRead.
    in.Coord("ReportedPos", m_ReportedPos);
    in.Int("Alignment", m_Alignment);
    in.Int("AspectSetting", m_AspectSetting);
    in.Float("AspectRatio", m_AspectRatio);
    guiWidget::ReadText(in);
}

void guiGroup::WriteBinary(gui::BinaryWriter& out) const
{
    // Binary fields carry no names, so this order must match ReadBinary field for field.
    out.Coord(AlignedCorner(m_Alignment));
    out.Int(m_Alignment);
    out.Int(m_AspectSetting);
    out.Float(m_AspectRatio);
    guiWidget::WriteBinary(out);
}

void guiGroup::ReadBinary(gui::BinaryReader& in)
{
    in.Coord(m_ReportedPos);
    in.Int(m_Alignment);
    in.Int(m_AspectSetting);
    in.Float(m_AspectRatio);
    guiWidget::ReadBinary(in);
}

bool guiGroup::GetProperties(gui::PropertyList& list) const
{
    list.Add("AspectRatio", gui::TextWriter::FormatFloat(m_AspectRatio), m_AspectRatio);
    gui::ActiveList setting;
    setting.choices = {
        {ASPECT_NONE, "None"}, {ASPECT_HEIGHT_FROM_WIDTH, "Height"}, {ASPECT_WIDTH_FROM_HEIGHT, "Width"}};
    setting.current = m_AspectSetting;
    list.Add("AspectSetting", std::to_string(m_AspectSetting), setting);
    list.Add("Alignment", std::to_string(m_Alignment), gui::ActiveAlign{m_Alignment});
    return guiWidget::GetProperties(list);
}

bool guiGroup::SetProperties(const gui::PropertyList& list)
{
    // Each property prefers a typed value and falls back to its text, starting from the current
    // value. The ratio is handled before the setting, so a list that changes both sees both new
    // values in the second SetSize.
    if (const gui::Property* p = list.Find("AspectRatio")) {
        float ratio = m_AspectRatio;
        if (const auto* typed = std::any_cast<float>(&p->value))
            ratio = *typed;
        else
            gui::ParseFloatText(p->text, ratio);
        m_AspectRatio = ratio;
        SetSize(m_Size);
    }
    if (const gui::Property* p = list.Find("AspectSetting")) {
        std::int32_t setting = m_AspectSetting;
        if (const auto* typed = std::any_cast<gui::ActiveList>(&p->value))
            setting = typed->current;
        else
            list.GetInt("AspectSetting", setting);
        m_AspectSetting = setting;
        SetSize(m_Size);
    }
    if (const gui::Property* p = list.Find("Alignment")) {
        std::int32_t flags = m_Alignment;
        if (const auto* align = std::any_cast<gui::ActiveAlign>(&p->value))
            flags = align->flags;
        else
            list.GetInt("Alignment", flags);
        // ApplyAlignment marks the group dirty only when the corner moves; SetDirty makes the next
        // update align again in any case.
        ApplyAlignment(flags);
        SetDirty(true);
    }
    return guiWidget::SetProperties(list);
}

/*
 * Divides the frame along one axis into two slot children. Arrange, which the slot container calls
 * at every update, gives the master slot its extent and the other slot the remainder, then puts
 * the second slot right after the first. Slots are held by pointer, saved as child indices and
 * resolved only after the base has read the children. Removing a slot child sets its pointer to
 * null, and the other methods skip null slots.
 */
#include "gui/widgets/guiSplitFrame.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/ChildReference.h"
#include "gui/widgets/guiGroup.h"

#include <sstream>

guiSplitFrame::guiSplitFrame(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
    // Only this constructor makes the slots; the record constructors take them from the record.
    CreateSlots();
}

guiSplitFrame::guiSplitFrame(gui::TextReader& in)
{
    ReadText(in);
}

guiSplitFrame::guiSplitFrame(gui::BinaryReader& in)
{
    ReadBinary(in);
}

guiSplitFrame::~guiSplitFrame()
{
    RemoveAllChildren();
}

void guiSplitFrame::CreateSlots()
{
    const char* names[2] = {"Slot0", "Slot1"};
    guiGlyph** slots[2] = {&m_Slot0, &m_Slot1};
    for (int i = 0; i < 2; ++i) {
        // Made with no size; Arrange sizes them at the first update.
        auto* slot = new guiGroup(guiCoord(0, 0), guiCoord(0, 0));
        AddChild(slot);
        slot->SetName(names[i]);
        *slots[i] = slot;
    }
}

guiGlyph* guiSplitFrame::GetSlot(int index) const
{
    // Any index other than 0 or 1 gives null, which makes SetSlot return false.
    return index == 0 ? m_Slot0 : (index == 1 ? m_Slot1 : nullptr);
}

bool guiSplitFrame::SetSlot(int index, guiGlyph* glyph)
{
    guiGlyph* slot = GetSlot(index);
    if (!slot)
        return false;
    // Held while the slot empties, in case it is already the slot's content.
    qwRefPtr<guiGlyph> keep(glyph);
    // Removes from the front until the slot is empty, so all earlier content goes, not just the
    // first child.
    while (slot->GetChildCount() > 0)
        slot->RemoveChild(slot->GetChild(0));
    slot->AddChild(glyph);
    return true;
}

int guiSplitFrame::RemoveChild(guiGlyph* child)
{
    // Both tests run because a record may name the same child for both slots.
    if (child == m_Slot0)
        m_Slot0 = nullptr;
    if (child == m_Slot1)
        m_Slot1 = nullptr;
    return guiSlotContainer::RemoveChild(child);
}

void guiSplitFrame::Arrange()
{
    const gui::Point size = ToPixels(GetSize());
    const std::int32_t extent = m_Horizontal ? size.x : size.y;
    // Example: a width of 300 with 0.5 relative gives a master of 150 and a rest of 150; 400
    // absolute gives a master of 400 and a rest of -100.
    const std::int32_t master = m_MasterSizeRelative ? gui::ToPixelInt(static_cast<double>(m_MasterSize) * extent)
                                                     : gui::ToPixelInt(m_MasterSize);
    const std::int32_t rest = gui::AddPixels(extent, -master);
    // With m_Master at 0, Slot0 is the master; any other value makes Slot1 the master and gives
    // Slot0 the rest: a master of 100 pixels in 300 gives first 200 and second 100.
    const std::int32_t first = m_Master == 0 ? master : rest;
    const std::int32_t second = gui::AddPixels(extent, -first);
    // Across the split both slots keep the frame's own size value, so they span it.
    const auto along = [&](std::int32_t pixels) {
        guiCoord c = m_Size;
        if (m_Horizontal) {
            // Along the split the extent is always absolute pixels, whatever the frame's own flag
            // is.
            c.x = static_cast<float>(pixels);
            c.xRelative = 0;
        } else {
            c.y = static_cast<float>(pixels);
            c.yRelative = 0;
        }
        return c;
    };
    // Slot0's position is left as it is; CreateSlots puts it at the origin.
    if (m_Slot0)
        m_Slot0->SetSize(along(first));
    if (m_Slot1) {
        const auto at = static_cast<float>(first);
        // Slot1 starts where Slot0 ends, first pixels along the split.
        m_Slot1->SetPosition(m_Horizontal ? guiCoord(at, 0.0f) : guiCoord(0.0f, at));
        m_Slot1->SetSize(along(second));
    }
}

void guiSplitFrame::WriteText(gui::TextWriter& out) const
{
    out.Bool("Horizontal", m_Horizontal);
    out.Int("Master", m_Master);
    // The value and the relative flag share one line, separated by a space, and are read back in
    // that order.
    out.Line("MasterSize", gui::TextWriter::FormatFloat(m_MasterSize) + ' ' + std::to_string(m_MasterSizeRelative));
    const std::int32_t slot0 = gui::SavedChildIndex(*this, m_Slot0);
    const std::int32_t slot1 = gui::SavedChildIndex(*this, m_Slot1);
    out.ChildRef("Slot0", slot0 >= 0, slot0);
    out.ChildRef("Slot1", slot1 >= 0, slot1);
    guiSlotContainer::WriteText(out);
}

void guiSplitFrame::ReadText(gui::TextReader& in)
{
    in.Bool("Horizontal", m_Horizontal);
    in.Int("Master", m_Master);
    float value = m_MasterSize;
    std::int32_t relative = m_MasterSizeRelative;
    // All three parts must read, or both fields keep their current values.
    if (in.Key("MasterSize") && in.ReadFloat(value) && in.ReadInt(relative))
        SetMasterSize(value, relative);
    bool set0 = false, set1 = false;
    std::int32_t index0 = -1, index1 = -1;
    in.ChildRef("Slot0", set0, index0);
    in.ChildRef("Slot1", set1, index1);
    // The base reads the children, so the slot references are resolved after it.
    guiSlotContainer::ReadText(in);
    ResolveSlots(set0, index0, set1, index1);
}

void guiSplitFrame::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(m_Horizontal);
    out.Int(m_Master);
    // The binary field order must match ReadBinary.
    out.Float(m_MasterSize);
    out.Int(m_MasterSizeRelative);
    const std::int32_t slot0 = gui::SavedChildIndex(*this, m_Slot0);
    const std::int32_t slot1 = gui::SavedChildIndex(*this, m_Slot1);
    out.ChildRef(slot0 >= 0, slot0);
    out.ChildRef(slot1 >= 0, slot1);
    guiSlotContainer::WriteBinary(out);
}

void guiSplitFrame::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(m_Horizontal);
    in.Int(m_Master);
    in.Float(m_MasterSize);
    in.Int(m_MasterSizeRelative);
    bool set0 = false, set1 = false;
    std::int32_t index0 = -1, index1 = -1;
    in.ChildRef(set0, index0);
    in.ChildRef(set1, index1);
    guiSlotContainer::ReadBinary(in);
    ResolveSlots(set0, index0, set1, index1);
}

void guiSplitFrame::ResolveSlots(bool set0, std::int32_t index0, bool set1, std::int32_t index1)
{
    // Any kind of glyph is accepted as a slot.
    m_Slot0 = gui::ReferencedChild(*this, set0, index0, guiGlyph::TypeRecord());
    m_Slot1 = gui::ReferencedChild(*this, set1, index1, guiGlyph::TypeRecord());
}

bool guiSplitFrame::GetProperties(gui::PropertyList& list) const
{
    list.Add("MasterSize", gui::TextWriter::FormatFloat(m_MasterSize) + ' ' + std::to_string(m_MasterSizeRelative),
             m_MasterSize);
    list.Add("Master", std::to_string(m_Master), m_Master);
    list.Add("Horiz", m_Horizontal ? "true" : "false", m_Horizontal);
    return guiSlotContainer::GetProperties(list);
}

bool guiSplitFrame::SetProperties(const gui::PropertyList& list)
{
    if (const gui::Property* p = list.Find("MasterSize")) {
        // "value flag"; a lone value keeps the flag.
        std::istringstream in(p->text);
        float value = 0.0f;
        std::int32_t relative = m_MasterSizeRelative;
        // Example: "0.25" keeps the current flag, while "120 0" sets 120 pixels; text without a
        // leading number changes nothing.
        if (in >> value) {
            in >> relative;
            SetMasterSize(value, relative);
        }
    }
    std::int32_t master = 0;
    // Any integer is taken; Arrange treats every value but 0 as making Slot1 the master.
    if (list.GetInt("Master", master))
        m_Master = master;
    bool flag = false;
    if (list.GetBool("Horiz", flag))
        m_Horizontal = flag;
    return guiSlotContainer::SetProperties(list);
}

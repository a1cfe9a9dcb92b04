/*
 * Keeps the group's list of check boxes in step with its children and lets only one of them be
 * chosen. AddChild and RemoveChild add or drop a box in m_Options and set or clear a click handler
 * that leads to OptionChanged. OptionChanged unchecks the other boxes, or checks again a box that
 * was clicked off, and may then raise EVENT_VALUE_CHANGED with the box's Name. A record stores
 * only the chosen Name. The readers put it in m_StoredSelection, the boxes come back among the
 * widget's children, and the reading constructors then apply the name through SetSelection.
 */
#include "gui/widgets/guiOptionGroup.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/guiCheckBox.h"

#include <algorithm>

namespace {

// Null when the glyph is not a check box, so AddChild treats it as a plain child.
guiCheckBox* AsCheckBox(guiGlyph* glyph)
{
    return static_cast<guiCheckBox*>(gui::DynamicCast(glyph, guiCheckBox::TypeRecord()));
}

} // namespace

guiOptionGroup::guiOptionGroup(const guiCoord& position, const guiCoord& size)
{
    SetPosition(position);
    SetSize(size);
}

guiOptionGroup::guiOptionGroup(gui::TextReader& in)
{
    ReadText(in);
    // Runs after ReadText so the boxes read as children are already in m_Options; it raises the
    // event only when the stored name is not that of the box AddChild checked first.
    SetSelection(m_StoredSelection, true);
}

guiOptionGroup::guiOptionGroup(gui::BinaryReader& in)
{
    ReadBinary(in);
    SetSelection(m_StoredSelection, true);
}

guiOptionGroup::~guiOptionGroup()
{
    // A box that outlives the group (counted elsewhere) must not call back into it.
    for (guiCheckBox* box : m_Options)
        box->SetClickHandler({});
    m_Options.clear();
    RemoveAllChildren();
}

void guiOptionGroup::AddChild(guiGlyph* child, guiWindow* window)
{
    if (guiCheckBox* box = AsCheckBox(child)) {
        // Example: the first box added sees an empty list and is checked, the second sees one
        // entry and is unchecked, so a group built this way starts with one choice.
        box->SetChecked(m_Options.empty(), true);
        // The handler captures this, which is why the destructor and RemoveChild clear it.
        box->SetClickHandler([this, box](int) { OptionChanged(box, true); });
        m_Options.push_back(box);
    }
    guiWidget::AddChild(child, window);
}

int guiOptionGroup::RemoveChild(guiGlyph* child)
{
    // Compares pointers, so a child that is not a listed box goes straight to the widget's
    // removal.
    const auto it = std::find(m_Options.begin(), m_Options.end(), child);
    if (it != m_Options.end()) {
        (*it)->SetClickHandler({});
        m_Options.erase(it);
    }
    return guiWidget::RemoveChild(child);
}

std::string guiOptionGroup::GetSelection() const
{
    for (const guiCheckBox* box : m_Options)
        if (box->IsChecked())
            return box->GetName();
    return {};
}

void guiOptionGroup::SetSelection(const std::string& name, bool notify)
{
    for (guiCheckBox* box : m_Options) {
        if (box->GetName() != name || box->GetState() == guiButton::kDisabled)
            continue;
        // Taken before the box is checked, because afterwards the first checked box could already
        // carry the name and hide the change.
        const bool changed = GetSelection() != name;
        box->SetChecked(true, true);
        // Notify is false when the name was already chosen, so choosing it again stays silent
        // unless AlwaysNotify is set.
        OptionChanged(box, notify && changed);
        return;
    }
}

void guiOptionGroup::OptionChanged(guiCheckBox* box, bool notify)
{
    // Unchecked here means the chosen box was clicked off.
    const bool chosen = box->IsChecked();
    if (chosen) {
        // By index: a box's event handler may change the group.
        for (std::size_t i = 0; i < m_Options.size(); ++i)
            if (guiCheckBox* other = m_Options[i]; other != box && other->IsChecked())
                other->SetChecked(false, true);
    } else {
        // The chosen box was clicked again: it stays chosen unless another is.
        const bool another = std::any_of(m_Options.begin(), m_Options.end(),
                                         [box](const guiCheckBox* o) { return o != box && o->IsChecked(); });
        if (!another)
            box->SetChecked(true, true);
    }
    // With AlwaysNotify, even a click that only checked the chosen box again is reported;
    // otherwise only a newly chosen box, and only when notify is set.
    if (m_AlwaysNotify || (chosen && notify))
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_VALUE_CHANGED, this, box->GetName()));
}

void guiOptionGroup::WriteText(gui::TextWriter& out) const
{
    out.Line("Selection", GetSelection());
    guiWidget::WriteText(out);
}

void guiOptionGroup::ReadText(gui::TextReader& in)
{
    // Only stored here: the boxes arrive with the widget's record below, so SetSelection could not
    // find them yet.
    in.Line("Selection", m_StoredSelection);
    guiWidget::ReadText(in);
}

void guiOptionGroup::WriteBinary(gui::BinaryWriter& out) const
{
    out.String(GetSelection());
    guiWidget::WriteBinary(out);
}

void guiOptionGroup::ReadBinary(gui::BinaryReader& in)
{
    in.String(m_StoredSelection);
    guiWidget::ReadBinary(in);
}

bool guiOptionGroup::GetProperties(gui::PropertyList& list) const
{
    const std::string selection = GetSelection();
    list.Add("Selection", selection, selection);
    return guiWidget::GetProperties(list);
}

bool guiOptionGroup::SetProperties(const gui::PropertyList& list)
{
    std::string selection;
    // A name that matches no enabled box leaves the choice as it was.
    if (list.GetString("Selection", selection))
        SetSelection(selection, true);
    return guiWidget::SetProperties(list);
}

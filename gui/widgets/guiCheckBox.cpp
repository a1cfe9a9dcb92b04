/*
 * A button whose press is its checked state. A first-button press toggles it, shows Clicked or
 * Normal, sends value-changed and calls the click handler with 1 or 0. Records save the checked
 * flag ahead of the button's fields.
 */
#include "gui/widgets/guiCheckBox.h"

#include "gui/core/guiProperties.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

guiCheckBox::guiCheckBox(const guiCoord& position, const guiCoord& size) : guiButton(position, size) {}

guiCheckBox::guiCheckBox(gui::TextReader& in)
{
    ReadText(in);
    // The flag is applied after reading because the button's read ends by showing Normal; applying
    // it here shows Clicked for a checked box.
    SetChecked(m_StoredChecked, true);
}

guiCheckBox::guiCheckBox(gui::BinaryReader& in)
{
    ReadBinary(in);
    SetChecked(m_StoredChecked, true);
}

void guiCheckBox::WriteText(gui::TextWriter& out) const
{
    out.UseBoolWords();
    out.Bool("Checked", IsChecked());
    guiButton::WriteText(out);
}

void guiCheckBox::ReadText(gui::TextReader& in)
{
    in.Bool("Checked", m_StoredChecked);
    guiButton::ReadText(in);
}

void guiCheckBox::WriteBinary(gui::BinaryWriter& out) const
{
    out.Bool(IsChecked());
    guiButton::WriteBinary(out);
}

void guiCheckBox::ReadBinary(gui::BinaryReader& in)
{
    in.Bool(m_StoredChecked);
    guiButton::ReadBinary(in);
}

bool guiCheckBox::GetProperties(gui::PropertyList& list) const
{
    list.Add("Checked", IsChecked() ? "true" : "false", IsChecked());
    return guiButton::GetProperties(list);
}

bool guiCheckBox::SetProperties(const gui::PropertyList& list)
{
    bool checked = false;
    if (list.GetBool("Checked", checked))
        SetChecked(checked, true);
    return guiButton::SetProperties(list);
}

void guiCheckBox::SetChecked(bool checked, bool notify)
{
    m_Pressed = checked;
    SetState(checked ? kClicked : kNormal);
    if (notify)
        Notify(guiWidgetEvent(guiWidgetEvent::EVENT_VALUE_CHANGED, this, m_Name));
}

bool guiCheckBox::OnMouseButton(int button, const gui::MouseData& data)
{
    if (m_State == kDisabled || button != 0)
        return guiWidget::OnMouseButton(button, data);
    SetChecked(!IsChecked(), true);
    PlayClick();
    // The handler gets 1 for checked and 0 for unchecked, after the event SetChecked has sent.
    Click(IsChecked() ? 1 : 0);
    return true;
}

bool guiCheckBox::OnMouseEnter()
{
    // A checked box keeps its Clicked picture under the pointer. Hover is recorded even on a
    // Disabled box.
    if (m_State != kDisabled && !IsChecked())
        SetState(kRollover);
    m_MouseOver = true;
    return true;
}

bool guiCheckBox::OnMouseLeave()
{
    if (m_State != kDisabled && !IsChecked())
        SetChecked(false, true);
    m_MouseOver = false;
    return true;
}

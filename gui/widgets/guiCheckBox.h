#pragma once
// A button that stays down: each click toggles its checked state, which it shows with the Clicked
// picture and reports with the value-changed event. The checked state is the button's press, which
// a release never clears. Screens use them for switches; option groups make radio choices of them.

#include "gui/widgets/guiButton.h"

class guiCheckBox : public guiButton
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::CheckBox(); }

    // The button's grey pictures; unchecked.
    guiCheckBox(const guiCoord& position, const guiCoord& size);
    // The stored state is applied with notification, so a box read from a layout reports it once.
    explicit guiCheckBox(gui::TextReader& in);
    explicit guiCheckBox(gui::BinaryReader& in);

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // "Checked", then the button's record.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // The first button toggles (sound, then the click handler with the new state); a Disabled box
    // and other buttons take the widget's way.
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    bool OnMouseRelease(int button, const gui::MouseData& data) override { return true; }
    bool OnMouseEnter() override;
    // An unchecked box reports itself unchanged when the pointer leaves.
    bool OnMouseLeave() override;

    // Shows Clicked or Normal; with notify, the value-changed event with the box's Name. Works on
    // a Disabled box too. The click handler is not called.
    void SetChecked(bool checked, bool notify);
    bool IsChecked() const { return m_Pressed; }

private:
    bool m_StoredChecked = false; // as read, until the constructor applies it
};

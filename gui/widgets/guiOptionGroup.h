#pragma once
// Turns the check boxes among its children into radio choices: one is always chosen, choosing
// another unchecks the rest, and the group reports the Name of the chosen box. The group lists its
// boxes uncounted; they belong to the tree and leave the list when removed.

#include "gui/core/guiWidget.h"

#include <vector>

class guiCheckBox;

class guiOptionGroup : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::OptionGroup(); }

    guiOptionGroup(const guiCoord& position, const guiCoord& size);
    // The boxes join as they are read; then the stored selection is chosen, notifying.
    explicit guiOptionGroup(gui::TextReader& in);
    explicit guiOptionGroup(gui::BinaryReader& in);
    ~guiOptionGroup() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // A check box joins the options first: the first one starts checked, later ones unchecked.
    void AddChild(guiGlyph* child, guiWindow* window = nullptr) override;
    int RemoveChild(guiGlyph* child) override;

    // "Selection", then the widget's record with the boxes among the children. AlwaysNotify is
    // not stored.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // The Name of the first checked box, "" when none is.
    std::string GetSelection() const;
    // Chooses the first box of that Name that is not Disabled; the group reports it only when
    // notify is set and the choice changed (or always with AlwaysNotify). No such box: nothing.
    void SetSelection(const std::string& name, bool notify);
    void SetAlwaysNotify(bool always) { m_AlwaysNotify = always; }
    bool GetAlwaysNotify() const { return m_AlwaysNotify; }
    const std::vector<guiCheckBox*>& GetOptions() const { return m_Options; }

private:
    // After a box changed (a click on it, or SetSelection): keeps exactly one box chosen and
    // reports the choice.
    void OptionChanged(guiCheckBox* box, bool notify);

    std::vector<guiCheckBox*> m_Options; // children, not counted again
    bool m_AlwaysNotify = false;
    std::string m_StoredSelection; // as read, until the constructor applies it
};

#pragma once
// A closed choice field: a text box showing the chosen item, an arrow button beside it and, below,
// a list that opens when the button or the field is clicked and closes when an item is picked or
// the field loses the focus. A pick raises the value-changed event with the item's text and data.
// The difficulty choosers and the choices of the options and help screens are drop-downs. Its
// parts are its children; a drop-down read from a file finds them by the record's index and IDs,
// and one that lacks any of them does nothing at all.

#include "gui/core/guiWidget.h"

#include <any>
#include <string>

class guiButton;
class guiListBox;
class guiTextBox;

class guiDropDown : public guiWidget
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::DropDown(); }

    // The IDs of the parts built in code, by which a record finds them again.
    static constexpr std::int32_t kListId = 10;
    static constexpr std::int32_t kTextId = 11;

    // Builds the button, the text box and the closed pop-up; they are placed at the first update.
    guiDropDown(const guiCoord& position, const guiCoord& size);
    // A drop-down from a file keeps the places its parts have there.
    explicit guiDropDown(gui::TextReader& in);
    explicit guiDropDown(gui::BinaryReader& in);
    ~guiDropDown() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Forgets a part when it is the child removed.
    int RemoveChild(guiGlyph* child) override;

    // "DownButton" and "DecoratedList" (child indexes), "List" and "Text" (IDs) and "Items", then
    // the widget's.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;

    // Places the parts once, then the widget's, then lifts the pop-up ten layers above the field.
    // First it names an arrow picture that is missing (once for each file); an arrow button or a
    // field left without a size (no picture, or a file written without one) gets a small square
    // arrow and the parts are placed as for a drop-down built in code, so the choice still shows.
    void BeginUpdate(gui::UpdateContext& context) override;
    // Losing the focus closes the list.
    void OnFocusLost() override;
    // The first button toggles the list and is taken; the others are neither taken nor passed on.
    bool OnMouseButton(int button, const gui::MouseData& data) override;
    // Down arrow with the control-key flag and Shift toggles the list; other keys go on.
    bool OnKey(const guiMsgKey& key) override;

    // The list open or closed: toggled, or set to value.
    void SetOpen(bool toggle, bool value);
    // The shown text emptied and the list cleared (columns as the list's own Clear takes it).
    void Clear(bool columns);
    // The list's new item; the field shows the list's selected text (the first item added).
    void AddItem(const std::string& text, std::any data = {});
    // The selected item's text, "" without one.
    std::string GetText() const;
    // Selects the item of that text and shows it, without an event; "" clears both. False when no
    // item has the text.
    bool Select(const std::string& text);

    bool IsOpen() const { return m_Open; }
    bool IsLaidOut() const { return m_LaidOut; }
    std::int32_t GetItems() const { return m_Items; }
    guiButton* GetDownButton() const { return m_DownButton; }
    guiTextBox* GetTextBox() const { return m_Text; }
    guiWidget* GetDecoratedList() const { return m_DecoratedList; }
    guiListBox* GetList() const { return m_List; }

private:
    // Every part an operation uses is there.
    bool IsWhole() const { return m_List && m_Text && m_DecoratedList; }
    void ConnectButton();
    void ConnectList();
    bool OnListPick();
    // Names a missing arrow picture; a sizeless button gets the default square (see BeginUpdate).
    void MendArrow();
    // A descendant (not this drop-down) with the ID, or null.
    guiGlyph* FindPart(std::int32_t id) const;
    void ResolveParts(std::int32_t button, std::int32_t decorated, std::int32_t list, std::int32_t text);

    guiButton* m_DownButton = nullptr;    // a child
    guiTextBox* m_Text = nullptr;         // a child
    guiWidget* m_DecoratedList = nullptr; // a child: the scroller around the background around the list
    guiListBox* m_List = nullptr;         // inside the pop-up
    bool m_Open = false;
    std::int32_t m_Items = 0;
    bool m_LaidOut = false;
    bool m_Mended = false; // the arrow and the field were looked at once
};

#pragma once
// A grid of text items, one per row in column 0, each with a data value: the player list, the
// option and help lists and the drop-down's pop-up. New items take the list's text colour and
// font; the arrow keys report the newly selected item.

#include "gui/core/guiCreateParams.h"
#include "gui/widgets/guiGrid.h"

#include <any>
#include <string>

class guiText;

class guiListBox : public guiGrid
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::ListBox(); }
    static constexpr std::int32_t kDefaultItemCapacity = 32;

    // One empty row 18 high and one column as wide as the list.
    guiListBox(const guiCoord& position, const guiCoord& size);
    explicit guiListBox(gui::TextReader& in);
    explicit guiListBox(gui::BinaryReader& in);
    ~guiListBox() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }

    // "ForeColor" and the item text parameters, then the grid's record.
    void WriteText(gui::TextWriter& out) const override;
    void ReadText(gui::TextReader& in) override;
    void WriteBinary(gui::BinaryWriter& out) const override;
    void ReadBinary(gui::BinaryReader& in) override;
    bool GetProperties(gui::PropertyList& list) const override;
    bool SetProperties(const gui::PropertyList& list) override;

    // The grid's arrow keys, raising the selection event.
    bool OnKey(const guiMsgKey& key) override;
    // Keeps the columns whatever is asked.
    void Clear(bool columns) override;

    // The new item's index; the first item is selected silently. -1, with nothing added, when its
    // row cannot be made (rows removed past the items directly).
    std::int32_t AddItem(const std::string& text, std::any data = {});
    // False, with nothing changed, for an index that names no item.
    bool RemoveItem(std::int32_t index);
    // A text cell gets the text, an empty one a new item text; other kinds are left alone.
    void SetItemText(std::int32_t row, std::int32_t column, const std::string& text);
    std::string GetItemText(std::int32_t row, std::int32_t column) const;
    std::string GetSelectedText() const;
    void SetItemColor(std::int32_t row, std::int32_t column, const qwColor& color);
    // 0 without a selection (screens rely on it).
    std::int32_t GetSelectedIndex() const { return HasSelection() ? GetSelection().y : 0; }
    // An empty text clears the selection; otherwise the first item of exactly that text.
    bool SelectItemByText(const std::string& text);
    std::int32_t GetItemCount() const { return m_ItemCount; }
    // For item texts made from now on.
    void SetItemCapacity(std::int32_t capacity) { m_ItemCapacity = capacity; }
    std::int32_t GetItemCapacity() const { return m_ItemCapacity; }
    const qwColor& GetForeColor() const { return m_ForeColor; }
    void SetForeColor(const qwColor& color) { m_ForeColor = color; }
    const guiTextParams& GetItemParams() const { return m_ItemParams; }
    void SetItemParams(const guiTextParams& params) { m_ItemParams = params; }

private:
    // A new item text (count 0) with its device objects and the item capacity.
    guiText* NewItemText(const std::string& text) const;
    guiText* TextAt(std::int32_t row, std::int32_t column) const;

    std::int32_t m_ItemCount = 0;
    std::int32_t m_ItemCapacity = kDefaultItemCapacity;
    qwColor m_ForeColor;
    guiTextParams m_ItemParams;
};

#pragma once
// A grid that shows a hierarchy: one item per row, indented by depth, with an expand or collapse
// icon on items that have children; a double click on the selected item folds its children away
// (their rows 0 high, their glyphs hidden) or unfolds them. It is registered and loadable, though
// no screen uses one. Items are owned by the tree view. Each item's cell glyph, which the grid
// places in the cell every frame, holds its row glyph, which stays where the tree put it.

#include "gui/core/guiCreateParams.h"
#include "gui/widgets/guiGrid.h"
#include "services/base/IRefCountable.h"

#include <any>
#include <map>
#include <memory>
#include <vector>

class guiTreeView : public guiGrid
{
public:
    static const qwTypeRecord& TypeRecord() { return gui::kinds::TreeView(); }
    static constexpr std::int32_t kSpacerIcon = 1000;
    static constexpr std::int32_t kExpandedIcon = 1001;
    static constexpr std::int32_t kCollapsedIcon = 1002;
    static constexpr std::int32_t kShownRowHeight = 18;

    struct Item
    {
        virtual ~Item() = default;
        std::int32_t Depth = 0; // the row content is indented by Depth x 10 - 10 pixels
        std::int32_t Row = 0;
        Item* Parent = nullptr;
        std::any Data; // the item's own value; the grid cell's data is the item itself
        bool Expanded = true;
        std::int32_t ChildCount = 0;
        std::vector<Item*> Children; // in row order; owned by the tree view's list
        std::int32_t IconKey = 0;    // a further icon, shown when the table has it
        guiTextParams Text;
        guiGlyph* CellGlyph = nullptr; // the grid's child; hidden with the row
        qwRefPtr<guiGlyph> ExtraGlyph; // added to the row after the label
        guiGlyph* RowGlyph = nullptr;  // holds the icons and the label; the cell glyph's child
    };

    // One empty row 18 high, one column as wide as the tree, the icon table and the fold handler.
    guiTreeView(const guiCoord& position, const guiCoord& size);
    // Read as a plain grid: no icons and no fold handler.
    explicit guiTreeView(gui::TextReader& in);
    explicit guiTreeView(gui::BinaryReader& in);
    ~guiTreeView() override;

    const qwTypeRecord& GetTypeRecord() const override { return TypeRecord(); }
    // Keeps the columns whatever is asked; every item goes.
    void Clear(bool columns) override;

    // A new item under parent (the root for none), with the item as the cell's data: a top-level
    // item in the next row, the first empty row or a new one; a child in a new row after its
    // parent's last descendant, so the rows keep the hierarchy's order whenever items are added.
    // It shows exactly when every ancestor is expanded. Its parent's row is rebuilt when its icon
    // changes. Null when its row cannot be made.
    Item* AddItem(Item* parent, const guiTextParams& text, std::any data = {});
    // The row glyph again: icon by ChildCount and Expanded, the IconKey icon, the label, the extra
    // glyph.
    void RebuildRow(Item& item);
    // Shows or hides the rows of the parent's descendants; a collapsed child keeps its own hidden.
    // The grid is laid out again once, at the end.
    void SetChildrenVisible(Item& parent, bool show);

    std::int32_t GetItemCount() const { return m_ItemCount; }
    Item& GetRoot() { return m_Root; }
    const std::vector<std::unique_ptr<Item>>& GetItems() const { return m_Items; }
    std::map<std::int32_t, guiImageParams>& GetIcons() { return m_Icons; }
    const guiTextParams& GetItemParams() const { return m_ItemParams; }

private:
    void ShowDescendants(Item& parent, bool show);
    // The selected row's item folds or unfolds; a row whose data is no item of this tree is left.
    bool OnDoubleClick();

    std::int32_t m_ItemCount = 0;
    Item m_Root;
    std::vector<std::unique_ptr<Item>> m_Items;
    std::map<std::int32_t, guiImageParams> m_Icons;
    guiTextParams m_ItemParams;
};

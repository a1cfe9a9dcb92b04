/*
 * Builds a tree view on a one-column grid. AddItem gives each item a row in the hierarchy's order,
 * shifting later rows down when a child goes in mid-list. Each grid cell holds a cell glyph, which
 * holds a row glyph, and RebuildRow refills that row glyph. A double click reads the selected item
 * from the cell data and flips it open or shut. ShowDescendants then sets each row's visibility
 * and a height of 0 or 18 before one Relayout. All items are owned by m_Items; Parent and Children
 * are plain pointers into it.
 */
#include "gui/widgets/guiTreeView.h"

#include "gui/drawing/guiText.h"

#include <algorithm>

namespace {

// A square 9-pixel icon; the spacer's alpha of 0 keeps it unseen.
guiImageParams Icon(const char* file, float alpha)
{
    guiImageParams params;
    params._Filename = file;
    params._Size = guiCoord(9, 9);
    params._ForeColor = qwColor(1.0f, 1.0f, 1.0f, alpha);
    return params;
}

} // namespace

guiTreeView::guiTreeView(const guiCoord& position, const guiCoord& size) : guiGrid(ListParams())
{
    SetPosition(position);
    SetSize(size);
    // The single column takes the tree's full width in pixels.
    const std::int32_t width[] = {ToPixels(GetSize()).x};
    Reset(1, kShownRowHeight, 1, width);
    m_Icons[kSpacerIcon] = Icon("", 0.0f);
    m_Icons[kExpandedIcon] = Icon("Icon_Minus.tga", 1.0f);
    m_Icons[kCollapsedIcon] = Icon("Icon_Plus.tga", 1.0f);
    AddEventHandler(guiWidgetEvent::EVENT_DOUBLE_CLICK, [this](const guiWidgetEvent&) { return OnDoubleClick(); });
}

guiTreeView::guiTreeView(gui::TextReader& in) : guiGrid(FromStream{})
{
    ReadText(in);
}

guiTreeView::guiTreeView(gui::BinaryReader& in) : guiGrid(FromStream{})
{
    ReadBinary(in);
}

guiTreeView::~guiTreeView()
{
    m_Items.clear();
}

void guiTreeView::Clear(bool)
{
    // Columns are always kept, whatever the caller passes.
    guiGrid::Clear(false);
    m_Items.clear();
    m_ItemCount = 0;
    m_Root.ChildCount = 0;
    m_Root.Children.clear();
}

guiTreeView::Item* guiTreeView::AddItem(Item* parent, const guiTextParams& text, std::any data)
{
    // Following last children downward reaches the owner's last descendant, which the new row must
    // follow.
    Item* owner = parent ? parent : &m_Root;
    Item* last = owner;
    while (!last->Children.empty())
        last = last->Children.back();
    // A top-level item takes the next row as it always did; a child's row is made for it.
    const std::int32_t row = last == &m_Root ? m_ItemCount : last->Row + 1;
    // Example: A is in row 0, its child B in row 1 and top-level C in row 2. A second child of A
    // gets row 2, a grid row is inserted there, and C moves to row 3.
    if (row < m_ItemCount) {
        if (!InsertRow(row))
            return nullptr;
        for (const std::unique_ptr<Item>& item : m_Items)
            if (item->Row >= row)
                ++item->Row;
    }
    // The item starts hidden when any ancestor below the root is collapsed.
    bool visible = true;
    for (const Item* a = owner; a && a != &m_Root; a = a->Parent)
        visible = visible && a->Expanded;
    // The grid places and sizes its cell glyph every frame; the row glyph inside it keeps the
    // indent and the label's baseline offset that RebuildRow gives it.
    const qwRefPtr<guiGlyph> cell(new guiGlyph());
    SetCell(row, 0, cell.Get());
    // The grid may refuse the cell; no item is then made.
    if (GetCell(row, 0) != cell.Get())
        return nullptr;
    auto* rowGlyph = new guiGlyph();
    cell->AddChild(rowGlyph);
    auto item = std::make_unique<Item>();
    item->Parent = owner;
    item->Depth = owner->Depth + 1;
    item->Row = row;
    item->Data = std::move(data);
    item->Text = text;
    item->CellGlyph = cell.Get();
    item->RowGlyph = rowGlyph;
    ++owner->ChildCount;
    Item* added = item.get();
    owner->Children.push_back(added);
    m_Items.push_back(std::move(item));
    // OnDoubleClick reads this pointer back from the selection.
    SetCellData(row, 0, added);
    ++m_ItemCount;
    // A new row copies the height of the one before it, which may be folded away.
    cell->SetVisible(visible);
    SetRowHeight(row, visible ? kShownRowHeight : 0);
    RebuildRow(*added);
    // Only its first child changes the parent's icon.
    if (owner != &m_Root && owner->ChildCount == 1)
        RebuildRow(*owner);
    return added;
}

void guiTreeView::RebuildRow(Item& item)
{
    guiGlyph* row = item.RowGlyph;
    if (!row)
        return;
    // Removing the old glyphs first keeps rebuilds from stacking icons and labels.
    while (row->GetChildCount() > 0)
        row->RemoveChild(row->GetChild(0));
    auto* label = new guiText(item.Text);
    const gui::Rect r = label->GetLocalRect();
    // Depth 1 starts at x 0 and depth 2 at x 10; the y offset cancels the label's top.
    row->SetPosition(guiCoord(static_cast<float>(item.Depth * 10 - 10), static_cast<float>(-r.top)));
    const std::int32_t key = item.ChildCount == 0 ? kSpacerIcon : (item.Expanded ? kExpandedIcon : kCollapsedIcon);
    for (const std::int32_t k : {key, item.IconKey}) {
        const auto it = m_Icons.find(k);
        if (it == m_Icons.end())
            continue;
        guiGlyph* icon = it->second.CreateGlyph();
        if (!icon)
            continue;
        row->AddChild(icon);
        const std::int32_t w = icon->ToPixels(icon->GetSize()).x;
        // Centres the icon in the 18-pixel row, using its width as its height: a 9-pixel icon sits
        // 4.5 pixels lower.
        icon->SetPosition(guiCoord(0.0f, static_cast<float>(r.top + (kShownRowHeight - w) * 0.5)));
    }
    row->AddChild(label);
    if (item.ExtraGlyph)
        row->AddChild(item.ExtraGlyph.Get());
    row->CreateDeviceObjectsPass();
    row->SetDirty(true);
}

void guiTreeView::SetChildrenVisible(Item& parent, bool show)
{
    ShowDescendants(parent, show);
    Relayout();
}

void guiTreeView::ShowDescendants(Item& parent, bool show)
{
    // The root has no row of its own and is always shown.
    const bool parentShown = !parent.CellGlyph || parent.CellGlyph->IsVisible();
    // A folded child makes its own subtree hidden here, even when show is true.
    const bool visible = parentShown && parent.Expanded && show;
    for (Item* item : parent.Children) {
        // The child's visibility must be set before recursing, because the next level reads it as
        // parentShown.
        if (item->CellGlyph)
            item->CellGlyph->SetVisible(visible);
        SetRowHeightOnly(item->Row, visible ? kShownRowHeight : 0);
        ShowDescendants(*item, show);
    }
}

bool guiTreeView::OnDoubleClick()
{
    const std::any data = GetSelectedData();
    // The pointer form of any_cast gives null when the data holds no Item pointer.
    Item* const* found = std::any_cast<Item*>(&data);
    if (!found)
        return true;
    Item* item = *found;
    // A pointer that m_Items does not hold is never dereferenced.
    const bool ours =
        std::any_of(m_Items.begin(), m_Items.end(), [item](const std::unique_ptr<Item>& p) { return p.get() == item; });
    if (!ours)
        return true;
    // Expanded flips first, because ShowDescendants reads it; the rebuild then swaps the plus and
    // minus icons.
    item->Expanded = !item->Expanded;
    SetChildrenVisible(*item, item->Expanded);
    RebuildRow(*item);
    return true;
}

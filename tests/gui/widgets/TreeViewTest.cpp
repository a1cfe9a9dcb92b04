// The tree view on a running null-device GUI: its icon table, items added depth first, folding and
// unfolding by double clicks, and a tree view read from a layout file.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTreeView.h"
#include "gui/windows/guiWindow.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/gui/layout/LayoutTestUtil.h"
#include "tests/support/gui/GridFixtures.h"

#include <gtest/gtest.h>

namespace {

// The tree's position in the window. DoubleClick also uses these values to aim its presses.
constexpr int kLeft = 100, kTop = 100;

// Text parameters with only the text set; every other field keeps its default.
guiTextParams Label(const char* text)
{
    guiTextParams params;
    params._Text = text;
    return params;
}

class TreeViewTest : public bftest::DrawingTest
{
protected:
    // Places a 200 by 100 tree at (kLeft, kTop). Unlike AddBox, this runs no frame.
    guiTreeView* AddTree()
    {
        auto* tree = new guiTreeView(guiCoord(kLeft, kTop), guiCoord(200, 100));
        window->AddChild(tree);
        return tree;
    }
    // Two quick presses on a visible row: a double click on it.
    void DoubleClick(guiTreeView* tree, int row)
    {
        // The frame brings the row heights up to date before they are summed.
        scene.RunFrames(1);
        std::int32_t top = 0;
        // Adds up the heights of the rows above the target. Folded rows have height 0, so they
        // move the point up by nothing.
        for (int r = 0; r < row; ++r)
            top += tree->GetRows()[r].Height;
        gui::MouseData data;
        data.position = {kLeft + 50, kTop + top + 5};
        // One second passes first, so an earlier click cannot pair with these presses.
        scene.Gui().Update(1.0f);
        window->OnMouseButton(0, data);
        // The second press comes 0.1 seconds after the first, at the same point.
        scene.Gui().Update(0.1f);
        window->OnMouseButton(0, data);
        scene.RunFrames(1);
    }
};

TEST_F(TreeViewTest, ANewTreeHasOneEmptyRowAndThreeIcons)
{
    guiTreeView* tree = AddTree();
    ASSERT_EQ(tree->GetRowCount(), 1u);
    // A new row is 18 pixels high, and its one column spans the tree's 200-pixel width.
    EXPECT_EQ(tree->GetRows()[0].Height, 18);
    EXPECT_EQ(tree->GetColumns()[0].Width, 200);
    EXPECT_EQ(tree->GetCell(0, 0), nullptr);
    // The icon table is keyed by 1000, 1001 and 1002.
    auto& icons = tree->GetIcons();
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[1000]._Filename, "");
    // Entry 1000 has no file, and its colour is qwColor(1, 1, 1, 0).
    EXPECT_EQ(icons[1000]._ForeColor.GetARGB(), qwColor(1, 1, 1, 0).GetARGB());
    EXPECT_EQ(icons[1001]._Filename, "Icon_Minus.tga");
    EXPECT_EQ(icons[1002]._Filename, "Icon_Plus.tga");
    EXPECT_EQ(icons[1002]._Size, guiCoord(9, 9));

    // A double click on a row whose data is no item changes nothing.
    tree->SetCell(0, 0, new guiText(Label("plain")));
    // The cell's data is an int, not an item pointer, so the double click below has no item to
    // fold.
    tree->SetCellData(0, 0, 5);
    tree->SelectRow(0, false);
    DoubleClick(tree, 0);
    EXPECT_EQ(tree->GetRows()[0].Height, 18);
    EXPECT_EQ(std::any_cast<int>(tree->GetSelectedData()), 5);
}

TEST_F(TreeViewTest, ItemsTakeTheirRowsInOrderWithDepthAndIcons)
{
    guiTreeView* tree = AddTree();
    guiTreeView::Item* a = tree->AddItem(nullptr, Label("A"), std::string("a"));
    guiTreeView::Item* b = tree->AddItem(a, Label("B"));
    guiTreeView::Item* c = tree->AddItem(nullptr, Label("C"));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(tree->GetItemCount(), 3);
    EXPECT_EQ(tree->GetRowCount(), 3u);
    // Top-level items have depth 1, and each level adds one.
    EXPECT_EQ(a->Depth, 1);
    EXPECT_EQ(b->Depth, 2);
    EXPECT_EQ(a->ChildCount, 1);
    EXPECT_EQ(tree->GetRoot().ChildCount, 2);
    EXPECT_EQ(b->Row, 1);
    EXPECT_EQ(tree->GetCell(1, 0), b->CellGlyph);
    EXPECT_EQ(b->RowGlyph->GetParent(), b->CellGlyph);
    // The row's cell data is the item's pointer; a double click uses that to find the item.
    EXPECT_EQ(std::any_cast<guiTreeView::Item*>(tree->GetRows()[1].Cells[0].Data), b);
    // A: the collapse icon and its label; B and C: the spacer and their labels.
    ASSERT_EQ(a->RowGlyph->GetChildCount(), 2u);
    auto* icon = static_cast<guiImage*>(gui::DynamicCast(a->RowGlyph->GetChild(0), guiImage::TypeRecord()));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetFilename(), "Icon_Minus.tga");
    auto* label = static_cast<guiText*>(gui::DynamicCast(b->RowGlyph->GetChild(1), guiText::TypeRecord()));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "B");
    // B's row glyph is indented 10 pixels, one step per depth level.
    EXPECT_EQ(b->RowGlyph->GetPosition().x, 10.0f);
    EXPECT_EQ(std::any_cast<std::string>(a->Data), "a");
}

TEST_F(TreeViewTest, FoldingHidesEveryDescendantAndUnfoldingKeepsCollapsedChildrenShut)
{
    guiTreeView* tree = AddTree();
    guiTreeView::Item* a = tree->AddItem(nullptr, Label("A"));
    guiTreeView::Item* b = tree->AddItem(a, Label("B"));
    guiTreeView::Item* c = tree->AddItem(b, Label("C"));
    guiTreeView::Item* d = tree->AddItem(nullptr, Label("D"));
    // A row's height must agree with its cell's visibility, and only the full 18 pixels counts as
    // shown.
    const auto shown = [&](guiTreeView::Item* item) {
        const int height = tree->GetRows()[item->Row].Height;
        EXPECT_EQ(height != 0, item->CellGlyph->IsVisible());
        return height == 18;
    };
    tree->SelectRow(0, false);
    DoubleClick(tree, 0);
    EXPECT_FALSE(a->Expanded);
    EXPECT_FALSE(shown(b));
    EXPECT_FALSE(shown(c));
    EXPECT_TRUE(shown(d));
    // Folding swaps the minus icon for the plus icon.
    EXPECT_EQ(static_cast<guiImage*>(a->RowGlyph->GetChild(0))->GetFilename(), "Icon_Plus.tga");
    DoubleClick(tree, 0);
    EXPECT_TRUE(shown(b));
    EXPECT_TRUE(shown(c));

    // B folded: unfolding A again leaves C shut.
    tree->SelectRow(1, false);
    // This folds B while A is open; C hides with it.
    DoubleClick(tree, 1);
    EXPECT_FALSE(shown(c));
    tree->SelectRow(0, false);
    DoubleClick(tree, 0);
    // A is folded and then unfolded again, but B's own fold still keeps C hidden.
    DoubleClick(tree, 0);
    EXPECT_TRUE(shown(b));
    EXPECT_FALSE(shown(c));
    EXPECT_TRUE(shown(d));
}

TEST_F(TreeViewTest, ItemsAddedAfterAFoldShowExactlyWhenTheirAncestorsAreOpenAndKeepTheHierarchysOrder)
{
    guiTreeView* tree = AddTree();
    guiTreeView::Item* a = tree->AddItem(nullptr, Label("A"));
    guiTreeView::Item* b = tree->AddItem(a, Label("B"));
    guiTreeView::Item* c = tree->AddItem(nullptr, Label("C"));
    tree->SelectRow(0, false);
    DoubleClick(tree, 0);
    ASSERT_FALSE(a->Expanded);
    // These items are added while A is folded: one more child under A, a grandchild under B and a
    // new top-level item.
    guiTreeView::Item* late = tree->AddItem(a, Label("late child"));
    guiTreeView::Item* grandchild = tree->AddItem(b, Label("grandchild"));
    guiTreeView::Item* top = tree->AddItem(nullptr, Label("top"));
    ASSERT_TRUE(late && grandchild && top);
    // The new rows are placed in the hierarchy, not appended. The late child of A comes after B's
    // grandchild, because it follows B's whole subtree.
    scene.RunFrames(1);
    // Rows in hierarchy order: A, B, grandchild, late child, C, top.
    const std::vector<guiTreeView::Item*> order{a, b, grandchild, late, c, top};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->Row, static_cast<std::int32_t>(i)) << order[i]->Text._Text;
        EXPECT_EQ(tree->GetCell(static_cast<std::int32_t>(i), 0), order[i]->CellGlyph) << i;
    }
    const auto shown = [&](const guiTreeView::Item* item) {
        const int height = tree->GetRows()[item->Row].Height;
        EXPECT_EQ(height != 0, item->CellGlyph->IsVisible()) << item->Text._Text;
        return height == 18;
    };
    EXPECT_TRUE(shown(a));
    EXPECT_FALSE(shown(b));
    EXPECT_FALSE(shown(grandchild));
    EXPECT_FALSE(shown(late));
    EXPECT_TRUE(shown(c));
    EXPECT_TRUE(shown(top));
    // The selection moved down with its row; unfolding shows the late ones too.
    EXPECT_EQ(tree->GetSelection().y, 0);
    // Unfolding A opens every item under it, including those added while it was folded.
    DoubleClick(tree, 0);
    for (const guiTreeView::Item* item : order)
        EXPECT_TRUE(shown(item)) << item->Text._Text;
}

TEST_F(TreeViewTest, ClearDropsEveryItem)
{
    guiTreeView* tree = AddTree();
    guiTreeView::Item* a = tree->AddItem(nullptr, Label("A"));
    tree->AddItem(a, Label("B"));
    // Clear removes the initial empty row as well, while the single column stays.
    tree->Clear(true);
    EXPECT_EQ(tree->GetItemCount(), 0);
    EXPECT_TRUE(tree->GetItems().empty());
    EXPECT_EQ(tree->GetRowCount(), 0u);
    EXPECT_EQ(tree->GetColumnCount(), 1u);
    guiTreeView::Item* again = tree->AddItem(nullptr, Label("again"));
    ASSERT_NE(again, nullptr);
    // After clearing, the first new item takes row 0 again.
    EXPECT_EQ(again->Row, 0);
}

TEST_F(TreeViewTest, ATreeReadFromALayoutIsAPlainGrid)
{
    const std::string text = bftest::GridKindsText();
    // The shared grid layout must contain a tree view with one row for this test to mean anything.
    const std::size_t tree = text.find("[TreeView]\nRows 1\n");
    ASSERT_NE(tree, std::string::npos) << text;
    layouttest::Loaded l(text);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* read = static_cast<guiTreeView*>(gui::DynamicCast(l.root->FindByName("tree"), guiTreeView::TypeRecord()));
    ASSERT_NE(read, nullptr);
    // A tree read from a layout has an empty icon table.
    EXPECT_TRUE(read->GetIcons().empty());
    EXPECT_EQ(read->GetRowCount(), 1u);
    // Writing the loaded layout back must reproduce the input text exactly.
    EXPECT_EQ(gui::WriteLayout(*l.root, gui::LayoutForm::Text), text);
}

TEST_F(TreeViewTest, ReadTreesIgnoreDoubleClicks)
{
    layouttest::Loaded l(bftest::GridKindsText());
    auto* read = static_cast<guiTreeView*>(gui::DynamicCast(l.root->FindByName("tree"), guiTreeView::TypeRecord()));
    ASSERT_NE(read, nullptr);
    // A reference is held across the move from the layout's parent to the window, and dropped once
    // the window has the tree.
    read->AddRef();
    read->GetParent()->RemoveChild(read);
    read->SetPosition(guiCoord(kLeft, kTop));
    window->AddChild(read);
    read->Release();
    guiTreeView::Item* a = read->AddItem(nullptr, Label("A"));
    read->AddItem(a, Label("B"));
    read->SelectRow(0, false);
    DoubleClick(read, 0);
    // The double click leaves A open, and B's row keeps its full 18 pixels.
    EXPECT_TRUE(a->Expanded);
    EXPECT_EQ(read->GetRows()[1].Height, 18);
}

// Labels draw whole inside their rows, each indented ten pixels past its parent's, whether the
// tree was built in code (with its icons) or read from a layout file (without).
class TreeViewLabels : public TreeViewTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TreeViewLabels, DrawWholeAndIndentedInTheirRows)
{
    guiTreeView* tree = nullptr;
    std::unique_ptr<layouttest::Loaded> l;
    // A true parameter means the tree is taken from the read layout; false means it is built in
    // code.
    if (GetParam()) {
        l = std::make_unique<layouttest::Loaded>(bftest::GridKindsText());
        tree = static_cast<guiTreeView*>(gui::DynamicCast(l->root->FindByName("tree"), guiTreeView::TypeRecord()));
        ASSERT_NE(tree, nullptr);
        // This holds the tree while it moves to the window. The window keeps it after the
        // reference goes out of scope.
        const qwRefPtr<guiGlyph> held(tree);
        tree->GetParent()->RemoveChild(tree);
        tree->SetPosition(guiCoord(kLeft, kTop));
        window->AddChild(tree);
    } else
        tree = AddTree();
    guiTreeView::Item* parent = tree->AddItem(nullptr, Label("Machines"));
    guiTreeView::Item* child = tree->AddItem(parent, Label("Crane"));
    ASSERT_TRUE(parent && child);
    // Two frames let the new rows be laid out and their labels built before measuring.
    scene.RunFrames(2);

    std::vector<gui::Point> origins;
    for (guiTreeView::Item* item : {parent, child}) {
        const guiText* label = nullptr;
        // The label is the text glyph among the row glyph's children; if there is more than one,
        // the last is kept.
        for (std::size_t i = 0; i < item->RowGlyph->GetChildCount(); ++i)
            if (auto* text = gui::DynamicCast(item->RowGlyph->GetChild(i), guiText::TypeRecord()))
                label = static_cast<const guiText*>(text);
        ASSERT_NE(label, nullptr);
        const std::string& text = label->GetText();
        // One quad per character, with the first and last characters visible, means the label is
        // drawn whole.
        EXPECT_EQ(label->GetQuadCount(), static_cast<int>(text.size())) << text;
        EXPECT_EQ(label->GetFirstVisibleChar(), 0) << text;
        EXPECT_EQ(label->GetLastVisibleChar(), static_cast<int>(text.size()) - 1) << text;
        const gui::Point origin = label->GetDrawOrigin() + label->GetPixelPosition();
        const gui::Rect r = label->GetLocalRect();
        // The row's top is the tree's top plus the heights of every row above it.
        std::int32_t rowTop = kTop;
        for (std::int32_t row = 0; row < item->Row; ++row)
            rowTop += tree->GetRows()[row].Height;
        EXPECT_GE(origin.y + r.top, rowTop) << text;
        EXPECT_LE(origin.y + r.bottom, rowTop + tree->GetRows()[item->Row].Height) << text;
        origins.push_back(origin);
    }
    // The child's label starts exactly ten pixels right of its parent's.
    EXPECT_EQ(origins[1].x, origins[0].x + 10);
    EXPECT_GT(origins[0].x, kLeft);
}

INSTANTIATE_TEST_SUITE_P(BuiltAndRead, TreeViewLabels, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Read") : std::string("Built"); });

} // namespace

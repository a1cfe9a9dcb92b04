// The list box on a running null-device GUI: adding, removing and finding items with the selection
// and its events, item texts and colours, the arrow keys, and its record.

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/gui/layout/LayoutTestUtil.h"
#include "tests/support/gui/GridFixtures.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A fixture whose list boxes report every event of codes 1 and 2 into `events` (codes) and
// `values` (values), in order.
class ListBoxTest : public bftest::DrawingTest
{
protected:
    // A list box 200 x 100 at (100, 100) with the given items (data: their index); events are
    // recorded by code.
    guiListBox* AddList(std::initializer_list<const char*> items)
    {
        auto* list = new guiListBox(guiCoord(100, 100), guiCoord(200, 100));
        window->AddChild(list);
        // Each item's data is its index, so the data in reported values identifies the row.
        int i = 0;
        for (const char* item : items)
            list->AddItem(item, i++);
        for (const int code : {1, 2})
            list->AddEventHandler(code, [this](guiWidgetEvent e) {
                events.push_back(e.code);
                values.push_back(e.value);
                return true;
            });
        return list;
    }
    std::vector<int> events;
    std::vector<std::any> values;
};

TEST_F(ListBoxTest, TheFirstItemTakesTheEmptyRowAndIsSelectedSilently)
{
    // An empty list still has one row, whose cell is null, and one column that is as wide as the
    // 200-pixel box.
    guiListBox* list = AddList({});
    ASSERT_EQ(list->GetRowCount(), 1u);
    EXPECT_EQ(list->GetCell(0, 0), nullptr);
    EXPECT_EQ(list->GetColumns()[0].Width, 200);
    // The first item fills that empty row rather than adding one, and is selected without an
    // event.
    EXPECT_EQ(list->AddItem("one", 1), 0);
    EXPECT_EQ(list->GetRowCount(), 1u);
    EXPECT_EQ(list->GetSelection(), (gui::Point{0, 0}));
    EXPECT_EQ(list->AddItem("two", 2), 1);
    ASSERT_EQ(list->GetRowCount(), 2u);
    EXPECT_EQ(list->GetRows()[0].Height, 18);
    EXPECT_EQ(list->GetRows()[1].Height, 18);
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetItemText(1, 0), "two");
    // Each item is a text cell with capacity 32 that is ready on the device as soon as it is
    // added.
    auto* text = static_cast<guiText*>(list->GetCell(1, 0));
    EXPECT_EQ(text->GetCapacity(), 32);
    EXPECT_TRUE(text->IsDeviceReady());
    EXPECT_TRUE(events.empty());
}

// One removal case: `items` picks one item or "a", "b", "c", `selected` is selected silently
// before removing `index`, and `events` lists the codes expected afterwards.
struct RemoveCase
{
    const char* name;
    int items; // 1 or 3
    int selected;
    int index;
    bool result;
    int count;
    int selectedAfter; // -1: none
    std::vector<int> events;
};

class ListBoxRemove : public ListBoxTest, public ::testing::WithParamInterface<RemoveCase>
{
};

TEST_P(ListBoxRemove, KeepsItemsAndSelectionInStep)
{
    const RemoveCase& c = GetParam();
    guiListBox* list = c.items == 1 ? AddList({"only"}) : AddList({"a", "b", "c"});
    list->SelectRow(c.selected, false);
    EXPECT_EQ(list->RemoveItem(c.index), c.result);
    EXPECT_EQ(list->GetItemCount(), c.count);
    EXPECT_EQ(list->GetRowCount(), static_cast<std::uint32_t>(c.count));
    EXPECT_EQ(list->HasSelection() ? list->GetSelection().y : -1, c.selectedAfter);
    EXPECT_EQ(events, c.events);
}

// Removing the selected last row moves the selection to row 1 with code 1. Removing the only item
// leaves no selection and sends code 2. Removing a row above or below the selection sends nothing,
// and indices 7 and -1 are refused with no change.
INSTANTIATE_TEST_SUITE_P(Cases, ListBoxRemove,
                         ::testing::Values(RemoveCase{"lastSelected", 3, 2, 2, true, 2, 1, {1}},
                                           RemoveCase{"only", 1, 0, 0, true, 0, -1, {2}},
                                           RemoveCase{"aboveSelected", 3, 1, 0, true, 2, 1, {}},
                                           RemoveCase{"belowSelected", 3, 0, 1, true, 2, 0, {}},
                                           RemoveCase{"outOfRange", 3, 1, 7, false, 3, 1, {}},
                                           RemoveCase{"negative", 3, 1, -1, false, 3, 1, {}}),
                         [](const ::testing::TestParamInfo<RemoveCase>& info) { return info.param.name; });

TEST_F(ListBoxTest, RemovingTheSelectedLastItemReportsTheNewLastOnesData)
{
    guiListBox* list = AddList({"a", "b", "c"});
    list->SelectRow(2, false);
    list->RemoveItem(2);
    ASSERT_EQ(values.size(), 1u);
    // The event carries the data of the new last item, "b", whose data is 1.
    EXPECT_EQ(std::any_cast<int>(values[0]), 1);
    EXPECT_EQ(list->GetSelectedText(), "b");
    EXPECT_EQ(std::any_cast<int>(list->GetSelectedData()), 1);
}

TEST_F(ListBoxTest, SelectItemByTextFindsExactTextsOnly)
{
    guiListBox* list = AddList({"Easy", "Medium", "Hard"});
    EXPECT_TRUE(list->SelectItemByText("Hard"));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // Matching is case-sensitive, and a failed search leaves the selection unchanged.
    EXPECT_FALSE(list->SelectItemByText("hard"));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    // The empty text is accepted and clears the selection; after that, the index reads 0 and the
    // text reads empty. None of these calls sends an event.
    EXPECT_TRUE(list->SelectItemByText(""));
    EXPECT_FALSE(list->HasSelection());
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetSelectedText(), "");
    EXPECT_TRUE(events.empty());
}

TEST_F(ListBoxTest, ClearKeepsTheColumnAndTheNextItemGetsTheRowHeight)
{
    guiListBox* list = AddList({"a", "b"});
    list->SetDefaultRowHeight(22);
    // `Clear(true)` removes every row, including the empty first row a new list has, but keeps the
    // single column. The height set just before it is used for the next item's row.
    list->Clear(true);
    EXPECT_EQ(list->GetRowCount(), 0u);
    EXPECT_EQ(list->GetColumnCount(), 1u);
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->AddItem("c"), 0);
    ASSERT_EQ(list->GetRowCount(), 1u);
    EXPECT_EQ(list->GetRows()[0].Height, 22);
    EXPECT_EQ(list->GetColumnCount(), 1u);
}

TEST_F(ListBoxTest, ArrowKeysMoveTheSelectionAndReportIt)
{
    guiListBox* list = AddList({"a", "b", "c"});
    scene.RunFrames(1);
    // The arrow keys move the selection from row 0: down to 1 and then 2, and the third down at
    // the last row sends no event. Up returns to 1, so there are three events, and the second
    // carries row 2's data, 2.
    EXPECT_TRUE(list->OnKey(guiMsgKey(40, true, false, false, false)));
    EXPECT_TRUE(list->OnKey(guiMsgKey(40, true, false, false, false)));
    EXPECT_TRUE(list->OnKey(guiMsgKey(40, true, false, false, false)));
    EXPECT_TRUE(list->OnKey(guiMsgKey(38, true, false, false, false)));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(std::any_cast<int>(values[1]), 2);
}

TEST_F(ListBoxTest, ItemTextsAndColoursOnlyTouchTextCells)
{
    guiListBox* list = AddList({"a", "b"});
    // Row 1 now holds a placeholder, so the text and colour setters below leave it alone and a
    // text search cannot find "x".
    list->SetCell(1, 0, new guiPlaceholder(guiCoord(0, 0), guiCoord(5, 5)));
    list->SetItemText(1, 0, "x");
    list->SetItemColor(1, 0, qwColor(1, 0, 0, 1));
    EXPECT_EQ(list->GetItemText(1, 0), "");
    EXPECT_FALSE(list->SelectItemByText("x"));
    // With row 0's cell cleared, `SetItemText` creates a new text cell there and the item count
    // stays at 2.
    list->SetCell(0, 0, nullptr);
    list->SetItemText(0, 0, "new");
    EXPECT_EQ(list->GetItemText(0, 0), "new");
    EXPECT_EQ(list->GetItemCount(), 2);
    list->SetItemText(0, 0, "renamed");
    EXPECT_EQ(list->GetItemText(0, 0), "renamed");
    // Rows or columns that do not exist are not created by `SetItemText`; row -1 reads as empty
    // text.
    list->SetItemText(2, 0, "beyond");
    list->SetItemText(0, 1, "beyond");
    EXPECT_EQ(list->GetRowCount(), 2u);
    EXPECT_EQ(list->GetItemText(-1, 0), "");
    list->SetItemColor(0, 0, qwColor(0, 1, 0, 1));
    EXPECT_EQ(static_cast<guiText*>(list->GetCell(0, 0))->GetColor().GetARGB(), qwColor(0, 1, 0, 1).GetARGB());
}

TEST_F(ListBoxTest, ColourAndFontPropertiesApplyToLaterItems)
{
    guiListBox* list = AddList({"white"});
    list->SetItemCapacity(200);
    gui::PropertyList props;
    // The first three properties are listed in the order Color, Font, LoadCell.
    list->GetProperties(props);
    ASSERT_GE(props.Entries().size(), 3u);
    EXPECT_EQ(props.Entries()[0].name, "Color");
    EXPECT_EQ(props.Entries()[1].name, "Font");
    EXPECT_EQ(props.Entries()[2].name, "LoadCell");
    gui::PropertyList set;
    set.Add("Color", "1 0 0 1", qwColor(1, 0, 0, 1));
    set.Add("Font", "Arial", gui::ActiveFontName{"Arial"});
    // Colour, font and capacity apply only to items added later. The existing item keeps the
    // default colour, the "System" font and capacity 32.
    list->SetProperties(set);
    list->AddItem("red");
    const auto* white = static_cast<guiText*>(list->GetCell(0, 0));
    const auto* red = static_cast<guiText*>(list->GetCell(1, 0));
    EXPECT_EQ(white->GetColor().GetARGB(), qwColor().GetARGB());
    EXPECT_EQ(red->GetColor().GetARGB(), qwColor(1, 0, 0, 1).GetARGB());
    EXPECT_EQ(white->GetFont(), "System");
    EXPECT_EQ(red->GetFont(), "Arial");
    EXPECT_EQ(red->GetCapacity(), 200);
    EXPECT_EQ(white->GetCapacity(), 32);
}

TEST_F(ListBoxTest, AnItemWhoseRowCannotBeMadeIsNotAdded)
{
    guiListBox* list = AddList({"a", "b", "c"});
    // `RemoveRow` drops grid rows but leaves the three items counted, so the items and rows are
    // out of step.
    list->RemoveRow(0);
    list->RemoveRow(0);
    const std::size_t children = list->GetChildCount();
    // With no row to place it in, `AddItem` returns -1 and adds neither an item nor a child.
    EXPECT_EQ(list->AddItem("d"), -1);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetChildCount(), children);
}

TEST_F(ListBoxTest, ASteadyFrameOfAThousandItemsAllocatesNothing)
{
    guiListBox* list = AddList({});
    for (int i = 0; i < 1000; ++i)
        list->AddItem("item " + std::to_string(i), i);
    // 1000 items scrolled to the middle; three warm-up frames run with the log turned off before
    // allocations are counted.
    list->ApplyVerticalPosition(0.5f);
    scene.Log().SetEnabled(false);
    scene.RunFrames(3);
    // Row 500 is in view and row 0 is culled, so the measured frames update only the visible rows.
    EXPECT_FALSE(list->GetCell(500, 0)->IsCulled());
    EXPECT_TRUE(list->GetCell(0, 0)->IsCulled());
    bftest::HeapCounter::Start();
    scene.RunFrames(3);
    // The heap counter covers only the three frames between Start and Stop, and it must record no
    // allocations.
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

// Rows out of view are skipped by the update pass; a list scrolled away and back, with an item
// renamed meanwhile, must show exactly what a list that never scrolled shows.
TEST_F(ListBoxTest, ItemsScrolledBackIntoViewAreDrawnAsIfTheyHadNeverLeft)
{
    guiListBox* away = AddList({});
    // Both lists are placed at the same spot; `away` gets its items now, and `fresh` gets them
    // with the final texts only after `away` has scrolled back.
    guiListBox* fresh = AddList({});
    for (int i = 0; i < 20; ++i)
        away->AddItem("item " + std::to_string(i), i);
    scene.RunFrames(1);
    away->ApplyVerticalPosition(1.0f);
    scene.RunFrames(1);
    // Scrolled to the bottom, row 1 is culled, so the rename below happens while the row is out of
    // view.
    ASSERT_TRUE(away->GetCell(1, 0)->IsCulled());
    away->SetItemText(1, 0, "renamed while away");
    scene.RunFrames(1);
    away->ApplyVerticalPosition(0.0f);
    for (int i = 0; i < 20; ++i)
        fresh->AddItem(i == 1 ? "renamed while away" : "item " + std::to_string(i), i);
    scene.RunFrames(1);

    int shown = 0;
    for (std::int32_t row = 0; row < 20; ++row) {
        const auto* a = static_cast<const guiText*>(away->GetCell(row, 0));
        const auto* f = static_cast<const guiText*>(fresh->GetCell(row, 0));
        ASSERT_EQ(a->IsCulled(), f->IsCulled()) << row;
        if (f->IsCulled())
            continue;
        ++shown;
        // Each quad has four vertices, so the vertex data is compared over `4 * quads` entries per
        // visible row.
        ASSERT_EQ(a->GetQuadCount(), f->GetQuadCount()) << row;
        const auto count = static_cast<std::uint32_t>(4 * f->GetQuadCount());
        EXPECT_EQ(scene.Vertices(a->GetStorage().GetVertexHandle(), count),
                  scene.Vertices(f->GetStorage().GetVertexHandle(), count))
            << row;
    }
    EXPECT_EQ(shown, 6); // five whole rows of 18 in 100 pixels and part of the sixth
}

// A long list's memory: an item's vertices are allocated by its first layout, so the items never
// in view hold none; scrolled into view they are allocated and draw every character.
TEST_F(ListBoxTest, ItemsHoldVerticesOnlyOnceTheyHaveBeenInView)
{
    guiListBox* list = AddList({});
    for (int i = 0; i < 200; ++i)
        list->AddItem("item " + std::to_string(i), i);
    scene.RunFrames(1);
    const auto text = [list](std::int32_t row) { return static_cast<const guiText*>(list->GetCell(row, 0)); };
    int allocated = 0;
    for (std::int32_t row = 0; row < 200; ++row) {
        // Before any scrolling, a row holds vertex storage exactly when it is not culled, so only
        // the six visible rows have storage.
        ASSERT_EQ(text(row)->GetStorage().IsAllocated(), !text(row)->IsCulled()) << row;
        allocated += text(row)->GetStorage().IsAllocated();
    }
    EXPECT_EQ(allocated, 6);

    list->ApplyVerticalPosition(1.0f);
    scene.RunFrames(1);
    const guiText* last = text(199);
    ASSERT_FALSE(last->IsCulled());
    ASSERT_TRUE(last->GetStorage().IsAllocated());
    EXPECT_EQ(last->GetQuadCount(), 8); // "item 199"
    // Each of the eight quads needs four vertices, so the storage holds at least 32.
    EXPECT_GE(last->GetStorage().GetVertexCount(), 8u * 4);
    EXPECT_TRUE(text(0)->IsCulled());
    // Row 100 was never in view, so it still holds no vertex storage.
    EXPECT_FALSE(text(100)->GetStorage().IsAllocated());
}

TEST(ListBoxRecord, AnOldRecordReadsTheColourAndThenTheGridsRows)
{
    // A version 1.08 record, in which ForeColor comes before the grid's own fields.
    bftest::LayoutText t("1.08");
    t.Section("[ListBox]").Line("ForeColor", "1 0 0 1").Line("Rows", "2").Line("Columns", "1");
    t.Line("RowHeight", "20").Line("ColWidths", "120 17").Line("BorderColor", "1 1 1 1");
    t.Line("BorderWidth", "2").Line("BufferWidth", "0").Line("RowSelect", "true").Line("Highlight", "-1");
    t.Line("Selection", "-1").Line("PermScrolls", "false").Widget(true, "");
    bftest::GlyphFields g;
    g.name = "list";
    g.size[0] = 120;
    g.size[2] = 80;
    t.Glyph(g);
    layouttest::Loaded l(t.Str());
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* list = static_cast<guiListBox*>(gui::DynamicCast(l.root.Get(), guiListBox::TypeRecord()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetForeColor().GetARGB(), qwColor(1, 0, 0, 1).GetARGB());
    // Such a record has no font line, so the item font reads "System".
    EXPECT_EQ(list->GetItemParams()._Font, "System");
    // The record's two rows of height 20 and its first column width of 120 are taken, while the
    // item count stays 0.
    EXPECT_EQ(list->GetRowCount(), 2u);
    EXPECT_EQ(list->GetRows()[1].Height, 20);
    EXPECT_EQ(list->GetColumns()[0].Width, 120);
    EXPECT_EQ(list->GetItemCount(), 0);
    // The bars made before the record was read are replaced by defaults, not doubled.
    int bars = 0;
    for (std::size_t i = 0; i < list->GetChildCount(); ++i)
        bars += gui::DynamicCast(list->GetChild(i), gui::kinds::Rectangle()) != nullptr;
    EXPECT_EQ(bars, 2);
}

TEST(ListBoxRecord, TheFixtureRoundTripsInBothForms)
{
    // The grid fixture text must contain a list box section with ForeColor followed by _Font.
    const std::string text = bftest::GridKindsText();
    EXPECT_NE(text.find("[ListBox]\nForeColor 0 1 0 1\n_Font Arial\n"), std::string::npos) << text;
    layouttest::Loaded l(text);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    // Text read and written back must be identical, and a binary read and written back must match
    // byte for byte.
    EXPECT_EQ(gui::WriteLayout(*l.root, gui::LayoutForm::Text), text);
    const std::vector<std::uint8_t> binary = bftest::GridKindsBinary();
    layouttest::Loaded b(binary);
    ASSERT_TRUE(b.result.ok) << b.result.context.Reason();
    const std::string again = gui::WriteLayout(*b.root, gui::LayoutForm::Binary);
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.end()), binary);
}

} // namespace

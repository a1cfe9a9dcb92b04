// The grid on a running null-device GUI: its parts, cells and structure, the per-frame cell
// layout, scrolling by rows and columns, selection by mouse and keys with its events, and its
// layout records in both forms.

#include "gui/core/guiCreateParams.h"
#include "gui/core/guiProperties.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiRectangle.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/guiLayout.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/qwFileManager.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/gui/layout/LayoutTestUtil.h"
#include "tests/gui/widgets/WidgetTestUtil.h"
#include "tests/support/gui/GridFixtures.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <regex>
#include <vector>

namespace {

// With the grid at (100, 100) and no scroll, row r starts at screen y 100 plus the heights of the
// rows above it.
constexpr int kLeft = 100, kTop = 100; // the grid's place on the screen

// A mouse record with only the position set.
gui::MouseData At(int x, int y)
{
    gui::MouseData data;
    data.position = {x, y};
    return data;
}

// A key record with the code marked special and every other flag false.
guiMsgKey Arrow(int code)
{
    return guiMsgKey(code, true, false, false, false);
}

// A 10 by 10 placeholder on the heap, to hand to the grid as a cell.
guiPlaceholder* Box()
{
    return new guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10));
}

class GridTest : public bftest::DrawingTest
{
protected:
    // A grid at (100, 100) in the window; events are recorded by code.
    guiGrid* AddGrid(int width, int height)
    {
        auto* grid =
            new guiGrid(guiCoord(kLeft, kTop), guiCoord(static_cast<float>(width), static_cast<float>(height)));
        window->AddChild(grid);
        // Records events of codes 1, 2, 4 and 5.
        Record(grid);
        return grid;
    }
    // Each handler pushes both the code and the value, so events and values stay the same length
    // and match index by index.
    void Record(guiWidget* widget)
    {
        for (const int code : {1, 2, 4, 5})
            widget->AddEventHandler(code, [this](guiWidgetEvent e) {
                events.push_back(e.code);
                values.push_back(e.value);
                return true;
            });
    }
    void Frame() { scene.RunFrames(1); }
    // A press of button at a point, with the GUI clock advanced by dt first.
    void Press(int button, int x, int y, float dt = 1.0f)
    {
        // Advancing the GUI clock first makes the time between two presses depend only on dt. The
        // press enters through the window, as a real one would.
        scene.Gui().Update(dt);
        window->OnMouseButton(button, At(x, y));
    }

    std::vector<int> events;
    std::vector<std::any> values;
};

TEST_F(GridTest, ANewGridHasOneRowOneColumnHiddenBarsAndFourLines)
{
    guiGrid grid(guiCoord(0, 0), guiCoord(200, 100));
    ASSERT_EQ(grid.GetRowCount(), 1u);
    // One row of the default height 18, and one column as wide as the grid, 200.
    EXPECT_EQ(grid.GetRows()[0].Height, 18);
    ASSERT_EQ(grid.GetColumnCount(), 1u);
    EXPECT_EQ(grid.GetColumns()[0].Width, 200);
    EXPECT_EQ(grid.GetColumns()[0].Align, 17);
    struct Bar
    {
        guiRectangle* bar;
        const char* name;
        int id;
        qwColor color;
    };
    // Both bars start hidden and 100 by 10, with fixed names, IDs and half-transparent fills.
    for (const Bar& b : {Bar{grid.GetSelectionBar(), "Sel Bar", 100, qwColor(1, 0, 0, 0.5f)},
                         Bar{grid.GetHighlightBar(), "High Bar", 101, qwColor(0.3f, 0.3f, 1.0f, 0.5f)}}) {
        ASSERT_NE(b.bar, nullptr) << b.name;
        EXPECT_EQ(b.bar->GetName(), b.name);
        EXPECT_EQ(b.bar->GetID(), b.id);
        EXPECT_EQ(b.bar->GetFillColor().GetARGB(), b.color.GetARGB());
        EXPECT_FALSE(b.bar->IsVisible());
        EXPECT_TRUE(b.bar->IsSaved());
        EXPECT_EQ(b.bar->GetSize(), guiCoord(100, 10));
    }
    ASSERT_NE(grid.GetLines(), nullptr);
    EXPECT_FALSE(grid.GetLines()->IsSaved());
    // 8 points are 4 segments: two row edges and two column edges of the single cell.
    EXPECT_EQ(grid.GetLines()->GetPoints().size(), 8u);
    EXPECT_FALSE(grid.HasSelection());
    EXPECT_FALSE(grid.GetSelectedData().has_value());
}

TEST_F(GridTest, SetCellAppendsOneRowAtMostAndReplacesTheOldGlyph)
{
    guiGrid* grid = AddGrid(200, 100);
    // Height 24 on row 0 is the height a new row below copies.
    grid->SetRowHeight(0, 24);
    guiPlaceholder* first = Box();
    // Row 1 is one past the last row, so one row is added with row 0's height of 24. The cell gets
    // clip mode 1.
    grid->SetCell(1, 0, first);
    ASSERT_EQ(grid->GetRowCount(), 2u);
    EXPECT_EQ(grid->GetRows()[1].Height, 24);
    EXPECT_EQ(grid->GetCell(1, 0), first);
    EXPECT_FALSE(first->IsSaved());
    EXPECT_EQ(first->GetClipMode(), 1);

    guiPlaceholder* far = Box();
    // The extra reference keeps far alive after the grid refuses it, so the test's Release can
    // free it.
    far->AddRef();
    // Row 3 is two past the end of 2 rows, so nothing is added and far is not made a child.
    grid->SetCell(3, 0, far);
    EXPECT_EQ(grid->GetRowCount(), 2u);
    EXPECT_EQ(grid->GetChildIndex(far), -1);
    far->Release();

    const std::size_t children = grid->GetChildCount();
    // Replacing a cell swaps the children: the count stays the same and the old glyph is no longer
    // a child.
    grid->SetCell(1, 0, Box());
    EXPECT_EQ(grid->GetChildCount(), children);
    EXPECT_EQ(grid->GetChildIndex(first), -1);
    // A column one past the end is appended as wide as the last.
    grid->SetCell(0, 1, Box());
    ASSERT_EQ(grid->GetColumnCount(), 2u);
    EXPECT_EQ(grid->GetColumns()[1].Width, 200);
    // Every row gets a cell for the new column, so row 1 has two.
    EXPECT_EQ(grid->GetRows()[1].Cells.size(), 2u);
}

TEST_F(GridTest, ResizeAndResetBuildEmptySelectableCells)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->SetCell(0, 0, Box());
    grid->SelectRow(0, false);
    // Resize(3, 2) on a 200 wide grid gives two columns of 100, rows of 18 and empty selectable
    // cells, and drops the selection.
    ASSERT_TRUE(grid->Resize(3, 2));
    ASSERT_EQ(grid->GetRowCount(), 3u);
    ASSERT_EQ(grid->GetColumnCount(), 2u);
    for (const guiGridColumn& c : grid->GetColumns()) {
        EXPECT_EQ(c.Width, 100);
        EXPECT_EQ(c.Align, 17);
    }
    for (const guiGridRow& row : grid->GetRows()) {
        EXPECT_EQ(row.Height, 18);
        for (const guiGridCell& cell : row.Cells) {
            EXPECT_EQ(cell.Glyph, nullptr);
            EXPECT_TRUE(cell.Selectable);
        }
    }
    EXPECT_FALSE(grid->HasSelection());
    // Row edges number 4 and column edges 3, at two points each: 14.
    EXPECT_EQ(grid->GetLines()->GetPoints().size(), 2u * (3 + 2 + 2));

    const std::int32_t widths[] = {60, 40};
    // Reset gives every row the height passed, 25, and each column its width, but the default row
    // height stays 18.
    ASSERT_TRUE(grid->Reset(2, 25, 2, widths));
    EXPECT_EQ(grid->GetRows()[1].Height, 25);
    EXPECT_EQ(grid->GetColumns()[0].Width, 60);
    EXPECT_EQ(grid->GetColumns()[1].Width, 40);
    EXPECT_EQ(grid->GetRowHeight(), 18);
    // A count of 70000 rows is refused, and the 2 rows stay.
    EXPECT_FALSE(grid->Resize(70000, 1));
    EXPECT_EQ(grid->GetRowCount(), 2u);
}

// A zero or missing width takes an equal share of the 200 wide grid, which is 100 for two columns,
// and a nonzero width is used as given. For {0, 30} the first column gets 100, not the 170 left
// over.
TEST_F(GridTest, GridParamsGiveColumnsTheirWidthsOrAnEqualShare)
{
    struct Case
    {
        std::vector<guiCoord> widths;
        int first, second;
    };
    for (const Case& c : {Case{{guiCoord(0, 0)}, 100, 100}, Case{{guiCoord(50, 0), guiCoord(30, 0)}, 50, 30},
                          Case{{guiCoord(0, 0), guiCoord(30, 0)}, 100, 30}}) {
        guiGridParams params;
        params._Size = guiCoord(200, 100);
        params._Columns = 2;
        params._Rows = 3;
        params._RowHeight = guiCoord(0, 22);
        params._ColumnWidths = c.widths;
        std::unique_ptr<guiCreateParams> made = gui::CreateParams(4);
        ASSERT_NE(made, nullptr);
        // The object the factory returns is overwritten as grid params. The DynamicCast below
        // checks that the glyph made from its clone is a grid.
        auto* typed = static_cast<guiGridParams*>(made.get());
        *typed = params;
        // The glyph is made from a clone, so every grid field must survive Clone.
        const std::unique_ptr<guiCreateParams> copy = typed->Clone();
        qwRefPtr<guiGlyph> glyph(copy->CreateGlyph());
        auto* grid = static_cast<guiGrid*>(gui::DynamicCast(glyph.Get(), guiGrid::TypeRecord()));
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetColumnCount(), 2u);
        EXPECT_EQ(grid->GetColumns()[0].Width, c.first);
        EXPECT_EQ(grid->GetColumns()[1].Width, c.second);
        EXPECT_EQ(grid->GetRowCount(), 3u);
        // Row 2 has the row height from the params, 22.
        EXPECT_EQ(grid->GetRows()[2].Height, 22);
        EXPECT_EQ(grid->GetBorderColor().GetARGB(), qwColor().GetARGB());
        EXPECT_NE(grid->GetSelectionBar(), nullptr);
    }
}

TEST(GridParams, TheLayoutFormsHoldOnlyTheBaseFields)
{
    guiGridParams params;
    params._Name = "n";
    params._Rows = 5;
    params._ColumnWidths.assign(3, guiCoord(7, 0));
    gui::TextWriter out;
    // Rows and column widths set on the params do not appear in their text form.
    params.WriteText(out);
    EXPECT_EQ(out.Text(), "_ForeColor 1 1 1 1\n_Name n\n_Position 0 0 0 0\n");
}

// A placeholder in a cell 100 wide and 20 high: its place and size by the border and buffer.
struct InsetCase
{
    // Border and buffer widths set on the grid.
    int border, buffer;
    // The expected inset on both axes, and the glyph's expected width and height.
    int inset, width, height;
};

class GridInset : public GridTest, public ::testing::WithParamInterface<InsetCase>
{
};

TEST_P(GridInset, TheCellGlyphIsSizedAndInsetByTheBorderAndBuffer)
{
    const InsetCase& c = GetParam();
    guiGrid* grid = AddGrid(100, 100);
    grid->SetRowHeight(0, 20);
    grid->SetBorderWidth(c.border);
    grid->SetBufferWidth(c.buffer);
    guiPlaceholder* box = Box();
    grid->SetCell(0, 0, box);
    Frame();
    // In each case the width and height are the cell's less the border and twice the buffer. For
    // border 2 and buffer 3 that gives 100 - 8 = 92 and 20 - 8 = 12.
    EXPECT_EQ(box->GetSize(), guiCoord(static_cast<float>(c.width), static_cast<float>(c.height)));
    EXPECT_EQ(box->GetPosition(), guiCoord(static_cast<float>(c.inset), static_cast<float>(c.inset)));
    EXPECT_FALSE(box->IsCulled());
}

INSTANTIATE_TEST_SUITE_P(Borders, GridInset,
                         ::testing::Values(InsetCase{2, 3, 4, 92, 12}, InsetCase{1, 3, 4, 93, 13},
                                           InsetCase{0, 3, 4, 94, 14}, InsetCase{4, 0, 2, 96, 16},
                                           InsetCase{5, 1, 3, 93, 13}));

TEST_F(GridTest, BorderWidthZeroLeavesTheLinesAndHidesThem)
{
    // Three columns of 100 in a 250 wide grid leave 50 to scroll.
    guiGrid* grid = AddGrid(250, 100);
    const std::int32_t widths[] = {100, 100, 100};
    grid->Reset(2, 18, 3, widths);
    EXPECT_EQ(grid->GetScrollRange().x, 50);
    const std::vector<guiCoord> before = grid->GetLines()->GetPoints();
    // A zero border hides the lines, and the scroll below leaves their points as they were.
    grid->SetBorderWidth(0);
    EXPECT_FALSE(grid->GetLines()->IsVisible());
    grid->ScrollHorizontal(1);
    EXPECT_EQ(grid->GetLines()->GetPoints(), before);
    grid->SetColumnWidth(2, 10);
    EXPECT_EQ(grid->GetScrollRange().x, 50);
    grid->SetBorderWidth(3);
    EXPECT_TRUE(grid->GetLines()->IsVisible());
    // Setting a border again shows the lines at that width.
    EXPECT_EQ(grid->GetLines()->GetWidth(), 3.0f);
}

TEST_F(GridTest, LinesRunAlongEveryRowAndColumnEdge)
{
    guiGrid* grid = AddGrid(250, 100);
    const std::int32_t widths[] = {100, 50};
    grid->Reset(2, 20, 2, widths);
    const std::vector<guiCoord>& p = grid->GetLines()->GetPoints();
    ASSERT_EQ(p.size(), 12u);
    // Row lines cross the columns' total width of 150, not the grid's 250, and column lines run
    // down the rows' total height of 40. Rows come first and then columns, each line as a start
    // point and an end point.
    const std::vector<guiCoord> expected = {
        {0, 0}, {150, 0}, {0, 20},  {150, 20}, {0, 40},  {150, 40}, // rows
        {0, 0}, {0, 40},  {100, 0}, {100, 40}, {150, 0}, {150, 40}, // columns
    };
    EXPECT_EQ(p, expected);
}

// More rows than the lines can hold: the row lines in view and every column line, at any scroll,
// and the pointer finds its row by the rows' tops.
TEST_F(GridTest, AListLongerThanTheLinesHoldKeepsItsColumnLinesAndTheRowLinesInView)
{
    guiGrid* grid = AddGrid(250, 100);
    const std::int32_t widths[] = {100, 50};
    grid->Reset(1, 20, 2, widths);
    // 20000 rows of 20 make 400000 pixels, which is 399900 more than a view 100 high.
    constexpr int kRows = 20000;
    for (int i = 1; i < kRows; ++i)
        grid->AddRow();
    Frame();
    ASSERT_EQ(grid->GetRowCount(), static_cast<std::uint32_t>(kRows));
    EXPECT_EQ(grid->GetScrollRange().y, kRows * 20 - 100);
    for (const float fraction : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(fraction);
        grid->ApplyVerticalPosition(fraction);
        Frame();
        const std::int32_t offset = grid->GetScrollOffset().y;
        std::vector<guiCoord> expected;
        // Every row edge from the one at or above the view's top to the one at or below its bottom.
        for (std::int32_t y = offset / 20 * 20; y <= offset + 100 + 19 - (offset + 100 + 19) % 20; y += 20)
            for (const float x : {0.0f, 150.0f})
                expected.emplace_back(x, static_cast<float>(y - offset));
        // Column lines run from the view's top down to the bottom of the last row, measured from
        // the offset.
        const auto bottom = static_cast<float>(kRows * 20 - offset);
        for (const float x : {0.0f, 100.0f, 150.0f})
            for (const float y : {0.0f, bottom})
                expected.emplace_back(x, y);
        EXPECT_EQ(grid->GetLines()->GetPoints(), expected);

        // The row under the pointer, 50 pixels into the view.
        grid->OnMouseMove(At(kLeft + 50, kTop + 50));
        ASSERT_TRUE(grid->GetHighlightBar()->IsVisible());
        // At offset 0 the pointer is 50 down, in row 2, whose bar is at y 40.
        const std::int32_t row = (offset + 50) / 20;
        EXPECT_EQ(grid->GetHighlightBar()->GetPosition(), guiCoord(0, static_cast<float>(row * 20 - offset)));
    }
}

// A grid that inserts rows, as the tree view does.
class InsertingGrid : public guiGrid
{
public:
    using guiGrid::guiGrid;
    using guiGrid::InsertRow;
};

guiText* Label(const std::string& text)
{
    auto* label = new guiText(guiCoord(0, 0), guiCoord(0, 0));
    label->SetText(text);
    return label;
}

// After every change and scroll, each cell is placed and culled as in a grid laid out whole with the
// same rows, cells and offset: a row out of view keeps its old layout only while it is culled. The
// short rows' labels reach beyond their rows, into the view from rows outside it.
TEST_F(GridTest, EachFrameShowsWhatAWholeLayoutOfTheSameRowsShows)
{
    auto* grid = new InsertingGrid(guiCoord(kLeft, kTop), guiCoord(200, 100));
    window->AddChild(grid);
    const std::int32_t widths[] = {120, 80};
    // 300 rows of 18 in a view 100 high, so most rows start out of view.
    grid->Reset(300, 18, 2, widths);
    for (std::int32_t r = 0; r < 300; ++r)
        for (std::int32_t c = 0; c < 2; ++c)
            grid->SetCell(r, c, Label(std::to_string(r) + (c ? " b" : " a")));
    // Runs a frame, then builds a second grid with the same sizes, row heights and labels and
    // scrolls it to the same offset. After a frame it compares each cell's cull state, place and
    // size, and the copy is removed before the next step.
    const auto sameAsWhole = [&](const char* step) {
        SCOPED_TRACE(step);
        Frame();
        auto* whole = new guiGrid(guiCoord(kLeft, kTop), grid->GetSize());
        window->AddChild(whole);
        std::vector<std::int32_t> columns;
        for (const guiGridColumn& column : grid->GetColumns())
            columns.push_back(column.Width);
        const std::uint32_t rows = grid->GetRowCount();
        ASSERT_TRUE(whole->Reset(rows, 18, grid->GetColumnCount(), columns));
        for (std::uint32_t r = 0; r < rows; ++r) {
            const auto row = static_cast<std::int32_t>(r);
            whole->SetRowHeight(row, grid->GetRows()[r].Height);
            for (std::int32_t c = 0; c < static_cast<std::int32_t>(columns.size()); ++c)
                if (const auto* label = static_cast<const guiText*>(grid->GetCell(row, c)))
                    whole->SetCell(row, c, Label(label->GetText()));
        }
        const std::int32_t offset = grid->GetScrollOffset().y;
        // The fraction times the range is truncated, as in 0.9 × 90 giving 80, so a quarter pixel
        // is added to keep the copy from landing one pixel short of the offset.
        if (offset > 0)
            whole->ApplyVerticalPosition((static_cast<float>(offset) + 0.25f) /
                                         static_cast<float>(whole->GetScrollRange().y));
        Frame();
        // A failed ASSERT returns from the lambda, so with different offsets this step's cell
        // checks are skipped.
        ASSERT_EQ(whole->GetScrollOffset(), grid->GetScrollOffset());
        int shown = 0;
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::int32_t c = 0; c < static_cast<std::int32_t>(columns.size()); ++c) {
                const guiGlyph* a = grid->GetCell(static_cast<std::int32_t>(r), c);
                const guiGlyph* b = whole->GetCell(static_cast<std::int32_t>(r), c);
                ASSERT_EQ(a == nullptr, b == nullptr) << "row " << r << " column " << c;
                if (!a)
                    continue;
                ASSERT_EQ(a->IsCulled(), b->IsCulled()) << "row " << r << " column " << c;
                if (a->IsCulled())
                    continue;
                ++shown;
                EXPECT_EQ(a->GetPosition(), b->GetPosition()) << "row " << r << " column " << c;
                EXPECT_EQ(a->GetSize(), b->GetSize()) << "row " << r << " column " << c;
            }
        // At least one cell must be shown, or the comparison would prove nothing.
        EXPECT_GT(shown, 0);
        window->RemoveChild(whole);
    };
    sameAsWhole("the top");
    grid->ApplyVerticalPosition(0.5f);
    sameAsWhole("the middle");
    for (int i = 0; i < 3; ++i) {
        grid->ScrollVertical(1);
        sameAsWhole("a step down");
    }
    // The row below the one at the view's top, with rows of 18.
    const auto inView = static_cast<std::int32_t>(grid->GetScrollOffset().y / 18 + 1);
    grid->SetRowHeight(5, 40);
    grid->SetRowHeight(inView, 30);
    // New heights for rows above the view (40), in it (30) and below it (0).
    grid->SetRowHeight(250, 0);
    sameAsWhole("rows above, in and below the view change height");
    grid->ApplyVerticalPosition(0.2f);
    sameAsWhole("back up to rows laid out before the change");
    grid->SetCell(290, 1, Label("new"));
    sameAsWhole("a new label out of view");
    grid->ApplyVerticalPosition(1.0f);
    sameAsWhole("the end");
    for (std::int32_t r = 100; r < 140; ++r)
        grid->SetRowHeight(r, 4);
    // The sum of the heights of rows 0 to 119 is row 120's top. As a fraction of the range, it
    // brings that top to the view's top, among the rows 100 to 139 that are 4 high.
    std::int64_t top = 0;
    for (std::int32_t r = 0; r < 120; ++r)
        top += grid->GetRows()[static_cast<std::size_t>(r)].Height;
    grid->ApplyVerticalPosition(static_cast<float>(top) / static_cast<float>(grid->GetScrollRange().y));
    sameAsWhole("the view's top among short rows");
    grid->ScrollVertical(-1);
    sameAsWhole("a short row up");
    // InsertRow is reachable here only through the subclass's using-declaration.
    ASSERT_TRUE(grid->InsertRow(115));
    grid->SetCell(115, 0, Label("inserted"));
    grid->RemoveRow(10);
    sameAsWhole("a row inserted and one removed");
    grid->SetColumnWidth(0, 60);
    sameAsWhole("a narrower column");
    // A negative height, set back to 18 below.
    grid->SetRowHeight(7, -5);
    sameAsWhole("a row of negative height");
    grid->SetRowHeight(7, 18);
    grid->ApplyVerticalPosition(0.6f);
    sameAsWhole("that row mended");
    grid->SetSize(guiCoord(200, 300));
    sameAsWhole("a taller view");
}

// A cell glyph that logs its updates and may run an action in one of them.
class Recorder : public guiPlaceholder
{
public:
    explicit Recorder(std::vector<const guiGlyph*>& log) : guiPlaceholder(guiCoord(0, 0), guiCoord(10, 10)), m_Log(log)
    {
    }
    // Logs itself on each update. std::exchange empties once before calling it, so the action runs
    // a single time even if it causes another update.
    bool Update(gui::UpdateContext& context) override
    {
        m_Log.push_back(this);
        if (auto action = std::exchange(once, nullptr))
            action();
        return guiPlaceholder::Update(context);
    }
    // An action to run in the next update, after which it is cleared.
    std::function<void()> once;

private:
    // The log is held by reference, so it must outlive the recorder.
    std::vector<const guiGlyph*>& m_Log;
};

// The update pass reaches exactly the children a walk over every child reaches (those in view and
// the grid's own parts), in child order, however the rows were inserted, set and scrolled, and
// also when a child's update adds or removes cells on the way.
TEST_F(GridTest, AFrameUpdatesTheChildrenInViewInChildOrder)
{
    std::vector<const guiGlyph*> log;
    auto* grid = new InsertingGrid(guiCoord(kLeft, kTop), guiCoord(200, 100));
    window->AddChild(grid);
    const std::int32_t widths[] = {120, 80};
    grid->Reset(400, 18, 2, widths);
    const auto recorder = [&log] { return new Recorder(log); };
    for (std::int32_t r = 0; r < 400; ++r)
        grid->SetCell(r, r % 3 == 0 ? 1 : 0, recorder());
    auto* extra = recorder(); // a child that is no cell, among the cells
    grid->AddChild(extra);
    // Rows inserted above, in and below the view, their cells after every other child.
    for (const std::int32_t r : {2, 150, 3})
        ASSERT_TRUE(grid->InsertRow(r));
    // The cells set in the inserted rows 3, 2 and 150 come after every other child.
    for (const std::int32_t r : {3, 2, 150})
        grid->SetCell(r, 1, recorder());
    // The expected order is a plain walk over the children, keeping the recorders that are not out
    // of view. Fewer than 20 updates shows that rows out of view were skipped, and the extra child
    // is always reached.
    const auto walk = [&](const char* step) {
        SCOPED_TRACE(step);
        log.clear();
        Frame();
        std::vector<const guiGlyph*> expected;
        for (std::size_t i = 0; i < grid->GetChildCount(); ++i)
            if (const guiGlyph* child = grid->GetChild(i);
                dynamic_cast<const Recorder*>(child) && !child->IsOutOfView())
                expected.push_back(child);
        EXPECT_EQ(log, expected);
        EXPECT_LT(log.size(), 20u);
        EXPECT_NE(std::find(log.begin(), log.end(), extra), log.end());
    };
    walk("the top");
    grid->ApplyVerticalPosition(0.37f);
    walk("the middle");
    grid->ScrollVertical(1);
    walk("a step down");
    // Two rows below the one at the view's top, with rows of 18.
    const auto inView = static_cast<std::int32_t>(grid->GetScrollOffset().y / 18 + 2);
    grid->SetCell(inView, 1, recorder());
    grid->SetCell(390, 1, recorder());
    walk("a cell set in view and one below");
    grid->ApplyVerticalPosition(1.0f);
    walk("the end");
    grid->RemoveRow(398);
    grid->ApplyVerticalPosition(0.0f);
    walk("back at the top after a removal");

    // A cell's update that sets a cell in view adds a child the same frame reaches; one that
    // removes a later cell in view leaves it out.
    auto* first = static_cast<Recorder*>(grid->GetCell(0, 1));
    auto* added = recorder();
    // The cell at row 0 sets a cell at row 1 during its update, and the same frame reaches the new
    // cell.
    first->once = [&] { grid->SetCell(1, 1, added); };
    log.clear();
    Frame();
    EXPECT_NE(std::find(log.begin(), log.end(), added), log.end());
    auto* gone = grid->GetCell(4, 0);
    ASSERT_NE(gone, nullptr);
    // This time the update removes the cell at row 4, column 0, which must then not be updated.
    static_cast<Recorder*>(grid->GetCell(0, 1))->once = [&] { grid->SetCell(4, 0, nullptr); };
    log.clear();
    Frame();
    EXPECT_EQ(std::find(log.begin(), log.end(), gone), log.end());
    // With the actions used up, a plain frame again matches the walk.
    walk("after the changes on the way");
}

TEST_F(GridTest, ScrollsByWholeRowsMeasuredAtEachUpdate)
{
    // 10 rows of 18 are 180 high, so a view of 100 can scroll 90. The directions value is 1 until
    // PermScrolls makes it 3.
    guiGrid* grid = AddGrid(100, 100);
    grid->Resize(10, 1);
    EXPECT_EQ(grid->GetScrollRange().y, 90);
    EXPECT_EQ(grid->GetScrollDirections(), 1);
    grid->SetPermScrolls(true);
    EXPECT_EQ(grid->GetScrollDirections(), 3);
    grid->SetPermScrolls(false);

    Frame();
    grid->ScrollVertical(1);
    // One step down moves by a whole row, 18.
    EXPECT_EQ(grid->GetScrollOffset().y, 18);
    Frame();
    grid->ScrollVertical(-1);
    EXPECT_EQ(grid->GetScrollOffset().y, 0);
    grid->ScrollVertical(7);
    EXPECT_EQ(grid->GetScrollOffset().y, 0);
    grid->ApplyVerticalPosition(0.5f);
    // Position 0.5 of 90 is 45, between rows, and reads back as 0.5.
    EXPECT_EQ(grid->GetScrollOffset().y, 45);
    EXPECT_EQ(grid->GetVerticalPosition(), 0.5f);
    // A step from inside a row ends at that row's bottom; at the range a step forward stops.
    grid->ApplyVerticalPosition(0.9f);
    EXPECT_EQ(grid->GetScrollOffset().y, 80); // 0.9f x 90 truncated
    Frame();
    // Row 4 spans 72 to 90, so the step from 80 ends at 90.
    grid->ScrollVertical(1);
    EXPECT_EQ(grid->GetScrollOffset().y, 90);
    Frame();
    grid->ScrollVertical(1);
    EXPECT_EQ(grid->GetScrollOffset().y, 90);
}

TEST_F(GridTest, ScrollsByWholeColumns)
{
    guiGrid* grid = AddGrid(250, 100);
    const std::int32_t widths[] = {100, 100, 100};
    grid->Reset(2, 18, 3, widths);
    EXPECT_EQ(grid->GetScrollRange().x, 50);
    // Three columns of 100 in 250 leave 50, and the step forward is the 50 left, not a column's
    // 100.
    EXPECT_EQ(grid->GetScrollStepForward().x, 50);
    EXPECT_EQ(grid->GetScrollDirections(), 2);
    grid->ScrollHorizontal(1);
    EXPECT_EQ(grid->GetScrollOffset().x, 50);
    EXPECT_EQ(grid->GetScrollStepBack().x, 50);
    // The lines move with the columns, so the first point goes to x -50.
    EXPECT_EQ(grid->GetLines()->GetPoints()[0], guiCoord(-50, 0));
    grid->ScrollHorizontal(-1);
    EXPECT_EQ(grid->GetScrollOffset().x, 0);
}

// Nothing inside a cell out of view is updated, listed or hit; scrolled in, all of it is.
TEST_F(GridTest, ACellBelowTheViewIsCulledWithItsContentsUntilScrolledIn)
{
    guiGrid* grid = AddGrid(100, 100);
    grid->Resize(10, 1);
    auto* low = new guiButton(guiCoord(0, 0), guiCoord(10, 10));
    // Row 8 starts at y 144, below the view's 100.
    grid->SetCell(8, 0, low);
    Frame();
    // The button's visible children, which are checked along with it.
    std::vector<guiGlyph*> parts;
    for (std::size_t i = 0; i < low->GetChildCount(); ++i)
        if (low->GetChild(i)->IsVisible())
            parts.push_back(low->GetChild(i));
    ASSERT_FALSE(parts.empty());
    const auto listed = [&](guiGlyph* glyph) {
        const auto& list = window->GetDrawList();
        return std::find(list.begin(), list.end(), glyph) != list.end();
    };
    EXPECT_TRUE(low->IsCulled());
    EXPECT_FALSE(listed(low));
    for (guiGlyph* part : parts) {
        EXPECT_FALSE(listed(part));
        // Still dirty, because a part is not updated while its cell is culled.
        EXPECT_TRUE(part->IsDirty()); // never updated
    }
    guiWidget* hit = nullptr;
    // A hit at the button's place in row 8 finds nothing while the button is culled.
    EXPECT_FALSE(low->HitTest({kLeft + 5, kTop + 8 * 18 + 5}, hit));

    // Scrolled to the end, the button and its parts are listed and updated.
    grid->ApplyVerticalPosition(1.0f);
    Frame();
    EXPECT_FALSE(low->IsCulled());
    EXPECT_TRUE(listed(low));
    for (guiGlyph* part : parts) {
        EXPECT_TRUE(listed(part));
        EXPECT_FALSE(part->IsDirty());
    }
    // Back at the top, neither the button nor its parts are listed.
    grid->ApplyVerticalPosition(0.0f);
    Frame();
    EXPECT_FALSE(listed(low));
    for (guiGlyph* part : parts)
        EXPECT_FALSE(listed(part));
}

TEST_F(GridTest, RowSelectSpansTheBarAndPassesLeftAndRight)
{
    guiGrid* grid = AddGrid(200, 100);
    const std::int32_t widths[] = {50, 70};
    grid->Reset(3, 20, 2, widths);
    grid->SelectCell(1, 1, false);
    Frame();
    guiRectangle* bar = grid->GetSelectionBar();
    EXPECT_TRUE(bar->IsVisible());
    // With row select on, selecting cell (1, 1) puts the bar across both columns, 50 + 70 = 120
    // wide, on row 1 at y 20.
    EXPECT_EQ(bar->GetSize(), guiCoord(120, 20));
    EXPECT_EQ(bar->GetPosition(), guiCoord(0, 20));
    // With row select on, codes 37 and 39 are not taken, and 40 moves down. The selection point
    // holds the column in x and the row in y.
    EXPECT_FALSE(grid->OnKey(Arrow(37)));
    EXPECT_FALSE(grid->OnKey(Arrow(39)));
    EXPECT_TRUE(grid->OnKey(Arrow(40)));
    EXPECT_EQ(grid->GetSelection(), (gui::Point{1, 2}));
    // Typed characters with the same codes are no arrows.
    EXPECT_FALSE(grid->OnKey(guiMsgKey(38, false, false, false, false)));

    grid->SetRowSelect(false);
    grid->SelectCell(0, 0, false);
    Frame();
    // With row select off, the bar covers one cell, 50 wide. Code 37 at column 0 is taken but
    // stays put, and 39 moves to column 1, placing the bar at x 50.
    EXPECT_EQ(bar->GetSize(), guiCoord(50, 20));
    EXPECT_TRUE(grid->OnKey(Arrow(37)));
    EXPECT_EQ(grid->GetSelection(), (gui::Point{0, 0}));
    EXPECT_TRUE(grid->OnKey(Arrow(39)));
    EXPECT_EQ(grid->GetSelection(), (gui::Point{1, 0}));
    EXPECT_EQ(bar->GetPosition(), guiCoord(50, 0));
    // Selections made in code with false, and moves by key, raise no recorded event.
    EXPECT_TRUE(events.empty());
}

TEST_F(GridTest, PressesSelectAndDoubleClickByTheGuiClock)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    grid->SetCellData(1, 0, std::string("one"));
    Frame();
    // 3 rows of 18, so y 123 lies in row 1, which spans 118 to 136.
    const int x = kLeft + 10, y = kTop + 18 + 5;
    // The first press gives code 1, carrying the cell's data.
    Press(0, x, y);
    EXPECT_EQ(events, std::vector<int>{1});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(values[0]), "one");
    // A press 0.2 later on the same cell adds 4 and then 1.
    Press(0, x, y, 0.2f);
    EXPECT_EQ(events, (std::vector<int>{1, 4, 1}));
    // A press 0.5 later adds only 1, so the gap on the GUI clock decides.
    Press(0, x, y, 0.5f);
    EXPECT_EQ(events, (std::vector<int>{1, 4, 1, 1}));
    events.clear();
    // Button 2 gives 5 and then 1.
    Press(2, x, y);
    EXPECT_EQ(events, (std::vector<int>{5, 1}));
    events.clear();
    // y 159 is 59 into the grid, past the 54 pixels of rows, so the press gives 2 and clears the
    // selection.
    Press(0, x, kTop + 3 * 18 + 5);
    EXPECT_EQ(events, std::vector<int>{2});
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_FALSE(grid->GetSelectionBar()->IsVisible());
}

TEST_F(GridTest, TheHighlightFollowsThePointer)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    Frame();
    // 40 into the grid falls in row 2, which starts at 36.
    grid->OnMouseMove(At(kLeft + 5, kTop + 40));
    EXPECT_TRUE(grid->GetHighlightBar()->IsVisible());
    EXPECT_EQ(grid->GetHighlightBar()->GetPosition(), guiCoord(0, 36));
    // 90 down is past the three rows, so no bar shows.
    grid->OnMouseMove(At(kLeft + 5, kTop + 90));
    EXPECT_FALSE(grid->GetHighlightBar()->IsVisible());
    grid->OnMouseMove(At(kLeft + 5, kTop + 5));
    // Leaving hides the bar and is reported as handled.
    EXPECT_TRUE(grid->OnMouseLeave());
    EXPECT_FALSE(grid->GetHighlightBar()->IsVisible());
}

TEST_F(GridTest, UnselectableCellsClearTheSelection)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    grid->SetCellSelectable(1, 0, false);
    grid->SelectRow(0, false);
    Frame();
    // Moving down from row 0 onto the unselectable row 1 clears the selection, with no event.
    EXPECT_TRUE(grid->OnKey(Arrow(40)));
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_FALSE(grid->GetSelectionBar()->IsVisible());
    EXPECT_TRUE(events.empty());
    // Selecting it again with true gives one event, 2.
    grid->SelectCell(1, 0, true);
    EXPECT_EQ(events, std::vector<int>{2});
    events.clear();
    // Out of range: nothing changes.
    grid->SetCellSelectable(99, 99, false);
    grid->SetCellSelectable(-1, 0, false);
    grid->SetColumnSelectable(7, false);
    grid->SetColumnSelectable(-1, false);
    EXPECT_TRUE(grid->GetRows()[0].Cells[0].Selectable);
    EXPECT_TRUE(grid->GetRows()[2].Cells[0].Selectable);
    grid->SetColumnSelectable(0, false);
    // The column flag covers every row.
    EXPECT_FALSE(grid->GetRows()[2].Cells[0].Selectable);
    // Selecting a row past the end clears, with the event when asked.
    grid->SetColumnSelectable(0, true);
    grid->SelectRow(0, false);
    // Row 3 is past the 3 rows, so the selection clears and, with true, gives event 2.
    grid->SelectRow(3, true);
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_EQ(events, std::vector<int>{2});
}

TEST_F(GridTest, RemovingARowAboveASelectedLastRowClearsTheSelectionSilently)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    grid->SelectRow(2, false);
    Frame();
    EXPECT_TRUE(grid->GetSelectionBar()->IsVisible());
    // Removing row 0 leaves 2 rows, so index 2 no longer exists and the selection is dropped
    // without an event.
    grid->RemoveRow(0);
    EXPECT_EQ(grid->GetRowCount(), 2u);
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_FALSE(grid->GetSelectionBar()->IsVisible());
    Frame();
    EXPECT_TRUE(events.empty());
    // A selection whose row still exists keeps its index.
    grid->SelectRow(1, false);
    // Row 1 of 2 was selected; removing row 0 leaves 1 row, so index 1 is gone too.
    grid->RemoveRow(0);
    EXPECT_FALSE(grid->HasSelection());
    grid->SelectRow(0, false);
    // Removing a row past the end changes nothing.
    grid->RemoveRow(5);
    EXPECT_EQ(grid->GetSelection(), (gui::Point{0, 0}));
}

TEST_F(GridTest, AFocusedCellWidgetLeavesTheFocusWithItsRow)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    auto* box = new guiTextBox(guiCoord(0, 0), guiCoord(50, 16));
    grid->SetCell(1, 0, box);
    Frame();
    // The arrow key onto the widget's cell hands it the focus.
    grid->SelectRow(0, false);
    // Moving down onto row 1 gives the focus to the text box there, both in the grid and in the
    // window.
    EXPECT_TRUE(grid->OnKey(Arrow(40)));
    EXPECT_EQ(grid->GetFocusCellWidget(), box);
    EXPECT_EQ(window->GetFocusWidget(), box);
    // Removing that row takes the focus away.
    grid->RemoveRow(1);
    EXPECT_EQ(grid->GetFocusCellWidget(), nullptr);
    EXPECT_EQ(window->GetFocusWidget(), nullptr);
    Frame();
    // y 95 into the grid is past the 2 rows left, so the press clears the selection and gives 2.
    Press(0, kLeft + 5, kTop + 95);
    EXPECT_FALSE(grid->HasSelection());
    EXPECT_EQ(events, std::vector<int>{2});
}

TEST_F(GridTest, APressOnACellButtonGoesToTheButton)
{
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(3, 1);
    auto* button = new guiButton(guiCoord(0, 0), guiCoord(50, 14));
    int clicks = 0;
    button->SetOnClick(true);
    button->SetClickHandler([&](int) { ++clicks; });
    grid->SetCell(1, 0, button);
    grid->SelectRow(0, false);
    Frame();
    Frame();
    // y 124 is 6 into row 1. The press goes to the button, and row 0 stays selected.
    Press(0, kLeft + 10, kTop + 18 + 6);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(grid->GetSelection(), (gui::Point{0, 0}));
}

TEST_F(GridTest, RowHeightsSetBeforeTheDeviceWaitForTheNextUpdate)
{
    // The grid is not yet in the window, so the height change waits for an update.
    auto* grid = new guiGrid(guiCoord(kLeft, kTop), guiCoord(200, 100));
    grid->Resize(2, 1);
    grid->SetRowHeight(1, 30);
    EXPECT_TRUE(grid->IsRelayoutPending());
    // Point 4 starts the third row edge, still at 18 + 18 = 36.
    EXPECT_EQ(grid->GetLines()->GetPoints()[4], guiCoord(0, 36));
    window->AddChild(grid);
    Frame();
    EXPECT_FALSE(grid->IsRelayoutPending());
    // After the first frame it is 18 + 30 = 48. From then on a height change applies at once: 10 +
    // 30 = 40.
    EXPECT_EQ(grid->GetLines()->GetPoints()[4], guiCoord(0, 48));
    grid->SetRowHeight(0, 10);
    EXPECT_FALSE(grid->IsRelayoutPending());
    EXPECT_EQ(grid->GetLines()->GetPoints()[4], guiCoord(0, 40));
}

TEST_F(GridTest, AddColumnOnAGridWithoutColumnsTakesTheGridsWidth)
{
    guiGrid* grid = AddGrid(180, 100);
    // Clear(true) drops both the rows and the columns.
    grid->Clear(true);
    EXPECT_EQ(grid->GetRowCount(), 0u);
    EXPECT_EQ(grid->GetColumnCount(), 0u);
    // With no columns, the new one takes the grid's width of 180.
    grid->AddColumn();
    ASSERT_EQ(grid->GetColumnCount(), 1u);
    EXPECT_EQ(grid->GetColumns()[0].Width, 180);
    // SetCell on a grid with no rows adds row 0 at the default height of 18.
    grid->SetCell(0, 0, Box());
    EXPECT_EQ(grid->GetRows()[0].Height, 18);
}

TEST_F(GridTest, LoadCellPutsTheFileIntoTheSelectedCell)
{
    // The temporary directory becomes a search path, so the bare file name resolves.
    qwFileManager::GetInstance()->AddSearchPath(dir.Str());
    bftest::GlyphFields g;
    g.name = "loaded";
    g.size[0] = 40;
    g.size[2] = 10;
    // The file holds a lone placeholder named "loaded".
    dir.Write("cell.qwb", bftest::LayoutText().Placeholder(g).Str());
    guiGrid* grid = AddGrid(200, 100);
    grid->Resize(2, 1);
    grid->SelectRow(1, false);
    gui::PropertyList list;
    // LoadCell reads the named file into the selected cell, which is row 1 here.
    list.Add("LoadCell", "", gui::ActiveFilename{"cell.qwb", "*.qwb"});
    grid->SetProperties(list);
    ASSERT_NE(grid->GetCell(1, 0), nullptr);
    EXPECT_EQ(grid->GetCell(1, 0)->GetName(), "loaded");
    EXPECT_FALSE(grid->GetCell(1, 0)->IsSaved());
    EXPECT_TRUE(grid->GetCell(1, 0)->IsDeviceReady());
}

TEST_F(GridTest, PropertiesListTheGridsFieldsAndResizeIt)
{
    guiGrid* grid = AddGrid(200, 100);
    gui::PropertyList list;
    grid->GetProperties(list);
    // The grid's own properties come first, in this order.
    const std::vector<std::string> first = {"LoadCell",         "PermScrolls", "RowSelect",
                                            "BufferWidth",      "BorderWidth", "BorderColor",
                                            "DefaultRowHeight", "Columns",     "Rows"};
    ASSERT_GE(list.Entries().size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(list.Entries()[i].name, first[i]);
    gui::PropertyList set;
    set.Add("Rows", "4", std::int32_t{4});
    set.Add("Columns", "2", std::int32_t{2});
    set.Add("DefaultRowHeight", "12", std::int32_t{12});
    set.Add("BorderWidth", "0", std::int32_t{0});
    // Rows and Columns resize the grid, and a border of 0 hides the lines.
    grid->SetProperties(set);
    EXPECT_EQ(grid->GetRowCount(), 4u);
    EXPECT_EQ(grid->GetColumnCount(), 2u);
    EXPECT_EQ(grid->GetRows()[3].Height, 12);
    EXPECT_FALSE(grid->GetLines()->IsVisible());
}

// ---- Records ----

std::string GridRecord(std::string_view version, const std::string& counts, const std::string& fields)
{
    // Builds a [Grid] record in the given version from raw count and field lines, followed by a
    // 200 by 100 glyph named grid.
    bftest::LayoutText t(version);
    t.Section("[Grid]").Raw(counts).Raw(fields).Widget(true, "");
    bftest::GlyphFields g;
    g.name = "grid";
    // Glyph IDs are written from 1.04 on; "1.NN" strings compare in version order.
    g.withId = version >= "1.04";
    g.size[0] = 200;
    g.size[2] = 100;
    t.Glyph(g);
    return t.Str();
}

TEST(GridRecord, ColumnsZeroHasNoWidthsLineAndReadsBackWithoutColumns)
{
    const std::string text = bftest::GridKindsText();
    const std::size_t bare = text.find("Name bare");
    ASSERT_NE(bare, std::string::npos);
    const std::size_t start = text.rfind("[Grid]", bare);
    // The bare grid's record runs from its [Grid] line up to its name.
    const std::string record = text.substr(start, bare - start);
    // With 0 columns the widths line is left out, so RowHeight directly follows Columns.
    EXPECT_NE(record.find("Columns 0\nRowHeight 18\nBorderColor"), std::string::npos) << record;
    layouttest::Loaded l(text);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* grid = static_cast<guiGrid*>(gui::DynamicCast(l.root->FindByName("bare"), guiGrid::TypeRecord()));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetColumnCount(), 0u);
    EXPECT_EQ(grid->GetRowCount(), 0u);
    auto* table = static_cast<guiGrid*>(gui::DynamicCast(l.root->FindByName("table"), guiGrid::TypeRecord()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetColumns()[1].Width, 80);
    EXPECT_EQ(table->GetRows().size(), 3u);
    EXPECT_EQ(table->GetRows()[2].Height, 20);
    EXPECT_TRUE(table->GetPermScrolls());
    EXPECT_FALSE(table->GetRowSelect());
    EXPECT_EQ(table->GetBufferWidth(), 1);
    // The bars are the file's own, found by ID.
    EXPECT_EQ(table->GetSelectionBar(), table->FindByName("Sel Bar"));
    // That bar is the first child.
    EXPECT_EQ(table->GetChildIndex(table->GetSelectionBar()), 0);
    // Writing the whole tree again gives the fixture text.
    EXPECT_EQ(gui::WriteLayout(*l.root, gui::LayoutForm::Text), text);
}

TEST(GridRecord, BothFormsRoundTrip)
{
    const std::vector<std::uint8_t> binary = bftest::GridKindsBinary();
    layouttest::Loaded l(binary);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    const std::string again = gui::WriteLayout(*l.root, gui::LayoutForm::Binary);
    EXPECT_EQ(std::vector<std::uint8_t>(again.begin(), again.end()), binary);
    EXPECT_EQ(gui::WriteLayout(*l.root, gui::LayoutForm::Text), bftest::GridKindsText());
}

TEST(GridRecord, AnOldRecordGetsDefaultBarsAndNoPermScrolls)
{
    // This 1.04 record has none of the Highlight, Selection and PermScrolls lines that the 1.11
    // records further down carry.
    const std::string fields = "RowHeight 20\nColWidths 150 17\nBorderColor 1 1 1 1\nBorderWidth 2\nBufferWidth 0\n"
                               "RowSelect true\n";
    layouttest::Loaded l(GridRecord("1.04", "Rows 2\nColumns 1\n", fields));
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* grid = static_cast<guiGrid*>(l.root.Get());
    EXPECT_FALSE(grid->GetPermScrolls());
    ASSERT_NE(grid->GetSelectionBar(), nullptr);
    // Without those lines, the grid makes bars with IDs 100 and 101.
    EXPECT_EQ(grid->GetSelectionBar()->GetID(), 100);
    EXPECT_EQ(grid->GetHighlightBar()->GetID(), 101);
    EXPECT_EQ(grid->GetRows()[1].Height, 20);
    EXPECT_EQ(grid->GetColumns()[0].Width, 150);
}

TEST(GridRecord, ABarTheRecordDoesNotNameIsTheChildWithTheBarsId)
{
    guiWindow window("w", guiCoord(0, 0), guiCoord(400, 300), 9);
    auto* grid = new guiGrid(guiCoord(0, 0), guiCoord(200, 100));
    grid->GetSelectionBar()->SetName("mine");
    window.AddChild(grid);
    std::string text = gui::WriteLayout(window, gui::LayoutForm::Text);
    // 13 is the length of "Selection 100". The 7 that replaces it names no child, so the grid
    // takes its child with ID 100, the one named "mine".
    text.replace(text.find("Selection 100"), 13, "Selection 7");
    layouttest::Loaded l(text);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* read = static_cast<guiGrid*>(gui::DynamicCast(l.root->GetChild(0), guiGrid::TypeRecord()));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetSelectionBar(), nullptr);
    EXPECT_EQ(read->GetSelectionBar()->GetName(), "mine");
    int rectangles = 0;
    for (std::size_t i = 0; i < read->GetChildCount(); ++i)
        rectangles += gui::DynamicCast(read->GetChild(i), guiRectangle::TypeRecord()) != nullptr;
    // Two rectangles: the file's two bars, with no new bar made in place of the one the record
    // does not name.
    EXPECT_EQ(rectangles, 2);
}

TEST(GridRecord, CountsBeyondTheLimitsFailWithOneLineAndNoLargeAllocation)
{
    const std::string rest = "RowHeight 18\nColWidths 1 17\nBorderColor 1 1 1 1\nBorderWidth 2\nBufferWidth 0\n"
                             "RowSelect true\nHighlight -1\nSelection -1\nPermScrolls false\n";
    // The cases are: both counts at 100000; a negative row count; a column count of 2^32 + 1,
    // which does not fit in 32 bits; 20000 columns with no rows; and 300 by 300 cells.
    for (const char* counts : {"Rows 100000\nColumns 100000\n", "Rows -1\nColumns 1\n", "Rows 1\nColumns 4294967297\n",
                               "Rows 0\nColumns 20000\n", "Rows 300\nColumns 300\n"}) {
        SCOPED_TRACE(counts);
        qw::DiagnosticsCapture capture;
        // The inner scope frees the layout before the counter stops.
        bftest::HeapCounter::Start();
        {
            layouttest::Loaded l(GridRecord("1.11", counts, rest), "grid.qwb");
            EXPECT_FALSE(l.result.ok);
            ASSERT_NE(l.root.Get(), nullptr);
            auto* grid = static_cast<guiGrid*>(l.root.Get());
            EXPECT_EQ(grid->GetRowCount(), 0u);
            EXPECT_EQ(grid->GetColumnCount(), 0u);
        }
        bftest::HeapCounter::Stop();
        // The largest single allocation must stay under 64 MiB.
        EXPECT_LT(bftest::HeapCounter::Largest(), 64u << 20);
        // Exactly one diagnostic line, naming the file and a line number.
        const std::regex line(R"(\[ guiManager::LoadLayout \] : grid\.qwb: [^\n]+ at line [0-9]+\n)");
        EXPECT_TRUE(std::regex_match(capture.output, line)) << capture.output;
    }
    // The binary form refuses them the same way.
    bftest::LayoutBinary b;
    b.Kind(7);
    // The binary record gives 100000, 100000 and 18 in the text form's order of rows, columns and
    // row height.
    b.Bytes().I32(100000).I32(100000).I32(18);
    qw::DiagnosticsCapture capture;
    layouttest::Loaded l(b.Str(), "grid.qwb");
    EXPECT_FALSE(l.result.ok);
    EXPECT_NE(capture.output.find("too large"), std::string::npos) << capture.output;
}

} // namespace

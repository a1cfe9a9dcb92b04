// Scrollers on a running null-device GUI, over a list of rows written here: which bars show and
// where, how much room the content keeps, stepping by arrows, sliders and keys, holding an arrow,
// the "Orientations" property, content that cannot scroll, and their records.

#include "gui/core/guiCreator.h"
#include "gui/core/guiProperties.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/decorators/guiBackground.h"
#include "gui/decorators/guiBorder.h"
#include "gui/decorators/guiScroller.h"
#include "gui/drawing/guiImage.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiGrid.h"
#include "gui/widgets/guiScrollBar.h"
#include "gui/widgets/guiScrollable.h"
#include "gui/widgets/guiSlider.h"
#include "tests/gui/widgets/ScrollTestUtil.h"
#include "tests/support/gui/GuiInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Rows of 18 pixels, as many as asked, and a content width: it needs vertical scrolling while the
// rows are taller than it is, horizontal while the content is wider. A step is one row (or 18
// pixels across); positions are fractions of what is hidden.
class Rows : public guiScrollable
{
public:
    static constexpr int kRow = 18;

    Rows(int rows, int width) : rows(rows), width(width) { SetSize(guiCoord(200, 100)); }

    int GetScrollDirections() const override
    {
        const gui::Point size = ToPixels(GetSize());
        return (rows * kRow > size.y ? 1 : 0) | (width > size.x ? 2 : 0);
    }
    void ScrollVertical(int step) override { top = std::max(0, top + step * kRow); }
    void SetVerticalPosition(float fraction) override { top = static_cast<int>(fraction * HiddenHeight()); }
    float GetVerticalPosition() const override
    {
        return HiddenHeight() > 0 ? static_cast<float>(top) / static_cast<float>(HiddenHeight()) : 0.0f;
    }
    void ScrollHorizontal(int step) override { left = std::max(0, left + step * kRow); }
    void SetHorizontalPosition(float fraction) override
    {
        left = static_cast<int>(fraction * std::max(0, width - ToPixels(GetSize()).x));
    }

    int HiddenHeight() const { return std::max(0, rows * kRow - ToPixels(GetSize()).y); }

    int rows;
    int width;
    int top = 0;
    int left = 0;
};

class Scroller : public scrolltest::ScrollTest
{
protected:
    // A scroller of 200 x 100 at (100, 100) around rows of the given count and width.
    guiScroller* Add(int rows, int width = 100, std::int32_t orientations = 3)
    {
        content = new Rows(rows, width);
        guiScrollBarParams params;
        params.Orientations = orientations;
        params._Position = guiCoord(100, 100);
        scroller = new guiScroller(content, params);
        window->AddChild(scroller);
        input.Frame();
        return scroller;
    }
    float ThumbY() const { return scroller->GetVertical()->GetSlider()->GetThumb()->GetPosition().y; }
    static guiMsgKey Key(int code, bool special = true) { return guiMsgKey(code, special, false, false, false); }

    Rows* content = nullptr;
    guiScroller* scroller = nullptr;
    bftest::GuiInput input{scene};
};

TEST_F(Scroller, ContentThatNeedsOnlyVerticalScrollingGetsTheBarAtTheRightEdge)
{
    Add(12);
    ASSERT_NE(scroller->GetScrollable(), nullptr);
    EXPECT_EQ(content->GetPosition(), guiCoord(0, 0));
    EXPECT_EQ(scroller->GetPosition(), guiCoord(100, 100));
    ASSERT_TRUE(scroller->GetVertical() && scroller->GetHorizontal());
    EXPECT_TRUE(scroller->GetVertical()->IsVisible());
    EXPECT_FALSE(scroller->GetHorizontal()->IsVisible());
    EXPECT_EQ(scroller->GetVertical()->GetPosition(), guiCoord(184, 0));
    EXPECT_EQ(scroller->GetVertical()->GetSize(), guiCoord(16, 100));
    EXPECT_EQ(content->ToPixels(content->GetSize()), (gui::Point{184, 100}));
    // The bar's arrows stand on the screen where the scroller places them.
    EXPECT_EQ(scroller->GetVertical()->GetMore()->GetDrawOrigin(), (gui::Point{284, 100}));
}

TEST_F(Scroller, BothBarsLeaveTheCornerAndTheContentShrinksBothWays)
{
    Add(12, 400);
    EXPECT_TRUE(scroller->GetHorizontal()->IsVisible());
    EXPECT_EQ(scroller->GetVertical()->GetSize(), guiCoord(16, 84));
    EXPECT_EQ(scroller->GetHorizontal()->GetPosition(), guiCoord(0, 84));
    EXPECT_EQ(scroller->GetHorizontal()->GetSize(), guiCoord(184, 16));
    EXPECT_EQ(content->ToPixels(content->GetSize()), (gui::Point{184, 84}));
}

TEST_F(Scroller, WhenTheContentStopsNeedingABarItHidesAndTheContentGoesBackToTheTop)
{
    Add(12);
    scroller->ScrollDown();
    scroller->ScrollDown();
    EXPECT_EQ(content->top, 36);
    content->rows = 3;
    input.Frame();
    EXPECT_FALSE(scroller->GetVertical()->IsVisible());
    EXPECT_EQ(content->top, 0);
    EXPECT_EQ(content->ToPixels(content->GetSize()), (gui::Point{200, 100}));
    content->rows = 20;
    input.Frame();
    EXPECT_TRUE(scroller->GetVertical()->IsVisible());
    EXPECT_EQ(content->ToPixels(content->GetSize()), (gui::Point{184, 100}));
}

TEST_F(Scroller, ArrowKeysWithTheControlFlagStepTheContentAndEveryKeyIsTaken)
{
    Add(12);
    const float top = ThumbY();
    EXPECT_TRUE(scroller->OnKey(Key(0x28)));
    EXPECT_EQ(content->top, 18);
    EXPECT_GT(ThumbY(), top);
    const float down = ThumbY();
    // A typed character with the arrow's code, and keys that are no arrows, change nothing.
    for (const guiMsgKey& key : {Key(0x26, false), Key(0x28, false), Key(13), Key(0x21), Key('a', false)}) {
        EXPECT_TRUE(scroller->OnKey(key));
        EXPECT_EQ(content->top, 18);
        EXPECT_EQ(ThumbY(), down);
    }
    // A key the content does not take reaches the scroller around it.
    EXPECT_TRUE(content->OnKey(Key(0x26)));
    EXPECT_EQ(content->top, 0);
    EXPECT_EQ(ThumbY(), top);
    EXPECT_TRUE(scroller->OnKey(Key(0x27)));
    EXPECT_EQ(content->left, 18);
    EXPECT_TRUE(scroller->OnKey(Key(0x25)));
    EXPECT_EQ(content->left, 0);
}

TEST_F(Scroller, ClickingMoreStepsOneRowAndHoldingItRepeatsAfterTheButtonsDelay)
{
    Add(30);
    const float top = ThumbY();
    // The More arrow is the bar's last 16 pixels.
    input.Click(292, 192);
    EXPECT_EQ(content->top, 18);
    EXPECT_GT(ThumbY(), top);
    input.Frame();
    EXPECT_FLOAT_EQ(scroller->GetScrollable()->GetStoredVerticalPosition(), 18.0f / (30 * 18 - 100));

    content->top = 0;
    input.MoveTo(292, 192);
    input.Press();
    for (int i = 0; i < 39; ++i)
        input.Frame(0.01f);
    EXPECT_EQ(content->top, 0) << "nothing before the delay";
    for (int i = 0; i < 51; ++i)
        input.Frame(0.01f);
    const int repeats = content->top / Rows::kRow;
    EXPECT_GE(repeats, 9);
    EXPECT_LE(repeats, 10);
    input.Release();
    EXPECT_EQ(content->top, (repeats + 1) * Rows::kRow) << "the release clicks once more";
}

TEST_F(Scroller, TheSliderPositionsTheContent)
{
    Add(30);
    scroller->OnVerticalSlider(0.5f);
    EXPECT_EQ(content->top, (30 * 18 - 100) / 2);
    EXPECT_FLOAT_EQ(scroller->GetScrollable()->GetStoredVerticalPosition(), 0.5f);
    // A click on the track halfway down the thumb's travel.
    scroller->OnVerticalSlider(0.0f);
    input.Frame();
    input.Click(292, 100 + 16 + 34);
    EXPECT_EQ(content->top, (30 * 18 - 100) / 2);
}

TEST_F(Scroller, AScrollerOverContentThatCannotScrollLeavesItAlone)
{
    auto* button = new guiButton(guiCoord(0, 0), guiCoord(200, 100));
    guiScrollBarParams params;
    params.Orientations = 3;
    scroller = new guiScroller(button, params);
    window->AddChild(scroller);
    input.Frame();
    EXPECT_EQ(scroller->GetScrollable(), nullptr);
    EXPECT_FALSE(scroller->CanWrap(button));
    EXPECT_FALSE(scroller->GetVertical()->IsVisible());
    EXPECT_FALSE(scroller->GetHorizontal()->IsVisible());
    for (int code : {0x25, 0x26, 0x27, 0x28})
        EXPECT_TRUE(scroller->OnKey(Key(code)));
    scroller->ScrollDown();
    scroller->OnHorizontalSlider(1.0f);
    input.Frame();
    EXPECT_FALSE(scroller->GetVertical()->IsVisible());
    EXPECT_EQ(button->GetSize(), guiCoord(200, 100));

    // Nothing wrapped at all: the creator's scroller.
    guiGlyph* bare = gui::CreateDefault(guiScroller::TypeRecord(), guiCoord(10, 10), guiCoord(50, 50));
    ASSERT_NE(bare, nullptr);
    window->AddChild(bare);
    auto* empty = static_cast<guiScroller*>(bare);
    EXPECT_EQ(empty->GetOrientations(), 1);
    EXPECT_EQ(empty->GetHorizontal(), nullptr);
    EXPECT_TRUE(empty->OnKey(Key(0x28)));
    empty->ScrollUp();
    input.Frame();
    EXPECT_FALSE(empty->GetVertical()->IsVisible());
}

TEST_F(Scroller, CanWrapOnlyWhatIsOrWrapsAScrollable)
{
    Add(12);
    auto* button = new guiButton(guiCoord(0, 0), guiCoord(10, 10));
    button->AddRef();
    EXPECT_FALSE(scroller->CanWrap(button));
    EXPECT_FALSE(scroller->CanWrap(nullptr));
    auto* border = new guiBorder();
    border->AddRef();
    border->SetWidget(new Rows(3, 10));
    EXPECT_TRUE(scroller->CanWrap(border));
    EXPECT_TRUE(scroller->CanWrap(content));
    border->Release();
    button->Release();
}

TEST_F(Scroller, SettingOrientationsRebuildsConnectedBars)
{
    Add(12, 400);
    gui::PropertyList list;
    scroller->GetProperties(list);
    ASSERT_NE(list.Find("Orientations"), nullptr);
    EXPECT_EQ(list.Find("Orientations")->text, "3");
    list.Find("Orientations")->value = std::int32_t{2};
    scroller->SetProperties(list);
    input.Frame();
    EXPECT_EQ(scroller->GetVertical(), nullptr);
    ASSERT_NE(scroller->GetHorizontal(), nullptr);
    EXPECT_EQ(scroller->GetChildCount(), 1u);
    EXPECT_TRUE(scroller->GetHorizontal()->IsVisible());
    EXPECT_EQ(scroller->GetHorizontal()->GetSize(), guiCoord(200, 16));
    EXPECT_EQ(content->ToPixels(content->GetSize()), (gui::Point{200, 84}));
    // Its right arrow is connected.
    input.Click(292, 192);
    EXPECT_EQ(content->left, 18);
}

// The same over the toolkit's own grid: twelve rows of 18 pixels in a 200 x 100 scroller.
class ScrollerOverGrid : public Scroller
{
protected:
    void SetUp() override
    {
        Scroller::SetUp();
        grid = new guiGrid(guiCoord(0, 0), guiCoord(200, 100));
        grid->Resize(12, 1);
        // Narrow enough to need no horizontal scrolling beside the vertical bar.
        grid->SetColumnWidth(0, 150);
        guiScrollBarParams params;
        params.Orientations = 3;
        params._Position = guiCoord(100, 100);
        scroller = new guiScroller(grid, params);
        window->AddChild(scroller);
        input.Frame();
        input.Frame();
    }
    int Offset() const { return grid->GetScrollOffset().y; }
    // The grid works its steps out in its update, as between the player's clicks and keys.
    void Down(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            scroller->ScrollDown();
            input.Frame();
        }
    }

    guiGrid* grid = nullptr;
};

TEST_F(ScrollerOverGrid, ShowsTheVerticalBarAndMakesTheGridNarrowerAtFullHeight)
{
    EXPECT_EQ(scroller->GetScrollable(), grid);
    EXPECT_TRUE(scroller->GetVertical()->IsVisible());
    EXPECT_FALSE(scroller->GetHorizontal()->IsVisible());
    EXPECT_EQ(scroller->GetVertical()->GetPosition(), guiCoord(184, 0));
    EXPECT_EQ(grid->GetPosition(), guiCoord(0, 0));
    EXPECT_EQ(grid->GetPixelSize(), (gui::Point{184, 100}));
}

TEST_F(ScrollerOverGrid, MoreStepsOneRowMovesTheThumbAndStepsStopAtTheEndOfTheRange)
{
    const float top = ThumbY();
    input.Click(292, 192);
    EXPECT_EQ(Offset(), 18);
    EXPECT_GT(ThumbY(), top);
    // Steps stop once the range is reached, at most a row past it (they are not clamped).
    const int range = grid->GetScrollRange().y;
    Down(12);
    EXPECT_GE(Offset(), range);
    EXPECT_LT(Offset(), range + 18);
    const int end = Offset();
    Down();
    EXPECT_EQ(Offset(), end);
    // The thumb stops at the end of its travel: (100 - 16 - 16) - 12 - 12 in the slider's space.
    EXPECT_EQ(ThumbY(), 44.0f);
}

TEST_F(ScrollerOverGrid, ArrowKeysStepTheGridAndOtherKeysAreTakenWithoutEffect)
{
    Down(2);
    const float down = ThumbY();
    EXPECT_TRUE(scroller->OnKey(Key(0x26)));
    EXPECT_EQ(Offset(), 18);
    EXPECT_LT(ThumbY(), down);
    const float thumb = ThumbY();
    for (const guiMsgKey& key : {Key(0x26, false), Key(13), Key('x', false)}) {
        EXPECT_TRUE(scroller->OnKey(key));
        EXPECT_EQ(Offset(), 18);
        EXPECT_EQ(ThumbY(), thumb);
    }
}

TEST_F(ScrollerOverGrid, WhenTheRowsFitTheBarHidesAndTheGridReturnsToTheTop)
{
    Down(2);
    EXPECT_EQ(Offset(), 36);
    while (grid->GetRowCount() > 3)
        grid->RemoveRow(0);
    input.Frame();
    input.Frame();
    EXPECT_FALSE(scroller->GetVertical()->IsVisible());
    EXPECT_EQ(Offset(), 0);
    EXPECT_EQ(grid->GetPixelSize(), (gui::Point{200, 100}));
}

TEST_F(ScrollerOverGrid, CanWrapABorderAroundAGridButNotAButton)
{
    auto* border = new guiBorder();
    border->AddRef();
    border->SetWidget(new guiGrid(guiCoord(0, 0), guiCoord(50, 50)));
    EXPECT_TRUE(scroller->CanWrap(border));
    auto* button = new guiButton(guiCoord(0, 0), guiCoord(10, 10));
    button->AddRef();
    EXPECT_FALSE(scroller->CanWrap(button));
    button->Release();
    border->Release();
}

class ScrollerRecords : public Scroller, public ::testing::WithParamInterface<gui::LayoutForm>
{
};

TEST_P(ScrollerRecords, TakeTheirBarsFromTheirChildrenAndWriteTheSameBytes)
{
    guiScrollBarParams params;
    params.Orientations = 3;
    guiScroller made(new guiButton(guiCoord(0, 0), guiCoord(80, 40)), params);
    made.SetName("scroller");
    const std::string bytes = gui::WriteLayout(made, GetParam());
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "scroller");
    ASSERT_TRUE(result.ok) << result.context.Reason();
    guiGlyph* root = result.root;
    root->AddRef();
    auto* read = static_cast<guiScroller*>(gui::DynamicCast(root, guiScroller::TypeRecord()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetChildCount(), 2u) << "no bars beyond the record's";
    EXPECT_EQ(read->GetVertical(), read->GetChild(0));
    EXPECT_EQ(read->GetHorizontal(), read->GetChild(1));
    EXPECT_EQ(read->GetOrientations(), 3);
    ASSERT_NE(read->GetWidget(), nullptr);
    EXPECT_EQ(read->GetWidget()->GetTypeRecord().GetKind(), guiButton::TypeRecord().GetKind());
    EXPECT_EQ(gui::WriteLayout(*read, GetParam()), bytes);
    root->Release();
}

INSTANTIATE_TEST_SUITE_P(Forms, ScrollerRecords, ::testing::Values(gui::LayoutForm::Text, gui::LayoutForm::Binary));

TEST_F(Scroller, ARecordWhoseBarReferencesNameOtherKindsHasNoBars)
{
    guiScrollBarParams params;
    params.Orientations = 3;
    guiScroller made(new guiButton(guiCoord(0, 0), guiCoord(80, 40)), params);
    made.AddChild(new guiButton(guiCoord(0, 0), guiCoord(8, 8)));
    std::string text = gui::WriteLayout(made, gui::LayoutForm::Text);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Vertical true 0", "Vertical true 2"},
                                   {"Horizontal true 1", "Horizontal true 0"}}) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    gui::LayoutResult result =
        gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "scroller");
    ASSERT_TRUE(result.ok) << result.context.Reason();
    result.root->AddRef();
    auto* read = static_cast<guiScroller*>(result.root);
    EXPECT_EQ(read->GetVertical(), nullptr) << "a button is no bar";
    EXPECT_EQ(read->GetHorizontal(), read->GetChild(0)) << "the vertical bar serves as the horizontal one";
    window->AddChild(read);
    input.Frame();
    read->ScrollDown();
    read->Release();
}

// A background's own size in a file may disagree with its widget's; the scroller around it must
// still size what it wraps on the first update, or writing the tree, reading it back and writing
// it again gives other sizes.
TEST_F(Scroller, AReadBackgroundWithAStaleSizeIsSizedByItsScrollerAndWritesTheSameTwice)
{
    guiScrollBarParams params;
    params.Orientations = 0;
    guiScroller made(new guiBackground(new guiButton(guiCoord(0, 0), guiCoord(200, 100)), guiImageParams()), params);
    std::string text = gui::WriteLayout(made, gui::LayoutForm::Text);
    // The background's and the scroller's own sizes are the last two; the button keeps its own.
    for (int i = 0; i < 2; ++i) {
        const std::size_t at = text.rfind("Size 200 0 100 0");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 16, "Size 0 0 0 0");
    }
    // Updated alone, as a layout is before it is saved: a window would number it as its child.
    auto loadAndUpdate = [](const std::string& bytes) {
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "scroller");
        EXPECT_TRUE(result.ok) << result.context.Reason();
        qwRefPtr<guiGlyph> root(result.root);
        if (root)
            root->UpdateTree(gui::UpdateContext::Get());
        return root;
    };
    const qwRefPtr<guiGlyph> first = loadAndUpdate(text);
    ASSERT_TRUE(first);
    auto* background = static_cast<guiScroller*>(first.Get())->GetWidget();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetSize(), guiCoord(0, 0)) << "the scroller's size, not the file's button";
    const std::string written = gui::WriteLayout(*first, gui::LayoutForm::Text);
    const qwRefPtr<guiGlyph> second = loadAndUpdate(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(gui::WriteLayout(*second, gui::LayoutForm::Text), written);
}

} // namespace

// The compositor on the null device: line flow of units, blanks, centring, the item limit, line
// and fraction scrolling, and its record.

#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/layout/guiLayout.h"
#include "gui/richtext/guiCompositor.h"
#include "tests/gui/drawing/DrawingTestUtil.h"

#include <memory>

namespace {

// Each test makes a compositor through Make, which sets its margins and runs its device pass so
// that items are placed as they are added, then adds image boxes of a fixed size or text runs and
// reads the pixel positions of the unit glyphs each item made. Box and TextRun fill in only the
// parameter that matters, a size or a text, and Advance measures text with a throwaway guiText so
// the expected positions follow the font. The record tests write a compositor in text or binary
// form, read it into a new one through a context named "record" at version 1.11, and check that
// context for failure.
guiImageParams Box(float width, float height)
{
    guiImageParams params;
    params._Size = guiCoord(width, height);
    return params;
}

guiTextParams TextRun(const std::string& text)
{
    guiTextParams params;
    params._Text = text;
    return params;
}

gui::Point At(const guiGlyph* glyph)
{
    return glyph->ToPixels(glyph->GetPosition());
}

class Compositor : public bftest::DrawingTest
{
protected:
    // A compositor between x 0 and 100 whose device objects exist, so it lays out.
    guiCompositor& Make(std::unique_ptr<guiLayoutStrategy> strategy = std::make_unique<guiLineLayout>())
    {
        compositor = std::make_unique<guiCompositor>(std::move(strategy));
        // A right edge of 100 is what makes a third 40-wide box wrap: 40 + 40 = 80 fits, 120 does
        // not.
        compositor->SetMargins(0, 100, 50);
        // Without the device pass nothing is placed, as
        // NothingIsPlacedWithoutAStrategyOrBeforeTheDevicePass shows.
        compositor->CreateDeviceObjectsPass();
        return *compositor;
    }
    int Advance(const std::string& text)
    {
        guiText probe(guiCoord(0, 0), guiCoord(0, 0));
        // The right edge of the measured run is its advance in pixels.
        return probe.Measure(text).right;
    }
    // The unit glyph j of item i.
    guiGlyph* Unit(std::size_t i, std::size_t j) { return compositor->GetItems()[i].units[j]; }

    std::unique_ptr<guiCompositor> compositor;
};

TEST_F(Compositor, AUnitThatPassesTheRightMarginStartsANewLineAtTheLeft)
{
    guiCompositor& c = Make();
    for (int i = 0; i < 3; ++i)
        c.AddItem(Box(40, 20), 0);
    // The third box would end at 120, past 100, so it opens the second line at y 20.
    EXPECT_EQ(At(Unit(0, 0)), (gui::Point{0, 0}));
    EXPECT_EQ(At(Unit(1, 0)), (gui::Point{40, 0}));
    EXPECT_EQ(At(Unit(2, 0)), (gui::Point{0, 20}));
    EXPECT_EQ(c.GetLastLineStart(), (gui::Point{0, 20}));
    // Here the scroll height equals the last line's start y, 20.
    EXPECT_EQ(c.GetScrollHeight(), 20);
}

TEST_F(Compositor, ABlankOpeningALineTakesNoRoomAndOneInsideALineTakesItsWidth)
{
    guiCompositor& c = Make();
    // " x y" gives four units, in the order blank, x, blank, y.
    c.AddItem(TextRun(" x y"), 0);
    const auto& units = c.GetItems()[0].units;
    ASSERT_EQ(units.size(), 4u);
    // Both blanks have null units; the leading one takes no room, while the inner one still moves
    // y on by its width.
    EXPECT_EQ(units[0], nullptr);
    EXPECT_EQ(units[2], nullptr);
    EXPECT_EQ(At(units[1]).x, 0);
    EXPECT_EQ(At(units[3]).x, Advance("x") + Advance(" "));
    // Only the two visible units become children.
    EXPECT_EQ(c.GetChildCount(), 2u);
}

TEST_F(Compositor, TheNextItemsAlignmentDecidesHowALineIsPlaced)
{
    guiCompositor& c = Make();
    // The first item ends in a break with alignment 2, yet it is placed by the next item's
    // alignment 0, so "ab" stays at x 0.
    c.AddItem(TextRun("ab\n"), 2);
    c.AddItem(TextRun("cd"), 0);
    EXPECT_EQ(At(Unit(0, 0)).x, 0);
    EXPECT_GT(At(Unit(1, 0)).y, At(Unit(0, 0)).y);

    // Both centred: each line is centred by its own end, a line ended by a break included.
    c.Clear();
    c.AddItem(TextRun("ab\n"), 2);
    c.AddItem(TextRun("cd"), 2);
    // Centred between 0 and 100, x = (100 - advance) / 2: an advance of 14 gives 43.
    EXPECT_EQ(At(Unit(0, 0)).x, (100 - Advance("ab")) / 2);
    EXPECT_EQ(At(Unit(1, 0)).x, (100 - Advance("cd")) / 2);
}

TEST_F(Compositor, TheItemLimitDropsTheOldestItemAndItsGlyphs)
{
    guiCompositor& c = Make();
    c.SetParamLimit(3);
    // "one two" gives two glyphs and a null blank, so with two boxes there are 4 children.
    c.AddItem(TextRun("one two"), 0);
    guiGlyph* oldest = Unit(0, 0);
    // An extra reference keeps the dropped glyph alive so its parent and index can still be
    // checked; Release gives it back.
    oldest->AddRef();
    c.AddItem(Box(40, 20), 0);
    c.AddItem(Box(40, 20), 0);
    EXPECT_EQ(c.GetChildCount(), 4u);
    // The fourth item drops the first with its two glyphs, leaving three boxes and 3 children.
    c.AddItem(Box(40, 20), 0);
    ASSERT_EQ(c.GetItems().size(), 3u);
    EXPECT_EQ(c.GetChildCount(), 3u);
    EXPECT_EQ(c.GetChildIndex(oldest), -1);
    EXPECT_EQ(oldest->GetParent(), nullptr);
    oldest->Release();
    // The rest moved up to the first line.
    EXPECT_EQ(At(Unit(0, 0)), (gui::Point{0, 0}));
    EXPECT_EQ(At(Unit(1, 0)), (gui::Point{40, 0}));

    // A limit of 0 or below keeps every item: 3 + 2 = 5.
    for (const int limit : {0, -1}) {
        c.SetParamLimit(limit);
        c.AddItem(Box(40, 20), 0);
    }
    EXPECT_EQ(c.GetItems().size(), 5u);
}

TEST_F(Compositor, ScrollingALineOnContentThatFitsStillMovesToTheTargetBelow)
{
    guiCompositor& c = Make();
    c.AddItem(Box(40, 20), 0);
    // One 20-tall box starts its only line at 0, so there is no scroll range, yet the next line
    // down is known at y 20.
    ASSERT_EQ(c.GetScrollHeight(), 0);
    EXPECT_EQ(c.GetLineBelowTarget(), (gui::Point{0, 20}));
    c.SetDirty(false);
    // ScrollLine(1) still moves the compositor up by 20 and marks it dirty while returning 0;
    // ScrollLine(0) leaves it there.
    EXPECT_EQ(c.ScrollLine(1), 0.0f);
    EXPECT_EQ(At(&c), (gui::Point{0, -20}));
    EXPECT_TRUE(c.IsDirty());
    EXPECT_EQ(c.ScrollLine(0), 0.0f);
    EXPECT_EQ(At(&c), (gui::Point{0, -20}));
}

TEST_F(Compositor, AScrollFractionMovesOnceToThatShareOfTheRange)
{
    guiCompositor& c = Make();
    // Two 60-wide boxes would need 120, so each of the eleven takes its own 20-pixel line and the
    // last starts at 200, the scroll range.
    for (int i = 0; i < 11; ++i)
        c.AddItem(Box(60, 20), 0);
    ASSERT_EQ(c.GetLastLineStart(), (gui::Point{0, 200}));
    // Half of the 200 range is an offset of 100.
    c.SetScrollFraction(0.5f);
    EXPECT_EQ(At(&c), (gui::Point{0, -100}));
    EXPECT_EQ(c.GetScrollFraction(), 0.5f);
    c.SetDirty(false);
    // The same fraction again does not mark it dirty.
    c.SetScrollFraction(0.5f);
    EXPECT_FALSE(c.IsDirty());

    // Laid out again from there, the line above the top and the first line below it are known.
    c.Layout();
    // At offset 100 the nearest lines around the top are at 80 and 120.
    EXPECT_EQ(c.GetLineAboveTarget(), (gui::Point{0, 80}));
    EXPECT_EQ(c.GetLineBelowTarget(), (gui::Point{0, 120}));
    // One line up moves to 80, and the fraction returned is 80 / 200 = 0.4.
    EXPECT_FLOAT_EQ(c.ScrollLine(-1), 80.0f / 200.0f);
    EXPECT_EQ(At(&c), (gui::Point{0, -80}));

    // Cleared, there is no range, and it still comes back to the top.
    c.Clear();
    c.SetScrollFraction(0.0f);
    EXPECT_EQ(At(&c), (gui::Point{0, 0}));
}

TEST_F(Compositor, NothingIsPlacedWithoutAStrategyOrBeforeTheDevicePass)
{
    // Items added before the device pass all stay at (0, 0); only a Layout after the pass places
    // the third at (0, 20).
    guiCompositor early(std::make_unique<guiLineLayout>());
    early.SetMargins(0, 100, 50);
    for (int i = 0; i < 3; ++i)
        early.AddItem(Box(40, 20), 0);
    EXPECT_EQ(At(early.GetItems()[2].units[0]), (gui::Point{0, 0}));
    early.CreateDeviceObjectsPass();
    early.Layout();
    EXPECT_EQ(At(early.GetItems()[2].units[0]), (gui::Point{0, 20}));

    // With no strategy even Layout after the device pass leaves every item unplaced.
    guiCompositor& none = Make(nullptr);
    for (int i = 0; i < 3; ++i)
        none.AddItem(Box(40, 20), 0);
    none.Layout();
    EXPECT_EQ(At(Unit(2, 0)), (gui::Point{0, 0}));
}

class CompositorRecord : public Compositor
{
protected:
    // The record of c read back into a new compositor.
    std::unique_ptr<guiCompositor> RoundTrip(const guiCompositor& c, gui::LayoutForm form, std::string* written)
    {
        // A fresh context for each trip; the reader gets a span over *written, so that string must
        // outlive it.
        context = gui::LayoutContext("record");
        context.SetVersion(1.11f);
        if (form == gui::LayoutForm::Text) {
            gui::TextWriter out;
            c.WriteText(out);
            *written = out.Take();
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(written->data());
            gui::TextReader in({bytes, written->size()}, context);
            return std::make_unique<guiCompositor>(in);
        }
        gui::BinaryWriter out;
        c.WriteBinary(out);
        *written = out.Take();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(written->data());
        gui::BinaryReader in({bytes, written->size()}, 0, context);
        return std::make_unique<guiCompositor>(in);
    }
    gui::LayoutContext context;
};

TEST_F(CompositorRecord, ItemsMarginsAndLimitComeBackInBothFormsAndUnitsAreNeverSaved)
{
    guiCompositor& c = Make();
    c.SetParamLimit(7);
    c.AddItem(TextRun("red words"), 2);
    c.AddItem(Box(40, 20), 0);
    for (const gui::LayoutForm form : {gui::LayoutForm::Text, gui::LayoutForm::Binary}) {
        std::string written;
        // The loaded compositor keeps the line-layout strategy, the limit of 7, the margins, the
        // two items and the first item's alignment.
        const auto back = RoundTrip(c, form, &written);
        ASSERT_FALSE(context.Failed()) << context.Reason();
        ASSERT_NE(back->GetStrategy(), nullptr);
        EXPECT_EQ(back->GetStrategy()->GetTypeNumber(), guiLineLayout::TypeNumber);
        EXPECT_EQ(back->GetParamLimit(), 7);
        EXPECT_EQ(back->GetMargins(), c.GetMargins());
        ASSERT_EQ(back->GetItems().size(), 2u);
        EXPECT_EQ(back->GetItems()[0].alignment, 2);
        // Three children: two glyphs from "red words" and one from the box, rebuilt on load.
        EXPECT_EQ(back->GetChildCount(), 3u);
        std::string again;
        RoundTrip(*back, form, &again);
        // The loaded compositor written again gives the same bytes.
        EXPECT_EQ(again, written);
        if (form == gui::LayoutForm::Text) {
            EXPECT_EQ(written.substr(0, written.find("_Font")),
                      "Compositor 1\n1\nParamLimit 7\nMargins _Size 1\n_Margin 0 100 50\nParams 2\nParam 2 2\n");
            // The only NumChildren line reads 0, so the units are not in the record.
            EXPECT_EQ(written.find("NumChildren 0"), written.rfind("NumChildren"));
        }
    }
}

TEST_F(CompositorRecord, ARecordWithoutStrategyLoadsItsItemsUnplaced)
{
    guiCompositor& c = Make(nullptr);
    for (int i = 0; i < 3; ++i)
        c.AddItem(Box(40, 20), 0);
    std::string written;
    const auto back = RoundTrip(c, gui::LayoutForm::Text, &written);
    // The header differs from one written with a strategy; loaded and laid out, the items stay at
    // (0, 0).
    EXPECT_EQ(written.substr(0, 19), "Compositor 0\nParamL");
    ASSERT_EQ(back->GetItems().size(), 3u);
    back->CreateDeviceObjectsPass();
    back->Layout();
    EXPECT_EQ(At(back->GetItems()[2].units[0]), (gui::Point{0, 0}));
}

TEST_F(CompositorRecord, AnUnknownParameterTypeStopsTheReadKeepingTheItemsBefore)
{
    guiCompositor& c = Make();
    c.AddItem(Box(40, 20), 0);
    c.AddItem(Box(40, 20), 0);
    std::string written;
    RoundTrip(c, gui::LayoutForm::Text, &written);
    // The second "Param 1 0" starts the second box item; its first number is the type, which
    // becomes 9.
    const std::size_t second = written.find("Param 1 0", written.find("Param 1 0") + 1);
    ASSERT_NE(second, std::string::npos);
    written.replace(second, 9, "Param 9 0");
    context = gui::LayoutContext("record");
    context.SetVersion(1.11f);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(written.data());
    gui::TextReader in({bytes, written.size()}, context);
    guiCompositor back(in);
    EXPECT_TRUE(context.Failed());
    EXPECT_NE(context.Reason().find("creation-parameter type 9"), std::string::npos);
    // The read stops at the unknown type, keeping the one item read before it.
    EXPECT_EQ(back.GetItems().size(), 1u);
}

TEST_F(CompositorRecord, CountsBeyondTheDataFailWithoutAllocating)
{
    // Each text gives a count far beyond the data, two billion margins or nearly a billion params,
    // or a negative one; the read must fail and leave no items.
    for (const char* text : {"Compositor true\n1\nParamLimit 0\nMargins _Size 2000000000\n",
                             "Compositor true\n1\nParamLimit 0\nMargins _Size 0\nParams 999999999\n",
                             "Compositor true\n1\nParamLimit 0\nMargins _Size -1\n"}) {
        SCOPED_TRACE(text);
        gui::LayoutContext ctx("record");
        ctx.SetVersion(1.11f);
        const std::string s = text;
        gui::TextReader in({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}, ctx);
        guiCompositor back(in);
        EXPECT_TRUE(ctx.Failed());
        EXPECT_TRUE(back.GetItems().empty());
    }
}

} // namespace

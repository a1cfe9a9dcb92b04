// Display boxes in a window on the null device: markup to content, line breaks, images by quoted
// name, centring, keeping the end in view, clearing, mouse presses and the record.

#include "gui/core/guiProperties.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/layout/guiLayout.h"
#include "gui/widgets/guiDisplayBox.h"
#include "tests/gui/drawing/DrawingTestUtil.h"
#include "tests/support/gui/LayoutFixtures.h"

namespace {

// Each test adds guiDisplayBox widgets at (10, 10) to the fixture's window and runs scene frames,
// so the boxes get device objects and lay out, then reads their compositors' items and unit
// positions. Units flattens the units of all items, skipping the null ones left for blanks, and
// TextOf reads a unit as a guiText, which holds only for text units. The record tests write a box
// with gui::WriteLayout and read it back with gui::ReadLayout, comparing the display string and
// items and writing the loaded box again.
gui::Point At(const guiGlyph* glyph)
{
    return glyph->ToPixels(glyph->GetPosition());
}

class DisplayBox : public bftest::DrawingTest
{
protected:
    guiDisplayBox* Add(float width, float height)
    {
        // Every box stands at (10, 10) and is added to the window, which draws its units.
        auto* box = new guiDisplayBox(guiCoord(10, 10), guiCoord(width, height));
        window->AddChild(box);
        return box;
    }
    // The unit glyphs of every item, in order.
    static std::vector<guiGlyph*> Units(const guiDisplayBox& box)
    {
        // Null units, left for blanks, are skipped, so the result holds visible glyphs only.
        std::vector<guiGlyph*> out;
        for (const auto& item : box.GetCompositor()->GetItems())
            for (guiGlyph* unit : item.units)
                if (unit)
                    out.push_back(unit);
        return out;
    }
    static const guiText& TextOf(guiGlyph* glyph) { return *static_cast<guiText*>(glyph); }
    int Advance(const std::string& text)
    {
        guiText probe(guiCoord(0, 0), guiCoord(0, 0));
        return probe.Measure(text).right;
    }
};

TEST_F(DisplayBox, MarkupBecomesARedAndAWhiteRunInTheSystemFont)
{
    guiDisplayBox* box = Add(200, 100);
    box->SetDisplay("<text color 1 0 0 1>Error</text><text>ok</text>");
    scene.RunFrames();
    const auto units = Units(*box);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(TextOf(units[0]).GetText(), "Error");
    EXPECT_EQ(TextOf(units[0]).GetColor().GetARGB(), 0xFFFF0000u);
    EXPECT_EQ(TextOf(units[1]).GetText(), "ok");
    EXPECT_EQ(TextOf(units[1]).GetColor().GetARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(TextOf(units[1]).GetFont(), "System");
    // The white run follows the red one on the same line, at the advance of "Error".
    EXPECT_EQ(At(units[1]).x, Advance("Error"));
    // Both are drawn by the window, inside the box.
    const auto& list = window->GetDrawList();
    for (guiGlyph* unit : units)
        EXPECT_NE(std::find(list.begin(), list.end(), unit), list.end());
    // A unit's draw origin is the box's place in the window, (10, 10).
    EXPECT_EQ(units[0]->GetDrawOrigin(), (gui::Point{10, 10}));
}

TEST_F(DisplayBox, ABackslashNPairShowsTwoLinesAndStaysInTheDisplay)
{
    guiDisplayBox* box = Add(200, 100);
    // The raw string holds a backslash and an n, not a newline; the box breaks the line at that
    // pair but keeps the markup as given.
    const std::string markup = R"(<text>one\ntwo</text>)";
    box->SetDisplay(markup);
    scene.RunFrames();
    EXPECT_EQ(box->GetDisplay(), markup);
    const auto units = Units(*box);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(TextOf(units[2]).GetText(), "two");
    // "two" is the third unit and starts the next line at x 0.
    EXPECT_EQ(At(units[2]).x, 0);
    EXPECT_GT(At(units[2]).y, At(units[0]).y);
}

TEST_F(DisplayBox, AnImageLoadsItsQuotedFileNameWithBlanks)
{
    const std::string path = WriteTga("a b.tga", 16, 8);
    guiDisplayBox* box = Add(200, 100);
    // The first file name is quoted so its blank is kept; the unquoted second one stops at the
    // blank, and its name comes back empty.
    box->SetDisplay("<image filename \"" + path + "\" align 2><image filename " + path + ">");
    scene.RunFrames();
    const auto& items = box->GetCompositor()->GetItems();
    ASSERT_EQ(items.size(), 2u);
    const auto* image = static_cast<const guiImage*>(items[0].units[0]);
    EXPECT_EQ(image->GetFilename(), path);
    EXPECT_EQ(image->GetTextureSize(), (gui::Point{16, 8}));
    EXPECT_EQ(image->GetPixelSize(), (gui::Point{16, 8}));
    EXPECT_EQ(static_cast<const guiImage*>(items[1].units[0])->GetFilename(), "");
}

TEST_F(DisplayBox, AlignTwoCentresEveryLineOfTheRun)
{
    guiDisplayBox* box = Add(200, 100);
    // Both lines of one run are centred in the 200-wide box, each at (200 - advance) / 2.
    box->SetDisplay(R"(<text align 2>ab\ncdef</text>)");
    scene.RunFrames();
    const auto units = Units(*box);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(At(units[0]).x, (200 - Advance("ab")) / 2);
    EXPECT_EQ(At(units[2]).x, (200 - Advance("cdef")) / 2);
}

TEST_F(DisplayBox, AppendingToALiveBoxKeepsTheStartOfTheLastLineAtTheBottomEdge)
{
    // Only 40 tall, so the eight lines below overflow it.
    guiDisplayBox* box = Add(200, 40);
    scene.RunFrames();
    ASSERT_TRUE(box->IsDeviceReady());
    guiTextParams line;
    for (int i = 0; i < 8; ++i) {
        line._Text = "line " + std::to_string(i) + "\n";
        box->Append(line, 0);
        scene.RunFrames();
    }
    guiCompositor* c = box->GetCompositor();
    const int height = c->GetScrollHeight();
    ASSERT_GT(height, 40);
    // Appending moves the compositor up by the scroll height less the box height, so the last line
    // starts at the bottom edge; the stored position is that offset over the height, e.g. (160 -
    // 40) / 160 = 0.75.
    EXPECT_EQ(At(c).y, -(height - 40));
    EXPECT_FLOAT_EQ(box->GetStoredVerticalPosition(), static_cast<float>(height - 40) / height);
    // AddItem does not scroll.
    const gui::Point before = At(c);
    box->AddItem(line, 0);
    EXPECT_EQ(At(c), before);

    // A new display starts at the top again, and a short one stays there.
    box->SetDisplay("<text>short</text>");
    scene.RunFrames();
    EXPECT_EQ(At(c), (gui::Point{0, 0}));
    EXPECT_EQ(box->GetVerticalPosition(), 0.0f);
}

TEST_F(DisplayBox, ALimitKeepsTheNewestItemsNowAndAfterEveryAppend)
{
    guiDisplayBox* box = Add(200, 40);
    scene.RunFrames();
    guiTextParams line;
    for (int i = 0; i < 5; ++i) {
        line._Text = "line " + std::to_string(i) + "\n";
        box->Append(line, 0);
    }
    box->SetParamLimit(3);
    ASSERT_EQ(box->GetCompositor()->GetItems().size(), 3u);
    EXPECT_EQ(static_cast<const guiTextParams&>(*box->GetCompositor()->GetItems().front().params)._Text, "line 2\n");
    for (int i = 5; i < 40; ++i) {
        line._Text = "line " + std::to_string(i) + "\n";
        box->Append(line, 0);
    }
    const auto& items = box->GetCompositor()->GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(static_cast<const guiTextParams&>(*items.front().params)._Text, "line 37\n");
    EXPECT_EQ(box->GetCompositor()->GetParamLimit(), 3);
    // The kept lines were laid out again from the top: the first one starts where a first line does.
    const std::vector<guiGlyph*> units = Units(*box);
    EXPECT_LT(At(units.front()).y, At(units.back()).y);
    // Limit 0 stops dropping, so the next append makes four items.
    box->SetParamLimit(0);
    box->Append(line, 0);
    EXPECT_EQ(items.size(), 4u);
}

// Appended one at a time to a live box, runs land where one layout of all of them puts them, and
// the scroll targets agree at every line: plain and wrapping runs, runs that continue a line,
// centred runs among them, and a limit that drops the oldest.
TEST_F(DisplayBox, AppendedRunsLandWhereOneLayoutOfAllOfThemPutsThem)
{
    std::vector<std::pair<std::string, std::int32_t>> runs;
    // Every seventh run from 3 is long enough to wrap, every fifth from 4 lacks a break so the
    // next run continues its line, and every eleventh from 6 is centred with alignment 2.
    for (int i = 0; i < 60; ++i) {
        std::string text = "line " + std::to_string(i);
        if (i % 7 == 3)
            text += " with words enough to wrap past the right margin of the box twice over";
        if (i % 5 != 4)
            text += "\n";
        runs.emplace_back(text, i % 11 == 6 ? 2 : 0);
    }
    // With limit 25 the appended box keeps only the newest 25, so the whole box is given runs 35
    // to 59.
    for (const std::int32_t limit : {0, 25}) {
        SCOPED_TRACE(limit);
        guiDisplayBox* appended = Add(180, 60);
        appended->SetParamLimit(limit);
        scene.RunFrames();
        guiTextParams run;
        for (const auto& [text, alignment] : runs) {
            run._Text = text;
            appended->Append(run, alignment);
            scene.RunFrames(1);
        }
        guiDisplayBox* whole = Add(180, 60);
        scene.RunFrames();
        guiCompositor* c = whole->GetCompositor();
        // HoldLayout keeps the items from being placed while they are added, so the whole box is
        // laid out once by the Layout below.
        c->HoldLayout(true);
        const std::size_t from = limit > 0 ? runs.size() - static_cast<std::size_t>(limit) : 0;
        for (std::size_t i = from; i < runs.size(); ++i) {
            run._Text = runs[i].first;
            c->AddItem(run, runs[i].second);
        }
        c->HoldLayout(false);
        c->Layout();
        const std::vector<guiGlyph*> a = Units(*appended), b = Units(*whole);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(At(a[i]), At(b[i])) << "unit " << i << " " << TextOf(a[i]).GetText();
        guiCompositor* ac = appended->GetCompositor();
        EXPECT_EQ(ac->GetLastLineStart(), c->GetLastLineStart());
        // Line by line from the top: each compositor finds the same lines around the visible top.
        ac->SetScrollFraction(0.0f);
        c->SetScrollFraction(0.0f);
        // Both start at the top and step down one line at a time, checking the targets after each
        // frame; 80 steps run past the last line.
        for (int step = 0; step < 80; ++step) {
            scene.RunFrames(1);
            ASSERT_EQ(ac->GetLineAboveTarget(), c->GetLineAboveTarget()) << "step " << step;
            ASSERT_EQ(ac->GetLineBelowTarget(), c->GetLineBelowTarget()) << "step " << step;
            ac->ScrollLine(1);
            c->ScrollLine(1);
        }
        // Both boxes leave the window so the next limit starts with fresh ones.
        window->RemoveChild(appended);
        window->RemoveChild(whole);
    }
}

TEST_F(DisplayBox, ScrollingGoesThroughTheCompositor)
{
    guiDisplayBox* box = Add(200, 30);
    box->SetDisplay(R"(<text>a\nb\nc\nd\ne\nf</text>)");
    scene.RunFrames();
    box->ApplyVerticalPosition(0.0f);
    scene.RunFrames();
    // At the top with six lines in a 30-tall box, the scroll directions read 1.
    EXPECT_EQ(box->GetScrollDirections(), 1);
    // StepDown returns a positive fraction and moves the compositor up.
    const float down = box->StepDown();
    scene.RunFrames();
    EXPECT_GT(down, 0.0f);
    EXPECT_LT(At(box->GetCompositor()).y, 0);
    // Position 1 moves it up by the whole scroll height.
    box->SetVerticalPosition(1.0f);
    EXPECT_EQ(At(box->GetCompositor()).y, -box->GetCompositor()->GetScrollHeight());
    // Horizontal scrolling moves nothing, and the horizontal position stays 0.
    box->ScrollHorizontal(1);
    box->SetHorizontalPosition(1.0f);
    EXPECT_EQ(box->GetHorizontalPosition(), 0.0f);
}

TEST_F(DisplayBox, APressIsAlwaysTaken)
{
    guiDisplayBox* box = Add(200, 30);
    box->SetDisplay("<text>press</text>");
    scene.RunFrames();
    gui::MouseData data;
    data.position = {15, 15};
    // A press is taken inside the box and also far outside it, at (700, 500).
    EXPECT_TRUE(box->OnMouseButton(0, data));
    data.position = {700, 500};
    EXPECT_TRUE(box->OnMouseButton(0, data));
}

class DisplayBoxRecord : public DisplayBox
{
protected:
    std::string Write(const guiGlyph& root, gui::LayoutForm form) { return gui::WriteLayout(root, form); }
    guiGlyph* Read(const std::string& bytes)
    {
        gui::LayoutResult result =
            gui::ReadLayout({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, "box");
        // On failure the context's reason and place are printed.
        EXPECT_TRUE(result.ok) << result.context.Reason() << " at " << result.context.Where();
        return result.root;
    }
};

TEST_F(DisplayBoxRecord, AWrittenBoxReadBackRebuildsTheSameItems)
{
    guiDisplayBox box(guiCoord(0, 0), guiCoord(200, 100));
    // Here the markup holds a real newline, which the text record writes as a backslash and an n.
    box.SetDisplay("x <text color 1 0 0 1>Red\nrun</text><image filename \"none.tga\" align 2>");
    for (const gui::LayoutForm form : {gui::LayoutForm::Text, gui::LayoutForm::Binary}) {
        const std::string written = Write(box, form);
        guiGlyph* root = Read(written);
        ASSERT_NE(root, nullptr);
        // An extra reference keeps the root alive through the checks; the Release below drops it.
        root->AddRef();
        auto* back = static_cast<guiDisplayBox*>(gui::DynamicCast(root, guiDisplayBox::TypeRecord()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDisplay(), box.GetDisplay());
        ASSERT_EQ(back->GetCompositor()->GetItems().size(), 2u);
        EXPECT_EQ(back->GetCompositor()->GetItems()[1].alignment, 2);
        // The loaded box written again gives the same bytes.
        EXPECT_EQ(Write(*back, form), written);
        if (form == gui::LayoutForm::Text) {
            EXPECT_NE(written.find("Display x <text color 1 0 0 1>Red\\nrun</text>"), std::string::npos);
            EXPECT_NE(written.find("Composition true\n[Glyph]\nCompositor true\n1\n"), std::string::npos);
        }
        root->Release();
    }
}

TEST_F(DisplayBoxRecord, ARecordWithoutCompositionGetsOneAndShowsItsDisplay)
{
    bftest::GlyphFields glyph;
    glyph.name = "plain";
    glyph.size[0] = 200;
    glyph.size[2] = 100;
    // A hand-built record whose Composition is false, so the box must make its own compositor and
    // build the items from Display.
    const std::string text = bftest::LayoutText()
                                 .Section("[DisplayBox]")
                                 .Line("Display", "<text>a b c</text>")
                                 .Line("Composition", "false")
                                 .Widget(true, "")
                                 .Glyph(glyph)
                                 .Str();
    guiGlyph* root = Read(text);
    ASSERT_NE(root, nullptr);
    auto* box = static_cast<guiDisplayBox*>(gui::DynamicCast(root, guiDisplayBox::TypeRecord()));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->GetCompositor(), nullptr);
    window->AddChild(box);
    scene.RunFrames();
    const auto units = Units(*box);
    ASSERT_EQ(units.size(), 3u);
    // "c" starts after "a b " on the one line; the blanks take width but are not units.
    EXPECT_EQ(At(units[2]).x, Advance("a b "));
}

TEST_F(DisplayBoxRecord, TheDisplayPropertyIsEscapedAndAppliedThroughSetDisplay)
{
    guiDisplayBox* box = Add(200, 100);
    box->SetDisplay("<text>a\nb</text>");
    gui::PropertyList list;
    box->GetProperties(list);
    ASSERT_NE(list.Find("Display"), nullptr);
    // The property shows the newline escaped as a backslash and an n, and Display is the first
    // entry.
    EXPECT_EQ(list.Find("Display")->text, "<text>a\\nb</text>");
    EXPECT_EQ(list.Entries().front().name, "Display");
    gui::PropertyList change;
    // The escaped form given back becomes a real newline through SetDisplay, which rebuilds three
    // units.
    change.Add("Display", "<text>c\\nd</text>", std::string());
    box->SetProperties(change);
    EXPECT_EQ(box->GetDisplay(), "<text>c\nd</text>");
    EXPECT_EQ(Units(*box).size(), 3u);
}

} // namespace

// Reading layout files: the sample tree in both forms, version gates, line-form strings and the
// record framing of valid files.

#include "LayoutTestUtil.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

namespace {

using layouttest::Loaded;

// Resets the shared update context both before and after each test, so a read or window pass in
// one test leaves nothing for the next.
class LayoutRead : public ::testing::Test
{
protected:
    void SetUp() override { gui::UpdateContext::Get().Reset(); }
    void TearDown() override { gui::UpdateContext::Get().Reset(); }

    // Finds a glyph by name anywhere under root; the static_cast is applied to DynamicCast's
    // kind-checked result, not to the raw lookup.
    static guiWidget* Widget(guiGlyph* root, const char* name)
    {
        return static_cast<guiWidget*>(gui::DynamicCast(root->FindByName(name), gui::kinds::Widget()));
    }
};

// Reads the sample twice, once as written and once with every line ending turned into CR LF, and
// expects the same resolved tree both times.
TEST_F(LayoutRead, TheSampleWindowLoadsAndResolvesOnAnEightHundredBySixHundredScreen)
{
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        std::string text = bftest::SampleWindowText();
        // Each '\r' goes in front of its '\n' and pushes that '\n' one place on, so the next
        // search starts two past the old position: in "a\nb" the '\n' at 1 becomes "\r\n" at 1..2
        // and the search resumes at 3.
        if (crlf)
            for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
                text.insert(at, "\r");
        Loaded l(text);
        ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
        EXPECT_TRUE(l.result.endsClean);
        auto* window = static_cast<guiWindow*>(gui::DynamicCast(l.root.Get(), gui::kinds::Window()));
        ASSERT_NE(window, nullptr);
        // A pass of zero seconds lays the window out without advancing time; the sizes and
        // positions below are only checked after it.
        gui::RunWindowPass(*window, 0.0f);

        EXPECT_EQ(window->GetName(), "Main");
        EXPECT_EQ(window->GetPixelSize(), (gui::Point{400, 20})); // no owner: the screen
        EXPECT_EQ(window->GetReportedPos(), guiCoord(0, 0));      // the file's (5, 5) is replaced
        EXPECT_EQ(window->GetAlignment(), 9);
        EXPECT_EQ(window->GetChildCount(), 3u);

        guiWidget* owner = Widget(window, "Owner");
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->GetTypeName(), "[Placeholder]");
        EXPECT_EQ(owner->GetID(), 5);
        EXPECT_EQ(owner->GetNotes(), "box");
        EXPECT_EQ(owner->GetClipMode(), 2);
        EXPECT_EQ(owner->GetChildOrder(), 0); // the file's 9 is replaced by the window
        EXPECT_EQ(Widget(window, "Half")->GetPixelSize(), (gui::Point{150, 20}));
        EXPECT_EQ(Widget(window, "Half")->GetChildOrder(), 4);
        EXPECT_EQ(Widget(window, "Half")->GetLayer(), 2);

        // The leading blank belongs to the name: the reader drops one separator after the key and
        // keeps the rest of the line, as the NameLine cases show.
        guiWidget* two = Widget(window, " Two");
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(two->GetClipMode(), 0);
        EXPECT_EQ(two->GetNotes(), "two lines");
        // The child has an empty name, so it is reached through its parent Narrow as that parent's
        // first child.
        guiGlyph* unnamed = window->FindByName("Narrow")->GetChild(0);
        ASSERT_NE(unnamed, nullptr);
        EXPECT_EQ(unnamed->GetName(), "");
        EXPECT_EQ(unnamed->GetPixelSize(), (gui::Point{100, 10}));
        EXPECT_EQ(unnamed->GetChildOrder(), 3);
    }
}

// Compares the binary sample with the canonical text by writing both trees as text, so any field
// the binary reader drops or misreads shows as a difference.
TEST_F(LayoutRead, TheBinarySampleReadsTheSameTree)
{
    Loaded text(bftest::CanonicalWindowText());
    Loaded binary(bftest::SampleWindowBinary());
    ASSERT_TRUE(binary.result.ok) << binary.result.context.Reason();
    EXPECT_TRUE(binary.result.endsClean);
    EXPECT_EQ(binary.result.form, gui::LayoutForm::Binary);
    EXPECT_EQ(gui::WriteLayout(*binary.root, gui::LayoutForm::Text),
              gui::WriteLayout(*text.root, gui::LayoutForm::Text));
}

// One window record is built for several versions; fields gated to a later version are left out of
// the file and keep their defaults when read.
TEST_F(LayoutRead, OlderVersionsLeaveOutTheirGatedFields)
{
    bftest::WindowFields window;
    window.withAlphaHitTesting = false;
    bftest::GlyphFields glyph;
    glyph.name = "Old";
    glyph.withId = false;
    glyph.numChildren = 1;
    bftest::GlyphFields child;
    child.name = "Kid";
    child.withId = false;
    // The lambda captures the field sets by reference, so changing glyph and child between reads
    // changes what each later call builds.
    const auto file = [&](const char* version) {
        return bftest::LayoutText(version)
            .Section("[Window]")
            .Window(window)
            .Widget(true, "")
            .Glyph(glyph)
            .Placeholder(child)
            .Str();
    };
    Loaded l(file("1.03"));
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    // With no ID in a 1.03 file, the root and its child both read back the default of -1.
    EXPECT_EQ(l.root->GetID(), -1);
    EXPECT_EQ(l.root->FindByName("Kid")->GetID(), -1);

    // 1.10: IDs but no AlphaHitTesting.
    glyph.withId = child.withId = true;
    glyph.id = 3;
    Loaded l110(file("1.10"));
    ASSERT_TRUE(l110.result.ok) << l110.result.context.Reason();
    EXPECT_EQ(l110.root->GetID(), 3);
    EXPECT_FALSE(static_cast<guiWindow*>(l110.root.Get())->GetAlphaHitTesting());

    // "1.04" read as a float passes the 1.04 gate.
    Loaded l104(file("1.04"));
    ASSERT_TRUE(l104.result.ok) << l104.result.context.Reason();
    EXPECT_EQ(l104.root->GetID(), 3);
    EXPECT_FLOAT_EQ(l104.result.context.Version(), 1.04f);
}

// Builds a 1.11 binary file from the header, a kind of 10 and a window record, and reads each
// field back from the resulting window.
TEST_F(LayoutRead, ABinaryFileOfTheHeaderAndAWindowRecord)
{
    bftest::WindowFields window;
    window.alphaHitTesting = true;
    window.draggable = true;
    bftest::GlyphFields glyph;
    glyph.name = "Bin";
    glyph.id = 12;
    // Slots 0 and 2 of size are the two values guiCoord(640, 480) compares, matching the text
    // form's "Size 800 0 600 0" order.
    glyph.size[0] = 640;
    glyph.size[2] = 480;
    Loaded l(bftest::LayoutBinary("1.11").Kind(10).Window(window).Widget(false, "n").Glyph(glyph).Data());
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    auto* w = static_cast<guiWindow*>(l.root.Get());
    EXPECT_EQ(w->GetTypeId(), 10);
    EXPECT_TRUE(w->GetAlphaHitTesting());
    EXPECT_TRUE(w->IsDraggable());
    EXPECT_FALSE(w->GetPassMouse());
    EXPECT_EQ(w->GetNotes(), "n");
    EXPECT_EQ(w->GetName(), "Bin");
    EXPECT_EQ(w->GetID(), 12);
    EXPECT_EQ(w->GetSize(), guiCoord(640, 480));
}

// A bool byte counts as true only when it is 1; here 7 reads as false and the read still succeeds.
TEST_F(LayoutRead, ABoolByteOtherThanOneReadsAsFalseWithoutFailing)
{
    bftest::LayoutBinary b("1.11");
    b.Kind(10).Window({}).Bytes().U8(7); // PassMouse
    b.String("").Glyph({});
    Loaded l(b.Data());
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    EXPECT_FALSE(static_cast<guiWidget*>(l.root.Get())->GetPassMouse());
}

struct NameCase
{
    const char* line;
    const char* expected;
};

class NameLine : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(NameLine, TakesOneCharacterAfterTheKeyThenTheRestOfTheLine)
{
    const std::string text = std::string("T 1.11\n[Placeholder]\nPassMouse true\nNotes \n") + GetParam().line +
                             "ID 1\nPosition 0 0 0 0\nSize 0 0 0 0\nVisible true\nChildOrder 0\nClipMode 1\n"
                             "NumChildren 0\n";
    Loaded l(text);
    // Only the root's presence is required, since the last case throws the record out of step and
    // need not read as ok.
    ASSERT_NE(l.root.Get(), nullptr);
    EXPECT_EQ(l.root->GetName(), GetParam().expected);
}

// The one blank after the key is dropped and all after it kept, including a leading blank, a tab
// and a trailing blank, while a final "\r" is removed, as in "x\r\n".
INSTANTIATE_TEST_SUITE_P(Lines, NameLine,
                         ::testing::Values(NameCase{"Name \n", ""}, NameCase{"Name  Two words\n", " Two words"},
                                           NameCase{"Name tab\tinside \n", "tab\tinside "}, NameCase{"Name x\r\n", "x"},
                                           // No blank: the next line is the name and the record
                                           // is out of step from there.
                                           NameCase{"Name\n", "ID 1"}));

// The root declares two children and A declares two, but just B and C follow, so C is taken as A's
// second child and the root's second is never found.
TEST_F(LayoutRead, AChildCountBeyondTheChildrenTakesTheParentsNextRecord)
{
    bftest::GlyphFields root, a, b, c;
    root.numChildren = 2;
    a.name = "A";
    a.numChildren = 2;
    b.name = "B";
    c.name = "C"; // meant as the window's second child
    const std::string text = bftest::LayoutText()
                                 .Section("[Window]")
                                 .Window({})
                                 .Widget(true, "")
                                 .Glyph(root)
                                 .Placeholder(a)
                                 .Placeholder(b)
                                 .Placeholder(c)
                                 .Str();
    Loaded l(text);
    ASSERT_NE(l.root.Get(), nullptr);
    EXPECT_FALSE(l.result.ok); // the window's second child is missing
    EXPECT_EQ(l.root->GetChildCount(), 1u);
    EXPECT_EQ(l.root->FindByName("A")->GetChildCount(), 2u);
    EXPECT_EQ(l.root->FindByName("C")->GetParent(), l.root->FindByName("A"));
}

// The reader skips blank lines and runs of blanks or tabs, takes a value from the next line ("ID"
// then "7"), and accepts a sign or exponent: "+3" is 3 and "4.5e1" is 45.
TEST_F(LayoutRead, BlankLinesAndExtraBlanksBetweenNumbersAreTolerated)
{
    const std::string text = "\n  T   1.11\n[Placeholder]\n\nPassMouse   0\nNotes note\n  Name n\nID\n7\n"
                             "Position 1   0\t2 0\nSize +3 0 4.5e1 0\nVisible 1\nChildOrder 0\nClipMode 2\n"
                             "NumChildren 0\n\n\n";
    Loaded l(text);
    ASSERT_TRUE(l.result.ok) << l.result.context.Reason();
    EXPECT_TRUE(l.result.endsClean);
    auto* p = static_cast<guiWidget*>(l.root.Get());
    EXPECT_FALSE(p->GetPassMouse());
    EXPECT_EQ(p->GetID(), 7);
    EXPECT_EQ(p->GetPosition(), guiCoord(1, 2));
    EXPECT_EQ(p->GetSize(), guiCoord(3, 45));
    EXPECT_EQ(p->GetClipMode(), 2);
}

// ReadLayoutInto fills a window that already exists, so the root record's section word is not
// checked: "[Whatever]", swapped in for the eight characters of "[Window]", loads the same.
TEST_F(LayoutRead, LoadLayoutIntoFillsAnExistingWindowWithoutCheckingTheWord)
{
    const std::string text = bftest::CanonicalWindowText();
    std::string placeholderRoot = text;
    placeholderRoot.replace(placeholderRoot.find("[Window]"), 8, "[Whatever]");
    for (const std::string& bytes : {text, placeholderRoot}) {
        guiWindow window(guiCoord(1, 1), guiCoord(2, 2));
        EXPECT_TRUE(gui::ReadLayoutInto(window, layouttest::Span(bytes), "into.qwb"));
        EXPECT_EQ(window.GetName(), "Main");
        EXPECT_EQ(window.GetChildCount(), 3u);
        EXPECT_EQ(window.FindByName("Half")->GetWindow(), &window);
    }
    guiWindow untouched(guiCoord(1, 1), guiCoord(2, 2));
    untouched.SetName("kept");
    // A file that fails at its header returns false, and the window keeps the name it had.
    EXPECT_FALSE(gui::ReadLayoutInto(untouched, layouttest::Span("Q 1.11\n"), "bad.qwb"));
    EXPECT_EQ(untouched.GetName(), "kept");
}

} // namespace

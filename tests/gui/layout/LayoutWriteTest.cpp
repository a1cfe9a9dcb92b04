// Writing layout files: canonical text and binary round trips, bool forms, float forms and the
// children a kind builds for itself.

#include "LayoutTestUtil.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "tests/support/gui/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using layouttest::Loaded;

// Resets the shared update context after each test.
class LayoutWrite : public ::testing::Test
{
protected:
    void TearDown() override { gui::UpdateContext::Get().Reset(); }
};

// Copies the bytes into a string so binary output can be compared with WriteLayout's string result
// and fed to Loaded.
std::string AsString(const std::vector<std::uint8_t>& v)
{
    return {v.begin(), v.end()};
}

// The canonical text and binary forms each read back and write out unchanged in both forms, four
// conversions in all.
TEST_F(LayoutWrite, CanonicalFilesSurviveEveryConversion)
{
    const std::string text = bftest::CanonicalWindowText();
    const std::string binary = AsString(bftest::SampleWindowBinary());
    Loaded fromText(text);
    ASSERT_TRUE(fromText.result.ok);
    EXPECT_EQ(gui::WriteLayout(*fromText.root, gui::LayoutForm::Text), text);
    EXPECT_EQ(gui::WriteLayout(*fromText.root, gui::LayoutForm::Binary), binary);
    Loaded fromBinary(binary);
    ASSERT_TRUE(fromBinary.result.ok);
    EXPECT_EQ(gui::WriteLayout(*fromBinary.root, gui::LayoutForm::Binary), binary);
    EXPECT_EQ(gui::WriteLayout(*fromBinary.root, gui::LayoutForm::Text), text);
}

// The sample differs from its canonical form; one write makes it canonical, and a second read and
// write changes nothing more.
TEST_F(LayoutWrite, ANonCanonicalFileBecomesCanonicalInOnePass)
{
    const std::string original = bftest::SampleWindowText();
    ASSERT_NE(original, bftest::CanonicalWindowText());
    Loaded once(original);
    const std::string first = gui::WriteLayout(*once.root, gui::LayoutForm::Text);
    EXPECT_EQ(first, bftest::CanonicalWindowText());
    Loaded twice(first);
    EXPECT_EQ(gui::WriteLayout(*twice.root, gui::LayoutForm::Text), first);
}

TEST_F(LayoutWrite, TheWindowRecordBeginsAsTheFormatShowsIt)
{
    // A new window with no ID or child order set writes -1 for both, and its size as "800 0 600
    // 0".
    guiWindow window("Main Window", guiCoord(0, 0), guiCoord(800, 600), 9);
    window.AddChild(new guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1, 1)));
    const std::string text = gui::WriteLayout(window, gui::LayoutForm::Text);
    EXPECT_EQ(text.substr(0, text.find("[Placeholder]")),
              "T 1.11\n[Window]\nReportedPos 0 0 0 0\nDraggable false\nAlignment 9\nAlphaHitTesting false\n"
              "PassMouse true\nNotes \nName Main Window\nID -1\nPosition 0 0 0 0\nSize 800 0 600 0\n"
              "Visible true\nChildOrder -1\nClipMode 1\nNumChildren 1\n");
    // The binary form starts with "B1.11\n" and then four bytes holding 10, the kind the binary
    // read test passes as Kind(10); the length argument keeps the embedded zero bytes in the
    // string.
    EXPECT_EQ(gui::WriteLayout(window, gui::LayoutForm::Binary).substr(0, 10), std::string("B1.11\n\x0a\0\0\0", 10));
}

// own is added first but marked not saved, so the count says 1 and the first record after it is
// kept's.
TEST_F(LayoutWrite, ChildrenThatAreNotSavedAreNeitherCountedNorWritten)
{
    guiWindow window(guiCoord(0, 0), guiCoord(10, 10));
    auto* kept = new guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1));
    kept->SetName("kept");
    auto* own = new guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1));
    own->SetName("own");
    own->SetSaved(false);
    window.AddChild(own);
    window.AddChild(kept);
    const std::string text = gui::WriteLayout(window, gui::LayoutForm::Text);
    EXPECT_NE(text.find("NumChildren 1\n[Placeholder]"), std::string::npos);
    EXPECT_EQ(text.find("Name own"), std::string::npos);
    for (gui::LayoutForm form : {gui::LayoutForm::Text, gui::LayoutForm::Binary}) {
        Loaded back(gui::WriteLayout(window, form));
        ASSERT_TRUE(back.result.ok);
        EXPECT_EQ(back.root->GetChildCount(), 1u);
        EXPECT_EQ(back.root->GetChild(0)->GetName(), "kept");
    }
}

// Bools are written as digits until UseBoolWords, then as true and false; a child reference writes
// its count only when set, so E is "false" alone.
TEST(TextWriterBools, DigitsUntilARecordSwitchesToWordsThenWordsForGood)
{
    gui::TextWriter out;
    out.Bool("A", true);
    out.Bool("B", false);
    out.UseBoolWords();
    out.Bool("C", true);
    out.ChildRef("D", true, 2);
    out.ChildRef("E", false, 0);
    EXPECT_EQ(out.Text(), "A 1\nB 0\nC true\nD true 2\nE false\n");
    // The reader takes both forms wherever they stand.
    gui::LayoutContext context;
    gui::TextReader in(layouttest::Span(out.Text()), context);
    bool a = false, b = true, c = false, dSet = false, eSet = true;
    std::int32_t d = 0, e = 9;
    // Reading E's bare "false" clears eSet and leaves e at 9.
    EXPECT_TRUE(in.Bool("A", a) && in.Bool("B", b) && in.Bool("C", c) && in.ChildRef("D", dSet, d) &&
                in.ChildRef("E", eSet, e));
    EXPECT_TRUE(a && !b && c && dSet && d == 2 && !eSet && e == 9);
}

struct FloatCase
{
    float value;
    const char* text;
};

class FloatText : public ::testing::TestWithParam<FloatCase>
{
};

// The round trip is judged by formatting the read value again, and NaN by isnan alone, since NaN
// never equals itself.
TEST_P(FloatText, WritesLikeADefaultPrecisionStreamAndReadsBack)
{
    EXPECT_EQ(gui::TextWriter::FormatFloat(GetParam().value), GetParam().text);
    const std::string text = std::string("K ") + GetParam().text + "\n";
    gui::LayoutContext context;
    gui::TextReader in(layouttest::Span(text), context);
    float read = 0.0f;
    ASSERT_TRUE(in.Float("K", read)) << context.Reason();
    if (std::isnan(GetParam().value))
        EXPECT_TRUE(std::isnan(read));
    else
        EXPECT_EQ(gui::TextWriter::FormatFloat(read), GetParam().text);
}

// Six significant digits, as a stream's default precision gives: 123456789 becomes "1.23457e+08",
// the smallest positive float "1.4013e-45", and infinities and NaN their words.
INSTANTIATE_TEST_SUITE_P(Values, FloatText,
                         ::testing::Values(FloatCase{0.5f, "0.5"}, FloatCase{1.0f, "1"}, FloatCase{1e-05f, "1e-05"},
                                           FloatCase{-0.0f, "-0"}, FloatCase{123456789.0f, "1.23457e+08"},
                                           FloatCase{0.999f, "0.999"}, FloatCase{1.4e-45f, "1.4013e-45"},
                                           FloatCase{3.4028235e38f, "3.40282e+38"},
                                           FloatCase{std::numeric_limits<float>::infinity(), "inf"},
                                           FloatCase{-std::numeric_limits<float>::infinity(), "-inf"},
                                           FloatCase{std::numeric_limits<float>::quiet_NaN(), "nan"}));

} // namespace

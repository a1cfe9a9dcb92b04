// Creation-parameter records: their text and binary forms, copies and the registry.

#include "gui/core/guiCreateParams.h"
#include "gui/layout/BinaryReader.h"
#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"
#include "gui/widgets/guiTextBox.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads one record of type T from text under a context set to the given version (1.11 unless a
// test asks for an older one). A reader failure fails the test, but the record is still returned
// so later checks can report what was read.
template <typename T> T ReadTextRecord(const std::string& text, float version = 1.11f)
{
    gui::LayoutContext context;
    context.SetVersion(version);
    gui::TextReader reader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, context);
    T params;
    params.ReadText(reader);
    EXPECT_FALSE(reader.Failed()) << context.Reason();
    return params;
}

// The binary counterpart of ReadTextRecord, reading from offset 0 of the given bytes.
template <typename T> T ReadBinaryRecord(const std::string& bytes, float version = 1.11f)
{
    gui::LayoutContext context;
    context.SetVersion(version);
    gui::BinaryReader reader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 0, context);
    T params;
    params.ReadBinary(reader);
    EXPECT_FALSE(reader.Failed()) << context.Reason();
    return params;
}

// The name line is appended right after "_Name" with no blank added, so each case supplies its own
// blanks. The colour and position lines around it show whether reading resumes correctly after the
// name.
std::string Base(const std::string& nameLine)
{
    return "_ForeColor 1 0.5 0.25 1\n_Name" + nameLine + "\n_Position 3 0 4 0\n";
}

struct NameCase
{
    // Everything after "_Name" on that line, including the leading blanks.
    const char* line; // what follows the key word
    const char* name;
};

class ParamsName : public ::testing::TestWithParam<NameCase>
{
};

// Exactly one blank is dropped: " " reads as an empty name, and "   x" keeps two blanks and
// becomes "  x".
TEST_P(ParamsName, OnlyTheFirstBlankAfterTheKeyIsConsumed)
{
    const auto params = ReadTextRecord<guiTextParams>("_Font System\n_Text hi\n" + Base(GetParam().line));
    EXPECT_EQ(params._Name, GetParam().name);
    EXPECT_EQ(params._Position, guiCoord(3, 4));
    EXPECT_FLOAT_EQ(params._ForeColor.g, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParamsName,
                         ::testing::Values(NameCase{" ", ""}, NameCase{"   x", "  x"},
                                           NameCase{" Main Window", "Main Window"}));

// The text form writes the newline as the two characters backslash and n, and reading turns them
// back into one newline. _Edit is never set here, so it comes back at its default of true.
TEST(CreateParams, ATwoLineTextSurvivesTheTextFormAsAnEscapePair)
{
    guiTextBoxParams params;
    params._Text = "first\nsecond";
    params._Size = guiCoord(200, 50);
    params._Align = 18;
    params._Scroll = false;
    gui::TextWriter out;
    params.WriteText(out);
    EXPECT_NE(out.Text().find("_Text first\\nsecond\n"), std::string::npos) << out.Text();
    EXPECT_NE(out.Text().find("_Scroll false\n"), std::string::npos) << out.Text();
    const auto back = ReadTextRecord<guiTextBoxParams>(out.Text());
    EXPECT_EQ(back._Text, "first\nsecond");
    EXPECT_EQ(back._Size, guiCoord(200, 50));
    EXPECT_EQ(back._Align, 18);
    EXPECT_FALSE(back._Scroll);
    EXPECT_TRUE(back._Edit);

    gui::BinaryWriter bin;
    params.WriteBinary(bin);
    const auto fromBinary = ReadBinaryRecord<guiTextBoxParams>(bin.Take());
    EXPECT_EQ(fromBinary._Text, "first\nsecond");
    EXPECT_EQ(fromBinary._Align, 18);
}

// The _AlphaHitTesting line, when present, sits between _Alpha and _Filtering, so an older record
// lacks one line in the middle.
std::string ImageRecord(bool withAlphaHitTesting, const std::string& file)
{
    std::string text = "_Tiling false\n_Filename " + file + "\n_BufferWidth 0 0 0 0\n_Size 10 0 20 0\n_Alpha true\n";
    if (withAlphaHitTesting)
        text += "_AlphaHitTesting true\n";
    return text + "_Filtering 1\n" + Base(" img");
}

// At version 1.10 the missing line leaves _AlphaHitTesting false, and _Filtering and the name
// after it still read correctly.
TEST(CreateParams, AnOlderImageRecordHasNoAlphaHitTestingLine)
{
    const auto old = ReadTextRecord<guiImageParams>(ImageRecord(false, "a.tga"), 1.10f);
    EXPECT_FALSE(old._AlphaHitTesting);
    EXPECT_EQ(old._Filtering, 1);
    EXPECT_EQ(old._Name, "img");
    const auto now = ReadTextRecord<guiImageParams>(ImageRecord(true, "a.tga"));
    EXPECT_TRUE(now._AlphaHitTesting);
    EXPECT_EQ(now._Filtering, 1);
    EXPECT_TRUE(now._Alpha);
    EXPECT_EQ(now._Size, guiCoord(10, 20));
}

// Only the text reader folds the two parent steps, so UI\a\b\..\..\c.bmp becomes UI\c.bmp. The
// binary form returns the path exactly as written.
TEST(CreateParams, ParentStepsLeaveFileNamesReadFromTextOnly)
{
    const auto text = ReadTextRecord<guiImageParams>(ImageRecord(true, "UI\\a\\b\\..\\..\\c.bmp"));
    EXPECT_EQ(text._Filename, "UI\\c.bmp");
    guiImageParams params;
    params._Filename = "UI\\a\\b\\..\\..\\c.bmp";
    gui::BinaryWriter bin;
    params.WriteBinary(bin);
    EXPECT_EQ(ReadBinaryRecord<guiImageParams>(bin.Take())._Filename, "UI\\a\\b\\..\\..\\c.bmp");
}

TEST(CreateParams, ClonesCopyEveryFieldAndTheBaseHasNone)
{
    guiTextBoxParams params;
    params._Name = "box";
    params._Text = "abc";
    params._Align = 36;
    params._Edit = false;
    params._ForeColor = qwColor(0.5f, 0.5f, 0.5f, 0.5f);
    const auto clone = params.Clone();
    ASSERT_NE(clone, nullptr);
    // A text box record reports type number 3.
    EXPECT_EQ(clone->GetTypeNumber(), 3);
    const auto* copy = dynamic_cast<const guiTextBoxParams*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->_Name, "box");
    EXPECT_EQ(copy->_Text, "abc");
    EXPECT_EQ(copy->_Align, 36);
    EXPECT_FALSE(copy->_Edit);
    EXPECT_FLOAT_EQ(copy->_ForeColor.a, 0.5f);

    // Bare overrides only GetTypeNumber, so Clone and CreateGlyph come from the base and both give
    // null.
    struct Bare : guiCreateParams
    {
        std::int32_t GetTypeNumber() const override { return 0; }
    } bare;
    EXPECT_EQ(bare.Clone(), nullptr);
    EXPECT_EQ(bare.CreateGlyph(), nullptr);
}

TEST(CreateParams, NewTextBoxParamsAndTheRegistry)
{
    const guiTextBoxParams params;
    EXPECT_EQ(params._Align, 9);
    EXPECT_TRUE(params._Scroll);
    EXPECT_TRUE(params._Edit);
    EXPECT_EQ(params._Font, "System");
    const qwRefPtr<guiGlyph> box(params.CreateGlyph());
    ASSERT_NE(gui::DynamicCast(box.Get(), gui::kinds::TextBox()), nullptr);
    EXPECT_EQ(static_cast<guiTextBox*>(box.Get())->GetAlignment(), 9);

    // Numbers 1 to 3 are registered from the start, and each made record reports its own number.
    for (const int number : {1, 2, 3}) {
        const auto made = gui::CreateParams(number);
        ASSERT_NE(made, nullptr) << number;
        EXPECT_EQ(made->GetTypeNumber(), number);
    }
    EXPECT_EQ(gui::CreateParams(9), nullptr);
    // The registry key and the record's type number are separate: key 9 yields a text record that
    // reports 2.
    gui::RegisterParams(9, [] { return std::make_unique<guiTextParams>(); });
    ASSERT_NE(gui::CreateParams(9), nullptr);
    EXPECT_EQ(gui::CreateParams(9)->GetTypeNumber(), 2);
    // Removing key 9 again leaves it unregistered for the other tests.
    gui::GetParamsRegistry().erase(9);
}

} // namespace

// The layout tool: conversions both ways, the record dump and validation.

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/PanelFixtures.h"
#include "tests/support/gui/ControlFixtures.h"
#include "tests/support/gui/DrawingFixtures.h"
#include "tests/support/gui/GridFixtures.h"
#include "tests/support/gui/LayoutFixtures.h"
#include "tests/support/gui/RichTextFixtures.h"
#include "tests/support/gui/ScrollFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using bftest::ToolRun;

// Runs the tool named by the BF_QWBTOOL environment variable with these arguments and returns its
// exit status and output; the fixture's SetUp checks that the variable is set before any test
// calls this.
ToolRun Tool(const std::vector<std::string>& args)
{
    return bftest::RunTool("BF_QWBTOOL", args);
}

// Copies each byte into one char, so binary fixtures compare directly with a file's text as
// ReadFileText returns it; zero bytes are kept because the range constructor does not stop at
// them.
std::string Str(const std::vector<std::uint8_t>& v)
{
    return {v.begin(), v.end()};
}

// Each test gets its own temporary directory, and Path only names a file inside it without
// creating it, so the tool's output files start out absent unless a test writes them first.
class QwbTool : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp skips the test body, so a missing tool is reported once per test
    // rather than as a string of failed runs.
    void SetUp() override { ASSERT_NE(std::getenv("BF_QWBTOOL"), nullptr); }
    std::string Path(const char* name) const { return (dir.Path() / name).string(); }
    bftest::TempDir dir;
};

// Round trips start from each side: canonical text must become exactly the sample binary and come
// back as the same text; the sample binary must survive text and back byte for byte.
TEST_F(QwbTool, ConversionsOfCanonicalFilesAreByteIdenticalBothWays)
{
    const std::string text = dir.Write("text.qwb", bftest::CanonicalWindowText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::SampleWindowBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::CanonicalWindowText());

    const std::string binary = dir.Write("binary.qwb", bftest::SampleWindowBinary()).string();
    ASSERT_EQ(Tool({"to-text", binary, Path("t2.qwb")}).status, 0);
    ASSERT_EQ(Tool({"to-binary", Path("t2.qwb"), Path("b2.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b2.qwb")), Str(bftest::SampleWindowBinary()));
}

TEST_F(QwbTool, TheDrawingKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("drawing.qwb", bftest::DrawingKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::DrawingKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::DrawingKindsText());
    // Checks that the fixture really holds these kinds, so a round trip cannot pass on a fixture
    // that has lost them.
    for (const char* kind : {"[Image]", "[Text]", "[Lines]", "[Rectangle]", "_Text Two\\nlines"})
        EXPECT_NE(bftest::DrawingKindsText().find(kind), std::string::npos) << kind;
}

TEST_F(QwbTool, ThePanelKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("panels.qwb", bftest::PanelKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::PanelKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::PanelKindsText());
    for (const char* kind : {"[TextBox]", "[Slider]", "[Group]", "[SplitFrame]", "[Proxy]", "Thumb true 0"})
        EXPECT_NE(bftest::PanelKindsText().find(kind), std::string::npos) << kind;
    // The proxy's file is a reference the validator looks for.
    const ToolRun run = Tool({"validate", text});
    // A reference the validator cannot resolve is reported in the output while the exit status
    // stays 0.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("referenced file \"common\\panel.qwb\" cannot be found"), std::string::npos) << run.out;
}

TEST_F(QwbTool, TheRichTextAndDecoratorKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("richtext.qwb", bftest::RichTextKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::RichTextKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::RichTextKindsText());
    // "[Glyph]\nCompositor true" also pins the key to the line right after its record header, not
    // merely somewhere in the text.
    for (const char* kind : {"[DisplayBox]", "[Glyph]\nCompositor true", "[Border]", "[Background]", "[Caption]",
                             "Display title <text color 1 0 0 1>Red words</text>", "two\\nlines"})
        EXPECT_NE(bftest::RichTextKindsText().find(kind), std::string::npos) << kind;
}

TEST_F(QwbTool, TheControlKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("controls.qwb", bftest::ControlKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::ControlKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::ControlKindsText());
    for (const char* kind : {"[Button]", "[CheckBox]", "[OptionGroup]", "[Cursor]"})
        EXPECT_NE(bftest::ControlKindsText().find(kind), std::string::npos) << kind;
}

TEST_F(QwbTool, TheGridKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("grids.qwb", bftest::GridKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::GridKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::GridKindsText());
    // Besides the record kinds, these check for whole key lines with their values, so the round
    // trip covers them as written.
    for (const char* kind :
         {"[Grid]", "ColWidths 120 17 80 17", "Highlight 101", "PermScrolls true", "[ListBox]", "[TreeView]"})
        EXPECT_NE(bftest::GridKindsText().find(kind), std::string::npos) << kind;
}

TEST_F(QwbTool, TheScrollingKindsConvertByteIdenticallyBothWays)
{
    const std::string text = dir.Write("scrolling.qwb", bftest::ScrollKindsText()).string();
    ASSERT_EQ(Tool({"to-binary", text, Path("b.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("b.qwb")), Str(bftest::ScrollKindsBinary()));
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), bftest::ScrollKindsText());
    for (const char* kind : {"[ScrollBar]", "[Scroller]", "Orientations 3", "[DropDown]", "List 10", "Text 11"})
        EXPECT_NE(bftest::ScrollKindsText().find(kind), std::string::npos) << kind;
}

// SampleWindowText is not in canonical form: the first text pass must produce the canonical text,
// and a second pass must leave it unchanged.
TEST_F(QwbTool, ANonCanonicalFileIsCanonicalAfterOneTextPass)
{
    const std::string raw = dir.Write("raw.qwb", bftest::SampleWindowText()).string();
    ASSERT_EQ(Tool({"to-text", raw, Path("once.qwb")}).status, 0);
    ASSERT_EQ(Tool({"to-text", Path("once.qwb"), Path("twice.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("once.qwb")), bftest::CanonicalWindowText());
    EXPECT_EQ(bftest::ReadFileText(Path("twice.qwb")), bftest::CanonicalWindowText());
}

TEST_F(QwbTool, DumpPrintsOneLinePerRecordIndentedByDepth)
{
    const std::string file = dir.Write("dump.qwb", bftest::SampleWindowText()).string();
    const ToolRun run = Tool({"dump", file});
    EXPECT_EQ(run.status, 0);
    // Two spaces of indent per nesting level; names are quoted so a leading space (" Two") and an
    // empty name stay visible.
    EXPECT_EQ(run.out,
              "[Window] Name=\"Main\" ID=-1 Position=(0 0 0 0) Size=(0.5 1 20 0) Visible=true ClipMode=1\n"
              "  [Placeholder] Name=\"Owner\" ID=5 Position=(10 0 20 0) Size=(300 0 200 0) Visible=true ClipMode=2\n"
              "    [Placeholder] Name=\"Half\" ID=6 Position=(0.25 1 0 0) Size=(0.5 1 20 0) Visible=true ClipMode=1\n"
              "  [Placeholder] Name=\" Two\" ID=7 Position=(0 0 300 0) Size=(50 0 50 0) Visible=true ClipMode=0\n"
              "  [Placeholder] Name=\"Narrow\" ID=-1 Position=(0 0 400 0) Size=(101 0 10 0) Visible=true ClipMode=1\n"
              "    [Placeholder] Name=\"\" ID=-1 Position=(0 0 0 0) Size=(0.999 1 1 1) Visible=true ClipMode=0\n");
}

// The running index gives each malformed case its own file, and SCOPED_TRACE names the failing
// case in any failure message.
TEST_F(QwbTool, ValidateFailsOnEveryMalformedFile)
{
    int index = 0;
    for (const auto& bad : bftest::MalformedLayouts()) {
        SCOPED_TRACE(bad.name);
        const std::string file = dir.Write("bad" + std::to_string(index++) + ".qwb", bad.bytes).string();
        const ToolRun run = Tool({"validate", file});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("error"), std::string::npos) << run.out;
    }
}

TEST_F(QwbTool, ValidateWantsTheWholeFileAndWarnsAboutStrangeKeys)
{
    dir.Write("UI/common/ok.qwb", bftest::CanonicalWindowText());
    // With --root the file is named relative to that directory, written with a backslash, and a
    // clean file prints just the name followed by ": ok".
    const ToolRun ok = Tool({"--root", dir.Str() + "/UI", "--screen", "1024x768", "validate", "common\\ok.qwb"});
    EXPECT_EQ(ok.status, 0) << ok.out;
    EXPECT_EQ(ok.out, "common\\ok.qwb: ok\n");

    std::string renamed = bftest::CanonicalWindowText();
    // Replacing four characters turns "Name Main" into "Nome Main"; the unknown key is only a
    // warning, so the status stays 0 and the line is named.
    renamed.replace(renamed.find("Name Main"), 4, "Nome");
    const ToolRun warned = Tool({"validate", dir.Write("renamed.qwb", renamed).string()});
    EXPECT_EQ(warned.status, 0);
    EXPECT_NE(warned.out.find("line 9: key \"Nome\" where the writer writes \"Name\""), std::string::npos)
        << warned.out;

    // A complete canonical file followed by another record header fails, because validation wants
    // the file to end where the window ends.
    EXPECT_EQ(
        Tool({"validate", dir.Write("trail.qwb", bftest::CanonicalWindowText() + "\n \n[Window]\n").string()}).status,
        1);
    // One extra byte after the sample binary fails the same way.
    EXPECT_EQ(Tool({"validate", dir.Write("trail.bin", Str(bftest::SampleWindowBinary()) + "x").string()}).status, 1);
    EXPECT_EQ(Tool({"validate", Path("absent.qwb")}).status, 1);
    // An unparsable --screen value gives 2 rather than the 1 the absent file gives alone, so the
    // argument is rejected before the file is looked at.
    EXPECT_EQ(Tool({"--screen", "800", "validate", Path("absent.qwb")}).status, 2);
}

// A picture the tool cannot find keeps the texture rectangle its record holds.
TEST_F(QwbTool, AnImageWhosePictureIsMissingKeepsItsStoredRectangle)
{
    // missing.tga is never present, so the line holding the stored rectangle must pass through
    // binary and back unchanged for the final text to match exactly.
    const std::string text = "T 1.11\n[Image]\n_Tiling false\n_Filename missing.tga\n_BufferWidth 0 0 0 0\n"
                             "_Size 16 0 16 0\n_Alpha false\n_AlphaHitTesting false\n_Filtering 0\n"
                             "_ForeColor 1 1 1 1\n_Name \n_Position 0 0 0 0\n0 0 1 4.25\nName \nID -1\n"
                             "Position 0 0 0 0\nSize 16 0 16 0\nVisible true\nChildOrder -1\nClipMode 0\n"
                             "NumChildren 0\n";
    const std::string in = dir.Write("image.qwb", text).string();
    ASSERT_EQ(Tool({"to-binary", in, Path("b.qwb")}).status, 0);
    ASSERT_EQ(Tool({"to-text", Path("b.qwb"), Path("t.qwb")}).status, 0);
    EXPECT_EQ(bftest::ReadFileText(Path("t.qwb")), text);
}

TEST_F(QwbTool, AReadOnlyOutputIsRefusedAndKept)
{
    const std::string in = dir.Write("text.qwb", bftest::CanonicalWindowText()).string();
    const std::string out = dir.Write("out.qwb", "keep").string();
    // Removing every write permission makes opening the output fail; errors are merged so the
    // message is found on either stream, and the old contents must remain.
    std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const ToolRun run = bftest::RunTool("BF_QWBTOOL", {"to-binary", in, out}, bftest::ToolErrors::Merge);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("cannot be written"), std::string::npos) << run.out;
    EXPECT_EQ(bftest::ReadFileText(out), "keep");
}

TEST_F(QwbTool, AFileOverTheCapIsNamedByItsSize)
{
    const std::string in = dir.Write("huge.qwb", "T 1.11\n").string();
    // 32u << 20 is 33554432 bytes; one byte more puts the file over the cap, and resize_file pads
    // with zeros, so no real content is needed.
    std::filesystem::resize_file(in, (32u << 20) + 1);
    const ToolRun run = bftest::RunTool("BF_QWBTOOL", {"validate", in}, bftest::ToolErrors::Merge);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("larger than 33554432 bytes, not read"), std::string::npos) << run.out;
    // The size must be the reason given, not a failure to open.
    EXPECT_EQ(run.out.find("cannot be opened"), std::string::npos) << run.out;
}

TEST_F(QwbTool, AFileThatDoesNotReadIsNotConverted)
{
    // The first malformed layout stands for a file that does not read; the conversion exits 1
    // before the existing output is replaced.
    const std::string in = dir.Write("bad.qwb", bftest::MalformedLayouts().front().bytes).string();
    const std::string out = dir.Write("out.qwb", "keep").string();
    EXPECT_EQ(Tool({"to-text", in, out}).status, 1);
    EXPECT_EQ(bftest::ReadFileText(out), "keep");
}

} // namespace

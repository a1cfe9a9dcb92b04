// The graphics and font sections of "Brickfall.cfg": reading, the line parser and the rewrite.

#include <gtest/gtest.h>

#include "GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"

namespace {

// The exact section WriteConfig writes for a manager holding only default settings, used to
// compare whole files.
const std::string kDefaultSection = "[Begin Graphics Config]\n3DHardware=1\nFullScreen=0\nFSDisplayWidth=800\n"
                                    "FSDisplayHeight=600\nFS3DDisplayWidth=800\nFS3DDisplayHeight=600\n"
                                    "BitsPerPixel=16\nGfxDetail=1\nMagMinFiltering=Linear\nEnableDepthStencil=1\n"
                                    "DepthStencilFormat=D16\nDisplayDriver=Default\n[End Graphics Config]\n";

// Wraps lines in the graphics section's begin and end lines; body must end in a newline.
std::string Section(const std::string& body)
{
    return "[Begin Graphics Config]\n" + body + "[End Graphics Config]\n";
}

TEST(GraphicsConfig, FileWithoutSectionKeepsDefaultsAndGetsSectionAppended)
{
    bftest::TempDir dir;
    const std::string before = "[Begin Brickfall Config]\nSoundVolume=80\n[End Brickfall Config]\n";
    const auto path = dir.Write("Brickfall.cfg", before);
    qwGraphicsManager m;
    // ReadGraphicsConfig returns false when the file has no graphics section, leaving the defaults
    // checked next in place.
    EXPECT_FALSE(m.ReadGraphicsConfig(path.c_str()));
    EXPECT_EQ(m.GetSettings().FSDisplayWidth, 800u);
    EXPECT_EQ(m.GetSettings().BitsPerPixel, 16u);
    // The rewrite keeps the other section byte for byte and appends the graphics section after it.
    ASSERT_TRUE(m.WriteConfig(path.c_str()));
    EXPECT_EQ(bftest::ReadFileText(path), before + kDefaultSection);
}

TEST(GraphicsConfig, NullEmptyAndMissingPathsReadNothing)
{
    bftest::TempDir dir;
    qwGraphicsManager m;
    EXPECT_FALSE(m.ReadGraphicsConfig(nullptr));
    EXPECT_FALSE(m.ReadGraphicsConfig(""));
    EXPECT_FALSE(m.ReadFontConfig((dir.Str() + "/missing.cfg").c_str()));
    // Both an empty string and a null char pointer are refused.
    EXPECT_FALSE(m.WriteConfig(""));
    EXPECT_FALSE(m.WriteConfig(static_cast<const char*>(nullptr)));
}

// These defaults equal the values in kDefaultSection, so a case lists only the fields its lines
// change.
struct ParseCase
{
    const char* name;
    std::string file;
    // The expected fields after reading.
    std::uint32_t width = 800;
    std::uint32_t bits = 16;
    bool fullScreen = false;
    std::string driver = "Default";
    std::string filtering = "Linear";
    int detail = 1;
};

class GraphicsConfigParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(GraphicsConfigParse, ReadsFields)
{
    const ParseCase& c = GetParam();
    bftest::TempDir dir;
    const auto path = dir.Write("Brickfall.cfg", c.file);
    qwGraphicsManager m;
    EXPECT_TRUE(m.ReadGraphicsConfig(path.c_str()));
    const auto& s = m.GetSettings();
    EXPECT_EQ(s.FSDisplayWidth, c.width);
    EXPECT_EQ(s.BitsPerPixel, c.bits);
    EXPECT_EQ(s.FullScreen, c.fullScreen);
    EXPECT_EQ(s.DisplayDriver, c.driver);
    EXPECT_EQ(s.MagMinFiltering, c.filtering);
    EXPECT_EQ(s.GfxDetail, c.detail);
}

// A value keeps its inner blank ("Linear Mip") and the blank after '=' (" X"), and a blank before
// '=' still matches the key. Any nonzero FullScreen is true. FSDisplayWidth of 0, 99999 or beyond
// int is ignored, leaving 800, but BitsPerPixel=abc stores 0. CR before LF is dropped from values.
// Keys match case-sensitively and a line without '=' is skipped. Of two graphics sections only the
// first is read.
INSTANTIATE_TEST_SUITE_P(
    Lines, GraphicsConfigParse,
    ::testing::Values(
        ParseCase{"StringKeepsBlank", Section("MagMinFiltering=Linear Mip\n"), 800, 16, false, "Default", "Linear Mip"},
        ParseCase{"BlankAfterEqualsKept", Section("DisplayDriver = X\nGfxDetail = 2\n"), 800, 16, false, " X", "Linear",
                  2},
        ParseCase{"FullScreenTwoIsTrue", Section("FullScreen=2\n"), 800, 16, true},
        ParseCase{"WidthZeroIgnored", Section("FSDisplayWidth=0\n"), 800},
        ParseCase{"WidthHugeIgnored", Section("FSDisplayWidth=99999\n"), 800},
        ParseCase{"WidthBeyondIntIgnored", Section("FSDisplayWidth=99999999999999999999\n"), 800},
        ParseCase{"WidthRead", Section("FSDisplayWidth=1024\nBitsPerPixel=32\n"), 1024, 32},
        ParseCase{"CrLf",
                  "[Begin Graphics Config]\r\nFSDisplayWidth=1024\r\nDisplayDriver=Foo\r\n"
                  "[End Graphics Config]\r\n",
                  1024, 16, false, "Foo"},
        ParseCase{"KeysAreCaseSensitive", Section("fsdisplaywidth=1024\nFullScreen\n"), 800},
        ParseCase{"FirstOfTwoSections", Section("FSDisplayWidth=1024\n") + Section("FSDisplayWidth=1280\n"), 1024},
        ParseCase{"NoDigitsGiveZero", Section("BitsPerPixel=abc\n"), 800, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GraphicsConfig, WritesTheStoredValuesBack)
{
    bftest::TempDir dir;
    // Values picked so that for two keys the written line differs from the line read.
    const auto path =
        dir.Write("Brickfall.cfg", Section("DisplayDriver=Foo\nFullScreen=2\nMagMinFiltering=Linear Mip\n"));
    qwGraphicsManager m;
    ASSERT_TRUE(m.ReadGraphicsConfig(path.c_str()));
    ASSERT_TRUE(m.WriteConfig(path.c_str()));
    const std::string text = bftest::ReadFileText(path);
    // The driver is written as Default although Foo was read, FullScreen=2 comes back as 1, and
    // the filtering string keeps its blank.
    EXPECT_NE(text.find("\nDisplayDriver=Default\n"), std::string::npos);
    EXPECT_NE(text.find("\nFullScreen=1\n"), std::string::npos);
    EXPECT_NE(text.find("\nMagMinFiltering=Linear Mip\n"), std::string::npos);
}

TEST(GraphicsConfig, LoadFontLines)
{
    bftest::RecordingFontHost fonts;
    qwGraphicsManager m;
    // RecordingFontHost logs each call as one string, so the calls compare as strings.
    m.SetFontHost(&fonts);
    // Only "LoadFont name,path" reaches the host, logged as path, name and 0. The path may hold
    // blanks and backslashes. Lines with no comma, no arguments, or an empty name and path are
    // dropped.
    m.ParseConfigLine("LoadFont Title,Fonts\\Title Font.qwff");
    m.ParseConfigLine("LoadFont Title");
    m.ParseConfigLine("LoadFont");
    m.ParseConfigLine("LoadFont ,");
    EXPECT_EQ(fonts.calls, std::vector<std::string>{"LoadFont Fonts\\Title Font.qwff|Title|0"});
}

TEST(GraphicsConfig, EveryKeyWorksInEitherSection)
{
    bftest::TempDir dir;
    // A LoadFont line inside the graphics section and a BitsPerPixel line inside the font section.
    const auto path = dir.Write("Brickfall.cfg", Section("LoadFont Big,Fonts\\Big.qwff\n") +
                                                     "[Begin Font Config]\nBitsPerPixel=32\n[End Font Config]\n");
    bftest::RecordingFontHost fonts;
    qwGraphicsManager m;
    m.SetFontHost(&fonts);
    EXPECT_TRUE(m.ReadGraphicsConfig(path.c_str()));
    EXPECT_TRUE(m.ReadFontConfig(path.c_str()));
    // Each section's reader handles every key, so the font loads and the depth becomes 32.
    EXPECT_EQ(fonts.calls, std::vector<std::string>{"LoadFont Fonts\\Big.qwff|Big|0"});
    EXPECT_EQ(m.GetBitsPerPixel(), 32u);
}

TEST(GraphicsConfig, SectionWithoutEndLineKeepsTheNextSection)
{
    bftest::TempDir dir;
    const std::string input = "[Begin Input Config]\ndevice0 = guid 1 2 3; deadzone 500\n[End Input Config]\n";
    // The graphics section has no end line, so the rewrite must stop at the next begin line
    // instead of swallowing the input section.
    const auto path = dir.Write("Brickfall.cfg", "[Begin Graphics Config]\nFSDisplayWidth=1024\n" + input);
    qwGraphicsManager m;
    // Nothing was read, so the manager holds defaults and the written section is kDefaultSection.
    ASSERT_TRUE(m.WriteConfig(path.c_str()));
    EXPECT_EQ(bftest::ReadFileText(path), kDefaultSection + input);
}

TEST(GraphicsConfig, SecondSectionSurvivesRewrite)
{
    bftest::TempDir dir;
    const std::string second = Section("FSDisplayWidth=1280\n");
    const auto path = dir.Write("Brickfall.cfg", Section("FSDisplayWidth=1024\n") + second);
    qwGraphicsManager m;
    ASSERT_TRUE(m.WriteConfig(path.c_str()));
    // Only the first graphics section is replaced; the second comes through verbatim after it.
    EXPECT_EQ(bftest::ReadFileText(path), kDefaultSection + second);
}

TEST(GraphicsConfig, FailedWriteLeavesFileUntouched)
{
    bftest::TempDir dir;
    const std::string before = Section("FSDisplayWidth=1024\n") + "[Begin Font Config]\n[End Font Config]\n";
    const auto path = dir.Write("Brickfall.cfg", before);
    qwGraphicsManager m;
    {
        // Makes file writes fail while this object is in scope.
        bftest::ScopedWriteFailure fail(1);
        EXPECT_FALSE(m.WriteConfig(path.c_str()));
    }
    // The failed rewrite leaves the old content in place rather than a partly written file.
    EXPECT_EQ(bftest::ReadFileText(path), before);
    // A folder that does not exist also makes the write fail.
    EXPECT_FALSE(m.WriteConfig((dir.Str() + "/no/such/folder/Brickfall.cfg").c_str()));
}

TEST(GraphicsFolder, PrefixGetsClosingSeparator)
{
    EXPECT_EQ(qwGraphicsManager::GetGraphicsFolder(), "Graphics\\");
    qwGraphicsManager::SetGraphicsFolder("Art");
    // A folder without a trailing backslash gets one, and a folder that has one keeps just one.
    EXPECT_EQ(qwGraphicsManager::GetGraphicsFolder(), "Art\\");
    qwGraphicsManager::SetGraphicsFolder("Art\\");
    EXPECT_EQ(qwGraphicsManager::GetGraphicsFolder(), "Art\\");
    qwGraphicsManager::SetGraphicsFolder("");
    // An empty folder stays empty rather than becoming a lone separator.
    EXPECT_EQ(qwGraphicsManager::GetGraphicsFolder(), "");
    // The folder is static and shared by every manager, so the test sets it back to the value it
    // started with.
    qwGraphicsManager::SetGraphicsFolder("Graphics");
}

} // namespace

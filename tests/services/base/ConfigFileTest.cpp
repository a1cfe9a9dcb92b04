/*
 * Tests the shared config file, in which each part of the program keeps a section between a begin
 * marker line and an end marker line. Settings are parsed line by line from the section, and
 * writing rewrites only that section in place, keeping the other sections. The tests cover parsing
 * single lines, a round trip of every key, CRLF files, missing end lines and malformed text. They
 * also cover entries that are not regular files, a size limit above which the file is moved aside,
 * a snapshot that serves repeated reads from one reading, symbolic links, failed writes that leave
 * the file untouched, and per-section framing options.
 */
#include "services/base/BrickfallConfig.h"
#include "services/base/qwConfigFile.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// A foreign section, including the spaced "Height = 600", that the writer must keep byte for byte.
const char kGraphics[] = "[Begin Graphics Config]\nWidth=800\nHeight = 600\n[End Graphics Config]\n";

// Builds the exact text the writer produces for one section, so the tests can compare whole files.
std::string AppSection(const qw::BrickfallSettings& s)
{
    return "[Begin Brickfall Config]\n" + qw::FormatBrickfallConfig(s) + "[End Brickfall Config]\n";
}

struct LineCase
{
    const char* line;
    int soundVolume;
    char defaultCam;
};

class AppLineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(AppLineTest, ParsesOneLine)
{
    qw::BrickfallSettings s;
    // The sentinel values -1 and 'q' show which fields a line left alone.
    s.soundVolume = -1;
    s.defaultCam = 'q';
    qw::ParseBrickfallConfigLine(GetParam().line, s);
    EXPECT_EQ(s.soundVolume, GetParam().soundVolume);
    EXPECT_EQ(s.defaultCam, GetParam().defaultCam);
}

// Keys are case-sensitive, and '=', ',' or spaces separate a key from its value. An empty or
// missing value changes nothing. A number keeps its leading digits ("12abc" gives 12), a
// non-number gives 0, and an overflow clamps to the int32 limits. DefaultCam takes the first
// character of its value, so "cab" gives 'c'.
INSTANTIATE_TEST_SUITE_P(Lines, AppLineTest,
                         testing::Values(LineCase{"SoundVolume = 80", 80, 'q'}, LineCase{"SoundVolume,80", 80, 'q'},
                                         LineCase{"SoundVolume=80", 80, 'q'}, LineCase{"soundvolume=80", -1, 'q'},
                                         LineCase{"SoundVolume=", -1, 'q'}, LineCase{"SoundVolume", -1, 'q'},
                                         LineCase{"SoundVolume=-2500 extra", -2500, 'q'},
                                         LineCase{"SoundVolume=12abc", 12, 'q'}, LineCase{"SoundVolume=abc", 0, 'q'},
                                         LineCase{"SoundVolume=99999999999999", 2147483647, 'q'},
                                         LineCase{"SoundVolume=-99999999999999", -2147483647 - 1, 'q'},
                                         LineCase{"DefaultCam=r", -1, 'r'}, LineCase{"DefaultCam=", -1, 'q'},
                                         LineCase{"DefaultCam=cab", -1, 'c'}, LineCase{"", -1, 'q'},
                                         LineCase{"==,, ", -1, 'q'}));

TEST(AppConfig, AllKeysRoundTrip)
{
    bftest::TempDir dir;
    std::string path = dir.Str() + "/Brickfall.cfg";
    qw::BrickfallSettings s;
    s.graphicDetail = 0;
    s.soundVolume = -1200;
    s.musicVolume = -300;
    s.musicMuted = true;
    s.interfaceMusicMuted = true;
    s.defaultCam = 'o';
    s.soundMuted = true;
    s.console = false;
    ASSERT_TRUE(qw::WriteBrickfallConfig(path, s));
    // Keys are written in a fixed order, one per line, with bools as 1 or 0 and the camera as its
    // single character.
    EXPECT_EQ(bftest::ReadFileText(path), "[Begin Brickfall Config]\nGraphicDetail=0\nSoundVolume=-1200\n"
                                          "MusicVolume=-300\nMusicMuted=1\nInterfaceMusicMuted=1\nDefaultCam=o\n"
                                          "SoundMuted=1\nConsole=0\n[End Brickfall Config]\n");
    qw::BrickfallSettings back;
    ASSERT_TRUE(qw::ReadBrickfallConfig(path, back));
    EXPECT_EQ(back.graphicDetail, 0);
    EXPECT_EQ(back.soundVolume, -1200);
    EXPECT_EQ(back.musicVolume, -300);
    EXPECT_TRUE(back.musicMuted);
    EXPECT_TRUE(back.interfaceMusicMuted);
    EXPECT_EQ(back.defaultCam, 'o');
    EXPECT_TRUE(back.soundMuted);
    EXPECT_FALSE(back.console);
}

TEST(AppConfig, WritingKeepsOtherSectionsAndAppends)
{
    bftest::TempDir dir;
    // With no section of its own in the file, the writer appends the section after the existing
    // text.
    auto path = dir.Write("Brickfall.cfg", kGraphics);
    qw::BrickfallSettings s;
    ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
    EXPECT_EQ(bftest::ReadFileText(path), std::string(kGraphics) + AppSection(s));

    // Rewriting replaces the section where it stands.
    std::string withTail = AppSection(s) + kGraphics;
    // Here the section comes first, and the rewrite must replace it at the top instead of
    // appending.
    dir.Write("Brickfall.cfg", withTail);
    s.soundVolume = -10;
    ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
    EXPECT_EQ(bftest::ReadFileText(path), AppSection(s) + kGraphics);
}

TEST(AppConfig, MissingFileIsCreatedWithTheSectionAlone)
{
    bftest::TempDir dir;
    std::string path = dir.Str() + "/Brickfall.cfg";
    qw::BrickfallSettings s;
    // A missing file cannot be read, but writing creates it. An empty path fails both ways.
    EXPECT_FALSE(qw::ReadBrickfallConfig(path, s));
    ASSERT_TRUE(qw::WriteBrickfallConfig(path, s));
    EXPECT_EQ(bftest::ReadFileText(path), AppSection(s));
    EXPECT_FALSE(qw::ReadBrickfallConfig("", s));
    EXPECT_FALSE(qw::WriteBrickfallConfig("", s));
}

TEST(AppConfig, BeginLineNeedsItsLineBreak)
{
    bftest::TempDir dir;
    // The final begin marker has no line break, so it is not taken as the start of the section and
    // the read fails.
    auto path = dir.Write("Brickfall.cfg", "SoundVolume=5\n[Begin Brickfall Config]");
    qw::BrickfallSettings s;
    EXPECT_FALSE(qw::ReadBrickfallConfig(path.string(), s));

    // The writer does not take it for the section either, and does not glue the new section to it.
    ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
    // The writer ends the unterminated line with a break before appending the new section.
    EXPECT_EQ(bftest::ReadFileText(path), "SoundVolume=5\n[Begin Brickfall Config]\n" + AppSection(s));
}

TEST(AppConfig, CrlfReadsLikeLfAndSectionWithoutEndReadsToTheEnd)
{
    bftest::TempDir dir;
    auto path = dir.Write("Brickfall.cfg",
                          "[Begin Graphics Config]\r\nWidth=1\r\n[End Graphics Config]\r\n"
                          "[Begin Brickfall Config]\r\nSoundVolume=80\r\nDefaultCam=r\r\n[End Brickfall Config]\r\n"
                          "Console=0\r\n");
    qw::BrickfallSettings s;
    // CR before LF is ignored, so CRLF lines match the markers and keys as LF lines do.
    ASSERT_TRUE(qw::ReadBrickfallConfig(path.string(), s));
    EXPECT_EQ(s.soundVolume, 80);
    EXPECT_EQ(s.defaultCam, 'r');
    EXPECT_TRUE(s.console) << "lines after the end line are not read";

    // Without an end line, reading runs to the end of the file, and the last line is read even
    // without a line break.
    dir.Write("Brickfall.cfg", "[Begin Brickfall Config]\nSoundVolume=7\nMusicVolume=-5");
    qw::BrickfallSettings t;
    ASSERT_TRUE(qw::ReadBrickfallConfig(path.string(), t));
    EXPECT_EQ(t.soundVolume, 7);
    EXPECT_EQ(t.musicVolume, -5);
}

TEST(AppConfig, MalformedFileChangesNothing)
{
    bftest::TempDir dir;
    std::string junk = "[Begin Brickfall Config]\n";
    using namespace std::string_literals;
    // A 5000-character line, NUL bytes, stray bytes and lines of separators only are all skipped
    // or parsed by the usual rules. The read still counts as a success.
    junk += std::string(5000, 'x') + "\n\0\0\x01=\xff\n,,,==\nGraphicDetail\nConsole = maybe\n"s;
    auto path = dir.Write("Brickfall.cfg", junk);
    qw::BrickfallSettings s;
    s.console = true;
    ASSERT_TRUE(qw::ReadBrickfallConfig(path.string(), s));
    qw::BrickfallSettings defaults;
    EXPECT_EQ(s.graphicDetail, defaults.graphicDetail);
    EXPECT_FALSE(s.console) << "a non-number value reads as 0";
}

std::size_t Lines(const std::string& text)
{
    // Each diagnostic ends with one line break, so the number of breaks is the number of messages.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ConfigHostile : public testing::TestWithParam<bftest::Hostile>
{
};

// Never opened (a FIFO would block the game before its window), reported once, never replaced.
TEST_P(ConfigHostile, IsNeitherReadNorReplaced)
{
    bftest::TempDir dir;
    const auto path = dir.Path() / "Brickfall.cfg";
    ASSERT_TRUE(bftest::MakeHostile(path, GetParam()));
    // The entry's own type, read without following a link, is kept to prove that nothing replaced
    // it.
    const auto type = std::filesystem::symlink_status(path).type();
    qw::BrickfallSettings s;
    qw::DiagnosticsCapture capture;
    EXPECT_FALSE(qw::ReadBrickfallConfig(path.string(), s));
    EXPECT_NE(capture.output.find("not a regular file"), std::string::npos) << capture.output;
    EXPECT_EQ(Lines(capture.output), 1u) << capture.output;
    EXPECT_FALSE(qw::WriteBrickfallConfig(path.string(), s));
    EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
    // Only the hostile entry is left in the folder, so the failed write removed any file it made.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, ConfigHostile, testing::ValuesIn(bftest::kHostileKinds), bftest::HostileCaseName());

class ConfigSize : public testing::TestWithParam<std::size_t>
{
};

// Up to the limit the file is read; past it, it is moved aside whole, the defaults stand, and the
// next rewrite starts a fresh file.
TEST_P(ConfigSize, ALargerFileIsSetAside)
{
    bftest::TempDir dir;
    std::string text = "[Begin Brickfall Config]\nSoundVolume=-300\n[End Brickfall Config]\n";
    // The padding is sized so the file is exactly the parameter: the text, then param - size - 1
    // '#' characters, then a line break. The '#' line sets no key.
    text += std::string(GetParam() - text.size() - 1, '#') + "\n";
    const auto path = dir.Write("Brickfall.cfg", text);
    const bool fits = GetParam() <= qw::MAX_CONFIG_FILE_SIZE;

    qw::BrickfallSettings s;
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(qw::ReadBrickfallConfig(path.string(), s), fits);
    // When the file is over the limit nothing is parsed, so the value stays at its
    // default-constructed 0.
    EXPECT_EQ(s.soundVolume, fits ? -300 : 0);
    EXPECT_EQ(Lines(capture.output), fits ? 0u : 1u) << capture.output;
    EXPECT_EQ(std::filesystem::exists(dir.Path() / "Brickfall.cfg.bad"), !fits);
    if (fits)
        return;
    EXPECT_TRUE(bftest::ReadFileText(dir.Path() / "Brickfall.cfg.bad") == text);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
    EXPECT_EQ(bftest::ReadFileText(path), AppSection(s));
}

// The boundary pair: exactly the limit is read, and one byte more is moved aside.
INSTANTIATE_TEST_SUITE_P(Sizes, ConfigSize, testing::Values(qw::MAX_CONFIG_FILE_SIZE, qw::MAX_CONFIG_FILE_SIZE + 1));

TEST(AppConfig, AnEarlierSetAsideFileIsNotReplaced)
{
    bftest::TempDir dir;
    // A ".bad" file already exists, so the oversized file cannot be moved aside. It stays where it
    // is, the earlier ".bad" keeps its text, and a rewrite is refused.
    const auto path = dir.Write("Brickfall.cfg", std::string(qw::MAX_CONFIG_FILE_SIZE + 1, '#'));
    dir.Write("Brickfall.cfg.bad", "earlier");
    qw::BrickfallSettings s;
    EXPECT_FALSE(qw::ReadBrickfallConfig(path.string(), s));
    EXPECT_EQ(bftest::ReadFileText(dir.Path() / "Brickfall.cfg.bad"), "earlier");
    EXPECT_FALSE(qw::WriteBrickfallConfig(path.string(), s)) << "a file too large to read is not replaced";
    EXPECT_EQ(std::filesystem::file_size(path), qw::MAX_CONFIG_FILE_SIZE + 1);
}

// Start-up reads four sections of the file: one reading serves them all until the file is
// rewritten, and a problem is said once.
TEST(ConfigSnapshot, OneReadingServesEverySectionUntilARewrite)
{
    bftest::TempDir dir;
    const auto path = dir.Write("Brickfall.cfg", AppSection([] {
                                    qw::BrickfallSettings s;
                                    s.soundVolume = -100;
                                    return s;
                                }()));
    qw::BrickfallSettings s;
    {
        // The snapshot reads the file once. The change on disk below is not seen, but a rewrite
        // made through the writer is read back.
        qw::ConfigFileSnapshot snapshot(path.string());
        dir.Write("Brickfall.cfg", "[Begin Brickfall Config]\nSoundVolume=-200\n[End Brickfall Config]\n");
        ASSERT_TRUE(qw::ReadBrickfallConfig(path.string(), s));
        EXPECT_EQ(s.soundVolume, -100) << "taken from the one reading";
        ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
        s.soundVolume = 0;
        ASSERT_TRUE(qw::ReadBrickfallConfig(path.string(), s));
        EXPECT_EQ(s.soundVolume, -100) << "the rewrite is read again";
    }

    std::filesystem::remove(path);
    ASSERT_TRUE(bftest::MakeHostile(path, bftest::Hostile::Fifo));
    qw::DiagnosticsCapture capture;
    // Under a snapshot a FIFO is still refused on every read, and the problem is reported once for
    // all three reads.
    qw::ConfigFileSnapshot snapshot(path.string());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(qw::ReadBrickfallConfig(path.string(), s));
    EXPECT_EQ(Lines(capture.output), 1u) << capture.output;
}

// The link stays a link; the file it names gets the new section, its temporary beside it.
TEST(AppConfig, ALinkedFileIsReplacedThroughItsLink)
{
    bftest::TempDir dir;
    const auto target = dir.Write("profiles/mine.cfg", kGraphics);
    const auto link = dir.Path() / "Brickfall.cfg";
    // The link target is relative, so it is resolved from the link's own folder.
    std::filesystem::create_symlink("profiles/mine.cfg", link);
    qw::BrickfallSettings s;
    s.musicVolume = -900;
    ASSERT_TRUE(qw::WriteBrickfallConfig(link.string(), s));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(bftest::ReadFileText(target), std::string(kGraphics) + AppSection(s));
    // The profiles folder holds only the target, so the temporary made beside it did not stay.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "profiles"), {}), 1);

    // A link to nothing yet: the file is made where it points.
    std::filesystem::remove(target);
    ASSERT_TRUE(qw::WriteBrickfallConfig(link.string(), s));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(bftest::ReadFileText(target), AppSection(s));
}

TEST(AppConfig, FailedRewriteLeavesTheFileByteIdentical)
{
    bftest::TempDir dir;
    std::string original = std::string(kGraphics) + "[Begin Brickfall Config]\r\nSoundVolume=3\r\n";
    auto path = dir.Write("Brickfall.cfg", original);
    qw::BrickfallSettings s;
    {
        bftest::ScopedWriteFailure fail(1);
        // While the injected failure is in scope the rewrite fails. The original, with its CRLF
        // lines and a section that has no end line, must survive unchanged.
        EXPECT_FALSE(qw::WriteBrickfallConfig(path.string(), s));
    }
    EXPECT_EQ(bftest::ReadFileText(path), original);
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "the temporary is gone";
}

TEST(ConfigSection, MissingEndLineStopsBeforeTheNextSection)
{
    bftest::TempDir dir;
    // The section has no end line, so the replaced text stops at the next begin line, and the
    // graphics section that follows is kept.
    auto path = dir.Write("Brickfall.cfg", "[Begin Brickfall Config]\nSoundVolume=1\n" + std::string(kGraphics));
    qw::BrickfallSettings s;
    ASSERT_TRUE(qw::WriteBrickfallConfig(path.string(), s));
    EXPECT_EQ(bftest::ReadFileText(path), AppSection(s) + kGraphics);
}

TEST(ConfigSection, PerSectionOptions)
{
    // The input section's frame: markers compared without their line break, empty lines dropped,
    // a missing file left missing.
    const qw::ConfigSection input{"[Begin Input Config]", "[End Input Config]", false, true, false};
    bftest::TempDir dir;
    std::string path = dir.Str() + "/Brickfall.cfg";
    // This section's options forbid creating the file, so the write fails and nothing appears.
    EXPECT_FALSE(qw::WriteConfigSection(path, input, "device0 = guid 1; deadzone 500\n"));
    EXPECT_FALSE(std::filesystem::exists(path));

    dir.Write("Brickfall.cfg", "a=1\n\n[Begin Input Config]\nold\n[End Input Config]\n\nb=2\n[Begin Input Config]");
    std::vector<std::string> lines;
    // Only the first section's lines are passed to the callback; the later unterminated begin line
    // adds none.
    ASSERT_TRUE(qw::ReadConfigSection(path, input, [&](std::string_view l) { lines.emplace_back(l); }));
    EXPECT_EQ(lines, (std::vector<std::string>{"old"}));
    ASSERT_TRUE(qw::WriteConfigSection(path, input, "new\n"));
    // Blank lines are dropped throughout the rewritten file, not just inside the section, while
    // the trailing unterminated begin line is kept as it was.
    EXPECT_EQ(bftest::ReadFileText(path),
              "a=1\n[Begin Input Config]\nnew\n[End Input Config]\nb=2\n[Begin Input Config]");

    // An unterminated last begin line counts for this section.
    dir.Write("Brickfall.cfg", "x\n[Begin Input Config]");
    // The section is found even with no lines in it, and an empty callback is accepted.
    EXPECT_TRUE(qw::ReadConfigSection(path, input, {}));
}

} // namespace

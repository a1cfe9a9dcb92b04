/*
 * Tests for ControlBindings, which loads Data/controls.xml into an ordered list of (vehicle, name,
 * Input) controls, fills gaps with a 58-entry default table, looks up and sets bindings, and saves
 * the list as bare top-level Control elements. Each test gets a fresh temp dir and an empty
 * ControlBindings, and usually calls LoadControls, then AddDefaultControls, then SaveControls. Bad
 * files are tested in detail: a file that cannot be read, parsed or safely rewritten is reported
 * in one line on load. On save it is moved once to a ".bad" backup or left untouched, and the save
 * reports why through its optional string. The Input XML load and save are also checked field by
 * field.
 */
#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/control/ControlBindings.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/control/ControlFixtures.h"

#include <tinyxml2.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using bftest::Binding;
using bftest::ControlsFileText;
using bftest::Count;
using qw::ControlBindings;
using qw::Input;

// ControlsPath points at Data/controls.xml inside the test's own temp dir, and BackupPath is that
// path with ".bad" added.
class Bindings : public testing::Test
{
protected:
    std::string ControlsPath() const { return (dir.Path() / "Data/controls.xml").string(); }
    std::string BackupPath() const { return ControlsPath() + ".bad"; }
    void WriteControls(std::string_view text) const { dir.Write("Data/controls.xml", text); }

    bftest::TempDir dir;
    ControlBindings bindings;
};

// Where one entry of the default table is expected to be.
struct Row
{
    std::size_t number; // 1-based place in the list
    const char* vehicle;
    const char* name;
    int key;
};

TEST_F(Bindings, NoFileGivesTheDefaultTableInOrder)
{
    dir.MakeDir("Data");
    bindings.LoadControls(ControlsPath());
    // A missing file is no error and gives an empty list; the defaults come only from
    // AddDefaultControls.
    EXPECT_TRUE(bindings.GetControls().empty());
    bindings.AddDefaultControls();
    const auto& list = bindings.GetControls();
    ASSERT_EQ(list.size(), 58u);

    // Samples spread over the table, from its first entry to its last, including vehicles that
    // share names such as "Raise Outrigger".
    const Row rows[] = {
        {1, "Common", "Parking Brake On/Off", 82},
        {7, "Common", "Honk Horn", 57},
        {8, "DumpTruck", "Raise Bed", 73},
        {25, "Excavator", "Cab Right", 55},
        {27, "Bulldozer", "Lower Scoop", 156},
        {28, "CraneWreckingBall", "Raise Outrigger", 78},
        {37, "CraneWreckingBall", "Lower Cable", 81},
        {38, "CraneHook", "Raise Outrigger", 78},
        {47, "CraneHook", "Lower Cable", 81},
        {48, "CraneHook", "Disengage Hook", 76},
        {49, "CraneSpecialCow", "Raise Outrigger", 78},
        {58, "CraneSpecialCow", "Lower Cable", 81},
    };
    for (const Row& row : rows) {
        // number is 1-based, so entry 1 is list[0].
        const qw::Control& c = *list[row.number - 1];
        EXPECT_EQ(c.vehicle, row.vehicle) << row.number;
        EXPECT_EQ(c.name, row.name) << row.number;
        // Every sampled default is a keyboard input with control_number and value 0, only the code
        // differing.
        EXPECT_EQ(c.input, Input(0, 0, row.key, 0)) << row.number;
    }
    // Every pair appears once.
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            EXPECT_FALSE(list[i]->vehicle == list[j]->vehicle && list[i]->name == list[j]->name) << i << " " << j;
}

TEST_F(Bindings, SaveWritesBareControlElementsAndReloadsTheSameList)
{
    dir.MakeDir("Data");
    bindings.AddDefaultControls();
    // "Brake" is already in the defaults, so this replaces its input; the next call adds a new
    // pair, giving 58 + 1 = 59 elements.
    bindings.SetControl("Common", "Brake", Input(1, 2, 99, 100));
    // The name holds characters XML must escape, and the input uses the int extremes, so the
    // reload below checks both survive.
    bindings.SetControl("Common", "Tag & <name>", Input(-1, 0, 2147483647, -2147483647 - 1));
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));

    const std::string text = bftest::ReadFileText(ControlsPath());
    // The file starts with a Control element and has no XML declaration or wrapping root.
    EXPECT_EQ(text.rfind("<Control>", 0), 0u);
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    EXPECT_EQ(Count(text, "<Control>"), 59u);
    EXPECT_NE(text.find("<Input>"), std::string::npos);

    ControlBindings reloaded;
    reloaded.LoadControls(ControlsPath());
    // The reloaded list matches the saved one entry by entry, in the same order.
    ASSERT_EQ(reloaded.GetControls().size(), bindings.GetControls().size());
    for (std::size_t i = 0; i < bindings.GetControls().size(); ++i) {
        const qw::Control& a = *bindings.GetControls()[i];
        const qw::Control& b = *reloaded.GetControls()[i];
        EXPECT_EQ(a.vehicle, b.vehicle);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.input, b.input) << a.name;
    }
}

TEST_F(Bindings, FileBindingsWinOverTheDefaults)
{
    // A file with one binding whose pair is also in the defaults.
    WriteControls(ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}));
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    const auto& list = bindings.GetControls();
    // The total stays 58: the file's entry comes first and the default with the same pair is not
    // added again.
    ASSERT_EQ(list.size(), 58u);
    EXPECT_EQ(list[0]->name, "Brake");
    EXPECT_EQ(list[0]->input, Input(1, 0, 17, 0));
    EXPECT_EQ(bindings.GetControl("Common", "Brake"), Input(1, 0, 17, 0));
    // The defaults follow the file's entries, in table order.
    EXPECT_EQ(list[1]->name, "Parking Brake On/Off");
}

TEST_F(Bindings, TheFileIsFoundWhateverItsLetterCaseAndSeparators)
{
    // The file on disk differs from the requested path in case and uses '/', while the load asks
    // with '\\'.
    dir.Write("DATA/Controls.XML", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}));
    // The relative path below is resolved against the temp dir for the rest of the test.
    bftest::ScopedCurrentDir cwd(dir.Path());
    bindings.LoadControls("Data\\controls.xml");
    ASSERT_EQ(bindings.GetControls().size(), 1u);
    bindings.AddDefaultControls();
    ASSERT_TRUE(bindings.SaveControls("Data\\controls.xml"));
    // The save replaces the file that was read rather than adding a second one.
    EXPECT_EQ(Count(bftest::ReadFileText(dir.Path() / "DATA/Controls.XML"), "<Control>"), 58u);
    // One entry at the top and one inside DATA: no second folder, file or backup was made by the
    // save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "DATA"), fs::directory_iterator()), 1);
}

TEST_F(Bindings, LookUpAndSetUseTheFirstOfDuplicates)
{
    // Two exact duplicates plus a third pair differing only by the vehicle's letter case.
    WriteControls(ControlsFileText({Binding("Common", "Brake", 0, 0, 10, 0), Binding("Common", "Brake", 0, 0, 11, 0),
                                    Binding("common", "Brake", 0, 0, 12, 0)}));
    bindings.LoadControls(ControlsPath());
    ASSERT_EQ(bindings.GetControls().size(), 3u);
    // A lookup returns the first of duplicates, and vehicle case matters, so "common" finds its
    // own entry.
    EXPECT_EQ(bindings.GetControl("Common", "Brake").code, 10);
    EXPECT_EQ(bindings.GetControl("common", "Brake").code, 12);
    // Names are matched by case too, and a pair not found gives an all-zero Input.
    EXPECT_EQ(bindings.GetControl("Common", "brake"), Input(0, 0, 0, 0));
    EXPECT_EQ(bindings.GetControl("Ventura", "Brake"), Input(0, 0, 0, 0));

    // SetControl changes only the first matching entry; the later duplicate keeps code 11.
    bindings.SetControl("Common", "Brake", Input(1, 1, 20, 0));
    EXPECT_EQ(bindings.GetControls()[0]->input, Input(1, 1, 20, 0));
    EXPECT_EQ(bindings.GetControls()[1]->input.code, 11);

    // A pair not yet in the list is appended at its end.
    bindings.SetControl("Ventura", "Horn", Input(0, 0, 35, 0));
    ASSERT_EQ(bindings.GetControls().size(), 4u);
    EXPECT_EQ(bindings.GetControls().back()->vehicle, "Ventura");
    EXPECT_EQ(bindings.GetControls().back()->input.code, 35);

    // A default never replaces a binding that exists.
    bindings.AddDefaultControl("Ventura", "Horn", Input(0, 0, 1, 0));
    EXPECT_EQ(bindings.GetControl("Ventura", "Horn").code, 35);

    // Clear empties the list entirely.
    bindings.Clear();
    EXPECT_TRUE(bindings.GetControls().empty());
}

TEST_F(Bindings, MissingPartsAndUnknownElements)
{
    // One control with no Input element, one with no vehicle or name, one whose Input gives only
    // two of the four fields.
    bftest::ControlFixture noInput{"Common", "Brake", {}};
    bftest::ControlFixture noNames{std::nullopt, std::nullopt, {"1", "2", "3", "4"}};
    bftest::ControlFixture partial{"DumpTruck", "Raise Bed", {"0", "0"}};
    // The Control nested under Other is not top-level and is skipped, as are the unknown elements,
    // the junk inside Input and the comment: four controls remain.
    WriteControls("<Other><Control><vehicle>Nested</vehicle></Control></Other>\n" +
                  ControlsFileText({noInput, noNames, partial}) +
                  "<Control><vehicle>X</vehicle><Extra>1</Extra><name>Y</name><Input><junk/><code>5</code></Input>"
                  "</Control><!-- a comment -->");
    bindings.LoadControls(ControlsPath());
    const auto& list = bindings.GetControls();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->name, "Brake");
    EXPECT_EQ(list[0]->input, Input());
    // A missing vehicle or name reads as an empty string.
    EXPECT_EQ(list[1]->vehicle, "");
    EXPECT_EQ(list[1]->name, "");
    EXPECT_EQ(list[1]->input, Input(1, 2, 3, 4));
    EXPECT_EQ(list[2]->input, Input());
    EXPECT_EQ(list[3]->vehicle, "X");
    // Only code was given, so the other three fields read 0.
    EXPECT_EQ(list[3]->input, Input(0, 0, 5, 0));
}

struct UnreadableCase
{
    const char* what;
    std::string content;
};

class UnreadableControls : public Bindings, public testing::WithParamInterface<UnreadableCase>
{
};

// Load reports "could not be read" in one line and leaves the list empty. Only the first save
// moves the file to the backup, with its bytes intact, and later saves leave that backup alone.
TEST_P(UnreadableControls, DefaultsAreUsedAndTheFileIsBackedUpOnce)
{
    const std::string& original = GetParam().content;
    WriteControls(original);
    {
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_NE(capture.output.find("could not be read"), std::string::npos);
        // Exactly one newline, so the failure is reported once.
        EXPECT_EQ(Count(capture.output, "\n"), 1u) << capture.output;
    }
    EXPECT_TRUE(bindings.GetControls().empty());
    bindings.AddDefaultControls();
    EXPECT_EQ(bindings.GetControls().size(), 58u);
    // Loading alone never makes the backup; the save at 272 does.
    EXPECT_FALSE(fs::exists(BackupPath()));

    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), original);
    ControlBindings reloaded;
    reloaded.LoadControls(ControlsPath());
    EXPECT_EQ(reloaded.GetControls().size(), 58u);

    // Later saves in the run leave the backup alone.
    dir.Write("Data/controls.xml.bad", "older");
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), "older");
}

// 120 nested Control elements opened and never closed.
std::string DeepNesting()
{
    std::string s;
    for (int i = 0; i < 120; ++i)
        s += "<Control>";
    return s;
}

// Cut off after 40 characters, raw bytes (the length is given so every byte is kept), mismatched
// tags, deep nesting, and valid text padded by MAX_FILE_SIZE spaces so it must exceed the limit.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableControls,
    testing::Values(UnreadableCase{"CutOff", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}).substr(0, 40)},
                    UnreadableCase{"Junk", std::string("\x01\xff\x00<<>>\x7f", 9)},
                    UnreadableCase{"Mismatched", "<Control><vehicle>Common</name></Control>"},
                    UnreadableCase{"TooDeep", DeepNesting()},
                    UnreadableCase{"TooLarge", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}) +
                                                   std::string(ControlBindings::MAX_FILE_SIZE, ' ')}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return info.param.what; });

// Whitespace alone is read as a file with no bindings: no message, and the save writes over it
// without a backup.
TEST_F(Bindings, AnEmptyFileIsNoBindingsAndNotBackedUp)
{
    WriteControls(" \n\t");
    {
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_EQ(capture.output, "");
    }
    bindings.AddDefaultControls();
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_FALSE(fs::exists(BackupPath()));
}

// FailSafeFileWrite(1) makes the next safe write fail, and 0 turns that off again; the file read
// at the start stays as it was.
TEST_F(Bindings, AFailedSaveLeavesTheOldFileAsItWas)
{
    const std::string original = ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)});
    WriteControls(original);
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    qw::FailSafeFileWrite(1);
    EXPECT_FALSE(bindings.SaveControls(ControlsPath()));
    qw::FailSafeFileWrite(0);
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), original);

    // A folder that does not exist cannot take the file either.
    EXPECT_FALSE(bindings.SaveControls((dir.Path() / "Missing/controls.xml").string()));
}

// An unclosed element makes the file unreadable; a failed write while backing it up fails the save
// and leaves it in place.
TEST_F(Bindings, AFailedBackupKeepsTheUnreadableFile)
{
    WriteControls("<Control>");
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    qw::FailSafeFileWrite(1);
    EXPECT_FALSE(bindings.SaveControls(ControlsPath()));
    qw::FailSafeFileWrite(0);
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), "<Control>");
    // The next save tries the backup again.
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    // The retry succeeds and the backup holds the original bytes.
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), "<Control>");
}

// One file kept aside on save, with the text its single load message must contain.
struct KeptCase
{
    const char* what;
    std::string content;
    bool locked; // mode 0200, so that it really cannot be read (but may be written)
    const char* says;
};

class KeptControls : public Bindings, public testing::WithParamInterface<KeptCase>
{
};

// A file the player may still want (unreadable, unparsable, or with its bindings under a root
// element, where a rewrite would drop them) is never overwritten: the save moves it aside whole
// and writes the defaults beside it.
TEST_P(KeptControls, TheSaveMovesItAsideAndWritesTheDefaults)
{
    const KeptCase& c = GetParam();
    WriteControls(c.content);
    if (c.locked) {
        // The file still exists but this process may no longer open it for reading.
        ASSERT_EQ(::chmod(ControlsPath().c_str(), 0200), 0);
    }
    {
        // While bind lives, mode bits apply to this process even if it holds a capability to
        // ignore them (see the skip at 403).
        bftest::PermissionsBind bind;
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_NE(capture.output.find(c.says), std::string::npos) << capture.output;
        EXPECT_EQ(Count(capture.output, "\n"), 1u) << capture.output;
        bindings.AddDefaultControls();
        ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    }
    ::chmod(BackupPath().c_str(), 0644);
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), c.content);
    ControlBindings reloaded;
    qw::DiagnosticsCapture capture;
    reloaded.LoadControls(ControlsPath());
    // The rewritten file holds the 58 defaults and loads with no message.
    EXPECT_EQ(reloaded.GetControls().size(), 58u);
    EXPECT_EQ(capture.output, "");
}

// A file locked against reading, one that does not parse, and one whose bindings sit under a
// Controls root element.
INSTANTIATE_TEST_SUITE_P(
    Files, KeptControls,
    testing::Values(
        KeptCase{"Unreadable", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}), true, "Permission denied"},
        KeptCase{"Unparsable", "<Control><vehicle>Common</vehicle>", false, "could not be read"},
        KeptCase{"Rooted", "<Controls>" + ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}) + "</Controls>",
                 false, "other than top-level"}),
    [](const testing::TestParamInfo<KeptCase>& info) { return info.param.what; });

// A file the player made read-only, or took every permission from, is the player's to keep: it is
// neither moved aside nor replaced, and the save says why.
TEST_F(Bindings, AFileTheGameMayNotWriteStaysInPlace)
{
    const std::string text = ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)});
    // Once read-only (0444) and once with no permission (0); the fixture's path is reused, so each
    // pass rewrites the file first.
    for (const mode_t mode : {0444, 0}) {
        WriteControls(text);
        ASSERT_EQ(::chmod(ControlsPath().c_str(), mode), 0);
        bftest::PermissionsBind bind;
        if (!bind.Binds())
            GTEST_SKIP() << "this process keeps a capability to write any file and cannot drop it";
        // A local ControlBindings so each mode starts from an empty list.
        ControlBindings bindings;
        bindings.LoadControls(ControlsPath());
        bindings.AddDefaultControls();
        // A change, so the save has something new to write.
        bindings.SetControl("Common", "Honk Horn", Input(0, 0, 35, 0));
        std::string why;
        EXPECT_FALSE(bindings.SaveControls(ControlsPath(), &why)) << mode;
        EXPECT_NE(why, "") << mode;
        EXPECT_FALSE(fs::exists(BackupPath())) << mode;
        // Nothing else appeared in Data: no backup and no leftover file.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "Data"), fs::directory_iterator()), 1) << mode;
        ::chmod(ControlsPath().c_str(), 0644);
        EXPECT_EQ(bftest::ReadFileText(ControlsPath()), text) << mode;
    }
}

// A backup from an earlier run blocks the save: the save fails with a reason and neither file
// changes.
TEST_F(Bindings, AnEarlierBadFileIsNotReplaced)
{
    WriteControls("<Control>");
    dir.Write("Data/controls.xml.bad", "earlier");
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    std::string why;
    EXPECT_FALSE(bindings.SaveControls(ControlsPath(), &why));
    EXPECT_NE(why, "");
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), "<Control>");
    EXPECT_EQ(bftest::ReadFileText(BackupPath()), "earlier");
}

// Parameterised over each kind in kHostileKinds, which MakeHostile places at the controls path.
class ControlsHostile : public Bindings, public testing::WithParamInterface<bftest::Hostile>
{
};

// Not a file of ours at all: it is not read, not moved and not saved over.
TEST_P(ControlsHostile, IsLeftWhereItIs)
{
    dir.MakeDir("Data");
    ASSERT_TRUE(bftest::MakeHostile(ControlsPath(), GetParam()));
    // The entry's type before the test, so it can be checked unchanged at the end.
    const auto type = fs::symlink_status(ControlsPath()).type();
    {
        qw::DiagnosticsCapture capture;
        bindings.LoadControls(ControlsPath());
        EXPECT_NE(capture.output.find("not a regular file"), std::string::npos) << capture.output;
        EXPECT_EQ(Count(capture.output, "\n"), 1u) << capture.output;
    }
    bindings.AddDefaultControls();
    std::string why;
    // The save refuses with the same "not a regular file" reason the load gave.
    EXPECT_FALSE(bindings.SaveControls(ControlsPath(), &why));
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_EQ(fs::symlink_status(ControlsPath()).type(), type);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "Data"), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ControlsHostile, testing::ValuesIn(bftest::kHostileKinds), bftest::HostileCaseName());

// The link stays; the file it names is replaced, or moved aside first when it could not be read.
TEST_F(Bindings, ALinkedFileIsReplacedThroughItsLink)
{
    const auto target = dir.Write("profiles/controls.xml", ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)}));
    dir.MakeDir("Data");
    // A relative link from Data/controls.xml to the file in profiles.
    fs::create_symlink("../profiles/controls.xml", ControlsPath());
    bindings.LoadControls(ControlsPath());
    bindings.SetControl("Common", "Honk Horn", Input(0, 0, 35, 0));
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_TRUE(fs::is_symlink(ControlsPath()));
    // The link is kept and the target now holds the file's Brake plus the appended Honk Horn; no
    // defaults were added here.
    EXPECT_EQ(Count(bftest::ReadFileText(target), "<Control>"), 2u);

    // The target is made unreadable by leaving its tag unclosed.
    dir.Write("profiles/controls.xml", "<Control");
    bindings.LoadControls(ControlsPath());
    bindings.AddDefaultControls();
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    EXPECT_TRUE(fs::is_symlink(ControlsPath()));
    // The backup is made beside the target, not beside the link.
    EXPECT_EQ(bftest::ReadFileText(target.string() + ".bad"), "<Control");
    EXPECT_EQ(Count(bftest::ReadFileText(target), "<Control>"), 58u);
}

// A large file the game read is read whole again after the game rewrote it.
TEST_F(Bindings, TwentyThousandBindingsSurviveTheirOwnRewrite)
{
    std::vector<bftest::ControlFixture> many;
    for (int i = 0; i < 20000; ++i)
        many.push_back(Binding("FrontEndLoaderScoop", "Control number " + std::to_string(i), 1, i % 8, i, -i));
    const std::string text = ControlsFileText(many);
    // The text is under the limit, so the load accepts it.
    ASSERT_LT(text.size(), ControlBindings::MAX_FILE_SIZE);
    WriteControls(text);
    bindings.LoadControls(ControlsPath());
    ASSERT_EQ(bindings.GetControls().size(), 20000u);
    ASSERT_TRUE(bindings.SaveControls(ControlsPath()));
    // The rewrite also stays within the limit, so it can be read back.
    EXPECT_LE(fs::file_size(ControlsPath()), ControlBindings::MAX_FILE_SIZE);

    ControlBindings reloaded;
    reloaded.LoadControls(ControlsPath());
    ASSERT_EQ(reloaded.GetControls().size(), 20000u);
    // Every 997th entry is sampled rather than all 20000.
    for (std::size_t i = 0; i < 20000; i += 997) {
        EXPECT_EQ(reloaded.GetControls()[i]->name, bindings.GetControls()[i]->name);
        EXPECT_EQ(reloaded.GetControls()[i]->input, bindings.GetControls()[i]->input);
    }
    // The last entry, 19999, has control_number 19999 % 8 = 7 and value -19999.
    EXPECT_EQ(reloaded.GetControls().back()->input, Input(1, 19999 % 8, 19999, -19999));
}

// What could not be read back is not written: the old file stays.
TEST_F(Bindings, BindingsTooLargeForTheReaderAreNotWritten)
{
    const std::string original = ControlsFileText({Binding("Common", "Brake", 1, 0, 17, 0)});
    WriteControls(original);
    bindings.LoadControls(ControlsPath());
    for (int i = 0; i < 5; ++i)
        bindings.SetControl("Common", std::to_string(i) + std::string(1024 * 1024, 'n'), Input(0, 0, 1, 0));
    std::string why;
    EXPECT_FALSE(bindings.SaveControls(ControlsPath(), &why));
    EXPECT_NE(why.find("would not fit"), std::string::npos) << why;
    // The refused save leaves the old file's bytes untouched.
    EXPECT_EQ(bftest::ReadFileText(ControlsPath()), original);
}

TEST(InputXml, SaveWritesTheFourFieldsInOrder)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* element = doc.NewElement("Input");
    doc.InsertEndChild(element);
    Input(1, 2, 49, -3).Save(element);
    // Compact printing, so the expected string has no whitespace between elements.
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<Input><control_type>1</control_type><control_number>2</control_number>"
                                 "<code>49</code><value>-3</value></Input>");
}

struct LoadCase
{
    const char* xml;
    Input expected;
};

class InputLoad : public testing::TestWithParam<LoadCase>
{
};

// Every field starts at 9, so each expected 0 shows a field reset on its own when it is missing or
// bad.
TEST_P(InputLoad, BadFieldsReadZeroOneByOne)
{
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(GetParam().xml), tinyxml2::XML_SUCCESS);
    Input input(9, 9, 9, 9);
    input.Load(doc.FirstChildElement("Input"));
    EXPECT_EQ(input, GetParam().expected) << GetParam().xml;
}

// Cases: an empty element reads all zero; an empty field is 0 and spaces around " 42 " are
// accepted; "17x" is 0 while its neighbours are kept; an overflowing number or "1.5" is 0 and
// negatives work; a child element inside code is 0, and of two value elements the first wins.
INSTANTIATE_TEST_SUITE_P(
    Fields, InputLoad,
    testing::Values(LoadCase{"<Input/>", {}},
                    LoadCase{"<Input><control_type></control_type><code> 42 </code></Input>", {0, 0, 42, 0}},
                    LoadCase{"<Input><control_type>1</control_type><control_number>2</control_number><code>17x</code>"
                             "<value>5</value></Input>",
                             {1, 2, 0, 5}},
                    LoadCase{"<Input><control_type>99999999999</control_type><code>-7</code><value>1.5</value></Input>",
                             {0, 0, -7, 0}},
                    LoadCase{"<Input><code><b>3</b></code><value>100</value><value>7</value></Input>",
                             {0, 0, 0, 100}}));

} // namespace

// The files the game saves around a run of it: what a kill during a save left behind is cleared at
// start-up, a linked settings file stays a link, and a game folder the game may not
// write, or a file in it the player made read-only, says once per file that it was not saved,
// leaving the files as they were.

#include "tests/app/AppHarness.h"

#include "services/base/qwDiagnostics.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/WriteFailure.h"

#include <filesystem>
#include <sys/stat.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

// What a kill during each of the game's saves leaves beside the file: its safe-save temporary.
struct KilledSave
{
    const char* name;
    const char* temporary;
    const char* notOurs; // a file of a similar name the start-up leaves alone
};

void PrintTo(const KilledSave& k, std::ostream* out)
{
    *out << k.name;
}

class StaleTemporaries : public AppHarness, public ::testing::WithParamInterface<KilledSave>
{
};

TEST_P(StaleTemporaries, GoAtStartUpAndNothingElseDoes)
{
    const KilledSave& k = GetParam();
    dir.MakeDir("Data");
    dir.MakeDir("ScreenShots");
    dir.Write(k.temporary, "half written");
    dir.Write(k.notOurs, "not one of ours");
    InitApp();
    EXPECT_FALSE(fs::exists(dir.Path() / k.temporary));
    EXPECT_TRUE(fs::exists(dir.Path() / k.notOurs));
    app->Shutdown();
}

KilledSave KilledSaves[] = {
    {"Settings", ".Brickfall.cfg.q1W2e3", ".Brickfall.cfg.keep"},
    {"Controls", "Data/.controls.xml.Z9y8X7", "Data/controls.xml.Z9y8X7"},
    {"Players", "Data/.Users.xml.aB3dE5", "Data/.Users.xml.bad"},
    {"Screenshot", "ScreenShots/.screenshot.bmp.Qw3Er4", "ScreenShots/.screenshot.bmp"},
};

INSTANTIATE_TEST_SUITE_P(Saves, StaleTemporaries, ::testing::ValuesIn(KilledSaves),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppHarness, ALinkedSettingsFileStaysALinkAndItsTargetTakesTheSettings)
{
    const fs::path target =
        dir.Write("profiles/mine.cfg", "[Begin Brickfall Config]\nSoundVolume=-500\n[End Brickfall Config]\n");
    fs::create_symlink("profiles/mine.cfg", dir.Path() / "Brickfall.cfg");
    dir.MakeDir("Data");
    InitApp();
    EXPECT_EQ(app->GetSoundVolume(), -500);
    app->SetSoundVolume(-1500);
    app->Shutdown();
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "Brickfall.cfg"));
    const std::string text = ReadFileText(target);
    EXPECT_NE(text.find("SoundVolume=-1500\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Begin Graphics Config]"), std::string::npos) << text;
}

TEST_F(AppHarness, AReadOnlyGameFolderSaysOneLinePerFileNotSaved)
{
    const std::string settings = "[Begin Brickfall Config]\nSoundVolume=-500\n[End Brickfall Config]\n";
    const std::string controls = "<Control><vehicle>Common</vehicle><name>Brake</name></Control>\n";
    dir.Write("Brickfall.cfg", settings);
    dir.Write("Data/controls.xml", controls);
    ASSERT_EQ(::chmod((dir.Path() / "Data").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    qw::DiagnosticsCapture capture;
    {
        PermissionsBind bind;
        InitApp();
        app->SetSoundVolume(-1500);
        app->Shutdown();
    }
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod((dir.Path() / "Data").c_str(), 0755);
    EXPECT_EQ(Count(capture.output, "Settings not saved to Brickfall.cfg"), 1u) << capture.output;
    EXPECT_EQ(Count(capture.output, "Controls not saved to Data/controls.xml"), 1u) << capture.output;
    EXPECT_EQ(ReadFileText(dir.Path() / "Brickfall.cfg"), settings);
    EXPECT_EQ(ReadFileText(dir.Path() / "Data/controls.xml"), controls);
}

struct ReadOnlyCase
{
    const char* what;
    bool settings; // Brickfall.cfg made read-only
    bool controls; // Data/controls.xml made read-only
};

class ReadOnlyFiles : public AppHarness, public testing::WithParamInterface<ReadOnlyCase>
{
};

// The player's read-only file stays the same file with the same bytes through a start and a
// shut-down, and the shut-down says so once; a writable neighbour is still saved.
TEST_P(ReadOnlyFiles, AreKeptByteForByteAndTheSaveSaysSoOnce)
{
    const ReadOnlyCase& c = GetParam();
    const std::string settings = "[Begin Brickfall Config]\nSoundVolume=-500\n[End Brickfall Config]\n# mine\n";
    const std::string controls = "<Control><vehicle>Common</vehicle><name>Brake</name></Control>\n";
    const fs::path settingsPath = dir.Write("Brickfall.cfg", settings);
    const fs::path controlsPath = dir.Write("Data/controls.xml", controls);
    struct stat settingsBefore = {}, controlsBefore = {};
    if (c.settings) {
        ASSERT_EQ(::chmod(settingsPath.c_str(), 0444), 0);
    }
    if (c.controls) {
        ASSERT_EQ(::chmod(controlsPath.c_str(), 0444), 0);
    }
    ASSERT_EQ(::stat(settingsPath.c_str(), &settingsBefore), 0);
    ASSERT_EQ(::stat(controlsPath.c_str(), &controlsBefore), 0);
    qw::DiagnosticsCapture capture;
    {
        PermissionsBind bind;
        if (!bind.Binds())
            GTEST_SKIP() << "this process keeps a capability to write any file and cannot drop it";
        InitApp();
        app->SetSoundVolume(-1500);
        app->Shutdown();
    }
    struct stat settingsAfter = {}, controlsAfter = {};
    ASSERT_EQ(::stat(settingsPath.c_str(), &settingsAfter), 0);
    ASSERT_EQ(::stat(controlsPath.c_str(), &controlsAfter), 0);
    const std::string settingsText = ReadFileText(settingsPath);
    const std::string controlsText = ReadFileText(controlsPath);

    EXPECT_EQ(Count(capture.output, "Settings not saved to Brickfall.cfg"), c.settings ? 1u : 0u) << capture.output;
    EXPECT_EQ(Count(capture.output, "Controls not saved to Data/controls.xml"), c.controls ? 1u : 0u) << capture.output;
    if (c.settings) {
        EXPECT_EQ(settingsText, settings);
        EXPECT_EQ(settingsAfter.st_ino, settingsBefore.st_ino);
    } else {
        EXPECT_NE(settingsText.find("SoundVolume=-1500\n"), std::string::npos) << settingsText;
    }
    if (c.controls) {
        EXPECT_EQ(controlsText, controls);
        EXPECT_EQ(controlsAfter.st_ino, controlsBefore.st_ino);
    } else {
        EXPECT_NE(controlsText, controls);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyFiles,
                         testing::Values(ReadOnlyCase{"Settings", true, false}, ReadOnlyCase{"Controls", false, true},
                                         ReadOnlyCase{"Both", true, true}),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return info.param.what; });

// However a save fails, the shut-down says it once for the file it concerns.
TEST_F(AppHarness, AFailedSettingsWriteSaysOneLine)
{
    dir.Write("Brickfall.cfg", "[Begin Brickfall Config]\nSoundVolume=-500\n[End Brickfall Config]\n");
    dir.MakeDir("Data");
    InitApp();
    qw::DiagnosticsCapture capture;
    {
        ScopedWriteFailure fail(1);
        app->Shutdown();
    }
    EXPECT_EQ(Count(capture.output, "Settings not saved to Brickfall.cfg"), 1u) << capture.output;
    EXPECT_EQ(Count(capture.output, "Controls not saved"), 0u) << capture.output;
}

} // namespace
} // namespace bftest

// The real game on a damaged game folder: a truncated players file, a mission script with a syntax
// error and no credits layout. It still reaches the main menu, names the script and its line in a
// box over it, says what is wrong in its log, shows
// no players, ignores the credits entry, quits with 0 and keeps the damaged players file's bytes.
// A machine parameter file that fails its check is refused on the vehicle page, and a menu layout
// that cannot be read is named in a message box whose OK ends the game.

#include "tests/app/BoxCheck.h"
#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/ScreenCheck.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bftest {
namespace {

namespace fs = std::filesystem;

TEST(EndToEnd, DamagedDataStillReachesTheMenuAndKeepsThePlayersFile)
{
    EndToEndRun run("DamagedData");
    const fs::path game = run.Game();

    // Two players, cut off in the middle of the second.
    const std::string whole = "<User>\n    <id>0</id>\n    <name>Anna</name>\n    <start_money>1000</start_money>\n"
                              "    <difficulty>1</difficulty>\n</User>\n<User>\n    <id>1</id>\n"
                              "    <name>Bert</name>\n    <start_money>1000</start_money>\n";
    const std::string truncated = whole.substr(0, whole.size() - 20);
    std::ofstream(game / "Data/Users.xml", std::ios::binary) << truncated;

    // Line 4 does not parse.
    std::ofstream(game / "Missions/zz_broken.py") << "import plus\n\n\ndef broken(:\n    pass\n";

    const fs::path credits = FindNoCase(game, "UI/common/credits.qwb");
    ASSERT_FALSE(credits.empty()) << "the game folder has no credits layout to take away";
    fs::remove(credits);

    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n" +
                                ShownBoxSteps("compile", 60) +
                                "click \"message box\" \"ok button\"\n"
                                "wait_hidden \"message box\"\n"
                                "screenshot menu\n"
                                "click \"Main Window\" \"career button\"\n"
                                "wait_window \"Choose Player Window\"\n"
                                "log_text \"Choose Player Window\" \"player list\"\n"
                                "screenshot players\n"
                                "click \"Main Window\" \"credits button\"\n"
                                "click \"Main Window\" \"options button\"\n"
                                "wait_window \"Options Window\"\n"
                                "wait_hidden \"Choose Player Window\"\n"
                                "wait_hidden \"Credits Window\" 1\n"
                                "screenshot options\n"
                                "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("damaged data", true);

    // The broken script is named with its line.
    bool named = false;
    std::istringstream lines(run.Log());
    for (std::string line; std::getline(lines, line);)
        named = named || (line.find("zz_broken.py") != std::string::npos && line.find("line 4") != std::string::npos);
    EXPECT_TRUE(named) << run.Log();
    // And over the menu, at once, in a box.
    const std::string told = run.LoggedText("message box", "text box");
    EXPECT_NE(told.find("A script could not be compiled"), std::string::npos) << told;
    EXPECT_NE(told.find("Missions/zz_broken.py, line 4"), std::string::npos) << told;

    bool logged = false;
    EXPECT_EQ(run.LoggedText("Choose Player Window", "player list", &logged), "");
    EXPECT_TRUE(logged) << run.Log();

    // The damaged file kept its bytes beside the new one.
    EXPECT_EQ(ReadFileText(game / "Data/Users.xml.bad"), truncated);
    EXPECT_TRUE(fs::exists(game / "Data/Users.xml"));

    // The intro and the empty players page are drawn in the flat colours of the menu's placeholder
    // art; the options page has text.
    run.CheckScreenshots({"menu", "players", "options"}, {}, {"menu", "players"});
}

// A machine whose parameter file is empty is refused when its job is begun: the player is told the
// file and why, stays on the vehicle page and can leave the game from the menu.
TEST(EndToEnd, AMachineParameterFileThatFailsItsCheckIsRefusedOnItsPage)
{
    EndToEndRun run("RefusedParameters");
    const fs::path parameters = FindNoCase(run.Game(), "Resources/DumpTruck/DumpTruck.hkv");
    ASSERT_FALSE(parameters.empty()) << "the game folder has no dump truck parameters";
    std::ofstream(parameters, std::ios::binary | std::ios::trunc).flush();

    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n" +
                                RefusedTruckTrainingSteps("refused", 300) +
                                "log_text \"Select Vehicle Window\" \"begin button\"\n"
                                "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("refused parameters");
    // The box's text is its markup around the message.
    const std::string told = run.LoggedText("message box", "text box");
    EXPECT_NE(told.find("The jobsite could not be built: Resources/DumpTruck/DumpTruck.hkv: it holds no parameters "
                        "(it is empty or not a parameter file)."),
              std::string::npos)
        << told;
    ExpectBoxFitsItsText(run, "refused", 800, 600);
    bool logged = false, shown = false;
    run.LoggedText("Select Vehicle Window", "begin button", &logged, &shown);
    EXPECT_TRUE(logged && shown) << run.Log();
    EXPECT_EQ(run.Log().find("Autopilot: shown \"Game Window\""), std::string::npos) << run.Log();
}

struct BrokenLayout
{
    const char* name;
    const char* file;    // below the game folder
    const char* content; // what the file holds instead
    const char* steps;   // the steps that show its screen
    const char* named;   // how the message box names it
};

void PrintTo(const BrokenLayout& b, std::ostream* out)
{
    *out << b.name;
}

class BrokenLayouts : public ::testing::TestWithParam<BrokenLayout>
{
};

// A screen whose layout cannot be read has no buttons, and so no way out: the game says which file
// in its message box, and the box's OK ends the game in order.
TEST_P(BrokenLayouts, AreNamedAndTheGameCanBeQuit)
{
    const BrokenLayout& b = GetParam();
    EndToEndRun run(std::string("BrokenLayout") + b.name);
    const fs::path layout = FindNoCase(run.Game(), b.file);
    ASSERT_FALSE(layout.empty()) << b.file;
    std::ofstream(layout, std::ios::binary | std::ios::trunc) << b.content;

    const bool exited =
        run.Run(std::string(b.steps) + ShownBoxSteps("layout", 120) + "click \"message box\" \"ok button\"\n", 180.0);
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit(b.name);
    const std::string text = run.LoggedText("message box", "text box");
    EXPECT_NE(text.find("This screen could not be built: "), std::string::npos) << text;
    EXPECT_NE(text.find(b.named), std::string::npos) << text;
    ExpectBoxFitsItsText(run, "layout", 800, 600);
}

INSTANTIATE_TEST_SUITE_P(Menus, BrokenLayouts,
                         ::testing::Values(BrokenLayout{"GarbageMainMenu", "UI/common/main.qwb",
                                                        "\x93\x07garbage\xff\x01 no layout at all", "key 1\n",
                                                        "main.qwb"},
                                           BrokenLayout{"EmptyVehiclePage", "UI/common/select_vehicle.qwb", "",
                                                        "key 1\n"
                                                        "wait_window \"Main Window\" 120\n"
                                                        "click \"Main Window\" \"training button\"\n",
                                                        "select_vehicle.qwb"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A step file with a fault stops the game before its window opens: the file, the line and the
// cause in one line, and exit code 2.
TEST(EndToEnd, AStepFileThatDoesNotParseIsRefusedBeforeTheWindowOpens)
{
    EndToEndRun run("RefusedSteps");
    ASSERT_TRUE(run.Run("key 1\nclick \"Main Window\"\n", 120.0)) << run.Log();
    EXPECT_EQ(run.ExitCode(), 2) << run.Log();
    EXPECT_NE(run.Log().find("steps.txt:2: missing argument: child\n"), std::string::npos) << run.Log();
    EXPECT_EQ(run.Log().find("splash stage"), std::string::npos) << run.Log();
    EXPECT_FALSE(fs::exists(run.Game() / "Brickfall.cfg"));
}

} // namespace
} // namespace bftest

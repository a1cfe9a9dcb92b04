// A modder's broken things in the real game, at each window size the options offer, in one game a
// size: a machine parameter file that fails its check, the career's first job replaced by one whose
// build raises, and the free-play page's layout emptied. The box that refuses the machine names the
// file; the box that says the job could not be started also says what the script raised and where
// (the error's first line, the file and the line); the box for the screen that cannot be built
// names its layout, and its OK ends the game. Each box's whole text stands inside the box and the
// box inside the window, as logged and as drawn; the console, opened large, stands inside the window
// too. The sizes are those the options page itself lists as its resolution slider is drawn across.

#include "tests/app/BoxCheck.h"
#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/ScreenCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

namespace fs = std::filesystem;

constexpr int kConsole = 41;

// Registered after the shipped job 1 (its file name sorts after it), so it takes job 1's place.
constexpr const char* kBrokenJob =
    "# A first job whose build raises.\n"
    "import Missions\n"
    "from Missions import Job01\n"
    "\n"
    "\n"
    "def build():\n"
    "    raise ValueError('the yard has no crane: Resources/Levels/TheYardWithoutACrane/props_and_skids.bmp')\n"
    "\n"
    "\n"
    "Missions.register(Job01.detail, build)\n";
constexpr const char* kRaised =
    "ValueError: the yard has no crane: Resources/Levels/TheYardWithoutACrane/props_and_skids.bmp";
constexpr const char* kWhere = "Missions/Job01b.py, line 7";

// How many places along the resolution slider are clicked: more than the sizes it could hold.
constexpr int kSliderPlaces = 20;

// The desktop the test runs on, as its registration hands it over ("1600x1200").
bool Desktop(int& width, int& height)
{
    const char* desktop = std::getenv("BF_DESKTOP");
    return desktop && std::sscanf(desktop, "%dx%d", &width, &height) == 2;
}

class BoxesAtSize : public ::testing::TestWithParam<WindowSize>
{
};

TEST_P(BoxesAtSize, EveryBoxFitsItsTextAndTheWindow)
{
    const int width = GetParam().width, height = GetParam().height;
    int desktopWidth = 0, desktopHeight = 0;
    ASSERT_TRUE(Desktop(desktopWidth, desktopHeight)) << "BF_DESKTOP names no size";

    EndToEndRun run("ScriptErrors" + GetParam().Text());
    if (width != 800 || height != 600)
        run.SetWindowSize(width, height);
    std::ofstream(run.Game() / "Missions/Job01b.py", std::ios::binary | std::ios::trunc) << kBrokenJob;
    const fs::path parameters = FindNoCase(run.Game(), "Resources/DumpTruck/DumpTruck.hkv");
    ASSERT_FALSE(parameters.empty()) << "the game folder has no dump truck parameters";
    std::ofstream(parameters, std::ios::binary | std::ios::trunc).flush();
    const fs::path jobsites = FindNoCase(run.Game(), "UI/freeplay/jobsite.qwb");
    ASSERT_FALSE(jobsites.empty()) << "the game folder has no free-play layout";
    std::ofstream(jobsites, std::ios::binary | std::ios::trunc).flush();

    // The sizes the options offer, read off the resolution row; Cancel keeps the window as it is.
    std::string steps = StartSteps() + "click \"Main Window\" \"options button\"\n"
                                       "wait_window \"Options Window\"\n";
    for (int i = 0; i <= kSliderPlaces; ++i)
        steps += "click_at \"Options Window\" \"resolution slider\" " + std::to_string(double(i) / kSliderPlaces) +
                 " 0.5\n"
                 "log_text \"Options Window\" \"resolution text\"\n";
    steps += "click \"Options Window\" \"cancel button\"\n"
             "wait_hidden \"Options Window\"\n"
             // The dump truck's empty parameter file, refused on its page.
             "click \"Main Window\" \"training button\"\n"
             "wait_window \"Select Vehicle Window\"\n"
             "click \"Select Vehicle Window\" \"dump truck\"\n"
             "click \"Select Vehicle Window\" \"begin button\"\n" +
             ShownBoxSteps("load_fault", 300) +
             "click \"message box\" \"ok button\"\n"
             "wait_hidden \"message box\"\n" +
             // The career's first job, whose build raises.
             NewCareerPlayerSteps("Modder") +
             "wait_window \"Career Status Window\" 60\n"
             "click \"Career Status Window\" \"continue button\"\n"
             "wait_window \"Contract Window\"\n"
             "click \"Contract Window\" \"begin button\"\n" +
             ShownBoxSteps("start_failure", 300) +
             "click \"message box\" \"ok button\"\n"
             "wait_hidden \"message box\"\n"
             // The console, opened large, where the whole error stands.
             "key " +
             std::to_string(kConsole) + "\nkey " + std::to_string(kConsole) +
             "\n"
             "wait_until time > 0.3 10\n"
             "screenshot console\n"
             "log_widgets \"Debug Window\" console\n"
             "key " +
             std::to_string(kConsole) +
             "\n"
             // The free-play page, whose layout cannot be read: its box's OK ends the game.
             "click \"Main Window\" \"free play button\"\n" +
             ShownBoxSteps("layout", 120) + "click \"message box\" \"ok button\"\n";
    ASSERT_TRUE(run.Run(steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("broken things at " + GetParam().Text(), true);

    // The options list the sizes of the table that fit the desktop, and the first start's 800 x 600
    // wherever the desktop stands, each once, smallest first, and no other; on the largest desktop
    // that is every row.
    std::vector<std::string> offered;
    for (int i = 0; i <= kSliderPlaces; ++i) {
        bool logged = false;
        const std::string shown = run.LoggedText("Options Window", "resolution text", &logged, nullptr, i);
        EXPECT_TRUE(logged) << "place " << i;
        if (offered.empty() || offered.back() != shown)
            offered.push_back(shown);
    }
    std::vector<std::string> fitting;
    for (const WindowSize& size : GameWindowSizes())
        if ((size.width <= desktopWidth && size.height <= desktopHeight) || size.Text() == "800x600")
            fitting.push_back(size.Text());
    EXPECT_EQ(offered, fitting) << "on a " << desktopWidth << "x" << desktopHeight << " desktop";

    // The refused machine: the file and why.
    const std::string refused = run.LoggedText("message box", "text box", nullptr, nullptr, 0);
    EXPECT_NE(refused.find("The jobsite could not be built: Resources/DumpTruck/DumpTruck.hkv: it holds no "
                           "parameters (it is empty or not a parameter file)."),
              std::string::npos)
        << refused;
    ExpectBoxFitsItsText(run, "load_fault", width, height);

    // The job that could not start: what failed, what the script raised and where; all of it laid
    // out inside its area, which lies inside the box and above its button.
    const std::string said = run.LoggedText("message box", "text box", nullptr, nullptr, 1);
    EXPECT_NE(said.find("The job could not be started."), std::string::npos) << said;
    EXPECT_NE(said.find(kRaised), std::string::npos) << said;
    EXPECT_NE(said.find(kWhere), std::string::npos) << said;
    ExpectBoxFitsItsText(run, "start_failure", width, height);
    ShownWindow box;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "start_failure", box)) << run.Log();
    const ShownGlyph* text = box.Named("text box");
    const ShownGlyph* ok = box.Named("ok button");
    ASSERT_TRUE(text && ok) << run.Log();
    EXPECT_GT(text->content, 3 * 12) << "four lines or more";
    EXPECT_GT(box.box.right - box.box.left, 320) << "the box widened for the file name";
    EXPECT_LE(text->box.bottom, ok->box.top);
    EXPECT_TRUE(ok->box.Inside(box.box));

    // The screen that cannot be built: its layout named.
    const std::string layout = run.LoggedText("message box", "text box", nullptr, nullptr, 2);
    EXPECT_NE(layout.find("This screen could not be built: "), std::string::npos) << layout;
    EXPECT_NE(layout.find("jobsite.qwb"), std::string::npos) << layout;
    ExpectBoxFitsItsText(run, "layout", width, height);

    // The large console moved in as far as the window needs, and drawn there.
    ShownWindow console;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "console", console)) << run.Log();
    EXPECT_TRUE(console.box.Inside(ScreenRect{0, 0, width, height})) << DescribeRect(console.box);
    // Its whole size on the screen, none of it cut off by the window's edges.
    EXPECT_EQ(console.box.right - console.box.left, 500);
    EXPECT_EQ(console.box.bottom - console.box.top, 125);
    for (const std::string& fault : ScreenFaults(console, {"OutputBox"}))
        ADD_FAILURE() << fault;
    ExpectConsoleDrawn(run, console, width, height);
}

INSTANTIATE_TEST_SUITE_P(Offered, BoxesAtSize, ::testing::ValuesIn(GameWindowSizes()),
                         [](const auto& info) { return info.param.Text(); });

} // namespace
} // namespace bftest

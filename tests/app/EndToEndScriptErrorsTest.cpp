// A modder's broken job in the real game, in its 800 x 600 window: the career's first job replaced
// by one whose build raises. The box that says the job could not be started also says what the
// script raised and where (the error's first line, the file and the line), the whole text inside
// the box and the box inside the window; the console, opened large, stands inside the window too.

#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace bftest {
namespace {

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

TEST(ScriptErrors, ABuildThatRaisesIsNamedInABoxThatFitsTheWindow)
{
    EndToEndRun run("ScriptErrors");
    std::ofstream(run.Game() / "Missions/Job01b.py", std::ios::binary | std::ios::trunc) << kBrokenJob;
    const std::string steps = "key 1\n"
                              "fast 0.0333 100\n"
                              "wait_window \"Main Window\" 120\n"
                              "click \"Main Window\" \"career button\"\n"
                              "wait_window \"Choose Player Window\"\n"
                              "click \"Choose Player Window\" \"new player button\"\n"
                              "wait_window \"Player Popup\"\n"
                              "type Modder\n"
                              "click \"Player Popup\" \"ok button\"\n"
                              "wait_hidden \"Player Popup\"\n"
                              "click \"Choose Player Window\" \"continue button\"\n"
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Career Status Window\" \"continue button\"\n"
                              "wait_window \"Contract Window\"\n"
                              "click \"Contract Window\" \"begin button\"\n"
                              "wait_window \"message box\" 300\n"
                              "wait_until time > 0.3 10\n"
                              "screenshot start_failure\n"
                              "log_widgets \"message box\" start_failure\n"
                              "log_text \"message box\" \"text box\"\n"
                              "click \"message box\" \"ok button\"\n"
                              "wait_hidden \"message box\"\n"
                              "key " +
                              std::to_string(kConsole) + "\nkey " + std::to_string(kConsole) +
                              "\n"
                              "log_widgets \"Debug Window\" console\n"
                              "key " +
                              std::to_string(kConsole) +
                              "\n"
                              "click \"Main Window\" \"quit button\"\n";
    ASSERT_TRUE(run.Run(steps, 600.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("a job whose build raises", true);
    const ScreenRect screen{0, 0, 800, 600};

    ShownWindow box;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "start_failure", box)) << run.Log();
    EXPECT_TRUE(box.box.Inside(screen)) << box.box.left << ' ' << box.box.top << ' ' << box.box.right << ' '
                                        << box.box.bottom;
    // The text: what failed, what the script raised and where; all of it laid out inside its area,
    // which lies inside the box and above its button.
    const std::string said = run.LoggedText("message box", "text box");
    EXPECT_NE(said.find("The job could not be started."), std::string::npos) << said;
    EXPECT_NE(said.find(kRaised), std::string::npos) << said;
    EXPECT_NE(said.find(kWhere), std::string::npos) << said;
    const ShownGlyph* text = box.Named("text box");
    const ShownGlyph* ok = box.Named("ok button");
    ASSERT_TRUE(text && ok) << run.Log();
    EXPECT_GT(text->content, 3 * 12) << "four lines or more";
    EXPECT_LE(text->content, text->box.bottom - text->box.top) << "the text runs past its area";
    EXPECT_LE(text->contentWidth, text->box.right - text->box.left) << "the file name is clipped";
    EXPECT_GT(box.box.right - box.box.left, 320) << "the box widened for the file name";
    EXPECT_TRUE(text->box.Inside(box.box));
    EXPECT_LE(text->box.bottom, ok->box.top);
    EXPECT_TRUE(ok->box.Inside(box.box));
    for (const std::string& fault : ScreenFaults(box))
        ADD_FAILURE() << fault;

    // The large console moved in as far as the window needs.
    ShownWindow console;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "console", console)) << run.Log();
    EXPECT_TRUE(console.box.Inside(screen))
        << console.box.left << ' ' << console.box.top << ' ' << console.box.right << ' ' << console.box.bottom;
    EXPECT_EQ(console.box.right - console.box.left, 500);
}

} // namespace
} // namespace bftest

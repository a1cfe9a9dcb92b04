// The real game from a first start: the dump truck's training driven to its end by its keys as the
// player's bindings name them, closing with no result page; a second start left through the quit
// popup; the quit button. Afterwards the game folder holds an empty players file, the settings and
// the controls, and the log no script error. A tip that went by can be read again: F7 shows the
// open objective with its tip and keys, and the quit popup's No brings back the tip it put away.

#include "tests/app/EndToEnd.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bftest {
namespace {

namespace fs = std::filesystem;

TEST(EndToEnd, TrainingRunsToItsEndAndTheQuitPopupLeavesTheJob)
{
    EndToEndRun run("Training");
    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n"
                                "screenshot menu\n"
                                "click \"Main Window\" \"training button\"\n"
                                "wait_window \"Select Vehicle Window\"\n"
                                "log_text \"Select Vehicle Window\" \"back button\"\n"
                                "log_text \"Select Vehicle Window\" \"sedan\"\n"
                                "click \"Select Vehicle Window\" \"dump truck\"\n"
                                "screenshot vehicles\n"
                                "click \"Select Vehicle Window\" \"begin button\"\n"
                                "wait_window \"Game Window\" 300\n"
                                "key 1\n"
                                "hold_control Common \"Throttle Up\" until objective 0 180\n"
                                "screenshot zone\n"
                                "hold_control DumpTruck \"Raise Bed\" until objective 1 120\n"
                                "hold_control DumpTruck \"Lower Bed\" until objective 2 120\n"
                                "screenshot bed_down\n"
                                "click \"Game Window\" \"radio button\"\n"
                                "wait_hidden \"Game Window\" 60\n"
                                "wait_window \"Select Vehicle Window\" 60\n"
                                "screenshot vehicles_again\n"
                                "click \"Select Vehicle Window\" \"begin button\"\n"
                                "wait_window \"Game Window\" 300\n"
                                "key 1\n"
                                "key 1\n"
                                "wait_window \"Quit Popup\"\n"
                                "screenshot quit_popup\n"
                                "click \"Quit Popup\" \"yes\"\n"
                                "wait_hidden \"Game Window\" 60\n"
                                "wait_window \"Select Vehicle Window\" 60\n"
                                "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("training and quit");

    // The training form of the vehicle page: no way back, no sedan.
    bool ok = false;
    bool shown = true;
    run.LoggedText("Select Vehicle Window", "back button", &ok, &shown);
    EXPECT_TRUE(ok && !shown) << "back button";
    run.LoggedText("Select Vehicle Window", "sedan", &ok, &shown);
    EXPECT_TRUE(ok && !shown) << "sedan";
    // The radio-in closes the display after a few seconds, not at once (the wait on it counts from
    // the click's release).
    EXPECT_GE(run.StepSeconds("wait_hidden"), 3.0);
    // A training job is never scored.
    EXPECT_EQ(run.Log().find("Autopilot: shown \"Mission Complete Window\""), std::string::npos) << run.Log();

    const fs::path game = run.Game();
    const std::string users = ReadFileText(game / "Data/Users.xml");
    EXPECT_EQ(users.find("<User"), std::string::npos) << users;
    EXPECT_FALSE(fs::exists(game / "Data/Users.xml.bad"));
    EXPECT_TRUE(fs::exists(game / "Brickfall.cfg"));
    EXPECT_TRUE(fs::exists(game / "Data/controls.xml"));

    run.CheckScreenshots({"menu", "vehicles", "zone", "bed_down", "vehicles_again", "quit_popup"}, {},
                         {"menu", "vehicles", "vehicles_again"});
}

// Key numbers of Esc and F7.
constexpr int kEsc = 1;
constexpr int kF7 = 65;

TEST(EndToEnd, TrainingTipsAreReadAgainByF7AndComeBackAfterTheQuitPopup)
{
    EndToEndRun run("TrainingTips");
    const std::string esc = "key " + std::to_string(kEsc) + "\n";
    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n"
                                "click \"Main Window\" \"training button\"\n"
                                "wait_window \"Select Vehicle Window\"\n"
                                "click \"Select Vehicle Window\" \"dump truck\"\n"
                                "click \"Select Vehicle Window\" \"begin button\"\n"
                                "wait_window \"Game Window\" 300\n" +
                                esc +
                                "log_text \"Game Window\" tips\n"
                                // The tip's time runs out.
                                "wait_until time > 7 20\n"
                                "log_text \"Game Window\" tips\n"
                                "key " +
                                std::to_string(kF7) +
                                "\n"
                                "log_text \"Game Window\" tips\n" +
                                esc +
                                "wait_window \"Quit Popup\"\n"
                                "log_text \"Game Window\" tips\n"
                                "click \"Quit Popup\" no\n"
                                "wait_hidden \"Quit Popup\"\n"
                                "log_text \"Game Window\" tips\n" +
                                esc +
                                "wait_window \"Quit Popup\"\n"
                                "click \"Quit Popup\" yes\n"
                                "wait_hidden \"Game Window\" 60\n"
                                "wait_window \"Select Vehicle Window\" 60\n"
                                "click \"Main Window\" \"quit button\"\n");
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("training tips");

    auto tip = [&](int nth, bool& shown) {
        bool ok = false;
        const std::string text = run.LoggedText("Game Window", "tips", &ok, &shown, nth);
        EXPECT_TRUE(ok) << "tips #" << nth << " not logged\n" << run.Log();
        return text;
    };
    bool shown = false;
    // The first tip, then gone once its time is over.
    const std::string first = tip(0, shown);
    EXPECT_TRUE(shown) << first;
    EXPECT_NE(first.find("Throttle Up [W]"), std::string::npos) << first;
    tip(1, shown);
    EXPECT_FALSE(shown);

    // F7: the open objective, its tip and the key it names, as bound.
    const std::string again = tip(2, shown);
    EXPECT_TRUE(shown) << again;
    EXPECT_EQ(again.rfind("Drive into the marked zone", 0), 0u) << again;
    EXPECT_NE(again.find("Throttle Up [W]"), std::string::npos) << again;
    EXPECT_EQ(again.find('{'), std::string::npos) << again;

    // Put away for the question, back after No.
    tip(3, shown);
    EXPECT_FALSE(shown);
    const std::string back = tip(4, shown);
    EXPECT_TRUE(shown) << back;
    EXPECT_EQ(back, again);
}

} // namespace
} // namespace bftest

// The real game from a first start in free play: the jobsite page pages forward and back, the
// vehicle page shows its free-play form, and on the first jobsite every machine of the vehicle
// page drives off under the throttle its bindings name, one after the other through the display's
// "vehicle down" button; its first tip tells the help key; the camera keys name their views; the
// quit popup and the back button lead out to the quit button.

#include "tests/app/EndToEnd.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace bftest {
namespace {

constexpr int kMachines = 7;
// Key numbers of F3 to F8.
constexpr int kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF8 = 66;

TEST(EndToEnd, FreePlayDrivesEveryMachineAndNamesEveryCamera)
{
    EndToEndRun run("FreePlay");
    std::string steps = "key 1\n"
                        "wait_window \"Main Window\" 120\n"
                        "click \"Main Window\" \"free play button\"\n"
                        "wait_window \"Select Jobsite Window\"\n"
                        "log_text \"Select Jobsite Window\" \"jobsite name\"\n"
                        "screenshot jobsites\n"
                        "click \"Select Jobsite Window\" \"next button\"\n"
                        "log_text \"Select Jobsite Window\" \"jobsite name\"\n"
                        "click \"Select Jobsite Window\" \"previous button\"\n"
                        "log_text \"Select Jobsite Window\" \"jobsite name\"\n"
                        "click \"Select Jobsite Window\" \"continue button\"\n"
                        "wait_window \"Select Vehicle Window\"\n"
                        "log_text \"Select Vehicle Window\" \"back button\"\n"
                        "log_text \"Select Vehicle Window\" sedan\n"
                        "click \"Select Vehicle Window\" \"dump truck\"\n"
                        "click \"Select Vehicle Window\" \"begin button\"\n"
                        "wait_window \"Game Window\" 300\n"
                        "log_text \"Game Window\" tips\n"
                        "log_text \"Game Window\" \"vehicle text\"\n";
    for (int machine = 0; machine < kMachines; ++machine) {
        steps += "hold_control Common \"Throttle Up\" until moved 3 30\n"
                 "screenshot machine_" +
                 std::to_string(machine) +
                 "\n"
                 "click \"Game Window\" \"vehicle down\"\n"
                 "log_text \"Game Window\" \"vehicle text\"\n";
    }
    for (int key : {kF4, kF5, kF6, kF8, kF3})
        steps += "key " + std::to_string(key) + "\nlog_text \"Game Window\" \"camera text\"\n";
    steps += "key 1\n"
             "wait_window \"Quit Popup\"\n"
             "click \"Quit Popup\" yes\n"
             "wait_window \"Select Vehicle Window\" 60\n"
             "click \"Select Vehicle Window\" \"back button\"\n"
             "wait_window \"Select Jobsite Window\"\n"
             "click \"Main Window\" \"quit button\"\n";

    ASSERT_TRUE(run.Run(steps)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("free play, every machine");

    auto text = [&](const char* window, const char* child, int nth, bool* shown = nullptr) {
        bool ok = false;
        const std::string value = run.LoggedText(window, child, &ok, shown, nth);
        EXPECT_TRUE(ok) << window << " / " << child << " #" << nth << " not logged";
        return value;
    };
    // The lowest id first, the next one, the first again.
    const std::string first = text("Select Jobsite Window", "jobsite name", 0);
    EXPECT_EQ(first, "Training Yard");
    EXPECT_EQ(text("Select Jobsite Window", "jobsite name", 1), "Quarry");
    EXPECT_EQ(text("Select Jobsite Window", "jobsite name", 2), first);

    // The free-play form: a way back, no sedan without a players file.
    bool shown = false;
    text("Select Vehicle Window", "back button", 0, &shown);
    EXPECT_TRUE(shown) << "back button";
    text("Select Vehicle Window", "sedan", 0, &shown);
    EXPECT_FALSE(shown) << "sedan";

    // Free play has no tips of its own, so its first seconds tell the help key.
    const std::string tip = text("Game Window", "tips", 0, &shown);
    EXPECT_TRUE(shown) << tip;
    EXPECT_EQ(tip.rfind("F1: help and keys.", 0), 0u) << tip;

    // The free-play labels 0 to 6 in turn, and the eighth press back at the first.
    const char* const labels[] = {"Dump Truck",    "Excavator",    "Bulldozer",   "Loader (Scoop)",
                                  "Loader (Fork)", "Crane (Hook)", "Crane (Ball)"};
    for (int i = 0; i <= kMachines; ++i)
        EXPECT_EQ(text("Game Window", "vehicle text", i), labels[i % kMachines]) << "after " << i << " presses";

    // F4 the jobsite's static view, F5 its watch view, then the fixed ones.
    EXPECT_FALSE(text("Game Window", "camera text", 0).empty());
    EXPECT_FALSE(text("Game Window", "camera text", 1).empty());
    EXPECT_NE(text("Game Window", "camera text", 0), text("Game Window", "camera text", 1));
    EXPECT_EQ(text("Game Window", "camera text", 2), "Interior");
    EXPECT_EQ(text("Game Window", "camera text", 3), "Free");
    EXPECT_EQ(text("Game Window", "camera text", 4), "Orbit");

    // Each machine's picture differs from the one before it.
    std::vector<std::string> shots = {"jobsites"};
    for (int machine = 0; machine < kMachines; ++machine)
        shots.push_back("machine_" + std::to_string(machine));
    run.CheckScreenshots(shots, {}, {"jobsites"});
}

} // namespace
} // namespace bftest

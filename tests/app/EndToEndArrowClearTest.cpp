// The HUD arrow as the player meets it at the start of each of the ten career jobs, at the smallest
// window sizes the options offer: the box its picture covers on the window (every vertex of the
// shipped model where the game stands it) is covered by none of the display's shown panels, the
// first objective's tip box and the camera panel among them.

#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bftest {
namespace {

constexpr int kJobs = 10;
// The career jobs whose first objective has the arrow point somewhere.
constexpr int kArrowJobs = 9;

struct ArrowBox
{
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The arrow's box the part logged; false when it logged none or the arrow was not shown.
bool ReadArrowBox(const std::string& part, ArrowBox& box)
{
    const std::string head = "Autopilot: arrow box ";
    const std::size_t at = part.find(head);
    if (at == std::string::npos)
        return false;
    std::istringstream in(part.substr(at + head.size()));
    return static_cast<bool>(in >> box.left >> box.top >> box.right >> box.bottom);
}

class ArrowClear : public ::testing::TestWithParam<WindowSize>
{
};

TEST_P(ArrowClear, NoPanelCoversTheArrowAtAnyCareerJobsStart)
{
    const WindowSize size = GetParam();
    std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                       "wait_window \"Choose Player Window\"\n"
                                       "click \"Choose Player Window\" \"continue button\"\n";
    for (int job = 1; job <= kJobs; ++job) {
        const std::string name = "arrow" + std::to_string(job);
        // Esc ends the intro's flight; the first objective's tip shows for its first seconds.
        steps += "mark " + name + "\n" + BeginJob(job, true) +
                 "key 1\n"
                 "wait_until time > 0.5 30\n"
                 "log_arrow\n"
                 "log_widgets \"Game Window\" " +
                 name +
                 "\n"
                 "key 1\n"
                 "wait_window \"Quit Popup\"\n"
                 "click \"Quit Popup\" \"yes\"\n" +
                 LeaveResultPage() + "wait_window \"Career Status Window\" 60\n";
    }
    steps += "mark end\nclick \"Main Window\" \"quit button\"\n";
    EndToEndRun run("ArrowClear" + size.Text());
    if (size.width != 800 || size.height != 600)
        run.SetWindowSize(size.width, size.height);
    ASSERT_TRUE(WriteVeteran(run.Game() / "Data/Users.xml"));
    ASSERT_TRUE(run.Run(steps, 900.0)) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("the arrow at each career job's start");

    int arrows = 0;
    for (int job = 1; job <= kJobs; ++job) {
        const std::string name = "arrow" + std::to_string(job);
        const std::string part = Part(run, name);
        ASSERT_FALSE(part.empty()) << name << " was never reached\n" << run.Log();
        ArrowBox arrow;
        // A job whose first objective points nowhere shows no arrow.
        if (!ReadArrowBox(part, arrow))
            continue;
        ++arrows;
        // The picture lies inside the window, and is a HUD mark rather than a blot.
        EXPECT_GE(arrow.left, 0.0) << name;
        EXPECT_GE(arrow.top, 0.0) << name;
        EXPECT_LE(arrow.right, size.width) << name;
        EXPECT_LE(arrow.bottom, size.height) << name;
        ShownWindow hud;
        ASSERT_TRUE(ReadShownWindow(part, name, hud)) << part;
        bool tipShown = false;
        for (const ShownGlyph& panel : hud.glyphs) {
            if (panel.owner != 0)
                continue;
            tipShown = tipShown || panel.name == "tips group";
            // Where the panel stands on the screen, after its alignment.
            const ScreenRect& at = panel.hit;
            const bool covers =
                at.left < arrow.right && arrow.left < at.right && at.top < arrow.bottom && arrow.top < at.bottom;
            EXPECT_FALSE(covers) << name << ": \"" << panel.name << "\" (" << at.left << "," << at.top << " to "
                                 << at.right << "," << at.bottom << ") covers the arrow (" << arrow.left << ","
                                 << arrow.top << " to " << arrow.right << "," << arrow.bottom << ")";
        }
        // The tip that stood over the arrow is one of the panels looked at.
        if (job == 1) {
            EXPECT_TRUE(tipShown) << name << ": the first objective's tip is not shown\n" << part;
        }
    }
    EXPECT_GE(arrows, kArrowJobs) << "fewer jobs than the career's show the arrow at their start";
}

// Each on a desktop of its size: the two smallest, and the largest, where a tip runs to two lines.
INSTANTIATE_TEST_SUITE_P(Offered, ArrowClear,
                         ::testing::Values(GameWindowSizes()[0], GameWindowSizes()[1], GameWindowSizes().back()),
                         [](const auto& info) { return info.param.Text(); });

} // namespace
} // namespace bftest

// The real game in the cab view (F6) of the trainings' machines, as the player sees them turn: a
// point pinned 100 m straight ahead moves to the RIGHT of the picture while "Steer Left" turns the
// dump truck and the excavator under throttle, and back to the left under "Steer Right"; "Cab
// Left" moves it to the right in the excavator's and the hook crane's cab. Read from the camera's
// projection of the point, in window pixels.

#include "tests/app/EndToEnd.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

// The picture moves by at least this much for each turn held.
constexpr double kLeastPixels = 20.0;

struct CabView
{
    const char* mark;    // the log's mark of its part
    const char* button;  // the machine's button on the training's vehicle page
    const char* section; // its controls' section
    bool steers;         // driven and steered with the picture read
    bool cab;            // its cab turned with the picture read
    const char* cabTime; // game seconds "Cab Left" is held: the crane's cab swings round fast
};

const CabView kViews[] = {
    {"cab_view_dump_truck", "dump truck", "DumpTruck", true, false, ""},
    {"cab_view_excavator", "excavator", "Excavator", true, true, "1"},
    {"cab_view_crane", "crane", "CraneHook", false, true, "0.3"},
};

// The steps of one machine's training: into the cab view, every frame drawn, then the turns, each
// with the pinned point logged before and after.
std::string ViewSteps(const CabView& v)
{
    std::string steps = std::string("wait_window \"Select Vehicle Window\" 60\n") +
                        "click \"Select Vehicle Window\" \"" + v.button +
                        "\"\nclick \"Select Vehicle Window\" \"begin button\"\n"
                        "wait_window \"Game Window\" 300\n"
                        "mark " +
                        v.mark +
                        "\n"
                        "wait_until time > 1.7 10\n"
                        "key 1\n"
                        "key 64\n"
                        "fast 0.0333 1\n"
                        "wait_until time > 0.5 10\n";
    if (v.steers)
        steps += "press Common \"Throttle Up\"\n"
                 "wait_until speed > 0.5 30\n"
                 "log_point ahead 100 1\n"
                 "hold_control Common \"Steer Left\" until time > 1 20\n"
                 "log_point pinned 1\n"
                 "hold_control Common \"Steer Right\" until time > 1.6 20\n"
                 "log_point pinned 1\n"
                 "release Common \"Throttle Up\"\n"
                 "hold_control Common Brake until speed < 0.3 30\n";
    if (v.cab)
        steps += "log_point ahead 100 1\n"
                 "hold_control " +
                 std::string(v.section) + " \"Cab Left\" until time > " + v.cabTime +
                 " 20\n"
                 "wait_until time > 0.2 10\n"
                 "log_point pinned 1\n";
    return steps + "fast 0.0333 100\n"
                   "click \"Game Window\" \"radio button\"\n"
                   "wait_hidden \"Game Window\" 60\n";
}

// The screen x of every point the part logged, in order; a point behind the camera fails.
std::vector<double> LoggedScreenX(const std::string& part)
{
    std::vector<double> xs;
    std::istringstream lines(part);
    std::string line;
    const std::string head = "Autopilot: point ";
    while (std::getline(lines, line)) {
        if (line.rfind(head, 0) != 0)
            continue;
        EXPECT_EQ(line.find("not in front"), std::string::npos) << line;
        const std::size_t at = line.find(" at ");
        double x = 0.0;
        if (at != std::string::npos)
            std::istringstream(line.substr(at + 4)) >> x;
        xs.push_back(x);
    }
    return xs;
}

class CabViewTurns : public SharedPlay<CabViewTurns, ::testing::TestWithParam<CabView>>
{
protected:
    // One game plays them all.
    static void SetUpTestSuite()
    {
        std::string steps = StartSteps() + "click \"Main Window\" \"training button\"\n";
        for (const CabView& v : kViews)
            steps += ViewSteps(v);
        steps += "mark end\n"
                 "wait_window \"Select Vehicle Window\" 60\n"
                 "click \"Main Window\" \"quit button\"\n";
        Play("CabViewTurns", steps, 900.0, "the cab views");
    }
};

TEST_P(CabViewTurns, APointAheadMovesAgainstTheTurnOnScreen)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const CabView& v = GetParam();
    const std::string part = Part(*run, v.mark);
    ASSERT_FALSE(part.empty()) << v.mark << " was never reached\n" << run->Log();
    const std::vector<double> x = LoggedScreenX(part);
    ASSERT_EQ(x.size(), std::size_t((v.steers ? 3 : 0) + (v.cab ? 2 : 0))) << part;
    std::size_t at = 0;
    if (v.steers) {
        EXPECT_GT(x[1] - x[0], kLeastPixels) << "\"Steer Left\" moved the point ahead " << x[1] - x[0] << " px";
        EXPECT_LT(x[2] - x[1], -kLeastPixels) << "\"Steer Right\" moved the point ahead " << x[2] - x[1] << " px";
        at = 3;
    }
    if (v.cab) {
        EXPECT_GT(x[at + 1] - x[at], kLeastPixels)
            << "\"Cab Left\" moved the point ahead " << x[at + 1] - x[at] << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Trainings, CabViewTurns, ::testing::ValuesIn(kViews),
                         [](const auto& info) { return std::string(info.param.mark); });

} // namespace
} // namespace bftest

// The shipped trainings teach their tools' keys: each is played in one game from a first start by
// the driving keys alone (throttle, brake, steering), on to where its tool's work is done and
// across it, and only the objectives that ask for driving are done; the excavator's drive is done
// only once its bucket is over the trench, not where the pit begins. Every objective whose tip
// names a tool's key stays open until that key is used: the bulldozer comes with its blade up, and
// the loader, filled and carried to the hopper as its walk-through does it but with its arm never
// raised, cannot empty its scoop there.

#include "tests/app/EndToEnd.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

namespace bftest {
namespace {

// A measure of the machine's state as the play leaves it, and the range it must be in.
struct Measured
{
    const char* measure;
    double least, most;
};

struct Training
{
    const char* name;         // the mark of its part of the log
    const char* button;       // the machine's button on the vehicle page
    const char* drive;        // the steps that play it without the keys of the objectives left open
    std::vector<int> driving; // the objectives they do: their tips name no key the play left alone
    int objectives;           // before the radio-in
    std::vector<Measured> state = {};
};

void PrintTo(const Training& t, std::ostream* out)
{
    *out << t.name;
}

// Each play drives where the walk-through works its tool, and on across that place.
const Training kTrainings[] = {
    // Into the marked zone and on through it: the bed is never raised.
    {"dump_truck",
     "dump truck",
     "drive_to 128 90 3 120\n"
     "wait_objective 0 10\n"
     "drive_to 128 110 3 60\n",
     {0},
     3},
    // Into the pit and over the trench's strip and back: the bucket is never worked.
    {"excavator",
     "excavator",
     "drive_to 94 104 1 60\n"
     "wait_objective 0 10\n"
     "drive_to 86 104 1 60\n"
     "reverse_to 96 104 1 60\n",
     {0},
     2},
    // Into the pit but short of the trench, its bucket not over it: the drive is not done.
    {"excavator_short_of_the_trench", "excavator", "drive_to 99.5 104 0.5 60\n", {}, 2},
    // Into the pit and across it to the far side: the blade is never lowered.
    {"bulldozer",
     "bulldozer",
     "drive_to 94 105 2 60\n"
     "wait_objective 0 10\n"
     "drive_to 62 105 2 60\n",
     {0},
     3,
     {{"blade", 1.0, 1.0}}},
    // Into the pit and on into the dirt for as long as the walk-through fills its scoop there: the
    // arm is never lowered.
    {"loader",
     "loader",
     "drive_to 100 105 2 60\n"
     "drive_along 100 105 94 105 1 60\n"
     "wait_objective 0 10\n"
     "hold_control Common \"Throttle Up\" until moved 26 or time > 12 30\n"
     "hold_control Common Brake until speed < 0.3 or time > 3 20\n",
     {0},
     4},
    // Filled, curled and carried to the hopper as the walk-through does it, but with the arm never
    // raised, and tipped there: the load stays in the scoop.
    {"loader_arm_low",
     "loader",
     "drive_to 100 105 2 60\n"
     "drive_along 100 105 94 105 1 60\n"
     "wait_objective 0 10\n"
     "hold_control FrontEndLoaderScoop \"Lower Arm\" until arm = -1 or time > 3 20\n"
     "hold_control FrontEndLoaderScoop \"Tilt Scoop Down\" until tool_height < -0.3 or time > 1.5 20\n"
     "press FrontEndLoaderScoop \"Lower Arm\"\n"
     "hold_control Common \"Throttle Up\" until dirt > 24 or moved 26 or time > 12 30\n"
     "release FrontEndLoaderScoop \"Lower Arm\"\n"
     "hold_control Common Brake until speed < 0.3 or time > 3 20\n"
     "hold_control FrontEndLoaderScoop \"Tilt Scoop Up\" until scoop = 1 or time > 4 20\n"
     "wait_objective 1 10\n"
     "reverse_to 97 105 2 60\n"
     "drive_along 97 105 140 144 3 120\n"
     "drive_along 140 144 200 144 29 60\n"
     "wait_objective 2 10\n"
     "hold_control FrontEndLoaderScoop \"Tilt Scoop Down\" until scoop = -1 or time > 4 20\n"
     "wait_until dirt < 1 or time > 5 20\n",
     {0, 1, 2},
     4,
     {{"arm", -1.0, -1.0}, {"dirt", 20.0, 50.0}}},
    // To where the walk-through works the hook, on beside the AC unit and past where it stands:
    // the cable is never let out. The hook hangs lower than the unit's top, so driving into the unit
    // would bring the hook onto it, and a touch of the hook catches a load.
    {"crane",
     "crane",
     "drive_to 128 56 1 60\n"
     "drive_to 131 66 1 60\n"
     "hold_control Common \"Throttle Up\" until moved 3 or time > 6 20\n"
     "hold_control Common Brake until speed < 0.3 or time > 3 20\n",
     {},
     2},
};

class TrainingByDrivingKeys : public SharedPlay<TrainingByDrivingKeys, ::testing::TestWithParam<Training>>
{
protected:
    // One game plays them all, each left by the quit popup once its driving is over.
    static void SetUpTestSuite()
    {
        std::string steps = StartSteps() + "click \"Main Window\" \"training button\"\n";
        for (const Training& t : kTrainings) {
            steps += std::string("wait_window \"Select Vehicle Window\" 60\n") + "click \"Select Vehicle Window\" \"" +
                     t.button +
                     "\"\nclick \"Select Vehicle Window\" \"begin button\"\nwait_window \"Game Window\" 300\n"
                     "mark " +
                     t.name +
                     "\n"
                     "wait_until time > 1.7 10\n"
                     "key 1\n" +
                     t.drive +
                     // Time for an objective the driving met to be seen done.
                     "wait_until time > 3 10\n"
                     "log_state\n"
                     "key 1\n"
                     "wait_window \"Quit Popup\"\n"
                     "click \"Quit Popup\" yes\n"
                     "wait_hidden \"Game Window\" 60\n";
        }
        steps += "mark end\n"
                 "wait_window \"Select Vehicle Window\" 60\n"
                 "click \"Main Window\" \"quit button\"\n";
        Play("TrainingByDrivingKeys", steps, 1500.0, "the trainings by the driving keys");
    }
};

TEST_P(TrainingByDrivingKeys, LeavesEveryToolObjectiveOpen)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const Training& t = GetParam();
    const std::string part = Part(*run, t.name);
    ASSERT_FALSE(part.empty()) << t.name << " was never reached\n" << run->Log();
    // The driving got all the way: the machine's state was logged after it.
    ASSERT_NE(part.find("Autopilot: state: x "), std::string::npos) << part;
    EXPECT_EQ(ObjectivesDone(part), t.driving) << part;
    // The machine's state as the play left it: the last state line of the part.
    const std::size_t line = part.rfind("Autopilot: state: ");
    const std::string state = part.substr(line, part.find('\n', line) - line);
    for (const Measured& m : t.state) {
        double value = 0.0;
        ASSERT_TRUE(StateMeasure(state, m.measure, value)) << m.measure << " in " << state;
        EXPECT_GE(value, m.least) << m.measure << " in " << state;
        EXPECT_LE(value, m.most) << m.measure << " in " << state;
    }
    EXPECT_LT(t.driving.size(), static_cast<std::size_t>(t.objectives));
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrainingByDrivingKeys, ::testing::ValuesIn(kTrainings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest

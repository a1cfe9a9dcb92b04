// The shipped trainings, each played to its end on its shipped jobsite by the machine's bound
// keys, one after the other in one game from a first start: every objective done in order, the
// last tip saying the training is complete, the radio-in closing the display with no score and no
// result page, and the machine choice back for the next one. Each is played as a player who reads
// its tips: a key goes down only once a tip shown so far names it as bound ("tip_keys"), so a
// training its tips cannot win stops the game. The loader fills its scoop and backs out of its cut
// with the arm still down.

#include "tests/app/EndToEnd.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bftest {
namespace {

struct Training
{
    const char* steps;   // the play's step file, and the mark of its part of the log
    const char* button;  // the machine's button on the vehicle page
    int objectives;      // before the radio-in
    bool digsIn = false; // a loader whose play fills its scoop and backs out of its cut
};

const Training kTrainings[] = {
    {"training_dump_truck", "dump truck", 3}, {"training_excavator", "excavator", 2},
    {"training_bulldozer", "bulldozer", 3},   {"training_loader", "loader", 4, true},
    {"training_crane", "crane", 2},
};

// The loader's play: the state logged once the scoop is full, then the one after it backed out of
// its cut by Throttle Down with the arm still down.
void ExpectFilledAndBackedOut(const std::string& part)
{
    const std::size_t filled = part.find("Autopilot: state: ", part.find("Autopilot: objective 1 done"));
    ASSERT_NE(filled, std::string::npos) << part;
    const std::size_t backed = part.find("Autopilot: state: ", filled + 1);
    ASSERT_NE(backed, std::string::npos) << part;
    const std::string full = part.substr(filled, part.find('\n', filled) - filled);
    const std::string out = part.substr(backed, part.find('\n', backed) - backed);
    double dirt = 0.0, arm = 0.0, x0 = 0.0, z0 = 0.0, x1 = 0.0, z1 = 0.0;
    ASSERT_TRUE(StateMeasure(full, "dirt", dirt) && StateMeasure(full, "x", x0) && StateMeasure(full, "z", z0)) << full;
    ASSERT_TRUE(StateMeasure(out, "arm", arm) && StateMeasure(out, "x", x1) && StateMeasure(out, "z", z1)) << out;
    EXPECT_GE(dirt, 20.0) << full;
    EXPECT_EQ(arm, -1.0) << out;
    EXPECT_GE(std::hypot(x1 - x0, z1 - z0), 3.0) << full << "\n" << out;
    // Backwards: the loader faced west into the dirt, and came out east.
    EXPECT_GT(x1, x0) << full << "\n" << out;
}

class TrainingWalkThrough : public SharedPlay<TrainingWalkThrough, ::testing::TestWithParam<Training>>
{
protected:
    // One game plays them all.
    static void SetUpTestSuite()
    {
        std::string steps = StartSteps() + "click \"Main Window\" \"training button\"\n";
        for (const Training& t : kTrainings) {
            steps += std::string("wait_window \"Select Vehicle Window\" 60\n") + "click \"Select Vehicle Window\" \"" +
                     t.button +
                     "\"\nclick \"Select Vehicle Window\" \"begin button\"\nwait_window \"Game Window\" 300\n"
                     "tip_keys\n";
            steps += PlaySteps(t.steps);
            // The last tip, then the radio-in.
            steps += "log_text \"Game Window\" tips\n"
                     "click \"Game Window\" \"radio button\"\n"
                     "wait_hidden \"Game Window\" 60\n";
        }
        steps += "mark end\n"
                 "wait_window \"Select Vehicle Window\" 60\n"
                 "click \"Main Window\" \"quit button\"\n";
        Play("WalkThroughTrainings", steps, 1500.0, "the trainings");
    }
};

TEST_P(TrainingWalkThrough, IsPlayedToItsEndByTheControls)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const Training& t = GetParam();
    const std::string part = Part(*run, t.steps);
    ASSERT_FALSE(part.empty()) << t.steps << " was never reached\n" << run->Log();

    // Every objective before the radio-in, each once, in order.
    std::vector<int> expected;
    for (int i = 0; i < t.objectives; ++i)
        expected.push_back(i);
    EXPECT_EQ(ObjectivesDone(part), expected) << part;

    // The training says it is complete and how to leave it.
    bool ok = false;
    const std::string tip = LoggedTextIn(part, "Game Window", "tips", &ok);
    EXPECT_TRUE(ok) << part;
    EXPECT_NE(tip.find("Training complete"), std::string::npos) << tip;
    EXPECT_NE(tip.find("radio button"), std::string::npos) << tip;

    // No score and no result page.
    EXPECT_EQ(part.find("Autopilot: shown \"Mission Complete Window\""), std::string::npos);

    if (t.digsIn)
        ExpectFilledAndBackedOut(part);
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrainingWalkThrough, ::testing::ValuesIn(kTrainings),
                         [](const auto& info) { return std::string(info.param.steps); });

} // namespace
} // namespace bftest

// The shipped trainings, each played to its end on its shipped jobsite by the machine's bound
// keys, one after the other in one game from a first start: every objective done in order, the
// last tip saying the training is complete, the radio-in closing the display with no score and no
// result page, and the machine choice back for the next one.

#include "tests/app/EndToEnd.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <memory>

namespace bftest {
namespace {

struct Training
{
    const char* steps;  // the play's step file, and the mark of its part of the log
    const char* button; // the machine's button on the vehicle page
    int objectives;     // before the radio-in
};

const Training kTrainings[] = {
    {"training_dump_truck", "dump truck", 3}, {"training_excavator", "excavator", 2},
    {"training_bulldozer", "bulldozer", 3},   {"training_loader", "loader", 4},
    {"training_crane", "crane", 2},
};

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
                     "\"\nclick \"Select Vehicle Window\" \"begin button\"\nwait_window \"Game Window\" 300\n";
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
}

INSTANTIATE_TEST_SUITE_P(Shipped, TrainingWalkThrough, ::testing::ValuesIn(kTrainings),
                         [](const auto& info) { return std::string(info.param.steps); });

} // namespace
} // namespace bftest

// The same keys give the same game: a training and a career job, each played three times in a new
// game by the same steps, leave the machine in use where the first play left it, to the centimetre,
// at every point the play logs its state and at the play's end. The machine is loaded by the other
// tests that run beside these plays, so their frames take different real times in each.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

constexpr int kPlays = 3;

struct Play
{
    const char* steps;   // the play's step file, and the mark of its part of the log
    const char* vehicle; // a training's machine on the vehicle page; null for a career job
    int job;             // the career job's number
};

const Play kPlaysOfOneGame[] = {
    {"training_loader", "loader", 0},
    {"job03", nullptr, 3},
};

// The steps of one game that plays the mission once, logs the machine's state at the end of its
// steps and leaves the game.
std::string GameSteps(const Play& play)
{
    std::string steps = StartSteps();
    if (play.vehicle) {
        steps += "click \"Main Window\" \"training button\"\n"
                 "wait_window \"Select Vehicle Window\" 60\n"
                 "click \"Select Vehicle Window\" \"" +
                 std::string(play.vehicle) +
                 "\"\n"
                 "click \"Select Vehicle Window\" \"begin button\"\n"
                 "wait_window \"Game Window\" 300\n" +
                 PlaySteps(play.steps) +
                 "log_state\n"
                 "click \"Game Window\" \"radio button\"\n"
                 "wait_hidden \"Game Window\" 60\n"
                 "wait_window \"Select Vehicle Window\" 60\n";
    } else {
        steps += "click \"Main Window\" \"career button\"\n"
                 "wait_window \"Choose Player Window\"\n"
                 "click \"Choose Player Window\" \"continue button\"\n" +
                 BeginJob(play.job, true) + PlaySteps(play.steps) +
                 "log_state\n"
                 "click \"Game Window\" \"radio button\"\n" +
                 LeaveResultPage() + "wait_window \"Career Status Window\" 60\n";
    }
    return steps + "mark end\nclick \"Main Window\" \"quit button\"\n";
}

// The machine's states the part of the log holds, each a list of its numbers (position, bearing,
// speed, tool and statuses, as logged to the centimetre).
std::vector<std::vector<double>> States(const std::string& part)
{
    std::vector<std::vector<double>> states;
    std::istringstream in(part);
    const std::string head = "Autopilot: state:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(head, 0) != 0)
            continue;
        std::istringstream words(line.substr(head.size()));
        std::vector<double> numbers;
        for (std::string word; words >> word;) {
            char* end = nullptr;
            const double value = std::strtod(word.c_str(), &end);
            if (end != word.c_str() && *end == '\0')
                numbers.push_back(value);
        }
        states.push_back(numbers);
    }
    return states;
}

class SameGame : public ::testing::TestWithParam<Play>
{
};

TEST_P(SameGame, ThreePlaysOfTheStepsEndWithTheMachineInOnePlace)
{
    const Play& play = GetParam();
    const std::string steps = GameSteps(play);
    std::vector<std::vector<std::vector<double>>> plays;
    for (int n = 0; n < kPlays; ++n) {
        EndToEndRun run(std::string("WalkThroughSameGame_") + play.steps + "_" + std::to_string(n + 1));
        if (!play.vehicle) {
            ASSERT_TRUE(WriteVeteran(run.Game() / "Data/Users.xml"));
        }
        ASSERT_TRUE(run.Run(steps, 900.0)) << "still running, killed";
        run.ExpectCleanExit(std::string(play.steps) + " play " + std::to_string(n + 1));
        const std::string part = Part(run, play.steps);
        ASSERT_FALSE(part.empty()) << play.steps << " was never reached\n" << run.Log();
        plays.push_back(States(part));
        // At least the one at its end.
        ASSERT_FALSE(plays.back().empty()) << part;
    }
    for (int n = 1; n < kPlays; ++n) {
        ASSERT_EQ(plays[n].size(), plays[0].size()) << "play " << n + 1;
        for (std::size_t s = 0; s < plays[0].size(); ++s) {
            ASSERT_EQ(plays[n][s].size(), plays[0][s].size()) << "play " << n + 1 << ", state " << s + 1;
            for (std::size_t v = 0; v < plays[0][s].size(); ++v)
                EXPECT_NEAR(plays[n][s][v], plays[0][s][v], 0.011)
                    << "play " << n + 1 << ", state " << s + 1 << ", value " << v + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, SameGame, ::testing::ValuesIn(kPlaysOfOneGame),
                         [](const auto& info) { return std::string(info.param.steps); });

} // namespace
} // namespace bftest

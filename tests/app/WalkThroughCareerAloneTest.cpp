// Each career job played by the machines' bound keys in a game of its own, started as a player who
// restarts the game meets it: a fresh game whose players file, written here in the game's own
// format, holds one player who has passed the jobs before it and nothing else. The career status
// offers the job, and its walk-through plays it to the thumbs-up result page, as it does when the
// jobs before it were played in the games just before.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <string>

namespace bftest {
namespace {

class CareerJobAlone : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(CareerJobAlone, IsPassedByTheControlsInAFreshGame)
{
    const CareerJob& job = CareerJobs()[GetParam()];
    EndToEndRun run(std::string("WalkThroughCareerAlone_") + job.steps);
    // One player on medium, named as a new player would be, who has passed the jobs before it.
    ASSERT_TRUE(WritePlayer(run.Game() / "Data/Users.xml", "Walker", job.number - 1, 70.0f));
    const std::string steps = StartSteps() +
                              "click \"Main Window\" \"career button\"\n"
                              "wait_window \"Choose Player Window\"\n"
                              "click \"Choose Player Window\" \"continue button\"\n" +
                              PlayCareerJob(job) +
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Main Window\" \"quit button\"\n";
    ASSERT_TRUE(run.Run(steps, 600.0)) << "still running, killed";
    run.ExpectCleanExit(std::string("career ") + job.steps + " alone");
    ExpectCareerJobPassed(run, job);
}

// The first job is the career chain's first game already; the others from the second on.
INSTANTIATE_TEST_SUITE_P(Shipped, CareerJobAlone, ::testing::Range<std::size_t>(1, 10),
                         [](const auto& info) { return std::string(CareerJobs()[info.param].steps); });

} // namespace
} // namespace bftest

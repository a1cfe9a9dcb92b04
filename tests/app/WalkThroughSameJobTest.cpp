// A job plays the same whatever the game did before it: career job 3, played by the same steps from
// its contract page, leaves the loader and the truck in the same states at every point the play
// logs them (each line to the centimetre, as logged) when it is the first job of a fresh game on a
// players file written here, when jobs 1 and 2 were played before it in the same game, and when the
// game went through other screens first (the options opened and closed, job 2 played and its result
// page read at length). Each play is also a pass: the job's objectives done in order, the thumbs-up.
// And its walk-through holds on more than one game: begun a moment later, it still passes.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {
namespace {

const CareerJob& Job(int number)
{
    return CareerJobs()[static_cast<std::size_t>(number - 1)];
}

// The steps from the career status (offering job 3) to its result page and back, with the steps
// given before its walk-through's first, and the machine's state logged at every point the
// walk-through logs one and at its end.
std::string PlayJob3(const std::string& beforePlay)
{
    const CareerJob& job = Job(3);
    return "mark job03_contract\n" + BeginJob(job.number, false) + beforePlay + PlaySteps(job.steps) +
           "log_state\n"
           "click \"Game Window\" \"radio button\"\n" +
           LeaveResultPage() +
           "mark end\nwait_window \"Career Status Window\" 60\nclick \"Main Window\" \"quit button\"\n";
}

// The state on the play's first frame, logged before its first key.
const std::string kFirstState = "log_state\n";

const std::string kCareerFromMenu = "click \"Main Window\" \"career button\"\n"
                                    "wait_window \"Choose Player Window\"\n";

// Job 3 as the first job of the game, on a players file that has jobs 1 and 2 passed.
std::string Job3First(const std::string& beforePlay)
{
    return StartSteps() + kCareerFromMenu + "click \"Choose Player Window\" \"continue button\"\n" +
           PlayJob3(beforePlay);
}

// Job 2 played to its result page, which is read through before Continue: every score, the money
// lines and the comments, with a few seconds on the page.
std::string PlayJob2ReadingItsPage()
{
    const CareerJob& job = Job(2);
    std::string steps = "mark job02_contract\n" + BeginJob(job.number, false) + PlaySteps(job.steps) +
                        "click \"Game Window\" \"radio button\"\n"
                        "wait_window \"Mission Complete Window\" 60\n"
                        "wait_until time > 2.5 10\n";
    for (const char* text : {"icon", "speed score", "safety score", "accuracy score", "total score", "bonus", "damages",
                             "money", "comments"})
        steps += "log_text \"Mission Complete Window\" \"" + std::string(text) + "\"\n";
    return steps + "wait_until time > 1.5 10\nclick \"Mission Complete Window\" \"continue button\"\n";
}

struct Path
{
    const char* name;
    int passed; // the jobs the written players file holds passed; -1: a new player, typed in
    std::string (*steps)();
};

const Path kPaths[] = {
    {"alone", 2, [] { return Job3First(kFirstState); }},
    {"after_jobs_1_and_2", -1,
     [] {
         return StartSteps() + NewCareerPlayerSteps("Walker") + PlayCareerJob(Job(1)) + PlayCareerJob(Job(2)) +
                PlayJob3(kFirstState);
     }},
    {"after_other_screens", 1,
     [] {
         return StartSteps() +
                "click \"Main Window\" \"options button\"\n"
                "wait_window \"Options Window\" 10\n"
                "wait_until time > 1 10\n"
                "click \"Options Window\" \"controls tab\"\n"
                "wait_until time > 0.5 10\n"
                "click \"Options Window\" \"cancel button\"\n"
                "wait_hidden \"Options Window\" 10\n" +
                kCareerFromMenu + "wait_until time > 0.7 10\nclick \"Choose Player Window\" \"continue button\"\n" +
                PlayJob2ReadingItsPage() + PlayJob3(kFirstState);
     }},
};

// Every state line the part of the log holds, as logged.
std::vector<std::string> StateLines(const std::string& part)
{
    std::vector<std::string> lines;
    std::istringstream in(part);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Autopilot: state:", 0) == 0)
            lines.push_back(line);
    return lines;
}

class SameJob : public ::testing::Test
{
protected:
    // Job 3's states on the path, once its play passed.
    static void Play(const Path& path, std::vector<std::string>& states)
    {
        EndToEndRun run(std::string("WalkThroughSameJob_") + path.name);
        if (path.passed >= 0) {
            ASSERT_TRUE(WritePlayer(run.Game() / "Data/Users.xml", "Walker", path.passed, 70.0f));
        }
        ASSERT_TRUE(run.Run(path.steps(), 1200.0)) << "still running, killed";
        run.ExpectCleanExit(std::string("job 3 ") + path.name);
        // The jobs the path played before it, passed as their walk-throughs pass them alone.
        for (int before = std::max(path.passed, 0) + 1; before < 3; ++before)
            ExpectCareerJobPassed(run, Job(before));
        const std::string part = ExpectCareerJobPassed(run, Job(3));
        ASSERT_FALSE(part.empty());
        for (const char* mark : {"job03_contract", "job03"})
            for (const std::string& line : StateLines(Part(run, mark)))
                states.push_back(line);
        // The first frame's, the walk-through's and the end's.
        ASSERT_GE(states.size(), 3u) << part;
    }
};

TEST_F(SameJob, LogsTheSameStatesAloneAfterOtherJobsAndAfterOtherScreens)
{
    std::vector<std::vector<std::string>> plays;
    for (const Path& path : kPaths) {
        plays.emplace_back();
        Play(path, plays.back());
        ASSERT_FALSE(HasFatalFailure()) << path.name;
    }
    for (std::size_t p = 1; p < plays.size(); ++p) {
        EXPECT_EQ(plays[p].size(), plays[0].size()) << kPaths[p].name;
        for (std::size_t s = 0; s < std::min(plays[p].size(), plays[0].size()); ++s)
            EXPECT_EQ(plays[p][s], plays[0][s]) << kPaths[p].name << ", state " << s + 1;
    }
}

// Job 3 begun a moment later: the machines stood that much longer before the first key, and every
// frame of the play after falls otherwise.
class LaterStart : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LaterStart, StillPassesJob3)
{
    const std::string wait = GetParam();
    EndToEndRun run("WalkThroughSameJob_later_" + wait);
    ASSERT_TRUE(WritePlayer(run.Game() / "Data/Users.xml", "Walker", 2, 70.0f));
    const std::string steps = Job3First("wait_until time > " + wait + " 10\n");
    ASSERT_TRUE(run.Run(steps, 900.0)) << "still running, killed";
    run.ExpectCleanExit("job 3 begun " + wait + " s later");
    ExpectCareerJobPassed(run, Job(3));
}

// Seconds of game time.
INSTANTIATE_TEST_SUITE_P(Waits, LaterStart, ::testing::Values("0.05", "0.2", "0.3", "0.5", "1", "1.6"),
                         [](const auto& info) {
                             std::string name = std::string(info.param) + "_s";
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
} // namespace bftest

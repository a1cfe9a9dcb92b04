// Each shipped career job failed once, in one game, by a player who has passed all ten (so every
// job is open on the career status): job 1 runs out of time on the display's clock, the others are
// left through the quit popup. Each ends on the thumbs-down result page, and the player's money
// on the career status is what it was before the job.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include "game/players/User.h"
#include "game/players/UserManager.h"

#include <gtest/gtest.h>

#include <memory>

using game::User;
using game::UserManager;

namespace bftest {
namespace {

constexpr int kJobs = 10;

struct FailureRun
{
    std::unique_ptr<EndToEndRun> run;
    bool exited = false;
};

FailureRun& Failures()
{
    static FailureRun failures = [] {
        FailureRun f;
        f.run = std::make_unique<EndToEndRun>("WalkThroughFailures");
        EXPECT_TRUE(WriteVeteran(f.run->Game() / "Data/Users.xml"));
        std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                           "wait_window \"Choose Player Window\"\n"
                                           "click \"Choose Player Window\" \"continue button\"\n";
        for (int job = 1; job <= kJobs; ++job) {
            steps += "mark fail" + std::to_string(job) + "\n" + BeginJob(job, true) + "key 1\n";
            if (job == 1) {
                // Nothing done until the clock says the time is up; the minutes of game time that
                // takes are hardly drawn, as nothing is looked at before the result page.
                steps += "fast 0.0333 1000\n" + LeaveResultPage(600) + "fast 0.0333 100\n";
            } else {
                steps += "key 1\n"
                         "wait_window \"Quit Popup\"\n"
                         "click \"Quit Popup\" \"yes\"\n" +
                         LeaveResultPage();
            }
            steps += "wait_window \"Career Status Window\" 60\n"
                     "log_text \"Career Status Window\" money\n";
        }
        steps += "mark end\nclick \"Main Window\" \"quit button\"\n";
        f.exited = f.run->Run(steps, 1500.0);
        f.run->ExpectCleanExit("ten failed jobs");
        return f;
    }();
    return failures;
}

class FailedJob : public ::testing::TestWithParam<int>
{
};

TEST_P(FailedJob, ShowsThumbsDownAndLeavesTheMoney)
{
    ASSERT_TRUE(Failures().exited) << "still running, killed";
    const int job = GetParam();
    const std::string part = Part(*Failures().run, "fail" + std::to_string(job));
    ASSERT_FALSE(part.empty()) << Failures().run->Log();
    EXPECT_FALSE(LoggedTextIn(part, "Contract Window", "title").empty());
    EXPECT_EQ(LoggedTextIn(part, "Mission Complete Window", "icon"), "UI/career/thumbs_down.bmp") << part;
    // The player keeps what they had, and the page's money earned says so.
    const int before = Money(LoggedTextIn(part, "Career Status Window", "money", nullptr, nullptr, 0));
    const int after = Money(LoggedTextIn(part, "Career Status Window", "money", nullptr, nullptr, 1));
    EXPECT_GT(before, -999999) << part;
    EXPECT_EQ(after, before) << part;
    EXPECT_EQ(Money(LoggedTextIn(part, "Mission Complete Window", "money")), after - before) << part;
}

INSTANTIATE_TEST_SUITE_P(Shipped, FailedJob, ::testing::Range(1, kJobs + 1),
                         [](const auto& info) { return "job" + std::to_string(info.param); });

TEST(FailedJobs, LeaveThePlayersFileAsItWas)
{
    ASSERT_TRUE(Failures().exited) << "still running, killed";
    UserManager manager;
    ASSERT_TRUE(manager.ReadFile((Failures().run->Game() / "Data/Users.xml").string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& veteran = *manager.GetUsers().begin()->second;
    EXPECT_EQ(veteran.GetPassedCount(), kJobs);
    for (const auto& [id, score] : veteran.GetScores())
        EXPECT_EQ(score.money, 500) << id;
}

} // namespace
} // namespace bftest

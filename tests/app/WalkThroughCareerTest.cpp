// Career jobs played on their shipped jobsites by the machines' bound keys to the thumbs-up
// result page. A new player takes the career from its first job in order, in one game on one
// players file: each job is open and chosen on the career status when its turn comes, the money
// grows by what each result page paid, the next job opens, and the players file the game leaves
// holds the passed jobs and the final money. Jobs further on are each played in a game of their
// own by a player who has passed every job, so each is open.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include "game/players/User.h"
#include "game/players/UserManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

using game::User;
using game::UserManager;

namespace bftest {
namespace {

struct Job
{
    int number;
    const char* steps; // the play's step file, and the mark of its part of the log
    int objectives;    // the objectives the log sees done before the result page
    bool radioIn;      // the job ends on the radio button; otherwise with its last objective
};

// Played in order by a new player.
const Job kInOrder[] = {
    {1, "job01", 1, false},
};
// Played by a player with every job open.
const Job kOpen[] = {
    {2, "job02", 2, true},
    {3, "job03", 3, true},
    {4, "job04", 2, true},
    {5, "job05", 1, true},
    {6, "job06", 2, true},
    {7, "job07", 2, true},
    {8, "job08", 3, true},
    {9, "job09", 2, true},
    {10, "job10", 3, true},
};

// The steps that take the job from the career status to its result page and back; choose: the
// job's box is clicked first (else the career status offers it by itself).
std::string PlayJob(const Job& job, bool choose)
{
    std::string steps = "mark " + std::string(job.steps) + "_contract\n" + BeginJob(job.number, choose);
    steps += PlaySteps(job.steps);
    if (job.radioIn)
        steps += "click \"Game Window\" \"radio button\"\n";
    return steps + LeaveResultPage();
}

// The steps after the last job: the career status once more (with the next job's box, if any),
// then the way out.
std::string End(int nextJob)
{
    std::string steps = "mark end\n"
                        "wait_window \"Career Status Window\" 60\n"
                        "log_text \"Career Status Window\" money\n";
    if (nextJob > 0)
        steps += "log_text \"Career Status Window\" \"job " + std::to_string(nextJob) + "\"\n";
    return steps + "click \"Main Window\" \"quit button\"\n";
}

struct CareerRun
{
    std::unique_ptr<EndToEndRun> run;
    bool exited = false;
};

// The new player's game, run by the first test that asks for it.
CareerRun& InOrder()
{
    static CareerRun career = [] {
        std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                           "wait_window \"Choose Player Window\"\n"
                                           "click \"Choose Player Window\" \"new player button\"\n"
                                           "wait_window \"Player Popup\"\n"
                                           "type Walker\n"
                                           "click \"Player Popup\" \"ok button\"\n"
                                           "wait_hidden \"Player Popup\"\n"
                                           "click \"Choose Player Window\" \"continue button\"\n";
        for (const Job& job : kInOrder)
            steps += PlayJob(job, false);
        steps += End(std::size(kInOrder) + 1);
        CareerRun c;
        c.run = std::make_unique<EndToEndRun>("WalkThroughCareer");
        c.exited = c.run->Run(steps, 1500.0);
        c.run->ExpectCleanExit("the career in order");
        return c;
    }();
    return career;
}

// The veteran's game of one job: each job is its own game, so a play that goes astray costs only
// its own test (and CTest runs each job's test apart).
CareerRun& Open(std::size_t index)
{
    static std::map<std::size_t, CareerRun> games;
    const auto found = games.find(index);
    if (found != games.end())
        return found->second;
    CareerRun& c = games[index];
    const Job& job = kOpen[index];
    c.run = std::make_unique<EndToEndRun>(std::string("WalkThroughOpen_") + job.steps);
    EXPECT_TRUE(WriteVeteran(c.run->Game() / "Data/Users.xml"));
    std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                       "wait_window \"Choose Player Window\"\n"
                                       "click \"Choose Player Window\" \"continue button\"\n";
    steps += PlayJob(job, true);
    steps += End(0);
    c.exited = c.run->Run(steps, 1500.0);
    c.run->ExpectCleanExit("a job played by a veteran");
    return c;
}

// The career status' money as the job's contract came up, and as the next one did (or at the end).
int MoneyBefore(const EndToEndRun& run, const Job& job)
{
    return Money(LoggedTextIn(Part(run, std::string(job.steps) + "_contract"), "Career Status Window", "money"));
}

int MoneyAfter(const EndToEndRun& run, const Job* next)
{
    const std::string part = next ? Part(run, std::string(next->steps) + "_contract") : Part(run, "end");
    return Money(LoggedTextIn(part, "Career Status Window", "money"));
}

// The job, open and chosen on the career status, played to the thumbs-up page whose money the
// player then has in place of what the job's earlier record paid (replaced).
void ExpectPassedAndPaid(const CareerRun& game, const Job& job, const Job* next, int replaced)
{
    ASSERT_TRUE(game.exited) << "still running, killed";
    const EndToEndRun& run = *game.run;
    const std::string contract = Part(run, std::string(job.steps) + "_contract");
    const std::string part = Part(run, job.steps);
    ASSERT_FALSE(part.empty()) << job.steps << " was never reached\n" << run.Log();

    const std::string box = LoggedTextIn(contract, "Career Status Window", "job " + std::to_string(job.number));
    EXPECT_EQ(box.rfind("checked enabled ", 0), 0u) << box;

    std::vector<int> expected;
    for (int i = 0; i < job.objectives; ++i)
        expected.push_back(i);
    EXPECT_EQ(ObjectivesDone(part), expected) << part;

    EXPECT_EQ(LoggedTextIn(part, "Mission Complete Window", "icon"), "UI/career/thumbs_up.bmp") << part;
    const int earned = Money(LoggedTextIn(part, "Mission Complete Window", "money"));
    ASSERT_GT(earned, -999999) << part;
    EXPECT_EQ(MoneyAfter(run, next), MoneyBefore(run, job) + earned - replaced);
}

class CareerInOrder : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(CareerInOrder, IsPassedByTheControlsAndPaid)
{
    const std::size_t i = GetParam();
    ExpectPassedAndPaid(InOrder(), kInOrder[i], i + 1 < std::size(kInOrder) ? &kInOrder[i + 1] : nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, CareerInOrder, ::testing::Range<std::size_t>(0, std::size(kInOrder)),
                         [](const auto& info) { return std::string(kInOrder[info.param].steps); });

TEST(CareerInOrderEnd, OpensTheNextJobAndLeavesTheJobsAndMoneyInThePlayersFile)
{
    ASSERT_TRUE(InOrder().exited) << "still running, killed";
    const EndToEndRun& run = *InOrder().run;
    const int next = static_cast<int>(std::size(kInOrder)) + 1;
    const std::string box = LoggedTextIn(Part(run, "end"), "Career Status Window", "job " + std::to_string(next));
    EXPECT_NE(box.find("enabled"), std::string::npos) << box;
    EXPECT_EQ(box.find("disabled"), std::string::npos) << box;

    UserManager manager;
    ASSERT_TRUE(manager.ReadFile((run.Game() / "Data/Users.xml").string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& walker = *manager.GetUsers().begin()->second;
    EXPECT_EQ(walker.GetName(), "Walker");
    EXPECT_EQ(walker.GetPassedCount(), static_cast<int>(std::size(kInOrder)));
    for (const Job& job : kInOrder)
        EXPECT_TRUE(walker.GetScores().count(job.number) && walker.GetScores().at(job.number).passed) << job.number;
    EXPECT_EQ(walker.GetMoney(), MoneyAfter(run, nullptr));
    // A new player starts with 1000; the contracts paid more than their leases.
    EXPECT_GT(walker.GetMoney(), 1000);
}

// The first job's yard, where its second objective sends the truck, is in sight on the first frame
// of play: the near side of the ring of striped boards that marks it falls inside the picture,
// above the truck, and the picture shows the boards' yellow and black stripes there.
TEST(CareerInOrderEnd, TheFirstJobsYardIsInViewOnItsFirstFrameOfPlay)
{
    ASSERT_TRUE(InOrder().exited) << "still running, killed";
    const EndToEndRun& run = *InOrder().run;
    const std::string part = Part(run, "job01");
    const std::string head = "Autopilot: point 128.00 120.00 at ";
    const std::size_t at = part.find(head);
    ASSERT_NE(at, std::string::npos) << part;
    double x = -1.0, y = -1.0;
    std::istringstream(part.substr(at + head.size())) >> x >> y;
    Picture frame;
    ASSERT_TRUE(LoadBmp(run.Artefacts() / "first_frame_job01.bmp", frame));
    ASSERT_GT(x, 0.0);
    ASSERT_LT(x, frame.width);
    // In the upper half, where the ground far ahead shows over the truck.
    ASSERT_GT(y, 0.0);
    ASSERT_LT(y, frame.height * 0.5);

    int yellow = 0, black = 0;
    const int cx = static_cast<int>(x), cy = static_cast<int>(y);
    for (int j = std::max(cy - 12, 0); j < std::min(cy + 12, frame.height); ++j)
        for (int i = std::max(cx - 24, 0); i < std::min(cx + 24, frame.width); ++i) {
            const auto [r, g, b] = frame.At(i, j);
            yellow += r > 150 && g > 120 && b < 80 && r > g;
            black += r < 60 && g < 60 && b < 60;
        }
    EXPECT_GT(yellow, 20) << "at " << x << " " << y;
    EXPECT_GT(black, 20) << "at " << x << " " << y;
}

class OpenJob : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(OpenJob, IsPassedByTheControlsAndPaid)
{
    const std::size_t i = GetParam();
    // The veteran's record of the job paid 500.
    ExpectPassedAndPaid(Open(i), kOpen[i], nullptr, 500);
}

INSTANTIATE_TEST_SUITE_P(Shipped, OpenJob, ::testing::Range<std::size_t>(0, std::size(kOpen)),
                         [](const auto& info) { return std::string(kOpen[info.param].steps); });

// The demolition jobs played bring down every brick of the west building with the ball alone, and
// each lands in the building's zone: the players file keeps each job's scores. The floor slab
// never breaks yet counts among the 20 pieces aimed at, so a clean demolition scores 95.
TEST_P(OpenJob, ADemolitionIsCleanAndSafe)
{
    const std::size_t i = GetParam();
    const Job& job = kOpen[i];
    if (job.number != 6 && job.number != 8)
        GTEST_SKIP() << "not a demolition";
    ASSERT_TRUE(Open(i).exited) << "still running, killed";
    UserManager manager;
    ASSERT_TRUE(manager.ReadFile((Open(i).run->Game() / "Data/Users.xml").string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& veteran = *manager.GetUsers().begin()->second;
    ASSERT_TRUE(veteran.GetScores().count(job.number)) << job.number;
    const User::MissionScore& score = veteran.GetScores().at(job.number);
    EXPECT_TRUE(score.passed) << job.number;
    EXPECT_NEAR(score.accuracy, 95.0f, 0.01f) << job.number;
    EXPECT_NEAR(score.safety, 100.0f, 0.01f) << job.number;
}

} // namespace
} // namespace bftest

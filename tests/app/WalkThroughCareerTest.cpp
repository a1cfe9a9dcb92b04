// The career played by the machines' bound keys from its first job to its last, in order, by a new
// player on one players file: each job is a game of its own, started on the players file the game
// of the job before left, in which the career status offers the job when its turn comes, the job is
// played to the thumbs-up result page, the money grows by what the page paid, and the next job
// opens. The players file the last game leaves holds all ten passed jobs and the final money.

#include "tests/app/EndToEnd.h"
#include "tests/app/WalkThrough.h"

#include "game/missions/MissionManager.h"
#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "tests/game/content/MissionScriptsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

using game::User;
using game::UserManager;

namespace bftest {
namespace {

using Job = CareerJob;

const std::vector<Job>& kCareer = CareerJobs();
const std::size_t kJobs = kCareer.size();
// A new player's money.
constexpr int kStartingMoney = 1000;

// The lowest passing speed, safety and accuracy scores of a contract on one difficulty.
struct FailMarks
{
    int speed = -1;
    int safety = -1;
    int accuracy = -1;
};
constexpr const char* kDifficulties[] = {"easy", "medium", "hard"};

// Every shipped contract's marks on easy, medium and hard, by job number, as the game's own mission
// loading reads them: the shipped scripts compiled in the embedded interpreter as the game compiles
// them at start-up, and the records the mission manager lists.
void ReadShippedMarks(std::map<int, std::array<FailMarks, 3>>& marks)
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    qw::DiagnosticsCapture capture;
    {
        bftest::ScriptSession session;
        game::MissionManager missions;
        contenttest::StartShippedScripts(dir, session);
        for (const game::MissionDetail& d : missions.EnumAvailable())
            if (d.missionNumber > 0)
                marks[d.missionNumber] = {FailMarks{d.easy_speedfail, d.easy_safetyfail, d.easy_accuracyfail},
                                          FailMarks{d.med_speedfail, d.med_safetyfail, d.med_accuracyfail},
                                          FailMarks{d.hard_speedfail, d.hard_safetyfail, d.hard_accuracyfail}};
        EXPECT_EQ(session.AllErrors(), "");
    }
    delete qwSingleton<qwFileManager>::GetInstance();
}

// The job's marks on the difficulty (0 easy, 1 medium, 2 hard); -1 each when no shipped script
// offers the job.
FailMarks MarksOf(int job, int difficulty)
{
    static std::map<int, std::array<FailMarks, 3>> marks;
    static bool read = false;
    if (!read) {
        read = true;
        ReadShippedMarks(marks);
    }
    const auto found = marks.find(job);
    return found == marks.end() ? FailMarks{} : found->second[static_cast<std::size_t>(difficulty)];
}

// The steps after the job: the career status once more (with the next job's box, if any), then the
// way out.
std::string End(int nextJob)
{
    std::string steps = "mark end\n"
                        "wait_window \"Career Status Window\" 60\n"
                        "log_text \"Career Status Window\" money\n";
    if (nextJob > 0)
        steps += "log_text \"Career Status Window\" \"job " + std::to_string(nextJob) + "\"\n";
    return steps + "click \"Main Window\" \"quit button\"\n";
}

struct JobGame
{
    std::unique_ptr<EndToEndRun> run;
    bool exited = false;
    bool passed = false; // on the thumbs-up page, and the game left cleanly
};

// The game of the job at index, played once the jobs before it were (a test of a later job plays
// the earlier ones first); a job whose earlier job was not passed is not played.
JobGame& Played(std::size_t index)
{
    static std::map<std::size_t, JobGame> games;
    if (const auto found = games.find(index); found != games.end())
        return found->second;
    std::filesystem::path players;
    if (index > 0) {
        const JobGame& before = Played(index - 1);
        if (!before.passed)
            return games[index];
        players = before.run->Artefacts() / "Users.xml";
    }
    const Job& job = kCareer[index];
    std::string steps = StartSteps() + "click \"Main Window\" \"career button\"\n"
                                       "wait_window \"Choose Player Window\"\n";
    if (index == 0)
        steps += "click \"Choose Player Window\" \"new player button\"\n"
                 "wait_window \"Player Popup\"\n"
                 "type Walker\n"
                 "click \"Player Popup\" \"ok button\"\n"
                 "wait_hidden \"Player Popup\"\n";
    steps += "click \"Choose Player Window\" \"continue button\"\n" + PlayCareerJob(job) +
             End(index + 1 < kJobs ? kCareer[index + 1].number : 0);

    // One play: the same steps play the same game in every run, so a play that went astray would
    // only go astray again.
    JobGame& game = games[index];
    game.run = std::make_unique<EndToEndRun>(std::string("WalkThroughCareer_") + job.steps);
    if (!players.empty()) {
        std::error_code error;
        std::filesystem::copy_file(players, game.run->Game() / "Data/Users.xml",
                                   std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << players << ": " << error.message();
    }
    game.exited = game.run->Run(steps, 600.0);
    game.run->ExpectCleanExit(std::string("career ") + job.steps);
    // The players file the game left stays beside its log for the next job and the checks; the
    // game's copy goes, so the career does not hold ten games' copies at once.
    const bool kept = game.run->KeepAndRelease("Data/Users.xml");
    game.passed =
        kept && game.exited && game.run->ExitCode() == 0 &&
        LoggedTextIn(Part(*game.run, job.steps), "Mission Complete Window", "icon") == "UI/career/thumbs_up.bmp";
    return game;
}

// The career status' money as the job's contract came up, and as it came back after the job.
int MoneyBefore(const EndToEndRun& run, const Job& job)
{
    return Money(LoggedTextIn(Part(run, std::string(job.steps) + "_contract"), "Career Status Window", "money"));
}

int MoneyAfter(const EndToEndRun& run)
{
    return Money(LoggedTextIn(Part(run, "end"), "Career Status Window", "money"));
}

class CareerInOrder : public ::testing::TestWithParam<std::size_t>
{
};

// The job, offered by the career status as the next one (its box checked and enabled), played to
// the thumbs-up page, whose money is added to what the player had; the players file it starts on
// is the one the job before left, so it opens with that job's money.
TEST_P(CareerInOrder, IsPassedByTheControlsAndPaid)
{
    const std::size_t i = GetParam();
    const Job& job = kCareer[i];
    const JobGame& game = Played(i);
    ASSERT_TRUE(game.run) << "the job before was not passed";
    ASSERT_TRUE(game.exited) << "still running, killed";
    const EndToEndRun& run = *game.run;
    const std::string part = ExpectCareerJobPassed(run, job);
    ASSERT_FALSE(part.empty());
    const int earned = Money(LoggedTextIn(part, "Mission Complete Window", "money"));
    ASSERT_GT(earned, -999999) << part;
    EXPECT_EQ(MoneyAfter(run), MoneyBefore(run, job) + earned);
    if (i == 0)
        EXPECT_EQ(MoneyBefore(run, job), kStartingMoney);
    else
        EXPECT_EQ(MoneyBefore(run, job), MoneyAfter(*Played(i - 1).run)) << "the players file the job before left";
}

INSTANTIATE_TEST_SUITE_P(Shipped, CareerInOrder, ::testing::Range<std::size_t>(0, kJobs),
                         [](const auto& info) { return std::string(kCareer[info.param].steps); });

// After each job but the last the career status opens the next one; after the last the players
// file holds the one player with every job passed and the money the career status showed.
TEST(CareerInOrderEnd, OpensEachNextJobAndLeavesTheJobsAndMoneyInThePlayersFile)
{
    for (std::size_t i = 0; i + 1 < kJobs; ++i) {
        const JobGame& game = Played(i);
        ASSERT_TRUE(game.passed) << kCareer[i].steps;
        const std::string next = "job " + std::to_string(kCareer[i + 1].number);
        const std::string box = LoggedTextIn(Part(*game.run, "end"), "Career Status Window", next);
        EXPECT_NE(box.find("enabled"), std::string::npos) << next << ": " << box;
        EXPECT_EQ(box.find("disabled"), std::string::npos) << next << ": " << box;
    }
    const JobGame& last = Played(kJobs - 1);
    ASSERT_TRUE(last.passed);
    UserManager manager;
    ASSERT_TRUE(manager.ReadFile((last.run->Artefacts() / "Users.xml").string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& walker = *manager.GetUsers().begin()->second;
    EXPECT_EQ(walker.GetName(), "Walker");
    EXPECT_EQ(walker.GetPassedCount(), static_cast<int>(kJobs));
    for (const Job& job : kCareer)
        EXPECT_TRUE(walker.GetScores().count(job.number) && walker.GetScores().at(job.number).passed) << job.number;
    EXPECT_EQ(walker.GetMoney(), MoneyAfter(*last.run));
    // The contracts paid more than their leases.
    EXPECT_GT(walker.GetMoney(), kStartingMoney);
}

// Job 9 offers the loader's tools; switched back to the dump truck, the tool label is the truck's:
// none.
TEST(CareerInOrderEnd, TheToolLabelFollowsTheMachineBackToTheTruck)
{
    constexpr std::size_t kJob9 = 8;
    const JobGame& game = Played(kJob9);
    ASSERT_TRUE(game.run) << "the job before was not passed";
    bool logged = false;
    const std::string label = LoggedTextIn(Part(*game.run, kCareer[kJob9].steps), "Game Window", "tool text", &logged);
    EXPECT_TRUE(logged);
    EXPECT_EQ(label, "");
}

// The first job's yard, where its second objective sends the truck, is in sight on the first frame
// of play: the near side of the ring of striped boards that marks it falls inside the picture,
// above the truck, and the picture shows the boards' yellow and black stripes there.
TEST(CareerInOrderEnd, TheFirstJobsYardIsInViewOnItsFirstFrameOfPlay)
{
    const JobGame& game = Played(0);
    ASSERT_TRUE(game.exited) << "still running, killed";
    const EndToEndRun& run = *game.run;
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

// The scores of the job at index as the players file its passed game left keeps them.
void ReadKeptScore(std::size_t index, User::MissionScore& score)
{
    const Job& job = kCareer[index];
    const JobGame& game = Played(index);
    ASSERT_TRUE(game.passed) << job.steps;
    UserManager manager;
    ASSERT_TRUE(manager.ReadFile((game.run->Artefacts() / "Users.xml").string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& walker = *manager.GetUsers().begin()->second;
    ASSERT_TRUE(walker.GetScores().count(job.number)) << job.number;
    score = walker.GetScores().at(job.number);
}

class CareerDemolition : public ::testing::TestWithParam<std::size_t>
{
};

// The demolition jobs played bring down every piece of the west building with the ball alone, and
// each lands in the building's zone: the players file keeps each job's scores. The floor slab
// never breaks yet counts among the 22 pieces aimed at (19 brick panels, two end walls and the
// floor), so a clean demolition scores 21 in 22.
TEST_P(CareerDemolition, IsCleanAndSafe)
{
    const Job& job = kCareer[GetParam()];
    User::MissionScore score;
    ASSERT_NO_FATAL_FAILURE(ReadKeptScore(GetParam(), score));
    EXPECT_TRUE(score.passed) << job.number;
    EXPECT_NEAR(score.accuracy, 100.0f * 21.0f / 22.0f, 0.01f) << job.number;
    EXPECT_NEAR(score.safety, 100.0f, 0.01f) << job.number;
}

// Jobs 6 and 8.
INSTANTIATE_TEST_SUITE_P(Shipped, CareerDemolition, ::testing::Values<std::size_t>(5, 7),
                         [](const auto& info) { return std::string(kCareer[info.param].steps); });

class CareerScores : public ::testing::TestWithParam<std::size_t>
{
};

// Each job played as its instructions say scores, on speed, safety and accuracy, at least what every
// difficulty asks: the players file keeps the three scores, and they clear the fail marks of easy,
// medium and hard alike (the scores do not depend on the difficulty, only the marks do).
TEST_P(CareerScores, ClearTheFailMarksOfEveryDifficulty)
{
    const Job& job = kCareer[GetParam()];
    User::MissionScore score;
    ASSERT_NO_FATAL_FAILURE(ReadKeptScore(GetParam(), score));
    RecordProperty("speed", std::to_string(score.speed));
    RecordProperty("safety", std::to_string(score.safety));
    RecordProperty("accuracy", std::to_string(score.accuracy));
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        const FailMarks marks = MarksOf(job.number, difficulty);
        const std::string where = std::string(job.steps) + " on " + kDifficulties[difficulty];
        // Every contract has a mark to clear in each measure.
        ASSERT_GT(std::min({marks.speed, marks.safety, marks.accuracy}), 0) << where << ": no shipped marks";
        EXPECT_GE(score.speed, marks.speed) << where;
        EXPECT_GE(score.safety, marks.safety) << where;
        EXPECT_GE(score.accuracy, marks.accuracy) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, CareerScores, ::testing::Range<std::size_t>(0, kJobs),
                         [](const auto& info) { return std::string(kCareer[info.param].steps); });

// Job 5's skid, let down into the marked area on the hook, is not yet set down: its objective is
// still open while the crane holds it there, and done once the hook has let it go.
TEST(CareerInOrderEnd, TheFifthJobsSkidCountsOnlyOnceTheHookLetsItGo)
{
    const JobGame& game = Played(4);
    ASSERT_TRUE(game.exited) << "still running, killed";
    const std::string part = Part(*game.run, "job05");
    // The last state logged, as the skid hangs in the area (the first is the crane's as it is chosen).
    const std::size_t state = part.rfind("Autopilot: state:");
    ASSERT_NE(state, std::string::npos) << part;
    const std::string line = part.substr(state, part.find('\n', state) - state);
    auto value = [&line](const std::string& name) {
        double v = -1000.0;
        return StateMeasure(line, name, v) ? v : -1000.0;
    };
    EXPECT_EQ(value("hook"), 1.0) << line;
    // Over the marked area, 10 m square around (80, 100).
    EXPECT_NEAR(value("tool_x"), 80.0, 5.0) << line;
    EXPECT_NEAR(value("tool_z"), 100.0, 5.0) << line;
    const std::size_t done = part.find("Autopilot: objective 0 done");
    ASSERT_NE(done, std::string::npos) << part;
    EXPECT_GT(done, state) << "the skid counted while it hung from the hook\n" << part;
}

} // namespace
} // namespace bftest

// The mission manager with script missions: the missions on offer, starting a job, the intro, the
// pause, the supervisor's voice-overs and the end of a job.

#include "tests/game/missions/MissionFixture.h"

#include "services/base/qwRandom.h"

#include <chrono>
#include <functional>

using game::MissionDetail;
using game::MissionManager;
using game::User;

namespace bftest {
namespace {

// A mission script registered with the shipped registry: the detail and a build function that
// makes a level current and sets a Counting mission (unless told otherwise).
std::string RegisterMission(int id, int number, const std::string& build)
{
    return "d = plus.MissionDetail()\n"
           "d.id = " +
           std::to_string(id) + "\nd.missionNumber = " + std::to_string(number) +
           "\n"
           "def build" +
           std::to_string(id) + "():\n" + build + "Missions.register(d, build" + std::to_string(id) + ")\n";
}

const char* const kBuildsAJob = "    global lvl, m\n"
                                "    lvl = plus.Level()\n"
                                "    plus.setLevel(lvl, 1)\n"
                                "    m = Counting('job')\n"
                                "    plus.setMission(m)\n"
                                "    return m\n";

TEST_F(MissionTest, TheMissionsOnOfferAreFoundByTheirPlaceInTheCareer)
{
    ASSERT_TRUE(Run(RegisterMission(10, 3, kBuildsAJob))) << Errors();
    EXPECT_TRUE(missions->IsAvailable(3));
    EXPECT_FALSE(missions->IsAvailable(10));
    ASSERT_EQ(missions->GetAvailable().size(), 1u);
    EXPECT_EQ(missions->GetAvailable()[0].id, 10);

    MissionDetail fresh;
    EXPECT_EQ(fresh.missionNumber, -1);
    EXPECT_EQ(fresh.id, -1);
    EXPECT_EQ(fresh.training, -1);
    EXPECT_EQ(fresh.pay, 0);
    EXPECT_TRUE(Eval("plus.MissionDetail().id == -1 and plus.MissionDetail().name == ''").cast<bool>());
}

TEST_F(MissionTest, CreatingAJobTakesItsContractAndClearsTheMistakes)
{
    ASSERT_TRUE(Run(RegisterMission(10, 3, kBuildsAJob))) << Errors();
    MissionDetail detail;
    detail.id = 10;
    detail.pay = 1500;
    missions->ScrewUp();
    ASSERT_TRUE(missions->CreateMission(detail)) << Errors();
    EXPECT_NE(missions->GetMission(), nullptr);
    EXPECT_EQ(missions->GetCurrentDetail().pay, 1500);
    EXPECT_EQ(display.Count("SetMissionDetail 10"), 1);
    EXPECT_EQ(missions->Supervisor().GetMistakes(), 0);
    missions->ScrewUp();
    ASSERT_TRUE(missions->CreateMission(detail)) << Errors();
    EXPECT_EQ(missions->Supervisor().GetMistakes(), 0);
}

struct BrokenJob
{
    const char* name;
    const char* build;
    const char* error; // what the report of the script's error says; null when nothing raised
};

class ABrokenJob : public MissionTest, public ::testing::WithParamInterface<BrokenJob>
{
};

TEST_P(ABrokenJob, LeavesNothingRunning)
{
    ASSERT_TRUE(Run(RegisterMission(4, 4, GetParam().build))) << Errors();
    MissionDetail detail;
    detail.id = 4;
    EXPECT_FALSE(missions->CreateMission(detail));
    EXPECT_EQ(missions->GetMission(), nullptr);
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    EXPECT_EQ(display.Count("SetMissionDetail 4"), 0);
    if (GetParam().error) {
        EXPECT_NE(Errors().find(GetParam().error), std::string::npos) << Errors();
    }
    // What the build made is let go with it: nothing of it ticks.
    missions->Update(1.0f);
    EXPECT_EQ(Ticks(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Missions, ABrokenJob,
    ::testing::Values(BrokenJob{"NoLevel", "    global m\n    m = Counting()\n    plus.setMission(m)\n", nullptr},
                      BrokenJob{"NoMission", "    global lvl\n    lvl = plus.Level()\n    plus.setLevel(lvl, 1)\n",
                                nullptr},
                      BrokenJob{"Raises", "    raise RuntimeError('broken')\n", "RuntimeError: broken"},
                      // Its level and mission set, the job's own start fails: a half-made job.
                      BrokenJob{"RaisesAfterSetMission",
                                "    global lvl, m\n"
                                "    lvl = plus.Level()\n"
                                "    plus.setLevel(lvl, 1)\n"
                                "    m = Counting('job')\n"
                                "    plus.setMission(m)\n"
                                "    raise RuntimeError('no objectives')\n",
                                "RuntimeError: no objectives"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionTest, TheIntroStartsPausedAndEndsWithGetToWork)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    StartMission("intros = []\nCounting.DoIntro = lambda self, start: intros.append(start)\n");
    missions->StartIntro();
    EXPECT_EQ(Eval("intros").cast<std::vector<int>>(), std::vector<int>{1});
    EXPECT_EQ(display.log, (std::vector<std::string>{"SetIntroPlaying 1", "SetPaused 1 0"}));
    // Ticks run during the intro.
    missions->Update(0.3f);
    EXPECT_EQ(Ticks(), 1);

    display.log.clear();
    ASSERT_TRUE(Run("plus.introComplete()\n")) << Errors();
    EXPECT_EQ(display.log,
              (std::vector<std::string>{"SetIntroPlaying 0", "SetupVehicleCamera", "ShowMessage 1 Get to work!"}));

    // Outside the career there is no message: the display's clocks start without it.
    levels->SetGameMode(MissionManager::kTrainingMode);
    display.log.clear();
    missions->IntroComplete();
    EXPECT_EQ(display.log, (std::vector<std::string>{"SetIntroPlaying 0", "SetupVehicleCamera", "SetPaused 0 1"}));
}

TEST_F(MissionTest, AnIntroThatRaisesIsEndedAtTheNextUpdate)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    StartMission("def broken(self, start):\n    raise ValueError('no intro')\nCounting.DoIntro = broken\n");
    missions->StartIntro();
    EXPECT_NE(Errors().find("no intro"), std::string::npos);
    EXPECT_EQ(display.Count("SetIntroPlaying 0"), 0);
    missions->Update(0.01f);
    EXPECT_EQ(display.Count("SetIntroPlaying 0"), 1);
    EXPECT_EQ(display.Count("ShowMessage 1 Get to work!"), 1);
    missions->Update(0.01f);
    EXPECT_EQ(display.Count("SetIntroPlaying 0"), 1);
}

// A callback that raises is reported with its traceback the first time in a job; its repeats are
// counted in one line when the job is let go, and the game goes on calling it.
struct BrokenCallback
{
    const char* method;
    std::function<void(MissionManager&)> call; // calls the callback once
};

class ABrokenCallback : public MissionTest, public ::testing::WithParamInterface<BrokenCallback>
{
};

TEST_P(ABrokenCallback, ShowsItsTracebackOnceAndCountsTheRepeatsAtTheJobsEnd)
{
    const BrokenCallback& c = GetParam();
    StartMission(std::string("calls = []\n"
                             "def bad(self, *a):\n"
                             "    calls.append(1)\n"
                             "    raise KeyError('oops')\n"
                             "Counting.") +
                 c.method + " = bad\n");
    for (int i = 0; i < 4; ++i)
        c.call(*missions);
    EXPECT_EQ(Eval("len(calls)").cast<int>(), 4);
    int tracebacks = 0;
    for (const std::string& error : scripts->errors)
        tracebacks += error.find("Traceback") != std::string::npos;
    EXPECT_EQ(tracebacks, 1) << Errors();
    EXPECT_NE(Errors().find("KeyError: 'oops'"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(std::string("MissionWrap::") + c.method), std::string::npos) << Errors();

    scripts->errors.clear();
    missions->ReleaseMission();
    ASSERT_EQ(scripts->errors.size(), 1u) << Errors();
    EXPECT_NE(scripts->errors[0].find(std::string("Mission.") + c.method + " raised 3 more times"), std::string::npos)
        << Errors();

    // The next job shows its own first error again.
    scripts->errors.clear();
    StartMission();
    c.call(*missions);
    EXPECT_NE(Errors().find("Traceback"), std::string::npos) << Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Missions, ABrokenCallback,
    ::testing::Values(BrokenCallback{"Tick", [](MissionManager& m) { m.Update(0.3f); }},
                      BrokenCallback{
                          "ZoneEvent",
                          [](MissionManager& m) { m.DispatchZoneEvent(m.GetMission()->GetSerial(), nullptr, 1, 1); }},
                      BrokenCallback{"DoIntro", [](MissionManager& m) { m.StartIntro(); }},
                      BrokenCallback{"SwitchedVehicles", [](MissionManager& m) { m.SwitchedVehicles(1); }},
                      BrokenCallback{"SwitchedTools", [](MissionManager& m) { m.SwitchedTools(2); }}),
    [](const auto& info) { return std::string(info.param.method); });

TEST_F(MissionTest, PausingStopsTheWorldAndTheClockWhereItIs)
{
    StartMission();
    missions->Update(0.2f);
    missions->SetPaused(true);
    EXPECT_TRUE(missions->IsPaused());
    EXPECT_FALSE(physics->IsEnabled());
    EXPECT_EQ(display.Count("SetPaused 1 1"), 1);
    missions->Update(1.0f);
    EXPECT_EQ(Ticks(), 0);
    missions->SetPaused(false);
    EXPECT_TRUE(physics->IsEnabled());
    missions->Update(0.1f); // 0.2 + 0.1 is past the interval
    EXPECT_EQ(Ticks(), 1);
}

TEST_F(MissionTest, TheSupervisorSpeaksAtTheFirstFourthSeventhAndTenthMistake)
{
    std::vector<std::string> expected;
    SeedRandom(77);
    const char* tables[] = {"Screwup1", "Screwup4", "Screwup7", "Screwup10"};
    const int sizes[] = {11, 9, 7, 6};
    for (int mistake = 1; mistake <= 11; ++mistake)
        if (mistake % 3 == 1 && mistake <= 10) {
            const int t = mistake / 3;
            expected.push_back(std::string("sound Sounds/Voiceovers/SupervisorComments/") + tables[t] + "/" +
                               tables[t] + "-" + std::to_string(RandomInt(sizes[t]) + 1) + ".wav 0");
        }
    SeedRandom(77);
    for (int mistake = 1; mistake <= 11; ++mistake)
        missions->ScrewUp();
    EXPECT_EQ(recorder.Lines("sound"), expected);

    // Praise also plays with no mission running.
    SeedRandom(5);
    const int n = RandomInt(11) + 1;
    SeedRandom(5);
    recorder.log.clear();
    ASSERT_EQ(missions->GetMission(), nullptr);
    ASSERT_TRUE(Run("plus.objectiveComplete(0, 1)\n"));
    EXPECT_EQ(recorder.Lines("sound"),
              std::vector<std::string>{"sound Sounds/Voiceovers/SupervisorComments/Praise1/Praise1-" +
                                       std::to_string(n) + ".wav 0"});
}

// A felled tree reaches the manager through the world's environment; a manager that goes takes
// back only its own place there, so the one that replaced it still hears the world, and with none
// left the report goes nowhere rather than to a manager gone.
TEST_F(MissionTest, TheWorldReportsMistakesToTheLivingManager)
{
    WorldEnvironment::Get().Mission().ScrewUp();
    EXPECT_EQ(missions->Supervisor().GetMistakes(), 1);

    auto older = std::move(missions);
    missions = std::make_unique<MissionManager>();
    older.reset();
    WorldEnvironment::Get().Mission().ScrewUp();
    EXPECT_EQ(missions->Supervisor().GetMistakes(), 1);

    missions.reset();
    WorldEnvironment::Get().Mission().ScrewUp();
    EXPECT_EQ(recorder.Count("mission screw up"), 0);
}

TEST_F(MissionTest, AJobEndsOnceAndIsRecordedForThePlayer)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    MakeLevelCurrent();
    auto player = std::make_shared<User>(1, "Pat");
    users->AddUser(player);
    users->SelectUser(1);
    StartMission("m.missionID = 6\n");
    display.clock = 100.0f;
    missions->MissionComplete(true);
    missions->MissionComplete(false);
    ASSERT_EQ(page.shown.size(), 1u);
    const auto& shown = page.shown[0];
    EXPECT_TRUE(shown.record.passed);
    EXPECT_EQ(shown.record.id, 6);
    EXPECT_EQ(shown.comments.rfind(MissionManager::kCommentsHeader, 0), 0u);
    EXPECT_TRUE(player->HasPassed(6));

    // A new mission can end again; without one nothing is recorded.
    ASSERT_TRUE(Run("plus.setMission(Counting())\n"));
    missions->ReleaseMission();
    missions->MissionComplete(true);
    ASSERT_EQ(page.shown.size(), 2u);
    EXPECT_EQ(page.shown[1].record, User::MissionScore{});
    EXPECT_EQ(player->GetScores().size(), 1u);
}

// A failed job's page names the objectives only when one was missed: the radio-in a job ends
// with may stay open, the others may not.
struct FailedJobCase
{
    const char* name;
    int radioIn;
    const char* done; // the objectives closed before the job failed
    bool objectivesLine;
};

class FailedJobPage : public MissionTest, public ::testing::WithParamInterface<FailedJobCase>
{
};

TEST_P(FailedJobPage, NamesTheObjectivesOnlyWhenOneWasMissed)
{
    const FailedJobCase& c = GetParam();
    levels->SetGameMode(MissionManager::kCareerMode);
    MakeLevelCurrent();
    StartMission("m.missionEndsWithRadioIn = " + std::to_string(c.radioIn) + "\n");
    ASSERT_TRUE(Run(std::string("plus.setObjectives(['dig', 'haul', 'radio in'])\n"
                                "for i in ") +
                    c.done + ":\n    plus.objectiveComplete(i, 1)\n"))
        << Errors();
    ASSERT_TRUE(page.shown.empty()) << "the objectives alone ended the job";
    missions->MissionComplete(false);
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_FALSE(page.shown[0].record.passed);
    const bool named =
        page.shown[0].comments.find("You did not successfully complete all of the objectives for this job.") !=
        std::string::npos;
    EXPECT_EQ(named, c.objectivesLine) << page.shown[0].comments;
}

INSTANTIATE_TEST_SUITE_P(Missions, FailedJobPage,
                         ::testing::Values(FailedJobCase{"NoneDone", 1, "[]", true},
                                           FailedJobCase{"OneMissed", 1, "[0]", true},
                                           FailedJobCase{"AllButTheRadioIn", 1, "[0, 1]", false},
                                           FailedJobCase{"OneMissedWithoutRadioIn", 0, "[0, 1]", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The script's failure reaches the page as such, not as a job left or run out of time.
TEST_F(MissionTest, AScriptsFailureSaysSoOnThePage)
{
    levels->SetGameMode(MissionManager::kCareerMode);
    MakeLevelCurrent();
    StartMission("");
    ASSERT_TRUE(Run("plus.failMission()\n")) << Errors();
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_FALSE(page.shown[0].record.passed);
    EXPECT_NE(page.shown[0].comments.find("The job was failed: something went wrong on the jobsite."),
              std::string::npos)
        << page.shown[0].comments;
}

TEST_F(MissionTest, TrainingIsNeverScored)
{
    levels->SetGameMode(MissionManager::kTrainingMode);
    auto player = std::make_shared<User>(1, "Pat");
    users->AddUser(player);
    users->SelectUser(1);
    StartMission();
    ASSERT_TRUE(Run("plus.setObjectives(['only'])\nplus.objectiveComplete(0, 1)\n")) << Errors();
    EXPECT_TRUE(page.shown.empty());
    EXPECT_TRUE(player->GetScores().empty());
    EXPECT_EQ(display.Count("ArmEndCountdown 0"), 1);
}

// A mission whose script call never returns is stopped after the scripts' budget: nothing of its
// script runs again, the job fails (the failure page in the career, the end of the display in
// training) and the player is told why.
struct StoppedJob
{
    const char* name;
    int mode;
    const char* method; // the override that loops
    bool resultPage;    // the career's failure page shows
};

void PrintTo(const StoppedJob& s, std::ostream* out)
{
    *out << s.name;
}

class StoppedJobs : public MissionTest, public ::testing::WithParamInterface<StoppedJob>
{
};

TEST_P(StoppedJobs, EndTheJobAsAFailureAndCallTheScriptNoMore)
{
    const StoppedJob& c = GetParam();
    scripts->engine->SetCallBudget(std::chrono::milliseconds(200));
    levels->SetGameMode(c.mode);
    MakeLevelCurrent();
    auto player = std::make_shared<User>(1, "Pat");
    users->AddUser(player);
    users->SelectUser(1);
    StartMission("def runaway(self, *a):\n    calls.append(1)\n    while True:\n        pass\n"
                 "calls = []\nCounting." +
                 std::string(c.method) + " = runaway\nplus.setObjectives(['only'])\n");
    if (std::string(c.method) == "SwitchedVehicles")
        missions->SwitchedVehicles(1);
    missions->Update(0.3f);
    missions->Update(0.3f);
    missions->SwitchedVehicles(2);
    missions->SwitchedTools(2);
    missions->Update(0.3f);

    EXPECT_EQ(Eval("len(calls)").cast<int>(), 1) << "the stopped script was called again";
    ASSERT_NE(missions->GetMission(), nullptr);
    EXPECT_TRUE(missions->GetMission()->IsStopped());
    EXPECT_TRUE(missions->HasEnded());
    EXPECT_NE(Errors().find("the script call Mission." + std::string(c.method) +
                            " was stopped in <string>, function runaway"),
              std::string::npos)
        << Errors();
    if (c.resultPage) {
        ASSERT_EQ(page.shown.size(), 1u);
        EXPECT_FALSE(page.shown[0].record.passed);
    } else {
        EXPECT_TRUE(page.shown.empty());
        EXPECT_EQ(display.Count("ArmEndCountdown 0"), 1);
    }
    EXPECT_TRUE(player->GetScores().empty());
}

StoppedJob StoppedJobCases[] = {
    {"CareerTick", MissionManager::kCareerMode, "Tick", true},
    {"TrainingTick", MissionManager::kTrainingMode, "Tick", false},
    {"CareerSwitchedVehicles", MissionManager::kCareerMode, "SwitchedVehicles", true},
};

INSTANTIATE_TEST_SUITE_P(Runaways, StoppedJobs, ::testing::ValuesIn(StoppedJobCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest

// The career from the player page to a running job and back: a script mission that builds a
// jobsite, the contract's Begin handing the display to the level manager and starting the intro,
// the job scored for the player, and the career status shown again with the new money and the
// next job, once with a recording display and once on the real display and result page, whose
// Continue leads back and writes the players file; and a mission script that fails, which brings
// the player back to the contract.

#include "game/base/GameEnvironment.h"
#include "game/career/CareerStatusWindow.h"
#include "game/career/ChoosePlayerWindow.h"
#include "game/career/ContractWindow.h"
#include "game/career/PlayerPopup.h"
#include "game/display/DisplayScreens.h"
#include "game/display/GameWindow.h"
#include "game/display/MissionCompleteWindow.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiListBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "tests/game/career/CareerFixture.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tools/content/ContentHud.h"

#include <filesystem>

using game::MissionDetail;
using game::MissionManager;

namespace careertest {
namespace {

// "Game Window": a plain page that records what the missions and the job start ask of it.
class FixtureDisplay : public guiWindow, public bftest::RecordingDisplay
{
public:
    FixtureDisplay() : guiWindow(game::kGameWindowName, guiCoord(0, 0), guiCoord(100, 100), 9) {}
};

class CareerLoop : public ScriptedCareerTest
{
protected:
    void SetUp() override
    {
        ScriptedCareerTest::SetUp();
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        game::RegisterScreen(game::kGameWindowName, [] { return new FixtureDisplay(); });
        game::SetShowGameDisplay([this](guiWindow& display, bool show) {
            shows.push_back(display.GetName() + (show ? " true" : " false"));
        });
        missions->Pages().SetResultPage(&result);
        levels.SetGameMode(MissionManager::kCareerMode);
        ASSERT_TRUE(scripts->Run("import Missions\n"
                                 "class Job(plus.Mission):\n"
                                 "    def __init__(self):\n"
                                 "        plus.Mission.__init__(self)\n"
                                 "        self.missionID = 1\n"
                                 "def build():\n"
                                 "    global lvl, m\n"
                                 "    lvl = plus.Level()\n"
                                 "    plus.setLevel(lvl, 1)\n"
                                 "    m = Job()\n"
                                 "    plus.setMission(m)\n"
                                 "    plus.setObjectives(['Dig the trench', 'Fill it again'])\n"
                                 "    return m\n"
                                 "def broken():\n"
                                 "    raise RuntimeError('no jobsite')\n"
                                 "d = plus.MissionDetail()\n"
                                 "d.id = 1\n"
                                 "d.missionNumber = 1\n"
                                 "d.name = 'Trench'\n"
                                 "d.pay = 1500\n"
                                 "d.equipcost = 400\n"
                                 "d.med_default = 60\n"
                                 "d.med_bonus = 80\n"
                                 "d.perfectspeed = 120\n"
                                 "d.worstspeed = 600\n"
                                 "Missions.register(d, build)\n"
                                 "e = plus.MissionDetail()\n"
                                 "e.id = 2\n"
                                 "e.missionNumber = 2\n"
                                 "Missions.register(e, broken)\n"
                                 "def halfBuilt():\n"
                                 "    build()\n"
                                 "    raise RuntimeError('the machine is missing')\n"
                                 "f = plus.MissionDetail()\n"
                                 "f.id = 3\n"
                                 "f.missionNumber = 3\n"
                                 "Missions.register(f, halfBuilt)\n"))
            << scripts->AllErrors();
        Gui().SetModalFrame([this] { return ModalFrame(); });
    }
    void TearDown() override
    {
        game::SetShowGameDisplay(nullptr);
        missions->ReleaseMission();
        game::SetGameDisplay(&levels, nullptr);
        levels.Reset();
        ScriptedCareerTest::TearDown();
        meshes->Clear();
        meshes.reset();
        physics.reset();
    }
    template <class T> T* Page(const char* name) { return dynamic_cast<T*>(game::FindOrCreateScreen(name)); }
    // Shows a page through the main menu and lets the door run.
    void Switch(guiWindow* page)
    {
        main->ShowPage(page, false);
        Run(1.5f);
        ASSERT_EQ(main->GetPage(), page);
    }

    // A new player "Tester" made on the player page, Continue to the career status with job 1
    // selected, and Continue to its contract.
    void OpenContractForNewPlayer(game::CareerStatusWindow*& status, game::ContractWindow*& contract)
    {
        auto* players = Page<game::ChoosePlayerWindow>(game::ChoosePlayerWindow::kName);
        ASSERT_NE(players, nullptr);
        Switch(players);
        steps.emplace_back([this] {
            auto* popup = dynamic_cast<game::PlayerPopup*>(Gui().GetModalWindow());
            ASSERT_NE(popup, nullptr);
            popup->GetNameBox()->SetText("Tester");
            guiButton* ok = nullptr;
            ASSERT_TRUE(popup->GetChild("ok button", ok));
            InjectClick(ok);
        });
        ClickButton(players, "new player button");
        ASSERT_EQ(players->GetPlayerList()->GetSelectedText(), "Tester");
        ClickButton(players, "continue button");
        Run(1.5f);
        status = dynamic_cast<game::CareerStatusWindow*>(Gui().FindWindow(game::kCareerStatusName));
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(main->GetPage(), status);
        ASSERT_NE(users->GetCurrentUser(), nullptr);
        EXPECT_EQ(users->GetCurrentUser()->GetName(), "Tester");
        EXPECT_EQ(status->GetSelectedJob().name, "Trench");

        ClickButton(status, "continue button");
        Run(1.5f);
        contract = dynamic_cast<game::ContractWindow*>(Gui().FindWindow(game::kContractName));
        ASSERT_NE(contract, nullptr);
        ASSERT_EQ(main->GetPage(), contract);
        Run(0.25f);
    }
    // The career status page shows the money and the next job after a passed job 1.
    void ExpectNextJob(game::CareerStatusWindow* status, int money)
    {
        guiTextBox* moneyText = nullptr;
        ASSERT_TRUE(status->GetChild("money", moneyText));
        EXPECT_EQ(moneyText->GetText(), "$ " + std::to_string(1000 + money));
        EXPECT_EQ(status->GetJob(1)->GetStateImage(0)._ForeColor, game::CareerStatusWindow::kPassedTint[0]);
        EXPECT_NE(status->GetJob(2)->GetState(), guiButton::kDisabled);
        guiOptionGroup* jobs = nullptr;
        ASSERT_TRUE(status->GetChild("jobs optiongroup", jobs));
        EXPECT_EQ(jobs->GetSelection(), "job 2");
        EXPECT_EQ(status->GetSelectedJob().id, 2);
    }

    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    bftest::RecordingResultPage result;
    std::vector<std::string> shows;
};

TEST_F(CareerLoop, ANewPlayersFirstJobRunsAndTheStatusShowsItsPay)
{
    game::CareerStatusWindow* status = nullptr;
    game::ContractWindow* contract = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenContractForNewPlayer(status, contract));
    // The slider starts at the record's 80 and is moved to 90: a bonus of 1500 x 0.2 x 30 / 40.
    EXPECT_EQ(contract->GetDetail().med_bonus, 80);
    contract->BonusChanged(0.75f);
    EXPECT_EQ(missions->GetContractBonus(), 225);

    ClickButton(contract, "begin button");
    auto* display = dynamic_cast<FixtureDisplay*>(Gui().FindWindow(game::kGameWindowName));
    ASSERT_NE(display, nullptr) << scripts->AllErrors();
    EXPECT_FALSE(main->IsVisible());
    EXPECT_FALSE(contract->IsVisible());
    EXPECT_TRUE(display->IsVisible());
    EXPECT_EQ(shows, (std::vector<std::string>{"Game Window true"}));
    EXPECT_EQ(levels.GetGameWindow(), static_cast<IHudWindow*>(display));
    ASSERT_NE(missions->GetMission(), nullptr) << scripts->AllErrors();
    // The job runs with the page's copy of the contract, and the intro has begun.
    EXPECT_EQ(missions->GetCurrentDetail().med_bonus, 90);
    EXPECT_EQ(display->detail.med_bonus, 90);
    EXPECT_EQ(display->Count("SetIntroPlaying 1"), 1);

    // The job is done: scored for the player, then the result page's way back to the status.
    display->clock = 100.0f;
    missions->MissionComplete(true);
    ASSERT_EQ(result.shown.size(), 1u);
    ASSERT_TRUE(result.shown[0].record.passed);
    const int money = result.shown[0].record.money;
    Gui().BlackOut(false);
    Gui().ShowWindow(main);
    Switch(status);
    ExpectNextJob(status, money);
}

// A build that raises, at once or after its level and mission were set (the jobsite and the job
// half made), starts nothing: the player is back on the contract with the message.
class ABrokenMissionScript : public CareerLoop, public ::testing::WithParamInterface<int>
{
};

TEST_P(ABrokenMissionScript, BringsThePlayerBackToTheContract)
{
    AddUser(0, "Tester");
    users->SelectUser(0);
    auto* contract = Page<game::ContractWindow>(game::kContractName);
    ASSERT_NE(contract, nullptr);
    Gui().ShowWindow(main);
    Switch(contract);
    MissionDetail broken;
    broken.id = GetParam();
    broken.missionNumber = GetParam();
    contract->SetDetail(broken);
    scripts->errors.clear();
    AnswerMessage();
    EXPECT_FALSE(contract->Begin());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(game::ContractWindow::kNotStarted), std::string::npos) << messages[0];
    EXPECT_EQ(missions->GetMission(), nullptr);
    EXPECT_TRUE(shows.empty());
    EXPECT_TRUE(main->IsVisible());
    EXPECT_TRUE(contract->IsVisible());
    EXPECT_EQ(main->GetPage(), contract);
    EXPECT_EQ(levels.GetCurrentLevel(), nullptr);
    EXPECT_NE(scripts->AllErrors().find("RuntimeError"), std::string::npos) << scripts->AllErrors();
}

// Job 2 raises at once, job 3 once its level, mission and objectives are set.
INSTANTIATE_TEST_SUITE_P(Career, ABrokenMissionScript, ::testing::Values(2, 3),
                         [](const auto& info) { return info.param == 2 ? "AtOnce" : "AfterSetMission"; });

// The same career on the real display and result page: the job ends once its objectives are done,
// and the result page's Continue brings the player back to the career status.
class CareerLoopOnTheDisplay : public CareerLoop
{
protected:
    void SetUp() override
    {
        CareerLoop::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(content::WriteHudLayouts(dir.Str() + "/UI"));
        // The result page is named from the game folder, "UI/" included.
        qwFileManager::GetInstance()->AddSearchPath(dir.Str());
        std::filesystem::create_directories(dir.Path() / "Data");
        game::RegisterDisplayScreens();
        // As the application shows it.
        game::SetShowGameDisplay([](guiWindow& window, bool show) {
            if (auto* display = dynamic_cast<game::GameWindow*>(&window))
                display->Show(show);
        });
        missions->Pages().SetResultPage(&page);
        game::GameWindowTiming::RefreshAccumulator() = 0.0f;
    }

    game::ResultPage page;
};

TEST_F(CareerLoopOnTheDisplay, TheResultPagesContinueReturnsToTheCareerWithTheNewMoneyAndTheNextJob)
{
    game::CareerStatusWindow* status = nullptr;
    game::ContractWindow* contract = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenContractForNewPlayer(status, contract));
    ClickButton(contract, "begin button");
    game::GameWindow* display = game::GameWindow::Find();
    ASSERT_NE(display, nullptr) << scripts->AllErrors();
    ASSERT_NE(missions->GetMission(), nullptr) << scripts->AllErrors();
    EXPECT_EQ(levels.GetGameWindow(), static_cast<IHudWindow*>(display));
    EXPECT_TRUE(display->IsVisible());
    EXPECT_FALSE(main->IsVisible());
    EXPECT_TRUE(display->IsIntroPlaying());

    // The intro ends, the objectives are done and the mission says so.
    ASSERT_TRUE(scripts->Run("plus.introComplete()\n")) << scripts->AllErrors();
    EXPECT_FALSE(display->IsIntroPlaying());
    Run(0.5f);
    ASSERT_TRUE(scripts->Run("plus.objectiveComplete(0, 1)\n"
                             "plus.objectiveComplete(1, 1)\n"
                             "plus.endMission()\n"))
        << scripts->AllErrors();
    Run(0.25f);
    auto* result = dynamic_cast<game::MissionCompleteWindow*>(Gui().FindWindow(game::MissionCompleteWindow::kName));
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsVisible());
    EXPECT_FALSE(display->IsVisible());
    guiTextBox* moneyText = nullptr;
    ASSERT_TRUE(result->GetChild("money", moneyText));
    ASSERT_EQ(moneyText->GetText().rfind("$ ", 0), 0u) << moneyText->GetText();
    const int money = std::stoi(moneyText->GetText().substr(2));
    EXPECT_GT(money, 0);
    ASSERT_EQ(users->GetCurrentUser()->GetMoney(), 1000 + money);

    // Continue, with the mouse; the page switch fades.
    Gui().BlackOut(false);
    ClickButton(result, "continue button");
    Run(1.5f);
    EXPECT_EQ(main->GetPage(), status);
    EXPECT_TRUE(main->IsVisible());
    EXPECT_TRUE(status->IsVisible());
    EXPECT_FALSE(result->IsVisible());
    EXPECT_FALSE(display->IsVisible());
    EXPECT_EQ(missions->GetMission(), nullptr);
    ExpectNextJob(status, money);

    // The players file holds the player and the job's score.
    const std::string saved = bftest::ReadFileText(dir.Path() / "Data/Users.xml");
    EXPECT_NE(saved.find("<name>Tester</name>"), std::string::npos) << saved;
    const std::size_t score = saved.find("<mission_score>");
    ASSERT_NE(score, std::string::npos) << saved;
    EXPECT_NE(saved.find("<id>1</id>", score), std::string::npos) << saved;
    EXPECT_NE(saved.find("<money>" + std::to_string(money) + "</money>", score), std::string::npos) << saved;
}

} // namespace
} // namespace careertest

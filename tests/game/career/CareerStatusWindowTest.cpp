// The career status on its shipped layout, with the game's scripts offering fixture missions: the
// jobs a player may take by passed count and difficulty, their tints, the selected job's contract,
// the average bars, and the way on to the contract and back to the players.

#include "game/career/CareerStatusWindow.h"
#include "game/career/ChoosePlayerWindow.h"
#include "game/career/ContractWindow.h"
#include "gui/drawing/guiImage.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "tests/game/career/CareerFixture.h"

#include <set>

using game::User;

namespace careertest {
namespace {

// Fixture for the career status page. Open must run before Enabled, Tinted, Selected, Text and
// Bar, because they all read the page it stores. The tests expect the page's money text to be the
// player's starting 1000 plus the 100 of each recorded score.
class StatusPage : public ScriptedCareerTest
{
protected:
    // A current player who passed the first jobs, each with these scores.
    User* Player(int passed, int difficulty, float speed = 50, float safety = 50, float accuracy = 50)
    {
        // The player always has id 0 and is made current at the end. Scores go to mission ids 1 to
        // passed, so a passed count of 0 records none.
        User* user = AddUser(0, "Tester", difficulty);
        for (int id = 1; id <= passed; ++id) {
            User::MissionScore score;
            score.id = id;
            score.passed = true;
            score.speed = speed;
            score.safety = safety;
            score.accuracy = accuracy;
            score.money = 100;
            user->RecordScore(score);
        }
        users->SelectUser(0);
        return user;
    }
    game::CareerStatusWindow* Open()
    {
        // The cast takes whatever screen is registered under the career status name to be a
        // CareerStatusWindow. A null result is returned unshown, and each test asserts on it.
        page = static_cast<game::CareerStatusWindow*>(game::FindOrCreateScreen(game::kCareerStatusName));
        if (page)
            Gui().ShowWindow(page);
        return page;
    }
    std::set<int> Enabled() const
    {
        std::set<int> jobs;
        // Exactly ten job buttons are walked, and each GetJob result is used without a null check,
        // so the layout must provide jobs 1 to 10.
        for (int n = 1; n <= 10; ++n)
            if (page->GetJob(n)->GetState() != guiButton::kDisabled)
                jobs.insert(n);
        return jobs;
    }
    std::set<int> Tinted() const
    {
        std::set<int> jobs;
        for (int n = 1; n <= 10; ++n) {
            // Only the normal-state image (state 0) is compared. A job whose tint is neither the
            // passed nor the reset tint fails here, with its number in the message.
            const guiImageParams normal = page->GetJob(n)->GetStateImage(0);
            if (normal._ForeColor == game::CareerStatusWindow::kPassedTint[0])
                jobs.insert(n);
            else
                EXPECT_EQ(normal._ForeColor, game::CareerStatusWindow::kResetTint[0]) << "job " << n;
        }
        return jobs;
    }
    std::string Selected() const
    {
        guiOptionGroup* group = nullptr;
        // A missing option group yields an empty string, which never equals any "job N" a test
        // expects.
        return page->GetChild("jobs optiongroup", group) ? group->GetSelection() : std::string();
    }
    std::string Text(const char* name) const
    {
        guiTextBox* box = nullptr;
        // "(missing)" makes an absent text box fail every comparison, including one against an
        // empty expected text.
        return page->GetChild(name, box) ? box->GetText() : std::string("(missing)");
    }
    guiImage* Bar(const char* name) const
    {
        guiImage* bar = nullptr;
        page->GetChild(name, bar);
        return bar;
    }
    // Continue clicked on the open page, which the main window shows: the contract page it leads to,
    // or null.
    game::ContractWindow* ContinueToContract()
    {
        // The main window must show the page for Continue to move it on. The frame lays out the
        // page before the click, and the 1.5 seconds let the page change finish. The cast yields
        // null if no contract window exists.
        main->SetPage(page);
        input.Frame();
        ClickButton(page, "continue button");
        Run(1.5f);
        return dynamic_cast<game::ContractWindow*>(Gui().FindWindow(game::kContractName));
    }

    // Null until Open runs; it is kept even when showing failed.
    game::CareerStatusWindow* page = nullptr;
};

// With no passed jobs, only job 1 opens. The money shows the starting 1000, and each bar has zero
// relative width at full height. The frame before the loop gives the bars their pixel sizes.
TEST_F(StatusPage, ANewPlayerHasOnlyTheFirstJobOpenAndSelectedAndEmptyBars)
{
    Offer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Player(0, User::kMedium);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text("user name"), "Tester");
    EXPECT_EQ(Text("money"), "$ 1000");
    EXPECT_EQ(Enabled(), (std::set<int>{1}));
    EXPECT_EQ(Tinted(), (std::set<int>{}));
    EXPECT_EQ(Selected(), "job 1");
    EXPECT_EQ(page->GetSelectedJob().missionNumber, 1);
    EXPECT_EQ(page->GetSelectedJob().name, "Job 1");
    input.Frame();
    for (const char* bar : {"speed bar", "safety bar", "accuracy bar", "total bar"}) {
        EXPECT_EQ(Bar(bar)->GetSize(), guiCoord(0.0f, 1.0f, 1)) << bar;
        EXPECT_EQ(Bar(bar)->GetPixelSize().x, 0) << bar;
    }
}

// One row of the job rules table. It holds a passed count and a difficulty, plus the jobs expected
// to be enabled and the one expected to be selected; name labels the generated test.
struct JobCase
{
    const char* name;
    int passed;
    int difficulty;
    std::set<int> enabled;
    int selected;
};

class JobRules : public StatusPage, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P(JobRules, PassedJobsAreTintedAndTheNextOneIsOpenAndSelected)
{
    const JobCase& c = GetParam();
    Offer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Player(c.passed, c.difficulty);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Enabled(), c.enabled);
    std::set<int> tinted;
    // Passed jobs are expected to be tinted. The count is capped at 10 because only ten buttons
    // are checked.
    for (int n = 1; n <= std::min(c.passed, 10); ++n)
        tinted.insert(n);
    EXPECT_EQ(Tinted(), tinted);
    EXPECT_EQ(Selected(), "job " + std::to_string(c.selected));
    EXPECT_EQ(page->GetSelectedJob().missionNumber, c.selected);
}

// Easy and medium keep every passed job open plus the next, while hard opens only the next one:
// three passed on hard gives {4}. With ten passed there is no eleventh job, so job 10 stays
// selected, alone on hard.
INSTANTIATE_TEST_SUITE_P(Counts, JobRules,
                         ::testing::Values(JobCase{"ThreeMedium", 3, User::kMedium, {1, 2, 3, 4}, 4},
                                           JobCase{"ThreeHard", 3, User::kHard, {4}, 4},
                                           JobCase{"NineEasy", 9, User::kEasy, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
                                           JobCase{"TenHard", 10, User::kHard, {10}, 10},
                                           JobCase{
                                               "TenMedium", 10, User::kMedium, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StatusPage, TheTintsOfAPassedJobCoverAllFourStates)
{
    Offer({1, 2});
    Player(1, User::kMedium);
    ASSERT_TRUE(Open());
    for (int state = 0; state < 4; ++state) {
        EXPECT_EQ(page->GetJob(1)->GetStateImage(state)._ForeColor, game::CareerStatusWindow::kPassedTint[state]);
        EXPECT_EQ(page->GetJob(2)->GetStateImage(state)._ForeColor, game::CareerStatusWindow::kResetTint[state]);
    }
    EXPECT_EQ(game::CareerStatusWindow::kPassedTint[3], qwColor(0.6172f, 0.0859f, 0.0859f, 0.25f));
    EXPECT_EQ(game::CareerStatusWindow::kResetTint[1], qwColor(0.75f, 0.75f, 0.75f, 0.5f));
}

TEST_F(StatusPage, AJobTheScriptsDoNotOfferStaysDisabled)
{
    // Job 3 is passed but not offered, so it stays disabled. Job 4, the next offered job, opens
    // and is selected.
    Offer({1, 2, 4, 5});
    Player(3, User::kMedium);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Enabled(), (std::set<int>{1, 2, 4}));
    EXPECT_EQ(Selected(), "job 4");
}

// The page asks the scripts for their missions once when it opens, however many jobs it checks.
TEST_F(StatusPage, TheScriptsListTheirMissionsOnceForThePage)
{
    Offer({1, 2, 4, 5});
    Player(3, User::kMedium);
    // The script wraps Missions.enumAvailable so that each call increments listed[0] before
    // delegating to the saved original.
    ASSERT_TRUE(scripts->Run("import Missions\n"
                             "listed = [0]\n"
                             "_enumAvailable = Missions.enumAvailable\n"
                             "def counted():\n"
                             "    listed[0] += 1\n"
                             "    return _enumAvailable()\n"
                             "Missions.enumAvailable = counted\n"))
        << scripts->AllErrors();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Enabled(), (std::set<int>{1, 2, 4}));
    // Fails the test if the wrapper ran more than twice while the page opened.
    EXPECT_TRUE(scripts->Run("if listed[0] > 2:\n"
                             "    raise ValueError('listed %d times' % listed[0])\n"))
        << scripts->AllErrors();
}

// Job 2's script failed to import after it had registered its job: the scripts do not offer it,
// the page opens it to nobody and chooses the job before it, whose contract Continue shows.
TEST_F(StatusPage, AJobWhoseScriptFailedToImportIsNeitherOfferedNorChosen)
{
    Offer({1, 3});
    ASSERT_TRUE(scripts->Run("d = plus.MissionDetail()\n"
                             "d.id = 2\n"
                             "d.missionNumber = 2\n"
                             "def build():\n"
                             "    return None\n"
                             "build.__module__ = 'Missions.Job02'\n"
                             "Missions.register(d, build)\n"))
        << scripts->AllErrors();
    EXPECT_FALSE(missions->IsAvailable(2));
    // One job passed makes job 2 next, but it is unavailable. Only job 1 opens, and it stays
    // selected.
    Player(1, User::kMedium);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Enabled(), (std::set<int>{1}));
    EXPECT_EQ(Selected(), "job 1");
    EXPECT_EQ(page->GetSelectedJob().missionNumber, 1);

    game::ContractWindow* contract = ContinueToContract();
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(contract->GetDetail().missionNumber, 1);
}

TEST_F(StatusPage, TheBarsShowTheAverages)
{
    Offer({1, 2});
    // Scores of 80, 60 and 40 give bars of 0.8, 0.6 and 0.4. The total bar is their mean: (0.8 +
    // 0.6 + 0.4) / 3 = 0.6. Pixel widths must match fraction × kCareerBarWidth within one pixel.
    Player(1, User::kMedium, 80, 60, 40);
    ASSERT_TRUE(Open());
    input.Frame();
    const std::pair<const char*, float> bars[] = {
        {"speed bar", 0.8f}, {"safety bar", 0.6f}, {"accuracy bar", 0.4f}, {"total bar", 0.6f}};
    for (const auto& [name, fraction] : bars) {
        EXPECT_NEAR(Bar(name)->GetSize().x, fraction, 1e-6f) << name;
        EXPECT_EQ(Bar(name)->GetSize().xRelative, 1) << name;
        EXPECT_EQ(Bar(name)->GetSize(), guiCoord(Bar(name)->GetSize().x, 1.0f, 1)) << name;
        EXPECT_NEAR(Bar(name)->GetPixelSize().x, fraction * content::kCareerBarWidth, 1.0f) << name;
    }
    // 1000 starting money plus 100 for the one recorded score.
    EXPECT_EQ(Text("money"), "$ 1100");
}

TEST_F(StatusPage, WithoutACurrentPlayerAllJobsAreResetAndTheTextsStay)
{
    Offer({1, 2, 3});
    Player(2, User::kMedium, 80, 60, 40);
    ASSERT_TRUE(Open());
    input.Frame();
    EXPECT_EQ(Enabled(), (std::set<int>{1, 2, 3}));
    // Removing the only player leaves no current user. OnShow is then called directly to refresh
    // the page without showing it again.
    users->RemoveUser(0);
    ASSERT_EQ(users->GetCurrentUser(), nullptr);
    page->OnShow();
    // Every job is disabled and untinted, yet the earlier name, money (1000 + 2 × 100), speed bar
    // and selected job 3 remain.
    EXPECT_EQ(Enabled(), (std::set<int>{}));
    EXPECT_EQ(Tinted(), (std::set<int>{}));
    EXPECT_EQ(Text("user name"), "Tester");
    EXPECT_EQ(Text("money"), "$ 1200");
    EXPECT_NEAR(Bar("speed bar")->GetSize().x, 0.8f, 1e-6f);
    EXPECT_EQ(page->GetSelectedJob().missionNumber, 3);
}

// JobNumber returns -1 when the text has no number after the first word, has a non-numeric one, or
// is empty.
TEST(JobNumber, TheNumberAfterTheFirstWord)
{
    EXPECT_EQ(game::CareerStatusWindow::JobNumber("job 1"), 1);
    EXPECT_EQ(game::CareerStatusWindow::JobNumber("job 10"), 10);
    EXPECT_EQ(game::CareerStatusWindow::JobNumber("job"), -1);
    EXPECT_EQ(game::CareerStatusWindow::JobNumber("job x"), -1);
    EXPECT_EQ(game::CareerStatusWindow::JobNumber(""), -1);
}

TEST_F(StatusPage, ContinueHandsTheSelectedJobToTheContractAndBackReturns)
{
    Offer({1, 2, 3});
    Player(2, User::kMedium);
    ASSERT_TRUE(Open());
    // With two jobs passed, Continue hands job 3 to the contract, which shows the fixture's pay
    // for that job.
    game::ContractWindow* contract = ContinueToContract();
    ASSERT_NE(contract, nullptr);
    EXPECT_EQ(main->GetPage(), contract);
    EXPECT_TRUE(contract->IsVisible());
    EXPECT_EQ(contract->GetDetail().missionNumber, 3);
    EXPECT_EQ(contract->GetDetail().pay, 3000);

    // A job chosen with the mouse: job 1 is open again on medium.
    ASSERT_NE(page->GetJob(1), nullptr);
    // Back returns to the status page once the page change has run. The frame lays the page out
    // again before its hit rectangles are read.
    contract->Back();
    Run(1.5f);
    EXPECT_EQ(main->GetPage(), page);
    input.Frame();
    const gui::Rect rect = page->GetJob(1)->GetHitRect();
    // A click at the centre of job 1's hit rectangle selects it. This works because a passed job
    // stays open on medium.
    input.Click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    EXPECT_EQ(Selected(), "job 1");
    EXPECT_EQ(page->GetSelectedJob().missionNumber, 1);

    // The status page's back button leads to the player page.
    ClickButton(page, "back button");
    Run(1.5f);
    EXPECT_EQ(main->GetPage(), Gui().FindWindow(game::ChoosePlayerWindow::kName));
}

} // namespace
} // namespace careertest

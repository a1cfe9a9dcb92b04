// The contract page on its shipped layout: the money texts and the reputation bonus, the bars laid
// out against the speed group once it has a size, the bonus slider's threshold, contract bonus and
// speed time, the easy form, and Begin's checks and its way back when the job does not start.

#include "game/career/ContractWindow.h"
#include "game/base/GameEnvironment.h"
#include "game/missions/MissionManager.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiSlider.h"
#include "gui/widgets/guiTextBox.h"
#include "tests/game/career/CareerFixture.h"

#include <cmath>

using game::MissionDetail;
using game::MissionManager;
using game::User;

namespace careertest {
namespace {

using game::ContractWindow;

// The application's loading tire, recorded.
class TireApp : public menutest::RecordingApp
{
public:
    bool RenderLoadingFrame() override
    {
        calls.push_back("frame");
        return true;
    }
    void ShowLoadingTire() override { calls.push_back("show"); }
    void SpinLoadingTire() override { calls.push_back("spin"); }
    void HideLoadingTire() override { calls.push_back("hide"); }
    std::vector<std::string> calls;
};

// Each test gets a fresh MissionManager and a job whose numbers give round bars: medium default 60
// and bonus 80, a medium fail mark of 30, and speeds from 120 to 600 seconds.
class ContractPage : public CareerTest
{
protected:
    void SetUp() override
    {
        CareerTest::SetUp();
        missions = std::make_unique<MissionManager>();
        // Begin's loading tire goes to the recorder, so tests can read tire.calls. TearDown puts
        // the base's app back before the fixture goes away.
        game::Environment::Get().SetApp(&tire);
        job.id = 7;
        job.missionNumber = 7;
        job.name = "Trench";
        job.description = "Dig it.";
        job.pay = 2000;
        job.equipcost = 1000;
        job.perfectspeed = 120;
        job.worstspeed = 600;
        job.med_default = 60;
        job.med_bonus = 80;
        job.hard_default = 70;
        job.hard_bonus = 90;
        job.easy_default = 50;
        // One fail mark per difficulty is shared by speed, safety and accuracy, so every group's
        // bars come out alike.
        job.med_speedfail = job.med_safetyfail = job.med_accuracyfail = 30;
        job.hard_speedfail = job.hard_safetyfail = job.hard_accuracyfail = 40;
        job.easy_speedfail = job.easy_safetyfail = job.easy_accuracyfail = 20;
    }
    void TearDown() override
    {
        game::Environment::Get().SetApp(&app);
        missions.reset();
        CareerTest::TearDown();
    }
    // Adds player 0 at the given difficulty and selects it. A positive average records one passed
    // score with all three marks at that value, which feeds the reputation bonus; the default of 0
    // records nothing.
    User* Player(int difficulty, float average = 0.0f)
    {
        User* user = AddUser(0, "Tester", difficulty);
        if (average > 0.0f) {
            User::MissionScore score;
            score.id = 1;
            score.passed = true;
            score.speed = score.safety = score.accuracy = average;
            user->RecordScore(score);
        }
        users->SelectUser(0);
        return user;
    }
    // The page with the job, shown, after the two updates that lay it out.
    ContractWindow* Open(float groupWidth = content::kContractGroupWidth)
    {
        page = static_cast<ContractWindow*>(game::FindOrCreateScreen(game::kContractName));
        if (!page)
            return nullptr;
        // The groups are sized before SetDetail and the show, because the bars are measured in
        // pixels from the speed group's width. A group the layout lacks is left alone.
        for (const char* name : {"speed group", "safety group", "accuracy group"}) {
            guiGroup* group = nullptr;
            if (page->GetChild(name, group))
                group->SetSize(guiCoord(groupWidth, 24.0f));
        }
        page->SetDetail(job);
        Gui().ShowWindow(page);
        // It takes two updates because the bars and the bonus text are laid out only on the second
        // one.
        input.Frame();
        input.Frame();
        return page;
    }
    std::string Text(const char* name) const
    {
        guiTextBox* box = nullptr;
        // A missing box reads as "(missing)", so a failed lookup shows up in the comparison
        // instead of dereferencing null.
        return page->GetChild(name, box) ? box->GetText() : std::string("(missing)");
    }
    qwColor TextColour(const char* name) const
    {
        guiTextBox* box = nullptr;
        return page->GetChild(name, box) && box->GetInnerText() ? box->GetInnerText()->GetColor() : qwColor();
    }
    guiImage* Bar(int group, int bar) const { return page->GetBar(group, bar); }

    std::unique_ptr<MissionManager> missions;
    TireApp tire;
    MissionDetail job;
    ContractWindow* page = nullptr;
};

// Each case is one slider position with the fixture's job, paired with the medium threshold it
// yields, the contract bonus in dollars, and the speed text.
struct SliderCase
{
    float value;
    int threshold;
    int money;
    const char* speed;
};

class BonusSlider : public ContractPage, public ::testing::WithParamInterface<SliderCase>
{
};

TEST_P(BonusSlider, TheSliderSetsThresholdBonusAndSpeedTime)
{
    const SliderCase& c = GetParam();
    Player(User::kMedium);
    ASSERT_TRUE(Open());
    // BonusChanged moves only the medium threshold, from 60 at 0 to 100 at 1. So 0.375 gives 60 +
    // 0.375 × 40 = 75, and the money goes 0, 150, 200, 400 in step with the value.
    page->BonusChanged(c.value);
    EXPECT_EQ(page->GetDetail().med_bonus, c.threshold);
    // The hard threshold keeps its 90, since the player is medium.
    EXPECT_EQ(page->GetDetail().hard_bonus, 90);
    EXPECT_EQ(Text("bonus pay"), "Bonus:  $ " + std::to_string(c.money));
    EXPECT_EQ(missions->GetContractBonus(), c.money);
    EXPECT_EQ(Text("safety value"), std::to_string(c.threshold));
    EXPECT_EQ(Text("accuracy value"), std::to_string(c.threshold));
    // The times fit the worst speed less the threshold's percent of the 480-second span, cut to
    // whole seconds. T80 lands just under 216 seconds and shows as 3:35; T100 gives 120, the
    // perfect speed, as 2:00.
    EXPECT_EQ(Text("speed value"), c.speed);
    // The bonus bars span the slider's share of what lies above the default.
    EXPECT_NEAR(Bar(ContractWindow::kSafety, ContractWindow::kBonusBar)->GetSize().x, c.value * 100.0f, 1e-3f);
}

// Each case is named by its threshold, from T60 to T100.
INSTANTIATE_TEST_SUITE_P(Values, BonusSlider,
                         ::testing::Values(SliderCase{0.0f, 60, 0, "5:11"}, SliderCase{0.375f, 75, 150, "3:59"},
                                           SliderCase{0.5f, 80, 200, "3:35"}, SliderCase{1.0f, 100, 400, "2:00"}),
                         [](const auto& info) { return "T" + std::to_string(info.param.threshold); });

TEST_F(ContractPage, TheTextsShowTheJobAndTheReputationBonus)
{
    // A single score of 95.5 in all three marks lies above 95, the top bracket of the reputation
    // bonus.
    Player(User::kMedium, 95.5f);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Text("title"), "Trench");
    EXPECT_EQ(Text("description"), "Dig it.");
    EXPECT_EQ(Text("mission pay"), "$ 2000");
    EXPECT_EQ(Text("lease cost"), "$ 1000");
    EXPECT_EQ(Text("reputation bonus"), "Reputation Bonus:  $ 1000");
    // The page hands the reputation bonus to the mission manager as well as showing it.
    EXPECT_EQ(missions->GetReputationBonus(), 1000);
}

TEST(ReputationBonus, TheComparisonsAreStrict)
{
    // Each bound is exclusive: 95.0 falls to $500, 85.0 to $250, 75.0 to $100, and 50.0 to
    // nothing.
    const std::pair<float, int> cases[] = {{100.0f, 1000}, {95.5f, 1000}, {95.0f, 500}, {85.01f, 500}, {85.0f, 250},
                                           {75.0f, 100},   {50.01f, 100}, {50.0f, 0},   {0.0f, 0}};
    for (const auto& [total, bonus] : cases)
        EXPECT_EQ(ContractWindow::ReputationBonus(total), bonus) << total;
}

TEST(SpeedTime, WholeMinutesAndTwoDigitSeconds)
{
    // Seconds are truncated, not rounded, so 215.999998 is 3:35 and 59.9 is 0:59. Minutes are not
    // limited to one digit.
    EXPECT_EQ(ContractWindow::TimeText(215.999998), "3:35");
    EXPECT_EQ(ContractWindow::TimeText(120.0), "2:00");
    EXPECT_EQ(ContractWindow::TimeText(59.9), "0:59");
    EXPECT_EQ(ContractWindow::TimeText(609.0), "10:09");
}

// Each case is a medium record (default, one fail mark for all groups, bonus threshold) and a
// group width, paired with the slider position and threshold the page should start with.
struct StartCase
{
    int defaultScore, accuracyFail, bonus;
    float width;
    float value;
    int threshold;
};

class SliderStart : public ContractPage, public ::testing::WithParamInterface<StartCase>
{
};

TEST_P(SliderStart, TheSliderStartsWhereTheRecordsBonusLies)
{
    const StartCase& c = GetParam();
    job.med_default = c.defaultScore;
    job.med_speedfail = job.med_safetyfail = job.med_accuracyfail = c.accuracyFail;
    job.med_bonus = c.bonus;
    Player(User::kMedium);
    ASSERT_TRUE(Open(c.width));
    // The slider starts at the bonus's share of the room above the default, whatever the width:
    // (95 − 70) / 30 = 0.8333 and (85 − 60) / 40 = 0.625.
    EXPECT_FLOAT_EQ(page->GetBonusValue(), c.value);
    // The threshold is then worked back from that position and truncated. 70 + 0.8333333 × 30
    // lands just under 95 and becomes 94, while 60 + 0.625 × 40 is exactly 85.
    EXPECT_EQ(page->GetDetail().med_bonus, c.threshold);
}

INSTANTIATE_TEST_SUITE_P(Records, SliderStart,
                         ::testing::Values(StartCase{70, 40, 95, 250.0f, 0.8333333f, 94},
                                           StartCase{60, 30, 85, 200.0f, 0.625f, 85}),
                         [](const auto& info) { return "Bonus" + std::to_string(info.param.bonus); });

TEST_F(ContractPage, TheBarsAreLaidOutInPixelsAgainstTheSpeedGroup)
{
    job.med_default = 70;
    job.med_speedfail = job.med_safetyfail = job.med_accuracyfail = 40;
    job.med_bonus = 95;
    Player(User::kMedium);
    // At 250 pixels, each score point is 2.5 pixels wide.
    ASSERT_TRUE(Open(250.0f));
    for (int g = 0; g < ContractWindow::kGroups; ++g) {
        // The fail bar covers points 0 to 40, which is 100 pixels plus one, giving 101.
        EXPECT_EQ(Bar(g, ContractWindow::kFailBar)->GetSize(), guiCoord(101.0f, 24.0f)) << g;
        EXPECT_EQ(Bar(g, ContractWindow::kDefaultBar)->GetSize(), guiCoord(76.0f, 24.0f)) << g;
        // The default bar starts at the fail mark, 100 pixels in. It spans 70 − 40 = 30 points,
        // which is 75 pixels plus one.
        EXPECT_EQ(Bar(g, ContractWindow::kDefaultBar)->GetPosition(), guiCoord(100.0f, 0.0f)) << g;
        // The bonus bar starts at the default, 175 pixels in, and gets no extra pixel. The
        // slider's 0.8333 of the 30 points above 70 is 62.5 pixels.
        EXPECT_EQ(Bar(g, ContractWindow::kBonusBar)->GetSize(), guiCoord(62.5f, 24.0f)) << g;
        EXPECT_EQ(Bar(g, ContractWindow::kBonusBar)->GetPosition(), guiCoord(175.0f, 0.0f)) << g;
        EXPECT_TRUE(Bar(g, ContractWindow::kBonusBar)->IsVisible());
    }
    EXPECT_TRUE(page->GetSlider()->IsVisible());
    guiTextBox* caption = nullptr;
    ASSERT_TRUE(page->GetChild("bonus caption", caption));
    EXPECT_TRUE(caption->IsVisible());
    // With the bonus shown, the speed value takes this colour; the easy form below turns all three
    // values grey.
    EXPECT_EQ(TextColour("speed value"), qwColor(0.925f, 0.6666f, 0.1333f, 1.0f));
}

TEST_F(ContractPage, TheFirstShowingSetsTheTextsAtOnceAndTheBarsTwoUpdatesLater)
{
    Player(User::kMedium);
    page = static_cast<ContractWindow*>(game::FindOrCreateScreen(game::kContractName));
    ASSERT_NE(page, nullptr);
    page->SetDetail(job);
    Gui().ShowWindow(page);
    EXPECT_EQ(Text("title"), "Trench");
    EXPECT_EQ(Text("mission pay"), "$ 2000");
    // The job's texts are set by the show itself, while the bonus and the bars wait on a pending
    // refresh.
    EXPECT_TRUE(page->IsRefreshPending());
    EXPECT_EQ(Text("bonus pay"), "");
    input.Frame();
    EXPECT_EQ(Text("bonus pay"), "");
    EXPECT_EQ(Bar(ContractWindow::kSpeed, ContractWindow::kFailBar)->GetSize().x, 0.0f);
    input.Frame();
    EXPECT_FALSE(page->IsRefreshPending());
    // D 60, bonus 80 of 250 pixels: the slider at 0.5, T 80.
    EXPECT_EQ(Text("bonus pay"), "Bonus:  $ 200");
    // 0.5 is (80 − 60) / 40.
    EXPECT_FLOAT_EQ(page->GetBonusValue(), 0.5f);
    // A fail mark of 30 on 250 pixels is 75 pixels plus one, giving 76.
    EXPECT_EQ(Bar(ContractWindow::kSpeed, ContractWindow::kFailBar)->GetSize().x, 76.0f);
}

TEST_F(ContractPage, AnEasyContractHidesTheBonusAndPaysNoContractBonus)
{
    // A medium player's contract first sets a bonus.
    Player(User::kMedium);
    ASSERT_TRUE(Open());
    ASSERT_EQ(missions->GetContractBonus(), 200);
    // The difficulty changes under the open page, and OnShow alone must redo the page with no
    // further updates.
    users->SetDifficulty(0, User::kEasy);
    // Each loading-tire call is recorded in order. RenderLoadingFrame adds "frame" and reports
    // success, so a start that only shows, spins and hides the tire leaves no "frame" entry.
    page->OnShow();
    // Going to easy clears the contract bonus of 200 that the medium form set.
    EXPECT_EQ(missions->GetContractBonus(), 0);
    for (int g = 0; g < ContractWindow::kGroups; ++g)
        EXPECT_FALSE(Bar(g, ContractWindow::kBonusBar)->IsVisible());
    EXPECT_FALSE(page->GetSlider()->IsVisible());
    // No caption stands alone where the slider was.
    guiTextBox* caption = nullptr;
    ASSERT_TRUE(page->GetChild("bonus caption", caption));
    EXPECT_FALSE(caption->IsVisible());
    for (const char* value : {"speed value", "safety value", "accuracy value"})
        EXPECT_EQ(TextColour(value), qwColor(0.8f, 0.8f, 0.8f, 1.0f)) << value;
    // The easy fields: fail 20, default 50 of 250 pixels.
    EXPECT_EQ(Bar(ContractWindow::kSafety, ContractWindow::kFailBar)->GetSize(), guiCoord(51.0f, 24.0f));
    EXPECT_EQ(Bar(ContractWindow::kSafety, ContractWindow::kDefaultBar)->GetSize(), guiCoord(76.0f, 24.0f));
}

TEST_F(ContractPage, RecordsThatLeaveNoRangeKeepTheSliderAtTheLeft)
{
    // A default of 100, and perfect and worst speed equal.
    job.med_default = 100;
    job.med_bonus = 100;
    job.worstspeed = job.perfectspeed;
    Player(User::kMedium);
    ASSERT_TRUE(Open());
    // With no points above the default, the slider has nothing to span. It stays at 0, and the
    // threshold equals the default.
    EXPECT_EQ(page->GetBonusValue(), 0.0f);
    EXPECT_EQ(page->GetDetail().med_bonus, 100);
    EXPECT_EQ(missions->GetContractBonus(), 0);
    // Since perfect and worst speed are equal, every threshold gives 2:00.
    EXPECT_EQ(Text("speed value"), "2:00");
    // A later move of the slider is ignored, and the bonus stays at $0.
    page->BonusChanged(1.0f);
    EXPECT_EQ(page->GetBonusValue(), 0.0f);
    EXPECT_EQ(Text("bonus pay"), "Bonus:  $ 0");

    // A default above 100 is no better.
    job.med_default = 120;
    page->SetDetail(job);
    page->OnShow();
    EXPECT_EQ(page->GetBonusValue(), 0.0f);
    // The threshold follows the default even above 100, while the slider and the bonus stay at
    // zero.
    EXPECT_EQ(page->GetDetail().med_bonus, 120);
    EXPECT_EQ(missions->GetContractBonus(), 0);
}

TEST_F(ContractPage, WithoutAPlayerTheTextsStayAndBeginDoesNothing)
{
    Player(User::kMedium, 95.5f);
    ASSERT_TRUE(Open());
    // The player is removed before the job changes, so the refresh runs with no selected player.
    users->RemoveUser(0);
    job.name = "Other";
    job.pay = 5;
    page->SetDetail(job);
    page->OnShow();
    EXPECT_EQ(Text("title"), "Other");
    // The title follows the new job, but the money texts keep the old values; pay 5 is not shown.
    EXPECT_EQ(Text("mission pay"), "$ 2000");
    EXPECT_EQ(Text("reputation bonus"), "Reputation Bonus:  $ 1000");
    // Begin fails without touching the loading tire or closing the page.
    EXPECT_FALSE(page->Begin());
    EXPECT_TRUE(tire.calls.empty());
    EXPECT_TRUE(page->IsVisible());
}

// Each case is a lease cost tried at one difficulty, paired with whether Begin refuses it for want
// of money.
struct MoneyCase
{
    const char* name;
    int difficulty;
    int lease; // the player has its start money
    bool refused;
};

class MoneyCheck : public ContractPage, public ::testing::WithParamInterface<MoneyCase>
{
};

TEST_P(MoneyCheck, MediumAndHardNeedTheLeaseEasyDoesNot)
{
    const MoneyCase& c = GetParam();
    job.equipcost = c.lease;
    Player(c.difficulty);
    ASSERT_TRUE(Open());
    // The main window shows the contract page, so the test can check that a failed start leaves it
    // there.
    main->SetPage(page);
    AnswerMessage();
    // Without the jobsite scripts no job is made: a start that passes the check comes back with
    // the message that it could not be started.
    EXPECT_FALSE(page->Begin());
    // Exactly one message comes back, whether the lease is refused or the job fails to start, and
    // both kinds carry the "Brickfall: " prefix.
    ASSERT_EQ(messages.size(), 1u);
    const std::string expected = c.refused ? ContractWindow::kNoMoney : ContractWindow::kNotStarted;
    EXPECT_NE(messages[0].find(expected), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("Brickfall: "), std::string::npos) << messages[0];
    EXPECT_TRUE(page->IsVisible());
    EXPECT_TRUE(main->IsVisible());
    EXPECT_EQ(main->GetPage(), page);
    // A refused lease never touches the tire. A start that passes the check shows the tire, spins
    // it twice and hides it, without asking for a loading frame.
    if (c.refused)
        EXPECT_TRUE(tire.calls.empty());
    else
        EXPECT_EQ(tire.calls, (std::vector<std::string>{"show", "spin", "spin", "hide"}));
}

// A hard player can pay a lease of exactly 800 but not 801, a medium player cannot pay 1001, and
// an easy player passes even at 5000.
INSTANTIATE_TEST_SUITE_P(Players, MoneyCheck,
                         ::testing::Values(MoneyCase{"MediumShort", User::kMedium, 1001, true},
                                           MoneyCase{"HardExact", User::kHard, 800, false},
                                           MoneyCase{"HardShort", User::kHard, 801, true},
                                           MoneyCase{"EasyShort", User::kEasy, 5000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContractPage, BothSpellingsOfTheLayoutLoadTheSamePage)
{
    // The layout loads under both names, and each gives a window with its slider and bonus bars.
    for (const char* file : {ContractWindow::kLayout, ContractWindow::kCreatedLayout}) {
        ContractWindow window(file);
        EXPECT_NE(window.GetSlider(), nullptr) << file;
        EXPECT_NE(window.GetBar(ContractWindow::kAccuracy, ContractWindow::kBonusBar), nullptr) << file;
    }
}

} // namespace
} // namespace careertest

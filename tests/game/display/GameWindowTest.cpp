// The in-game display on its layout: building it, opening and closing it for a job, its clocks and
// the career warnings, the ways a job ends through it, Esc with the quit popup, the display modes,
// messages and tips, and a layout that lacks any one of its widgets.

#include "gui/widgets/guiGroup.h"
#include "services/base/qwRandom.h"
#include "tests/game/display/DisplayFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using game::MissionDetail;
using game::User;

namespace displaytest {
namespace {

using game::GameWindow;
using game::GameWindowTiming;

constexpr int kTraining = GameWindow::kTraining;
constexpr int kFreePlay = GameWindow::kFreePlay;
constexpr int kCareer = GameWindow::kCareer;

// Where the display put the panel: its anchor, from which the layout's alignment reaches onto the
// screen.
void ExpectAt(GameWindow& window, const char* name, float x, float y)
{
    auto* group = static_cast<guiGroup*>(gui::DynamicCast(window.FindByName(name), guiGroup::TypeRecord()));
    ASSERT_NE(group, nullptr) << name;
    EXPECT_FLOAT_EQ(group->GetAnchorPos().x, x) << name;
    EXPECT_FLOAT_EQ(group->GetAnchorPos().y, y) << name;
}

TEST_F(DisplayTest, BuildingFindsTheWidgetsHidesTheStartupGroupsAndTakesTheDefaultCamera)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    for (const char* name : content::kHudWidgets)
        EXPECT_NE(hud->FindByName(name), nullptr) << name;
    for (const char* name : {"get started group", "press esc", "paused", "tips group"})
        EXPECT_FALSE(Visible(*hud, name)) << name;
    EXPECT_EQ(hud->Camera().GetLastCameraKey(), 't');
    EXPECT_TRUE(hud->IsPaused());
    ASSERT_NE(hud->FindTextBox("depth"), nullptr);
    EXPECT_EQ(hud->FindTextBox("time"), nullptr);
    hud->FindTextBox("depth")->SetText("3.5 m");
    EXPECT_EQ(Text(*hud, "depth"), "3.5 m");
    EXPECT_EQ(hud->Messages().GetRadioInFile(false, 2), "Sounds\\Voiceovers\\RadioInPlayer\\RadioInPlayer2.wav");
    EXPECT_EQ(hud->Messages().GetRadioInFile(true, 0), "Sounds\\Voiceovers\\RadioInSupervisor\\RadioInSupervisor0.wav");
}

TEST_F(DisplayTest, ShowingPlacesThePanelsAgainstTheScreenAndStopsTheMenuMusic)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    hud->SetVehicleIndex(3);
    hud->Show(true);
    ExpectAt(*hud, "switch vehicle group", -2, 619);
    ExpectAt(*hud, "camera group", 804, -16);
    ExpectAt(*hud, "time remaining group", 799, 454);
    ExpectAt(*hud, "time group", 799, 527);
    ExpectAt(*hud, "radio group", 800, 600);
    EXPECT_FALSE(Visible(*hud, "radio group"));
    EXPECT_EQ(hud->GetCurrentVehicle(), 0);
    ExpectColour(TextColour(*hud, "time"), 0.925f, 0.6666f, 0.1333f);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop music"});

    const std::array<guiCoord, 4> big = GameWindow::PanelPositions(1024, 768);
    const float expected[4][2] = {{-2, 787}, {1028, -16}, {1023, 622}, {1023, 695}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(big[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(big[i].y, expected[i][1]);
    }

    sound.calls.clear();
    app.interfaceMusicMuted = true;
    hud->Show(true);
    EXPECT_TRUE(sound.calls.empty());
    // Free play keeps the vehicle kind the player chose.
    levels.SetGameMode(kFreePlay);
    hud->SetVehicleIndex(3);
    hud->Show(true);
    EXPECT_EQ(hud->GetCurrentVehicle(), 0);
    levels.SetGameMode(kCareer);
    EXPECT_EQ(hud->GetCurrentVehicle(), 3);
}

TEST_F(DisplayTest, ClosingRestartsTheMenuMusicAndReturnsToTheMenus)
{
    auto* main = static_cast<FixturePage*>(
        game::FindOrCreateScreen("Main Window", [] { return new FixturePage("Main Window"); }));
    auto* back = static_cast<FixturePage*>(
        game::FindOrCreateScreen("Select Vehicle Window", [] { return new FixturePage("Select Vehicle Window"); }));
    GameWindow* hud = Start(kFreePlay);
    ASSERT_NE(hud, nullptr);
    hud->SetReturnWindow(back);
    hud->Show(false);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"stop music", "music Sounds\\Music\\Interface"}));
    Update(*hud, 1.0f);
    input.Frame(1.0f);
    input.Frame(1.0f);
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_GE(main->shows, 1);
    EXPECT_GE(back->shows, 1);
    EXPECT_EQ(Gui().FindWindow(GameWindow::kName), hud); // listed for the next job

    // In the career the return window is not shown again; muted menus stay quiet.
    back->shows = 0;
    app.interfaceMusicMuted = true;
    hud = Start(kCareer);
    hud->SetReturnWindow(back);
    hud->Show(false);
    input.Frame(1.0f);
    input.Frame(1.0f);
    EXPECT_EQ(back->shows, 0);
    EXPECT_EQ(sound.calls, std::vector<std::string>{"stop music"});
}

struct ClockCase
{
    float seconds;
    const char* text;
};
class ClockText : public ::testing::TestWithParam<ClockCase>
{
};
TEST_P(ClockText, ReadsHoursMinutesAndSeconds)
{
    EXPECT_EQ(GameWindowTiming::ClockText(GetParam().seconds), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Display, ClockText,
                         ::testing::Values(ClockCase{3725.9f, "01:02:05"}, ClockCase{0.0f, "00:00:00"},
                                           ClockCase{360000.0f, "100:00:00"}, ClockCase{59.99f, "00:00:59"},
                                           ClockCase{247.0f, "00:04:07"}));

TEST_F(DisplayTest, TheCountdownRunsOnlyWhileShownAndUnpausedAndHidesItselfAtZero)
{
    GameWindow* hud = Start(kTraining);
    ASSERT_NE(hud, nullptr);
    hud->SetTimeRemaining(-5.0f);
    hud->ShowTimer(true);
    EXPECT_EQ(Text(*hud, "time remaining"), "00:00:00");
    EXPECT_FALSE(Visible(*hud, "time remaining group"));
    EXPECT_EQ(hud->GetTimeRemaining(), 0.0f);

    hud->SetTimeRemaining(10.0f);
    Update(*hud, 2.0f); // hidden: it stands
    EXPECT_EQ(hud->GetTimeRemaining(), 10.0f);
    hud->ShowTimer(true);
    Update(*hud, 2.0f); // paused since the display was built
    EXPECT_EQ(hud->GetTimeRemaining(), 10.0f);
    hud->SetPaused(false, true);
    Update(*hud, 3.0f);
    EXPECT_NEAR(hud->GetTimeRemaining(), 7.0f, 1e-4f);
    EXPECT_NEAR(hud->GetClock(), 3.0f, 1e-4f);
    Update(*hud, 8.0f);
    EXPECT_FALSE(Visible(*hud, "time remaining group"));
    EXPECT_EQ(hud->GetTimeRemaining(), 0.0f);
    EXPECT_EQ(Text(*hud, "time remaining"), "00:00:00");
}

// The clock's text follows it once a second; a new job's clock reads zero from its first frame,
// not the last job's time, and so does a clock the script resets.
TEST_F(DisplayTest, ANewJobsClockReadsZeroFromItsFirstFrame)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    hud->SetPaused(false, true);
    Update(*hud, 95.0f, 0.5f);
    ASSERT_EQ(Text(*hud, "time"), "00:01:34");
    hud->Show(true);
    EXPECT_EQ(Text(*hud, "time"), "00:00:00");
    hud->SetPaused(false, true);
    Update(*hud, 5.0f, 0.5f);
    ASSERT_NE(Text(*hud, "time"), "00:00:00");
    hud->ResetClock();
    EXPECT_EQ(Text(*hud, "time"), "00:00:00");
}

TEST_F(DisplayTest, TheCareerClockTurnsGreyThenRedThenTimesUpAndFailsTheJobOnce)
{
    User* user = nullptr;
    users.AddUser(std::make_shared<User>(1, "Pat"));
    user = users.SelectUser(1);
    ASSERT_NE(user, nullptr);
    users.SetDifficulty(1, 1);
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    MissionDetail detail;
    detail.perfectspeed = 120;
    detail.worstspeed = 600;
    detail.med_default = 60;
    detail.med_bonus = 75;
    detail.med_speedfail = 30;
    hud->SetMissionDetail(detail);
    const std::array<float, 3> thresholds = hud->Timing().GetClockThresholds();
    EXPECT_FLOAT_EQ(thresholds[0], 240.0f);
    EXPECT_FLOAT_EQ(thresholds[1], 312.0f);
    EXPECT_FLOAT_EQ(thresholds[2], 456.0f);

    RunMission();
    hud->SetPaused(false, true);
    Update(*hud, 240.0f, 0.5f);
    ExpectColour(TextColour(*hud, "time"), 0.925f, 0.6666f, 0.1333f);
    Update(*hud, 1.5f, 0.5f);
    ExpectColour(TextColour(*hud, "time"), 0.7f, 0.7f, 0.7f);
    Update(*hud, 72.0f, 0.5f);
    ExpectColour(TextColour(*hud, "time"), 1.0f, 0.5f, 0.45f);
    Update(*hud, 142.5f, 0.5f); // a refresh at 456 s exactly
    EXPECT_FALSE(Visible(*hud, "get started group"));
    Update(*hud, 1.5f, 0.5f);
    ASSERT_TRUE(Visible(*hud, "get started group"));
    EXPECT_EQ(Text(*hud, "get started text"), "Times up!");
    // The message's 2 s count while paused (the update that showed it counted its first 0.5 s).
    hud->SetPaused(true, true);
    Update(*hud, 1.5f, 0.5f);
    EXPECT_TRUE(page.shown.empty());
    Update(*hud, 0.5f, 0.5f);
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_FALSE(page.shown[0].record.passed);
    Update(*hud, 5.0f, 0.5f);
    EXPECT_EQ(page.shown.size(), 1u);
}

TEST_F(DisplayTest, ThresholdsFollowTheDifficulty)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    MissionDetail detail;
    detail.perfectspeed = detail.worstspeed = 300;
    detail.easy_default = 50;
    detail.med_bonus = 75;
    detail.hard_speedfail = 10;
    users.AddUser(std::make_shared<User>(1, "Pat"));
    users.SelectUser(1);
    for (int difficulty : {0, 1, 2}) {
        users.SetDifficulty(1, difficulty);
        hud->SetMissionDetail(detail);
        const std::array<float, 3> t = hud->Timing().GetClockThresholds();
        EXPECT_FLOAT_EQ(t[0], difficulty == 0 ? 0.0f : 300.0f) << difficulty;
        EXPECT_FLOAT_EQ(t[1], 300.0f) << difficulty;
        EXPECT_FLOAT_EQ(t[2], 300.0f) << difficulty;
    }
    // On easy the clock turns grey at its first refresh.
    users.SetDifficulty(1, 0);
    detail.worstspeed = 900;
    hud->SetMissionDetail(detail);
    hud->SetPaused(false, true);
    Update(*hud, 1.25f);
    ExpectColour(TextColour(*hud, "time"), 0.7f, 0.7f, 0.7f);
}

TEST_F(DisplayTest, AnotherMessageHoldsTimesUpBackAndTheJobFailsWhenItCloses)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    MissionDetail detail; // every threshold 0: grey, red, then times up at one refresh each
    hud->SetMissionDetail(detail);
    hud->SetPaused(false, true);
    Update(*hud, 3.0f, 0.5f); // refreshes at 1.5 and 3 s
    ExpectColour(TextColour(*hud, "time"), 1.0f, 0.5f, 0.45f);
    hud->ShowMessage(true, "Dig here");
    Update(*hud, 1.5f, 0.5f); // the times-up refresh
    EXPECT_EQ(Text(*hud, "get started text"), "Dig here");
    EXPECT_TRUE(page.shown.empty());
    Update(*hud, 1.0f, 0.5f); // the message closes after its 2 s
    EXPECT_FALSE(Visible(*hud, "get started group"));
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_FALSE(page.shown[0].record.passed);
}

TEST_F(DisplayTest, EndMissionCompletesAtTheNextUpdateAndTheRadioAfterFourSeconds)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    auto mission = RunMission();
    hud->ArmEndCountdown(0.0f);
    EXPECT_TRUE(page.shown.empty());
    Update(*hud, 0.25f);
    ASSERT_EQ(page.shown.size(), 1u);

    RunMission();
    SeedRandom(7);
    const int player = RandomInt(3);
    const int supervisor = RandomInt(3);
    SeedRandom(7);
    EXPECT_TRUE(hud->RadioIn());
    EXPECT_EQ(sound.calls, std::vector<std::string>{"sequence " + hud->Messages().GetRadioInFile(false, player) + "||" +
                                                    hud->Messages().GetRadioInFile(true, supervisor)});
    Update(*hud, 3.75f);
    EXPECT_EQ(page.shown.size(), 1u);
    Update(*hud, 0.25f);
    EXPECT_EQ(page.shown.size(), 2u);
    // Without a mission the countdown ends quietly.
    missions.SetMission(nullptr);
    hud->ArmEndCountdown(0.0f);
    Update(*hud, 0.25f);
    EXPECT_EQ(page.shown.size(), 2u);
}

TEST_F(DisplayTest, InTrainingTheEndClosesTheDisplayWithoutAResultPage)
{
    GameWindow* hud = Start(kTraining);
    ASSERT_NE(hud, nullptr);
    RunMission();
    missions.MissionComplete(true); // arms the countdown with 0 s
    Update(*hud, 0.25f);
    EXPECT_TRUE(page.shown.empty());
    EXPECT_EQ(sound.calls.front(), "stop music"); // Show(false)
    EXPECT_EQ(sound.calls.back(), "music Sounds\\Music\\Interface");

    hud = Start(kTraining);
    RunMission();
    hud->RadioIn();
    Update(*hud, 4.0f);
    EXPECT_TRUE(page.shown.empty());
    EXPECT_EQ(sound.calls.back(), "music Sounds\\Music\\Interface");
}

TEST_F(DisplayTest, EscSkipsTheIntroOrIsPassedOnWhileDisabled)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    // No mission: taken, nothing happens.
    hud->SetIntroPlaying(true);
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_TRUE(hud->IsIntroPlaying());
    // Other keys only reach the window's own handling during the intro.
    hud->OnKey(Special(113));
    EXPECT_EQ(hud->GetHudMode(), 2);
    // The mission's DoIntro(0) never ends its intro: Esc ends it all the same.
    auto mission = RunMission();
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(mission->intros, std::vector<int>{0});
    EXPECT_FALSE(hud->IsIntroPlaying());
    EXPECT_EQ(Gui().FindWindow(game::QuitPopup::kName), nullptr);

    // Nor does a script that turned Esc off keep the player in its intro.
    hud->SetIntroPlaying(true);
    hud->DisableEscape(true, 0.0f);
    EXPECT_TRUE(hud->Timing().IsEscapeDisabled());
    hud->OnKey(Special(27));
    EXPECT_EQ(mission->intros.size(), 2u);
    EXPECT_FALSE(hud->IsIntroPlaying());
    // Outside the intro Esc stays off while the script says so.
    hud->OnKey(Special(27));
    EXPECT_EQ(Gui().FindWindow(game::QuitPopup::kName), nullptr);

    hud->DisableEscape(false, 3.0f);
    Update(*hud, 2.75f);
    EXPECT_TRUE(hud->Timing().IsEscapeDisabled());
    Update(*hud, 0.25f);
    EXPECT_FALSE(hud->Timing().IsEscapeDisabled());

    hud->DisableEscape(true, -1.0f);
    Update(*hud, 10.0f);
    EXPECT_FALSE(hud->Timing().IsEscapeDisabled());
}

class QuitPopupTest : public DisplayTest
{
protected:
    // The popup answered by a click on the button at that screen x, from the modal frame.
    void AnswerWith(float x)
    {
        Gui().SetModalFrame([this, x] {
            pausedDuringPopup.push_back(missions.IsPaused());
            input.Click(static_cast<int>(x * 800), static_cast<int>(content::kQuitButtonsY * 600));
            return ++frames < 10;
        });
    }
    int Popups()
    {
        int n = 0;
        for (guiWindow* window : scene.Gui().GetWindows())
            n += window->GetName() == game::QuitPopup::kName;
        return n;
    }
    std::vector<bool> pausedDuringPopup;
    int frames = 0;
};

TEST_F(QuitPopupTest, NoResumesTheJobAndASecondEscReusesThePopup)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    AnswerWith(content::kQuitNoX);
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(Gui().GetModalResult(), game::QuitPopup::kNo);
    ASSERT_FALSE(pausedDuringPopup.empty());
    EXPECT_TRUE(pausedDuringPopup.front());
    EXPECT_FALSE(missions.IsPaused());
    EXPECT_TRUE(page.shown.empty());
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(Popups(), 1);
}

// The popup puts the tip away while it asks; No brings the tip back with its full time, and a tip
// whose time was over stays away.
TEST_F(QuitPopupTest, NoBringsBackTheTipItPutAway)
{
    GameWindow* hud = Start(kTraining);
    ASSERT_NE(hud, nullptr);
    RunMission();
    hud->ShowTip("Mind the trench");
    Update(*hud, 4.0f);
    std::vector<bool> tipDuringPopup;
    Gui().SetModalFrame([&] {
        tipDuringPopup.push_back(Visible(*hud, "tips group"));
        input.Click(static_cast<int>(content::kQuitNoX * 800), static_cast<int>(content::kQuitButtonsY * 600));
        return ++frames < 10;
    });
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(Gui().GetModalResult(), game::QuitPopup::kNo);
    ASSERT_FALSE(tipDuringPopup.empty());
    EXPECT_FALSE(tipDuringPopup.front());
    EXPECT_TRUE(Visible(*hud, "tips group"));
    EXPECT_EQ(Text(*hud, "tips"), "Mind the trench");
    Update(*hud, 4.75f);
    EXPECT_TRUE(Visible(*hud, "tips group"));
    Update(*hud, 0.25f);
    EXPECT_FALSE(Visible(*hud, "tips group"));

    frames = 0;
    AnswerWith(content::kQuitNoX);
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(Gui().GetModalResult(), game::QuitPopup::kNo);
    EXPECT_FALSE(Visible(*hud, "tips group"));
}

TEST_F(QuitPopupTest, YesFailsACareerJobAndClosesTheDisplayElsewhere)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    AnswerWith(content::kQuitYesX);
    EXPECT_TRUE(hud->OnKey(Special(27)));
    EXPECT_EQ(Gui().GetModalResult(), game::QuitPopup::kYes);
    ASSERT_EQ(page.shown.size(), 1u);
    EXPECT_FALSE(page.shown[0].record.passed);

    for (int mode : {kTraining, kFreePlay}) {
        hud = Start(mode);
        frames = 0;
        EXPECT_TRUE(hud->OnKey(Special(27)));
        EXPECT_EQ(sound.calls.back(), "music Sounds\\Music\\Interface") << mode;
    }
    EXPECT_EQ(page.shown.size(), 1u);
}

// The depth gauge's label follows the pointer, but a place over the career clock puts it above it.
TEST_F(DisplayTest, TheDepthLabelStaysClearOfTheClock)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    // The job begins: the career clock shows.
    hud->SetIntroPlaying(true);
    hud->SetIntroPlaying(false);
    Update(*hud, 0.25f);
    const auto rect = [&](const char* name) {
        const guiGlyph* glyph = hud->FindByName(name);
        const gui::Point at = glyph->GetDrawOrigin() + glyph->GetPixelPosition();
        const gui::Point size = glyph->GetPixelSize();
        return gui::Rect{at.x, at.y, at.x + size.x, at.y + size.y};
    };
    ASSERT_TRUE(Visible(*hud, "time group"));
    // The clock as drawn: its time's box.
    const gui::Rect clock = rect("time");
    IHudTextBox* depth = hud->FindTextBox("depth");
    ASSERT_NE(depth, nullptr);
    depth->Show();
    depth->SetPosition(clock.left + 10, clock.top + 5);
    Update(*hud, 0.25f);
    const gui::Rect label = rect("depth");
    EXPECT_EQ(label.left, clock.left + 10);
    EXPECT_LE(label.bottom, clock.top);
    // Away from the clocks it stands where it is put.
    depth->SetPosition(100, 100);
    Update(*hud, 0.25f);
    EXPECT_EQ(rect("depth").top, 100);
}

struct ModeCase
{
    int gameMode;
    std::vector<int> modesAfterF2;
};
class DisplayModes : public DisplayTest, public ::testing::WithParamInterface<ModeCase>
{
};
TEST_P(DisplayModes, F2StepsThroughTheModesAndThePanelsFollow)
{
    const ModeCase& c = GetParam();
    GameWindow* hud = Start(c.gameMode);
    ASSERT_NE(hud, nullptr);
    for (int expected : c.modesAfterF2) {
        EXPECT_TRUE(hud->OnKey(Special(113)));
        const int mode = hud->GetHudMode();
        EXPECT_EQ(mode, expected);
        const bool withRadio = c.gameMode != kFreePlay;
        EXPECT_EQ(Visible(*hud, "radio group"), withRadio && mode == 0) << mode;
        if (c.gameMode == kCareer)
            EXPECT_EQ(Visible(*hud, "time group"), mode != 2) << mode;
        else
            EXPECT_FALSE(Visible(*hud, "time group"));
        for (const char* panel : {"switch vehicle group", "music radio group", "camera group"})
            EXPECT_EQ(Visible(*hud, panel), mode == 0) << panel << " " << mode;
    }
}
INSTANTIATE_TEST_SUITE_P(Display, DisplayModes,
                         ::testing::Values(ModeCase{kFreePlay, {2, 0, 2}}, ModeCase{kCareer, {1, 2, 0, 1}},
                                           ModeCase{kTraining, {1, 2, 0}}));

TEST_F(DisplayTest, AModeOneStaysInFreePlayAndTheIntroUsesTheReducedDisplay)
{
    GameWindow* hud = Start(kFreePlay);
    ASSERT_NE(hud, nullptr);
    hud->SetHudMode(1);
    hud->OnKey(Special(113));
    EXPECT_EQ(hud->GetHudMode(), 1);
    hud->SetHudMode(0);
    hud->SetIntroPlaying(true);
    EXPECT_EQ(hud->GetHudMode(), 2);
    EXPECT_TRUE(Visible(*hud, "press esc"));
    hud->SetIntroPlaying(false);
    EXPECT_EQ(hud->GetHudMode(), 0);
    EXPECT_FALSE(Visible(*hud, "press esc"));
}

TEST_F(DisplayTest, MessagesTipsAndObjectivesShowForTheirTime)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    hud->ShowMessage(true, "Get to work!");
    EXPECT_FALSE(hud->IsPaused());
    EXPECT_TRUE(Visible(*hud, "get started group"));
    Update(*hud, 2.0f);
    EXPECT_TRUE(Visible(*hud, "get started group"));
    Update(*hud, 0.25f);
    EXPECT_FALSE(Visible(*hud, "get started group"));

    hud->ShowTip("Mind the trench");
    EXPECT_EQ(Text(*hud, "tips"), "Mind the trench");
    EXPECT_TRUE(Visible(*hud, "tips group"));
    Update(*hud, 4.75f);
    EXPECT_TRUE(Visible(*hud, "tips group"));
    Update(*hud, 0.25f);
    EXPECT_FALSE(Visible(*hud, "tips group"));

    // F7 and ShowObjective need a mission holding the objective.
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_FALSE(Visible(*hud, "tips group"));
    auto mission = RunMission();
    hud->ShowObjective(7);
    EXPECT_FALSE(Visible(*hud, "tips group"));
    hud->ShowObjective(2);
    EXPECT_EQ(Text(*hud, "tips"), "objective 2");
    Update(*hud, 5.0f);
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_EQ(Text(*hud, "tips"), "objective 0");
    EXPECT_TRUE(Visible(*hud, "tips group"));
}

// A tip names its controls' keys from the bindings as they stand: a rebound key reads rebound, a
// name no binding holds stays as written. The first tip after an intro tells the help key, once.
TEST_F(DisplayTest, TipsShowTheBoundKeysAndTheFirstTipAfterAnIntroTheHelpKey)
{
    GameWindow* hud = Start(kTraining);
    ASSERT_NE(hud, nullptr);
    const std::string tip = "Hold Raise Bed [{DumpTruck/Raise Bed}], then {Nowhere/Raise Bed} and {broken";
    hud->ShowTip(tip);
    EXPECT_EQ(Text(*hud, "tips"), "Hold Raise Bed [9 (numpad)], then {Nowhere/Raise Bed} and {broken");
    app.bindings.SetControl("DumpTruck", "Raise Bed", qw::Input(0, 0, 18, 0)); // the E key
    hud->ShowTip(tip);
    EXPECT_EQ(Text(*hud, "tips"), "Hold Raise Bed [E], then {Nowhere/Raise Bed} and {broken");
    // A control the player left without a key says where to give it one.
    app.bindings.SetControl("DumpTruck", "Raise Bed", qw::Input());
    hud->ShowTip(tip);
    EXPECT_EQ(Text(*hud, "tips"), "Hold Raise Bed [no key: set one in Options], then {Nowhere/Raise Bed} and {broken");

    hud->SetIntroPlaying(true);
    hud->ShowTip("During the flight");
    EXPECT_EQ(Text(*hud, "tips"), "During the flight");
    hud->SetIntroPlaying(false);
    hud->ShowTip("Throttle Up [{Common/Throttle Up}] to drive.");
    EXPECT_EQ(Text(*hud, "tips"), "F1: help and keys. Throttle Up [W] to drive.");
    hud->ShowTip("Brake to stop.");
    EXPECT_EQ(Text(*hud, "tips"), "Brake to stop.");
}

// F7 shows the open objective with the tip the mission gave for it, its keys as bound now; a tip
// given for an earlier objective, or in an earlier job, is not repeated. Free play, which has no
// tips, opens with the help key.
TEST_F(DisplayTest, F7ShowsTheOpenObjectiveWithItsTipAndFreePlayTellsTheHelpKey)
{
    GameWindow* hud = Start(kTraining);
    ASSERT_NE(hud, nullptr);
    auto mission = RunMission();
    hud->ShowTip("Hold Raise Bed [{DumpTruck/Raise Bed}] to tip it.");
    Update(*hud, 5.0f);
    EXPECT_FALSE(Visible(*hud, "tips group"));
    app.bindings.SetControl("DumpTruck", "Raise Bed", qw::Input(0, 0, 18, 0)); // the E key
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_TRUE(Visible(*hud, "tips group"));
    EXPECT_EQ(Text(*hud, "tips"), "objective 0: Hold Raise Bed [E] to tip it.");

    // The next objective opens: its title alone until the mission gives its tip.
    missions.ObjectiveComplete(0, true);
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_EQ(Text(*hud, "tips"), "objective 1");
    hud->ShowTip("Then lower it.");
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_EQ(Text(*hud, "tips"), "objective 1: Then lower it.");

    // A new job forgets the last one's tip.
    hud->Show(true);
    mission = RunMission();
    missions.ObjectiveComplete(0, true);
    EXPECT_TRUE(hud->OnKey(Special(118)));
    EXPECT_EQ(Text(*hud, "tips"), "objective 1");

    missions.ClearMission();
    hud = Start(kFreePlay);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(Visible(*hud, "tips group"));
    EXPECT_EQ(Text(*hud, "tips"), "F1: help and keys.");
    Update(*hud, 5.0f);
    EXPECT_FALSE(Visible(*hud, "tips group"));
}

// Every sentence the shipped mission scripts hold (their tips, objectives and descriptions): the
// string literals of the files, adjacent ones joined as Python joins them.
std::vector<std::string> ShippedSentences()
{
    std::vector<std::string> sentences;
    const char* source = std::getenv("BF_SOURCE_DIR");
    if (!source)
        return sentences;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(source) / "data/Missions")) {
        if (entry.path().extension() != ".py")
            continue;
        std::ifstream in(entry.path());
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string joined;
        bool joining = false; // only blanks and line ends since the last literal
        for (std::size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (c == '#') {
                i = code.find('\n', i);
                if (i == std::string::npos)
                    break;
                continue;
            }
            if (c == '\'' || c == '"') {
                if (code.compare(i, 3, std::string(3, c)) == 0) { // a docstring
                    i = code.find(std::string(3, c), i + 3);
                    if (i == std::string::npos)
                        break;
                    i += 2;
                    continue;
                }
                std::string literal;
                for (++i; i < code.size() && code[i] != c; ++i) {
                    if (code[i] == '\\' && i + 1 < code.size())
                        ++i;
                    literal += code[i];
                }
                joined = joining ? joined + literal : literal;
                joining = true;
                continue;
            }
            if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
                continue;
            if (joining && joined.size() >= 12 && joined.find(' ') != std::string::npos)
                sentences.push_back(joined);
            joining = false;
        }
    }
    return sentences;
}

TEST_F(DisplayTest, EveryShippedTipWrapsWhollyInsideTheTipBox)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    guiTextBox* tips = Child<guiTextBox>(*hud, "tips");
    guiGlyph* group = hud->FindByName("tips group");
    ASSERT_TRUE(tips && tips->GetInnerText() && group);
    const std::vector<std::string> sentences = ShippedSentences();
    ASSERT_GT(sentences.size(), 20u);
    std::int32_t shortest = 0, tallest = 0;
    for (const std::string& sentence : sentences) {
        hud->ShowTip(sentence);
        Update(*hud, 0.25f);
        const guiText& text = *tips->GetInnerText();
        EXPECT_EQ(text.GetText(), game::WithBoundKeys(sentence, app.bindings.GetControls()));
        EXPECT_EQ(text.GetText().find('{'), std::string::npos) << sentence;
        EXPECT_GT(text.GetQuadCount(), 0) << sentence;
        EXPECT_EQ(text.GetCutCount(), 0) << sentence;
        const std::int32_t height = group->GetPixelSize().y;
        EXPECT_LE(height, 300) << sentence;
        shortest = shortest == 0 ? height : std::min(shortest, height);
        tallest = std::max(tallest, height);
    }
    // The box follows the tip: a one-line tip keeps a small box.
    EXPECT_LT(shortest, tallest);
    hud->ShowTip("Mind the trench.");
    Update(*hud, 0.25f);
    EXPECT_EQ(group->GetPixelSize().y, shortest);
}

TEST_F(DisplayTest, PausingFollowsTheLabelAndTheRadioMusic)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    hud->SetPaused(true, false);
    EXPECT_FALSE(Visible(*hud, "paused"));
    hud->SetPaused(true, true);
    EXPECT_TRUE(Visible(*hud, "paused"));
    hud->SetPaused(false, false);
    EXPECT_FALSE(Visible(*hud, "paused"));
    EXPECT_TRUE(sound.calls.empty()); // the radio is off in the layout
}

// The letter 'p' shares F1's code: typed, it is no help key and reaches the window.
TEST_F(DisplayTest, TypedKeysAreNotFunctionKeys)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    int helpRuns = 0;
    game::RegisterScreen("Help Window", [&helpRuns] {
        ++helpRuns;
        return new FixturePage("Help Window");
    });
    hud->OnKey(Typed(112));
    hud->OnKey(Typed(113));
    EXPECT_EQ(helpRuns, 0);
    EXPECT_EQ(hud->GetHudMode(), 0);
    EXPECT_TRUE(hud->OnKey(Special(112)));
    EXPECT_EQ(helpRuns, 1);
    EXPECT_TRUE(hud->OnKey(Typed(93)));
    EXPECT_TRUE(hud->OnKey(Typed(91)));
    levels.SetGameMode(kFreePlay);
    EXPECT_TRUE(hud->OnKey(Typed(67, true, true)));
}

// A layout without one widget: the display builds and every operation runs.
class MissingWidget : public DisplayTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void WriteLayouts(std::string_view) override { DisplayTest::WriteLayouts(GetParam()); }
};
TEST_P(MissingWidget, TheDisplayWorksWithWhatIsThere)
{
    GameWindow* hud = Start(kCareer);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->FindByName(GetParam()), nullptr);
    RunMission();
    Gui().SetModalFrame([] { return false; });
    MissionDetail detail;
    hud->SetMissionDetail(detail);
    hud->ShowMessage(true, "m");
    hud->ShowTip("t");
    hud->ShowObjective(1);
    hud->SetTimeRemaining(3.0f);
    hud->ShowTimer(true);
    hud->SetIntroPlaying(true);
    hud->OnKey(Special(27));
    hud->SetIntroPlaying(false);
    for (int code : {27, 112, 113, 114, 115, 116, 117, 118, 119})
        hud->OnKey(Special(code));
    for (int code : {93, 91, 67})
        hud->OnKey(Typed(code, true, true));
    gui::MouseData mouse;
    mouse.AddMotion(3, 4, 0);
    hud->OnMouseMove(mouse);
    for (int mode : {0, 1, 2, 3, 3})
        hud->SetHudMode(mode);
    hud->SetPaused(true, true);
    hud->SetPaused(false, true);
    hud->DisableEscape(true, 1.0f);
    if (IHudTextBox* depth = hud->FindTextBox("depth")) {
        depth->Show();
        depth->SetPosition(10, 20);
        depth->BringToFront();
        depth->Hide();
    }
    Update(*hud, 5.0f);
    hud->RadioIn();
    Update(*hud, 5.0f);
    hud->Show(false);
    hud->Show(true);
}
INSTANTIATE_TEST_SUITE_P(Display, MissingWidget, ::testing::ValuesIn(content::kHudWidgets), WidgetTestName);

} // namespace
} // namespace displaytest

// The result page on its layout: the money, scores, bars, icon and comments of a finished job, the
// page found again for the next job, Continue back to the career status page with the players file
// written (or a message when it cannot be), and a layout that lacks any one of its widgets.

#include "game/display/MissionCompleteWindow.h"
#include "game/menu/MainWindow.h"
#include "gui/drawing/guiImage.h"
#include "gui/windows/guiMessageBox.h"
#include "tests/game/display/DisplayFixture.h"
#include "tests/support/WriteFailure.h"
#include "tools/content/ContentMenus.h"
#include "world/level/qwLevel.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using game::MissionDetail;
using game::User;

namespace displaytest {
namespace {

using game::MissionCompleteWindow;

// Builds a score record for job id 4 with the total taken from User::Total once speed, accuracy
// and safety are set, so every test sees the game's own total rule. In the cases below, 50, 90 and
// 70 give 70, and 80, 150 and 70 give 100.
User::MissionScore Record(bool passed, float speed, float accuracy, float safety, int bonus, int money)
{
    User::MissionScore s;
    s.id = 4;
    s.passed = passed;
    s.speed = speed;
    s.accuracy = accuracy;
    s.safety = safety;
    s.total = User::Total(s);
    s.bonus = bonus;
    s.money = money;
    return s;
}

class ResultPageTest : public DisplayTest
{
protected:
    // Installs the real result page before any test builds or completes a job. A level is made
    // current because Fill leaves the page untouched without one (see
    // FillingWithoutALevelDoesNothing). The pay of 2000 and lease of 400 are the figures the money
    // lines read back.
    void SetUp() override
    {
        DisplayTest::SetUp();
        // The real result page, as the game installs it.
        missions.Pages().SetResultPage(&results);
        levels.SetLevel(level.get(), false);
        detail.pay = 2000;
        detail.equipcost = 400;
    }
    // The manager lets go of the level while the member still holds it, before the base fixture
    // tears the display down.
    void TearDown() override
    {
        levels.DeleteLevel();
        DisplayTest::TearDown();
    }
    // Null when no page was made yet or when the window under that name is not a
    // MissionCompleteWindow.
    MissionCompleteWindow* Page()
    {
        return dynamic_cast<MissionCompleteWindow*>(Gui().FindWindow(MissionCompleteWindow::kName));
    }
    // Makes the screen or returns the one already registered under the page's name; the
    // static_cast relies on that name belonging to MissionCompleteWindow.
    MissionCompleteWindow* Build()
    {
        return static_cast<MissionCompleteWindow*>(game::FindOrCreateScreen(MissionCompleteWindow::kName));
    }
    std::string Text(const char* name)
    {
        guiTextBox* box = nullptr;
        return Page() && Page()->GetChild(name, box) ? box->GetText() : "<none>";
    }
    // A default colour when the widget is missing, which then fails ExpectColour.
    qwColor Colour(const char* name)
    {
        guiTextBox* box = nullptr;
        return Page() && Page()->GetChild(name, box) ? box->GetInnerText()->GetColor() : qwColor();
    }
    std::string Icon()
    {
        guiImage* icon = nullptr;
        return Page() && Page()->GetChild("icon", icon) ? icon->GetFilename() : "<none>";
    }
    // In pixels of the 800 x 600 screen: the layout gives the bars' full width in fractions of it.
    float BarWidth(const char* name)
    {
        // Answers -1 when the bar is missing, which no expected width matches.
        guiImage* bar = nullptr;
        return Page() && Page()->GetChild(name, bar) ? static_cast<float>(bar->ToPixels(bar->GetSize()).x) : -1.0f;
    }

    std::shared_ptr<qwLevel> level = std::make_shared<qwLevel>();
    game::ResultPage results;
    MissionDetail detail;
};

TEST_F(ResultPageTest, APassedJobShowsItsMoneyScoresBarsAndThumbsUp)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    // Damages of 37.9 read "$ -37", truncated rather than rounded. The money line shows the
    // record's 1472, not the sum of the lines above it (2000 - 400 - 37 + 243 would be 1806).
    page->Fill(detail, Record(true, 50, 90, 70, 243, 1472), "<text>Well done</text>", 37.9f);
    EXPECT_EQ(Text("pay"), "$ 2000");
    EXPECT_EQ(Text("equipment cost"), "$ -400");
    EXPECT_EQ(Text("damages"), "$ -37");
    EXPECT_EQ(Text("money"), "$ 1472");
    EXPECT_EQ(Text("bonus"), "$ 243");
    // Earned money and bonus both read in the gold colour.
    ExpectColour(Colour("money"), 0.925f, 0.6666f, 0.1333f);
    ExpectColour(Colour("bonus"), 0.925f, 0.6666f, 0.1333f);
    EXPECT_EQ(Text("speed score"), "50");
    EXPECT_EQ(Text("accuracy score"), "90");
    EXPECT_EQ(Text("safety score"), "70");
    EXPECT_EQ(Text("total score"), "70");
    // Each scale is the score over 100 (50 gives 0.5), and each bar's drawn width is that scale
    // times the layout's full bar width, to within a pixel.
    const std::array<float, 4> scales = page->GetBarScales();
    const float expected[4] = {0.5f, 0.9f, 0.7f, 0.7f};
    const char* bars[4] = {"speed bar", "accuracy bar", "safety bar", "total bar"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(scales[i], expected[i], 1e-5f) << bars[i];
        EXPECT_NEAR(BarWidth(bars[i]), content::kResultBarWidth * expected[i], 1.0f) << bars[i];
    }
    EXPECT_EQ(Icon(), "UI/career/thumbs_up.bmp");
}

// A failed job is not kept for the player, so its lease and damages never reach the player's money:
// the page earns nothing, as the career status shows after it.
TEST_F(ResultPageTest, AFailedJobShowsThumbsDownAGoldZeroBonusAndNoMoneyEarned)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    // The record's -437 is not shown: a failed job's money line reads zero, still in gold.
    page->Fill(detail, Record(false, 20, 40, 60, 0, -437), "", 0.0f);
    EXPECT_EQ(Icon(), "UI/career/thumbs_down.bmp");
    EXPECT_EQ(Text("bonus"), "$ 0");
    ExpectColour(Colour("bonus"), 0.925f, 0.6666f, 0.1333f);
    EXPECT_EQ(Text("money"), "$ 0");
    ExpectColour(Colour("money"), 0.925f, 0.6666f, 0.1333f);
    // A negative bonus turns the bonus line pure red even on a failed job, while a zero bonus
    // stays gold.
    page->Fill(detail, Record(false, 0, 0, 0, -5, 0), "", 0.0f);
    ExpectColour(Colour("bonus"), 1.0f, 0.0f, 0.0f);
}

// A failed job earned none of its scores, however its measures came out: a quick, harmless quit
// measures full marks on speed and safety. Its money lines are what it earned, and add up.
TEST_F(ResultPageTest, AFailedJobsScoresAndMoneyLinesShowNothingEarned)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    // Full measures still show "-" with empty bars, and the detail's pay and lease lines also read
    // zero, so every line adds up to the zero money.
    page->Fill(detail, Record(false, 100, 100, 100, 0, -437), "", 37.9f);
    const char* scores[4] = {"speed score", "accuracy score", "safety score", "total score"};
    const char* bars[4] = {"speed bar", "accuracy bar", "safety bar", "total bar"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(scores[i]), "-") << scores[i];
        EXPECT_EQ(page->GetBarScales()[i], 0.0f) << bars[i];
        EXPECT_LT(BarWidth(bars[i]), 1.0f) << bars[i];
    }
    EXPECT_EQ(Text("pay"), "$ 0");
    EXPECT_EQ(Text("equipment cost"), "$ 0");
    EXPECT_EQ(Text("damages"), "$ 0");
    EXPECT_EQ(Text("bonus"), "$ 0");
    EXPECT_EQ(Text("money"), "$ 0");
}

// Nothing charged reads "$ 0", never "$ -0".
TEST_F(ResultPageTest, NoDamagesAndNoLeaseReadZero)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    detail.equipcost = 0;
    // Damages of 0.4 truncate to zero and, like the zero lease, must print without a minus sign.
    page->Fill(detail, Record(true, 100, 100, 100, 0, 2000), "", 0.4f);
    EXPECT_EQ(Text("damages"), "$ 0");
    EXPECT_EQ(Text("equipment cost"), "$ 0");
    EXPECT_EQ(Text("money"), "$ 2000");
}

// A passed job that cost more than it paid is kept, loss and all, in red.
TEST_F(ResultPageTest, APassedJobsLossShowsInRed)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    // The loss colour for money (1, 0.45, 0.4) differs from the pure red of a negative bonus.
    page->Fill(detail, Record(true, 20, 40, 60, 0, -437), "", 0.0f);
    EXPECT_EQ(Text("money"), "$ -437");
    ExpectColour(Colour("money"), 1.0f, 0.45f, 0.4f);
}

// One row: the three measures, the total's expected text and bar scale, then the accuracy bar's
// expected scale and text.
struct BarCase
{
    float speed, accuracy, safety;
    const char* totalText;
    float totalScale, accuracyScale;
    const char* accuracyText;
};
class ResultBars : public ResultPageTest, public ::testing::WithParamInterface<BarCase>
{
};
TEST_P(ResultBars, ScoresAreTruncatedAndBarsStayInsideTheirFrames)
{
    const BarCase& c = GetParam();
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    page->Fill(detail, Record(true, c.speed, c.accuracy, c.safety, 0, 0), "", 0.0f);
    EXPECT_EQ(Text("total score"), c.totalText);
    EXPECT_EQ(Text("accuracy score"), c.accuracyText);
    EXPECT_NEAR(page->GetBarScales()[3], c.totalScale, 1e-5f);
    EXPECT_NEAR(page->GetBarScales()[1], c.accuracyScale, 1e-5f);
}
// Text truncates while bars clamp to 0..1. 99.9 reads "99" but keeps a 0.999 bar, accuracy 150
// reads "150" with a full bar, and -20 reads "-20" with an empty bar. The total of 10, -20 and 5
// reads "-1" with an empty bar.
INSTANTIATE_TEST_SUITE_P(Display, ResultBars,
                         ::testing::Values(BarCase{50, 60, 70, "60", 0.6f, 0.6f, "60"},
                                           BarCase{80, 150, 70, "100", 1.0f, 1.0f, "150"},
                                           BarCase{10, -20, 5, "-1", 0.0f, 0.0f, "-20"},
                                           BarCase{99.9f, 99.9f, 99.9f, "99", 0.999f, 0.999f, "99"}));

TEST_F(ResultPageTest, FillingWithoutALevelDoesNothing)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    // Only the level is removed; the page built above stays, and Fill must then leave its pay line
    // unset.
    levels.DeleteLevel();
    page->Fill(detail, Record(true, 50, 90, 70, 243, 1472), "", 37.0f);
    EXPECT_NE(Text("pay"), "$ 2000");
}

TEST_F(ResultPageTest, AScoredJobClosesTheDisplayAndShowsThePageReusedForTheNextJob)
{
    game::GameWindow* hud = Start(game::GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    // Completing a job hides the HUD and shows the page last in the GUI's window list.
    missions.MissionComplete(true);
    MissionCompleteWindow* page = Page();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsVisible());
    EXPECT_FALSE(hud->IsVisible());
    EXPECT_EQ(Gui().GetWindows().back(), page);

    // A second job that fails must refill the same window: exactly one window carries the page's
    // name, and it now shows thumbs down.
    hud = Start(game::GameWindow::kCareer);
    RunMission();
    missions.MissionComplete(false);
    EXPECT_EQ(Page(), page);
    int pages = 0;
    for (guiWindow* window : Gui().GetWindows())
        pages += window->GetName() == MissionCompleteWindow::kName;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(Icon(), "UI/career/thumbs_down.bmp");
}

// Continue on a real main menu with a fixture career status page, in a working folder that holds
// the players file.
class ContinueTest : public ResultPageTest
{
protected:
    void SetUp() override
    {
        // Order matters. The menu layouts must exist before the main window is made, and the
        // career status name must be taken by a FixturePage before Continue looks it up. A
        // selected player is needed for the players file, and a passed career job must leave the
        // page up before each test presses Continue.
        ResultPageTest::SetUp();
        ASSERT_TRUE(content::WriteMenuLayouts(dir.Str() + "/UI"));
        std::filesystem::create_directories(work.Path() / "Data");
        main = dynamic_cast<game::MainWindow*>(
            game::FindOrCreateScreen(game::MainWindow::kName, [] { return new game::MainWindow(); }));
        ASSERT_NE(main, nullptr);
        career = static_cast<FixturePage*>(game::FindOrCreateScreen(MissionCompleteWindow::kCareerStatus, [] {
            return new FixturePage(MissionCompleteWindow::kCareerStatus);
        }));
        users.AddUser(std::make_shared<User>(1, "Pat"));
        users.SelectUser(1);
        hud = Start(game::GameWindow::kCareer);
        RunMission();
        missions.MissionComplete(true);
        ASSERT_NE(Page(), nullptr);
    }
    std::string UsersFile() const
    {
        // Reads the whole players file from the working folder; an empty string if it cannot be
        // opened.
        std::ifstream in(work.Path() / "Data/Users.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bftest::TempDir work;
    // Declared after work, so the folder exists before the current directory moves into it for the
    // fixture's whole life.
    bftest::ScopedCurrentDir inWork{work.Path()};
    game::MainWindow* main = nullptr;
    FixturePage* career = nullptr;
    game::GameWindow* hud = nullptr;
};

TEST_F(ContinueTest, ReturnsToTheCareerStatusPageAndWritesThePlayersFile)
{
    // Cleared so that only the sounds Continue causes are checked.
    sound.calls.clear();
    EXPECT_TRUE(Page()->OnContinue());
    EXPECT_EQ(main->GetPage(), career);
    // Show(false) ran before the write: the menu music was restarted.
    EXPECT_NE(std::find(sound.calls.begin(), sound.calls.end(), "music Sounds\\Music\\Interface"), sound.calls.end());
    EXPECT_NE(UsersFile().find("Pat"), std::string::npos);
    // Two one-second input frames run before the page is expected hidden and the career page
    // shown.
    input.Frame(1.0f);
    input.Frame(1.0f);
    EXPECT_FALSE(Page()->IsVisible());
    EXPECT_GE(career->shows, 1);
}

TEST_F(ContinueTest, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    {
        std::ofstream old(work.Path() / "Data/Users.xml");
        old << "old players";
    }
    std::string caption;
    std::string text;
    // The modal loop's frame notes the message box's caption while it is up; it returns false on
    // each frame.
    Gui().SetModalFrame([&] {
        if (guiMessageBox* box = Gui().GetMessageBox()) {
            caption = box->GetCaptionBox() ? box->GetCaptionBox()->GetText() : "";
            text = "shown";
        }
        return false;
    });
    {
        // Only inside this block does the write of the players file fail. Continue must still
        // return true and move to the career page, after showing a message and keeping the old
        // file.
        bftest::ScopedWriteFailure fail(1);
        EXPECT_TRUE(Page()->OnContinue());
    }
    EXPECT_EQ(text, "shown");
    EXPECT_EQ(caption, "Brickfall");
    EXPECT_EQ(UsersFile(), "old players");
    EXPECT_EQ(main->GetPage(), career);
}

TEST_F(ResultPageTest, ContinueWithoutTheDisplayDoesNothing)
{
    MissionCompleteWindow* page = Build();
    ASSERT_NE(page, nullptr);
    page->Fill(detail, Record(true, 50, 90, 70, 243, 1472), "", 0.0f);
    // The page is filled without any game display started, so Continue returns true yet makes no
    // sound call.
    EXPECT_TRUE(page->OnContinue());
    EXPECT_EQ(sound.calls, std::vector<std::string>{});
}

class MissingResultWidget : public ResultPageTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Each case writes the layouts without the widget named by the parameter.
    void WriteLayouts(std::string_view) override { DisplayTest::WriteLayouts(GetParam()); }
};
TEST_P(MissingResultWidget, ThePageWorksWithWhatIsThere)
{
    game::GameWindow* hud = Start(game::GameWindow::kCareer);
    ASSERT_NE(hud, nullptr);
    RunMission();
    missions.MissionComplete(true);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->FindByName(GetParam()), nullptr);
    // Out-of-range scores, a negative bonus and money, and comment text exercise every widget
    // path; Fill and Continue must run with the widget absent.
    Page()->Fill(detail, Record(false, 150, 20, 30, -4, -5), "<text>x</text>", 3.0f);
    Page()->OnContinue();
}
INSTANTIATE_TEST_SUITE_P(Display, MissingResultWidget, ::testing::ValuesIn(content::kResultWidgets), WidgetTestName);

} // namespace
} // namespace displaytest

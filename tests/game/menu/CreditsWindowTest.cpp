// The credits page on the shipped layout: the panel's 70-second scroll through its frame, driven by
// GUI frames of a fixed length, its restart at every showing and before the first layout, the
// version text, and the time ramp it scrolls by.

#include "game/menu/CreditsWindow.h"
#include "gui/actions/guiTimeRamp.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "game/menu/MenuScreens.h"
#include "tests/game/menu/MenuFixture.h"

#include <filesystem>

namespace menutest {
namespace {

TEST(TimeRamp, ClampsToItsSpanAndStepsWhenItHasNone)
{
    const guiTimeRamp ramp(0.0f, 70.0f, 300.0f, -700.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(-5.0f), 300.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(0.0f), 300.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(35.0f), -200.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(70.0f), -700.0f);
    EXPECT_FLOAT_EQ(ramp.Evaluate(80.0f), -700.0f);
    const guiTimeRamp step(2.0f, 2.0f, 1.0f, 5.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(2.0f), 5.0f);
}

// A game folder without the credits layout has no credits page: the menu then finds none to show.
TEST_F(MenuTest, NoCreditsPageIsMadeWithoutItsLayout)
{
    game::RegisterMenuScreens();
    const std::filesystem::path layout = dir.Path() / "UI/common/credits.qwb";
    ASSERT_TRUE(std::filesystem::remove(layout)) << layout;
    EXPECT_EQ(game::FindOrCreateScreen(game::CreditsWindow::kName), nullptr);
    EXPECT_EQ(Gui().FindWindow(game::CreditsWindow::kName), nullptr);
}

class Credits : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        game::RegisterScreen(game::CreditsWindow::kName, [] { return new game::CreditsWindow(); });
        page = static_cast<game::CreditsWindow*>(game::FindOrCreateScreen(game::CreditsWindow::kName));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->GetChild("panel", panel));
    }
    // The panel's top edge inside the frame, in pixels.
    float PanelY() const { return panel->GetPosition().y; }
    // Frames of a quarter second up to the time.
    void RunTo(float seconds)
    {
        while (page->GetElapsed() + 0.125f < seconds)
            input.Frame(0.25f);
    }

    game::CreditsWindow* page = nullptr;
    guiGroup* panel = nullptr;
};

TEST_F(Credits, ThePanelRisesThroughItsFrameInSeventySecondsAndStartsAgain)
{
    // Shown and laid out once, so the heights are known at the next showing.
    Gui().ShowWindow(page);
    input.Frame();
    input.Frame();
    Gui().CloseWindow(page, 1);
    Gui().ShowWindow(page);
    EXPECT_FLOAT_EQ(page->GetRamp().startValue, static_cast<float>(content::kCreditsFrameHeight));
    EXPECT_FLOAT_EQ(page->GetRamp().endValue, -static_cast<float>(content::kCreditsPanelHeight));
    EXPECT_EQ(page->GetElapsed(), 0.0f);
    input.Frame(0.25f);
    EXPECT_NEAR(PanelY(), 300.0f - 1000.0f * 0.25f / 70.0f, 1.0f);
    RunTo(35.0f);
    EXPECT_NEAR(PanelY(), -200.0f, 1.0f);
    RunTo(69.8f);
    EXPECT_LT(PanelY(), -690.0f);
    input.Frame(0.25f);
    EXPECT_NEAR(PanelY(), 300.0f, 1.0f);

    // Every showing starts from the bottom of the frame.
    RunTo(20.0f);
    Gui().CloseWindow(page, 1);
    Gui().ShowWindow(page);
    EXPECT_EQ(page->GetElapsed(), 0.0f);
    input.Frame(0.25f);
    EXPECT_NEAR(PanelY(), 300.0f, 5.0f);

    guiTextBox* version = nullptr;
    ASSERT_TRUE(page->GetChild("version", version));
    EXPECT_EQ(version->GetText(), "Version: 1.00");
}

// A page laid out for the first time knows its heights only after its first update has placed
// its children: the scroll waits for them and starts at 0 s then.
TEST_F(Credits, ShownBeforeItsFirstLayoutItMeasuresOnceLaidOut)
{
    Gui().ShowWindow(page);
    EXPECT_FLOAT_EQ(page->GetRamp().startValue, 0.0f);
    input.Frame(0.25f);
    input.Frame(0.25f);
    EXPECT_FLOAT_EQ(page->GetRamp().startValue, 300.0f);
    EXPECT_FLOAT_EQ(page->GetRamp().endValue, -700.0f);
    EXPECT_EQ(page->GetElapsed(), 0.0f);
    input.Frame(0.25f);
    EXPECT_EQ(page->GetElapsed(), 0.25f);
    RunTo(35.0f);
    EXPECT_NEAR(PanelY(), -200.0f, 1.0f);
}

TEST(CreditsVersion, TheMinorNumberTakesTwoDigits)
{
    EXPECT_EQ(game::CreditsWindow::VersionText(1, 0), "Version: 1.00");
    EXPECT_EQ(game::CreditsWindow::VersionText(2, 5), "Version: 2.05");
    EXPECT_EQ(game::CreditsWindow::VersionText(1, 12), "Version: 1.12");
}

} // namespace
} // namespace menutest

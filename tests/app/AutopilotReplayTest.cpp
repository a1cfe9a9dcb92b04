// The input replay in the running application, on the shipped menu layouts and the null device:
// Esc through the splash, the cursor moved onto a button by relative motion and clicked, text typed
// with capitals into the console, and a step that times out ending the game with exit code 2.

#include "tests/app/AppHarness.h"

#include "app/autopilot/Autopilot.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "tools/content/ContentMenus.h"

#include <chrono>

namespace bftest {
namespace {

class AutopilotReplay : public AppHarness
{
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        ASSERT_TRUE(content::WriteMenuLayouts((dir.Path() / "UI").string()));
    }

    // The replay of the text over a scripted keyboard and mouse that report nothing themselves.
    void Install(const std::string& text)
    {
        std::vector<autopilot::Step> steps;
        autopilot::ParseError error;
        ASSERT_TRUE(autopilot::ParseSteps(text, steps, error)) << error.line << ": " << error.message;
        replay = std::make_unique<autopilot::Replay>(std::move(steps), autopilot::MakeGameView(*app));
        auto devices = std::make_unique<FakeInputBackend>();
        input = devices.get();
        replay->Install(*qwInputManager::GetInstance(), std::move(devices));
    }

    // Frames of 20 ms until the replay is through its steps, fails, or the game quits; at most
    // seconds of real time (timeouts are measured on the real clock).
    void RunFrames(double seconds = 20.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!replay->Finished() && !app->IsQuitPosted() && std::chrono::steady_clock::now() < end)
            FrameAfter(0.02);
        // The last step's effects (a released button, the last typed key) reach the GUI next frame.
        for (int i = 0; i < 3 && !app->IsQuitPosted(); ++i)
            FrameAfter(0.02);
    }

    std::unique_ptr<autopilot::Replay> replay;
};

TEST_F(AutopilotReplay, EscapesTheSplashAndClicksThroughTheMenu)
{
    Install("key 1\n"
            "wait_window \"Main Window\" 10\n"
            "click \"Main Window\" \"options button\"\n"
            "wait_window \"Options Window\" 10\n"
            "click \"Main Window\" \"quit button\"\n");
    InitApp();
    RunFrames();
    EXPECT_FALSE(replay->Failed());
    EXPECT_TRUE(replay->Finished()) << "stopped at step " << replay->CurrentStep();
    // The quit button ends the game as a player's click does: exit code 0.
    EXPECT_TRUE(app->IsQuitPosted());
    EXPECT_EQ(app->GetExitCode(), 0);
}

TEST_F(AutopilotReplay, TypesCapitalsIntoTheConsole)
{
    // The grave key opens the console; a click on its input line gives it the keys.
    Install("key 1\n"
            "wait_window \"Main Window\" 10\n"
            "key 41\n"
            "click \"Debug Window\" InputBox\n"
            "type \"Tester (1+1)\"\n"
            "expect_text \"Debug Window\" InputBox \"Tester (1+1)\" 5\n");
    InitApp();
    RunFrames();
    EXPECT_FALSE(replay->Failed());
    ASSERT_TRUE(replay->Finished()) << "stopped at step " << replay->CurrentStep();
    auto* box = dynamic_cast<guiTextBox*>(app->Console().GetWindow()->FindByName("InputBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "Tester (1+1)");
}

TEST_F(AutopilotReplay, AStepThatTimesOutEndsTheGameWithCodeTwo)
{
    Install("key 1\n"
            "wait_window \"No Such Window\" 0.3\n"
            "key 1\n");
    InitApp();
    RunFrames(10.0);
    EXPECT_TRUE(replay->Failed());
    EXPECT_EQ(replay->CurrentStep(), 1u);
    EXPECT_TRUE(app->IsQuitPosted());
    EXPECT_EQ(app->GetExitCode(), autopilot::FAILURE_EXIT_CODE);
}

} // namespace
} // namespace bftest

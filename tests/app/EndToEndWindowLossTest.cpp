// The game's window destroyed by another X client, as a window tool's "close" does without asking
// the window manager: at the main menu and in a job, the game ends by itself at once, with exit code
// 1 and the display-loss line, never by a signal.

#include "tests/app/EndToEnd.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>
// After the test framework, whose own "None" the header's macro would rename.
#include <X11/Xlib.h>

#include <string>

namespace bftest {
namespace {

struct Place
{
    const char* name;
    const char* steps; // the steps up to the place
    const char* there; // the line that says the game is there
};

void PrintTo(const Place& p, std::ostream* out)
{
    *out << p.name;
}

class WindowLoss : public ::testing::TestWithParam<Place>
{
};

// The game's window, by the id the window tool finds for its process, destroyed by this client.
bool DestroyWindowOf(const GameProcess& game)
{
    const std::string id = game.FindXWindow(60);
    if (id.empty())
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XDestroyWindow(display, static_cast<::Window>(std::stoul(id)));
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

TEST_P(WindowLoss, EndsTheGameWithItsLineAndCodeOne)
{
    const Place& p = GetParam();
    EndToEndRun run(std::string("WindowLoss") + p.name);
    bool destroyed = false;
    const bool exited = run.Run(p.steps, 300.0, [&](GameProcess& game) {
        if (game.WaitForOutput(p.there, 240.0))
            destroyed = DestroyWindowOf(game);
    });
    ASSERT_TRUE(destroyed) << run.Log();
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    EXPECT_EQ(run.ExitCode(), 1) << run.Log();
    EXPECT_NE(run.Log().find("The display connection is lost: the game's window is gone"), std::string::npos)
        << run.Log();
    EXPECT_EQ(run.Log().find("Sanitizer"), std::string::npos) << run.Log();
}

INSTANTIATE_TEST_SUITE_P(Places, WindowLoss,
                         ::testing::Values(Place{"MainMenu",
                                                 "key 1\n"
                                                 "wait_window \"Main Window\" 120\n",
                                                 "Autopilot: line 2 wait_window done"},
                                           Place{"Job",
                                                 "key 1\n"
                                                 "wait_window \"Main Window\" 120\n"
                                                 "click \"Main Window\" \"training button\"\n"
                                                 "wait_window \"Select Vehicle Window\"\n"
                                                 "click \"Select Vehicle Window\" \"dump truck\"\n"
                                                 "click \"Select Vehicle Window\" \"begin button\"\n"
                                                 "wait_window \"Game Window\" 300\n",
                                                 "Autopilot: line 7 wait_window done"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bftest

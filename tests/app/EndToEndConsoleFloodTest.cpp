// The debug console, opened large on the real game binary under Xvfb, while a job's script prints
// some 400 lines a second into it: the picture shows lines, not an empty box, after ten seconds of
// the flood, when the scripts' output has long run past what passes at once.

#include "tests/app/BoxCheck.h"
#include "tests/app/EndToEnd.h"
#include "tests/app/MenuSteps.h"
#include "tests/app/ScreenCheck.h"
#include "tests/support/GameProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace bftest {
namespace {

constexpr int kConsole = 41;

// A hundred numbered lines every tick, four ticks a second.
constexpr const char* kFlood = "\n\n_count = [0]\n"
                               "def _flood(self, _base=Common.Job.Tick):\n"
                               "    for _ in range(100):\n"
                               "        _count[0] += 1\n"
                               "        print('flood line %d' % _count[0])\n"
                               "    return _base(self)\n"
                               "_build = build\n"
                               "def build():\n"
                               "    job = _build()\n"
                               "    type(job).Tick = _flood\n"
                               "    return job\n"
                               "Missions.register(detail, build)\n";

TEST(ConsoleFlood, ShowsLinesWhileAScriptFloodsIt)
{
    EndToEndRun run("ConsoleFlood");
    std::ofstream(run.Game() / "Missions/Job01.py", std::ios::app) << kFlood;
    const std::string steps = StartSteps() + NewCareerPlayerSteps("Anna") +
                              "wait_window \"Career Status Window\" 60\n"
                              "click \"Career Status Window\" \"continue button\"\n"
                              "wait_window \"Contract Window\"\n"
                              "click \"Contract Window\" \"begin button\"\n"
                              "wait_window \"Game Window\" 300\n"
                              "key " +
                              std::to_string(kConsole) + "\nkey " + std::to_string(kConsole) +
                              "\n"
                              "wait_until time > 10 600\n"
                              "screenshot console\n"
                              "log_widgets \"Debug Window\" console\n"
                              "mark shot\n";
    ASSERT_TRUE(run.Run(steps, 900.0, [](GameProcess& game) {
        if (game.WaitForOutput("Autopilot: mark shot", 800.0)) {
            int status = 0;
            game.TerminateWithin(10.0, status);
        }
    })) << run.Log();
    EXPECT_EQ(run.ExitCode(), 0) << run.Log();
    EXPECT_NE(run.Log().find("Autopilot: mark shot"), std::string::npos) << run.Log();

    ShownWindow console;
    ASSERT_TRUE(ReadShownWindow(run.Log(), "console", console)) << run.Log();
    ExpectConsoleDrawn(run, console, 800, 600);
}

} // namespace
} // namespace bftest

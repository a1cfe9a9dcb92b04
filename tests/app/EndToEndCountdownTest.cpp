// The countdown a script shows, on the real game binary under Xvfb: in a training, set as its intro
// ends, it counts down on the display and in plus.getTimeRemaining(), as it does in the career.

#include "tests/app/FreshGameFolder.h"
#include "tests/app/MenuSteps.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

constexpr double kWaitSeconds = 300.0;
constexpr double kQuitSeconds = 10.0;

// Once the intro is over: a five-minute countdown, shown; twenty ticks (five seconds) later the
// script says what is left.
constexpr const char* kCountdown = "\n\nimport sys\nimport plus\n"
                                   "from Missions import Common\n"
                                   "def _tick(self, _base=Common.Job.Tick):\n"
                                   "    _base(self)\n"
                                   "    if self.introPlaying:\n"
                                   "        return 1\n"
                                   "    self._after = getattr(self, '_after', -1) + 1\n"
                                   "    if self._after == 0:\n"
                                   "        plus.setTimer(300)\n"
                                   "        plus.showTimer(1)\n"
                                   "    elif self._after == 20:\n"
                                   "        sys.stderr.write('countdown left %.1f\\n' % plus.getTimeRemaining())\n"
                                   "    return 1\n"
                                   "_build = build\n"
                                   "def build():\n"
                                   "    job = _build()\n"
                                   "    type(job).Tick = _tick\n"
                                   "    return job\n"
                                   "Missions.register(detail, build)\n";

TEST(TrainingCountdown, CountsDownOnTheDisplayAndForTheScript)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / "Missions/Training0DumpTruck.py", std::ios::app) << kCountdown;
    GameProcess process(BRICKFALL_EXE, game,
                        WriteSteps(dir, "key 1\n"
                                        "wait_window \"Main Window\" 120\n" +
                                            TruckTrainingSteps() +
                                            "wait_window \"Game Window\" 300\n"
                                            "wait_until time > 16 300\n"
                                            "log_text \"Game Window\" \"time remaining\"\n"
                                            "mark counted\n"));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Autopilot: mark counted", kWaitSeconds)) << process.Output();
    int status = 0;
    ASSERT_TRUE(process.TerminateWithin(kQuitSeconds, status)) << process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    const std::string log = process.Output();
    const std::size_t said = log.find("countdown left ");
    ASSERT_NE(said, std::string::npos) << log;
    const double left = std::stod(log.substr(said + 15));
    EXPECT_LT(left, 297.0) << log;
    EXPECT_GT(left, 200.0) << log;
    // Set after the intro's six seconds, read ten or more seconds later.
    const std::string shown = "Autopilot: text \"Game Window\" \"time remaining\": \"00:04:";
    EXPECT_NE(log.find(shown), std::string::npos) << log;
}

} // namespace
} // namespace bftest

// The real game binary under Xvfb with mission scripts that ask too much of it: a tick interval the
// clock cannot count or a frame cannot hold. Each is named in the game's log, the game goes on
// drawing frames, and SIGTERM ends it in order with a player typed in since it started saved. The
// game is followed by the lines it writes, never by the clock.

#include "game/missions/Mission.h"
#include "tests/app/FreshGameFolder.h"
#include "tests/app/MenuSteps.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/wait.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a sanitized build on a busy machine starts slowly.
constexpr double kWaitSeconds = 300.0;
// How soon after SIGTERM the game must have ended. It ends in about a second (the figure is
// printed); the bound tells a game that ignores the request from a sanitized build on a loaded
// machine, where the ordered shut-down alone has taken over two seconds.
constexpr double kQuitSeconds = 10.0;

// A new player, "Anna", typed in on the career's first page, then her first job up to its frames,
// a few seconds of them and a picture. The game runs on the real clock: a flood's cost shows.
const std::string kCareerJobSteps = "key 1\n"
                                    "wait_window \"Main Window\" 120\n" +
                                    NewCareerPlayerSteps("Anna") +
                                    "wait_window \"Career Status Window\"\n"
                                    "click \"Career Status Window\" \"continue button\"\n"
                                    "wait_window \"Contract Window\"\n"
                                    "click \"Contract Window\" \"begin button\"\n"
                                    "wait_window \"Game Window\" 300\n"
                                    "wait_until time > 2 300\n"
                                    "screenshot ticking\n"
                                    "mark drawn\n";
constexpr const char* kCareerJob = "Missions/Job01.py";

struct Interval
{
    const char* name;
    const char* set;  // the lines that give the job its interval, inside build() or Tick
    bool inTick;      // set by the job's first Tick instead of at its start
    const char* line; // what the game says of it
};

void PrintTo(const Interval& i, std::ostream* out)
{
    *out << i.name;
}

const std::string kTooMany =
    "asks for more than " + std::to_string(game::Mission::kMaxTicksPerFrame) + " ticks in a frame";

const Interval Intervals[] = {
    {"Pico", "1e-12", false, kTooMany.c_str()},
    {"BelowAnyClock", "1e-30", false, kTooMany.c_str()},
    {"Zero", "0", false, "tickInterval 0 is not a positive number of seconds; ticking once per frame"},
    {"Negative", "-1", false, "tickInterval -1 is not a positive number of seconds; ticking once per frame"},
    {"NotANumber", "float('nan')", false, "tickInterval nan is not a positive number of seconds"},
    {"Never", "1e30", false, "tickInterval 1e+30 is longer than the day the game's clock counts up to"},
    {"PicoFromTick", "1e-12", true, kTooMany.c_str()},
};

std::string IntervalLines(const Interval& i)
{
    std::string lines = "\n\n_build = build\n";
    if (i.inTick) {
        lines += "def _tick(self, _base=Common.Job.Tick):\n"
                 "    self.tickInterval = " +
                 std::string(i.set) +
                 "\n"
                 "    return _base(self)\n";
    }
    lines += "def build():\n"
             "    job = _build()\n";
    lines += i.inTick ? "    type(job).Tick = _tick\n" : "    job.tickInterval = " + std::string(i.set) + "\n";
    lines += "    return job\n"
             "Missions.register(detail, build)\n";
    return lines;
}

class TickInterval : public ::testing::TestWithParam<Interval>
{
};

TEST_P(TickInterval, IsNamedAndTheGameDrawsOnAndEndsInOrder)
{
    const Interval& i = GetParam();
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / kCareerJob, std::ios::app) << IntervalLines(i);
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, kCareerJobSteps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Autopilot: mark drawn", kWaitSeconds)) << process.Output();
    EXPECT_TRUE(fs::is_regular_file(game / "ScreenShots/ticking.bmp"));

    const auto asked = Clock::now();
    int status = 0;
    ASSERT_TRUE(process.TerminateWithin(kQuitSeconds, status))
        << "still running " << kQuitSeconds << " s after SIGTERM\n"
        << process.Output();
    const double took = std::chrono::duration<double>(Clock::now() - asked).count();
    std::cout << "[ duration ] " << i.name << ": ended " << took << " s after SIGTERM\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    const std::string log = process.Output();
    const std::size_t line = log.find(i.line);
    EXPECT_NE(line, std::string::npos) << log;
    // Said once in the job, however many frames it ran.
    EXPECT_EQ(log.find(i.line, line + 1), std::string::npos) << log;
    EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Missions, TickInterval, ::testing::ValuesIn(Intervals),
                         [](const auto& info) { return std::string(info.param.name); });

// A script that lifts the recursion limit to a million and recurses without end, in plain calls
// or through the interpreter's C functions (a __getattr__ asking for itself): the limit is held
// to what the game's stack takes, the recursion ends in RecursionError, reported as any script
// error (a box when the job's build raised it, the log when its Tick did), and the game goes on.
struct Recursion
{
    const char* name;
    const char* recurse; // a call that never returns
    bool inBuild;        // in the job's build, not its Tick
};

void PrintTo(const Recursion& r, std::ostream* out)
{
    *out << r.name;
}

const Recursion Recursions[] = {
    {"PlainInBuild", "_down(0)", true},
    {"ThroughCInBuild", "_Deep().anything", true},
    {"PlainInTick", "_down(0)", false},
    {"ThroughCInTick", "_Deep().anything", false},
};

std::string RecursionLines(const Recursion& r)
{
    std::string lines = "\n\nimport sys\n"
                        "def _down(n):\n"
                        "    return _down(n + 1)\n"
                        "class _Deep:\n"
                        "    def __getattr__(self, name):\n"
                        "        return getattr(self, name)\n"
                        "_build = build\n";
    if (r.inBuild)
        return lines +
               "def build():\n"
               "    sys.setrecursionlimit(10**6)\n"
               "    " +
               r.recurse +
               "\n"
               "    return _build()\n"
               "Missions.register(detail, build)\n";
    return lines +
           "def _tick(self):\n"
           "    sys.setrecursionlimit(10**6)\n"
           "    " +
           r.recurse +
           "\n"
           "def build():\n"
           "    job = _build()\n"
           "    type(job).Tick = _tick\n"
           "    return job\n"
           "Missions.register(detail, build)\n";
}

class DeepRecursion : public ::testing::TestWithParam<Recursion>
{
};

TEST_P(DeepRecursion, EndsInAScriptErrorAndTheGameGoesOn)
{
    const Recursion& r = GetParam();
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / kCareerJob, std::ios::app) << RecursionLines(r);
    std::string steps = kCareerJobSteps;
    if (r.inBuild) {
        steps = steps.substr(0, steps.find("wait_window \"Game Window\""));
        steps += "wait_window \"message box\" 300\n"
                 "log_text \"message box\" \"text box\"\n"
                 "click \"message box\" \"ok button\"\n"
                 "wait_hidden \"message box\"\n"
                 "wait_window \"Main Window\" 120\n"
                 "mark drawn\n";
    }
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, steps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Autopilot: mark drawn", kWaitSeconds)) << process.Output();
    int status = 0;
    ASSERT_TRUE(process.TerminateWithin(kQuitSeconds, status)) << process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    const std::string log = process.Output();
    EXPECT_NE(log.find("[ sys.setrecursionlimit ] : 1000000 is held to "), std::string::npos) << log;
    EXPECT_NE(log.find("RecursionError: maximum recursion depth exceeded"), std::string::npos) << log;
    if (r.inBuild) {
        const std::size_t box = log.find("Autopilot: text \"message box\" \"text box\"");
        ASSERT_NE(box, std::string::npos) << log;
        EXPECT_NE(log.find("RecursionError", box), std::string::npos) << log;
    }
    const std::string players = ReadFileText(game / "Data/Users.xml");
    EXPECT_NE(players.find("<name>Anna</name>"), std::string::npos) << log;
    EXPECT_EQ(players.find("<User>"), 0u) << players;
}

INSTANTIATE_TEST_SUITE_P(Scripts, DeepRecursion, ::testing::ValuesIn(Recursions),
                         [](const auto& info) { return std::string(info.param.name); });

// A job whose every tick, about one a frame, writes a megabyte to each of sys.stdout, sys.stderr and
// the interpreter's own sys.__stderr__ for a minute of game time: the game's standard error keeps
// under a megabyte, and says what it dropped.
constexpr const char* kFlood = "\n\nimport sys\n"
                               "_BLOCK = ('x' * 99 + '\\n') * 10486\n"
                               "def _flood(self):\n"
                               "    sys.stdout.write(_BLOCK)\n"
                               "    sys.stderr.write(_BLOCK)\n"
                               "    sys.__stderr__.write(_BLOCK)\n"
                               "_build = build\n"
                               "def build():\n"
                               "    job = _build()\n"
                               "    job.tickInterval = 1.0 / 60.0\n"
                               "    type(job).Tick = _flood\n"
                               "    return job\n"
                               "Missions.register(detail, build)\n";
constexpr std::size_t kLogBound = 1u << 20;

TEST(ScriptOutput, AFloodLeavesTheLogUnderItsBoundWithTheDroppedLine)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / kCareerJob, std::ios::app) << kFlood;
    std::string steps = kCareerJobSteps;
    steps = steps.substr(0, steps.find("wait_until")) + "wait_until time > 60 1200\nmark flooded\n";
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, steps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Autopilot: mark flooded", 1500.0)) << process.Output().substr(0, 20000);
    int status = 0;
    ASSERT_TRUE(process.TerminateWithin(kQuitSeconds, status)) << process.Output().substr(0, 20000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string log = process.Output();
    std::cout << "[ bytes ] standard error after the flood: " << log.size() << "\n";
    EXPECT_LT(log.size(), kLogBound) << log.substr(0, 20000);
    EXPECT_NE(log.find("[ sys.stderr ] : "), std::string::npos) << log.substr(0, 20000);
    EXPECT_NE(log.find(" bytes the scripts wrote were dropped"), std::string::npos) << log.substr(0, 20000);
    EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos);
}

} // namespace
} // namespace bftest

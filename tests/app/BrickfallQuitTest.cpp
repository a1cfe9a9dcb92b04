// The game binary under Xvfb, asked to end while it waits on something other than its main loop: a
// message box, the options page capturing a key, a jobsite loading, the publisher splash. Asked by
// SIGTERM, by Ctrl+C in its terminal (SIGINT), by the terminal closing (SIGHUP) or by the window
// manager's close, it leaves through its ordered shut-down, at the main menu, in a job and while a
// script holds it: it ends soon, exits 0 and leaves its settings, controls and players behind. A
// script call stuck in C when the game is asked to end is left behind once the files are saved; the
// window destroyed under such a call ends the game as a lost display. And a mission whose Tick never
// returns is stopped after the scripts' time budget and named in the log, the job ends and the menus
// come back, and a later SIGTERM ends the game as usual. A start without a display fails cleanly. It
// follows the game by the lines it writes, never by the clock.

#include "game/scripting/qwScriptingEngine.h"
#include "tests/app/FreshGameFolder.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sys/wait.h>

using game::qwScriptingEngine;

namespace bftest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Generous: a sanitized build on a busy two-core machine starts slowly.
constexpr double kWaitSeconds = 120.0;
// How soon after a quit request the game must have ended. It ends in about a second (the figure is
// printed); the bound tells a game that ignores the request from a sanitized build on a loaded
// machine, where the ordered shut-down alone has taken over two seconds.
constexpr double kQuitSeconds = 10.0;

// What a window manager sends when the player closes the window: WM_DELETE_WINDOW.
bool CloseWindowOf(const GameProcess& process)
{
    const std::string id = process.FindXWindow(30);
    if (id.empty())
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(std::stoul(id));
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, event.xclient.window, False, NoEventMask, &event) != 0;
    XFlush(display);
    XCloseDisplay(display);
    return sent;
}

enum class Road
{
    Sigterm,
    Sigint, // Ctrl+C in the terminal the game was started from
    Sighup, // that terminal closed
    Close,
};

// Asks the game to end by the road: whether it ended within the seconds, and how long it took.
bool AskToQuit(GameProcess& process, Road road, double seconds, int& status, double& took)
{
    const auto asked = Clock::now();
    bool ended = false;
    if (road == Road::Sigterm) {
        ended = process.TerminateWithin(seconds, status);
    } else if (road == Road::Sigint || road == Road::Sighup) {
        kill(process.Pid(), road == Road::Sigint ? SIGINT : SIGHUP);
        ended = process.WaitForExit(seconds, status);
    } else {
        const bool closed = CloseWindowOf(process);
        EXPECT_TRUE(closed) << "no window to close";
        ended = closed && process.WaitForExit(seconds, status);
    }
    took = std::chrono::duration<double>(Clock::now() - asked).count();
    return ended;
}

struct Waiting
{
    const char* name;
    const char* steps;   // the replay's steps up to the wait
    const char* waitFor; // the line that says the game now waits there
    Road road;
    double seconds; // how soon after the request the game must have ended
    bool player;    // the steps made the player "Anna"
};

void PrintTo(const Waiting& w, std::ostream* out)
{
    *out << w.name;
}

// A new player, then the player page's OK with no name: the message box asks for one.
constexpr const char* kMessageBoxSteps = "key 1\n"
                                         "wait_window \"Main Window\" 120\n"
                                         "click \"Main Window\" \"career button\"\n"
                                         "wait_window \"Choose Player Window\"\n"
                                         "click \"Choose Player Window\" \"new player button\"\n"
                                         "wait_window \"Player Popup\"\n"
                                         "type Anna\n"
                                         "click \"Player Popup\" \"ok button\"\n"
                                         "wait_hidden \"Player Popup\"\n"
                                         "click \"Choose Player Window\" \"new player button\"\n"
                                         "wait_window \"Player Popup\"\n"
                                         "click \"Player Popup\" \"ok button\"\n"
                                         "wait_window \"message box\"\n";

Waiting Cases[] = {
    {"MessageBoxSigterm", kMessageBoxSteps, "Autopilot: shown \"message box\"", Road::Sigterm, kQuitSeconds, true},
    {"MessageBoxSigint", kMessageBoxSteps, "Autopilot: shown \"message box\"", Road::Sigint, kQuitSeconds, true},
    {"MessageBoxSighup", kMessageBoxSteps, "Autopilot: shown \"message box\"", Road::Sighup, kQuitSeconds, true},
    {"MessageBoxClose", kMessageBoxSteps, "Autopilot: shown \"message box\"", Road::Close, kQuitSeconds, true},
    {"KeyCaptureClose",
     "key 1\n"
     "wait_window \"Main Window\" 120\n"
     "click \"Main Window\" \"options button\"\n"
     "wait_window \"Options Window\"\n"
     "click \"Options Window\" \"controls tab\"\n"
     "click \"Options Window\" \"controls list\"\n",
     "Autopilot: line 6 click done", Road::Close, kQuitSeconds, false},
    // The request waits for the next turn of the loading tire.
    {"LoadingSigterm",
     "key 1\n"
     "wait_window \"Main Window\" 120\n"
     "click \"Main Window\" \"free play button\"\n"
     "wait_window \"Select Jobsite Window\"\n"
     "click \"Select Jobsite Window\" \"continue button\"\n"
     "wait_window \"Select Vehicle Window\"\n"
     "click \"Select Vehicle Window\" \"dump truck\"\n"
     "click \"Select Vehicle Window\" \"begin button\"\n",
     "RotateLoading() ", Road::Sigterm, kQuitSeconds, false},
    // The rest of the start-up runs first; the request is honoured at the splash wait.
    {"SplashSigterm", "", "Brickfall: splash stage 0", Road::Sigterm, kWaitSeconds, false},
};

class WaitingGame : public ::testing::TestWithParam<Waiting>
{
};

TEST_P(WaitingGame, EndsInOrderAndSavesWhenAskedToQuit)
{
    const Waiting& w = GetParam();
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, w.steps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput(w.waitFor, kWaitSeconds)) << process.Output();

    int status = 0;
    double took = 0.0;
    const bool ended = AskToQuit(process, w.road, w.seconds, status, took);
    ASSERT_TRUE(ended) << "still running " << w.seconds << " s after the request\n" << process.Output();
    std::cout << "[ duration ] " << w.name << ": ended " << took << " s after the request\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    EXPECT_NE(ReadFileText(game / "Brickfall.cfg").find("[Begin Brickfall Config]"), std::string::npos);
    EXPECT_NE(ReadFileText(game / "Data/controls.xml").find("<Control"), std::string::npos);
    if (w.player) {
        EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos);
    }
    EXPECT_EQ(process.Output().find("Traceback"), std::string::npos) << process.Output();
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitingGame, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The dump truck's training with a Tick that never returns.
constexpr const char* kRunawayTick = "\n\n"
                                     "def _runaway(self):\n"
                                     "    while True:\n"
                                     "        pass\n"
                                     "\n"
                                     "_build = build\n"
                                     "\n"
                                     "def build():\n"
                                     "    job = _build()\n"
                                     "    type(job).Tick = _runaway\n"
                                     "    return job\n"
                                     "\n"
                                     "Missions.register(detail, build)\n";

TEST(RunawayScript, TickIsStoppedNamedAndTheGameGoesOn)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / "Missions/Training0DumpTruck.py", std::ios::app) << kRunawayTick;
    GameProcess process(BRICKFALL_EXE, game,
                        WriteSteps(dir, "key 1\n"
                                        "wait_window \"Main Window\" 120\n"
                                        "click \"Main Window\" \"training button\"\n"
                                        "wait_window \"Select Vehicle Window\"\n"
                                        "click \"Select Vehicle Window\" \"dump truck\"\n"
                                        "click \"Select Vehicle Window\" \"begin button\"\n"
                                        "wait_window \"Game Window\" 300\n"
                                        "wait_window \"message box\" 120\n"
                                        "log_text \"message box\" \"text box\"\n"
                                        "click \"message box\" \"ok button\"\n"
                                        "wait_window \"Select Vehicle Window\" 60\n"
                                        "log_text \"Select Vehicle Window\" \"begin button\"\n"));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("Autopilot: line 7 wait_window done", kWaitSeconds)) << process.Output();
    const auto started = Clock::now();
    ASSERT_TRUE(process.WaitForOutput("was stopped in", kWaitSeconds)) << process.Output();
    const double stoppedAfter = std::chrono::duration<double>(Clock::now() - started).count();
    std::cout << "[ duration ] the runaway Tick was stopped " << stoppedAfter << " s into the job\n";
    ASSERT_TRUE(process.WaitForOutput("Autopilot: line 12 log_text done", kWaitSeconds)) << process.Output();

    // Back on the vehicle page, and the game ends on SIGTERM as it always does.
    int status = 0;
    ASSERT_TRUE(process.TerminateWithin(kQuitSeconds, status)) << process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();

    const std::string log = process.Output();
    // Named with the call, the script file and the function the loop was in.
    const std::string named = "the script call Mission.Tick was stopped in Missions/Training0DumpTruck.py, "
                              "function _runaway";
    EXPECT_NE(log.find(named), std::string::npos) << log;
    const std::string budget =
        "ran past its time budget of " + std::to_string(qwScriptingEngine::kCallBudget.count()) + " s";
    EXPECT_NE(log.find(budget), std::string::npos) << log;
    EXPECT_GE(stoppedAfter, static_cast<double>(qwScriptingEngine::kCallBudget.count()) - 1.0);
    EXPECT_NE(log.find("Autopilot: text \"message box\" \"text box\""), std::string::npos) << log;
    EXPECT_NE(log.find("The job could not be continued."), std::string::npos) << log;
}

// A new player, "Anna", typed in on the career's first page.
constexpr const char* kNewPlayerSteps = "key 1\n"
                                        "wait_window \"Main Window\" 120\n"
                                        "click \"Main Window\" \"career button\"\n"
                                        "wait_window \"Choose Player Window\"\n"
                                        "click \"Choose Player Window\" \"new player button\"\n"
                                        "wait_window \"Player Popup\"\n"
                                        "type Anna\n"
                                        "click \"Player Popup\" \"ok button\"\n"
                                        "wait_hidden \"Player Popup\"\n";
// Then her first career job, up to its first frames.
constexpr const char* kCareerJobSteps = "click \"Choose Player Window\" \"continue button\"\n"
                                        "wait_window \"Career Status Window\"\n"
                                        "click \"Career Status Window\" \"continue button\"\n"
                                        "wait_window \"Contract Window\"\n"
                                        "click \"Contract Window\" \"begin button\"\n"
                                        "wait_window \"Game Window\" 300\n";
constexpr const char* kCareerJob = "Missions/Job01.py";

// A script holding the game thread when the game is asked to close: the request reaches it at
// once (the stop says "the game is closing", not its budget), and the game ends in order, saving;
// a call into C, which nothing can stop, or a script thread that never ends, is left behind: the
// process ends within seconds, once the settings, controls and players are saved.
enum class Holds
{
    Stops,     // the script is stopped and the game ends in order
    LeftBehind // the process ends without waiting for the script
};

struct Holding
{
    const char* name;
    const char* file;    // the script the lines go at the end of
    std::string steps;   // the replay up to where it runs
    const char* waitFor; // the line that says the script now holds the game
    Road road;
    Holds holds;
    bool player = false; // the steps made the player "Anna"
};

constexpr const char* kTraining = "Missions/Training0DumpTruck.py";
constexpr const char* kTrainingSteps = "key 1\n"
                                       "wait_window \"Main Window\" 120\n"
                                       "click \"Main Window\" \"training button\"\n"
                                       "wait_window \"Select Vehicle Window\"\n"
                                       "click \"Select Vehicle Window\" \"dump truck\"\n"
                                       "click \"Select Vehicle Window\" \"begin button\"\n";
constexpr const char* kJobRuns = "wait_window \"Game Window\" 300\n";
constexpr const char* kHolds = "script holds the game";
constexpr const char* kLoop = "    while True:\n        pass\n";
constexpr const char* kCCall = "    sum(range(10**11))\n";
// The watchdog's signal refused; the script carries on into its loop.
constexpr const char* kIgnoresSignal = "    import signal\n"
                                       "    try:\n"
                                       "        signal.signal(signal.SIGUSR2, signal.SIG_IGN)\n"
                                       "    except ValueError:\n"
                                       "        pass\n"
                                       "    while True:\n"
                                       "        pass\n";
// A jobsite whose import never ends: the game imports it while it starts.
constexpr const char* kImportLoop =
    "\nimport sys\nsys.stderr.write('script holds the game\\n')\nwhile True:\n    pass\n";
// A thread of the mission's own that never ends; the job runs on.
constexpr const char* kLiveThread = "\n\nimport sys, threading, time\n"
                                    "def _forever():\n"
                                    "    while True:\n"
                                    "        time.sleep(0.05)\n"
                                    "_build = build\n"
                                    "def build():\n"
                                    "    threading.Thread(target=_forever).start()\n"
                                    "    return _build()\n"
                                    "Missions.register(detail, build)\n";

std::string Tick(const char* body)
{
    return std::string("\n\nimport sys\n"
                       "def _held(self):\n"
                       "    sys.stderr.write('script holds the game\\n')\n") +
           body +
           "_build = build\n"
           "def build():\n"
           "    job = _build()\n"
           "    type(job).Tick = _held\n"
           "    return job\n"
           "Missions.register(detail, build)\n";
}

struct HoldingCase
{
    Holding holding;
    std::string lines;
};

std::vector<HoldingCase> HoldingCases()
{
    return {
        {{"TickLoopSigterm", kTraining, kTrainingSteps, kHolds, Road::Sigterm, Holds::Stops}, Tick(kLoop)},
        {{"TickLoopClose", kTraining, kTrainingSteps, kHolds, Road::Close, Holds::Stops}, Tick(kLoop)},
        {{"IgnoresTheSignalSigterm", kTraining, kTrainingSteps, kHolds, Road::Sigterm, Holds::Stops},
         Tick(kIgnoresSignal)},
        {{"ImportLoopSigterm", "Levels/TrainingYard.py", "", kHolds, Road::Sigterm, Holds::Stops}, kImportLoop},
        {{"ImportLoopClose", "Levels/TrainingYard.py", "", kHolds, Road::Close, Holds::Stops}, kImportLoop},
        {{"CCallSigterm", kTraining, kTrainingSteps, kHolds, Road::Sigterm, Holds::LeftBehind}, Tick(kCCall)},
        {{"CCallClose", kTraining, kTrainingSteps, kHolds, Road::Close, Holds::LeftBehind}, Tick(kCCall)},
        // A player typed in this session, in her career job, whose Tick waits in C.
        {{"CCallNewPlayerSigint", kCareerJob, std::string(kNewPlayerSteps) + kCareerJobSteps, kHolds, Road::Sigint,
          Holds::LeftBehind, true},
         Tick(kCCall)},
        {{"CCallNewPlayerSighup", kCareerJob, std::string(kNewPlayerSteps) + kCareerJobSteps, kHolds, Road::Sighup,
          Holds::LeftBehind, true},
         Tick(kCCall)},
        {{"LiveThreadSigterm", kTraining, std::string(kTrainingSteps) + kJobRuns, "Autopilot: line 7 wait_window done",
          Road::Sigterm, Holds::Stops},
         kLiveThread},
    };
}

class HeldGame : public ::testing::TestWithParam<HoldingCase>
{
};

void PrintTo(const HoldingCase& h, std::ostream* out)
{
    *out << h.holding.name;
}

TEST_P(HeldGame, EndsSoonWhenAskedToQuit)
{
    const Holding& h = GetParam().holding;
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / h.file, std::ios::app) << GetParam().lines;
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, h.steps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput(h.waitFor, kWaitSeconds)) << process.Output();

    int status = 0;
    double took = 0.0;
    const bool ended = AskToQuit(process, h.road, kQuitSeconds, status, took);
    ASSERT_TRUE(ended) << "still running " << kQuitSeconds << " s after the request\n" << process.Output();
    std::cout << "[ duration ] " << h.name << ": ended " << took << " s after the request\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << process.Output();
    const std::string log = process.Output();
    // One left behind waits out the watchdog's grace and ends at once. A stopped script leaves the
    // ordered shut-down its time, which on a loaded machine with a sanitized build takes longer
    // than the game's own second: the stop line below says the request, not the clock, ended it.
    if (h.holds == Holds::LeftBehind) {
        EXPECT_LT(took, 5.0) << log;
    }
    EXPECT_EQ(log.find("ran past its time budget"), std::string::npos) << "the request, not the budget, stops it\n"
                                                                       << log;
    // Either way the settings and controls are saved, and the player typed in.
    EXPECT_NE(ReadFileText(game / "Brickfall.cfg").find("[Begin Brickfall Config]"), std::string::npos) << log;
    EXPECT_NE(ReadFileText(game / "Data/controls.xml").find("<Control"), std::string::npos) << log;
    if (h.player) {
        EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos) << log;
    }
    if (h.holds == Holds::Stops) {
        if (std::string(h.name).rfind("LiveThread", 0) == 0)
            EXPECT_NE(log.find("could not be finalised within 2 s"), std::string::npos) << log;
        else
            EXPECT_NE(log.find("the game is closing"), std::string::npos) << log;
        EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    } else {
        // Saved first, then left behind.
        const std::size_t saved = log.find("are saved before the game ends");
        const std::size_t left = log.find("did not stop when the game was asked to close; the game ends without it");
        EXPECT_NE(saved, std::string::npos) << log;
        EXPECT_NE(left, std::string::npos) << log;
        EXPECT_LT(saved, left) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, HeldGame, ::testing::ValuesIn(HoldingCases()),
                         [](const auto& info) { return std::string(info.param.holding.name); });

// The game's window destroyed by another X client (as a window tool's "close" does without asking
// the window manager) while a Tick waits in C: nothing brings the call back to meet the loss, so the
// game ends as on a lost display, with its line and exit code 1, once the player typed in is saved.
TEST(HeldGameWindowLoss, AWindowDestroyedUnderACallStuckInCEndsTheGameAsALostDisplay)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / kCareerJob, std::ios::app) << Tick(kCCall);
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, std::string(kNewPlayerSteps) + kCareerJobSteps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput(kHolds, kWaitSeconds)) << process.Output();

    const std::string id = process.FindXWindow(30);
    ASSERT_FALSE(id.empty()) << process.Output();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XDestroyWindow(display, static_cast<Window>(std::stoul(id)));
    XSync(display, False);
    XCloseDisplay(display);

    int status = 0;
    ASSERT_TRUE(process.WaitForExit(kQuitSeconds, status)) << "still running, killed\n" << process.Output();
    const std::string log = process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << log;
    EXPECT_NE(log.find("The display connection is lost: the game's window is gone"), std::string::npos) << log;
    EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos) << log;
    EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

// Ctrl+C in the terminal the game runs from, or that terminal closed, wherever the game is: the game
// ends in order as it does on SIGTERM, and the player typed in this session is kept.
struct FromTerminal
{
    const char* name;
    std::string steps;
    const char* waitFor;
    Road road;
    bool player;      // the steps made the player "Anna"
    std::string tick; // lines that replace the career job's Tick, or none
};

void PrintTo(const FromTerminal& t, std::ostream* out)
{
    *out << t.name;
}

std::vector<FromTerminal> TerminalCases()
{
    const std::string player = kNewPlayerSteps;
    const std::string job = player + kCareerJobSteps;
    std::vector<FromTerminal> cases;
    for (Road road : {Road::Sigint, Road::Sighup}) {
        const bool sigint = road == Road::Sigint;
        cases.push_back({sigint ? "MainMenuSigint" : "MainMenuSighup", "key 1\nwait_window \"Main Window\" 120\n",
                         "Autopilot: line 2 wait_window done", road, false, ""});
        cases.push_back({sigint ? "NewPlayerSigint" : "NewPlayerSighup", player, "Autopilot: line 9 wait_hidden done",
                         road, true, ""});
        cases.push_back(
            {sigint ? "JobSigint" : "JobSighup", job, "Autopilot: line 15 wait_window done", road, true, ""});
        cases.push_back({sigint ? "RunawayTickSigint" : "RunawayTickSighup", job, kHolds, road, true, Tick(kLoop)});
    }
    return cases;
}

class TerminalQuit : public ::testing::TestWithParam<FromTerminal>
{
};

TEST_P(TerminalQuit, EndsTheGameInOrderAndKeepsThePlayer)
{
    const FromTerminal& t = GetParam();
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    if (!t.tick.empty())
        std::ofstream(game / kCareerJob, std::ios::app) << t.tick;
    GameProcess process(BRICKFALL_EXE, game, WriteSteps(dir, t.steps));
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput(t.waitFor, kWaitSeconds)) << process.Output();

    int status = 0;
    double took = 0.0;
    const bool ended = AskToQuit(process, t.road, kQuitSeconds, status, took);
    ASSERT_TRUE(ended) << "still running " << kQuitSeconds << " s after the request\n" << process.Output();
    std::cout << "[ duration ] " << t.name << ": ended " << took << " s after the request\n";
    const std::string log = process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_NE(ReadFileText(game / "Brickfall.cfg").find("[Begin Brickfall Config]"), std::string::npos) << log;
    EXPECT_NE(ReadFileText(game / "Data/controls.xml").find("<Control"), std::string::npos) << log;
    if (t.player) {
        EXPECT_NE(ReadFileText(game / "Data/Users.xml").find("<name>Anna</name>"), std::string::npos) << log;
    }
    // The game, not the interpreter, took the signal: no script saw KeyboardInterrupt.
    EXPECT_EQ(log.find("KeyboardInterrupt"), std::string::npos) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    if (!t.tick.empty()) {
        EXPECT_NE(log.find("the game is closing"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalQuit, ::testing::ValuesIn(TerminalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A script may not take the requests to end the game, nor ignore them: Ctrl+C still ends the game.
TEST(TerminalQuitGuard, AScriptCannotTakeCtrlC)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / "Levels/TrainingYard.py", std::ios::app)
        << "\nimport signal, sys\n"
           "for _number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):\n"
           "    try:\n"
           "        signal.signal(_number, signal.SIG_IGN)\n"
           "        sys.stderr.write('signal %d taken\\n' % _number)\n"
           "    except ValueError as _refused:\n"
           "        sys.stderr.write('refused: %s\\n' % _refused)\n"
           "sys.stderr.write('signals tried\\n')\n";
    GameProcess process(BRICKFALL_EXE, game);
    ASSERT_TRUE(process.Started());
    ASSERT_TRUE(process.WaitForOutput("signals tried", kWaitSeconds)) << process.Output();
    ASSERT_TRUE(process.WaitForStage(1, kWaitSeconds)) << process.Output();
    int status = 0;
    double took = 0.0;
    ASSERT_TRUE(AskToQuit(process, Road::Sigint, kQuitSeconds, status, took)) << process.Output();
    const std::string log = process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
    EXPECT_EQ(log.find("taken"), std::string::npos) << log;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        EXPECT_NE(log.find("refused: signal " + std::to_string(number) + " asks the game to end"), std::string::npos)
            << log;
}

// A quit posted while a message box's modal loop runs, with a job on: the replay fails there (its
// own exit status), and the game still shuts down in order while its graphics exist: the settings
// are saved, and the sanitizer has nothing to say.
TEST(ModalQuit, AQuitPostedInsideAModalLoopShutsDownInOrderWithItsStatus)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    // The runaway Tick's stop shows the job's message box.
    std::ofstream(game / kTraining, std::ios::app) << Tick(kLoop);
    GameProcess process(BRICKFALL_EXE, game,
                        WriteSteps(dir, std::string(kTrainingSteps) + "wait_window \"Game Window\" 300\n" +
                                            "wait_window \"message box\" 120\n" +
                                            "wait_window \"No Such Window\" 1\n"));
    ASSERT_TRUE(process.Started());
    int status = 0;
    ASSERT_TRUE(process.WaitForExit(kWaitSeconds * 3, status)) << process.Output();
    const std::string log = process.Output();
    EXPECT_NE(log.find("Autopilot: line 9 wait_window failed"), std::string::npos) << log;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << log;
    EXPECT_NE(ReadFileText(game / "Brickfall.cfg").find("[Begin Brickfall Config]"), std::string::npos) << log;
    for (const char* bad : {"AddressSanitizer", "runtime error", "LeakSanitizer", "corrupted"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
}

// The game's peak resident memory, in MB, from the kernel's count for the process.
double PeakMegabytes(const GameProcess& process)
{
    std::ifstream status("/proc/" + std::to_string(process.Pid()) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

// The game's peak memory once a jobsite script has run at start-up, writing the text or not.
double PeakAfterStartup(const std::string& writes)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    std::ofstream(game / "Levels/TrainingYard.py", std::ios::app)
        << "\nimport sys\n"
        << writes << "sys.stderr.write('output written\\n')\n";
    // The sanitizer holds freed blocks back for a while; the measure is the game's own holding.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string kept = asan ? asan : "";
    setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
    GameProcess process(BRICKFALL_EXE, game);
    if (asan)
        setenv("ASAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
    EXPECT_TRUE(process.Started());
    EXPECT_TRUE(process.WaitForOutput("output written", kWaitSeconds)) << process.Output();
    const double peak = PeakMegabytes(process);
    int status = 0;
    EXPECT_TRUE(process.TerminateWithin(kQuitSeconds, status)) << process.Output();
    return peak;
}

TEST(ScriptOutput, TwoHundredMegabytesWithoutALineEndKeepTheGamesMemoryFlat)
{
    const double clean = PeakAfterStartup("");
    const double written = PeakAfterStartup("_piece = 'x' * 4000\n"
                                            "for _ in range(50000):\n"
                                            "    sys.stdout.write(_piece)\n");
    std::cout << "[ memory ] peak " << clean << " MB clean, " << written << " MB after 200 MB of output\n";
    ASSERT_GT(clean, 0.0);
    EXPECT_LT(written - clean, 50.0);
}

// Without a display there is no game: the start fails, says why once, exits non-zero, runs none of
// the scripts' shut-down (Main was never loaded, so there is nothing to clean up) and writes no
// settings, controls or players file, none of which it read.
TEST(FailedStart, WithoutADisplayExitsNonZeroWithItsCauseAndNoTraceback)
{
    TempDir dir;
    const fs::path game = CopyFreshGame(dir);
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    GameProcess process(BRICKFALL_EXE, game);
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    ASSERT_TRUE(process.Started());
    int status = 0;
    ASSERT_TRUE(process.WaitForExit(kWaitSeconds, status)) << process.Output();
    const std::string log = process.Output();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << log;
    EXPECT_TRUE(log.find("Initialization Failure") != std::string::npos ||
                log.find("[window::StartVideo]") != std::string::npos)
        << log;
    int causes = 0;
    for (std::size_t at = log.find("No usable graphics device"); at != std::string::npos;
         at = log.find("No usable graphics device", at + 1))
        ++causes;
    EXPECT_LE(causes, 1) << log;
    EXPECT_EQ(log.find("Traceback"), std::string::npos) << log;
    EXPECT_EQ(log.find("NameError"), std::string::npos) << log;
    for (const char* file : {"Brickfall.cfg", "Data/controls.xml", "Data/Users.xml"})
        EXPECT_FALSE(fs::exists(game / file)) << file;
}

} // namespace
} // namespace bftest

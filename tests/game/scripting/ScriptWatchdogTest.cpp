// The time budget of the game's calls into the scripts: a call that never returns is stopped with
// an exception, reported once with the call's name and where the script was, even when the script
// catches everything; a call that draws frames (the loading tire, a modal window) goes on; a quit
// request stops the running call at once, in one line, whether it comes from the game thread, from
// another thread (a signal handler) or from the window's close seen by the watchdog; a script
// cannot turn the stop off through the watchdog's signal, nor take the requests to end the game
// (SIGINT, SIGTERM, SIGHUP), and the interpreter leaves SIGINT to the game; a call stuck in C is
// named, and ends the process, once the game's files are saved, when the game is asked to close or
// its window is destroyed (a lost display, exit status 1); an interpreter that cannot finalise (a
// script thread that never ends) ends the process with its exit status; and the engine is as good as
// new after.

#include "tests/game/scripting/ScriptFixture.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using game::ScriptModule;

namespace bftest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Short, so the cases run quickly; the game's own is qwScriptingEngine::kCallBudget.
constexpr auto kBudget = 300ms;

class Watchdog : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        if (HasFatalFailure())
            return;
        engine().SetCallBudget(kBudget);
        // What a script reaches of the game here: a frame drawn (progress), a quit request, and a
        // call back into the scripts from the game (a nested call).
        engine().RegisterModule("probe", [this](ScriptModule& module) {
            module.Def("frame", [this] {
                std::this_thread::sleep_for(20ms);
                engine().NoteProgress();
            });
            module.Def("close", [this] { engine().StopRunningCall(); });
            module.Def("nested", [this] { nestedResult = engine().RunString("while True:\n    pass\n"); });
            // A call into C that no signal breaks and no pending call reaches.
            module.Def("block", [](double seconds) {
                const auto until = Clock::now() + std::chrono::duration<double>(seconds);
                while (Clock::now() < until)
                    std::this_thread::sleep_for(5ms);
            });
        });
        RecordText();
        ASSERT_TRUE(Run("import probe\n"));
    }

    // Runs the source as the game runs the console's line; the seconds it took.
    double Timed(const std::string& source, int& result)
    {
        const auto start = Clock::now();
        result = engine().RunString(source);
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    // Lines of the error text naming a stop.
    int StopLines() const
    {
        int n = 0;
        for (const std::string& e : errors())
            n += e.find("was stopped in") != std::string::npos;
        return n;
    }

    int nestedResult = 0;
};

struct Runaway
{
    const char* name;
    const char* source;
    const char* where; // what the stop line says of where the script was
};

void PrintTo(const Runaway& r, std::ostream* out)
{
    *out << r.name;
}

class Runaways : public Watchdog, public ::testing::WithParamInterface<Runaway>
{
};

TEST_P(Runaways, AreStoppedAfterTheBudgetAndNamedOnce)
{
    const Runaway& r = GetParam();
    int result = 0;
    const double seconds = Timed(r.source, result);
    EXPECT_EQ(result, -1);
    const double budget = std::chrono::duration<double>(kBudget).count();
    EXPECT_GE(seconds, budget);
    // Stopped, not left to run: far less than the ten budgets the generous bound allows.
    EXPECT_LT(seconds, 10 * budget + 5.0);
    EXPECT_EQ(StopLines(), 1) << AllErrors();
    const std::string all = AllErrors();
    EXPECT_NE(all.find("was stopped in " + std::string(r.where)), std::string::npos) << all;
    EXPECT_NE(all.find("ran past its time budget of 0.3 s"), std::string::npos) << all;
    EXPECT_NE(all.find("qwScript.ScriptStopped"), std::string::npos) << all;

    // Nothing of the stop is left behind: the next call runs to its end.
    EXPECT_TRUE(Run("x = 0\nfor i in range(1000):\n    x += i\n"));
    EXPECT_EQ(Eval("x").cast<int>(), 499500);
    EXPECT_EQ(StopLines(), 1);
}

Runaway RunawayCases[] = {
    {"Loop", "while True:\n    pass\n", "<string>, function <module>, line"},
    {"LoopInAFunction", "def spin():\n    n = 0\n    while True:\n        n += 1\nspin()\n", "<string>, function spin"},
    // A script that catches every exception, the stop's included, still ends.
    {"CatchesEverything",
     "while True:\n    try:\n        while True:\n            pass\n    except BaseException:\n        pass\n",
     "<string>, function <module>"},
    {"InAFinally", "try:\n    while True:\n        pass\nfinally:\n    while True:\n        pass\n",
     "<string>, function <module>"},
    // Stopped inside the game's call back into the scripts; the outer script stops too.
    {"NestedCall", "while True:\n    probe.nested()\n", "<string>, function <module>"},
    // Asleep in a system call: the signal breaks the sleep.
    {"Sleeps", "import time\ntime.sleep(600)\n", "<string>, function <module>"},
    // The watchdog's signal ignored, taken over, or set to end the process: refused, and the loop
    // after the refusal is stopped.
    {"IgnoresTheSignal",
     "import signal\ntry:\n    signal.signal(signal.SIGUSR2, signal.SIG_IGN)\nexcept ValueError:\n    pass\n"
     "while True:\n    pass\n",
     "<string>, function <module>"},
    {"TakesTheSignalOver",
     "import _signal\ntry:\n    _signal.signal(12, lambda *a: None)\nexcept ValueError:\n    pass\n"
     "while True:\n    pass\n",
     "<string>, function <module>"},
    {"SetsTheSignalToItsDefault",
     "import signal\ntry:\n    signal.signal(signal.SIGUSR2, signal.SIG_DFL)\nexcept ValueError:\n    pass\n"
     "while True:\n    pass\n",
     "<string>, function <module>"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, Runaways, ::testing::ValuesIn(RunawayCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Watchdog, TheSignalIsNotTheScriptsToTakeButOthersAre)
{
    EXPECT_TRUE(Raises("__import__('signal').signal(12, __import__('signal').SIG_IGN)", "ValueError")) << AllErrors();
    EXPECT_TRUE(Run("import signal\nprevious = signal.signal(signal.SIGUSR1, signal.SIG_IGN)\n"
                    "signal.signal(signal.SIGUSR1, previous)\n"))
        << AllErrors();
}

TEST_F(Watchdog, ACallThatDrawsFramesGoesOnPastTheBudget)
{
    int result = 0;
    // Twenty frames of 20 ms: four times the budget in all, never a budget without a frame.
    const double seconds = Timed("for i in range(60):\n    probe.frame()\ndone = True\n", result);
    EXPECT_EQ(result, 0) << AllErrors();
    EXPECT_GT(seconds, std::chrono::duration<double>(kBudget).count());
    EXPECT_TRUE(Eval("done").cast<bool>());
    EXPECT_EQ(StopLines(), 0) << AllErrors();
}

TEST_F(Watchdog, AQuitRequestStopsTheRunningCallAtOnceInOneLine)
{
    engine().SetCallBudget(60s);
    int result = 0;
    const double seconds = Timed("probe.close()\nreached = True\nwhile True:\n    pass\n", result);
    EXPECT_EQ(result, -1);
    EXPECT_LT(seconds, 30.0);
    EXPECT_FALSE(Eval("'reached' in globals()").cast<bool>()) << "the line after the request ran";
    ASSERT_EQ(errors().size(), 1u) << AllErrors();
    EXPECT_NE(errors()[0].find("the game is closing"), std::string::npos) << errors()[0];
    EXPECT_EQ(AllErrors().find("Traceback"), std::string::npos) << AllErrors();

    // Outside a call the request stops nothing: the shut-down's own calls still run.
    engine().StopRunningCall();
    EXPECT_TRUE(Run("after = 1\n"));
    EXPECT_EQ(Eval("after").cast<int>(), 1);
}

// A close asked from outside the game thread: by a signal handler, or seen by the watchdog's own
// look at the window while the call holds the game thread.
std::atomic<bool> g_windowClosed{false};

game::ScriptWatchdog::WindowState WindowClosed()
{
    return g_windowClosed.load() ? game::ScriptWatchdog::WindowState::CloseAsked
                                 : game::ScriptWatchdog::WindowState::Open;
}

enum class Outside
{
    Request,
    WindowClose,
};

class CloseFromOutside : public Watchdog, public ::testing::WithParamInterface<Outside>
{
protected:
    void TearDown() override
    {
        game::ScriptWatchdog::SetClosePoll(nullptr);
        g_windowClosed = false;
        Watchdog::TearDown();
    }
};

TEST_P(CloseFromOutside, StopsTheRunningCallAtOnceInOneLine)
{
    engine().SetCallBudget(60s);
    game::ScriptWatchdog::SetClosePoll(&WindowClosed);
    std::thread asker([] {
        std::this_thread::sleep_for(300ms);
        if (GetParam() == Outside::Request)
            game::ScriptWatchdog::RequestClose();
        else
            g_windowClosed = true;
    });
    int result = 0;
    const double seconds = Timed("while True:\n    pass\n", result);
    asker.join();
    EXPECT_EQ(result, -1);
    EXPECT_LT(seconds, 2.0) << "stopped at once, long before the budget";
    ASSERT_EQ(errors().size(), 1u) << AllErrors();
    EXPECT_NE(errors()[0].find("was stopped in <string>, function <module>"), std::string::npos) << errors()[0];
    EXPECT_NE(errors()[0].find("the game is closing"), std::string::npos) << errors()[0];

    // The game's own shut-down calls run to their end.
    g_windowClosed = false;
    engine().GetWatchdog().ShutdownBegins();
    EXPECT_TRUE(Run("import time\ntime.sleep(0.3)\nafter = 1\n")) << AllErrors();
    EXPECT_EQ(Eval("after").cast<int>(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseFromOutside, ::testing::Values(Outside::Request, Outside::WindowClose),
                         [](const auto& info) {
                             return std::string(info.param == Outside::Request ? "Request" : "WindowClose");
                         });

TEST_F(Watchdog, ACallStuckInCPastItsBudgetIsNamedWhileItRuns)
{
    int result = 0;
    const double seconds = Timed("probe.block(2.5)\nreached = True\n", result);
    EXPECT_GE(seconds, 2.5);
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(Eval("'reached' in globals()").cast<bool>());
    // Named by the watchdog while the call still ran, then stopped as soon as it came back.
    const std::string log = capture->output;
    EXPECT_NE(log.find("the script call \"probe.block(2.5)\" runs on past its time budget of 0.3 s in a call into C"),
              std::string::npos)
        << log;
    EXPECT_EQ(StopLines(), 1) << AllErrors();
}

using WatchdogDeathTest = Watchdog;

TEST_F(WatchdogDeathTest, ACloseDuringACallStuckInCEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine().SetCallBudget(60s);
    EXPECT_EXIT(
        {
            std::thread asker([] {
                std::this_thread::sleep_for(200ms);
                game::ScriptWatchdog::RequestClose();
            });
            asker.detach();
            engine().RunString("probe.block(60)\n");
        },
        ::testing::ExitedWithCode(0), "probe.block\\(60\\)\" did not stop when the game was asked to close");
}

void NoteLastSave()
{
    std::fputs("the last save ran\n", stderr);
}

game::ScriptWatchdog::WindowState WindowGone()
{
    return game::ScriptWatchdog::WindowState::Gone;
}

TEST_F(WatchdogDeathTest, ACloseDuringACallStuckInCSavesBeforeTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine().SetCallBudget(60s);
    EXPECT_EXIT(
        {
            game::ScriptWatchdog::SetLastSave(&NoteLastSave);
            std::thread asker([] {
                std::this_thread::sleep_for(200ms);
                game::ScriptWatchdog::RequestClose();
            });
            asker.detach();
            engine().RunString("probe.block(60)\n");
        },
        ::testing::ExitedWithCode(0), "the last save ran\n(.|\n)*probe.block\\(60\\)\" did not stop");
}

TEST_F(WatchdogDeathTest, AWindowDestroyedUnderACallStuckInCEndsTheProcessAsALostDisplay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine().SetCallBudget(60s);
    EXPECT_EXIT(
        {
            game::ScriptWatchdog::SetLastSave(&NoteLastSave);
            game::ScriptWatchdog::SetClosePoll(&WindowGone);
            engine().RunString("probe.block(60)\n");
        },
        ::testing::ExitedWithCode(1),
        "the last save ran\n(.|\n)*The display connection is lost: the game's window is gone while the script call "
        "\"probe.block\\(60\\)\" held the game");
}

// The interpreter's signal module, which the watchdog starts, would put its own handler on SIGINT
// (KeyboardInterrupt in the next script) when nobody has one, and set it back to the default as it
// finalises: the game's handler stays, and so does the default where there is none.
std::atomic<int> g_interrupts{0};

void CountInterrupt(int)
{
    g_interrupts.fetch_add(1);
}

bool SigintIs(void (*handler)(int))
{
    struct sigaction now
    {
    };
    return sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == handler;
}

TEST(WatchdogSigint, TheInterpreterLeavesSigintAsItFoundIt)
{
    TempDir dir;
    ScopedCurrentDir in(dir.Path());
    for (void (*before)(int) : {&CountInterrupt, SIG_DFL}) {
        struct sigaction set
        {
        };
        set.sa_handler = before;
        sigemptyset(&set.sa_mask);
        struct sigaction saved
        {
        };
        ASSERT_EQ(sigaction(SIGINT, &set, &saved), 0);
        {
            ScriptSession session;
            ASSERT_TRUE(session.engine->IsRunning());
            EXPECT_TRUE(session.Run("import signal\n"));
            EXPECT_TRUE(SigintIs(before));
            if (before == &CountInterrupt) {
                // The game's handler runs; the script goes on without KeyboardInterrupt.
                EXPECT_TRUE(session.Run("import os, signal\nos.kill(os.getpid(), signal.SIGINT)\nafter = 1\n"));
                EXPECT_EQ(g_interrupts.load(), 1);
            }
        }
        EXPECT_TRUE(SigintIs(before)) << "after the interpreter finalised";
        sigaction(SIGINT, &saved, nullptr);
    }
}

TEST_F(WatchdogDeathTest, AnInterpreterThatCannotFinaliseEndsTheProcessWithItsStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The thread is started in the process that is to end.
    EXPECT_EXIT(
        {
            Run("import threading\n"
                "def _spin():\n"
                "    while True:\n"
                "        pass\n"
                "threading.Thread(target=_spin).start()\n");
            engine().Shutdown(7);
        },
        ::testing::ExitedWithCode(7), "could not be finalised within 2 s");
}

TEST_F(Watchdog, ACallWithinItsBudgetIsLeftAlone)
{
    int result = 0;
    Timed("import time\ntime.sleep(0.05)\nfine = True\n", result);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Eval("fine").cast<bool>());
    EXPECT_EQ(StopLines(), 0);
    // Many short calls in a row never add up to a stop.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(Run("import time\ntime.sleep(0.03)\n")) << AllErrors();
    EXPECT_EQ(StopLines(), 0);
}

} // namespace
} // namespace bftest

#pragma once
// The time budget of the game's calls into the scripts, owned by the scripting engine. A call from
// the game into a script that runs longer than the budget without the game drawing a frame (the
// loading tire, a modal window: both say so through NoteProgress) is stopped: a thread of the
// watchdog's own notices the deadline and interrupts the interpreter with a signal: it sends SIGUSR2
// (nothing else of the game uses that signal) to the game thread, and the handler the watchdog
// registered with the interpreter for it raises ScriptStopped in the script at its next
// instruction; system calls the signal lands in are restarted. From then on every line the script
// runs raises again until the call has returned to the game, so a script that catches everything
// cannot carry on. A quit request stops the running call the same way (Stop), at once.
//
// Calls nest (a script calls the game, which calls a script): only the outermost one is timed, and
// the stop holds until it returns. Each stop is reported once, naming the call and where the script
// was, through the report handler.
//
// Threads: everything here runs on the game thread, which owns the interpreter, except the
// watchdog's own thread, which only reads the clock and sends the signal. The thread starts with the first call and
// Shutdown joins it; the engine calls Shutdown before the interpreter finalises.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>

struct _object;
struct _frame;

namespace game {

class ScriptWatchdog
{
public:
    using Clock = std::chrono::steady_clock;
    using ReportHandler = std::function<void(const std::string& text)>;

    // Why a call was stopped.
    enum class Reason
    {
        None,
        Budget,  // it ran past its budget
        Closing, // the game is closing
    };

    explicit ScriptWatchdog(Clock::duration budget);
    ~ScriptWatchdog();
    ScriptWatchdog(const ScriptWatchdog&) = delete;
    ScriptWatchdog& operator=(const ScriptWatchdog&) = delete;

    // The interpreter runs: the exception type is made (once per interpreter).
    void Start();
    // Joins the thread and lets go of the exception type; the interpreter is about to go.
    void Shutdown();

    Clock::duration GetBudget() const { return m_Budget; }
    // Takes effect from the next call (tests use a short one).
    void SetBudget(Clock::duration budget) { m_Budget = budget; }
    void SetReportHandler(ReportHandler report) { m_Report = std::move(report); }

    // A call into the scripts begins and ends; the name says which ("Mission.Tick").
    void Enter(const std::string& call);
    void Leave();
    // Whether a call is running (a game call made from inside a script sees one).
    bool InCall() const { return m_Depth > 0; }

    // The game drew a frame inside the running call: its budget starts again.
    void NoteProgress();
    // Stops the running call, if any, at its next line: the game is closing.
    void Stop();
    // Why the running call is being stopped (None while it runs freely, and outside calls).
    Reason GetStopReason() const { return m_Interrupting ? m_Reason : Reason::None; }
    // Whether Stop was ever asked for: the game is closing.
    bool IsClosing() const { return m_Closing; }

    // While held, the stopped script's lines do not raise: the game formats its error with the
    // interpreter's own modules.
    class Pause
    {
    public:
        explicit Pause(ScriptWatchdog* watchdog);
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        ScriptWatchdog* m_Watchdog;
    };

    // The exception a stopped script sees (a BaseException, so "except Exception" lets it pass).
    _object* ExceptionType() const { return m_ExceptionType; }

private:
    static _object* Interrupted(_object* self, _object* arguments);
    static int Trace(_object* object, struct _frame* frame, int what, _object* argument);
    void Watch();
    void Begin(Reason reason);
    // Raises in the script (and reports the stop the first time); false while paused.
    bool Raise(struct _frame* frame);
    void End();

    Clock::duration m_Budget;
    ReportHandler m_Report;
    _object* m_ExceptionType = nullptr;
    _object* m_Handler = nullptr; // the signal handler the interpreter calls
    pthread_t m_GameThread{};     // the thread that runs the interpreter

    // Game thread only.
    int m_Depth = 0;
    int m_Paused = 0;
    bool m_Interrupting = false;
    bool m_Reported = false;
    bool m_Closing = false;
    Reason m_Reason = Reason::None;
    std::string m_Call;

    // Shared with the watchdog's thread, under m_Mutex.
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::thread m_Thread;
    bool m_StopThread = false;
    bool m_Armed = false;
    bool m_Fired = false;
    std::uint64_t m_Serial = 0;
    std::uint64_t m_FiredSerial = 0;
    Clock::time_point m_Deadline;
};

} // namespace game

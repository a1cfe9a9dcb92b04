#pragma once
// The time budget of the game's calls into the scripts, owned by the scripting engine. A call from
// the game into a script that runs longer than the budget without the game drawing a frame (the
// loading tire, a modal window: both say so through NoteProgress) is stopped: a thread of the
// watchdog's own looks at the running call at its own pace and, past the deadline, interrupts the
// interpreter with SIGUSR2 (nothing else of the game uses that signal): it marks the signal for the
// interpreter, which runs the watchdog's handler on the game thread at the script's next
// instruction, and sends it to the game thread, which breaks a sleep or a blocking read the script
// waits in. The handler raises ScriptStopped in the script; system calls of the game's own the
// signal lands in are restarted. The signal is the watchdog's: signal.signal refuses to ignore it or
// hand it to a script. From then on every line the script runs raises again until the call has returned to
// the game, so a script that catches everything cannot carry on.
//
// A quit request stops the running call the same way, at once: from the game thread (Stop), or from
// outside it (RequestClose, which a signal handler may call), and the watchdog's thread also looks
// for the window's close (the close poll) while a call holds the game thread. A call that does not
// stop because it sits in one long call into C is named in the log once it is past its budget; if
// the game was asked to close and such a call makes no progress for kCloseGrace, the watchdog saves
// what the player would lose (the last save, which the application fills in) and ends the process:
// nothing else can end a call that never returns. A window destroyed under the game while a call
// holds it is a lost display: the call is stopped as for a close, and one stuck in C ends the
// process the same way, with exit status 1.
//
// Calls nest (a script calls the game, which calls a script): only the outermost one is timed, and
// the stop holds until it returns. Each stop is reported once, naming the call and where the script
// was, through the report handler.
//
// A call costs the game thread a few atomic stores (its start time, its serial, its name's parts);
// no lock, allocation or wake. The watchdog's thread polls every kPollPace.
//
// Threads: everything here runs on the game thread, which owns the interpreter, except the
// watchdog's own thread and RequestClose. The thread starts with the first call and keeps watching
// through the interpreter's finalising (FinaliseWithin), which it cuts short when it overruns;
// Join ends it after the interpreter is gone. The thread writes its own few lines (a call stuck in
// C, the process ended) straight to the debugger output: the game thread is stuck then.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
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
    // What the close poll sees of the game's window.
    enum class WindowState
    {
        Open,
        CloseAsked, // the window manager asked to close it
        Gone,       // it was destroyed under the game
    };
    // Looks at the window; called from the watchdog's thread, so it must not block or touch the
    // game's state.
    using ClosePoll = WindowState (*)();
    // Saves the game's files before the watchdog ends the process; called on the watchdog's thread
    // while the game thread is stuck in a call into C.
    using LastSave = void (*)();

    // How often the watchdog's thread looks.
    static constexpr std::chrono::milliseconds kPollPace{10};
    // How long a call may hold the game thread before a request to close stops it (a shorter one
    // ends, and the game thread closes the game itself) and before the close poll is asked.
    static constexpr std::chrono::milliseconds kClosePollAfter{200};
    // How long a call stuck in C past its budget runs before it is named.
    static constexpr std::chrono::seconds kStuckAfter{1};
    // How long a call may go without progress after the game was asked to close.
    static constexpr std::chrono::seconds kCloseGrace{3};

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
    // Lets go of the exception type and the signal; the interpreter is about to go. The thread
    // goes on (FinaliseWithin) until Join.
    void Shutdown();
    // The interpreter finalises from now on: if it has not finished within the limit (a script
    // thread that never ends, a call into C), the watchdog says so and ends the process with the
    // exit status. Join ends the watch.
    void FinaliseWithin(Clock::duration limit, int exitStatus);
    void Join();
    // The game's ordered shut-down begins: the requests to close made so far are being carried out,
    // and the shut-down's own calls into the scripts run.
    void ShutdownBegins();

    Clock::duration GetBudget() const;
    // Takes effect from the next look (tests use a short one).
    void SetBudget(Clock::duration budget);
    void SetReportHandler(ReportHandler report) { m_Report = std::move(report); }

    // A call into the scripts begins and ends; its name is the parts in a row ("Mission.", "Tick"),
    // each left in place by the caller until Leave.
    void Enter(const char* name, const char* second = nullptr, const char* third = nullptr);
    void Leave();
    // Whether a call is running (a game call made from inside a script sees one).
    bool InCall() const { return m_Game.depth > 0; }

    // The game drew a frame inside the running call: its budget starts again.
    void NoteProgress();
    // Stops the running call, if any, at its next line: the game is closing.
    void Stop();
    // Any thread, a signal handler included: the game is asked to close. The watchdog's thread
    // stops the call running then, as Stop does.
    static void RequestClose() noexcept;
    // Where the watchdog's thread looks for the window's close (the window layer fills it in).
    static void SetClosePoll(ClosePoll poll) noexcept;
    // What runs before the watchdog ends a process whose stuck call did not stop on a close.
    static void SetLastSave(LastSave save) noexcept;
    // Why the running call is being stopped (None while it runs freely, and outside calls).
    Reason GetStopReason() const { return m_Game.interrupting ? m_Game.reason : Reason::None; }
    // Whether Stop was ever asked for: the game is closing.
    bool IsClosing() const { return m_Game.closing; }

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
    // The signal's handler: true when the script is to raise now.
    bool TakeStop();
    void Watch();
    // One look at the running call from the watchdog's thread.
    void Look(std::int64_t now);
    // The running call's name, read from the watchdog's thread while the call cannot end.
    std::string NameOfRunningCall(std::uint64_t serial);
    void Fire(std::uint64_t serial, Reason reason);
    void Begin(Reason reason);
    // Raises in the script (and reports the stop the first time); false while paused.
    bool Raise(struct _frame* frame);
    void End();
    std::string CallName() const;

    std::atomic<std::int64_t> m_Budget; // nanoseconds
    ReportHandler m_Report;
    _object* m_ExceptionType = nullptr;
    _object* m_Handler = nullptr; // the signal handler the interpreter calls
    pthread_t m_GameThread{};     // the thread that runs the interpreter

    // The state is grouped by the thread that writes it, so each group says who may touch it.

    // The game thread's own: the nesting of calls and the stop it is carrying out.
    struct GameSide
    {
        int depth = 0;
        int paused = 0; // Pause objects held
        bool interrupting = false;
        bool reported = false;
        bool closing = false;
        Reason reason = Reason::None;
    };
    GameSide m_Game;

    // The running call, published by the game thread and read by the watchdog's: all a call's Enter
    // and Leave store besides the depth.
    struct RunningCall
    {
        std::atomic<std::uint64_t> serial{0};      // counts the outermost calls
        std::atomic<std::int64_t> since{0};        // its start or last progress; 0 outside
        std::atomic<const char*> name[3] = {};     // its name's parts
        std::atomic<std::uint64_t> takenSerial{0}; // the last call the game thread saw stopping
    };
    RunningCall m_Call;

    // How the watchdog's thread is to behave, set by the game thread at start and at the end.
    struct Orders
    {
        std::atomic<bool> finalising{false};
        std::atomic<std::int64_t> finaliseDeadline{0};
        std::atomic<std::int64_t> finaliseLimit{0};
        std::atomic<int> exitStatus{0};
        std::atomic<std::uint64_t> closesHandled{0};
        std::atomic<bool> signalled{false}; // the signal's handler is installed
        std::atomic<bool> stopThread{false};
    };
    Orders m_Orders;

    // Written by the watchdog's thread, read by the game thread.
    struct Firing
    {
        std::atomic<std::uint64_t> serial{0};
        std::atomic<Reason> reason{Reason::None};
        // Set while the watchdog's thread fires at or reads the name of the running call: Leave
        // waits for it, so neither outlasts the call.
        std::atomic<bool> busy{false};
    };
    Firing m_Fired;

    // The watchdog's thread only: what it has seen of the call it watches.
    struct WatcherSide
    {
        std::uint64_t watched = 0;
        std::int64_t firedAt = 0;
        bool named = false;
        std::uint64_t closesSeen = 0;
        std::int64_t closeAt = 0;
        bool windowGone = false;
        int pollTurn = 0;
    };
    WatcherSide m_Watcher;
    std::thread m_Thread;
};

} // namespace game

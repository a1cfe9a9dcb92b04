#include "game/scripting/ScriptWatchdog.h"

#include "services/base/qwDiagnostics.h"

#include <Python.h>
#include <frameobject.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

namespace game {

namespace {

// The one watchdog the interpreter's pending call and trace reach (one engine runs at a time).
ScriptWatchdog* g_watchdog = nullptr;

// Counts the requests to close from outside the game thread; lock-free, so a signal handler may add.
std::atomic<std::uint64_t> g_closeRequests{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
std::atomic<ScriptWatchdog::ClosePoll> g_closePoll{nullptr};
std::atomic<ScriptWatchdog::LastSave> g_lastSave{nullptr};

// The signal the watchdog's thread sends the game thread.
constexpr int kSignal = SIGUSR2;

PyMethodDef g_handlerDefinition = {"_script_stopped", nullptr, METH_VARARGS, nullptr};

// The interpreter's own signal.signal, while the guarded one stands in for it.
PyObject* g_setSignal = nullptr;

// The requests to end the game: the game's own, so that each ends it in order.
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// signal.signal as the scripts see it: the watchdog's signal and the quit requests are not theirs to
// ignore or take over.
PyObject* GuardedSignal(PyObject*, PyObject* const* arguments, Py_ssize_t count)
{
    const long number = count >= 1 && PyLong_Check(arguments[0]) ? PyLong_AsLong(arguments[0]) : 0;
    if (number == kSignal) {
        PyErr_SetString(PyExc_ValueError, "SIGUSR2 belongs to the game's script watchdog");
        return nullptr;
    }
    for (int quit : kQuitSignals)
        if (number == quit) {
            PyErr_Format(PyExc_ValueError, "signal %ld asks the game to end; it belongs to the game", number);
            return nullptr;
        }
    if (PyErr_Occurred())
        return nullptr;
    return g_setSignal ? PyObject_Vectorcall(g_setSignal, arguments, static_cast<std::size_t>(count), nullptr)
                       : nullptr;
}

PyMethodDef g_guardDefinition = {"signal", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&GuardedSignal)),
                                 METH_FASTCALL, "Sets the handler of a signal; SIGUSR2 is the game's own."};

// sys.unraisablehook while the watchdog runs: a stop that lands where the interpreter cannot raise
// (a weak reference's callback) was reported once already; anything else goes to the default hook.
PyObject* UnraisableHook(PyObject*, PyObject* unraisable)
{
    if (g_watchdog && g_watchdog->ExceptionType()) {
        PyObject* type = PyObject_GetAttrString(unraisable, "exc_type");
        const bool stopped = type && PyType_Check(type) &&
                             PyType_IsSubtype(reinterpret_cast<PyTypeObject*>(type),
                                              reinterpret_cast<PyTypeObject*>(g_watchdog->ExceptionType()));
        Py_XDECREF(type);
        PyErr_Clear();
        if (stopped)
            Py_RETURN_NONE;
    }
    PyObject* sys = PyImport_ImportModule("sys");
    PyObject* fallback = sys ? PyObject_GetAttrString(sys, "__unraisablehook__") : nullptr;
    PyObject* result = fallback ? PyObject_CallOneArg(fallback, unraisable) : nullptr;
    Py_XDECREF(fallback);
    Py_XDECREF(sys);
    return result;
}

PyMethodDef g_unraisableDefinition = {"_unraisable", &UnraisableHook, METH_O, nullptr};

// Puts the guard in place of _signal.signal (which signal.signal calls), or takes it away.
void GuardSignal(bool guard)
{
    PyObject* module = PyImport_ImportModule("_signal");
    if (!module) {
        PyErr_Clear();
        return;
    }
    if (guard && !g_setSignal) {
        g_setSignal = PyObject_GetAttrString(module, "signal");
        PyObject* guarded = g_setSignal ? PyCFunction_New(&g_guardDefinition, nullptr) : nullptr;
        if (!guarded || PyObject_SetAttrString(module, "signal", guarded) != 0)
            Py_CLEAR(g_setSignal);
        Py_XDECREF(guarded);
    } else if (!guard && g_setSignal) {
        PyObject_SetAttrString(module, "signal", g_setSignal);
        Py_CLEAR(g_setSignal);
    }
    PyErr_Clear();
    Py_DECREF(module);
}

std::int64_t Ticks(ScriptWatchdog::Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::int64_t Now()
{
    return Ticks(ScriptWatchdog::Clock::now());
}

std::int64_t Ticks(ScriptWatchdog::Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// "Missions/Job01.py, function Tick, line 12" for the frame, without running any script code.
std::string Where(PyFrameObject* frame)
{
    if (!frame)
        return "outside any script function";
    PyCodeObject* code = PyFrame_GetCode(frame); // new reference
    std::string file = "?", function = "?";
    if (code) {
        if (const char* text = PyUnicode_Check(code->co_filename) ? PyUnicode_AsUTF8(code->co_filename) : nullptr)
            file = text;
        if (const char* text = PyUnicode_Check(code->co_name) ? PyUnicode_AsUTF8(code->co_name) : nullptr)
            function = text;
        Py_DECREF(code);
    }
    if (PyErr_Occurred())
        PyErr_Clear();
    return file + ", function " + function + ", line " + std::to_string(PyFrame_GetLineNumber(frame));
}

std::string Seconds(ScriptWatchdog::Clock::duration d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::chrono::duration<double>(d).count());
    return text;
}

// Whether the signal still reaches a handler: a script may have set it to its default, which would
// end the process, or to be ignored.
bool SignalIsCaught()
{
    struct sigaction action;
    if (sigaction(kSignal, nullptr, &action) != 0)
        return false;
    if (action.sa_flags & SA_SIGINFO)
        return action.sa_sigaction != nullptr;
    return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

// The watchdog's thread ends the process: its line goes out first.
[[noreturn]] void EndProcess(const std::string& line, int status)
{
    qw::DebugOutput(line);
    std::fflush(nullptr);
    _exit(status);
}

} // namespace

ScriptWatchdog::ScriptWatchdog(Clock::duration budget) : m_Budget(Ticks(budget)) {}

ScriptWatchdog::~ScriptWatchdog()
{
    Shutdown();
    Join();
}

ScriptWatchdog::Clock::duration ScriptWatchdog::GetBudget() const
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(m_Budget.load()));
}

void ScriptWatchdog::SetBudget(Clock::duration budget)
{
    m_Budget.store(Ticks(budget));
}

void ScriptWatchdog::Start()
{
    g_watchdog = this;
    m_Orders.finalising.store(false);
    m_Orders.finaliseDeadline.store(0);
    m_Orders.closesHandled.store(g_closeRequests.load());
    if (!m_ExceptionType) {
        m_ExceptionType = PyErr_NewExceptionWithDoc(
            "qwScript.ScriptStopped",
            "A call from the game into a script ran past its time budget, or the game closed.", PyExc_BaseException,
            nullptr);
        if (!m_ExceptionType)
            PyErr_Clear();
    }
    // A signal landing on the game thread breaks the system call the script waits in, and the
    // interpreter calls the signal's handler there at once.
    m_GameThread = pthread_self();
    if (!m_Handler) {
        g_handlerDefinition.ml_meth = &ScriptWatchdog::Interrupted;
        m_Handler = PyCFunction_New(&g_handlerDefinition, nullptr);
        // Set through the built-in module: the signal module's wrapper would import enum and its
        // companions at every start only to dress up the previous handler, which is dropped.
        PyObject* module = m_Handler ? PyImport_ImportModule("_signal") : nullptr;
        PyObject* previous = module ? PyObject_CallMethod(module, "signal", "iO", kSignal, m_Handler) : nullptr;
        Py_XDECREF(previous);
        Py_XDECREF(module);
        if (!previous) {
            PyErr_Clear();
            Py_CLEAR(m_Handler);
        }
        // A read or write of the game's that the signal lands in goes on instead of failing.
        struct sigaction action;
        if (m_Handler && sigaction(kSignal, nullptr, &action) == 0) {
            action.sa_flags |= SA_RESTART;
            sigaction(kSignal, &action, nullptr);
        }
    }
    if (m_Handler) {
        GuardSignal(true);
        PyObject* hook = PyCFunction_New(&g_unraisableDefinition, nullptr);
        if (!hook || PySys_SetObject("unraisablehook", hook) != 0)
            PyErr_Clear();
        Py_XDECREF(hook);
    }
    m_Orders.signalled.store(m_Handler != nullptr);
}

void ScriptWatchdog::Shutdown()
{
    // The thread fires at nothing from here on; what it was doing with the running call is done.
    m_Orders.finalising.store(true);
    while (m_Fired.busy.load())
        std::this_thread::yield();
    if (m_Game.interrupting)
        End();
    m_Game.depth = 0;
    m_Call.since.store(0);
    if (m_ExceptionType) {
        PyObject* type = m_ExceptionType;
        m_ExceptionType = nullptr;
        if (Py_IsInitialized())
            Py_DECREF(type);
    }
    m_Orders.signalled.store(false);
    if (m_Handler) {
        PyObject* handler = m_Handler;
        m_Handler = nullptr;
        if (Py_IsInitialized()) {
            GuardSignal(false);
            // The signal goes back to its default before the handler does.
            if (PyObject* module = PyImport_ImportModule("signal")) {
                if (PyObject* fallback = PyObject_GetAttrString(module, "SIG_DFL")) {
                    Py_XDECREF(PyObject_CallMethod(module, "signal", "iO", kSignal, fallback));
                    Py_DECREF(fallback);
                }
                Py_DECREF(module);
            }
            PyErr_Clear();
            Py_DECREF(handler);
        }
    }
    if (g_watchdog == this)
        g_watchdog = nullptr;
}

void ScriptWatchdog::FinaliseWithin(Clock::duration limit, int exitStatus)
{
    m_Orders.finalising.store(true);
    m_Orders.exitStatus.store(exitStatus);
    m_Orders.finaliseLimit.store(Ticks(limit));
    m_Orders.finaliseDeadline.store(Now() + Ticks(limit));
    if (!m_Thread.joinable())
        m_Thread = std::thread([this] { Watch(); });
}

void ScriptWatchdog::Join()
{
    m_Orders.stopThread.store(true);
    if (m_Thread.joinable())
        m_Thread.join();
    m_Orders.stopThread.store(false);
    m_Orders.finaliseDeadline.store(0);
}

void ScriptWatchdog::ShutdownBegins()
{
    m_Orders.closesHandled.store(g_closeRequests.load());
}

void ScriptWatchdog::Enter(const char* name, const char* second, const char* third)
{
    if (m_Game.depth++ > 0)
        return;
    m_Call.name[0].store(name, std::memory_order_relaxed);
    m_Call.name[1].store(second, std::memory_order_relaxed);
    m_Call.name[2].store(third, std::memory_order_relaxed);
    m_Call.serial.store(m_Call.serial.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    m_Call.since.store(Now(), std::memory_order_release);
    if (!m_Thread.joinable())
        m_Thread = std::thread([this] { Watch(); });
}

void ScriptWatchdog::Leave()
{
    if (m_Game.depth <= 0 || --m_Game.depth > 0)
        return;
    m_Call.since.store(0);
    // The thread may be firing at this call or reading its name: the call's text stays until it is done.
    while (m_Fired.busy.load())
        std::this_thread::yield();
    if (m_Game.interrupting)
        End();
}

void ScriptWatchdog::NoteProgress()
{
    if (m_Game.depth > 0)
        m_Call.since.store(Now(), std::memory_order_release);
}

void ScriptWatchdog::Stop()
{
    m_Game.closing = true;
    if (m_Game.depth > 0 && !m_Game.interrupting)
        Begin(Reason::Closing);
}

void ScriptWatchdog::RequestClose() noexcept
{
    g_closeRequests.fetch_add(1);
}

void ScriptWatchdog::SetClosePoll(ClosePoll poll) noexcept
{
    g_closePoll.store(poll);
}

void ScriptWatchdog::SetLastSave(LastSave save) noexcept
{
    g_lastSave.store(save);
}

void ScriptWatchdog::Watch()
{
    while (!m_Orders.stopThread.load()) {
        std::this_thread::sleep_for(kPollPace);
        Look(Now());
    }
}

void ScriptWatchdog::Look(std::int64_t now)
{
    if (m_Orders.finalising.load()) {
        const std::int64_t deadline = m_Orders.finaliseDeadline.load();
        if (deadline != 0 && now >= deadline)
            EndProcess("[ qwScriptingEngine::Shutdown ] : the interpreter could not be finalised within " +
                           Seconds(std::chrono::nanoseconds(m_Orders.finaliseLimit.load())) +
                           " s (a script thread or a call into C still runs); the game ends without waiting for it\n",
                       m_Orders.exitStatus.load());
        return;
    }
    const std::int64_t since = m_Call.since.load(std::memory_order_acquire);
    const std::uint64_t serial = m_Call.serial.load(std::memory_order_acquire);
    if (since == 0 || m_Call.since.load(std::memory_order_acquire) != since)
        return;
    if (serial != m_Watcher.watched) {
        m_Watcher.watched = serial;
        m_Watcher.firedAt = 0;
        m_Watcher.named = false;
        m_Watcher.closeAt = 0;
        m_Watcher.windowGone = false;
        m_Watcher.pollTurn = 0;
    }

    if (m_Watcher.closeAt == 0) {
        const std::uint64_t closes = g_closeRequests.load();
        bool closing = closes > std::max(m_Watcher.closesSeen, m_Orders.closesHandled.load());
        // The window's close waits in the game thread's queue, which nobody reads while the call
        // runs: looked for every fifth look once the call has held the thread a while.
        const ClosePoll poll = g_closePoll.load();
        if (!closing && poll && now - since >= Ticks(kClosePollAfter) && ++m_Watcher.pollTurn % 5 == 0) {
            const WindowState window = poll();
            closing = window != WindowState::Open;
            m_Watcher.windowGone = window == WindowState::Gone;
        }
        if (closing && now - since >= Ticks(kClosePollAfter)) {
            m_Watcher.closesSeen = g_closeRequests.fetch_add(1) + 1;
            m_Watcher.closeAt = now;
            Fire(serial, Reason::Closing);
            return;
        }
    } else {
        // A frame drawn since the request: the game thread is alive and closes in its own time.
        if (since > m_Watcher.closeAt)
            m_Watcher.closeAt = since;
        else if (now - m_Watcher.closeAt >= Ticks(kCloseGrace)) {
            // Held to the end: should the call come back now, the game thread waits in Leave and
            // touches nothing the save reads.
            m_Fired.busy.store(true);
            const std::string name =
                m_Call.since.load() != 0 && m_Call.serial.load() == serial ? CallName() : std::string();
            if (!name.empty()) {
                if (const LastSave save = g_lastSave.load())
                    save();
                if (m_Watcher.windowGone)
                    EndProcess("The display connection is lost: the game's window is gone while the script call " +
                                   name + " held the game; the game ends without it\n",
                               1);
                EndProcess("[ qwScriptingEngine ] : the script call " + name +
                               " did not stop when the game was asked to close; the game ends without it\n",
                           0);
            }
            m_Fired.busy.store(false);
        }
        return;
    }

    const std::int64_t budget = m_Budget.load();
    if (m_Watcher.firedAt == 0 && now - since >= budget) {
        m_Watcher.firedAt = now;
        Fire(serial, Reason::Budget);
    } else if (m_Watcher.firedAt != 0 && !m_Watcher.named && m_Call.takenSerial.load() != serial &&
               now - m_Watcher.firedAt >= Ticks(kStuckAfter)) {
        // The interpreter has not come back to run the stop: the script waits in one call into C.
        m_Watcher.named = true;
        const std::string name = NameOfRunningCall(serial);
        if (!name.empty())
            qw::DebugOutput("[ qwScriptingEngine ] : the script call " + name + " runs on past its time budget of " +
                            Seconds(std::chrono::nanoseconds(budget)) +
                            " s in a call into C that cannot be stopped; the game waits for it\n");
    }
}

std::string ScriptWatchdog::NameOfRunningCall(std::uint64_t serial)
{
    std::string name;
    m_Fired.busy.store(true);
    if (m_Call.since.load() != 0 && m_Call.serial.load() == serial)
        name = CallName();
    m_Fired.busy.store(false);
    return name;
}

void ScriptWatchdog::Fire(std::uint64_t serial, Reason reason)
{
    m_Fired.busy.store(true);
    if (!m_Orders.finalising.load() && m_Call.since.load() != 0 && m_Call.serial.load() == serial) {
        m_Fired.reason.store(reason, std::memory_order_relaxed);
        m_Fired.serial.store(serial, std::memory_order_release);
        if (m_Orders.signalled.load()) {
            // The interpreter runs the handler at the script's next instruction however the
            // signal fares; the signal itself breaks a system call the script waits in.
            PyErr_SetInterruptEx(kSignal);
            if (SignalIsCaught())
                pthread_kill(m_GameThread, kSignal);
        }
    }
    m_Fired.busy.store(false);
}

bool ScriptWatchdog::TakeStop()
{
    if (m_Game.depth <= 0)
        return false;
    // A stop fired at a call that has ended since is not this call's.
    const std::uint64_t serial = m_Call.serial.load(std::memory_order_relaxed);
    if (m_Fired.serial.load(std::memory_order_acquire) != serial)
        return false;
    m_Call.takenSerial.store(serial);
    const Reason reason = m_Fired.reason.load(std::memory_order_relaxed);
    if (reason == Reason::Closing)
        m_Game.closing = true;
    if (!m_Game.interrupting)
        Begin(reason);
    return Raise(PyEval_GetFrame());
}

PyObject* ScriptWatchdog::Interrupted(PyObject*, PyObject*)
{
    if (g_watchdog && g_watchdog->TakeStop())
        return nullptr;
    Py_RETURN_NONE;
}

int ScriptWatchdog::Trace(PyObject*, PyFrameObject* frame, int what, PyObject*)
{
    ScriptWatchdog* self = g_watchdog;
    if (!self || !self->m_Game.interrupting || (what != PyTrace_LINE && what != PyTrace_CALL))
        return 0;
    return self->Raise(frame) ? -1 : 0;
}

void ScriptWatchdog::Begin(Reason reason)
{
    m_Game.interrupting = true;
    m_Game.reported = false;
    m_Game.reason = reason;
    PyEval_SetTrace(&ScriptWatchdog::Trace, nullptr);
}

std::string ScriptWatchdog::CallName() const
{
    std::string name;
    for (const auto& part : m_Call.name)
        if (const char* text = part.load(std::memory_order_relaxed))
            name += text;
    return name;
}

bool ScriptWatchdog::Raise(PyFrameObject* frame)
{
    if (m_Game.paused > 0)
        return false;
    const std::string what = m_Game.reason == Reason::Closing
                                 ? "the game is closing"
                                 : "ran past its time budget of " + Seconds(GetBudget()) + " s";
    if (!m_Game.reported) {
        m_Game.reported = true;
        if (m_Report)
            m_Report("[ qwScriptingEngine ] : the script call " + CallName() + " was stopped in " + Where(frame) +
                     ": " + what + "\n");
    }
    if (!PyErr_Occurred())
        PyErr_SetString(m_ExceptionType ? m_ExceptionType : PyExc_SystemError, what.c_str());
    return true;
}

void ScriptWatchdog::End()
{
    m_Game.interrupting = false;
    m_Game.reason = Reason::None;
    PyEval_SetTrace(nullptr, nullptr);
}

ScriptWatchdog::Pause::Pause(ScriptWatchdog* watchdog) : m_Watchdog(watchdog)
{
    if (m_Watchdog)
        ++m_Watchdog->m_Game.paused;
}

ScriptWatchdog::Pause::~Pause()
{
    if (m_Watchdog)
        --m_Watchdog->m_Game.paused;
}

} // namespace game

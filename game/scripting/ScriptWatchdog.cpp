#include "game/scripting/ScriptWatchdog.h"

#include <Python.h>
#include <frameobject.h>

#include <csignal>
#include <cstdio>

namespace game {

namespace {

// The one watchdog the interpreter's pending call and trace reach (one engine runs at a time).
ScriptWatchdog* g_watchdog = nullptr;

// The signal the watchdog's thread sends the game thread.
constexpr int kSignal = SIGUSR2;

PyMethodDef g_handlerDefinition = {"_script_stopped", nullptr, METH_VARARGS, nullptr};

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

} // namespace

ScriptWatchdog::ScriptWatchdog(Clock::duration budget) : m_Budget(budget) {}

ScriptWatchdog::~ScriptWatchdog()
{
    Shutdown();
}

void ScriptWatchdog::Start()
{
    g_watchdog = this;
    if (!m_ExceptionType) {
        m_ExceptionType = PyErr_NewExceptionWithDoc(
            "qwScript.ScriptStopped",
            "A call from the game into a script ran past its time budget, or the game closed.", PyExc_BaseException,
            nullptr);
        if (!m_ExceptionType)
            PyErr_Clear();
    }
    // A signal landing on the game thread is the one interruption the interpreter notices at once:
    // it calls the signal's handler there at the script's next instruction.
    m_GameThread = pthread_self();
    if (!m_Handler) {
        g_handlerDefinition.ml_meth = &ScriptWatchdog::Interrupted;
        m_Handler = PyCFunction_New(&g_handlerDefinition, nullptr);
        PyObject* module = m_Handler ? PyImport_ImportModule("signal") : nullptr;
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
}

void ScriptWatchdog::Shutdown()
{
    {
        std::lock_guard lock(m_Mutex);
        m_StopThread = true;
        m_Armed = false;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
    {
        std::lock_guard lock(m_Mutex);
        m_StopThread = false;
    }
    if (m_Interrupting)
        End();
    m_Depth = 0;
    if (m_ExceptionType) {
        PyObject* type = m_ExceptionType;
        m_ExceptionType = nullptr;
        if (Py_IsInitialized())
            Py_DECREF(type);
    }
    if (m_Handler) {
        PyObject* handler = m_Handler;
        m_Handler = nullptr;
        if (Py_IsInitialized()) {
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

void ScriptWatchdog::Enter(const std::string& call)
{
    if (m_Depth++ > 0)
        return;
    m_Call = call;
    {
        std::lock_guard lock(m_Mutex);
        ++m_Serial;
        m_Armed = true;
        m_Fired = false;
        m_Deadline = Clock::now() + m_Budget;
        if (!m_Thread.joinable())
            m_Thread = std::thread([this] { Watch(); });
    }
    m_Changed.notify_all();
}

void ScriptWatchdog::Leave()
{
    if (m_Depth <= 0 || --m_Depth > 0)
        return;
    {
        std::lock_guard lock(m_Mutex);
        m_Armed = false;
    }
    // The thread goes on sleeping until the next call; nothing to tell it.
    if (m_Interrupting)
        End();
}

void ScriptWatchdog::NoteProgress()
{
    if (m_Depth <= 0)
        return;
    std::lock_guard lock(m_Mutex);
    m_Deadline = Clock::now() + m_Budget;
}

void ScriptWatchdog::Stop()
{
    m_Closing = true;
    if (m_Depth > 0 && !m_Interrupting)
        Begin(Reason::Closing);
}

void ScriptWatchdog::Watch()
{
    std::unique_lock lock(m_Mutex);
    while (!m_StopThread) {
        if (!m_Armed || m_Fired) {
            m_Changed.wait(lock);
            continue;
        }
        if (Clock::now() < m_Deadline) {
            m_Changed.wait_until(lock, m_Deadline);
            continue;
        }
        m_Fired = true;
        m_FiredSerial = m_Serial;
        if (m_Handler)
            pthread_kill(m_GameThread, kSignal);
    }
}

PyObject* ScriptWatchdog::Interrupted(PyObject*, PyObject*)
{
    ScriptWatchdog* self = g_watchdog;
    bool overran = false;
    if (self && self->m_Depth > 0) {
        std::lock_guard lock(self->m_Mutex);
        // A call that ended before the interpreter got here is not the one that overran.
        overran = self->m_Fired && self->m_FiredSerial == self->m_Serial && self->m_Armed;
    }
    if (!overran)
        Py_RETURN_NONE;
    if (!self->m_Interrupting)
        self->Begin(Reason::Budget);
    if (!self->Raise(PyEval_GetFrame()))
        Py_RETURN_NONE;
    return nullptr;
}

int ScriptWatchdog::Trace(PyObject*, PyFrameObject* frame, int what, PyObject*)
{
    ScriptWatchdog* self = g_watchdog;
    if (!self || !self->m_Interrupting || (what != PyTrace_LINE && what != PyTrace_CALL))
        return 0;
    return self->Raise(frame) ? -1 : 0;
}

void ScriptWatchdog::Begin(Reason reason)
{
    m_Interrupting = true;
    m_Reported = false;
    m_Reason = reason;
    PyEval_SetTrace(&ScriptWatchdog::Trace, nullptr);
}

bool ScriptWatchdog::Raise(PyFrameObject* frame)
{
    if (m_Paused > 0)
        return false;
    const std::string what =
        m_Reason == Reason::Closing ? "the game is closing" : "ran past its time budget of " + Seconds(m_Budget) + " s";
    if (!m_Reported) {
        m_Reported = true;
        if (m_Report)
            m_Report("[ qwScriptingEngine ] : the script call " + m_Call + " was stopped in " + Where(frame) + ": " +
                     what + "\n");
    }
    if (!PyErr_Occurred())
        PyErr_SetString(m_ExceptionType ? m_ExceptionType : PyExc_SystemError, what.c_str());
    return true;
}

void ScriptWatchdog::End()
{
    m_Interrupting = false;
    m_Reason = Reason::None;
    PyEval_SetTrace(nullptr, nullptr);
}

ScriptWatchdog::Pause::Pause(ScriptWatchdog* watchdog) : m_Watchdog(watchdog)
{
    if (m_Watchdog)
        ++m_Watchdog->m_Paused;
}

ScriptWatchdog::Pause::~Pause()
{
    if (m_Watchdog)
        --m_Watchdog->m_Paused;
}

} // namespace game

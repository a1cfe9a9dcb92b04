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

ScriptWatchdog::ScriptWatchdog(Clock::duration budget) : budget_(budget) {}

ScriptWatchdog::~ScriptWatchdog()
{
    Shutdown();
}

void ScriptWatchdog::Start()
{
    g_watchdog = this;
    if (!exceptionType_) {
        exceptionType_ = PyErr_NewExceptionWithDoc(
            "qwScript.ScriptStopped",
            "A call from the game into a script ran past its time budget, or the game closed.", PyExc_BaseException,
            nullptr);
        if (!exceptionType_)
            PyErr_Clear();
    }
    // A signal landing on the game thread is the one interruption the interpreter notices at once:
    // it calls the signal's handler there at the script's next instruction.
    gameThread_ = pthread_self();
    if (!handler_) {
        g_handlerDefinition.ml_meth = &ScriptWatchdog::Interrupted;
        handler_ = PyCFunction_New(&g_handlerDefinition, nullptr);
        PyObject* module = handler_ ? PyImport_ImportModule("signal") : nullptr;
        PyObject* previous = module ? PyObject_CallMethod(module, "signal", "iO", kSignal, handler_) : nullptr;
        Py_XDECREF(previous);
        Py_XDECREF(module);
        if (!previous) {
            PyErr_Clear();
            Py_CLEAR(handler_);
        }
        // A read or write of the game's that the signal lands in goes on instead of failing.
        struct sigaction action;
        if (handler_ && sigaction(kSignal, nullptr, &action) == 0) {
            action.sa_flags |= SA_RESTART;
            sigaction(kSignal, &action, nullptr);
        }
    }
}

void ScriptWatchdog::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        stopThread_ = true;
        armed_ = false;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    {
        std::lock_guard lock(mutex_);
        stopThread_ = false;
    }
    if (interrupting_)
        End();
    depth_ = 0;
    if (exceptionType_) {
        PyObject* type = exceptionType_;
        exceptionType_ = nullptr;
        if (Py_IsInitialized())
            Py_DECREF(type);
    }
    if (handler_) {
        PyObject* handler = handler_;
        handler_ = nullptr;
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
    if (depth_++ > 0)
        return;
    call_ = call;
    {
        std::lock_guard lock(mutex_);
        ++serial_;
        armed_ = true;
        fired_ = false;
        deadline_ = Clock::now() + budget_;
        if (!thread_.joinable())
            thread_ = std::thread([this] { Watch(); });
    }
    changed_.notify_all();
}

void ScriptWatchdog::Leave()
{
    if (depth_ <= 0 || --depth_ > 0)
        return;
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
    }
    // The thread goes on sleeping until the next call; nothing to tell it.
    if (interrupting_)
        End();
}

void ScriptWatchdog::NoteProgress()
{
    if (depth_ <= 0)
        return;
    std::lock_guard lock(mutex_);
    deadline_ = Clock::now() + budget_;
}

void ScriptWatchdog::Stop()
{
    closing_ = true;
    if (depth_ > 0 && !interrupting_)
        Begin(Reason::Closing);
}

void ScriptWatchdog::Watch()
{
    std::unique_lock lock(mutex_);
    while (!stopThread_) {
        if (!armed_ || fired_) {
            changed_.wait(lock);
            continue;
        }
        if (Clock::now() < deadline_) {
            changed_.wait_until(lock, deadline_);
            continue;
        }
        fired_ = true;
        firedSerial_ = serial_;
        if (handler_)
            pthread_kill(gameThread_, kSignal);
    }
}

PyObject* ScriptWatchdog::Interrupted(PyObject*, PyObject*)
{
    ScriptWatchdog* self = g_watchdog;
    bool overran = false;
    if (self && self->depth_ > 0) {
        std::lock_guard lock(self->mutex_);
        // A call that ended before the interpreter got here is not the one that overran.
        overran = self->fired_ && self->firedSerial_ == self->serial_ && self->armed_;
    }
    if (!overran)
        Py_RETURN_NONE;
    if (!self->interrupting_)
        self->Begin(Reason::Budget);
    if (!self->Raise(PyEval_GetFrame()))
        Py_RETURN_NONE;
    return nullptr;
}

int ScriptWatchdog::Trace(PyObject*, PyFrameObject* frame, int what, PyObject*)
{
    ScriptWatchdog* self = g_watchdog;
    if (!self || !self->interrupting_ || (what != PyTrace_LINE && what != PyTrace_CALL))
        return 0;
    return self->Raise(frame) ? -1 : 0;
}

void ScriptWatchdog::Begin(Reason reason)
{
    interrupting_ = true;
    reported_ = false;
    reason_ = reason;
    PyEval_SetTrace(&ScriptWatchdog::Trace, nullptr);
}

bool ScriptWatchdog::Raise(PyFrameObject* frame)
{
    if (paused_ > 0)
        return false;
    const std::string what =
        reason_ == Reason::Closing ? "the game is closing" : "ran past its time budget of " + Seconds(budget_) + " s";
    if (!reported_) {
        reported_ = true;
        if (report_)
            report_("[ qwScriptingEngine ] : the script call " + call_ + " was stopped in " + Where(frame) + ": " +
                    what + "\n");
    }
    if (!PyErr_Occurred())
        PyErr_SetString(exceptionType_ ? exceptionType_ : PyExc_SystemError, what.c_str());
    return true;
}

void ScriptWatchdog::End()
{
    interrupting_ = false;
    reason_ = Reason::None;
    PyEval_SetTrace(nullptr, nullptr);
}

ScriptWatchdog::Pause::Pause(ScriptWatchdog* watchdog) : watchdog_(watchdog)
{
    if (watchdog_)
        ++watchdog_->paused_;
}

ScriptWatchdog::Pause::~Pause()
{
    if (watchdog_)
        --watchdog_->paused_;
}

} // namespace game

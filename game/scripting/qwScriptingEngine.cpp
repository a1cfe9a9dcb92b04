#include "game/scripting/qwScriptingEngine.h"

#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptModule.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwStrings.h"
#include "services/files/qwFileManager.h"
#include "world/base/WorldEnvironment.h"

#include <pybind11/embed.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <istream>
#include <vector>

namespace game {

namespace py = pybind11;

namespace {

// The lines every start runs: the output module, and the working folder and 'Scripts' on the
// module search path as absolute folders.
const char* const kStartupLines = "import qwScript\n"
                                  "import sys\n"
                                  "sys.setrecursionlimit = qwScript.setrecursionlimit\n"
                                  "sys.setrecursionlimit(min(sys.getrecursionlimit(), 1000))\n"
                                  "import os\n"
                                  "sys.path.append(os.path.abspath(''))\n"
                                  "sys.path.append(os.path.abspath('Scripts'))\n";

std::uint64_t g_generation = 0;

// A script larger than this is not a script.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// The module of that name if the interpreter has imported it; never creates one.
py::object FindModule(const std::string& name)
{
    PyObject* module = PyImport_GetModule(py::str(name).ptr());
    if (!module)
        return py::none();
    return py::reinterpret_steal<py::object>(module);
}

// The whole pending error as the traceback module prints it, and clears it. Falls back to the
// exception's bare type when even that fails (an exception whose text raises).
std::string TakeErrorText()
{
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback && value)
        PyException_SetTraceback(value, traceback);
    auto heldType = py::reinterpret_steal<py::object>(type);
    auto heldValue = py::reinterpret_steal<py::object>(value);
    auto heldTraceback = py::reinterpret_steal<py::object>(traceback);
    std::string text;
    try {
        py::object format = py::module_::import("traceback").attr("format_exception");
        py::list lines = format(heldType ? heldType : py::none(), heldValue ? heldValue : py::none(),
                                heldTraceback ? heldTraceback : py::none());
        for (py::handle line : lines)
            text += py::str(line).cast<std::string>();
    } catch (py::error_already_set& e) {
        e.discard_as_unraisable("traceback");
        PyErr_Clear();
        text.clear();
    } catch (const std::exception&) {
        PyErr_Clear();
        text.clear();
    }
    if (text.empty()) {
        const char* name = heldType ? reinterpret_cast<PyTypeObject*>(heldType.ptr())->tp_name : "error";
        text = std::string(name) + " (its text could not be formatted)\n";
    }
    return text;
}

// Reads the file as lines, each put back with "\n" and a trailing CR taken off. False, with the
// cause, when it cannot be opened or read.
bool ReadScript(const std::string& path, std::string& source, std::string& cause)
{
    qwFileManager* files = qwFileManager::GetInstance();
    qwManagedStream stream;
    if (!files->Open(stream, path, false) || !stream.OwnsStream()) {
        cause = "cannot be opened";
        return false;
    }
    std::istream& in = stream.GetStream();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        source += line;
        source += '\n';
        if (source.size() > kMaxScriptBytes) {
            cause = "is larger than a script may be";
            return false;
        }
    }
    if (in.bad()) {
        cause = "could not be read";
        return false;
    }
    return true;
}

// A new str of UTF-8 text, or null with the decoding error pending: text that is not UTF-8 is an
// error of its file, not something to guess at.
PyObject* DecodeText(const std::string& text)
{
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
}

// The interpreter's signal module puts a handler of its own on SIGINT when it starts and finds none
// there (the handler raises KeyboardInterrupt in whatever script runs next, and none runs at the
// menu), and sets SIGINT to its default when the interpreter finalises. SIGINT is the game's: a
// request to end it in order. The module's handler is undone as soon as the interpreter runs, and
// what was there before it started is put back.
void LeaveSigintToTheGame(const struct sigaction& before)
{
    if (PyObject* module = PyImport_ImportModule("_signal")) {
        PyObject* fallback = PyObject_GetAttrString(module, "SIG_DFL");
        PyObject* previous = fallback ? PyObject_CallMethod(module, "signal", "iO", SIGINT, fallback) : nullptr;
        Py_XDECREF(previous);
        Py_XDECREF(fallback);
        Py_DECREF(module);
    }
    PyErr_Clear();
    sigaction(SIGINT, &before, nullptr);
}

} // namespace

ScriptResult& ScriptResult::operator=(ScriptResult&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_Object = other.m_Object;
        other.m_Object = nullptr;
    }
    return *this;
}

void ScriptResult::Reset()
{
    PyObject* object = m_Object;
    m_Object = nullptr;
    // Once the interpreter is gone its objects went with it.
    if (object && Py_IsInitialized())
        Py_DECREF(object);
}

qwScriptingEngine::qwScriptingEngine(const std::string& home) : m_Home(home)
{
    m_Running = Startup();
}

qwScriptingEngine::~qwScriptingEngine()
{
    // Shutdown never ran (a failed Init): the same release sequence before finalising.
    Shutdown();
}

bool qwScriptingEngine::Startup()
{
    if (Py_IsInitialized()) {
        qw::DebugOutput("[ qwScriptingEngine::Startup ] : the interpreter already runs; this engine stays inert\n");
        return false;
    }
    PyImport_AppendInittab("qwScript", &qwPython::InitScriptOutputModule);

    // Isolated from the user's environment and site folder; UTF-8 throughout; never writing
    // __pycache__ folders into the data tree. The scripts need nothing beyond the standard library
    // and their own folders, so the machine's site-packages are not searched and the ".pth" files
    // there run none of their code in the game (importing them took longer than the rest of the
    // interpreter's start).
    PyPreConfig preconfig;
    PyPreConfig_InitIsolatedConfig(&preconfig);
    preconfig.utf8_mode = 1;
    PyStatus status = Py_PreInitialize(&preconfig);
    if (PyStatus_Exception(status)) {
        qw::DebugOutput("[ qwScriptingEngine::Startup ] : the interpreter could not be prepared\n");
        return false;
    }
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.write_bytecode = 0;
    config.site_import = 0;
    config.install_signal_handlers = 0;
    struct sigaction sigintBefore
    {
    };
    const bool sigintKnown = sigaction(SIGINT, nullptr, &sigintBefore) == 0;
    try {
        py::initialize_interpreter(&config, 0, nullptr, false);
    } catch (const std::exception& e) {
        qw::DebugOutput(std::string("[ qwScriptingEngine::Startup ] : ") + e.what() + "\n");
        return false;
    }
    m_Running = true;
    ++g_generation;
    if (sigintKnown)
        LeaveSigintToTheGame(sigintBefore);
    m_Watchdog.Start();
    m_Watchdog.SetReportHandler([this](const std::string& text) { Error(text); });
    RunString(kStartupLines);
    // The jobsite world runs its fixed script lines and calls through this engine.
    WorldEnvironment::Get().SetScripts(&m_WorldScripts);
    return true;
}

bool qwScriptingEngine::WorldScripts::RunString(const std::string& text)
{
    return m_Engine.RunString(text) == 0;
}

bool qwScriptingEngine::WorldScripts::CallFunction(const std::string& module, const std::string& function,
                                                   const std::string& format, int argument)
{
    return static_cast<bool>(m_Engine.CallFunction(module, function, format.c_str(), argument));
}

std::uint64_t qwScriptingEngine::GetGeneration()
{
    return g_generation;
}

bool qwScriptingEngine::Output(const std::string& text)
{
    if (m_OutputHandler)
        return m_OutputHandler(text);
    qw::DebugOutput(text);
    return true;
}

void qwScriptingEngine::EndOutputFrame()
{
    if (m_Running)
        qwPython::EndOutputFrame();
}

bool qwScriptingEngine::Error(const std::string& text)
{
    if (m_ErrorHandler)
        return m_ErrorHandler(text);
    qw::DebugOutput(text);
    return true;
}

void qwScriptingEngine::ReportError(const std::string& context)
{
    if (!m_Running || !PyErr_Occurred())
        return;
    // A call stopped because the game is closing was reported in one line; its traceback, and
    // whatever else the stopped call raised on its way out, would only repeat where it was.
    if (m_Watchdog.IsClosing() && ((m_Watchdog.ExceptionType() && PyErr_ExceptionMatches(m_Watchdog.ExceptionType())) ||
                                   m_Watchdog.GetStopReason() == ScriptWatchdog::Reason::Closing)) {
        PyErr_Clear();
        return;
    }
    // A stopped script's lines raise; the traceback module's must not while it formats.
    std::string text;
    {
        ScriptWatchdog::Pause pause(&m_Watchdog);
        text = TakeErrorText();
    }
    m_LastErrorSummary = SummariseError(text);
    ++m_ReportedErrors;
    if (!context.empty())
        text = context + "\n" + text;
    Error(text);
}

std::string qwScriptingEngine::SummariseError(const std::string& traceback)
{
    constexpr std::size_t kLongest = 200;
    constexpr std::size_t kLongestForm = 2000;
    const auto capped = [](std::string line) {
        if (line.size() > kLongest)
            line = line.substr(0, Utf8CharacterStart(line, kLongest)) + "...";
        return line;
    };
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < traceback.size();) {
        std::size_t end = traceback.find('\n', at);
        if (end == std::string::npos)
            end = traceback.size();
        lines.push_back(traceback.substr(at, end - at));
        at = end + 1;
    }
    // The innermost frame is the last one named; the exception's line is the first line after it
    // that is not indented (the frame's source line and its markers are).
    const std::string framePrefix = "  File \"";
    std::size_t frame = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(framePrefix, 0) == 0)
            frame = i;
    std::string error;
    std::size_t errorLine = lines.size();
    for (std::size_t i = frame == lines.size() ? 0 : frame + 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] != ' ' && lines[i].rfind("Traceback ", 0) != 0) {
            errorLine = i;
            break;
        }
    if (errorLine == lines.size())
        for (std::size_t i = lines.size(); i-- > 0;)
            if (!lines[i].empty() && lines[i][0] != ' ') {
                errorLine = i;
                break;
            }
    if (errorLine < lines.size())
        error = capped(lines[errorLine]);
    // A call with an argument of the wrong type lists the forms the function takes on the lines
    // after ("    1. (self: plus.Level, image: str) -> None"): what was expected, kept whole.
    const std::string listed = "argument types are supported:";
    if (errorLine < lines.size() && lines[errorLine].size() >= listed.size() &&
        lines[errorLine].compare(lines[errorLine].size() - listed.size(), listed.size(), listed) == 0)
        for (std::size_t i = errorLine + 1; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i) {
            const std::size_t text = lines[i].find_first_not_of(' ');
            const std::string form = lines[i].substr(text);
            error += "\n" + (form.size() > kLongestForm ? form.substr(0, Utf8CharacterStart(form, kLongestForm)) + "..."
                                                        : form);
        }
    std::string where;
    if (frame < lines.size()) {
        // "  File "Missions/Job01.py", line 12, in build" -> "Missions/Job01.py, line 12"
        const std::string& line = lines[frame];
        const std::size_t nameEnd = line.find('"', framePrefix.size());
        if (nameEnd != std::string::npos) {
            where = line.substr(framePrefix.size(), nameEnd - framePrefix.size());
            const std::size_t number = line.find(", line ", nameEnd);
            if (number != std::string::npos) {
                const std::size_t numberEnd = line.find(',', number + 7);
                where += line.substr(nameEnd + 1,
                                     numberEnd == std::string::npos ? std::string::npos : numberEnd - nameEnd - 1);
            }
        }
    }
    std::string summary = error;
    if (!where.empty())
        summary += "\n" + capped(where);
    return summary;
}

void qwScriptingEngine::RegisterModule(const std::string& name, ModuleDefinition definition)
{
    if (!m_Running)
        return;
    auto& stored = m_Definitions[name];
    stored = std::move(definition);
    auto& record = m_ModuleDefs[name];
    if (!record)
        record = std::make_unique<PyModuleDef>();
    const std::string context = "[ qwScriptingEngine::RegisterModule ] : " + name;
    try {
        // The record keeps the name's text: the map's key stays put while the engine lives.
        const std::string& key = m_ModuleDefs.find(name)->first;
        py::module_ module = py::module_::create_extension_module(key.c_str(), nullptr, record.get());
        py::module_::import("sys").attr("modules")[py::str(name)] = module;
        if (stored) {
            ScriptModule scope(module);
            stored(scope);
        }
    } catch (py::error_already_set& e) {
        e.restore();
        ReportError(context);
    } catch (const std::exception& e) {
        Error(context + ": " + e.what() + "\n");
    }
}

int qwScriptingEngine::RunString(const std::string& text)
{
    if (!m_Running)
        return -1;
    if (text.find('\0') != std::string::npos) {
        Error("[ qwScriptingEngine::RunString ] : source text holds a NUL byte\n");
        return -1;
    }
    PyObject* main = PyImport_AddModule("__main__"); // borrowed
    if (!main) {
        ReportError("[ qwScriptingEngine::RunString ]");
        return -1;
    }
    PyObject* globals = PyModule_GetDict(main);
    const std::string name = "\"" + text.substr(0, text.find('\n')) + "\"";
    ScriptCall call(name.c_str());
    PyObject* result = PyRun_String(text.c_str(), Py_file_input, globals, globals);
    if (!result) {
        // Reported here, SystemExit included: a script must not end the game.
        ReportError();
        return -1;
    }
    Py_DECREF(result);
    return 0;
}

bool qwScriptingEngine::ImportMain()
{
    const bool imported = RunString("from Main import *\n") == 0;
    // Main's few functions are what compiling and shutting down need: a Main without them is
    // named here once, and nothing later asks for them again.
    std::string missing;
    py::object main = imported ? FindModule("Main") : py::none();
    for (const char* name : {"SetCompileFilename", "Compile", "cleanup"})
        if (!main.is_none() && !py::hasattr(main, name))
            missing += std::string(missing.empty() ? "" : ", ") + name;
    if (!missing.empty())
        Error("[ qwScriptingEngine::ImportMain ] : Scripts/Main.py is empty or broken: it defines no " + missing +
              "; the jobsite and mission scripts are not compiled\n");
    m_MainFault = !imported || !missing.empty();
    m_MainImported = imported && (main.is_none() || py::hasattr(main, "cleanup"));
    return imported && missing.empty();
}

std::string qwScriptingEngine::ModuleNameFromPath(std::string_view path)
{
    std::string name(path);
    const std::size_t lastSeparator = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && (lastSeparator == std::string::npos || dot > lastSeparator))
        name.erase(dot);
    std::replace(name.begin(), name.end(), '\\', '.');
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

bool qwScriptingEngine::CompileScript(const std::string& path, const std::string& package, CompileStep step)
{
    if (!m_Running)
        return false;
    const std::string context = "[ qwScriptingEngine::CompileScript ] : " + path;
    std::string source;
    std::string cause;
    if (!ReadScript(path, source, cause)) {
        Error(context + " " + cause + "\n");
        return false;
    }

    // A Main that failed its import or lacks its functions was named once already.
    if (m_MainFault)
        return false;

    std::string slashed = path;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Compiling runs Main's code, and importing runs the script's own top level.
    ScriptCall call(slashed.c_str());
    try {
        py::object main = FindModule("Main");
        if (main.is_none()) {
            Error(context + ": the module Main is not loaded\n");
            return false;
        }
        main.attr("SetCompileFilename")(slashed);
    } catch (py::error_already_set& e) {
        e.restore();
        ReportError(context);
        return false;
    }

    const std::uint64_t errors = m_ReportedErrors;
    ScriptResult code = Call("Main", "Compile", DecodeText(source), nullptr, &context);
    if (!code) {
        if (m_ReportedErrors != errors)
            NoteCompileFailure();
        return false;
    }
    if (step == CompileStep::CompileOnly)
        return true;

    const std::string name = ModuleNameFromPath(path);
    PyObject* module = PyImport_ExecCodeModule(name.c_str(), code.Get());
    if (!module) {
        ReportError(context);
        NoteCompileFailure();
        // What the failed import left half-made is not a module.
        PyObject* modules = PyImport_GetModuleDict();
        if (PyDict_DelItemString(modules, name.c_str()) != 0)
            PyErr_Clear();
        return false;
    }
    Py_DECREF(module);
    return true;
}

void qwScriptingEngine::NoteCompileFailure()
{
    // Only the first few are ever shown; a caller compiling without end keeps no more.
    if (m_CompileFailures.size() < kKeptCompileFailures)
        m_CompileFailures.push_back(m_LastErrorSummary);
}

ScriptResult qwScriptingEngine::CallFunction(const std::string& module, const std::string& function, const char* format,
                                             int value)
{
    const char* const caller = "CallFunction";
    if (!m_Running)
        return {};
    if (!format || std::strcmp(format, "(i)") != 0) {
        Error(CallContext(caller, module, function) + ": the argument format must be \"(i)\"\n");
        return {};
    }
    return Call(module, function, PyLong_FromLong(value), caller);
}

ScriptResult qwScriptingEngine::CallModuleFunction(const std::string& module, const std::string& function,
                                                   const char* format, const std::string& value)
{
    const char* const caller = "CallModuleFunction";
    if (!m_Running)
        return {};
    if (!format || std::strcmp(format, "(s)") != 0) {
        Error(CallContext(caller, module, function) + ": the argument format must be \"(s)\"\n");
        return {};
    }
    return Call(module, function, DecodeText(value), caller);
}

std::string qwScriptingEngine::CallContext(const char* caller, const std::string& module, const std::string& function)
{
    return std::string("[ qwScriptingEngine::") + caller + " ] : " + module + "." + function;
}

ScriptResult qwScriptingEngine::Call(const std::string& module, const std::string& function, _object* argument,
                                     const char* caller, const std::string* context)
{
    // Made only for a failure: a call that works builds no text.
    const auto failure = [&] { return context ? *context : CallContext(caller, module, function); };
    auto held = py::reinterpret_steal<py::object>(argument);
    if (!held) {
        ReportError(failure());
        return {};
    }
    PyObject* name = PyUnicode_FromStringAndSize(module.data(), static_cast<Py_ssize_t>(module.size()));
    PyObject* found = name ? PyImport_GetModule(name) : nullptr; // new reference, or null
    Py_XDECREF(name);
    if (!found) {
        if (PyErr_Occurred())
            ReportError(failure());
        else
            Error(failure() + ": the module " + module + " is not loaded\n");
        return {};
    }
    PyObject* result = nullptr;
    {
        ScriptCall call(module.c_str(), ".", function.c_str());
        if (PyObject* callable = PyObject_GetAttrString(found, function.c_str())) {
            result = PyObject_CallOneArg(callable, held.ptr());
            Py_DECREF(callable);
        }
    }
    Py_DECREF(found);
    if (!result)
        ReportError(failure());
    return ScriptResult(result);
}

void qwScriptingEngine::AddReleaseHook(std::function<void()> release)
{
    m_ReleaseHooks.push_back(std::move(release));
}

void qwScriptingEngine::Shutdown(int exitStatus)
{
    if (!m_Running)
        return;
    m_Watchdog.ShutdownBegins();
    m_ExitStatus = exitStatus;
    // The scripts let go of their objects first, while the program's bindings still work; only
    // when Main was loaded is there a cleanup() to run.
    if (m_MainImported)
        RunString("cleanup()\n");
    m_MainImported = false;
    Finalize();
}

void qwScriptingEngine::Finalize()
{
    // Every script object the program holds goes while the interpreter can still run its code.
    while (!m_ReleaseHooks.empty()) {
        auto hook = std::move(m_ReleaseHooks.back());
        m_ReleaseHooks.pop_back();
        if (hook)
            hook();
        ReportError("[ qwScriptingEngine::Shutdown ]");
    }
    qwPython::ReleaseRegisteredFunction();
    m_Definitions.clear();
    if (&WorldEnvironment::Get().Scripts() == &m_WorldScripts)
        WorldEnvironment::Get().SetScripts(nullptr);
    ReportError("[ qwScriptingEngine::Shutdown ]");
    m_Watchdog.Shutdown();
    m_Running = false;
    // A script thread that never ends, or a call into C one left running, would hold the
    // finalising for good: the watchdog ends the process past the limit, after the game's saves.
    m_Watchdog.FinaliseWithin(kFinaliseLimit, m_ExitStatus);
    py::finalize_interpreter();
    m_Watchdog.Join();
}

ScriptCall::ScriptCall(const char* name, const char* second, const char* third)
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    if (!engine || !engine->IsRunning())
        return;
    m_Watchdog = &engine->GetWatchdog();
    m_Watchdog->Enter(name, second, third);
}

ScriptCall::~ScriptCall()
{
    if (m_Watchdog)
        m_Watchdog->Leave();
}

ScriptWatchdog::Reason ScriptCall::StopReason() const
{
    return m_Watchdog ? m_Watchdog->GetStopReason() : ScriptWatchdog::Reason::None;
}

} // namespace game

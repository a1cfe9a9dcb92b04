#include "game/scripting/qwScriptModule.h"

#include "game/scripting/ScriptModule.h"
#include "game/scripting/ScriptOutputLimit.h"
#include "game/scripting/qwScriptingEngine.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwStrings.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <string>

namespace py = pybind11;

namespace qwPython {
namespace {

py::module_::module_def g_definition;
PyObject* g_registered = nullptr; // one reference, or null

// Each stream passes what the game can keep: a script writing every frame would otherwise fill the
// log on disk (standard error, and the log file) for as long as it ran, and the console with more
// text than it lays out in a frame.
game::ScriptOutputLimit& Limit(bool error)
{
    static game::ScriptOutputLimit out("sys.stdout", game::ScriptOutputLimit::Keep::Latest);
    static game::ScriptOutputLimit err("sys.stderr", game::ScriptOutputLimit::Keep::First);
    return error ? err : out;
}

void Deliver(const std::vector<std::string>& texts, bool error)
{
    game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
    for (const std::string& text : texts) {
        if (!engine)
            qw::DebugOutput(text);
        else if (error)
            engine->Error(text);
        else
            engine->Output(text);
    }
}

void Send(const py::str& text, bool error)
{
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    if (!data)
        throw py::error_already_set();
    Deliver(Limit(error).Admit(std::string_view(data, static_cast<std::size_t>(size)),
                               game::ScriptOutputLimit::Clock::now()),
            error);
}

// The main thread's stack a script's recursion may take, and what one level of it may cost there
// at most: a recursion through the interpreter's C functions (a __getattr__ asking for itself)
// costs about half a kilobyte a level, and one through the game's bindings more. The game's own
// frames below the script keep a megabyte. An unlimited stack is taken as the usual eight
// megabytes: how far it can really grow is not known.
constexpr std::size_t kUsualStack = 8u << 20;
constexpr std::size_t kGameStack = 1u << 20;
constexpr std::size_t kStackPerLevel = 2048;
constexpr int kFewestLevels = 100;

} // namespace

int MaxRecursionLimit()
{
    std::size_t stack = kUsualStack;
    rlimit limit{};
    if (::getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        stack = std::min<std::size_t>(static_cast<std::size_t>(limit.rlim_cur), 8 * kUsualStack);
    const std::size_t levels = stack > kGameStack ? (stack - kGameStack) / kStackPerLevel : 0;
    return std::max(kFewestLevels, static_cast<int>(levels));
}

int HoldRecursionLimit(long long wanted)
{
    const int most = MaxRecursionLimit();
    if (wanted > most) {
        game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
        const std::string line = "[ sys.setrecursionlimit ] : " + std::to_string(wanted) + " is held to " +
                                 std::to_string(most) + ", as deep as the game's stack goes\n";
        if (engine)
            engine->Error(line);
        else
            qw::DebugOutput(line);
        wanted = most;
    }
    Py_SetRecursionLimit(static_cast<int>(wanted));
    return static_cast<int>(wanted);
}

void EndOutputFrame()
{
    const auto now = game::ScriptOutputLimit::Clock::now();
    Deliver(Limit(false).EndFrame(now), false);
    Deliver(Limit(true).EndFrame(now), true);
}

std::size_t ScriptTextLength(const char* data, std::size_t size)
{
    if (size <= kMaxScriptText)
        return size;
    return Utf8CharacterStart(std::string_view(data, size), kMaxScriptText);
}

void NoteCutText(std::size_t size, std::size_t kept)
{
    qw::DebugPrintf("[ plus ] : a script's text of %zu bytes was cut to its first %zu bytes\n", size, kept);
}

PyObject* InitScriptOutputModule()
{
    try {
        py::module_ module = py::module_::create_extension_module("qwScript", nullptr, &g_definition);
        module.def("debug_stdout", [](const py::str& text) { Send(text, false); });
        module.def("debug_stderr", [](const py::str& text) { Send(text, true); });
        // sys.setrecursionlimit as the interpreter checks it, held to what the stack takes.
        module.def(
            "setrecursionlimit",
            [](const py::int_& limit) {
                int overflow = 0;
                long long wanted = PyLong_AsLongLongAndOverflow(limit.ptr(), &overflow);
                if (overflow != 0)
                    wanted = overflow > 0 ? std::numeric_limits<long long>::max() : 0;
                if (wanted < 1)
                    throw py::value_error("recursion limit must be greater or equal than 1");
                HoldRecursionLimit(wanted);
            },
            py::arg("limit"), "Sets the interpreter's recursion limit, held to what the game's stack takes.");
        module.def("register_function", [](const py::object& function) {
            if (!PyCallable_Check(function.ptr()))
                throw py::type_error("parameter must be callable");
            PyObject* previous = g_registered;
            g_registered = function.inc_ref().ptr();
            Py_XDECREF(previous);
        });
        return module.release().ptr();
    } catch (py::error_already_set& e) {
        e.restore();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_ImportError, e.what());
    }
    return nullptr;
}

void ReleaseRegisteredFunction()
{
    PyObject* kept = g_registered;
    g_registered = nullptr;
    Py_XDECREF(kept);
}

} // namespace qwPython

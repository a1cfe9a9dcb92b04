#include "game/scripting/qwScriptModule.h"

#include "game/scripting/ScriptModule.h"
#include "game/scripting/qwScriptingEngine.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwStrings.h"

namespace py = pybind11;

namespace qwPython {
namespace {

py::module_::module_def g_definition;
PyObject* g_registered = nullptr; // one reference, or null

bool Send(const Text& text, bool error)
{
    game::qwScriptingEngine* engine = game::qwScriptingEngine::GetInstance();
    if (engine)
        return error ? engine->Error(text) : engine->Output(text);
    qw::DebugOutput(text.value);
    return true;
}

} // namespace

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
        module.def("debug_stdout", [](const Text& text) { Send(text, false); });
        module.def("debug_stderr", [](const Text& text) { Send(text, true); });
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

// Any bytes as a jobsite script: written under a "Levels" folder and compiled through Main the way
// the game compiles its scripts, but never run (the import step is off). The first line also goes
// through the module-name rule. Every failure must be reported exactly once, kept for the menu's box
// while there is room, and leave no script error pending.

#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "services/base/qwDiagnostics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using game::qwScriptingEngine;

namespace {

// The engine of the whole run: the interpreter starts once and finalises when the process ends.
std::unique_ptr<qwScriptingEngine> g_engine;
int g_reports = 0;

void CopyFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

} // namespace

// LeakSanitizer leaves the interpreter's own blocks alone (the rule of tools/lsan-python.supp, which
// the fuzz runner does not pass on).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11.so\nleak:pybind11::detail::get_local_internals\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::filesystem::path tree = std::filesystem::current_path() / "script_source_tree";
    const std::filesystem::path data = BF_DATA_DIR;
    for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"})
        CopyFile(data / file, tree / file);
    std::filesystem::current_path(tree);

    g_engine = std::make_unique<qwScriptingEngine>("Scripts");
    g_engine->RegisterModule("plus", &RegisterPlusModule);
    if (!g_engine->IsRunning() || !g_engine->ImportMain())
        std::abort();
    g_engine->SetErrorHandler([](const std::string&) {
        ++g_reports;
        return true;
    });
    g_engine->SetOutputHandler([](const std::string&) { return true; });
    // The engine keeps its first few failures for the menu's box; filled here, the runs keep none
    // of theirs, so an input allocates nothing it does not free and the leak check stays quiet.
    {
        std::ofstream out("Levels/fuzz.py", std::ios::binary | std::ios::trunc);
        out << "def (:\n";
    }
    for (std::size_t i = 0; i < qwScriptingEngine::kKeptCompileFailures; ++i)
        g_engine->CompileScript("Levels\\fuzz.py", "Levels", qwScriptingEngine::CompileStep::CompileOnly);
    if (g_engine->GetCompileFailures().size() != qwScriptingEngine::kKeptCompileFailures)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string firstLine = bytes.substr(0, bytes.find('\n'));
    const std::string module = qwScriptingEngine::ModuleNameFromPath(firstLine);
    if (module.find_first_of("\\/") != std::string::npos || module.size() > firstLine.size())
        std::abort();

    {
        std::ofstream out("Levels/fuzz.py", std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    g_reports = 0;
    const std::size_t failures = g_engine->GetCompileFailures().size();
    const bool compiled =
        g_engine->CompileScript("Levels\\fuzz.py", "Levels", qwScriptingEngine::CompileStep::CompileOnly);
    if (PyErr_Occurred() || g_reports != (compiled ? 0 : 1))
        std::abort();
    // A script that failed is kept for the menu's box, up to the engine's few; one that compiled
    // is not.
    const std::size_t expected =
        compiled || failures == qwScriptingEngine::kKeptCompileFailures ? failures : failures + 1;
    if (g_engine->GetCompileFailures().size() != expected)
        std::abort();
    return 0;
}

// What the scripts cost the game, each as a ratio over paired repetitions (medians):
// - the engine's start (interpreter, start-up lines, "from Main import *", 20 jobsite scripts
//   compiled) over a bare start of the same interpreter;
// - one camera name from a script subclass through the level's virtual call, over the same call on
//   a level written in C++;
// - one CallFunction round trip into a script module, over that override call;
// - the same CallFunction round trip over the same call made through the raw CPython C API by name
//   (the module looked up by its name, the function by its name, called with one int): what the
//   engine's bookkeeping (the watchdog's timing, the error path) adds to a call.
// The two sides of each pair must give the same result (the interpreter's version, the camera
// name) or no ratio is printed.

#include "bench/support/PairedRuns.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/files/qwFileManager.h"
#include "services/input/qwInputManager.h"
#include "tests/support/render/NullGraphics.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <pybind11/embed.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using game::qwScriptingEngine;
using game::ScriptResult;

namespace py = pybind11;

namespace {

constexpr int kScripts = 20;
constexpr int kRepetitions = 9;

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The shipped scripts and 20 jobsites, each a Level subclass registered under its id.
void WriteTree(const std::filesystem::path& root)
{
    const std::filesystem::path data = BF_DATA_DIR;
    for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"}) {
        std::filesystem::create_directories((root / file).parent_path());
        std::filesystem::copy_file(data / file, root / file, std::filesystem::copy_options::overwrite_existing);
    }
    for (int i = 0; i < kScripts; ++i) {
        const std::string n = std::to_string(i);
        Write(root / ("Levels/site" + n + ".py"), "import plus, Levels\n"
                                                  "class Site(plus.Level):\n"
                                                  "    def __init__(self):\n"
                                                  "        plus.Level.__init__(self)\n"
                                                  "    def NextStaticCamera(self):\n"
                                                  "        return 'Gate'\n"
                                                  "def camera(index):\n"
                                                  "    return 'Gate'\n"
                                                  "def build():\n"
                                                  "    level = Site()\n"
                                                  "    plus.setLevel(level, 1)\n"
                                                  "    return level\n"
                                                  "detail = plus.LevelDetail()\n"
                                                  "detail.id = " +
                                                      n +
                                                      "\n"
                                                      "detail.name = 'Site " +
                                                      n +
                                                      "'\n"
                                                      "Levels.register(detail, build)\n");
    }
}

void DefinePlus(qwScriptingEngine& engine)
{
    engine.RegisterModule("plus", &RegisterPlusModule);
}

// The game's start: engine, "plus", Main, every jobsite compiled.
void StartLikeTheGame(qwScriptingEngine& engine)
{
    DefinePlus(engine);
    engine.ImportMain();
    for (int i = 0; i < kScripts; ++i)
        engine.CompileScript("Levels\\site" + std::to_string(i) + ".py", "Levels");
}

std::string Version()
{
    return py::module_::import("sys").attr("version").cast<std::string>();
}

class PlainLevel : public qwLevel
{
public:
    std::string NextStaticCamera() override { return "Gate"; }
};

void StartupRatio(bfbench::PairedRuns& runs)
{
    for (int r = 0; r < kRepetitions; ++r) {
        double engineTime = 0, bareTime = 0;
        std::string engineVersion, bareVersion;
        auto engineSide = [&] {
            const double t0 = runs.Now();
            auto engine = std::make_unique<qwScriptingEngine>("Scripts");
            StartLikeTheGame(*engine);
            engineTime = runs.Now() - t0;
            engineVersion = Version();
        };
        auto bareSide = [&] {
            const double t0 = runs.Now();
            PyConfig config;
            PyConfig_InitIsolatedConfig(&config);
            config.write_bytecode = 0;
            Py_InitializeFromConfig(&config);
            PyConfig_Clear(&config);
            bareTime = runs.Now() - t0;
            bareVersion = Py_GetVersion();
            Py_Finalize();
        };
        if (r % 2 == 0) {
            engineSide();
            bareSide();
        } else {
            bareSide();
            engineSide();
        }
        runs.Record(engineTime, bareTime, engineVersion == bareVersion && !engineVersion.empty());
    }
}

} // namespace

int main()
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "bf_script_engine_bench";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Scripts");
    WriteTree(root);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(root);

    bfbench::PairedRuns startup;
    StartupRatio(startup);
    startup.Print("engine start with 20 scripts / bare interpreter start");

    // The calls, on a stage a level can be made on.
    bftest::NullGraphicsManager();
    auto physics = std::make_unique<Physics>();
    auto meshes = std::make_unique<MeshManager>();
    auto levels = std::make_unique<qwLevelMgr>();
    {
        qwScriptingEngine engine("Scripts");
        StartLikeTheGame(engine);
        engine.RunString("import sys\nbench_level = sys.modules['Levels.site0'].Site()\n");
        qwLevel* scripted = py::module_::import("__main__").attr("bench_level").cast<qwLevel*>();
        auto plain = std::make_shared<PlainLevel>();
        // Each timed piece makes a batch of calls, so the clock's own cost stays out of the ratio.
        constexpr int kRounds = 200;
        constexpr int kBatch = 100;

        bfbench::PairedRuns override;
        for (int r = 0; r < kRepetitions; ++r) {
            std::string a, b;
            override.Repetition(
                kRounds,
                [&] {
                    for (int i = 0; i < kBatch; ++i)
                        a = scripted->NextStaticCamera();
                },
                [&] {
                    for (int i = 0; i < kBatch; ++i)
                        b = plain->NextStaticCamera();
                },
                [&] { return a == b && a == "Gate"; });
        }
        override.Print("100 script override calls / 100 C++ override calls", -1, bfbench::PairedRuns::Unit::Micro);

        // A batch of calls by name through the engine, as the game makes them.
        const auto callFunctions = [&engine](std::string& name) {
            for (int i = 0; i < kBatch; ++i) {
                ScriptResult result = engine.CallFunction("Levels.site0", "camera", "(i)", 1);
                const char* text = result ? PyUnicode_AsUTF8(result.Get()) : nullptr;
                name = text ? text : "";
            }
        };

        bfbench::PairedRuns call;
        for (int r = 0; r < kRepetitions; ++r) {
            std::string a, b;
            call.Repetition(
                kRounds, [&] { callFunctions(a); },
                [&] {
                    for (int i = 0; i < kBatch; ++i)
                        b = scripted->NextStaticCamera();
                },
                [&] { return a == b && a == "Gate"; });
        }
        call.Print("100 CallFunction round trips / 100 script override calls", -1, bfbench::PairedRuns::Unit::Micro);

        bfbench::PairedRuns raw;
        raw.SetCheck("both calls give the camera name \"Gate\"");
        for (int r = 0; r < kRepetitions; ++r) {
            std::string a, b;
            raw.Repetition(
                kRounds, [&] { callFunctions(a); },
                [&] {
                    for (int i = 0; i < kBatch; ++i) {
                        PyObject* name = PyUnicode_FromString("Levels.site0");
                        PyObject* module = PyImport_GetModule(name);
                        Py_DECREF(name);
                        PyObject* result = module ? PyObject_CallMethod(module, "camera", "(i)", 1) : nullptr;
                        Py_XDECREF(module);
                        const char* text = result ? PyUnicode_AsUTF8(result) : nullptr;
                        b = text ? text : "";
                        Py_XDECREF(result);
                    }
                },
                [&] { return a == b && a == "Gate"; });
        }
        raw.Print("100 CallFunction calls by name / 100 raw CPython calls by name", 1.5,
                  bfbench::PairedRuns::Unit::Micro);
        engine.RunString("del bench_level\n");
    }
    levels.reset();
    delete qwSingleton<qwInputManager>::GetInstance();
    meshes->Clear();
    meshes.reset();
    physics.reset();
    delete qwSingleton<qwFileManager>::GetInstance();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(root);
    return bfbench::ExitStatus();
}

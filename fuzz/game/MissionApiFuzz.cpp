// Any bytes decoded into a mission script's run of calls into the game: the mission functions of
// "plus" (objectives, clock and timer, vehicles and tools, the display's switches, machine status
// and controls, zones and the types pinned in them, the intro, the end of the job) with arguments
// from a small set that reaches the edges (huge, negative and non-finite numbers, None, the wrong
// type, a vehicle or mission and objects that are not), each followed by a game frame now and then,
// on a small level: a terrain, one machine and a running mission. The game never crashes, every
// call either runs or raises and is reported once, no script error is left pending, and the level
// manager holds a live level.

#include "game/base/GameEnvironment.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/game/missions/RecordingDisplay.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tools/content/ModelBuilder.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using game::Mission;
using game::MissionManager;
using game::qwScriptingEngine;
using game::UserManager;

namespace {

constexpr const char* kMachine = "FuzzMachine";
constexpr int kMapSide = 17;

// One call of the mission part of "plus": its name and the kinds of its arguments.
enum class Arg
{
    Int,
    Float,
    Flag,
    Text,
    Vehicle,
    Mission,
    Texts,
    Pairs,
    Point,
};

struct Call
{
    const char* name;
    std::vector<Arg> args;
};

const std::vector<Call>& Calls()
{
    static const std::vector<Call> calls = {
        {"setMission", {Arg::Mission}},
        {"endMission", {}},
        {"failMission", {}},
        {"objectiveComplete", {Arg::Int, Arg::Int}},
        {"setObjectives", {Arg::Texts}},
        {"showObjective", {}},
        {"showTip", {Arg::Text}},
        {"isObjectiveComplete", {Arg::Int}},
        {"resetClock", {}},
        {"setTimer", {Arg::Float}},
        {"showTimer", {Arg::Flag}},
        {"getTimeRemaining", {}},
        {"enableSwitchVehicle", {Arg::Flag}},
        {"getCurrentVehicle", {}},
        {"setAvailableVehicles", {Arg::Pairs}},
        {"enableSwitchTool", {Arg::Flag}},
        {"setAvailableTools", {Arg::Pairs}},
        {"disableEscape", {Arg::Flag, Arg::Float}},
        {"getDirtAmount", {Arg::Vehicle}},
        {"setDirtAmount", {Arg::Vehicle, Arg::Float}},
        {"getVehicleStatus", {Arg::Vehicle}},
        {"getBedStatus", {Arg::Vehicle}},
        {"getArmStatus", {Arg::Vehicle}},
        {"getHookStatus", {Arg::Vehicle}},
        {"getCabRotation", {Arg::Vehicle}},
        {"raiseArm", {Arg::Vehicle, Arg::Float, Arg::Float}},
        {"tiltScoop", {Arg::Vehicle, Arg::Float, Arg::Float}},
        {"drive", {Arg::Vehicle, Arg::Float, Arg::Float}},
        {"brake", {Arg::Vehicle, Arg::Float, Arg::Float}},
        {"park", {Arg::Vehicle, Arg::Flag}},
        {"soundOn", {Arg::Vehicle, Arg::Flag}},
        {"unhook", {Arg::Vehicle}},
        {"activateMovementConstraints", {Arg::Vehicle}},
        {"stopAllSounds", {Arg::Vehicle}},
        {"stopAllControls", {Arg::Vehicle}},
        {"isBuildingDown", {}},
        {"getTerrainScore", {}},
        {"pinTypeInZone", {Arg::Flag, Arg::Int, Arg::Int}},
        {"phantomTypeInZone", {Arg::Flag, Arg::Int, Arg::Int}},
        {"lockdownTypeInZone", {Arg::Float, Arg::Float, Arg::Float, Arg::Float, Arg::Int, Arg::Int}},
        {"lastSelectedCamera", {}},
        {"animationCamera", {}},
        {"introComplete", {}},
        {"addZone", {Arg::Int, Arg::Point, Arg::Point, Arg::Mission}},
    };
    return calls;
}

// The values each kind of argument takes, as script source.
const std::array<const char*, 8> kInts = {"0", "1", "2", "-1", "7", "2147483647", "-2147483648", "2**40"};
const std::array<const char*, 8> kFloats = {"0.0",          "1.5",          "-3.25",         "1e30",
                                            "float('nan')", "float('inf')", "-float('inf')", "'x'"};
const std::array<const char*, 4> kFlags = {"0", "1", "-1", "None"};
const std::array<const char*, 4> kTexts = {"''", "'Dig here'", "'\\u00e9' * 300", "None"};
const std::array<const char*, 4> kVehicles = {"v", "None", "1", "plus.Vehicle()"};
const std::array<const char*, 4> kMissions = {"m", "plus.Mission()", "None", "'m'"};
const std::array<const char*, 4> kTextLists = {"['a', 'b', 'c']", "[]", "None", "[1, None]"};
const std::array<const char*, 4> kPairs = {"[(0, 'DumpTruck'), (1, 'Crane')]", "[]", "[('x', 1)]", "5"};
const std::array<const char*, 4> kPoints = {"(4.0, 2.0, 4.0)", "(1e30, 0.0, 0.0)", "(float('nan'), 1.0, 1.0)",
                                            "(1.0,)"};

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

template <std::size_t N> const char* Pick(const std::array<const char*, N>& values, Bytes& in)
{
    return values[in.Next() % N];
}

std::string Argument(Arg kind, Bytes& in)
{
    switch (kind) {
    case Arg::Int:
        return Pick(kInts, in);
    case Arg::Float:
        return Pick(kFloats, in);
    case Arg::Flag:
        return Pick(kFlags, in);
    case Arg::Text:
        return Pick(kTexts, in);
    case Arg::Vehicle:
        return Pick(kVehicles, in);
    case Arg::Mission:
        return Pick(kMissions, in);
    case Arg::Texts:
        return Pick(kTextLists, in);
    case Arg::Pairs:
        return Pick(kPairs, in);
    case Arg::Point:
        return Pick(kPoints, in);
    }
    return "None";
}

// The script's small jobsite: a level with a terrain and the machine "v", and the running mission
// "m", whose tick counts and whose first zone event ends the job.
const char* const kJobsite = "import plus\n"
                             "class FuzzMission(plus.Mission):\n"
                             "    def __init__(self):\n"
                             "        plus.Mission.__init__(self)\n"
                             "        self.ticks = 0\n"
                             "    def Tick(self):\n"
                             "        self.ticks += 1\n"
                             "        return 1\n"
                             "    def ZoneEvent(self, obj, zone, direction):\n"
                             "        return 1\n"
                             "lvl = plus.Level()\n"
                             "plus.setLevel(lvl, 1)\n"
                             "lvl.AddTerrain('height.bmp', 32.0, 4.0, 32.0, '', '', 1, 0, '')\n"
                             "v = plus.addVehicle('FuzzMachine', (8.0, 8.0))\n"
                             "m = FuzzMission()\n"
                             "plus.setMission(m)\n"
                             "plus.setObjectives(['one', 'two'])\n"
                             "plus.addZone(1, (4.0, 4.0, 4.0), (8.0, 2.0, 8.0), m)\n";

// Everything that lives for the whole run.
struct Stage
{
    Stage()
    {
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        const std::filesystem::path data = BF_DATA_DIR;
        for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"}) {
            std::filesystem::create_directories((dir.Path() / file).parent_path());
            std::filesystem::copy_file(data / file, dir.Path() / file);
        }
        bftest::BmpSpec map;
        map.width = kMapSide;
        map.height = kMapSide;
        map.bits = 8;
        for (int i = 0; i < 256; ++i)
            map.extra.insert(map.extra.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
        for (int j = 0; j < kMapSide; ++j)
            for (int i = 0; i < kMapSide; ++i)
                map.pixels.push_back(std::uint8_t((i * 13 + j * 7) % 256));
        const std::vector<std::uint8_t> bytes = bftest::MakeBmp(map);
        std::ofstream(dir.Path() / "height.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        content::ModelBuilder machine;
        machine.AddBox("body_sim", {2, 4, 1});
        machine.AddBody("body_sim", 100.0f);
        std::filesystem::create_directories(dir.Path() / "M");
        machine.Save((dir.Path() / "M/Machine.qmf").string());
        bftest::TestKindConfig config;
        config.model = "M/Machine.qmf";
        config.wheels = 0;
        bftest::RegisterTestKind(kMachine, config);

        bftest::NullGraphicsManager();
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        levels = std::make_unique<qwLevelMgr>();
        users = std::make_unique<UserManager>();
        missions = std::make_unique<MissionManager>();
        missions->Pages().SetResultPage(&page);
        game::SetGameDisplay(&*levels, &display);

        engine = std::make_unique<qwScriptingEngine>("Scripts");
        engine->RegisterModule("plus", &RegisterPlusModule);
        if (!engine->IsRunning() || !engine->ImportMain())
            std::abort();
        engine->SetErrorHandler([this](const std::string&) {
            ++reports;
            return true;
        });
        engine->SetOutputHandler([](const std::string&) { return true; });
    }

    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::unique_ptr<qwLevelMgr> levels;
    std::unique_ptr<UserManager> users;
    std::unique_ptr<MissionManager> missions;
    bftest::RecordingDisplay display;
    bftest::RecordingResultPage page;
    std::unique_ptr<qwScriptingEngine> engine;
    int reports = 0;
};

Stage* g_stage = nullptr;

// One source line run as the game runs script text: it ran, or it raised and was reported once.
void Run(Stage& stage, const std::string& line)
{
    stage.reports = 0;
    const int result = stage.engine->RunString(line);
    if (PyErr_Occurred() || stage.reports != (result == 0 ? 0 : 1))
        std::abort();
}

// The game's frame, in the application's order for what the missions touch.
void Frame(Stage& stage)
{
    constexpr float dt = 1.0f / 30.0f;
    stage.physics->Step(dt);
    stage.levels->Update(dt);
    stage.reports = 0;
    stage.missions->Update(dt);
    if (PyErr_Occurred())
        std::abort();
}

} // namespace

// LeakSanitizer leaves the interpreter's own blocks alone (the rule of tools/lsan-python.supp, which
// the fuzz runner does not pass on), and the records of the game's functions made once at start-up,
// which only the interpreter's objects hold (in its own arenas, which LeakSanitizer does not scan)
// until it finalises, which the fuzzer's process never does.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11.so\nleak:pybind11::detail::get_local_internals\nleak:pybind11::cpp_function::make_"
           "function_record\nleak:pybind11::cpp_function::initialize_generic\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_stage = new Stage();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Stage& stage = *g_stage;
    qw::DiagnosticsCapture quiet;
    Run(stage, kJobsite);
    Bytes in(data, size);
    for (int calls = 0; in.More() && calls < 64; ++calls) {
        const std::uint8_t op = in.Next();
        // The high bit asks for a frame after the call.
        const Call& call = Calls()[(op & 0x7F) % Calls().size()];
        std::string line = std::string("plus.") + call.name + "(";
        for (std::size_t i = 0; i < call.args.size(); ++i)
            line += (i > 0 ? ", " : "") + Argument(call.args[i], in);
        Run(stage, line + ")\n");
        if (op & 0x80)
            Frame(stage);
        qwLevel* current = stage.levels->GetCurrentLevel();
        if (current && current->IsDestroyed())
            std::abort();
    }
    // The job is left as the game leaves it: the mission let go, the jobsite reset.
    stage.missions->ClearMission();
    stage.levels->Reset();
    if (PyErr_Occurred())
        std::abort();
    return 0;
}

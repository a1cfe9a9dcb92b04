// What missions and the players file cost, each as a ratio over paired repetitions (medians):
// - a second of frames (1/30 s) through MissionManager::Update with a script mission ticking at
//   0.25 s, over the same frames with a C++ mission; frames with no tick due make no script call;
// - one ZoneEvent into the script, over one Tick into the script;
// - reading and writing a players file of 100 players with 10 scores each, over parsing the same
//   bytes with TinyXML-2 alone.
// The two sides of each pair must agree (tick counts, call counts, the bytes written and the
// players parsed) or no ratio is printed.

#include "bench/support/PairedRuns.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "game/scripting/ScriptModule.h"
#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "tests/support/TempDir.h"

#include <pybind11/embed.h>
#include <tinyxml2.h>

#include <filesystem>
#include <memory>
#include <string>

using game::Mission;
using game::MissionManager;
using game::qwScriptingEngine;
using game::User;
using game::UserManager;

namespace py = pybind11;

namespace {

// Nine paired repetitions per ratio; each one records a single pair of times for its side by side
// comparison.
constexpr int kRepetitions = 9;
// Thirty frames of kFrame make one second of game time, the span the update ratio reports.
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kFrames = 30;

// The C++ side of the update pair: its Tick only counts, so the ratio shows what reaching the
// script adds to a tick.
class CountingMission : public Mission
{
public:
    bool Tick() override
    {
        ++ticks;
        return true;
    }
    int ticks = 0;
};

int ScriptTicks()
{
    // Reads the global counter that MissionRatios' script defines in __main__, so it works only
    // after that RunString has run.
    return py::module_::import("__main__").attr("ticks").cast<int>();
}

void MissionRatios(qwScriptingEngine& engine, MissionManager& missions)
{
    // Tick and ZoneEvent each bump a module global, which lets the checks count how many calls
    // actually reached the script.
    engine.RunString("import plus\n"
                     "ticks = 0\n"
                     "zones = 0\n"
                     "class Bench(plus.Mission):\n"
                     "    def __init__(self):\n"
                     "        plus.Mission.__init__(self)\n"
                     "    def Tick(self):\n"
                     "        global ticks\n"
                     "        ticks += 1\n"
                     "        return 1\n"
                     "    def ZoneEvent(self, obj, zone, direction):\n"
                     "        global zones\n"
                     "        zones += 1\n"
                     "        return 1\n"
                     "bench = Bench()\n");
    py::object script = py::module_::import("__main__").attr("bench");
    // The deleter does nothing because the Python object owns the instance and the global bench
    // keeps it alive; the shared_ptr only lends it to the manager.
    std::shared_ptr<Mission> scripted(script.cast<Mission*>(), [](Mission*) {});
    auto native = std::make_shared<CountingMission>();

    bfbench::PairedRuns update;
    for (int r = 0; r < kRepetitions; ++r) {
        // Both counters keep growing across repetitions, so the check compares what each side
        // added since these readings.
        const int scriptBefore = ScriptTicks();
        const int nativeBefore = native->ticks;
        update.Repetition(
            20,
            [&] {
                // Both sides share one MissionManager, so each side installs its own mission
                // before its frames.
                missions.SetMission(scripted);
                for (int i = 0; i < kFrames; ++i)
                    missions.Update(kFrame);
            },
            [&] {
                missions.SetMission(native);
                for (int i = 0; i < kFrames; ++i)
                    missions.Update(kFrame);
            },
            [&] {
                // Requiring at least one native tick keeps two sides that never ticked from
                // passing as equal.
                return ScriptTicks() - scriptBefore == native->ticks - nativeBefore && native->ticks > nativeBefore;
            });
    }
    // The zone pair calls the script mission directly, so the manager no longer needs to hold it.
    missions.ReleaseMission();
    update.SetCheck("both missions ticked the same number of times");
    update.Print("30 frames with a script Tick / with a C++ Tick", -1, bfbench::PairedRuns::Unit::Micro);

    bfbench::PairedRuns zone;
    for (int r = 0; r < kRepetitions; ++r) {
        int zonesBefore = py::module_::import("__main__").attr("zones").cast<int>();
        const int ticksBefore = ScriptTicks();
        zone.Repetition(
            2000, [&] { scripted->ZoneEvent(nullptr, 3, 1); }, [&] { scripted->Tick(); },
            [&] {
                // Every Tick side also bumps ticks, so equal deltas of zones and ticks mean both
                // sides ran the same number of calls.
                return py::module_::import("__main__").attr("zones").cast<int>() - zonesBefore ==
                       ScriptTicks() - ticksBefore;
            });
    }
    zone.SetCheck("as many ZoneEvent calls as Tick calls reached the script");
    zone.Print("one script ZoneEvent / one script Tick", -1, bfbench::PairedRuns::Unit::Micro);
}

void PlayersRatio()
{
    UserManager users;
    for (int id = 0; id < 100; ++id) {
        auto user = std::make_shared<User>(id, "Player " + std::to_string(id));
        user->SetDifficulty(id % 3);
        // Scores vary with player and mission; for id 5 and m 3, (5+3)%4 is 0, so the score fails,
        // and accuracy is 15%101+0.25 = 15.25.
        for (int m = 1; m <= 10; ++m) {
            User::MissionScore score;
            score.id = m;
            score.passed = (id + m) % 4 != 0;
            score.speed = float(id % 100) + 0.5f;
            score.safety = float(m * 7 % 100);
            score.accuracy = float((id * m) % 101) + 0.25f;
            score.money = id * 10 - m;
            score.bonus = m * 3;
            user->RecordScore(score);
        }
        users.AddUser(user);
    }
    // The path is relative, and main has already moved the current directory into the temporary
    // tree.
    std::filesystem::create_directories("Data");
    users.WriteFile("Data/Bench.xml");
    const std::string bytes = bftest::ReadFileText("Data/Bench.xml");

    bfbench::PairedRuns runs;
    for (int r = 0; r < kRepetitions; ++r) {
        std::size_t read = 0, parsed = 0;
        std::string written;
        runs.Repetition(
            10,
            [&] {
                // A fresh manager each round, so users read in earlier rounds do not pile up and
                // throw off the count of 100.
                UserManager file;
                file.ReadFile("Data/Bench.xml");
                file.WriteFile("Data/Written.xml");
                read = file.GetUsers().size();
            },
            [&] {
                tinyxml2::XMLDocument doc;
                doc.Parse(bytes.data(), bytes.size());
                // Reset each round, since the loop below only adds to it.
                parsed = 0;
                // Only top-level User elements of the document are counted, so the check holds
                // only if the file lists players at its root.
                for (auto* e = doc.FirstChildElement("User"); e; e = e->NextSiblingElement("User"))
                    ++parsed;
            },
            [&] { return read == 100 && parsed == 100 && bftest::ReadFileText("Data/Written.xml") == bytes; });
    }
    runs.SetCheck("100 players on both sides, and the file written back equal to the bytes parsed");
    runs.Print("players file read and written / the same bytes parsed by TinyXML-2");
}

} // namespace

int main()
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "bf_mission_bench";
    // Removing any leftover tree first matters because copy_file without overwrite fails when the
    // target already exists.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Scripts");
    for (const char* file : {"Scripts/Main.py", "Levels/__init__.py", "Missions/__init__.py"}) {
        std::filesystem::create_directories((root / file).parent_path());
        std::filesystem::copy_file(std::filesystem::path(BF_DATA_DIR) / file, root / file);
    }
    // From here on, "Scripts" and "Data" resolve under the temporary root.
    std::filesystem::current_path(root);
    {
        MissionManager missions;
        qwScriptingEngine engine("Scripts");
        // The module must be registered before any script runs, since the bench's mission class
        // imports plus.
        engine.RegisterModule("plus", &RegisterPlusModule);
        engine.ImportMain();
        MissionRatios(engine, missions);
        // The mission is released before the engine is destroyed at the end of this scope, so the
        // manager holds no pointer to the script's object by then.
        missions.ReleaseMission();
    }
    PlayersRatio();
    std::filesystem::remove_all(root);
    return bfbench::ExitStatus();
}

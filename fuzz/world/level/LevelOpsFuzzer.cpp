// Any bytes decoded into a run of level operations on three level slots, a few box objects and a
// small machine kind: making levels current with either flag, showing and hiding them, adding and
// removing objects and vehicles at any index, a script dropping its level, Reset, DeleteLevel and
// frames. After every step no list of the level manager names a destroyed or freed level and the
// current level is alive or none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/input/qwInputManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace {

constexpr const char* kMachine = "FuzzMachine";
constexpr const char* kBox = "M/Box.qmf";

// Everything that lives for the whole run: the models, the renderer, the mesh cache, the physics
// world and the level manager.
struct Stage
{
    Stage()
    {
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        std::filesystem::create_directories(dir.Path() / "M");
        content::ModelBuilder box;
        box.AddBox("box", {1, 1, 1});
        box.AddBody("box", 10.0f);
        box.Save((dir.Path() / kBox).string());
        content::ModelBuilder machine;
        machine.AddBox("body_sim", {2, 4, 1});
        machine.AddBody("body_sim", 100.0f);
        machine.AddBox("base_body", {2, 4, 0.5f}, {0, 0, -1});
        machine.AddBody("base_body", 50.0f, {0, 0, -1});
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
    }
    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::unique_ptr<qwLevelMgr> levels;
};

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    // A small signed number: an index or a coordinate.
    int Small() { return static_cast<int>(Next()) - 8; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Every level the run made, by address, so a listed address can be checked against a living level.
struct Made
{
    std::map<const qwLevel*, std::weak_ptr<qwLevel>> levels;

    void Check(qwLevelMgr& manager) const
    {
        for (qwLevel* listed : manager.GetLoadedLevels())
            Alive(listed);
        if (qwLevel* current = manager.GetCurrentLevel())
            Alive(current);
    }
    void Alive(const qwLevel* level) const
    {
        auto it = levels.find(level);
        if (it == levels.end() || it->second.expired() || it->second.lock()->IsDestroyed())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Stage stage;
    qw::DiagnosticsCapture quiet;
    bftest::WorldRecorder hooks;
    qwLevelMgr& manager = *stage.levels;
    std::array<std::shared_ptr<qwLevel>, 3> slots;
    Made made;
    auto slot = [&](std::uint8_t b) -> std::shared_ptr<qwLevel>& {
        std::shared_ptr<qwLevel>& s = slots[b % slots.size()];
        if (!s) {
            s = std::make_shared<qwLevel>();
            made.levels[s.get()] = s;
        }
        return s;
    };

    Bytes in(data, size);
    for (int step = 0; in.More() && step < 64; ++step) {
        const std::uint8_t op = in.Next();
        const std::uint8_t which = in.Next();
        qwLevel& level = *slot(which);
        switch (op % 13) {
        case 0:
            manager.SetLevel(&level, (op & 0x80) != 0);
            break;
        case 1:
            level.SetShown((op & 0x80) != 0);
            break;
        case 2:
            level.CreatePhysicalObject(kBox, {float(in.Small()), float(in.Small()), 0.0f}, {}, op & 1, (op & 2) != 0);
            break;
        case 3: {
            // Any object of any level, by index.
            qwLevel& from = *slot(in.Next());
            const auto& objects = from.GetObjects();
            if (!objects.empty())
                level.RemoveObject(objects[static_cast<std::size_t>(in.Next()) % objects.size()]);
            break;
        }
        case 4:
            manager.AddVehicle((op & 0x80) ? kMachine : "NoSuchMachine", float(in.Small()), float(in.Small()), {},
                               in.Small());
            break;
        case 5:
            level.RemoveVehicle(level.GetVehicle(in.Small()));
            break;
        case 6:
            level.RemoveVehicles();
            break;
        case 7:
            // The script lets go of its level.
            slots[which % slots.size()].reset();
            break;
        case 8:
            manager.Reset();
            break;
        case 9:
            manager.DeleteLevel();
            break;
        case 10:
            stage.physics->StepOnce(stage.physics->GetFixedStep(), 1);
            manager.Update(1.0f / 30.0f);
            break;
        case 11:
            level.QueueDirt(float(in.Small()), 0.0f, 0.0f);
            level.DumpRoadwayDebris();
            break;
        case 12:
            level.Destroy();
            break;
        }
        made.Check(manager);
    }
    // Leave nothing for the next input; the mesh cache goes with the objects that used it.
    manager.Reset();
    slots = {};
    made.Check(manager);
    stage.meshes->Clear();
    return 0;
}

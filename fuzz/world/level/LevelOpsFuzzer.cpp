// Any bytes decoded into a run of level operations on three level slots, a few box objects and a
// small machine kind: making levels current with either flag, showing and hiding them, adding and
// removing objects and vehicles at any index, a script dropping its level, Reset, DeleteLevel and
// frames, dirt dropped anywhere and picked up or cleared, the hopper put up and pouring, world
// steps on their own, and help arrows, the HUD arrow, the depth gauge and cab interiors in the scene. After every step
// no list of the level manager names a destroyed or freed level, the current level is alive or none, and every live
// clump is one of its level's objects.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "world/dirt/DirtClump.h"
#include "world/dirt/MagicDirt.h"
#include "world/dirt/qwHopper.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwSceneContexts.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"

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
        std::filesystem::create_directories(dir.Path() / "Resources/Dirt");
        for (int n = 1; n <= MagicDirt::kClumpModels; ++n) {
            content::ModelBuilder clump;
            clump.AddBox("clump", {0.4f, 0.4f, 0.4f});
            clump.AddBody("clump", 20.0f);
            clump.Save((dir.Path() / ("Resources/Dirt/dirtmodel_" + std::to_string(n) + ".qmf")).string());
        }
        content::ModelBuilder validator;
        validator.AddBox("validator", {0.3f, 0.3f, 0.3f});
        validator.AddBody("validator", 5.0f);
        validator.Save((dir.Path() / MagicDirt::kValidatorModel).string());
        std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
        content::ModelBuilder hopper;
        QM_HavokRigidBody& bin = hopper.AddBoxBody("large_hopper", {4, 0.2f, 4}, {}, {0, 5, 0});
        hopper.AddBoxPrimitive(bin, "dirtzone", {3, 3, 3}, {0, 1, 0}, true);
        hopper.AddAttachmentPoint("hopper_point", {1, 4, 0});
        hopper.Save((dir.Path() / "Resources/Levels/Models/large_hopper.qmf").string());
        bftest::TestKindConfig config;
        config.model = "M/Machine.qmf";
        config.wheels = 0;
        bftest::RegisterTestKind(kMachine, config);
        bftest::NullGraphicsManager();
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        levels = std::make_unique<qwLevelMgr>();
        particles = std::make_unique<ParticleManager>();
    }
    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::unique_ptr<qwLevelMgr> levels;
    std::unique_ptr<ParticleManager> particles;
};

class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    // A small signed number: an index or a coordinate.
    int Small() { return static_cast<int>(Next()) - 8; }
    // Any float the bytes spell, infinities and NaN included.
    float Any()
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | Next();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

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
    // A live level's clumps are its objects; a destroyed one has no validator.
    static void Clumps(const qwLevel& level)
    {
        const MagicDirt* dirt = level.Dirt().Validator();
        if (level.IsDestroyed() != (dirt == nullptr))
            std::abort();
        if (!dirt)
            return;
        const auto& objects = level.Objects().Objects();
        for (const auto& clump : dirt->GetClumps())
            if (std::find(objects.begin(), objects.end(), clump.Get()) == objects.end() ||
                std::find(objects.begin(), objects.end(), clump->GetObject()) == objects.end())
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
        switch ((op & 0x7F) % 19) {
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
            const auto& objects = from.Objects().Objects();
            if (objects.empty())
                break;
            GameObject* object = objects[static_cast<std::size_t>(in.Next()) % objects.size()];
            // Loose dirt leaves through its validator, never by a direct removal.
            if (!dynamic_cast<DirtClump*>(object) && object->GetName() != "Dirt")
                level.RemoveObject(object);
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
        case 13: {
            const float x = in.Any();
            const float y = in.Any();
            const float z = in.Any();
            if (MagicDirt* dirt = level.Dirt().Validator())
                dirt->AddDirt(x, y, z);
            break;
        }
        case 14:
            if (MagicDirt* dirt = level.Dirt().Validator())
                dirt->RemoveAll();
            break;
        case 15: {
            const float x = (op & 0x80) ? in.Any() : float(in.Small());
            const float z = float(in.Small());
            qwHopper* hopper = qwHopper::AddToLevel(level, x, z, (op & 0x80) ? in.Any() : float(in.Small()) * 10.0f);
            if (hopper && (in.Next() & 1))
                hopper->StartPouring();
            hooks.graphicDetail = in.Next() % 3;
            break;
        }
        case 16:
            // World steps alone: the validators take what was queued.
            for (int n = in.Next() % 8; n > 0; --n)
                stage.physics->StepOnce(stage.physics->GetFixedStep(), 2);
            break;
        case 17:
            // A scoop picks a clump up, or a clump times out, maybe both in one frame.
            if (MagicDirt* dirt = level.Dirt().Validator(); dirt && !dirt->GetClumps().empty()) {
                DirtClump* clump =
                    dirt->GetClumps()[static_cast<std::size_t>(in.Next()) % dirt->GetClumps().size()].Get();
                const kit::RigidBody* body = clump->GetBody();
                if (body && !body->GetPrimitives().empty() && (op & 0x80))
                    dirt->PickUpByPrimitive(body->GetPrimitives()[0].get());
                dirt->QueueRemoval(clump);
            }
            break;
        case 18: {
            // The arrows, the depth gauge and a machine's cab interior hung in the scene, then one
            // update of the level's scene as a shown frame runs it.
            const int id = in.Small();
            switch (in.Next() % 6) {
            case 0: {
                const float x = in.Any();
                const float y = float(in.Small());
                level.SetHelpArrowPosition(id, x, y, float(in.Small()), (op & 0x80) ? in.Any() : float(in.Small()));
                break;
            }
            case 1:
                level.KillHelpArrow(id);
                break;
            case 2:
                if (op & 0x80)
                    level.AddDepthGuage();
                else
                    level.RemoveDepthGuage();
                break;
            case 3:
                if (op & 0x80)
                    level.SetHUDArrowTarget(float(id), in.Any(), 0.0f);
                else
                    level.HideHUDArrow();
                break;
            case 4:
                if (qwVehicle* vehicle = level.GetVehicle(id))
                    level.AddToScene(vehicle->GetInterior());
                break;
            default:
                break;
            }
            if (qwScene* root = level.Scene().Root()) {
                qwUpdateContext ctx;
                ctx.frameTime = 1.0f / 30.0f;
                root->UpdateTree(ctx);
            }
            break;
        }
        }
        made.Check(manager);
        for (const auto& held : slots)
            if (held)
                Made::Clumps(*held);
    }
    // Leave nothing for the next input; the mesh cache goes with the objects that used it.
    manager.Reset();
    slots = {};
    made.Check(manager);
    stage.particles->Clear();
    stage.meshes->Clear();
    return 0;
}

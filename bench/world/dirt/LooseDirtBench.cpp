// Loose dirt at the scale of a dumped truckload (about 66 clumps, each living up to 4 s):
// - the world step with 25, 50 and 100 clumps resting on a height-field terrain, over the same
//   step with none;
// - dropping 20 more clumps (each with a world step) while 100 are alive, the clumps kept apart by
//   one collision group against every new pair disabled one by one, as the clumps were once kept
//   apart; both runs' final clump positions are hashed and must agree;
// - a frame's scene update and drawing on the null device with the 20 pooled effects busy and 100
//   clumps' dust clouds, over the same frame with every emitter hidden and not updated;
// - the heap taken per live clump (body, objects, dust emitter and its particle pool).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwScene.h"
#include "render/particles/qwParticleEmitter.h"
#include "services/base/qwRandom.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/world/WorldRecorder.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "tools/content/ModelBuilder.h"
#include "world/dirt/DirtClump.h"
#include "world/dirt/MagicDirt.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"

namespace {

using bfbench::HeapInUse;

constexpr float kStep = 1.0f / 30.0f;

void WriteModels(const std::filesystem::path& root)
{
    std::filesystem::create_directories(root / "Resources/Dirt");
    std::filesystem::create_directories(root / "Resources/Levels/Models");
    for (int n = 1; n <= MagicDirt::kClumpModels; ++n) {
        content::ModelBuilder clump;
        clump.AddBox("clump", {0.4f, 0.4f, 0.4f});
        clump.AddBody("clump", 20.0f);
        clump.Save((root / ("Resources/Dirt/dirtmodel_" + std::to_string(n) + ".qmf")).string());
    }
    content::ModelBuilder validator;
    validator.AddBox("validator", {0.3f, 0.3f, 0.3f});
    validator.AddBody("validator", 5.0f);
    validator.Save((root / MagicDirt::kValidatorModel).string());
    content::ModelBuilder barrier;
    barrier.AddBox("barrier", {1, 20, 100});
    barrier.AddBody("barrier", 0.0f);
    barrier.Save((root / "Resources/Levels/Models/world_barrier.qmf").string());
    const auto map = terrain_test::HeightMapBmp(65, 65, [](int i, int j) { return std::uint8_t((i + j) % 7); });
    const auto detail = terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; });
    FILE* f = std::fopen((root / "height.bmp").string().c_str(), "wb");
    std::fwrite(map.data(), 1, map.size(), f);
    std::fclose(f);
    f = std::fopen((root / "detail.bmp").string().c_str(), "wb");
    std::fwrite(detail.data(), 1, detail.size(), f);
    std::fclose(f);
}

// A current level on a 64 m height field.
std::shared_ptr<qwLevel> MakeSite(qwLevelMgr& levels)
{
    auto level = std::make_shared<qwLevel>();
    levels.SetLevel(level.get(), true);
    level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, "");
    return level;
}

// Clumps dropped over a grid in the middle of the site and left to come to rest (no level update,
// so none times out).
void Drop(qwLevel& level, int count, bool perPair)
{
    MagicDirt& dirt = *level.Dirt().Validator();
    for (int i = 0; i < count; ++i) {
        const float x = 22.0f + float(i % 10) * 2.0f;
        const float z = 22.0f + float(i / 10) * 2.0f;
        dirt.AddDirt(x, level.GetHeight(x, z) + 1.0f, z);
        if (perPair) {
            // The clumps kept apart pair by pair instead of by their group.
            kit::RigidBody* added = dirt.GetClumps().back()->GetBody();
            Physics::GetInstance()->SetCollisionGroup(added, 0);
            for (std::size_t k = 0; k + 1 < dirt.GetClumps().size(); ++k)
                Physics::GetInstance()->DisableCollisionPair(dirt.GetClumps()[k]->GetBody(), added);
        }
    }
}

void Steps(int n)
{
    for (int i = 0; i < n; ++i)
        Physics::GetInstance()->StepOnce(kStep, Physics::GetInstance()->GetSubsteps());
}

std::uint64_t HashPositions(const MagicDirt& dirt)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (const auto& clump : dirt.GetClumps()) {
        const qwVector3 p = clump->GetBody()->GetPosition();
        std::uint32_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        for (std::uint32_t b : bits)
            hash = (hash ^ b) * 1099511628211ull;
    }
    return hash;
}

} // namespace

int main()
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    WriteModels(dir.Path());
    bftest::NullGraphicsManager();
    auto physics = std::make_unique<Physics>();
    MeshManager meshes;
    bftest::WorldRecorder hooks;
    qwLevelMgr levels;
    ParticleManager particles;
    constexpr int kRepetitions = 5;

    // ---- The world step with clumps resting, over the empty step ----
    for (const int count : {25, 50, 100}) {
        bfbench::PairedRuns runs;
        char check[160];
        std::snprintf(check, sizeof check,
                      "the same site both sides; %d clumps resting (less than 0.6 m above the ground) on one, none "
                      "on the other",
                      count);
        runs.SetCheck(check);
        for (int r = 0; r < kRepetitions; ++r) {
            auto level = MakeSite(levels);
            Drop(*level, count, false);
            Steps(90);
            int resting = 0;
            for (const auto& clump : level->Dirt().Validator()->GetClumps())
                resting += clump->IsResting();
            const double t0 = runs.Now();
            Steps(60);
            const double t1 = runs.Now();
            level->Dirt().Validator()->RemoveAll();
            Steps(90);
            const double t2 = runs.Now();
            Steps(60);
            const double t3 = runs.Now();
            runs.Record((t1 - t0) / 60, (t3 - t2) / 60, resting == count);
            levels.Reset();
        }
        const std::string label = "world step with " + std::to_string(count) + " clumps over the empty step";
        runs.Print(label.c_str(), -1, bfbench::PairedRuns::Unit::Micro);
    }

    // ---- Dropping clumps while 100 are alive: one group against every pair disabled ----
    {
        bfbench::PairedRuns runs;
        runs.SetCheck("the 120 clumps' positions after the drops and 30 more steps hashed equal");
        for (int r = 0; r < kRepetitions; ++r) {
            double time[2] = {0, 0};
            std::uint64_t hash[2] = {0, 0};
            for (int side = 0; side < 2; ++side) {
                const bool perPair = side == 1;
                SeedRandom(77);
                auto level = MakeSite(levels);
                Drop(*level, 100, perPair);
                Steps(30);
                MagicDirt& dirt = *level->Dirt().Validator();
                const double t0 = runs.Now();
                for (int i = 0; i < 20; ++i) {
                    const float x = 23.0f + float(i % 10) * 2.0f;
                    dirt.AddDirt(x, level->GetHeight(x, 45.0f) + 3.0f, 45.0f);
                    if (perPair) {
                        kit::RigidBody* added = dirt.GetClumps().back()->GetBody();
                        Physics::GetInstance()->SetCollisionGroup(added, 0);
                        for (std::size_t k = 0; k + 1 < dirt.GetClumps().size(); ++k)
                            Physics::GetInstance()->DisableCollisionPair(dirt.GetClumps()[k]->GetBody(), added);
                    }
                    Steps(1);
                }
                time[side] = runs.Now() - t0;
                Steps(30);
                hash[side] = HashPositions(dirt);
                levels.Reset();
            }
            runs.Record(time[0] / 20, time[1] / 20, hash[0] == hash[1]);
        }
        runs.Print("a clump dropped with a step, 100 alive: one group over pairs disabled", 1.0,
                   bfbench::PairedRuns::Unit::Micro);
    }

    // ---- A frame with the pooled effects busy and 100 dust clouds ----
    {
        bfbench::PairedRuns runs;
        runs.SetCheck("the same scene both sides; 20 pooled emitters in use and 100 dust clouds updated and "
                      "drawn on one, all hidden and not updated on the other");
        auto level = MakeSite(levels);
        level->SetShown(true);
        Drop(*level, 100, false);
        qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
        std::vector<qwParticleEmitter*> emitters;
        for (const auto& clump : level->Dirt().Validator()->GetClumps())
            emitters.push_back(clump->GetDust());
        auto show = [&](bool on) {
            for (qwParticleEmitter* e : emitters) {
                e->SetVisible(on);
                e->SetUpdateFlag(on);
            }
        };
        float dt = kStep;
        for (int r = 0; r < kRepetitions; ++r) {
            // Fresh effects every repetition: twenty at once, as many as the pool holds.
            for (int i = 0; i < 20; ++i)
                particles.SpawnFallingDirt("fall.tga", 6 + i % 3, 10, {32, 15, 32}, {0, -1, 0}, {1, 0, 1});
            emitters.resize(100);
            for (const ParticleManager::Record& record : particles.GetRecords())
                emitters.push_back(record.emitter);
            show(true);
            graphics->UpdateScene(kStep);
            double with = 0, without = 0;
            for (int i = 0; i < 30; ++i) {
                show(true);
                const double t0 = runs.Now();
                particles.Update(dt);
                graphics->UpdateScene(kStep);
                graphics->Render();
                const double t1 = runs.Now();
                show(false);
                const double t2 = runs.Now();
                particles.Update(dt);
                graphics->UpdateScene(kStep);
                graphics->Render();
                with += t1 - t0;
                without += runs.Now() - t2;
            }
            runs.Record(with / 30, without / 30, particles.GetRecords().size() == 20);
            show(true);
        }
        runs.Print("a frame with 20 effects and 100 dust clouds over the frame without them", -1,
                   bfbench::PairedRuns::Unit::Micro);
        particles.Clear();
        levels.Reset();
    }

    // ---- Heap per live clump ----
    {
        auto level = MakeSite(levels);
        Drop(*level, 1, false);
        const std::size_t before = HeapInUse();
        Drop(*level, 100, false);
        const std::size_t after = HeapInUse();
        std::printf("heap per live clump: %.0f bytes (100 clumps, %s)\n", double(after - before) / 100.0,
#ifdef BF_BENCH_HEAP_ASAN
                    "counted by the address sanitizer's allocator"
#else
                    "counted by malloc"
#endif
        );
        levels.Reset();
    }
    physics.reset();
    meshes.Clear();
    return bfbench::ExitStatus();
}

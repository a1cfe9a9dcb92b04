#pragma once
// The loose-dirt tests' stage: the level tests' stage with the clump and validator models written
// (small boxes of 0.4 m), a flat 64 m terrain of 33 x 33 samples in a current level, and a particle
// manager for the dust and the pick-up puffs.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/mesh/qwScene.h"
#include "tests/world/level/LevelFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/dirt/DirtClump.h"
#include "world/dirt/MagicDirt.h"
#include "world/particles/ParticleManager.h"
#include "world/terrain/qwTerrain.h"

namespace bftest {

class DirtTest : public LevelTest
{
protected:
    static constexpr float kClumpSize = 0.4f;

    void SetUp() override
    {
        LevelTest::SetUp();
        WriteClumpModels(true);
        WriteBox(MagicDirt::kValidatorModel, {0.3f, 0.3f, 0.3f}, 5.0f, "dirt_validator");
        WriteBox("Resources/Levels/Models/world_barrier.qmf", {1, 20, 100}, 0.0f, "barrier");
        dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
        dir.Write("height.bmp", terrain_test::HeightMapBmp(33, 33, [](int, int) { return 0; }));
        particles = std::make_unique<ParticleManager>();
        level = MakeLevel();
        levels->SetLevel(level.get(), false);
        ASSERT_TRUE(level->AddTerrain("height.bmp", 64, 10, 64, "", "detail.bmp", 1, 3, ""));
        terrain = level->Terrain().Built();
        ASSERT_NE(terrain, nullptr);
        ground = level->GetHeight(32, 32);
    }

    void TearDown() override
    {
        level.reset();
        particles.reset();
        LevelTest::TearDown();
    }

    // The nine clump models: boxes with a body, or (bodies false) display meshes without one.
    void WriteClumpModels(bool bodies)
    {
        for (int n = 1; n <= MagicDirt::kClumpModels; ++n) {
            char path[64];
            std::snprintf(path, sizeof path, "Resources/Dirt/dirtmodel_%d.qmf", n);
            content::ModelBuilder model;
            model.AddBox("dirtmodel", {kClumpSize, kClumpSize, kClumpSize});
            if (bodies)
                model.AddBody("dirtmodel", 20.0f);
            std::filesystem::create_directories((dir.Path() / path).parent_path());
            ASSERT_TRUE(model.Save((dir.Path() / path).string()));
        }
    }

    std::size_t BodyCount() const
    {
        std::vector<kit::RigidBody*> bodies;
        physics->CollectAllBodies(bodies);
        return bodies.size();
    }

    MagicDirt& Dirt() { return *level->Dirt().Validator(); }

    // One physics step and then the level manager's update, as the frame runs them.
    void Frame(float dt)
    {
        physics->StepOnce(dt, physics->GetSubsteps());
        levels->Update(dt);
    }

    static int CountNamed(const qwLevel& level, const std::string& name)
    {
        int n = 0;
        for (GameObject* o : level.Objects().Objects())
            n += o->GetName() == name;
        return n;
    }

    std::unique_ptr<ParticleManager> particles;
    std::shared_ptr<qwLevel> level;
    qwTerrain* terrain = nullptr;
    float ground = 0.0f;
};

} // namespace bftest

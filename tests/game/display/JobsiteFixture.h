#pragma once
// The in-game display over a real jobsite: the display's running GUI (null renderer) with a fresh
// physics world, the mesh cache and the generated machines' content in the working folder, and a
// current level on a flat 128 m terrain whose static and watch cameras answer with numbered names.
// Vehicles are made through the level manager, as the job starts and the scripts make them.

#include "game/base/GameEnvironment.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "tests/game/display/DisplayFixture.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "vehicles/base/qwVehicle.h"
#include "world/level/qwLevel.h"

#include <memory>
#include <string>
#include <vector>

namespace displaytest {

// A level whose placed cameras say which one was asked for.
class CameraLevel : public qwLevel
{
public:
    std::string NextStaticCamera() override
    {
        calls.push_back("next static");
        return "Static " + std::to_string(++statics);
    }
    std::string LastStaticCamera() override
    {
        calls.push_back("last static");
        return "Static " + std::to_string(statics);
    }
    std::string NextWatchCamera() override
    {
        calls.push_back("next watch");
        return "Watch " + std::to_string(++watches);
    }
    std::string LastWatchCamera() override
    {
        calls.push_back("last watch");
        return "Watch " + std::to_string(watches);
    }
    std::vector<std::string> calls;
    int statics = 0;
    int watches = 0;
};

class JobsiteTest : public DisplayTest
{
protected:
    static constexpr float kStartX = 64.0f, kStartZ = 64.0f;

    void SetUp() override
    {
        ASSERT_TRUE(vehicle_test::CopyGeneratedContent(dir.Path()));
        DisplayTest::SetUp();
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        RegisterVehicleKinds();
        qwVehicle::SetControlBindings(&app.bindings);
        dir.Write("flat.bmp", terrain_test::HeightMapBmp(129, 129, [](int, int) { return 0; }));
        dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
        level = std::make_shared<CameraLevel>();
        levels.SetLevel(level.get(), false);
        ASSERT_TRUE(level->AddTerrain("flat.bmp", 128, 10, 128, "", "detail.bmp", 1, 3, ""));
        levels.SetStartPoint(kStartX, kStartZ);
    }
    void TearDown() override
    {
        game::SetGameDisplay(&levels, nullptr);
        levels.DeleteLevel();
        qwVehicle::SetControlBindings(nullptr);
        level.reset();
        if (meshes)
            meshes->Clear();
        meshes.reset();
        DisplayTest::TearDown();
        physics.reset();
        cwd.reset();
    }

    qwVehicle* AddVehicle(const std::string& className, float x = kStartX, float z = kStartZ)
    {
        qwVehicle* vehicle = levels.AddVehicle(className, x, z, levels.GetStartRotation());
        EXPECT_NE(vehicle, nullptr) << className;
        return vehicle;
    }
    // One frame of the jobsite: the physics step and the level's update.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
            levels.Update(physics->GetFixedStep());
        }
    }
    qwCamera& Camera() { return *scene.Graphics().GetCamera(); }
    // Whether the level's scene holds the object (which the caller keeps alive): taken out and put
    // back when it does.
    bool InScene(qw3DObject* object)
    {
        qwScene* root = level->Scene().Root();
        if (!root || !object)
            return false;
        object->Retain();
        const bool held = root->RemoveObject(object);
        if (held)
            root->AddObject(object);
        object->Release();
        return held;
    }
    static qw3DObject* BodySim(qwVehicle* vehicle)
    {
        PhysicsBody* body = vehicle ? vehicle->FindBody("body_sim") : nullptr;
        return body ? body->GetRenderObject() : nullptr;
    }

    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::shared_ptr<CameraLevel> level;
};

} // namespace displaytest

#pragma once
// Shared set-up of the physical-object tests: a fresh physics world, a graphics manager on the null
// device, a mesh cache, and a temporary working folder the model files are written into.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"
#include "tools/content/ModelBuilder.h"

class ObjectTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        ASSERT_TRUE(Start());
        meshes = std::make_unique<MeshManager>();
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        PhysicalObject::SetLightEffects(false);
    }

    void TearDown() override
    {
        PhysicalObject::SetLightEffects(false);
        // The mesh cache keys on the registry's files: it goes before them.
        meshes->Clear();
        meshes.reset();
        bftest::NullGraphicsTest::TearDown();
        physics.reset();
        cwd.reset();
    }

    // Saves the model under the working folder and builds an object from it.
    std::unique_ptr<PhysicalObject> Build(content::ModelBuilder& model, const std::string& path = "M/Model.qmf")
    {
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        EXPECT_TRUE(model.Save((dir.Path() / path).string()));
        return std::make_unique<PhysicalObject>(path);
    }

    // Whole world steps at the default rate.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
    }
    // Frames with the object's update after each, as the level runs them.
    void Run(PhysicalObject& object, int n)
    {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            object.Update(physics->GetFixedStep());
        }
    }

    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
};

#pragma once
// A generated content folder entered the way the game reads it: a fresh physics world and mesh
// cache, the folder as the working directory, texture names looked up as the materials give them,
// and all of it put back after the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/MeshManager.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/support/TempDir.h"

namespace bftest {

class ContentStageTest : public NullGraphicsTest
{
protected:
    // Call with ASSERT_NO_FATAL_FAILURE from the fixture's SetUp.
    void EnterStage(const std::filesystem::path& folder)
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics_ = std::make_unique<Physics>();
        ASSERT_TRUE(Start());
        meshes_ = std::make_unique<MeshManager>();
        cwd_ = std::make_unique<ScopedCurrentDir>(folder);
        PhysicalObject::SetLightEffects(false);
        qwGraphicsManager::SetGraphicsFolder("");
    }

    void TearDown() override
    {
        // The mesh cache keys on the registry's files: it goes before them.
        if (meshes_)
            meshes_->Clear();
        meshes_.reset();
        NullGraphicsTest::TearDown();
        physics_.reset();
        cwd_.reset();
        qwGraphicsManager::SetGraphicsFolder("Graphics\\");
    }

    std::unique_ptr<Physics> physics_;
    std::unique_ptr<MeshManager> meshes_;
    std::unique_ptr<ScopedCurrentDir> cwd_;
};

} // namespace bftest

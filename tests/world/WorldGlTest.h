#pragma once
// Base of the world tests that draw on the headless OpenGL device: a physics world, a mesh cache
// and a level manager over the graphics manager, torn down in the order the game itself keeps
// (the level before its manager, the manager before the meshes and physics it used).

#include <memory>

#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwSingleton.h"
#include "services/input/qwInputManager.h"
#include "tests/support/gl/GraphicsGlTest.h"
#include "tests/support/world/WorldRecorder.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace bftest {

class WorldGlTest : public GraphicsGlTest
{
protected:
    void SetUp() override
    {
        GraphicsGlTest::SetUp();
        if (SetUpStopped())
            return;
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        levels = std::make_unique<qwLevelMgr>();
    }
    void TearDown() override
    {
        ReleaseSceneObjects();
        if (levels)
            levels->SetGameWindow(nullptr);
        level.reset();
        ReleaseLevelServices();
        levels.reset();
        delete qwSingleton<qwInputManager>::GetInstance();
        if (meshes)
            meshes->Clear();
        meshes.reset();
        manager.reset();
        physics.reset();
        cwd.reset();
        GraphicsGlTest::TearDown();
    }

    // What a test hung on the scene itself, let go while the level still stands.
    virtual void ReleaseSceneObjects() {}
    // Managers a test made next to the level manager, let go after the level and before it.
    virtual void ReleaseLevelServices() {}

    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::unique_ptr<qwLevelMgr> levels;
    std::shared_ptr<qwLevel> level;
    WorldRecorder recorder;
};

} // namespace bftest

#pragma once
// The stage of the level tests: the physical-object tests' stage (a graphics manager on the null
// device, a fresh physics world, the mesh cache, a working folder the model files are written
// into), the world's environment filled with a recorder and a level manager (which makes the input
// manager). Levels are made shared, as the scripts make them.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/mesh/MeshManager.h"
#include "services/input/qwInputManager.h"
#include "tests/physics/ObjectTestUtil.h"
#include "tests/support/TempDir.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace bftest {

class LevelTest : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        levels = std::make_unique<qwLevelMgr>();
    }

    void TearDown() override
    {
        levels.reset();
        delete qwSingleton<qwInputManager>::GetInstance();
        ObjectTest::TearDown();
    }

    static std::shared_ptr<qwLevel> MakeLevel() { return std::make_shared<qwLevel>(); }

    // A model of one box body of the full size and mass (0: fixed), saved under the working folder.
    std::string WriteBox(const std::string& path, const content::Vec3& size = {1, 1, 1}, float mass = 10.0f,
                         const std::string& bodyName = "box")
    {
        content::ModelBuilder model;
        model.AddBox(bodyName, size);
        model.AddBody(bodyName, mass);
        std::filesystem::create_directories((dir.Path() / path).parent_path());
        EXPECT_TRUE(model.Save((dir.Path() / path).string()));
        return path;
    }

    // A physical object of the box model at the position, added to the level.
    PhysicalObject* AddBox(qwLevel& level, const qwVector3& at, const std::string& path = "M/Box.qmf",
                           float mass = 10.0f)
    {
        if (!std::filesystem::exists(dir.Path() / path))
            WriteBox(path, {1, 1, 1}, mass);
        return level.CreatePhysicalObject(path, at, qwQuaternion(), 1, true);
    }

    static kit::RigidBody* Body(const PhysicalObject* object)
    {
        PhysicsBody* body = object ? object->GetFirstBody() : nullptr;
        return body ? body->GetRigidBody() : nullptr;
    }

    // World steps, each followed by the level manager's update (which fixes massless bodies).
    void Play(int n)
    {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            levels->Update(physics->GetFixedStep());
        }
    }

    WorldRecorder recorder;
    std::unique_ptr<qwLevelMgr> levels;
};

} // namespace bftest

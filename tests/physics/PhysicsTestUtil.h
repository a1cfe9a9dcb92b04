#pragma once
// Shared helpers of the physics world tests.

#include <memory>

#include <gtest/gtest.h>

#include "physics/Physics.h"
#include "physics/base/PhysicsEnvironment.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/physics/PhysicsScene.h"

// Each test gets a fresh world and a known accumulator.
class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
    }
    void TearDown() override
    {
        physics.reset();
        PhysicsEnvironment::Get().Reset();
    }

    // Whole world steps at the default rate, whatever the accumulator holds.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
    }

    kit::RigidBody* AddBox(std::unique_ptr<kit::RigidBody> body, const qwVector3& at)
    {
        physics->AddRigidBody(body.get(), at, qwQuaternion());
        owned.push_back(std::move(body));
        return owned.back().get();
    }
    kit::RigidBody* AddBox(float size, float mass, const qwVector3& at)
    {
        return AddBox(physics_test::MakeBox(size, mass), at);
    }

    std::unique_ptr<Physics> physics;
    std::vector<std::unique_ptr<kit::RigidBody>> owned;
};

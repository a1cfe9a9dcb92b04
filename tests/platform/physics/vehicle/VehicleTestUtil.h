#pragma once
// A fresh physics world per test with the vehicle rig on it.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "render/math/WorldFrame.h"
#include "physics/Physics.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/vehicles/VehicleRig.h"

class VehicleKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
    }
    void TearDown() override
    {
        kit.reset();
        rig.reset();
        physics.reset();
    }

    // The rig on the ground plane with its vehicle.
    kit::RaycastVehicle& Make(const vehicle_test::RigValues& rigValues = vehicle_test::DefaultValues(),
                              int steeringKind = 1, const qwVector3& at = {0.0f, 1.2f, 0.0f}, bool plane = true,
                              float heading = 0.0f)
    {
        rig = std::make_unique<vehicle_test::Rig>(*physics, at, heading);
        if (plane)
            rig->AddGroundPlane();
        kit = vehicle_test::BuildKitVehicle(*physics, rigValues, *rig, steeringKind);
        return *kit->vehicle;
    }

    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            physics->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
    }

    kit::RigidBody& Chassis() const { return *rig->Chassis(); }
    kit::BrakingAnalogDriverInput& Input() const { return *kit->input; }
    float ForwardSpeed() const { return kit->vehicle->GetForwardSpeed(); }
    // Heading about world up, increasing as the vehicle turns to its left as the world is drawn.
    float Heading() const { return math::Heading(kit->vehicle->GetForwardWS()); }
    // Starts the chassis rolling along its forward axis.
    void Launch(float speed)
    {
        Chassis().SetLinearVelocity(kit->vehicle->GetForwardWS() * speed);
        Chassis().SetActive(true);
    }

    std::unique_ptr<Physics> physics;
    std::unique_ptr<vehicle_test::Rig> rig;
    std::unique_ptr<vehicle_test::KitVehicle> kit;
};

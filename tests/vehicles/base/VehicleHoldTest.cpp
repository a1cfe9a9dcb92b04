// The automatic hold and the movement constraints on the fixture's ground.

#include <cmath>

#include "physics/Controller.h"
#include "platform/physics/Action.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "tests/vehicles/base/VehicleTestFixture.h"

namespace vehicle_test {
namespace {

// The same throttle code the driving tests use.
constexpr int kW = 17;

class HoldTest : public VehicleTest
{
};

TEST_F(HoldTest, AStoppedVehicleStaysPutOnASlopeUntilThrottled)
{
    // A 10-degree slope, so without the hold the car would roll.
    MakeGround(10.0f);
    qwVehicle* v = Spawn("TestSedan");
    ASSERT_TRUE(v && v->GetKitVehicle());
    // Sixty frames (2 s) let the car settle on its wheels and the hold engage.
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    EXPECT_EQ(v->GetMoving(), 0);
    const qwVector3 start = bftest::ChassisPosition(*v);
    Frames(150);
    // Less than 5 cm of drift over 5 s counts as staying put.
    EXPECT_LT((bftest::ChassisPosition(*v) - start).Length(), 0.05f);
    EXPECT_TRUE(v->IsHoldActive());

    // Throttle lets go of it, and it climbs.
    v->OnKey(kW, true);
    // One frame is enough: the next Update drops the hold and empties its constraint list.
    Frames(1);
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_TRUE(v->GetHoldConstraints().empty());
    Frames(120);
    // It must gain more than 1 along x within 4 s of throttle.
    EXPECT_GT(bftest::ChassisPosition(*v).x, start.x + 1.0f);
}

TEST_F(HoldTest, HoldsOnAHeightFieldGround)
{
    // Built by hand instead of through MakeGround to get the height-field kind, so the services
    // must be pointed at it here.
    terrain = std::make_unique<bftest::TerrainFixture>(0.0f, bftest::TerrainFixture::Kind::HeightField);
    services.terrain = terrain.get();
    qwVehicle* v = Spawn("TestSedan");
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    const qwVector3 start = bftest::ChassisPosition(*v);
    EXPECT_NEAR(start.y, 0.8f, 0.3f); // standing on the field, not fallen through
    // A shove along x that the hold has to absorb, leaving under 5 cm of travel after 30 frames.
    v->GetKitVehicle()->GetChassisBody()->ApplyLinearImpulse(qwVector3(3000.0f, 0.0f, 0.0f));
    Frames(30);
    EXPECT_LT((bftest::ChassisPosition(*v) - start).Length(), 0.05f);
}

TEST_F(HoldTest, WithoutTheHoldItRollsDownTheSlope)
{
    MakeGround(10.0f);
    qwVehicle* v = Spawn("TestSedan");
    // Cleared after spawning, so the hold's terrain lookup finds nothing.
    services.terrain = nullptr; // nothing to pin it to
    Frames(60);
    const qwVector3 start = bftest::ChassisPosition(*v);
    Frames(150);
    EXPECT_GT((bftest::ChassisPosition(*v) - start).Length(), 1.0f);
}

TEST_F(HoldTest, AMovingVehicleIsNotHeldWhenItsControlsGoIdle)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    v->OnKey(kW, true);
    Frames(90);
    // Shows the car is really rolling before its throttle is let go.
    ASSERT_GT(v->GetKitVehicle()->GetChassisBody()->GetLinearVelocity().Length(), 1.0f);
    v->OnKey(kW, false);
    Frames(1);
    EXPECT_FALSE(v->IsHoldActive());
    // Still moving one frame after the controls go idle, and not held.
    EXPECT_EQ(v->GetMoving(), 1);
}

TEST_F(HoldTest, DisabledControlsReleaseTheHold)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    v->SetControlsEnabled(false);
    Frames(1);
    EXPECT_FALSE(v->IsHoldActive());
}

// A job's machine nobody drives: parked the moment it is set down, before its wheels touch, with its
// controls off, it comes to rest on a 10-degree slope, holds there and stays for ten seconds.
TEST_F(HoldTest, AMachineParkedAsItIsSetDownHoldsWithItsControlsOff)
{
    MakeGround(10.0f);
    qwVehicle* v = Spawn("TestSedan");
    ASSERT_TRUE(v && v->GetKitVehicle());
    v->SetControlsEnabled(false);
    // Parked before any frame has run, so its wheels have not yet touched the ground.
    v->Park();
    EXPECT_TRUE(v->IsParkingBrakeEngaged());
    Frames(60);
    EXPECT_TRUE(v->IsHoldActive());
    const qwVector3 start = bftest::ChassisPosition(*v);
    // Three hundred frames are the ten seconds it must stay within 5 cm.
    Frames(300);
    EXPECT_LT((bftest::ChassisPosition(*v) - start).Length(), 0.05f);
    EXPECT_TRUE(v->IsHoldActive());
}

TEST_F(HoldTest, OutriggersKeepTheHoldWithTheWheelsOffTheGround)
{
    MakeGround();
    bftest::ModelOptions model;
    model.outrigger = true;
    bftest::TestKindConfig crane;
    crane.parkingBrake = false;
    qwVehicle* v = Spawn("TestOutrigger", crane, model);
    ASSERT_TRUE(v && v->GetKitVehicle());
    // The outrigger model option must have produced a hinge controller under this name.
    ASSERT_NE(dynamic_cast<HingeController*>(v->FindController("Outrigger1_Hinge")), nullptr);
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());

    // The wheels' contacts are cast again every substep: drop them between the step and the update.
    auto liftAndUpdate = [&](int touching) {
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        for (int i = 0; i < 4; ++i)
            v->GetKitVehicle()->SetWheelContactForTest(i, i < touching);
        v->Update(kFrameTime);
    };
    // Three outrigger contacts keep the hold even with only two wheels down.
    v->SetOutriggerContactCount(3);
    liftAndUpdate(2);
    EXPECT_TRUE(v->IsHoldActive());
    EXPECT_EQ(v->GetOutriggerContactCount(), 3);

    v->SetOutriggerContactCount(2);
    liftAndUpdate(2);
    EXPECT_FALSE(v->IsHoldActive());
    // Once released, the vehicle reports zero outrigger contacts, not the two it was given.
    EXPECT_EQ(v->GetOutriggerContactCount(), 0);
}

TEST_F(HoldTest, ATurnOnTheSpotReleasesATrackedMachineAndSteeringDoesNot)
{
    MakeGround();
    bftest::ModelOptions model;
    // Appends an [AngularDriving] section to the model's parameter text.
    model.hkvExtra = "[AngularDriving]\nPower=20000\nMaxVelocity=0.8\n";
    bftest::TestKindConfig tracked;
    tracked.steering = qwVehicle::kSteeringDefault;
    tracked.treaded = 1;
    qwVehicle* v = Spawn("TestTracked", tracked, model);
    ASSERT_TRUE(v && v->GetKitVehicle());
    const auto& components = v->GetKitVehicle()->GetDriverComponents();
    ASSERT_EQ(components.size(), 2u);
    // The second driver component must be the AngularDriving read from that section.
    auto* turn = dynamic_cast<kit::AngularDriving*>(components[1]);
    ASSERT_NE(turn, nullptr);
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());

    // The turn input, not the steering, is what moves a tracked machine.
    v->Steer(true, 100);
    Frames(1);
    EXPECT_TRUE(v->IsHoldActive());
    turn->SetInput(100.0f);
    Frames(1);
    EXPECT_FALSE(v->IsHoldActive());
}

TEST_F(HoldTest, AVehicleOutlivingAWorldResetLeavesItsLostHoldAlone)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    const uint64_t generation = physics->GetGeneration();
    physics->Reset(); // the environment deletes the hold group with the world
    // A new generation marks the world the vehicle was built in as gone.
    EXPECT_NE(physics->GetGeneration(), generation);
    EXPECT_EQ(v->GetHoldGroup(), nullptr);
    // Activation fails, while deactivation still reports true.
    EXPECT_FALSE(v->ActivateMovementConstraints());
    EXPECT_TRUE(v->DeactivateMovementConstraints());
    // Destroyed now, it takes nothing out of the new world (ASan watches it leave the old alone).
    kit::ConstraintGroup* fresh = physics->CreateConstraintGroup();
    const std::vector<kit::Action*> actions = physics->GetActiveSubspace()->GetActions();
    // Destroys the only vehicle. The new subspace's action list must come out unchanged.
    vehicles.clear();
    EXPECT_EQ(physics->GetActiveSubspace()->GetActions(), actions);
    EXPECT_EQ(fresh->GetSubspace(), physics->GetActiveSubspace());
}

TEST_F(HoldTest, WithoutTerrainThereIsNoHold)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    services.terrain = nullptr;
    Frames(60);
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_FALSE(v->ActivateMovementConstraints());
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_TRUE(v->GetHoldConstraints().empty());
    EXPECT_FALSE(v->DeactivateMovementConstraints());
    // The vehicle did ask the services for terrain and got none.
    EXPECT_GT(services.terrainQueries, 0);

    services.terrain = terrain.get();
    EXPECT_TRUE(v->ActivateMovementConstraints());
    EXPECT_FALSE(v->ActivateMovementConstraints()); // already held
    // This sedan gets four hold constraints.
    EXPECT_EQ(v->GetHoldConstraints().size(), 4u);
    EXPECT_TRUE(v->DeactivateMovementConstraints());
    // A second deactivation has nothing left to release and reports false.
    EXPECT_FALSE(v->DeactivateMovementConstraints());
}

} // namespace
} // namespace vehicle_test

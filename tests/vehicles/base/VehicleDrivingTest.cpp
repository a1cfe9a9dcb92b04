// Driving a sedan-like test kind through the real default bindings on the fixture's ground.

#include <cmath>

#include "platform/physics/vehicle/RaycastVehicle.h"
#include "tests/vehicles/base/VehicleTestFixture.h"

namespace vehicle_test {
namespace {

// Key codes passed to OnKey. The tests rely on the default bindings turning them into throttle,
// reverse, left steer and brake.
constexpr int kW = 17, kS = 31, kA = 30, kBrake = 83;

float Speed(qwVehicle& v)
{
    // The kit's speed is scaled by 3.6, so a kit speed of 2 reads 7.2, which passes the 5.0 gates
    // below.
    return v.GetKitVehicle()->GetInfo().speed * 3.6f;
}

class DrivingTest : public VehicleTest
{
protected:
    // Uses EXPECT instead of ASSERT because gtest's ASSERT macros only compile in functions that
    // return void.
    qwVehicle& Sedan()
    {
        MakeGround();
        qwVehicle* v = Spawn("TestSedan");
        EXPECT_NE(v, nullptr);
        EXPECT_NE(v->GetKitVehicle(), nullptr);
        Frames(30); // settle on the suspension
        return *v;
    }
};

TEST_F(DrivingTest, HoldingWMovesItForwardAlongItsHeading)
{
    qwVehicle& v = Sedan();
    const qwVector3 start = bftest::ChassisPosition(v);
    // The heading is taken before driving, so only travel along the starting direction counts.
    const qwVector3 forward = bftest::Forward(v);
    Key(v, kW, true);
    Frames(300);
    const qwVector3 moved = bftest::ChassisPosition(v) - start;
    EXPECT_GE(Dot(moved, forward), 10.0f);
    EXPECT_EQ(v.GetMoving(), 1);
}

TEST_F(DrivingTest, HoldingAAtSpeedTurnsItLeft)
{
    qwVehicle& v = Sedan();
    Key(v, kW, true);
    Frames(90);
    ASSERT_GT(Speed(v), 5.0f);
    const float before = bftest::HeadingDegrees(v);
    Key(v, kA, true);
    Frames(90);
    float turned = bftest::HeadingDegrees(v) - before;
    // Folds the difference into [-180, 180]. A heading that goes from 350 to 15 gives -335, which
    // becomes 25.
    turned = std::remainder(turned, 360.0f);
    EXPECT_GE(turned, 20.0f);
}

TEST_F(DrivingTest, TheBrakeKeyStopsItAndSThenReverses)
{
    qwVehicle& v = Sedan();
    Key(v, kW, true);
    Frames(150);
    ASSERT_GT(Speed(v), 5.0f);
    Key(v, kW, false);
    Key(v, kBrake, true);
    int frames = 0;
    // Capped at 180 frames (6 s), so a car that never stops fails the check below instead of
    // looping forever.
    while (Speed(v) >= 0.5f && frames < 180) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(Speed(v), 0.5f);
    Key(v, kBrake, false);

    // S brakes a moving car and, once it stands, backs it up.
    const qwVector3 stopped = bftest::ChassisPosition(v);
    Key(v, kS, true);
    Frames(150);
    // A negative projection on the forward axis means the car went backwards, here by more than 1.
    EXPECT_LT(Dot(bftest::ChassisPosition(v) - stopped, bftest::Forward(v)), -1.0f);
}

} // namespace
} // namespace vehicle_test

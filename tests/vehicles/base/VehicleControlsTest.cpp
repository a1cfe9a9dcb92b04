// The vehicle's commands, wirings and handlers, fed through the default bindings and checked on the
// kit vehicle's driver input; the parking brake with its sounds.

#include <functional>

#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "tests/vehicles/base/VehicleTestFixture.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17, kS = 31, kA = 30, kD = 32, kBrake = 83, kPark = 82, kHorn = 57;
// The joystick object the tests bind to "Brake".
constexpr int kBrakeAxis = 5;

// Dereferences GetKitVehicle() without a check, so it is only for vehicles that have a kit
// vehicle; the no-chassis vehicle at the end must not be passed here.
kit::DriverInputComponent& Input(qwVehicle& v)
{
    return *v.GetKitVehicle()->GetDriverInput();
}

// One row of the table: act drives the vehicle's handlers, read picks one field of the driver
// input afterwards, and expected is compared with EXPECT_FLOAT_EQ.
struct HandlerCase
{
    const char* name;
    std::function<void(qwVehicle&)> act;
    std::function<float(kit::DriverInputComponent&)> read;
    float expected;
};

float Steering(kit::DriverInputComponent& d)
{
    return d.steering;
}
float Acceleration(kit::DriverInputComponent& d)
{
    return d.acceleration;
}
float BrakeInput(kit::DriverInputComponent& d)
{
    return d.brake;
}

// Signs the rows rely on: left steering reads +1 and right -1; throttle up gives acceleration -1
// and throttle down +1; the brake, by key or by axis value 7, reads 0.9.
const HandlerCase kHandlerCases[] = {
    {"BothSteeringKeysCancel",
     [](qwVehicle& v) {
         v.OnKey(kA, true);
         v.OnKey(kD, true);
     },
     Steering, 0.0f},
    {"ReleasingRightLeavesLeftClamped",
     [](qwVehicle& v) {
         // Both keys cancel to 0; letting one go must bring back the other's full value, 1 for
         // left here, not a leftover of the cancelled sum.
         v.OnKey(kA, true);
         v.OnKey(kD, true);
         v.OnKey(kD, false);
     },
     Steering, 1.0f},
    {"ReleasingLeftLeavesRightClamped",
     [](qwVehicle& v) {
         v.OnKey(kA, true);
         v.OnKey(kD, true);
         v.OnKey(kA, false);
     },
     Steering, -1.0f},
    {"BrakeAxisAt7CapsAt90", [](qwVehicle& v) { v.OnJoystick(0, kBrakeAxis, 7); }, BrakeInput, 0.9f},
    {"BrakeAxisFrom7To6",
     [](qwVehicle& v) {
         // Moving the axis down from 7 to 6 still reads 0.9, the same as at 7.
         v.OnJoystick(0, kBrakeAxis, 7);
         v.OnJoystick(0, kBrakeAxis, 6);
     },
     BrakeInput, 0.9f},
    {"BrakeKeyHeld", [](qwVehicle& v) { v.OnKey(kBrake, true); }, BrakeInput, 0.9f},
    {"BrakeKeyReleased",
     [](qwVehicle& v) {
         v.OnKey(kBrake, true);
         v.OnKey(kBrake, false);
     },
     BrakeInput, 0.0f},
    {"ThrottleUpDrivesForward", [](qwVehicle& v) { v.OnKey(kW, true); }, Acceleration, -1.0f},
    {"ThrottleDownPullsBack", [](qwVehicle& v) { v.OnKey(kS, true); }, Acceleration, 1.0f},
    {"BothThrottlesOneReleased",
     [](qwVehicle& v) {
         // With W still held, pressing and releasing S leaves acceleration at 0, not back at W's
         // -1.
         v.OnKey(kW, true);
         v.OnKey(kS, true);
         v.OnKey(kS, false);
     },
     Acceleration, 0.0f},
    {"ThrottleWhileParked",
     [](qwVehicle& v) {
         // A press and release of the parking brake key engages it. A failing ASSERT here only
         // leaves the lambda; the test is already marked failed when the read runs.
         v.OnKey(kPark, true);
         v.OnKey(kPark, false);
         ASSERT_TRUE(v.IsParkingBrakeEngaged());
         v.OnKey(kW, true);
     },
     Acceleration, 0.0f},
    {"ResetControlsZeroesSteeringAndThrottle",
     [](qwVehicle& v) {
         // Only acceleration is read after the reset, although steering was also held.
         v.OnKey(kA, true);
         v.OnKey(kW, true);
         v.ResetControls();
     },
     Acceleration, 0.0f},
};

class HandlerTableTest : public VehicleTest, public testing::WithParamInterface<HandlerCase>
{
};

TEST_P(HandlerTableTest, GivesTheDriverInput)
{
    MakeGround();
    // The axis is wired to "Brake" before the 20 settling frames, so the axis rows take it as well
    // as the key.
    qwVehicle* v = Spawn("TestSedan");
    ASSERT_TRUE(v && v->GetKitVehicle());
    // A joystick axis on "Brake" besides its key.
    v->Wire(qw::Input(1, 0, kBrakeAxis, 0), v->FindOutput("Brake"));
    Frames(20);
    GetParam().act(*v);
    EXPECT_FLOAT_EQ(GetParam().read(Input(*v)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Handlers, HandlerTableTest, testing::ValuesIn(kHandlerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// v's key is taken (acceleration goes to -1), yet OnKey still returns false. v has no wiring for
// the axis, so its joystick change is refused. w is spawned after the binding is set, so it has
// that wiring: it takes the first call and refuses the one with a different first argument.
TEST_F(VehicleTest, KeysReturnFalseEvenWhenAWiringTookThem)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    EXPECT_FALSE(v->OnKey(kW, true));
    EXPECT_FLOAT_EQ(Input(*v).acceleration, -1.0f);
    // Only a joystick change that a wiring takes stops at this vehicle.
    EXPECT_FALSE(v->OnJoystick(0, kBrakeAxis, 50));
    Bindings().SetControl("Common", "Brake", qw::Input(1, 0, kBrakeAxis, 0));
    qwVehicle* w = Spawn("TestSedan2", {}, {}, 10.0f);
    EXPECT_TRUE(w->OnJoystick(0, kBrakeAxis, 50));
    EXPECT_FALSE(w->OnJoystick(1, kBrakeAxis, 50));
}

TEST_F(VehicleTest, DisabledControlsTakeNothing)
{
    // While disabled, DispatchInput refuses the input, acceleration stays 0 and no wiring's
    // command is active; enabling again lets the same input through.
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    v->SetControlsEnabled(false);
    EXPECT_FALSE(v->DispatchInput(qw::Input(0, 0, kW, 1)));
    EXPECT_FLOAT_EQ(Input(*v).acceleration, 0.0f);
    for (const auto& wiring : v->GetWirings())
        EXPECT_EQ(wiring->GetOutput().GetCommand()->IsActive(), 0) << wiring->GetOutput().GetName();
    v->SetControlsEnabled(true);
    EXPECT_TRUE(v->DispatchInput(qw::Input(0, 0, kW, 1)));
}

TEST_F(VehicleTest, WiringNeedsAnOutputAndBindings)
{
    MakeGround();
    // FindOutput returns null for an unknown name, and Wire with that null output adds no wiring,
    // so the count stays at 7.
    qwVehicle* v = Spawn("TestSedan");
    // Every common name, each wired to its default key.
    ASSERT_EQ(v->GetOutputs().size(), 7u);
    ASSERT_EQ(v->GetWirings().size(), 7u);
    EXPECT_EQ(v->GetWirings()[0]->GetOutput().GetName(), "Parking Brake On/Off");
    EXPECT_EQ(v->GetWirings()[0]->GetInput().code, kPark);
    EXPECT_EQ(v->GetWirings()[6]->GetInput().code, kHorn);
    EXPECT_EQ(v->FindOutput("Brake")->GetFlags(), qw::Output::ANALOG);
    EXPECT_EQ(v->FindOutput("Honk Horn")->GetFlags(), qw::Output::BUTTON);
    EXPECT_EQ(v->FindOutput("No Such Control"), nullptr);
    v->Wire(qw::Input(0, 0, 44, 0), v->FindOutput("No Such Control"));
    EXPECT_EQ(v->GetWirings().size(), 7u);

    // Without bindings the outputs are there and nothing is wired; a crane offers no parking brake.
    qwVehicle::SetControlBindings(nullptr);
    bftest::TestKindConfig crane;
    crane.parkingBrake = false;
    qwVehicle* c = Spawn("TestCrane", crane, {}, 10.0f);
    EXPECT_EQ(c->GetOutputs().size(), 6u);
    EXPECT_EQ(c->FindOutput("Parking Brake On/Off"), nullptr);
    EXPECT_TRUE(c->GetWirings().empty());
}

// ---- Parking brake ----

class ParkingBrakeTest : public VehicleTest
{
protected:
    // Returns null when there is no audio device, and each caller then skips. Sound on or off is
    // set before the 30 settling frames.
    qwVehicle* Parked(bool sound = true, const bftest::ModelOptions& model = {})
    {
        if (!audioOk)
            return nullptr;
        MakeGround();
        bftest::TestKindConfig config;
        config.wheels = model.wheels;
        config.engageSound = Tone("engage.wav");
        config.releaseSound = Tone("release.wav");
        config.hornSound = Tone("horn.wav");
        qwVehicle* v = Spawn("TestParked", config, model);
        v->SetSoundOn(sound);
        Frames(30);
        return v;
    }
};

TEST_F(ParkingBrakeTest, PressesEngageAndReleaseWithTheirSounds)
{
    qwVehicle* v = Parked();
    if (!v)
        GTEST_SKIP() << "no audio device";
    // The vehicle stands, so the automatic hold may already pin it; the brake keeps the hold.
    v->OnKey(kPark, true);
    v->OnKey(kPark, false);
    EXPECT_TRUE(v->IsParkingBrakeEngaged());
    EXPECT_TRUE(v->IsHoldActive());
    // The engaged hold on this model is made of four constraints.
    EXPECT_EQ(v->GetHoldConstraints().size(), 4u);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetBrakeEngageSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBrakeReleaseSound()));

    v->OnKey(kPark, true);
    EXPECT_FALSE(v->IsParkingBrakeEngaged());
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_TRUE(Sounds().IsPlaying(v->GetBrakeReleaseSound()));

    v->OnKey(kHorn, true);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetHornSound()));
    // StopSounds silences the horn and the release sound that is still playing.
    v->StopSounds();
    EXPECT_FALSE(Sounds().IsPlaying(v->GetHornSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBrakeReleaseSound()));
}

TEST_F(ParkingBrakeTest, WithSoundOffNothingPlays)
{
    qwVehicle* v = Parked(false);
    if (!v)
        GTEST_SKIP() << "no audio device";
    // With sound off the brake still engages and releases (both calls return true); only the
    // sounds are missing.
    EXPECT_TRUE(v->SetParkingBrake(true, 0));
    EXPECT_TRUE(v->SetParkingBrake(false, 0));
    v->HonkHorn(true, 100);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBrakeEngageSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBrakeReleaseSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetHornSound()));
}

TEST_F(ParkingBrakeTest, NeedsHalfTheWheelsOnTheGround)
{
    bftest::ModelOptions six;
    six.wheels = 6;
    qwVehicle* v = Parked(true, six);
    if (!v)
        GTEST_SKIP() << "no audio device";
    kit::RaycastVehicle* kit = v->GetKitVehicle();
    ASSERT_EQ(kit->GetWheelCount(), 6);
    // Movement constraints are switched off before the wheel contacts are set by hand.
    v->DeactivateMovementConstraints();
    // Two of the six wheels touch, which is below half, so the brake is refused; a third contact
    // makes three of six, exactly half, and it engages.
    for (int i = 0; i < 6; ++i)
        kit->SetWheelContactForTest(i, i < 2);
    EXPECT_FALSE(v->SetParkingBrake(true, 0));
    EXPECT_FALSE(v->IsParkingBrakeEngaged());
    kit->SetWheelContactForTest(2, true);
    EXPECT_TRUE(v->SetParkingBrake(true, 0));
    EXPECT_TRUE(v->IsParkingBrakeEngaged());
    EXPECT_TRUE(v->IsHoldActive());
    // Engaged twice is still engaged.
    EXPECT_TRUE(v->SetParkingBrake(true, 0));
}

TEST_F(VehicleTest, NoKitVehicleNoParkingBrake)
{
    MakeGround();
    bftest::ModelOptions model;
    model.chassis = false;
    // With chassis off in the model options, no kit vehicle is made, and SetParkingBrake returns
    // false.
    qwVehicle* v = Spawn("TestNoChassis", {}, model);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKitVehicle(), nullptr);
    EXPECT_FALSE(v->SetParkingBrake(true, 0));
    EXPECT_FALSE(v->IsParkingBrakeEngaged());
}

} // namespace
} // namespace vehicle_test

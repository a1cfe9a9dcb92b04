// The raycast vehicle on the test rig (on ground that grips as a jobsite's): rest, driving, braking,
// steering, reverse, wheel bodies.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/physics/vehicle/VehicleTestUtil.h"
#include "world/terrain/TerrainGround.h"

namespace {

constexpr float kPi = 3.1415927f;

// name becomes the instance's test name, and field selects a flat height field instead of the
// ground plane.
struct GroundCase
{
    const char* name;
    bool field;
};

class RestTest : public VehicleKitTest, public ::testing::WithParamInterface<GroundCase>
{
};

TEST_P(RestTest, SettlesLevelOnItsSprings)
{
    const bool field = GetParam().field;
    // plane is the opposite of field, so each case has exactly one kind of ground under the
    // wheels.
    kit::RaycastVehicle& v = Make(vehicle_test::DefaultValues(), 1, {0.0f, 1.2f, 0.0f}, !field);
    if (field)
        rig->AddFlatField(129, 64.0f);
    Frames(60);
    // 9.8/(4*20) = 0.1225, so with the 10% tolerance each wheel's compression must lie between
    // about 0.110 and 0.135.
    const float expected = 9.8f / (4.0f * 20.0f);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(v.GetWheelInfo(i).inContact) << i;
        EXPECT_NEAR(v.GetWheelInfo(i).compression, expected, expected * 0.1f) << i;
        // What the kit's tests find of grip holds on a jobsite.
        EXPECT_EQ(v.GetWheelInfo(i).frictionFactor, terrain::kGroundFriction) << i;
    }
    // The clamp keeps a y that rounding pushed just past ±1 from turning acos into NaN.
    const float tilt = std::acos(std::clamp(v.GetUpWS().y, -1.0f, 1.0f));
    // The tilt must stay under half a degree.
    EXPECT_LT(tilt, 0.5f * kPi / 180.0f);
    EXPECT_LT(v.GetInfo().speed, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Ground, RestTest,
                         ::testing::Values(GroundCase{"Plane", false}, GroundCase{"HeightField", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleKitTest, ThrottleDrivesForwardThroughTheGears)
{
    kit::RaycastVehicle& v = Make();
    Frames(30);
    const qwVector3 start = Chassis().GetPosition();
    const qwVector3 forward = v.GetForwardWS();
    // Negative acceleration drives forward. ThrottleDownReversesFromRest uses +1 to go backwards.
    Input().acceleration = -1.0f;
    int highestGear = 0;
    const kit::EngineBP& e = v.GetEngine()->GetBlueprint();
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        // Gear indices start at 0 for first gear. Only the highest index reached matters here.
        highestGear = std::max(highestGear, v.GetTransmission()->GetGear());
        ASSERT_GE(v.GetInfo().rpm, e.minimumRPM) << i;
        ASSERT_LE(v.GetInfo().rpm, e.maximumRPM) << i;
    }
    // Distance is measured along the forward axis sampled at the start, so sideways drift does not
    // count.
    EXPECT_GE(Dot(Chassis().GetPosition() - start, forward), 10.0f);
    EXPECT_GE(highestGear, 1) << "second gear (index 1) was never reached";
}

// Shift points closer together than the step between two gears: right after an upshift the
// engine runs below the downshift speed. Full throttle still climbs through the gears one by one
// and stays in each for longer than a shift takes.
TEST_F(VehicleKitTest, FullThrottleClimbsThroughEveryGearWithoutShiftingBack)
{
    vehicle_test::RigValues values = vehicle_test::DefaultValues();
    values.transmission.downShiftRPM = 2500.0f; // first gear's 4000 comes out at 1933 in second
    kit::RaycastVehicle& v = Make(values);
    Frames(30);
    Input().acceleration = -1.0f;
    const float frame = physics->GetFixedStep();
    // Consecutive frames in the same gear merge into one entry, so the list records each run of a
    // gear with its duration.
    std::vector<std::pair<int, float>> held; // gear, time spent in it
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        const int gear = v.GetTransmission()->GetGear();
        if (held.empty() || held.back().first != gear)
            held.push_back({gear, 0.0f});
        held.back().second += frame;
    }
    std::vector<int> order;
    for (const auto& [gear, time] : held)
        order.push_back(gear);
    // Any downshift would add an entry with a repeated gear, for example {0, 1, 0, 1, 2}, and fail
    // this comparison.
    ASSERT_EQ(order, (std::vector<int>{0, 1, 2}));
    // The last run is skipped because the loop may stop partway through that gear.
    for (size_t g = 0; g + 1 < held.size(); ++g)
        EXPECT_GT(held[g].second, values.transmission.clutchDelayTime) << "gear " << g;
}

class HeadingTest : public VehicleKitTest, public ::testing::WithParamInterface<float>
{
};

// Turned about world up, the rig still drives straight along its own forward axis.
TEST_P(HeadingTest, DrivesAlongItsOwnForwardAxis)
{
    // GetParam() is the heading in radians, passed to the rig.
    kit::RaycastVehicle& v = Make(vehicle_test::DefaultValues(), 1, {0.0f, 1.2f, 0.0f}, true, GetParam());
    Frames(30);
    const qwVector3 forward = v.GetForwardWS();
    // For a heading of 1, forward is about (0.540, 0, -0.841).
    EXPECT_NEAR(forward.x, std::cos(GetParam()), 1e-3f);
    EXPECT_NEAR(forward.z, -std::sin(GetParam()), 1e-3f);
    const qwVector3 start = Chassis().GetPosition();
    Input().acceleration = -0.5f;
    Frames(90);
    const qwVector3 moved = Chassis().GetPosition() - start;
    EXPECT_GE(Dot(moved, forward), 5.0f);
    // Sideways travel must stay under 0.2 m while the forward travel is at least 5 m.
    EXPECT_LT(std::fabs(Dot(moved, v.GetSideWS())), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(Headings, HeadingTest, ::testing::Values(0.0f, 1.0f, -2.5f));

TEST_F(VehicleKitTest, FullBrakeStopsWithinThirtyMetres)
{
    kit::RaycastVehicle& v = Make();
    Frames(30);
    Launch(15.0f);
    const qwVector3 start = Chassis().GetPosition();
    Input().brake = 1.0f;
    int frames = 0;
    // frames == 0 forces at least one braked frame even if the speed already reads below 0.1.
    while (v.GetInfo().speed >= 0.1f || frames == 0) {
        Frames(1);
        // The 300-frame cap fails the test instead of letting it loop forever.
        ASSERT_LT(++frames, 300);
    }
    EXPECT_LE((Chassis().GetPosition() - start).Length(), 30.0f);
}

class SteerTest : public VehicleKitTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(SteerTest, TurnsTowardsTheSteeringSide)
{
    const float input = GetParam();
    Make();
    Frames(30);
    const float start = Heading();
    Launch(5.0f);
    Input().steering = input;
    float turned = 0.0f;
    // Stops as soon as the turn reaches 30 degrees, or after 120 frames.
    for (int i = 0; i < 120 && std::fabs(turned) < 30.0f * kPi / 180.0f; ++i) {
        Frames(1);
        // remainder wraps the difference into [-π, π]. Starting at 3.1 and reading -3.1 gives
        // -6.2, which wraps to about 0.083 instead of a jump of nearly 2π.
        turned = std::remainder(Heading() - start, 2.0f * kPi);
    }
    // The product is positive only when the turn's sign matches the input, so a positive input
    // must turn left.
    EXPECT_GE(turned * input, 30.0f * kPi / 180.0f) << "positive turns left";
}

INSTANTIATE_TEST_SUITE_P(Sides, SteerTest, ::testing::Values(1.0f, -1.0f));

TEST_F(VehicleKitTest, SmoothSteeringTurnsAtItsRate)
{
    kit::RaycastVehicle& v = Make();
    Frames(30);
    Input().steering = 1.0f;
    const float full =
        kit->steering.get() ? static_cast<kit::DefaultSteering*>(kit->steering.get())->GetMaxSteeringAngle() : 0.0f;
    // Frames needed at 2 degrees per frame. The -1e-4 stops an exact multiple such as 30° from
    // rounding up: 15.00001 would otherwise ceil to 16.
    const int needed = int(std::ceil(full / (2.0f * kPi / 180.0f) - 1e-4f));
    float previous = v.GetWheelInfo(0).steeringAngle;
    int steps = 0;
    while (v.GetWheelInfo(0).steeringAngle < full - 1e-6f) {
        Frames(1);
        ++steps;
        for (int w = 0; w < 2; ++w)
            EXPECT_LE(std::fabs(v.GetWheelInfo(w).steeringAngle - previous), 2.0f * kPi / 180.0f + 1e-6f);
        previous = v.GetWheelInfo(0).steeringAngle;
        ASSERT_LE(steps, needed);
    }
    // Exactly needed steps means the rate is neither faster nor slower than 2 degrees per frame.
    EXPECT_EQ(steps, needed);
    // Wheel 2 is a rear wheel and stays unsteered.
    EXPECT_EQ(v.GetWheelInfo(2).steeringAngle, 0.0f);
}

TEST_F(VehicleKitTest, ProxySteeringIgnoresTheDriver)
{
    // steeringKind 2 builds the proxy steering that the cast below relies on.
    kit::RaycastVehicle& v = Make(vehicle_test::DefaultValues(), 2);
    // The driver steers hard the other way. The set angle must still win.
    Input().steering = -1.0f;
    static_cast<kit::ProxySteering&>(*kit->steering).SetAngle(0.3f);
    Frames(1);
    EXPECT_FLOAT_EQ(v.GetSteering()->GetMainAngle(), 0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(v.GetWheelInfo(i).steeringAngle, i < 2 ? 0.3f : 0.0f) << i;
}

TEST_F(VehicleKitTest, ThrottleDownReversesFromRest)
{
    kit::RaycastVehicle& v = Make();
    Frames(30);
    const qwVector3 start = Chassis().GetPosition();
    const qwVector3 forward = v.GetForwardWS();
    Input().acceleration = 1.0f;
    Frames(150);
    EXPECT_TRUE(v.GetTransmission()->IsReversing());
    // From rest, throttle down must engage reverse and carry the chassis at least 2 m backwards.
    EXPECT_LE(Dot(Chassis().GetPosition() - start, forward), -2.0f);
}

TEST_F(VehicleKitTest, ThrottleDownBrakesBeforeReversing)
{
    Make();
    Frames(30);
    Launch(10.0f);
    Input().acceleration = 1.0f;
    bool slowed = false;
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        // slowed latches once the forward speed drops under 0.5 and never resets.
        if (ForwardSpeed() < 0.5f)
            slowed = true;
        if (!slowed) {
            ASSERT_FALSE(kit->transmission->IsReversing()) << i;
        }
        // Until the stop, forward speed must stay positive. Afterwards the -100 bound allows
        // backward motion.
        ASSERT_GT(ForwardSpeed(), slowed ? -100.0f : 0.0f) << "moved backwards before stopping, frame " << i;
    }
    EXPECT_TRUE(slowed);
    // Only after the stop may the vehicle reverse, ending faster than 0.5 backwards.
    EXPECT_LT(ForwardSpeed(), -0.5f) << "reverses after the stop";
}

TEST_F(VehicleKitTest, WheelBodiesFollowTheWheelsAndRoll)
{
    kit::RaycastVehicle& v = Make();
    Frames(30);
    const qwVector3 start = Chassis().GetPosition();
    const qwVector3 forward = v.GetForwardWS();
    // turned sums each wheel's unwrapped rotation, since rotationAngle itself wraps.
    float previous[4], turned[4] = {};
    for (int i = 0; i < 4; ++i)
        previous[i] = v.GetWheelInfo(i).rotationAngle;
    Input().acceleration = -0.5f;
    int frames = 0;
    while (Dot(Chassis().GetPosition() - start, forward) < 10.0f) {
        Frames(1);
        ASSERT_LT(++frames, 600);
        for (int i = 0; i < 4; ++i) {
            const kit::WheelInfo& w = v.GetWheelInfo(i);
            const qwVector3 at = rig->Wheel(i)->GetPosition();
            // Each wheel body must sit on its wheel's computed centre within 1e-4 on every frame.
            ASSERT_NEAR(at.x, w.wheelCenter.x, 1e-4f);
            ASSERT_NEAR(at.y, w.wheelCenter.y, 1e-4f);
            ASSERT_NEAR(at.z, w.wheelCenter.z, 1e-4f);
            // rotationAngle is kept in the range (-π, π].
            ASSERT_GT(w.rotationAngle, -kPi);
            ASSERT_LE(w.rotationAngle, kPi);
            // Unwraps the per-frame change so that a crossing of ±π adds a small step, not about
            // 2π.
            turned[i] += std::remainder(w.rotationAngle - previous[i], 2.0f * kPi);
            previous[i] = w.rotationAngle;
        }
    }
    const float travelled = Dot(Chassis().GetPosition() - start, forward);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(turned[i], travelled / 0.35f, travelled / 0.35f * 0.05f) << i;
}

TEST_F(VehicleKitTest, AWheelInTheAirPushesNothing)
{
    // Starting 20 m up, one frame is too short for any wheel to reach the ground.
    kit::RaycastVehicle& v = Make(vehicle_test::DefaultValues(), 1, {0.0f, 20.0f, 0.0f});
    Frames(1);
    for (int i = 0; i < 4; ++i) {
        const kit::WheelInfo& w = v.GetWheelInfo(i);
        EXPECT_FALSE(w.inContact);
        EXPECT_EQ(w.suspensionForce, 0.0f);
        // Out of contact, each wheel hangs 0.5 from its hardpoint.
        EXPECT_NEAR((w.wheelCenter - w.hardpointWS).Length(), 0.5f, 1e-4f);
    }
}

TEST_F(VehicleKitTest, DestroyedBodiesLeaveTheVehicle)
{
    kit::RaycastVehicle& v = Make();
    Input().acceleration = -1.0f;
    Frames(10);
    rig->DestroyWheel(1);
    Frames(10);
    EXPECT_EQ(v.GetWheelBody(1), nullptr);
    EXPECT_NE(v.GetWheelBody(0), nullptr);
    // Wheel 1 lost only its body. Its ray still meets the ground.
    EXPECT_TRUE(v.GetWheelInfo(1).inContact) << "the wheel itself still carries the chassis";
    rig->DestroyChassis();
    EXPECT_EQ(v.GetChassisBody(), nullptr);
    // Exact equality: with no chassis, the wheel bodies must not move at all.
    const qwVector3 wheel = rig->Wheel(0)->GetPosition();
    Frames(10);
    EXPECT_EQ(rig->Wheel(0)->GetPosition(), wheel) << "a vehicle without its chassis does nothing";
}

// A step box 0.3 m high across the path: outside the solver the wheels pass through it (the
// chassis clears it), inside they climb it.
class StepTest : public VehicleKitTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StepTest, WheelsSeeOnlyTheSolversBodies)
{
    const bool inSolver = GetParam();
    Make();
    // A static box (mass 0) whose centre at y 0.15 puts its base on the ground for a height of
    // 0.3.
    auto step = physics_test::MakeBody(physics_test::BoxGeometry({8.0f, 0.3f, 12.0f}), 0.0f);
    physics->AddRigidBody(step.get(), {10.0f, 0.15f, 0.0f}, qwQuaternion());
    if (inSolver)
        rig->Solver().AddBody(*step);
    Frames(30);
    const float restHeight = Chassis().GetPosition().y;
    Input().acceleration = -0.4f;
    float highest = restHeight;
    // Drives until the chassis passes x 10, the box's centre, with a 300-frame cap.
    for (int i = 0; i < 300 && Chassis().GetPosition().x < 10.0f; ++i) {
        Frames(1);
        // The peak height counts only from x 7.5, near the step.
        if (Chassis().GetPosition().x > 7.5f)
            highest = std::max(highest, Chassis().GetPosition().y);
    }
    ASSERT_GE(Chassis().GetPosition().x, 10.0f);
    if (inSolver)
        EXPECT_GT(highest - restHeight, 0.2f);
    else
        EXPECT_LT(highest - restHeight, 0.05f);
    // Releases the vehicle while step still exists. Otherwise step would be destroyed at the end
    // of this body, before TearDown releases the kit.
    kit.reset();
}

INSTANTIATE_TEST_SUITE_P(Solver, StepTest, ::testing::Bool());

TEST_F(VehicleKitTest, TheSameDriveGivesTheSamePoses)
{
    auto run = [this]() {
        // Restarting the fixture gives each run a fresh world, with the accumulator zeroed again
        // by SetUp.
        TearDown();
        SetUp();
        Make();
        std::vector<float> poses;
        for (int i = 0; i < 300; ++i) {
            // Forward throttle for 150 frames, then throttle down, with steering swinging as a
            // sine wave.
            Input().acceleration = i < 150 ? -1.0f : 0.3f;
            Input().steering = std::sin(float(i) * 0.05f);
            Frames(1);
            const kit::Transform t = Chassis().GetTransform();
            // 7 floats per frame, so each run produces 2100 values.
            poses.insert(poses.end(), {t.position.x, t.position.y, t.position.z, t.rotation.w, t.rotation.v.x,
                                       t.rotation.v.y, t.rotation.v.z});
        }
        return poses;
    };
    const std::vector<float> first = run();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // memcmp demands bit-identical poses, which is stricter than ==. For example, it tells -0.0f
    // from 0.0f.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

// Full throttle into a wall square across the way, 1.5 m ahead of the chassis: a plain wall takes
// the drive's push, while against a boundary (the world's edge) the wheels push nothing into it.
// Either way the vehicle backs away from it under reverse.
class WallTest : public VehicleKitTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WallTest, AVehicleAgainstABoundaryGetsNoDriveIntoIt)
{
    const bool boundary = GetParam();
    kit::RaycastVehicle& v = Make();
    Frames(30);
    const qwVector3 forward = v.GetForwardWS();
    // Orients the 1 m side of the wall across the forward axis.
    const bool alongX = std::fabs(forward.x) > 0.5f;
    std::unique_ptr<kit::RigidBody> wall = physics_test::MakeBody(
        physics_test::BoxGeometry(alongX ? qwVector3(1.0f, 10.0f, 20.0f) : qwVector3(20.0f, 10.0f, 1.0f)), 0.0f);
    wall->SetBoundary(boundary);
    // The wall's 1 m thickness puts its near face 3.5 m ahead. Against half the chassis length
    // that leaves the 1.5 m gap.
    qwVector3 at = Chassis().GetPosition() + forward * 4.0f; // the chassis is 4 m long
    // Centred 5 m up, the 10 m high box stands on the ground.
    at.y = 5.0f;
    physics->AddRigidBody(wall.get(), at, qwQuaternion());

    const qwVector3 start = Chassis().GetPosition();
    Input().acceleration = -1.0f;
    Frames(90);
    // Less than 1.6 m of progress, just over the 1.5 m gap to the wall.
    EXPECT_LT(Dot(Chassis().GetPosition() - start, forward), 1.6f) << "the wall did not stop it";
    float pushed = 0.0f;
    for (int i = 0; i < v.GetWheelCount(); ++i)
        pushed += v.GetWheelInfo(i).forwardImpulse;
    // The chassis weight as an impulse over one substep, the scale that forwardImpulse is compared
    // on.
    const float weight = Chassis().GetMass() * 9.8f * physics->GetFixedStep() / float(physics->GetSubsteps());
    // A boundary must take under 2% of that impulse, while a plain wall takes over 30%.
    if (boundary)
        EXPECT_LT(std::fabs(pushed), 0.02f * weight);
    else
        EXPECT_GT(pushed, 0.3f * weight);

    const qwVector3 stop = Chassis().GetPosition();
    Input().acceleration = 1.0f;
    Frames(90);
    // Under reverse the vehicle must back at least 2 m away from where it stopped.
    EXPECT_LE(Dot(Chassis().GetPosition() - stop, forward), -2.0f);
    // Releases the wall while the physics world still exists, before TearDown resets it.
    wall.reset();
}

INSTANTIATE_TEST_SUITE_P(Wall, WallTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Boundary" : "Plain");
});

} // namespace

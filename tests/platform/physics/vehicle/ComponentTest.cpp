// Vehicle components on their own: the pedal and steering curve, the engine curve, the grouped
// segment test and the chassis coordinate systems.

#include <cmath>
#include <vector>

#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/GroupSegmentTest.h"
#include "tests/platform/physics/vehicle/VehicleTestUtil.h"

namespace {

// One row of the pedal table: the inputs are acceleration, speed, minimum and steering, and the
// expected outputs are brake, accelerator, steering and reverse.
struct PedalCase
{
    const char* name;
    float acceleration; // the vehicle's input; the pedal is its negative
    float speed;        // forward, m/s
    float minimum;      // minimum accelerator
    float steering;
    float brake;
    float accelerator;
    float steeringOut;
    bool reverse;
};

class PedalTest : public VehicleKitTest, public ::testing::WithParamInterface<PedalCase>
{
};

// Each case builds a fresh vehicle, sets its forward speed and feeds the input for one 1/60 s
// update, then reads the four outputs.
TEST_P(PedalTest, BrakesBehindRestAndBendsTheSteering)
{
    const PedalCase& c = GetParam();
    kit::RaycastVehicle& v = Make();
    Launch(c.speed);
    Input().acceleration = c.acceleration;
    Input().steering = c.steering;
    Input().minimumAccelerator = c.minimum;
    Input().Update(v, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Input().GetBrake(), c.brake);
    EXPECT_FLOAT_EQ(Input().GetAccelerator(), c.accelerator);
    EXPECT_NEAR(Input().GetSteering(), c.steeringOut, 1e-6f);
    EXPECT_EQ(Input().IsReverse(), c.reverse);
}

// Pulling back 0.5 at 5 m/s brakes by 0.5 while the accelerator sits at the minimum. Pulling back
// at rest reverses with accelerator 0.5 and no brake, and pushing -0.7 gives accelerator 0.7.
// Steering 0.25 gives 0.125, 0.85 gives 0.675, 1 stays 1, and -0.85 mirrors to -0.675.
INSTANTIATE_TEST_SUITE_P(
    Table, PedalTest,
    ::testing::Values(PedalCase{"PulledBack", 0.5f, 5.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, false},
                      PedalCase{"PulledBackRaisedMinimum", 0.5f, 5.0f, 0.2f, 0.0f, 0.5f, 0.2f, 0.0f, false},
                      PedalCase{"AtRest", 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
                      PedalCase{"AtRestRaisedMinimum", 0.0f, 5.0f, 0.2f, 0.0f, 0.0f, 0.2f, 0.0f, false},
                      PedalCase{"Pushed", -0.7f, 5.0f, 0.0f, 0.0f, 0.0f, 0.7f, 0.0f, false},
                      PedalCase{"PulledBackStandingReverses", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, true},
                      PedalCase{"FullSteering", 0.0f, 5.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, false},
                      PedalCase{"QuarterSteering", 0.0f, 5.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.125f, false},
                      PedalCase{"SteeringPastTheKnee", 0.0f, 5.0f, 0.0f, 0.85f, 0.0f, 0.0f, 0.675f, false},
                      PedalCase{"SteeringRight", 0.0f, 5.0f, 0.0f, -0.85f, 0.0f, 0.0f, -0.675f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// point indexes the three arrays built from the engine blueprint in the test below.
struct EngineCase
{
    const char* name;
    int point; // 0 minimum, 1 optimum, 2 maximum RPM
    float accelerator;
};

class EngineCurveTest : public ::testing::TestWithParam<EngineCase>
{
};

// At each point the torque must equal torque * (accelerator * factor - resistance), with factor 1
// at the optimum, so idle gives -torque * resistance.
TEST_P(EngineCurveTest, PassesThroughItsThreePoints)
{
    const kit::EngineBP bp = vehicle_test::DefaultValues().engine;
    const kit::Engine engine(bp);
    const float rpm[3] = {bp.minimumRPM, bp.optimumRPM, bp.maximumRPM};
    const float factor[3] = {bp.torqueMinimumRPM, 1.0f, bp.torqueMaximumRPM};
    const float resistance[3] = {bp.resistanceFactorMinimumRPM, bp.resistanceFactorOptimumRPM,
                                 bp.resistanceFactorMaximumRPM};
    const EngineCase& c = GetParam();
    const float expected = bp.torque * (c.accelerator * factor[c.point] - resistance[c.point]);
    // The tolerance is 1e-4 of the expected value, so a zero expectation must match exactly.
    EXPECT_NEAR(engine.CalcTorque(c.accelerator, rpm[c.point]), expected, std::fabs(expected) * 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Points, EngineCurveTest,
                         ::testing::Values(EngineCase{"MinimumFull", 0, 1.0f}, EngineCase{"OptimumFull", 1, 1.0f},
                                           EngineCase{"MaximumFull", 2, 1.0f}, EngineCase{"MinimumIdle", 0, 0.0f},
                                           EngineCase{"OptimumIdle", 1, 0.0f}, EngineCase{"MaximumIdle", 2, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// One RPM past the maximum the torque factor is 0, so full throttle leaves only -torque *
// resistanceFactorMaximumRPM.
TEST(EngineCurve, NoTorqueAboveTheMaximum)
{
    const kit::EngineBP bp = vehicle_test::DefaultValues().engine;
    const kit::Engine engine(bp);
    EXPECT_EQ(engine.TorqueFactor(bp.maximumRPM + 1.0f), 0.0f);
    EXPECT_NEAR(engine.CalcTorque(1.0f, bp.maximumRPM + 1.0f), -bp.torque * bp.resistanceFactorMaximumRPM, 1e-3f);
}

// Three fixed boxes stand on the ground plane and are also added to the solver. The six segments
// are run once through a GroupSegmentTest and again one by one, and every result must match
// exactly.
TEST_F(VehicleKitTest, GroupedSegmentsHitAsSeparateOnes)
{
    rig = std::make_unique<vehicle_test::Rig>(*physics, qwVector3(0.0f, 50.0f, 0.0f));
    kit::IntersectionSolver& solver = rig->Solver();
    rig->AddGroundPlane();
    std::vector<std::unique_ptr<kit::RigidBody>> boxes;
    const qwVector3 places[3] = {{0.0f, 0.5f, 0.0f}, {3.0f, 1.0f, 0.5f}, {-2.0f, 0.25f, -2.0f}};
    const float sizes[3] = {1.0f, 2.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(physics_test::MakeBox(sizes[i], 0.0f));
        physics->AddRigidBody(boxes.back().get(), places[i], qwQuaternion());
        solver.AddBody(*boxes.back());
    }
    // Segments 0 to 2 drop onto the boxes, 3 drops at (10, 10) away from every box, and 4 runs
    // level at y 0.5 through box 0. Segment 5 ends at y 4, above every box top (the tallest
    // reaches 2), which makes it the only miss of the 5 hits expected.
    const kit::Segment segments[6] = {{{0, 5, 0}, {0, -1, 0}},       {{3, 5, 0.5f}, {3, -1, 0.5f}},
                                      {{-2, 5, -2}, {-2, -1, -2}},   {{10, 5, 10}, {10, -1, 10}},
                                      {{-5, 0.5f, 0}, {5, 0.5f, 0}}, {{0, 5, 0}, {0, 4, 0}}};
    std::vector<kit::ClosestHitSegmentTest> grouped, single;
    for (const kit::Segment& s : segments) {
        grouped.emplace_back(s);
        single.emplace_back(s);
    }
    kit::GroupSegmentTest group;
    for (auto& t : grouped)
        group.Add(t);
    EXPECT_EQ(group.GetRunning().size(), 6u);
    // The running bounds must cover every segment: min.x reaches -5 through segment 4, and max.z
    // reaches 10 through segment 3.
    EXPECT_LE(group.GetRunningBounds().min.x, -5.0f);
    EXPECT_GE(group.GetRunningBounds().max.z, 10.0f);
    const int hits = group.Run(solver);
    // Run empties the running list once it has finished.
    EXPECT_TRUE(group.GetRunning().empty());
    int singleHits = 0;
    for (auto& t : single)
        singleHits += solver.Run(t) ? 1 : 0;
    EXPECT_EQ(hits, singleHits);
    EXPECT_EQ(hits, 5);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(grouped[i].HasHit(), single[i].HasHit()) << i;
        if (!single[i].HasHit())
            continue;
        EXPECT_EQ(grouped[i].GetBody(), single[i].GetBody()) << i;
        EXPECT_EQ(grouped[i].GetDistance(), single[i].GetDistance()) << i;
        EXPECT_EQ(grouped[i].GetNormal(), single[i].GetNormal()) << i;
    }
}

// In every system up x forward must equal side, forward must be square to up, and no two systems
// may share both forward and up. System zero has forward x, side y and up z, matching z x x = y.
TEST(CoordinateSystems, TwelveRightHandedFramesAndSystemZeroForTheRest)
{
    for (int i = 0; i < kit::kCoordinateSystemCount; ++i) {
        const kit::CoordinateSystem& c = kit::GetCoordinateSystem(i);
        EXPECT_EQ(Cross(c.up, c.forward), c.side) << i;
        EXPECT_EQ(Dot(c.forward, c.up), 0.0f) << i;
        for (int j = 0; j < i; ++j) {
            const kit::CoordinateSystem& d = kit::GetCoordinateSystem(j);
            EXPECT_FALSE(c.forward == d.forward && c.up == d.up) << i << " repeats " << j;
        }
    }
    const kit::CoordinateSystem& zero = kit::GetCoordinateSystem(0);
    EXPECT_EQ(zero.forward, qwVector3(1, 0, 0));
    EXPECT_EQ(zero.side, qwVector3(0, 1, 0));
    EXPECT_EQ(zero.up, qwVector3(0, 0, 1));
    // Indices outside the range, here 12 and -1, return system zero itself, which the test checks
    // by address.
    EXPECT_EQ(&kit::GetCoordinateSystem(12), &zero);
    EXPECT_EQ(&kit::GetCoordinateSystem(-1), &zero);
}

} // namespace

namespace {

struct LockCase
{
    const char* name;
    float brake;
    bool handbrake;
    float seconds;
    bool frontLocked;
    bool rearLocked;
};

class BrakeLockTest : public VehicleKitTest, public ::testing::WithParamInterface<LockCase>
{
};

// The rig's brakes lock after 0.5 s at or above half pedal; the handbrake holds the rear wheels at once.
TEST_P(BrakeLockTest, LocksAfterHoldingOrOnTheHandbrake)
{
    // The vehicle settles for 30 frames before it is launched at 20 m/s, and the hold time becomes
    // a whole number of frames by rounding seconds / kFrame.
    const LockCase& c = GetParam();
    kit::RaycastVehicle& v = Make();
    Frames(30);
    Launch(20.0f);
    Input().brake = c.brake;
    Input().handbrake = c.handbrake;
    Frames(int(std::lround(c.seconds / vehicle_test::kFrame)));
    for (int i = 0; i < 4; ++i) {
        // Wheels 0 and 1 are checked against frontLocked and 2 and 3 against rearLocked, and a
        // locked wheel must have zero spin.
        EXPECT_EQ(v.GetWheelInfo(i).locked, i < 2 ? c.frontLocked : c.rearLocked) << i;
        if (v.GetWheelInfo(i).locked) {
            EXPECT_EQ(v.GetWheelInfo(i).spin, 0.0f) << i;
        }
    }
}

// Half pedal for 0.4 s stops short of the 0.5 s hold, and 0.6 s goes past it. A 0.4 pedal is below
// half and never locks, and the handbrake locks only the rear within 1/30 s.
INSTANTIATE_TEST_SUITE_P(Table, BrakeLockTest,
                         ::testing::Values(LockCase{"HalfPedalNotYet", 0.5f, false, 0.4f, false, false},
                                           LockCase{"HalfPedalHeld", 0.5f, false, 0.6f, true, true},
                                           LockCase{"LightPedalNever", 0.4f, false, 1.0f, false, false},
                                           LockCase{"Handbrake", 0.0f, true, 1.0f / 30.0f, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SpinCase
{
    const char* name;
    float spin; // rad/s about chassis up
    float damping;
};

class DamperTest : public VehicleKitTest, public ::testing::WithParamInterface<SpinCase>
{
};

// Below the rig's threshold (pi/2 rad/s) the normal damping 0.3 acts, above it the collision damping 0.2.
TEST_P(DamperTest, ScalesTheSpinByItsDamping)
{
    // The chassis is spun about its own up axis, and one Apply with h = 1/60 must scale the spin
    // to spin * (1 - damping * h). That is 1 * (1 - 0.3/60) = 0.995 for Slow and 3 * (1 - 0.2/60)
    // = 2.99 for Fast.
    const SpinCase& c = GetParam();
    kit::RaycastVehicle& v = Make(vehicle_test::DefaultValues(), 1, {0.0f, 30.0f, 0.0f});
    const qwVector3 w = v.GetUpWS() * c.spin;
    Chassis().SetAngularVelocity(w);
    const float h = 1.0f / 60.0f;
    v.Apply(h, 0.0f);
    const qwVector3 after = Chassis().GetAngularVelocity();
    EXPECT_NEAR(after.Length(), c.spin * (1.0f - c.damping * h), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, DamperTest,
                         ::testing::Values(SpinCase{"Slow", 1.0f, 0.3f}, SpinCase{"Fast", 3.0f, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleKitTest, AerodynamicsDragLiftAndExtraGravity)
{
    vehicle_test::RigValues rigValues = vehicle_test::DefaultValues();
    rigValues.aerodynamics = {1.2f, 2.0f, 0.3f, 0.5f, {0.0f, 0.0f, -2.0f}};
    kit::RaycastVehicle& v = Make(rigValues, 1, {0.0f, 30.0f, 0.0f});
    const qwVector3 velocity(10.0f, 0.0f, 5.0f);
    Chassis().SetLinearVelocity(velocity);
    const float speed = velocity.Length();
    // For velocity (10, 0, 5) the speed is sqrt(125), about 11.18, and k = 0.5 * 1.2 * 2 = 1.2.
    // Drag is then velocity * (-1.2 * 0.3 * 11.18), about (-40.2, 0, -20.1), and lift is up *
    // (-1.2 * 0.5 * 125) = up * -75.
    const float k = 0.5f * 1.2f * 2.0f;
    const qwVector3 expected = velocity * (-k * 0.3f * speed) + v.GetUpWS() * (-k * 0.5f * speed * speed) +
                               v.GetUpWS() * (-2.0f * vehicle_test::kRigMass);
    const qwVector3 force = kit::Aerodynamics(rigValues.aerodynamics).CalcForce(v);
    EXPECT_NEAR(force.x, expected.x, 1e-2f);
    EXPECT_NEAR(force.y, expected.y, 1e-2f);
    EXPECT_NEAR(force.z, expected.z, 1e-2f);
    // Drag has no y part, since the velocity has none, so the -3000 bound rests on the two terms
    // along up.
    EXPECT_LT(force.y, -3000.0f) << "lift and extra gravity press down";
}

} // namespace

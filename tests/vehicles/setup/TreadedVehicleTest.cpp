// The tracked machine built from its parameter file as a treaded vehicle with angular driving:
// turning on the spot, tread spin, driving, the contact rules, locked treads, axle sums, and the
// angular-driving controller's share of wheels on the ground.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/math/WorldFrame.h"
#include "physics/Physics.h"
#include "platform/physics/vehicle/TreadedVehicle.h"
#include "tests/support/vehicles/FileVehicle.h"

namespace {

constexpr float kPi = 3.1415927f;

// One tracked machine per test, in a fresh world, built from a ".hkv" text.
class Tracked : public vehicle_test::FileVehicle
{
public:
    // The wall test passes plane = false and adds its own plane. The build result is not checked
    // here; each test checks vehicle for null instead.
    explicit Tracked(const std::string& text, const qwVector3& at = {0.0f, 1.5f, 0.0f}, bool plane = true)
    {
        MakeRig(at, vehicle_test::kTrackedSize, vehicle_test::kTrackedMass, plane);
        Build(&text, 0, 0, 1);
    }
    explicit Tracked(const vehicle_test::RigValues& rigValues = vehicle_test::TrackedValues())
        : Tracked(vehicle_test::WriteHkv(rigValues))
    {
    }

    // static_cast assumes the build made a TreadedVehicle, which the first test confirms with a
    // dynamic_cast.
    kit::TreadedVehicle& V() const { return *static_cast<kit::TreadedVehicle*>(vehicle); }
    kit::RigidBody& Chassis() const { return *rig->Chassis(); }
    // About world up, increasing as the machine turns to its left as the world is drawn.
    float Heading() const { return math::Heading(vehicle->GetForwardWS()); }
    // Positive to the left as the world is drawn.
    float YawRate() const { return math::kLeftTurn * Dot(Chassis().GetAngularVelocity(), vehicle->GetUpWS()); }
};

// Wheels 1 and 3 (hardpoint y below 0) are on the machine's left as the world is drawn (the
// chassis' side axis, +y, is its right: platform/physics/vehicle/VehicleComponents.h), 0 and 2 on
// its right.
bool IsLeft(int wheel)
{
    return wheel % 2 == 1;
}

// The damper is the first controller and angular driving the second; angular driving is also the
// second driver component.
TEST(TreadedVehicle, BuildsTheTreadedKindWithAngularDrivingAsSecondDriverComponent)
{
    Tracked t;
    ASSERT_NE(t.vehicle, nullptr);
    EXPECT_NE(dynamic_cast<kit::TreadedVehicle*>(t.vehicle), nullptr);
    ASSERT_NE(t.setup.GetAngularDriving(), nullptr);
    EXPECT_EQ(t.vehicle->GetControllers().size(), 2u);
    EXPECT_EQ(t.vehicle->GetControllers().at(0), t.setup.GetAngularVelocityDamper());
    EXPECT_EQ(t.vehicle->GetControllers().at(1), t.setup.GetAngularDriving());
    ASSERT_EQ(t.vehicle->GetDriverComponents().size(), 2u);
    EXPECT_EQ(t.vehicle->GetDriverComponents().at(1), t.setup.GetAngularDriving());
}

// With zero angular power no angular driving is created, leaving one controller and one driver
// component.
TEST(TreadedVehicle, PowerZeroMakesNoAngularDriving)
{
    vehicle_test::RigValues rigValues = vehicle_test::TrackedValues();
    rigValues.angularPower = 0.0f;
    Tracked t(rigValues);
    ASSERT_NE(t.vehicle, nullptr);
    EXPECT_EQ(t.setup.GetAngularDriving(), nullptr);
    EXPECT_EQ(t.vehicle->GetControllers().size(), 1u);
    EXPECT_EQ(t.vehicle->GetDriverComponents().size(), 1u);
}

TEST(TreadedVehicle, TurnsOnTheSpotWithTheTreadsAgainstEachOther)
{
    Tracked t;
    t.Frames(30);
    const qwVector3 centre = t.Chassis().GetPosition();
    t.setup.GetAngularDriving()->SetInput(100.0f);
    float turned = 0.0f;
    float previousHeading = t.Heading();
    float maxYaw = 0.0f;
    int opposite = 0, frames = 0;
    // Runs until a quarter turn is reached, or at most 300 frames.
    for (; frames < 300 && turned < kPi / 2.0f; ++frames) {
        float before[4];
        for (int w = 0; w < 4; ++w)
            before[w] = t.V().GetWheelInfo(w).rotationAngle;
        t.Frames(1);
        // remainder wraps each heading step into [-π, π], so crossing ±π is not counted as a whole
        // turn. For example, going from 3.1 to -3.1 gives remainder(-6.2, 2π) ≈ +0.083.
        turned += std::remainder(t.Heading() - previousHeading, 2.0f * kPi);
        previousHeading = t.Heading();
        maxYaw = std::max(maxYaw, std::fabs(t.YawRate()));
        // Frames where the yaw rate is still under 0.05 (spinning up) are left out of the
        // tread-direction check.
        if (t.YawRate() < 0.05f)
            continue;
        float change[4];
        for (int w = 0; w < 4; ++w)
            change[w] = std::remainder(t.V().GetWheelInfo(w).rotationAngle - before[w], 2.0f * kPi);
        for (int w = 0; w < 4; ++w)
            ASSERT_EQ(change[w] > 0.0f, !IsLeft(w))
                << "frame " << frames << " wheel " << w << ": turning left, the left tread runs back";
        ++opposite;
    }
    EXPECT_GE(turned, kPi / 2.0f) << "within 10 s";
    EXPECT_GT(opposite, 0);
    EXPECT_LE(maxYaw, 0.8f * 1.1f);
    const qwVector3 moved = t.Chassis().GetPosition() - centre;
    // Drift is measured in x and z only, since world y is up (gravity acts on y).
    EXPECT_LT(std::hypot(moved.x, moved.z), 1.0f);
}

TEST(TreadedVehicle, NegativeInputTurnsRight)
{
    Tracked t;
    t.Frames(30);
    const float start = t.Heading();
    t.setup.GetAngularDriving()->SetInput(-100.0f);
    t.Frames(60);
    // After 60 frames the heading must have turned at least 0.2 rad the other way; remainder again
    // handles the wrap.
    EXPECT_LT(std::remainder(t.Heading() - start, 2.0f * kPi), -0.2f);
}

TEST(TreadedVehicle, DrivesStraightWithEveryTreadTurningDistanceOverRadius)
{
    Tracked t;
    t.Frames(30);
    const qwVector3 start = t.Chassis().GetPosition();
    const qwVector3 forward = t.vehicle->GetForwardWS();
    // Acceleration -1 is what this test measures as travel along the forward direction.
    t.input.acceleration = -1.0f;
    float turn[4] = {};
    for (int f = 0; f < 300; ++f) {
        float before[4];
        for (int w = 0; w < 4; ++w)
            before[w] = t.V().GetWheelInfo(w).rotationAngle;
        t.Frames(1);
        for (int w = 0; w < 4; ++w)
            turn[w] += std::remainder(t.V().GetWheelInfo(w).rotationAngle - before[w], 2.0f * kPi);
    }
    const float distance = Dot(t.Chassis().GetPosition() - start, forward);
    EXPECT_GE(distance, 10.0f);
    for (int w = 0; w < 4; ++w)
        EXPECT_NEAR(turn[w], distance / 0.4f, 0.05f * distance / 0.4f) << w;
}

TEST(TreadedVehicle, TheSameScriptGivesBitIdenticalPoses)
{
    auto run = [] {
        Tracked t;
        t.Frames(30);
        t.setup.GetAngularDriving()->SetInput(100.0f);
        t.Frames(120);
        t.setup.GetAngularDriving()->SetInput(0.0f);
        t.input.acceleration = -1.0f;
        t.Frames(150);
        return t.Chassis().GetTransform();
    };
    const kit::Transform a = run();
    const kit::Transform b = run();
    // memcmp compares the transforms byte for byte, so even a last-bit difference between the two
    // runs fails.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

// ---- Contact rules ----

struct VelocityCase
{
    const char* name;
    qwVector3 v, u, n;
    qwVector3 expected;
};

class ContactVelocityTest : public ::testing::TestWithParam<VelocityCase>
{
};

TEST_P(ContactVelocityTest, SlidesTheVelocityIntoTheContactPlane)
{
    const VelocityCase& c = GetParam();
    const qwVector3 got = kit::TreadedVehicle::ContactVelocity(c.v, c.u, c.n);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(got.z, c.expected.z, 1e-5f);
    // The in-plane check applies only above kGrazing. At or below it the expected result is the
    // zero vector, as both grazing cases show.
    if (std::fabs(Dot(c.u, c.n)) > kit::TreadedVehicle::kGrazing) {
        EXPECT_NEAR(Dot(got, c.n), 0.0f, 1e-5f) << "lies in the contact plane";
    }
}

// For Level: n · v = -2 and n · u = -1, so v - (-2 / -1) u = (1, -2, 0) - (0, -2, 0) = (1, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Table, ContactVelocityTest,
    ::testing::Values(
        // |u . n| = 0.1 exactly grazes.
        VelocityCase{"GrazingAtOneTenth", {1.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.1f, 0.0f}, {}},
        VelocityCase{"GrazingBelow", {1.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, -0.05f, 0.0f}, {}},
        // p = -0.2, n . v = 0.2 x 2 = 0.4: v - (0.4 / -0.2) u = v + 2u.
        VelocityCase{"WallAtOneFifth", {1.0f, 2.0f, 3.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {1.0f, 0.0f, 3.0f}},
        VelocityCase{"Level", {1.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A normal is kept only when its dot with the cast direction is negative. A dot of exactly zero
// counts as not facing and is flipped.
TEST(TreadedVehicleContact, AHitNormalNotFacingTheCastIsFlipped)
{
    const qwVector3 u(0.0f, -1.0f, 0.0f);
    struct
    {
        qwVector3 m, expected;
    } cases[] = {{{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},   // facing back: kept
                 {{0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},  // along the cast: flipped
                 {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}}}; // m . u = 0: flipped
    for (const auto& c : cases) {
        const qwVector3 n = kit::TreadedVehicle::FacingNormal(c.m, u);
        EXPECT_EQ(n.x, c.expected.x);
        EXPECT_EQ(n.y, c.expected.y);
        EXPECT_EQ(n.z, c.expected.z);
    }
}

TEST(TreadedVehicleContact, NothingHitLeavesTheWheelAtFullTravelWithTheChassisVelocity)
{
    // Starting 30 m up, no cast reaches the ground on the first frame.
    Tracked t(vehicle_test::WriteHkv(vehicle_test::TrackedValues()), {0.0f, 30.0f, 0.0f});
    t.Chassis().SetLinearVelocity({1.0f, 0.0f, 2.0f});
    t.Chassis().SetAngularVelocity({0.0f, 0.5f, 0.0f});
    t.Frames(1);
    const qwVector3 v = t.Chassis().GetLinearVelocity();
    for (int w = 0; w < 4; ++w) {
        const kit::WheelInfo& info = t.V().GetWheelInfo(w);
        ASSERT_FALSE(info.inContact) << w;
        EXPECT_EQ(info.frictionFactor, 0.0f);
        // Suspension travel 0.5 plus radius 0.4. The centre should sit 0.5 along the cast and the
        // contact point 0.9 along it, facing back up the cast.
        const float l = 0.5f + 0.4f;
        const qwVector3 centre = info.hardpointWS + info.directionWS * (l - 0.4f);
        EXPECT_NEAR((info.wheelCenter - centre).Length(), 0.0f, 1e-4f) << w;
        EXPECT_NEAR((info.contactPoint - (info.hardpointWS + info.directionWS * l)).Length(), 0.0f, 1e-4f);
        EXPECT_NEAR(Dot(info.contactNormal, info.directionWS), -1.0f, 1e-5f);
        // The velocity the substep started with: gravity has since added to y only.
        EXPECT_NEAR(info.contactVelocity.x, v.x, 1e-3f) << w;
        EXPECT_NEAR(info.contactVelocity.z, v.z, 1e-3f) << w;
    }
}

TEST(TreadedVehicleContact, AWallAtOneFifthGivesTheSlidVelocity)
{
    // A wall tilted so the downward casts of the front wheels (x = 1.8, hardpoints at y = 0.7)
    // meet it at |u . n| = 0.2, at y = 0.3.
    const float tilt = std::acos(0.2f);
    Tracked t(vehicle_test::WriteHkv(vehicle_test::TrackedValues()), {0.0f, 1.3f, 0.0f}, false);
    const qwVector3 normal(std::sin(tilt), std::cos(tilt), 0.0f);
    // The plane's offset is the normal dotted with (1.8, 0.3, 0), so the plane passes through that
    // point.
    kit::RigidBody* wall = t.physics->AddPlane(Dot(normal, qwVector3(1.8f, 0.3f, 0.0f)), normal);
    t.rig->Solver().AddBody(*wall);
    t.physics->DisableCollisionPair(t.rig->Chassis(), wall); // the casts meet it, the box does not
    t.Chassis().SetLinearVelocity({1.0f, 0.0f, 0.5f});
    t.Frames(1);
    int hits = 0;
    for (int w = 0; w < 4; ++w) {
        const kit::WheelInfo& info = t.V().GetWheelInfo(w);
        if (!info.inContact)
            continue;
        ++hits;
        EXPECT_NEAR(std::fabs(Dot(info.directionWS, info.contactNormal)), 0.2f, 5e-3f);
        EXPECT_NEAR(Dot(info.contactVelocity, info.contactNormal), 0.0f, 1e-3f) << w;
        // The slid velocity must not collapse to zero as it does in the grazing cases.
        EXPECT_GT(info.contactVelocity.Length(), 0.1f) << w;
    }
    EXPECT_GT(hits, 0);
}

TEST(TreadedVehicle, ALockedTreadKeepsItsAngleAndDoesNotSpin)
{
    Tracked t;
    t.Frames(30);
    t.input.acceleration = -1.0f;
    t.Frames(60);
    // The rear treads are on the handbrake.
    t.input.acceleration = 0.0f;
    t.input.handbrake = true;
    t.Frames(1);
    const float angle = t.V().GetWheelInfo(2).rotationAngle;
    t.Frames(10);
    // Exact equality: a locked tread's angle must not move at all over 10 frames.
    EXPECT_EQ(t.V().GetWheelInfo(2).rotationAngle, angle);
    EXPECT_EQ(t.V().GetWheelInfo(2).spin, 0.0f);
    EXPECT_NE(t.V().GetWheelInfo(0).spin, 0.0f) << "the front ones still roll";
    // Axle 1 holds wheels 2 and 3, the ones on the handbrake.
    EXPECT_TRUE(t.V().GetAxle(1).locked);
    EXPECT_FALSE(t.V().GetAxle(0).locked);
}

TEST(TreadedVehicle, AnAxlesContactPointIsTheMeanOfItsWheels)
{
    Tracked t;
    t.Frames(10);
    // Axle k holds wheels 2k and 2k + 1.
    for (int axle = 0; axle < 2; ++axle) {
        const qwVector3 mean =
            (t.V().GetWheelInfo(2 * axle).contactPoint + t.V().GetWheelInfo(2 * axle + 1).contactPoint) * 0.5f;
        EXPECT_NEAR((t.V().GetAxle(axle).point - mean).Length(), 0.0f, 1e-4f) << axle;
    }
}

TEST(TreadedVehicle, ARadiusOfZeroInTheFileStillGivesFiniteSpin)
{
    // The appended [Wheel] section sets a radius of 0. Spin, and the pose built from it, must
    // still stay finite after 30 frames of driving.
    Tracked t(vehicle_test::WriteHkv(vehicle_test::TrackedValues()) + "[Wheel]\nWheel1Radius=0\n");
    t.Frames(10);
    t.input.acceleration = -1.0f;
    t.Frames(30);
    for (int w = 0; w < 4; ++w) {
        EXPECT_TRUE(std::isfinite(t.V().GetWheelInfo(w).spin)) << w;
        EXPECT_TRUE(std::isfinite(t.V().GetWheelInfo(w).rotationAngle)) << w;
    }
    EXPECT_TRUE(kit::IsFinite(t.Chassis().GetPosition()));
}

// ---- Angular driving ----

struct ShareCase
{
    const char* name;
    float height;    // chassis centre above the ground
    int shortWheels; // wheels 2.. get no travel, so only the first reach the ground
    float share;     // expected torque over input x power
};

class AngularShareTest : public ::testing::TestWithParam<ShareCase>
{
};

TEST_P(AngularShareTest, TorqueFollowsTheShareOfWheelsOnTheGround)
{
    const ShareCase& c = GetParam();
    vehicle_test::RigValues rigValues = vehicle_test::TrackedValues();
    // The last shortWheels wheels get length 0, so they only reach 1.0 below the centre.
    for (int w = 4 - c.shortWheels; w < 4; ++w)
        rigValues.suspension.wheels[size_t(w)].length = 0.0f;
    Tracked t(vehicle_test::WriteHkv(rigValues), {0.0f, c.height, 0.0f});
    kit::AngularDriving& a = *t.setup.GetAngularDriving();
    a.SetInput(100.0f);
    t.Frames(1);
    // Torque is input × power × share. For TwoOfFour that is 100 × power × 0.5.
    EXPECT_FLOAT_EQ(a.GetLastTorque(), 100.0f * rigValues.angularPower * c.share);
    EXPECT_TRUE(kit::IsFinite(t.Chassis().GetAngularVelocity()));
}

// Hardpoints 0.6 below the centre; 0.5 of travel and a radius of 0.4 reach 1.5 below it, no travel
// only 1.0.
INSTANTIATE_TEST_SUITE_P(Table, AngularShareTest,
                         ::testing::Values(ShareCase{"AllFour", 1.2f, 0, 1.0f}, ShareCase{"TwoOfFour", 1.2f, 2, 0.5f},
                                           ShareCase{"NoneNoNaN", 20.0f, 0, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AngularDriving, IgnoresATurnInputThatIsNotFinite)
{
    kit::AngularDriving a({100.0f, 1.0f});
    a.SetInput(200.0f);
    a.SetInput(std::nanf(""));
    a.SetInput(INFINITY);
    // NaN and infinity are both dropped, and the last finite input, 200, is kept.
    EXPECT_EQ(a.GetInput(), 200.0f);
}

TEST(AngularDriving, ClampsPowerAndMaxVelocityToFiniteValues)
{
    // Non-finite blueprint values must come back finite; the values they become are not checked.
    kit::AngularDriving a({INFINITY, std::nanf("")});
    EXPECT_TRUE(std::isfinite(a.GetBlueprint().power));
    EXPECT_TRUE(std::isfinite(a.GetBlueprint().maxVelocity));
}

} // namespace

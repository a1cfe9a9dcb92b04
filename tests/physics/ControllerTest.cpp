// The joint controllers a machine drives its parts with: the hinge's drive law and lock, its angle,
// speed and gain, the wheel's speed smoothing, the slide's position and lock, and re-anchoring and
// replacing the bodies under each kind of joint. Each test builds its bodies and joints in a fresh
// world.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "platform/physics/World.h"
#include "services/base/qwDiagnostics.h"
#include "tests/physics/PhysicsTestUtil.h"

namespace {

using physics_test::BoxGeometry;
using physics_test::MakeBody;

constexpr float kPi = 3.14159265f;

// Builds a unit quaternion from an angle in degrees: the half angle in radians is degrees × π /
// 360, so 90° gives π/4 and w ≈ 0.707. The axis is normalised first, so slanted axes such as (1,
// 1, 0) work.
qwQuaternion TurnAbout(const qwVector3& axis, float degrees)
{
    const float half = degrees * kPi / 360.0f;
    const qwVector3 unit = axis.Normalized();
    return qwQuaternion(std::cos(half), unit.x * std::sin(half), unit.y * std::sin(half), unit.z * std::sin(half));
}

// A null body means the world, so the local point is returned as a world point.
qwVector3 WorldPoint(PhysicsBody* body, const qwVector3& local)
{
    return body ? kit::TransformPoint(body->GetTransform(), local) : local;
}

qwVector3 WorldDirection(PhysicsBody* body, const qwVector3& local)
{
    return body ? kit::Rotate(body->GetTransform().rotation, local) : local;
}

// A hinge whose lock-when-idle flag can be cleared, for the idle rule without a lock.
class FreeIdleHinge : public HingeController
{
public:
    using HingeController::HingeController;
    void SetLockWhenIdle(bool lock) { lockWhenIdle_ = lock; }
};

class ControllerTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        group = physics->CreateConstraintGroup();
    }
    // Controllers are destroyed before the bodies they were given, and both before the base
    // fixture tears down the world.
    void TearDown() override
    {
        controllers.clear();
        bodies.clear();
        PhysicsTest::TearDown();
    }

    // The fixture owns every body it makes. The returned pointer lives until TearDown or until
    // bodies is cleared.
    PhysicsBody* Box(const qwVector3& size, float mass, const qwVector3& at, const qwQuaternion& rotation = {})
    {
        bodies.push_back(physics_test::WrapBody(MakeBody(BoxGeometry(size), mass), at, rotation));
        return bodies.back().get();
    }

    // Takes ownership of a controller made with new and hands back the same pointer for the test
    // to use.
    template <class C> C* Keep(C* controller)
    {
        controllers.emplace_back(controller);
        return controller;
    }

    template <class T> T* Join(std::unique_ptr<T> joint)
    {
        joint->Finish();
        return static_cast<T*>(group->AddConstraint(std::move(joint)));
    }

    // Null-safe, so a world side (null body) maps to a null rigid body.
    static kit::RigidBody* Rigid(PhysicsBody* body) { return body ? body->GetRigidBody() : nullptr; }

    // A fixed base and a 1 m arm of 5 kg hinged to it at its end about z, lying along +x; its
    // angle rises as it turns up.
    template <class H = HingeController> H* MakeArm(float lower, float upper, bool limited = true)
    {
        base = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
        // The arm is 1 m long with its centre at x = 1, so its near end sits on the pivot at x =
        // 0.5 and its tip is at local (0.5, 0, 0).
        arm = Box({1.0f, 0.1f, 0.1f}, 5.0f, {1.0f, 5, 0});
        // Base and arm touch at the pivot. Contacts are turned off so only the joint acts between
        // them.
        physics->DisableCollisionPair(Rigid(base), Rigid(arm));
        auto joint = std::make_unique<kit::HingeConstraint>(*Rigid(base), Rigid(arm));
        joint->SetPivotAndAxisWorld({0.5f, 5, 0}, {0, 0, 1});
        // An unlimited joint keeps no limits of its own, which the stop-at-limits cases depend on.
        if (limited)
            joint->SetLimits(lower, upper);
        auto* controller = Keep(new H("Arm", Join(std::move(joint)), base, arm, group));
        // Also stored in the fixture so tests can reach the controller without keeping the
        // returned pointer.
        hinge = controller;
        return controller;
    }

    // Linear search by identity through the group's owned constraints.
    bool InGroup(const kit::Constraint* joint) const
    {
        for (const auto& c : group->GetConstraints())
            if (c.get() == joint)
                return true;
        return false;
    }

    kit::ConstraintGroup* group = nullptr;
    std::vector<std::unique_ptr<Controller>> controllers;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    PhysicsBody* base = nullptr;
    PhysicsBody* arm = nullptr;
    HingeController* hinge = nullptr;
};

// ---- The hinge's drive law ----

struct MotorCase
{
    const char* label;
    // Drive is a percentage in -100..100; 0 means idle.
    int drive;
    bool lockWhenIdle;
    // The remaining fields are the expected motor state and lock state after one frame.
    bool motorOn;
    float motorSpeed;
    bool locked;
};

class HingeMotorTest : public ControllerTest, public ::testing::WithParamInterface<MotorCase>
{
};

// The default speed is 5; an idle hinge was driven first, so its motor was running.
TEST_P(HingeMotorTest, DriveSetsTheMotorSpeed)
{
    const MotorCase& c = GetParam();
    physics->SetGravity(0, 0, 0);
    FreeIdleHinge* h = MakeArm<FreeIdleHinge>(-1.0f, 1.0f);
    h->SetLockWhenIdle(c.lockWhenIdle);
    // An idle case is first driven so that its motor is running, which shows that going idle
    // really turns it off.
    if (c.drive == 0) {
        h->SetDrive(50);
        Frames(1);
        ASSERT_TRUE(h->GetHinge()->IsMotorOn());
    }
    h->SetDrive(c.drive);
    Frames(1);
    EXPECT_EQ(h->GetHinge()->IsMotorOn(), c.motorOn);
    if (c.motorOn) {
        // Motor speed is the controller's speed negated and scaled by drive / 100. With the
        // default 5, drive 50 gives -5 × 0.5 = -2.5 and drive -100 gives 5.
        EXPECT_FLOAT_EQ(h->GetHinge()->GetMotorSpeed(), c.motorSpeed);
        EXPECT_FLOAT_EQ(h->GetHinge()->GetMotorGain(), HingeController::kMotorGain);
    }
    // Only an idle hinge with lock-when-idle set ends up locked. Without the flag it stays free
    // with its motor off.
    EXPECT_EQ(h->IsLocked(), c.locked);
}

INSTANTIATE_TEST_SUITE_P(Drives, HingeMotorTest,
                         ::testing::Values(MotorCase{"Half", 50, true, true, -2.5f, false},
                                           MotorCase{"FullBack", -100, true, true, 5.0f, false},
                                           MotorCase{"IdleLocks", 0, true, false, 0.0f, true},
                                           MotorCase{"IdleFree", 0, false, false, 0.0f, false}),
                         [](const auto& info) { return std::string(info.param.label); });

struct LimitCase
{
    const char* label;
    int drive;
    bool locks;
};

class HingeLimitTest : public ControllerTest, public ::testing::WithParamInterface<LimitCase>
{
};

// The arm starts at angle 0, 0.005 below its upper limit: within the tolerance when driven up,
// free when driven down.
TEST_P(HingeLimitTest, DrivenIntoTheNearLimitLocksAtOnce)
{
    physics->SetGravity(0, 0, 0);
    MakeArm(-1.0f, 0.005f);
    // A speed of -1 makes drive 1 a motor speed of +0.01, turning the arm up towards the 0.005
    // limit.
    hinge->SetSpeedAndGain(-1.0f, 1.0f);
    hinge->SetDrive(GetParam().drive);
    Frames(1);
    // The hinge tolerance is 0.01. Driven up, the 0.005 gap is already inside it and the hinge
    // locks in the first frame. Driven down, it moves away and the motor runs.
    EXPECT_EQ(hinge->IsLocked(), GetParam().locks);
    EXPECT_EQ(hinge->GetHinge()->IsMotorOn(), !GetParam().locks);
    if (GetParam().locks) {
        // A locked hinge pins both limits to one angle.
        EXPECT_EQ(hinge->GetHinge()->GetMin(), hinge->GetHinge()->GetMax());
    }
}

INSTANTIATE_TEST_SUITE_P(Drives, HingeLimitTest,
                         ::testing::Values(LimitCase{"Up", 1, true}, LimitCase{"Down", -1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ControllerTest, IdleHingeLocksAtItsCurrentAngleAndStopsBodyTwo)
{
    physics->SetGravity(0, 0, 0);
    MakeArm(-1.0f, 1.0f);
    hinge->SetSpeedAndGain(-1.0f, 1.0f);
    hinge->SetDrive(100);
    Frames(10);
    ASSERT_FALSE(hinge->IsLocked());
    const float angle = hinge->GetAngle();
    // These preconditions make the lock meaningful: the arm has turned and is still spinning when
    // it goes idle.
    ASSERT_GT(angle, 0.05f);
    ASSERT_GT(Rigid(arm)->GetAngularVelocity().z, 0.1f);
    // Runs right after the controller in each substep: sees body 2 the moment it is locked.
    struct Probe : kit::Action
    {
        HingeController* hinge;
        kit::RigidBody* body;
        bool seen = false;
        // Non-zero defaults, so a probe that never saw the lock fails the zero-velocity checks
        // instead of passing them.
        qwVector3 linear{1, 1, 1}, angular{1, 1, 1};
        void Apply(float, double) override
        {
            if (hinge->IsLocked() && !seen) {
                seen = true;
                linear = body->GetLinearVelocity();
                angular = body->GetAngularVelocity();
            }
        }
    } probe;
    probe.hinge = hinge;
    probe.body = Rigid(arm);
    // Added after the controller, so in each substep it runs after the controller's own update.
    physics->AddAction(&probe);
    hinge->SetDrive(0);
    Frames(1);
    EXPECT_TRUE(hinge->IsLocked());
    ASSERT_TRUE(probe.seen);
    EXPECT_EQ(probe.linear, qwVector3());
    EXPECT_EQ(probe.angular, qwVector3());
    EXPECT_FALSE(hinge->GetHinge()->IsMotorOn());
    // Both limits equal the angle read before the frame, exactly, not merely close to it.
    EXPECT_FLOAT_EQ(hinge->GetHinge()->GetMin(), angle);
    EXPECT_FLOAT_EQ(hinge->GetHinge()->GetMax(), angle);
    EXPECT_NEAR(hinge->GetAngle(), angle, 1e-4f);
    // What is left is the joint closing its own small gap.
    EXPECT_NEAR(Rigid(arm)->GetLinearVelocity().Length(), 0.0f, 0.01f);
    EXPECT_NEAR(Rigid(arm)->GetAngularVelocity().Length(), 0.0f, 0.01f);
}

TEST_F(ControllerTest, LockingZeroesBodyTwosVelocitiesAndUnlockingRestoresTheLimits)
{
    MakeArm(-0.5f, 1.0f);
    Rigid(arm)->SetLinearVelocity({1, 2, 3});
    Rigid(arm)->SetAngularVelocity({0, 0, 4});
    // Locking zeroes body 2's velocities right away, with no step in between.
    hinge->SetLocked(true);
    EXPECT_EQ(Rigid(arm)->GetLinearVelocity(), qwVector3());
    EXPECT_EQ(Rigid(arm)->GetAngularVelocity(), qwVector3());
    hinge->SetLocked(false);
    EXPECT_FALSE(hinge->IsLocked());
    // Unlocking puts back the limits the joint was made with (-0.5 and 1.0), not the angle it was
    // locked at.
    EXPECT_TRUE(hinge->GetHinge()->IsLimited());
    EXPECT_FLOAT_EQ(hinge->GetHinge()->GetMin(), -0.5f);
    EXPECT_FLOAT_EQ(hinge->GetHinge()->GetMax(), 1.0f);
    float min = 0, max = 0;
    hinge->GetLimits(min, max);
    EXPECT_EQ(min, -0.5f);
    EXPECT_EQ(max, 1.0f);
    EXPECT_EQ(hinge->GetTolerance(), 0.01f);
}

// Under gravity: the arm climbs to its upper limit and locks there, then holds a 50 kg weight
// hung from its tip.
TEST_F(ControllerTest, ArmRisesToItsUpperLimitLocksAndHoldsALoad)
{
    MakeArm(-0.5f, 1.0f);
    hinge->SetSpeedAndGain(-1.0f, 1.0f);
    hinge->SetDrive(100);
    // A gain of 40 lifts the arm's own 24.5 N m at the commanded 1 rad/s.
    float fastest = 0.0f;
    // The loop ends as soon as the hinge locks, or after 150 frames.
    for (int i = 0; i < 150 && !hinge->IsLocked(); ++i) {
        Frames(1);
        fastest = std::max(fastest, Rigid(arm)->GetAngularVelocity().z);
    }
    ASSERT_TRUE(hinge->IsLocked());
    // Speed -1 at full drive commands motor speed +1 rad/s, so the peak angular speed about z
    // should sit close to 1.
    EXPECT_NEAR(fastest, 1.0f, 0.05f);
    // Locking at the upper limit pins the lower limit to about 1.0 as well.
    EXPECT_NEAR(hinge->GetHinge()->GetMin(), 1.0f, hinge->GetTolerance());
    EXPECT_NEAR(hinge->GetAngle(), 1.0f, hinge->GetTolerance());

    const qwVector3 tip = WorldPoint(arm, {0.5f, 0, 0});
    // The weight hangs 0.5 m under the tip. Its own pivot is 0.5 m above its centre, so both
    // pivots start on the tip.
    PhysicsBody* weight = Box({0.3f, 0.3f, 0.3f}, 50.0f, tip - qwVector3(0, 0.5f, 0));
    physics->DisableCollisionPair(Rigid(arm), Rigid(weight));
    auto rope = std::make_unique<kit::PointToPointConstraint>(*Rigid(arm), Rigid(weight));
    rope->SetPivots({0.5f, 0, 0}, {0, 0.5f, 0});
    Join(std::move(rope));
    // Going idle locks the hinge where it stands, so the held angle is read after the drive is
    // dropped.
    hinge->SetDrive(0);
    const float held = hinge->GetAngle();
    float worst = 0.0f;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        worst = std::max(worst, std::fabs(hinge->GetAngle() - held));
    }
    // The hinge may sag less than half a degree, 0.5 × π / 180 ≈ 0.0087 rad, under the 50 kg load.
    EXPECT_LT(worst, 0.5f * kPi / 180.0f);
    // The weight still hangs more than 0.4 m below the tip, so the rope joint is carrying it.
    EXPECT_LT(WorldPoint(weight, {}).y, tip.y - 0.4f);
}

struct StopCase
{
    const char* label;
    bool stop;
};

class HingeStopTest : public ControllerTest, public ::testing::WithParamInterface<StopCase>
{
};

// A hinge made without limits has both limits at 0, where it starts.
TEST_P(HingeStopTest, StopAtLimitsDecidesWhetherTheHingePassesItsLimitAngle)
{
    physics->SetGravity(0, 0, 0);
    MakeArm(0.0f, 0.0f, false);
    hinge->SetStopAtLimits(GetParam().stop);
    // The flag reads back as set.
    EXPECT_EQ(hinge->GetStopAtLimits(), GetParam().stop);
    hinge->SetSpeedAndGain(-1.0f, 1.0f);
    hinge->SetDrive(100);
    Frames(30);
    if (GetParam().stop) {
        // With the flag on, the arm starts inside the tolerance of its 0 limit and locks at once,
        // so its angle stays at 0.
        EXPECT_TRUE(hinge->IsLocked());
        EXPECT_NEAR(hinge->GetAngle(), 0.0f, 1e-3f);
    } else {
        EXPECT_FALSE(hinge->IsLocked());
        // With the flag off, the 0 limit is ignored and 30 frames of full drive carry the arm well
        // past it.
        EXPECT_GT(hinge->GetAngle(), 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, HingeStopTest, ::testing::Values(StopCase{"On", true}, StopCase{"Off", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- The hinge's angle ----

struct AngleCase
{
    const char* label;
    qwVector3 axis;
    // Whatever the quaternion in this field is, the test's code writes it as body 2's rotation
    // after the joint is made.
    qwQuaternion turn; // of body 2, about the axis
    // NAN marks the half-turn case, whose sign may go either way.
    float angle;
    float tolerance;
};

class HingeAngleTest : public ControllerTest, public ::testing::WithParamInterface<AngleCase>
{
};

TEST_P(HingeAngleTest, AngleOfBodyTwoTurnedAboutTheAxis)
{
    const AngleCase& c = GetParam();
    PhysicsBody* one = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
    // Body 2 sits 1 m on the far side of the pivot. Its reference vector is fixed by the joint
    // before its rotation is changed.
    PhysicsBody* two = Box({0.5f, 0.5f, 0.5f}, 1.0f, {2, 5, 0});
    auto joint = std::make_unique<kit::HingeConstraint>(*Rigid(one), Rigid(two));
    joint->SetPivotAndAxisWorld({1, 5, 0}, c.axis);
    HingeController* h = Keep(new HingeController("Turned", Join(std::move(joint)), one, two, group));
    // The rotation is set directly, without stepping, so the angle comes only from the bodies'
    // orientations and the joint's reference vectors.
    Rigid(two)->SetRotation(c.turn);
    const float angle = h->GetAngle();
    // Even at an exact half turn the angle must be a number.
    ASSERT_FALSE(std::isnan(angle));
    if (std::isnan(c.angle))
        EXPECT_NEAR(std::fabs(angle), kPi, c.tolerance);
    else
        EXPECT_NEAR(angle, c.angle, c.tolerance);
}

const qwVector3 kZ{0, 0, 1};
const qwVector3 kSlanted{1, 1, 0};

INSTANTIATE_TEST_SUITE_P(
    Turns, HingeAngleTest,
    ::testing::Values(AngleCase{"None", kZ, qwQuaternion(), 0.0f, 1e-6f},
                      AngleCase{"Quarter", kZ, TurnAbout(kZ, 90), kPi / 2, 1e-5f},
                      AngleCase{"QuarterBack", kZ, TurnAbout(kZ, -90), -kPi / 2, 1e-5f},
                      AngleCase{"PastHalf", kZ, TurnAbout(kZ, 190), -2.967f, 0.01f},
                      AngleCase{"ExactlyHalf", kZ, qwQuaternion(0, 0, 0, 1), NAN, 1e-6f},
                      AngleCase{"SlantedAxis", kSlanted, TurnAbout(kSlanted, 40), 40 * kPi / 180, 1e-4f},
                      AngleCase{"SlantedPastHalf", kSlanted, TurnAbout(kSlanted, 200), -160 * kPi / 180, 1e-4f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ControllerTest, HingeWithoutReferenceVectorsAnswersZeroAngle)
{
    PhysicsBody* one = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
    PhysicsBody* two = Box({0.5f, 0.5f, 0.5f}, 1.0f, {2, 5, 0});
    // No joint is given, so the hinge has no reference vectors to measure with.
    HingeController* h = Keep(new HingeController("Empty", nullptr, one, two, group));
    Rigid(two)->SetRotation(TurnAbout(kZ, 90));
    EXPECT_EQ(h->GetAngle(), 0.0f);
    // Driving and locking a hinge without a joint does nothing else.
    h->SetDrive(100);
    Frames(2);
    EXPECT_EQ(h->GetAngle(), 0.0f);
}

// ---- Speed and gain ----

TEST_F(ControllerTest, NonFiniteSpeedOrGainIsIgnoredAndReportedOnce)
{
    MakeArm(-1.0f, 1.0f);
    hinge->SetSpeedAndGain(3.0f, 2.0f);
    // Captures diagnostic output from here on, after the valid call.
    qw::DiagnosticsCapture capture;
    hinge->SetSpeedAndGain(NAN, 1.0f);
    hinge->SetSpeedAndGain(1.0f, INFINITY);
    // Both bad calls are dropped whole: speed, base speed and gain factor keep the values from the
    // earlier valid call.
    EXPECT_EQ(hinge->GetSpeed(), 3.0f);
    EXPECT_EQ(hinge->GetBaseSpeed(), 3.0f);
    EXPECT_EQ(hinge->GetGainFactor(), 2.0f);
    // A gain factor of 2 gives a motor gain of 80, twice the 40 used for factor 1.
    EXPECT_EQ(hinge->GetMotorGain(), 80.0f);
    size_t lines = 0;
    // Counts occurrences of the controller's quoted name in the captured output. Two rejected
    // calls must leave one report.
    for (size_t at = capture.output.find("\"Arm\""); at != std::string::npos;
         at = capture.output.find("\"Arm\"", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << capture.output;
}

struct ReanchorCase
{
    const char* label;
    float mass;  // of body 2; 0 makes it fixed
    float reach; // of the pivot from body 2's centre, along body 2's reference vector
    float gain;  // expected motor gain
    float speed; // expected speed
};

class HingeReanchorTest : public ControllerTest, public ::testing::WithParamInterface<ReanchorCase>
{
};

// SetSpeedAndGain(3, 2) gives speed 3 and motor gain 80 before the re-anchor.
TEST_P(HingeReanchorTest, ReanchorDerivesGainAndSpeedFromBodyTwo)
{
    const ReanchorCase& c = GetParam();
    PhysicsBody* one = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
    PhysicsBody* two = Box({0.5f, 0.5f, 0.5f}, c.mass, {2, 5, 0});
    auto joint = std::make_unique<kit::HingeConstraint>(*Rigid(one), Rigid(two));
    joint->SetPivotAndAxisWorld({2, 5, 0}, {0, 0, 1});
    // The first call sets up body 2's reference vector. The second moves the pivot reach metres
    // along it, keeping the axis.
    joint->SetPivotAndAxisWorld(qwVector3(2, 5, 0) + joint->GetReferenceB() * c.reach, {0, 0, 1});
    HingeController* h = Keep(new HingeController("Reach", Join(std::move(joint)), one, two, group));
    h->SetSpeedAndGain(3.0f, 2.0f);
    EXPECT_EQ(h->GetSpeed(), 3.0f);
    EXPECT_EQ(h->GetMotorGain(), 80.0f);
    // Re-anchoring recomputes gain and speed from body 2's mass and the pivot's reach.
    h->Reanchor();
    EXPECT_FLOAT_EQ(h->GetMotorGain(), c.gain);
    EXPECT_FLOAT_EQ(h->GetSpeed(), c.speed);
    // Only the effective speed is scaled; the base speed set by SetSpeedAndGain is kept.
    EXPECT_EQ(h->GetBaseSpeed(), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, HingeReanchorTest,
                         ::testing::Values(
                             // 150 / 2 > 25: the gain is capped at 25 x 2; min(1, 4 / 2) keeps the speed.
                             ReanchorCase{"AtTheCentre", 2.0f, 0.0f, 50.0f, 3.0f},
                             // k = 2, e = 2: capped at 50; speed 3 x 4 / 6.
                             ReanchorCase{"Reaching", 4.0f, 0.5f, 50.0f, 2.0f},
                             // k = m: no cap; speed 3 x min(1, 4 / 4).
                             ReanchorCase{"ReachingFar", 2.0f, 1.0f, 150.0f, 3.0f},
                             // No mass: no cap, and the speed stays.
                             ReanchorCase{"Fixed", 0.0f, 0.0f, 150.0f, 3.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Rebuilding only what changed ----

struct RebuildCase
{
    const char* label;
    int drive;
    float speed;
    float factor;
};

class HingeRebuildTest : public ControllerTest, public ::testing::WithParamInterface<RebuildCase>
{
};

TEST_P(HingeRebuildTest, SteadyHingeRebuildsNothingPerSubstep)
{
    const RebuildCase& c = GetParam();
    MakeArm(-3.0f, 3.0f);
    hinge->SetSpeedAndGain(c.speed, c.factor);
    // Each case reaches its steady state (driven, idle and locked, or zero speed and gain) within
    // the first frame.
    hinge->SetDrive(c.drive);
    Frames(1);
    // Build count after the first frame. Twenty more frames in the same state must not rebuild the
    // joint.
    const std::uint64_t builds = hinge->GetHinge()->GetBuildCount();
    Frames(20);
    EXPECT_EQ(hinge->GetHinge()->GetBuildCount(), builds);
}

INSTANTIATE_TEST_SUITE_P(States, HingeRebuildTest,
                         ::testing::Values(RebuildCase{"Driven", 100, -1.0f, 1.0f},
                                           RebuildCase{"Locked", 0, -1.0f, 1.0f},
                                           RebuildCase{"NoGain", 100, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Determinism ----

TEST_F(ControllerTest, ScriptedDriveGivesBitIdenticalAnglesTwice)
{
    // Each run builds a fresh arm in the current world and tears down its controllers and bodies
    // before returning, so the world can be replaced between runs.
    auto run = [this]() {
        std::vector<float> angles;
        MakeArm(-0.5f, 1.0f);
        // One drive per 10 frames across 60 frames. The zeros lock the hinge.
        const int script[] = {100, 0, -60, 100, 30, 0};
        for (int frame = 0; frame < 60; ++frame) {
            if (frame % 10 == 0) {
                const int d = script[frame / 10];
                // Drive 0 locks the hinge, so before each non-zero drive it is unlocked and its
                // speed and gain are set again.
                if (d != 0) {
                    hinge->SetLocked(false);
                    hinge->SetSpeedAndGain(-1.0f, 1.5f);
                }
                hinge->SetDrive(d);
            }
            Frames(1);
            angles.push_back(hinge->GetAngle());
        }
        controllers.clear();
        bodies.clear();
        return angles;
    };
    const std::vector<float> first = run();
    // The old world is destroyed and a new one made, with a new group, so the second run starts
    // from nothing the first one left.
    physics.reset();
    physics = std::make_unique<Physics>();
    group = physics->CreateConstraintGroup();
    const std::vector<float> second = run();
    ASSERT_EQ(first.size(), second.size());
    // The angles are compared bit for bit with memcmp, not within a tolerance.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    // The arm must have actually moved, past 0.3 rad, for the match to mean anything.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.3f);
}

// ---- Wheels ----

class WheelTest : public ControllerTest
{
protected:
    // A fixed base and a wheel spinning about z, its motor given a gain.
    WheelController* MakeWheel(float gain)
    {
        base = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
        arm = Box({0.6f, 0.6f, 0.2f}, 5.0f, {1.0f, 5, 0});
        physics->DisableCollisionPair(Rigid(base), Rigid(arm));
        auto joint = std::make_unique<kit::WheelConstraint>(*Rigid(base), Rigid(arm));
        // Spin axis z, suspension axis y. The motor starts at speed 0 with the given gain.
        joint->SetPivotAndAxesWorld({1.0f, 5, 0}, {0, 0, 1}, {0, 1, 0});
        joint->SetMotor(0.0f, gain);
        return Keep(new WheelController("Wheel", Join(std::move(joint)), base, arm, group));
    }
};

struct SmoothCase
{
    const char* label;
    float from;
    float target;
    float dt;
    // Expected current speed after each SmoothSpeed call, in order.
    std::vector<float> speeds; // after each call
};

class WheelSmoothTest : public WheelTest, public ::testing::WithParamInterface<SmoothCase>
{
};

TEST_P(WheelSmoothTest, SpeedFollowsTheTargetAtFourPerSecond)
{
    const SmoothCase& c = GetParam();
    WheelController* wheel = MakeWheel(100.0f);
    wheel->SetTargetSpeed(c.from);
    // 100 s at 4 per second covers any gap, so one call lands the current speed on the first
    // target.
    wheel->SmoothSpeed(100.0f);
    ASSERT_EQ(wheel->GetCurrentSpeed(), c.from);
    // Motor speed 7 matches none of the cases' speeds, so it shows whether the smoothing touched
    // the motor afterwards.
    wheel->GetWheel()->SetMotor(7.0f, 100.0f); // a mark: only a change of speed touches the motor
    wheel->SetTargetSpeed(c.target);
    for (float expected : c.speeds) {
        wheel->SmoothSpeed(c.dt);
        // Each step moves the speed by 4 × dt and stops at the target. At dt 0.125 that is 0.5 per
        // call. The single 0.6 s step would move 2.4, so it is clamped to the target 2, and a call
        // at the target leaves the speed there.
        EXPECT_EQ(wheel->GetCurrentSpeed(), expected);
    }
    // If the speed never changed, the marker 7 survives. Otherwise the motor gets the last
    // smoothed speed.
    EXPECT_EQ(wheel->GetWheel()->GetMotorSpeed(), c.from == c.target ? 7.0f : c.speeds.back());
}

INSTANTIATE_TEST_SUITE_P(Steps, WheelSmoothTest,
                         ::testing::Values(SmoothCase{"Steps", 0, 2, 0.125f, {0.5f, 1.0f, 1.5f, 2.0f}},
                                           SmoothCase{"OneLongStep", 0, 2, 0.6f, {2.0f}},
                                           SmoothCase{"Down", 1, -1, 0.125f, {0.5f, 0.0f, -0.5f, -1.0f, -1.0f}},
                                           SmoothCase{"AtTarget", 2, 2, 0.125f, {2.0f}}),
                         [](const auto& info) { return std::string(info.param.label); });

// The wheel steps by each substep's length: 28 substeps of 1/60 s give 28/60 s, and the 30th, at
// half a second, reaches the target.
TEST_F(WheelTest, WorldStepsBringTheWheelToItsTargetAfterHalfASecond)
{
    physics->SetGravity(0, 0, 0);
    WheelController* wheel = MakeWheel(100.0f);
    wheel->SetTargetSpeed(2.0f);
    Frames(14);
    // Fourteen frames of two substeps: 4 × 28/60 ≈ 1.867, still short of 2.
    EXPECT_NEAR(wheel->GetCurrentSpeed(), 4.0f * 28.0f / 60.0f, 1e-4f);
    Frames(1);
    EXPECT_EQ(wheel->GetCurrentSpeed(), 2.0f);
    EXPECT_EQ(wheel->GetWheel()->GetMotorSpeed(), 2.0f);
    // Once at its target, the wheel's joint is not rebuilt again over five more frames.
    const std::uint64_t builds = wheel->GetWheel()->GetBuildCount();
    Frames(5);
    EXPECT_EQ(wheel->GetWheel()->GetBuildCount(), builds);
}

// After six hours of play a float clock's step is coarser than a substep: the speed must still
// follow the substeps' own lengths.
TEST_F(WheelTest, AfterHoursOfPlayTheWheelStillStepsBySubstep)
{
    physics->SetGravity(0, 0, 0);
    // One step of six hours moves the world clock there before the wheel exists.
    physics->StepOnce(6.0f * 3600.0f, 1);
    ASSERT_EQ(physics->GetWorld()->GetTime(), 6.0 * 3600.0);
    WheelController* wheel = MakeWheel(100.0f);
    Frames(1);
    wheel->SetTargetSpeed(2.0f);
    Frames(1);
    // One frame after the target is set is two substeps of 1/60 s, so 4 × 2/60 = 4/30. The next
    // frame doubles it.
    EXPECT_NEAR(wheel->GetCurrentSpeed(), 4.0f / 30.0f, 1e-5f);
    Frames(1);
    EXPECT_NEAR(wheel->GetCurrentSpeed(), 8.0f / 30.0f, 1e-5f);
}

struct SenseCase
{
    const char* label;
    bool wheel;
};

class MotorSenseTest : public WheelTest, public ::testing::WithParamInterface<SenseCase>
{
};

// A positive motor speed turns body 2 the same way about the axis on a hinge and on a wheel.
TEST_P(MotorSenseTest, PositiveMotorSpeedTurnsBodyTwoPositively)
{
    physics->SetGravity(0, 0, 0);
    kit::Constraint* joint = nullptr;
    if (GetParam().wheel) {
        // The wheel gets a larger gain than in the other wheel tests. The hinge uses speed -1 at
        // full drive, which is motor speed +1.
        WheelController* wheel = MakeWheel(200.0f);
        wheel->SetTargetSpeed(1.0f);
        joint = wheel->GetWheel();
    } else {
        MakeArm(-3.0f, 3.0f);
        hinge->SetSpeedAndGain(-1.0f, 5.0f);
        hinge->SetDrive(100);
        joint = hinge->GetHinge();
    }
    Frames(30);
    // After 30 frames both kinds should spin body 2 at about +1 rad/s about z.
    EXPECT_NEAR(Rigid(arm)->GetAngularVelocity().z, 1.0f, 0.05f);
    if (GetParam().wheel)
        EXPECT_EQ(static_cast<kit::WheelConstraint*>(joint)->GetMotorSpeed(), 1.0f);
    else
        EXPECT_EQ(static_cast<kit::HingeConstraint*>(joint)->GetMotorSpeed(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MotorSenseTest, ::testing::Values(SenseCase{"Hinge", false}, SenseCase{"Wheel", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Slides ----

class SlideTest : public ControllerTest
{
protected:
    // A fixed base and a 10 kg block 2 m above it on a vertical slide.
    PrismaticController* MakeSlide(float limit1, float limit2)
    {
        base = Box({1, 1, 1}, 0.0f, {0, 0, 0});
        arm = Box({1, 1, 1}, 10.0f, {0, 2, 0});
        physics->DisableCollisionPair(Rigid(base), Rigid(arm));
        // The controller is given no joint: it builds its own slide from the two bodies, the axis
        // and the two limits.
        return Keep(new PrismaticController("Boom", base, arm, group, {0, 1, 0}, limit1, limit2));
    }
};

struct PositionCase
{
    const char* label;
    float limit1, limit2;
    float x;
    float expected;
};

class SlidePositionTest : public SlideTest, public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P(SlidePositionTest, SetPositionMovesBodyTwoAlongTheAxisWithinTheLimits)
{
    const PositionCase& c = GetParam();
    PrismaticController* slide = MakeSlide(c.limit1, c.limit2);
    // Body 2 is turned about the slide axis and given a velocity across it, to check below that
    // SetPosition leaves both alone.
    Rigid(arm)->SetRotation(TurnAbout({0, 1, 0}, 30));
    Rigid(arm)->SetLinearVelocity({0, 0, 1});
    const qwQuaternion turn = Rigid(arm)->GetRotation();
    // A new slide measures 0 where body 2 starts.
    EXPECT_NEAR(slide->GetPosition(), 0.0f, 1e-6f);
    slide->SetPosition(c.x);
    // The position is clamped into the range between the two limits whatever their order: 12
    // becomes 10 and -3 becomes 0, for 0..10 and for 10..0 alike.
    EXPECT_NEAR(slide->GetPosition(), c.expected, 1e-4f);
    const qwVector3 at = Rigid(arm)->GetPosition();
    EXPECT_NEAR(at.y, 2.0f + c.expected, 1e-4f);
    // Only the coordinate along the axis moves; x is untouched exactly.
    EXPECT_EQ(at.x, 0.0f);
    // The rotation and the velocity are left as they were.
    EXPECT_EQ(Rigid(arm)->GetRotation().w, turn.w);
    EXPECT_EQ(Rigid(arm)->GetRotation().v, turn.v);
    EXPECT_EQ(Rigid(arm)->GetLinearVelocity(), qwVector3(0, 0, 1));
    // The limits read back in the order given, unswapped.
    EXPECT_EQ(slide->GetFirstLimit(), c.limit1);
    EXPECT_EQ(slide->GetSecondLimit(), c.limit2);
}

INSTANTIATE_TEST_SUITE_P(Positions, SlidePositionTest,
                         ::testing::Values(PositionCase{"Inside", 0, 10, 4, 4},
                                           PositionCase{"PastTheEnd", 0, 10, 12, 10},
                                           PositionCase{"BeforeTheStart", 0, 10, -3, 0},
                                           PositionCase{"ReversedPastTheEnd", 10, 0, 12, 10},
                                           PositionCase{"ReversedBeforeTheStart", 10, 0, -3, 0},
                                           PositionCase{"ReversedInside", 10, 0, 6, 6}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SlideTest, LockedSlideHoldsItsPositionUnderGravityAndUnlockedItFalls)
{
    PrismaticController* slide = MakeSlide(0, 10);
    slide->SetPosition(4);
    // Locked at 4, body 2 must stay within 1 cm for 60 frames of gravity.
    slide->SetLocked(true);
    const qwVector3 held = Rigid(arm)->GetPosition();
    float worst = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        worst = std::max(worst, (Rigid(arm)->GetPosition() - held).Length());
    }
    EXPECT_LT(worst, 0.01f);
    EXPECT_NEAR(slide->GetPosition(), 4.0f, 0.01f);
    slide->SetLocked(false);
    Frames(30);
    EXPECT_LT(slide->GetPosition(), 2.0f);
    // Unlocked, body 2 falls below 2 but the lower limit at 0 stops it just short of going
    // negative.
    EXPECT_GT(slide->GetPosition(), -0.05f);
}

// A slide whose record gave no limits is free again after a lock.
TEST_F(SlideTest, UnlockingASlideMadeWithoutLimitsFreesIt)
{
    // Limits of 0 and 0 leave the slide without limits.
    PrismaticController* slide = MakeSlide(0, 0);
    slide->SetLocked(true);
    slide->SetLocked(false);
    EXPECT_FALSE(slide->GetPrismatic()->IsLimited());
    Frames(15);
    // Free, the block falls past where a 0 limit would have stopped it.
    EXPECT_LT(slide->GetPosition(), -0.3f);
}

// ---- Limited points ----

struct PairCase
{
    const char* label;
    float limits[3][2];
    // Index of the pair whose max - min span is largest. On equal spans the lower index wins.
    int widest;
};

class LimitedPointTest : public ControllerTest, public ::testing::WithParamInterface<PairCase>
{
};

TEST_P(LimitedPointTest, ChoosesTheWidestPairFirstOnTies)
{
    const PairCase& c = GetParam();
    PhysicsBody* one = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
    PhysicsBody* two = Box({0.5f, 0.5f, 0.5f}, 1.0f, {1, 5, 0});
    auto joint = std::make_unique<kit::LimitedPointConstraint>(*Rigid(one), Rigid(two));
    for (int pair = 0; pair < 3; ++pair)
        joint->SetLimits(kit::LimitedPointConstraint::Pair(pair), c.limits[pair][0], c.limits[pair][1]);
    auto* controller = Keep(new LimitedPointController("Ball", Join(std::move(joint)), one, two, group));
    EXPECT_EQ(controller->GetWidestPair(), c.widest);
    EXPECT_EQ(controller->GetWidestMin(), c.limits[c.widest][0]);
    EXPECT_EQ(controller->GetWidestMax(), c.limits[c.widest][1]);
}

INSTANTIATE_TEST_SUITE_P(Pairs, LimitedPointTest,
                         ::testing::Values(PairCase{"Perpendicular", {{-0.1f, 0.1f}, {-0.5f, 0.5f}, {-0.5f, 0.5f}}, 1},
                                           PairCase{"Twist", {{-1, 1}, {0, 0}, {-1, 1}}, 0},
                                           PairCase{"Parallel", {{0, 0}, {0, 0}, {-0.2f, 0.3f}}, 2}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Re-anchoring and replacing bodies, for every kind that can ----

enum class Kind
{
    Hinge,
    Point,
    Wheel,
    Slide,
};

struct KindCase
{
    const char* label;
    Kind kind;
};

class JointKindTest : public ControllerTest, public ::testing::WithParamInterface<KindCase>
{
protected:
    // A fixed base and a 5 kg block joined at the point (0.5, 5, 0) (the slide at the block's
    // origin, along x).
    Controller* MakeJoint()
    {
        base = Box({0.5f, 0.5f, 0.5f}, 0.0f, {0, 5, 0});
        arm = Box({0.5f, 0.5f, 0.5f}, 5.0f, {1.0f, 5, 0});
        physics->DisableCollisionPair(Rigid(base), Rigid(arm));
        const qwVector3 pivot(0.5f, 5, 0);
        switch (GetParam().kind) {
        case Kind::Hinge: {
            auto joint = std::make_unique<kit::HingeConstraint>(*Rigid(base), Rigid(arm));
            joint->SetPivotAndAxisWorld(pivot, {0, 0, 1});
            joint->SetLimits(-0.5f, 1.0f);
            // A running motor and limits, so replacing a body can be checked to carry both over.
            joint->SetMotor(0.5f, 30.0f);
            return Keep(new HingeController("Joint", Join(std::move(joint)), base, arm, group));
        }
        case Kind::Point: {
            auto joint = std::make_unique<kit::PointToPointConstraint>(*Rigid(base), Rigid(arm));
            joint->SetPivots({0.5f, 0, 0}, {-0.5f, 0, 0});
            return Keep(new PointController("Joint", Join(std::move(joint)), base, arm, group));
        }
        case Kind::Wheel: {
            auto joint = std::make_unique<kit::WheelConstraint>(*Rigid(base), Rigid(arm));
            joint->SetPivotAndAxesWorld(pivot, {0, 0, 1}, {0, 1, 0});
            // Gravity rests the wheel on its lower limit, where it stands; the motor brakes it.
            joint->SetSuspensionLimits(0.0f, 0.2f);
            joint->SetMotor(0.0f, 30.0f);
            return Keep(new WheelController("Joint", Join(std::move(joint)), base, arm, group));
        }
        case Kind::Slide:
            // The slide builds its own joint along x, limited to -1..1.
            return Keep(new PrismaticController("Joint", base, arm, group, {1, 0, 0}, -1.0f, 1.0f));
        }
        return nullptr;
    }

    // Everything of the joint that must stay put in the world: pivots and axes of both sides.
    static std::vector<qwVector3> WorldFrame(Controller& c)
    {
        PhysicsBody* one = c.GetBody1();
        PhysicsBody* two = c.GetBody2();
        kit::Constraint* joint = c.GetOwnedConstraint();
        if (auto* h = dynamic_cast<kit::HingeConstraint*>(joint))
            return {WorldPoint(one, h->GetPivotA()),         WorldPoint(two, h->GetPivotB()),
                    WorldDirection(one, h->GetAxisA()),      WorldDirection(two, h->GetAxisB()),
                    WorldDirection(one, h->GetReferenceA()), WorldDirection(two, h->GetReferenceB())};
        if (auto* w = dynamic_cast<kit::WheelConstraint*>(joint))
            return {WorldPoint(one, w->GetPivotA()),
                    WorldPoint(two, w->GetPivotB()),
                    WorldDirection(one, w->GetSpinAxisA()),
                    WorldDirection(two, w->GetSpinAxisB()),
                    WorldDirection(one, w->GetSuspensionAxisA()),
                    WorldDirection(two, w->GetSuspensionAxisB())};
        if (auto* p = dynamic_cast<kit::PointToPointConstraint*>(joint))
            return {WorldPoint(one, p->GetPivotA()), WorldPoint(two, p->GetPivotB())};
        if (auto* s = dynamic_cast<kit::PrismaticConstraint*>(joint)) {
            // How far body 2 stands turned from the rotation the slide holds it at, in the world.
            const qwQuaternion held = kit::Multiply(one->GetTransform().rotation, s->GetReferenceOrientation());
            const qwQuaternion error = kit::Multiply(held, kit::Conjugate(two->GetTransform().rotation));
            // The orientation error is compared as two rotated unit vectors. They are the same for
            // q and -q, so the quaternion's sign cannot cause a false mismatch.
            return {WorldPoint(one, s->GetPivot()), WorldPoint(two, s->GetPivotB()), WorldDirection(one, s->GetAxis()),
                    kit::Rotate(error, {1, 0, 0}), kit::Rotate(error, {0, 1, 0})};
        }
        return {};
    }

    // The limits and motor settings of the joint.
    static std::vector<float> Settings(Controller& c)
    {
        kit::Constraint* joint = c.GetOwnedConstraint();
        // Flags are stored as floats so each kind's settings fit one vector. A point joint has
        // none and gives an empty list.
        if (auto* h = dynamic_cast<kit::HingeConstraint*>(joint))
            return {h->GetMin(), h->GetMax(), float(h->IsLimited()), h->GetMotorSpeed(), h->GetMotorGain()};
        if (auto* w = dynamic_cast<kit::WheelConstraint*>(joint))
            return {w->GetSuspensionMin(), w->GetSuspensionMax(), w->GetMotorSpeed(), w->GetMotorGain()};
        if (auto* s = dynamic_cast<kit::PrismaticConstraint*>(joint))
            return {s->GetMin(), s->GetMax(), float(s->IsLimited())};
        return {};
    }

    // The point of body 2 the joint holds.
    static qwVector3 HeldPoint(Controller& c) { return WorldFrame(c)[1]; }
};

// Without gravity nothing but a stale joint frame could move the held point.
TEST_P(JointKindTest, ReanchorKeepsThePivotsOnBodyTwoAfterItsCentreOfMassMoves)
{
    physics->SetGravity(0, 0, 0);
    Controller* c = MakeJoint();
    const qwVector3 held = HeldPoint(*c);
    kit::PrimitiveDesc extra;
    extra.geometry = BoxGeometry({0.2f, 0.2f, 0.2f});
    extra.mass = 5.0f;
    extra.local.position = qwVector3(0.4f, 0, 0);
    // A 5 kg box 0.4 m out on the 5 kg block moves its centre of mass to (5 × 0 + 5 × 0.4) / 10 =
    // 0.2 along x.
    Rigid(arm)->AddPrimitive(extra);
    Rigid(arm)->RecomputeMassProperties();
    ASSERT_NEAR((Rigid(arm)->GetCenterOfMassLocal() - qwVector3(0.2f, 0, 0)).Length(), 0.0f, 1e-5f);
    // Re-anchoring records the new centre-of-mass offset for body 2. Body 1 is unchanged, so its
    // offset is zero.
    c->Reanchor();
    EXPECT_NEAR((c->GetLastOffset2() - qwVector3(0.2f, 0, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(c->GetLastOffset1(), qwVector3());
    float worst = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        worst = std::max(worst, (HeldPoint(*c) - held).Length());
    }
    // Over 60 frames the held point may drift less than 1 mm.
    EXPECT_LT(worst, 0.001f);
}

class ReplaceBodyTest : public JointKindTest
{
};

TEST_P(ReplaceBodyTest, ReplacedBodyTakesOverTheJointWhereItStands)
{
    Controller* c = MakeJoint();
    // Body 2 is replaced first, then body 1. In the second round, the body kept on side 2 is the
    // one the first round put there.
    for (bool side1 : {false, true}) {
        PhysicsBody* old = side1 ? c->GetBody1() : c->GetBody2();
        PhysicsBody* other = side1 ? c->GetBody2() : c->GetBody1();
        // The new body sits somewhere else and is turned, so keeping the joint in place takes
        // re-expressing it in the new body's frame.
        PhysicsBody* fresh =
            Box({0.4f, 0.4f, 0.4f}, 3.0f, side1 ? qwVector3(-1, 6, 1) : qwVector3(2, 4, -1), TurnAbout({1, 1, 0}, 35));
        // Mass properties are brought up to date so its centre-of-mass offset is current before
        // the swap.
        Rigid(fresh)->RecomputeMassProperties();
        const std::vector<qwVector3> before = WorldFrame(*c);
        const std::vector<float> settings = Settings(*c);
        kit::Constraint* oldJoint = c->GetOwnedConstraint();
        const size_t count = group->GetConstraints().size();
        // In this test, type 0 is the hinge and type 5 the slide. Only those kinds record an angle
        // or a position.
        const float angle = c->GetType() == 0 ? static_cast<HingeController*>(c)->GetAngle() : 0.0f;
        const float slide = c->GetType() == 5 ? static_cast<PrismaticController*>(c)->GetPosition() : 0.0f;

        c->ReplaceBody(old, fresh);

        SCOPED_TRACE(side1 ? "body 1" : "body 2");
        // Replacing a body builds a new joint. The old one leaves the group and the new one takes
        // its place, keeping the count.
        ASSERT_NE(c->GetOwnedConstraint(), oldJoint);
        EXPECT_FALSE(InGroup(oldJoint));
        EXPECT_TRUE(InGroup(c->GetOwnedConstraint()));
        EXPECT_EQ(group->GetConstraints().size(), count);
        EXPECT_EQ(side1 ? c->GetBody1() : c->GetBody2(), fresh);
        EXPECT_EQ(side1 ? c->GetBody2() : c->GetBody1(), other);
        EXPECT_EQ(c->GetOwnedConstraint()->GetBodyA(), Rigid(c->GetBody1()));
        EXPECT_EQ(c->GetOwnedConstraint()->GetBodyB(), Rigid(c->GetBody2()));
        EXPECT_EQ(side1 ? c->GetLastOffset1() : c->GetLastOffset2(), Rigid(fresh)->GetCenterOfMassLocal());
        const std::vector<qwVector3> after = WorldFrame(*c);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_LT((after[i] - before[i]).Length(), 1e-4f) << i;
        EXPECT_EQ(Settings(*c), settings);
        if (c->GetType() == 0) {
            auto* h = static_cast<HingeController*>(c);
            // Near 0 the arc cosine turns a rounding of the cosine into a few 1e-4 rad.
            EXPECT_NEAR(h->GetAngle(), angle, 2e-3f);
            EXPECT_EQ(h->GetAxis(), h->GetHinge()->GetAxisA());
            // The controller's cached axis and reference vector follow the new joint.
            EXPECT_EQ(h->GetReference2(), h->GetHinge()->GetReferenceB());
        }
        if (c->GetType() == 5) {
            EXPECT_NEAR(static_cast<PrismaticController*>(c)->GetPosition(), slide, 1e-4f);
        }
    }
}

TEST_P(ReplaceBodyTest, BodyTheControllerDoesNotHoldChangesNothing)
{
    Controller* c = MakeJoint();
    PhysicsBody* stranger = Box({0.4f, 0.4f, 0.4f}, 3.0f, {3, 3, 3});
    kit::Constraint* joint = c->GetOwnedConstraint();
    const std::uint64_t builds = joint->GetBuildCount();
    // Neither body is held by the controller, and a null old body matches neither side.
    c->ReplaceBody(stranger, base);
    c->ReplaceBody(nullptr, stranger);
    // Nor does a swap that would join a body to itself.
    c->ReplaceBody(arm, base);
    EXPECT_EQ(c->GetOwnedConstraint(), joint);
    // None of the three calls rebuilds the joint or changes its bodies.
    EXPECT_EQ(joint->GetBuildCount(), builds);
    EXPECT_EQ(c->GetBody1(), base);
    EXPECT_EQ(c->GetBody2(), arm);
    EXPECT_TRUE(InGroup(joint));
}

// One list of kinds is shared by both suites.
const auto kKinds = ::testing::Values(KindCase{"Hinge", Kind::Hinge}, KindCase{"Point", Kind::Point},
                                      KindCase{"Wheel", Kind::Wheel}, KindCase{"Slide", Kind::Slide});
INSTANTIATE_TEST_SUITE_P(Kinds, JointKindTest, kKinds, [](const auto& info) { return std::string(info.param.label); });
INSTANTIATE_TEST_SUITE_P(Kinds, ReplaceBodyTest, kKinds,
                         [](const auto& info) { return std::string(info.param.label); });

// The hinge's limits and running motor go with it to the new body.
TEST_F(ControllerTest, ReplacedHingeKeepsItsLimitsAndMotor)
{
    physics->SetGravity(0, 0, 0);
    MakeArm(-0.5f, 1.0f);
    hinge->SetSpeedAndGain(-1.0f, 1.0f);
    hinge->SetDrive(100);
    Frames(5);
    ASSERT_TRUE(hinge->GetHinge()->IsMotorOn());
    PhysicsBody* fresh = Box({1.0f, 0.1f, 0.1f}, 5.0f, WorldPoint(arm, {}), arm->GetTransform().rotation);
    // The old arm stays in the world next to the new one, so contacts with both it and the base
    // are turned off.
    physics->DisableCollisionPair(Rigid(base), Rigid(fresh));
    physics->DisableCollisionPair(Rigid(arm), Rigid(fresh));
    // Replaced mid-drive, after five frames with the motor on.
    hinge->ReplaceBody(arm, fresh);
    kit::HingeConstraint* h = hinge->GetHinge();
    EXPECT_TRUE(h->IsMotorOn());
    // The motor keeps speed +1 (from speed -1 at full drive) and the standard gain.
    EXPECT_EQ(h->GetMotorSpeed(), 1.0f);
    EXPECT_EQ(h->GetMotorGain(), HingeController::kMotorGain);
    EXPECT_TRUE(h->IsLimited());
    EXPECT_EQ(h->GetMin(), -0.5f);
    EXPECT_EQ(h->GetMax(), 1.0f);
    // The new body turns on, and locks at the top.
    for (int i = 0; i < 90 && !hinge->IsLocked(); ++i)
        Frames(1);
    EXPECT_TRUE(hinge->IsLocked());
    EXPECT_NEAR(hinge->GetAngle(), 1.0f, 0.02f);
    // Locked at 1 rad, the centre 0.5 m from the pivot is at 5 + 0.5 × sin 1 ≈ 5.42, above 5.3.
    EXPECT_GT(WorldPoint(fresh, {}).y, 5.3f);
}

} // namespace

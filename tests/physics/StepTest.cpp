// The frame-time accumulator and the fixed step.

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "tests/physics/PhysicsTestUtil.h"

#include "platform/physics/Action.h"
#include "platform/physics/Subspace.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Equals the default fixed step, as NonFiniteSettingsKeepTheirValueAndSayWhy expects.
constexpr float kStep = 1.0f / 30.0f;

// One accumulator scenario: the starting accumulator, the frame lengths fed to Step, what each
// Step returns, the total step count and the remainder.
struct AccumulatorCase
{
    const char* name;
    float initial;
    std::vector<float> frames;
    std::vector<bool> results;
    uint64_t steps;
    float remainder;
};

class AccumulatorTest : public PhysicsTest, public ::testing::WithParamInterface<AccumulatorCase>
{
};

TEST_P(AccumulatorTest, RunsWholeStepsAndKeepsTheRemainder)
{
    const AccumulatorCase& c = GetParam();
    // Set after the fixture's SetUp, so it overrides the zero set there.
    Physics::SetAccumulatorForTest(c.initial);
    for (size_t i = 0; i < c.frames.size(); ++i)
        EXPECT_EQ(physics->Step(c.frames[i]), c.results[i]) << "frame " << i;
    EXPECT_EQ(physics->GetStepCount(), c.steps);
    EXPECT_NEAR(Physics::GetAccumulatorForTest(), c.remainder, 1e-6);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// FourHundredths passes 1/30 only on the fourth 0.01 frame and keeps 0.04 - 0.0333333 = 0.0066667.
// A 0.5 frame adds just one fixed step: from zero it leaves exactly one step unrun, while from
// 0.001 it steps once and keeps 0.001. NaN and negative frames add nothing, and infinity acts like
// a long frame.
INSTANTIATE_TEST_SUITE_P(Frames, AccumulatorTest,
                         ::testing::Values(AccumulatorCase{"FourHundredths",
                                                           0.0f,
                                                           {0.01f, 0.01f, 0.01f, 0.01f},
                                                           {false, false, false, true},
                                                           1,
                                                           0.0066667f},
                                           AccumulatorCase{"LongFrameFromZero", 0.0f, {0.5f}, {false}, 0, 0.033333335f},
                                           AccumulatorCase{"LongFrameFromSome", 0.001f, {0.5f}, {true}, 1, 0.001f},
                                           AccumulatorCase{"NaNAddsNothing", 0.01f, {kNaN}, {false}, 0, 0.01f},
                                           AccumulatorCase{"NegativeAddsNothing", 0.01f, {-0.1f}, {false}, 0, 0.01f},
                                           AccumulatorCase{"InfinityIsOneStep", 0.01f, {kInf}, {true}, 1, 0.01f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, VariableStepRunsOneStepOfTheClampedFrame)
{
    physics->SetFixedStep(0.0f);
    EXPECT_TRUE(physics->Step(0.02f));
    EXPECT_NEAR(physics->GetSimulatedTime(), 0.02f, 1e-6);
    EXPECT_TRUE(physics->Step(0.5f));
    EXPECT_NEAR(physics->GetSimulatedTime(), 0.02f + 0.033333335f, 1e-6);
    EXPECT_EQ(physics->GetStepCount(), 2u);
}

TEST_F(PhysicsTest, DisabledDrainsButSimulatesNothing)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    Frames(3);
    const kit::Transform before = box->GetTransform();
    const float time = physics->GetSimulatedTime();
    physics->SetEnabled(false);
    // 0.01 plus the 0.04 frame clamped to 0.0333333 gives 0.0433333. One step drains 0.0333333 and
    // leaves 0.01, while time and the box stay unchanged.
    Physics::SetAccumulatorForTest(0.01f);
    EXPECT_TRUE(physics->Step(0.04f));
    EXPECT_NEAR(Physics::GetAccumulatorForTest(), 0.01f, 1e-6);
    EXPECT_EQ(physics->GetSimulatedTime(), time);
    const kit::Transform after = box->GetTransform();
    // memcmp requires bitwise equality, so not even rounding may touch the transform.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_F(PhysicsTest, TimeScaleScalesEveryStep)
{
    physics->SetTimeScale(0.5f);
    // Frames ignores the accumulator, and each of the 4 steps advances time by half of kStep.
    Frames(4);
    EXPECT_NEAR(physics->GetSimulatedTime(), 4 * 0.5f * kStep, 1e-6);
}

TEST_F(PhysicsTest, TinyFixedStepRunsAtMostEightSteps)
{
    physics->SetFixedStep(1e-6f);
    // 0.03 would allow 30000 steps of 1e-6. The test expects the cap of 8 and exactly one step
    // left in the accumulator.
    EXPECT_TRUE(physics->Step(0.03f));
    EXPECT_EQ(physics->GetStepCount(), 8u);
    EXPECT_EQ(Physics::GetAccumulatorForTest(), 1e-6f);
}

TEST_F(PhysicsTest, SubstepsBelowOneActAsOne)
{
    kit::RigidBody* box = AddBox(1.0f, 10.0f, {0, 10, 0});
    // Zero substeps still run once: the box falls and time advances by one kStep.
    physics->SetSubsteps(0);
    Frames(1);
    EXPECT_LT(box->GetPosition().y, 10.0f);
    EXPECT_NEAR(physics->GetSimulatedTime(), kStep, 1e-6);
}

// A caller's count reaches the kit clamped as SetSubsteps clamps it: a huge one would stall the
// frame for a quarter of a second.
TEST_F(PhysicsTest, StepOnceClampsTheSubstepCount)
{
    struct Counter : kit::Action
    {
        // Records the dt of each application, so the count gives the substeps run and each value
        // gives kStep divided by them.
        void Apply(float dt, double) override { lengths.push_back(dt); }
        std::vector<float> lengths;
    } counter;
    physics->AddAction(&counter);
    // Pairs of requested count and expected runs: 200000 is capped at 16, and -5 and 0 become 1.
    for (const auto& [asked, runs] : {std::pair{200000, 16}, std::pair{-5, 1}, std::pair{0, 1}, std::pair{16, 16}}) {
        counter.lengths.clear();
        physics->StepOnce(kStep, asked);
        // ASSERT stops here before lengths[0] is read from an empty vector.
        ASSERT_EQ(counter.lengths.size(), size_t(runs)) << asked;
        EXPECT_EQ(counter.lengths[0], kStep / float(runs)) << asked;
    }
    // Removed because counter lives on the stack while the world lasts until TearDown.
    physics->RemoveAction(&counter);
}

TEST_F(PhysicsTest, NonFiniteSettingsKeepTheirValueAndSayWhy)
{
    // Captures diagnostic output. Each rejected setting writes one line, three in all.
    qw::DiagnosticsCapture capture;
    physics->SetFixedStep(kNaN);
    physics->SetTimeScale(kInf);
    physics->SetGravity(0, kNaN, 0);
    EXPECT_EQ(physics->GetFixedStep(), 1.0f / 30.0f);
    EXPECT_EQ(physics->GetTimeScale(), 1.0f);
    EXPECT_EQ(physics->GetActiveSubspace()->GetGravity().y, -9.8f);
    int lines = 0;
    for (char ch : capture.output)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3);
}

TEST_F(PhysicsTest, NonFinitePlacementsNeverReachTheWorld)
{
    qw::DiagnosticsCapture capture;
    auto box = physics_test::MakeBox(1.0f, 1.0f);
    box->SetPosition({1, 2, 3});
    // With a NaN position and an infinite rotation, the body keeps its own position, gets the
    // identity rotation, and a message names AddRigidBody.
    physics->AddRigidBody(box.get(), {kNaN, 0, 0}, qwQuaternion(kInf, 0, 0, 0));
    EXPECT_EQ(box->GetPosition(), qwVector3(1, 2, 3));
    EXPECT_EQ(box->GetRotation(), qwQuaternion());
    // Non-finite updates after the body is already in the world; two frames later, position and
    // velocity must still be finite.
    box->SetPosition({0, kInf, 0});
    box->SetLinearVelocity({kNaN, 0, 0});
    box->ApplyForce({0, kNaN, 0});
    Frames(2);
    EXPECT_TRUE(kit::IsFinite(box->GetPosition()));
    EXPECT_TRUE(kit::IsFinite(box->GetLinearVelocity()));
    EXPECT_NE(capture.output.find("AddRigidBody"), std::string::npos);
}

} // namespace

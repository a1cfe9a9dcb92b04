// A vehicle's steady frame takes nothing from the heap: sounds, smoke and the hold reuse their
// storage. Counts every allocation of the process between the frame's start and end.

#include "platform/physics/Constraints.h"
#include "tests/support/heap/HeapCounter.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17;

// Counts the puffs without keeping them.
class CountingServices : public bftest::RecordingWorldServices
{
public:
    void SpawnSmoke(int count, const qwVector3&, const qwVector3&, const qwVector3&, const qwVector3&) override
    {
        puffs += count;
    }
    int puffs = 0;
};

class SteadyFrameTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        counting.terrain = nullptr;
        VehicleEnvironment::Get().SetWorld(&counting);
    }
    void TearDown() override
    {
        VehicleTest::TearDown();
        VehicleEnvironment::Get().SetWorld(nullptr);
    }

    qwVehicle* Make()
    {
        MakeGround();
        counting.terrain = terrain.get();
        bftest::TestKindConfig config;
        if (audioOk) {
            config.engineSound = Tone("engine.wav");
            config.hornSound = Tone("horn.wav");
        }
        return Spawn("TestSteady", config);
    }

    std::size_t CountFrames(int n)
    {
        bftest::HeapCounter::Start();
        Frames(n);
        return bftest::HeapCounter::Stop();
    }

    CountingServices counting;
};

TEST_F(SteadyFrameTest, DrivingWithSmokeAndEngineSound)
{
    qwVehicle* v = Make();
    v->OnKey(kW, true);
    Frames(30); // every sound and buffer has settled
    const int puffs = counting.puffs;
    EXPECT_EQ(CountFrames(30), 0u);
    EXPECT_GT(counting.puffs, puffs);
}

TEST_F(SteadyFrameTest, StandingOnTheHold)
{
    qwVehicle* v = Make();
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    EXPECT_EQ(CountFrames(30), 0u);
    // Taking the hold off and putting it back reuses the constraint list.
    v->OnKey(kW, true);
    v->OnKey(kW, false);
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    EXPECT_EQ(CountFrames(30), 0u);
}

// Parked again, a machine holds its wheels with the holds it took off, their joints moved rather
// than made again: driving off and stopping again takes nothing from the heap, and the wheels are
// held where they stand now.
TEST_F(SteadyFrameTest, ParkingAgainReusesTheWheelHolds)
{
    qwVehicle* v = Make();
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    // Frames until the machine stands on its holds again, at most n.
    const auto parkWithin = [&](int n) {
        for (int i = 0; i < n && !v->IsHoldActive(); ++i)
            Frames(1);
        return v->IsHoldActive();
    };
    for (int drive = 0; drive < 2; ++drive) {
        // Driving off takes the holds off to be kept, the first time too.
        bftest::HeapCounter::Start();
        v->OnKey(kW, true);
        Frames(2);
        EXPECT_EQ(bftest::HeapCounter::Stop(), 0u) << "driving off " << drive;
        ASSERT_FALSE(v->IsHoldActive()) << drive;
        v->OnKey(kW, false);
        if (drive == 0) {
            ASSERT_TRUE(parkWithin(300)) << "parked after the first drive";
            continue;
        }
        bftest::HeapCounter::Start();
        const bool parked = parkWithin(300);
        const std::size_t allocations = bftest::HeapCounter::Stop();
        ASSERT_TRUE(parked) << "parked after the second drive";
        EXPECT_EQ(allocations, 0u);
    }
    ASSERT_FALSE(v->GetHoldConstraints().empty());
    for (const kit::Constraint* hold : v->GetHoldConstraints()) {
        const auto* pinned = dynamic_cast<const kit::HoldConstraint*>(hold);
        ASSERT_NE(pinned, nullptr);
        EXPECT_TRUE(pinned->IsAttached());
        // Its joint in the physics library was made at the first parking and moved since.
        EXPECT_EQ(pinned->GetBuildCount(), 1u);
    }
}

} // namespace
} // namespace vehicle_test

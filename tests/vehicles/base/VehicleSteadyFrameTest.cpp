// A vehicle's steady frame takes nothing from the heap: sounds, smoke and the hold reuse their
// storage. Counts every allocation of the process between the frame's start and end.

#include "tests/support/heap/HeapCounter.h"
#include "tests/vehicles/base/VehicleTestFixture.h"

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
        SetVehicleWorldServices(&counting);
    }
    void TearDown() override
    {
        VehicleTest::TearDown();
        SetVehicleWorldServices(nullptr);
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

} // namespace
} // namespace vehicle_test

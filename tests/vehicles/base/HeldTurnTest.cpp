// Every machine on wheels, on its generated content and driven frame by frame as the game drives
// it, takes a full-lock turn held with the throttle at the top speed it reaches on flat ground and
// stays on its wheels: its chassis never leans over 20 degrees, and once the steering key is let go
// it drives on. Also backing up at full lock, and both steering keys held at speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <vector>

#include "tests/vehicles/cranes/CraneTestFixture.h"

namespace vehicle_test {
namespace {

constexpr int kD = 32;
constexpr int kFrames = 30; // a second of frames
constexpr float kMostRoll = 20.0f;

struct HeldTurn
{
    const char* kind;        // the factory's name
    int throttle;            // held all along
    std::vector<int> steer;  // held for four seconds once it runs at its top speed
    const char* label;
};

void PrintTo(const HeldTurn& c, std::ostream* os)
{
    *os << c.kind << " " << c.label;
}

// On the crane fixture: it stands in for the level that owns a crane's cable and runs it.
class HeldTurnTest : public CraneTest, public ::testing::WithParamInterface<HeldTurn>
{
protected:
    // Runs frames, keeping the most the chassis leaned either way.
    void Watch(qwVehicle& v, int frames, float& mostRoll)
    {
        for (int f = 0; f < frames; ++f) {
            Run(1);
            mostRoll = std::max(mostRoll, std::fabs(drive::RollDegrees(v)));
        }
    }
};

TEST_P(HeldTurnTest, StaysOnItsWheelsAndDrivesOn)
{
    const HeldTurn& c = GetParam();
    qwVehicle* v = Make<qwVehicle>(c.kind);
    ASSERT_NE(v, nullptr);
    float mostRoll = 0.0f;

    // Its top speed: 20 s of throttle on flat ground.
    Key(*v, c.throttle, true);
    Watch(*v, 20 * kFrames, mostRoll);
    const float headingBefore = drive::HeadingDegrees(*v);

    for (int key : c.steer)
        Key(*v, key, true);
    Watch(*v, 4 * kFrames, mostRoll);
    for (int key : c.steer)
        Key(*v, key, false);
    const float turned = std::fabs(std::remainder(drive::HeadingDegrees(*v) - headingBefore, 360.0f));

    // Let go of the steering: it drives on under the throttle.
    const qwVector3 released = bftest::ChassisPosition(*v);
    Watch(*v, 3 * kFrames, mostRoll);
    Key(*v, c.throttle, false);
    const qwVector3 after = bftest::ChassisPosition(*v);
    const float driven = std::hypot(after.x - released.x, after.z - released.z);

    EXPECT_LT(mostRoll, kMostRoll);
    EXPECT_GE(driven, 4.0f) << "it did not drive on after the turn";
    EXPECT_LT(std::fabs(drive::RollDegrees(*v)), 10.0f) << "it did not come back onto its wheels";
    std::printf("%-20s %-12s most roll %5.1f deg  turned %6.1f deg in 4 s  drove %5.1f m after\n", c.kind, c.label,
                mostRoll, turned, driven);
}

std::vector<HeldTurn> HeldTurns()
{
    std::vector<HeldTurn> cases;
    for (const char* kind : {"DumpTruck", "FlatbedTruck", "FrontEndLoaderScoop", "FrontEndLoaderFork",
                             "CraneWreckingBall", "Cow", "CraneHook", "Sedan"})
        cases.push_back({kind, kKeyW, {kKeyA}, "left"});
    for (const char* kind : {"DumpTruck", "FrontEndLoaderScoop", "CraneHook"})
        cases.push_back({kind, kKeyW, {kD}, "right"});
    // Backing up at full lock; both steering keys held (they cancel) at speed.
    for (const char* kind : {"DumpTruck", "FrontEndLoaderScoop"}) {
        cases.push_back({kind, kKeyS, {kKeyA}, "reverse_left"});
        cases.push_back({kind, kKeyW, {kKeyA, kD}, "both_keys"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(WheeledKinds, HeldTurnTest, ::testing::ValuesIn(HeldTurns()), [](const auto& info) {
    return std::string(info.param.kind) + "_" + info.param.label;
});

} // namespace
} // namespace vehicle_test

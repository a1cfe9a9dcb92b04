// Every machine on the generated content turns the way its keys are named, as the world is drawn
// (render/math/WorldFrame.h): stood facing +z, "Steer Left" with the throttle takes it towards -x
// with its heading growing, "Steer Right" towards +x; backing up with "Steer Left" a machine on
// wheels swings its rear to the left, its nose to the right; with both steering keys held it keeps
// its way; and "Cab Left" turns a cab to the left from straight ahead and from turned round.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "render/math/WorldFrame.h"
#include "tests/vehicles/cranes/CraneTestFixture.h"

namespace vehicle_test {
namespace {

constexpr int kS = 31, kD = 32;
constexpr float kDegrees = 57.29578f;
// A machine stands facing +x; this turns it to face +z.
constexpr float kFacingPlusZ = 90.0f;

float HeadingOf(const PhysicsBody& body)
{
    return math::Heading(kit::Rotate(body.GetRigidBody()->GetRotation(), qwVector3(1.0f, 0.0f, 0.0f))) * kDegrees;
}

class TurnSenseTest : public CraneTest
{
protected:
    // The kind by name, stood facing +z and settled.
    qwVehicle* FacingPlusZ(const std::string& kind)
    {
        vehicles.push_back(bftest::SpawnVehicle(kind, 0.0f, 0.0f, kFacingPlusZ, terrain.get()));
        qwVehicle* v = vehicles.back().Get();
        if (v)
            Run(30);
        return v;
    }

    // Holds the keys for frames, adding up how far the body turns (degrees, positive to the left).
    float Turned(qwVehicle& v, const PhysicsBody& body, const std::vector<int>& keys, int frames)
    {
        float last = HeadingOf(body), turned = 0.0f;
        for (int key : keys)
            Key(v, key, true);
        for (int f = 0; f < frames; ++f) {
            Run(1);
            turned += std::remainder(HeadingOf(body) - last, 360.0f);
            last = HeadingOf(body);
        }
        for (int key : keys)
            Key(v, key, false);
        return turned;
    }
};

struct SteerCase
{
    const char* name;
    const char* kind;
    int throttle;           // the throttle key, held from the start
    std::vector<int> steer; // the steering keys, held after the machine is under way
    int turn;               // 1: its heading grows (left), -1: falls, 0: stays within a few degrees
    int side;               // -1: it ends up towards -x, 1: towards +x, 0: either
};

void PrintTo(const SteerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SteerSenseTest : public TurnSenseTest, public ::testing::WithParamInterface<SteerCase>
{
};

TEST_P(SteerSenseTest, TheMachineTurnsAsTheKeysSayOnScreen)
{
    const SteerCase& c = GetParam();
    qwVehicle* v = FacingPlusZ(c.kind);
    ASSERT_NE(v, nullptr);
    PhysicsBody* chassis = v->FindBody("body_sim");
    ASSERT_NE(chassis, nullptr);
    ASSERT_GT(bftest::Forward(*v).z, 0.99f) << "not stood facing +z";
    Key(*v, c.throttle, true);
    Run(45);
    const qwVector3 start = bftest::ChassisPosition(*v);
    const float turned = Turned(*v, *chassis, c.steer, 120);
    const float across = bftest::ChassisPosition(*v).x - start.x;
    if (c.turn == 0) {
        EXPECT_LT(std::fabs(turned), 3.0f);
    } else {
        EXPECT_GT(turned * float(c.turn), 5.0f) << "turned " << turned << " degrees, positive to the left";
    }
    if (c.side != 0) {
        EXPECT_GT(across * float(c.side), 0.3f) << "moved " << across << " m along x";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SteerSenseTest,
    ::testing::Values(SteerCase{"DumpTruckLeft", "DumpTruck", kW, {kA}, 1, -1},
                      SteerCase{"DumpTruckRight", "DumpTruck", kW, {kD}, -1, 1},
                      SteerCase{"DumpTruckBackingUpLeft", "DumpTruck", kS, {kA}, -1, -1},
                      SteerCase{"DumpTruckBothKeys", "DumpTruck", kW, {kA, kD}, 0, 0},
                      SteerCase{"SedanLeft", "Sedan", kW, {kA}, 1, -1},
                      SteerCase{"FlatbedTruckLeft", "FlatbedTruck", kW, {kA}, 1, -1},
                      SteerCase{"ExcavatorLeft", "Excavator", kW, {kA}, 1, -1},
                      SteerCase{"ExcavatorRight", "Excavator", kW, {kD}, -1, 1},
                      SteerCase{"BulldozerLeft", "Bulldozer", kW, {kA}, 1, -1},
                      SteerCase{"BulldozerBothKeys", "Bulldozer", kW, {kA, kD}, 0, 0},
                      SteerCase{"FrontEndLoaderScoopLeft", "FrontEndLoaderScoop", kW, {kA}, 1, -1},
                      SteerCase{"FrontEndLoaderForkLeft", "FrontEndLoaderFork", kW, {kA}, 1, -1},
                      SteerCase{"FrontEndLoaderScoopBackingUpLeft", "FrontEndLoaderScoop", kS, {kA}, -1, -1},
                      SteerCase{"CraneHookLeft", "CraneHook", kW, {kA}, 1, -1},
                      SteerCase{"CraneWreckingBallLeft", "CraneWreckingBall", kW, {kA}, 1, -1},
                      SteerCase{"CowLeft", "Cow", kW, {kA}, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct CabCase
{
    const char* name;
    const char* kind;
    bool turnedRound; // the cab first turned half a turn by "Cab Right"
    int key;
    int turn; // 1: the cab's heading grows (left), -1: falls
};

void PrintTo(const CabCase& c, std::ostream* os)
{
    *os << c.name;
}

class CabSenseTest : public TurnSenseTest, public ::testing::WithParamInterface<CabCase>
{
};

TEST_P(CabSenseTest, TheCabTurnsAsTheKeySaysOnScreen)
{
    const CabCase& c = GetParam();
    qwVehicle* v = FacingPlusZ(c.kind);
    ASSERT_NE(v, nullptr);
    PhysicsBody* cab = v->GetCabBody();
    ASSERT_TRUE(cab && cab->GetRigidBody());
    if (c.turnedRound) {
        float round = 0.0f;
        for (int tries = 0; tries < 60 && std::fabs(round) < 170.0f; ++tries)
            round += Turned(*v, *cab, {kCabRightKey}, 15);
        ASSERT_GE(std::fabs(round), 170.0f) << "the cab did not come round";
        Run(30);
    }
    const float turned = Turned(*v, *cab, {c.key}, 60);
    EXPECT_GT(turned * float(c.turn), 5.0f) << "turned " << turned << " degrees, positive to the left";
}

INSTANTIATE_TEST_SUITE_P(Kinds, CabSenseTest,
                         ::testing::Values(CabCase{"ExcavatorLeft", "Excavator", false, kCabLeftKey, 1},
                                           CabCase{"ExcavatorRight", "Excavator", false, kCabRightKey, -1},
                                           CabCase{"CraneHookLeft", "CraneHook", false, kCabLeftKey, 1},
                                           CabCase{"CraneHookTurnedRoundLeft", "CraneHook", true, kCabLeftKey, 1},
                                           CabCase{"CraneWreckingBallLeft", "CraneWreckingBall", false, kCabLeftKey, 1},
                                           CabCase{"CowLeft", "Cow", false, kCabLeftKey, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vehicle_test

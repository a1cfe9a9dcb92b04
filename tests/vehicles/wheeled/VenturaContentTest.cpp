// The sedan on the generated demo content: the content generator writes its model, parameters and
// sounds into the test's working folder, and the sedan is made from them by name and driven
// through the default bindings, in-process and through the driving check.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/physics/vehicle/RaycastVehicle.h"
#include "tests/support/RunTool.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17, kA = 30, kBrake = 83;

float SpeedKmh(qwVehicle& v)
{
    return std::fabs(v.GetKitVehicle()->GetInfo().speed) * 3.6f;
}

class SedanContentTest : public MachineContentTest
{
protected:
    // The generated sedan at the origin, settled on its suspension; null when it has no kit vehicle.
    qwVehicle* Sedan()
    {
        MakeGround();
        vehicles.push_back(bftest::SpawnVehicle("Sedan", 0.0f, 0.0f, 0.0f, terrain.get()));
        qwVehicle* v = vehicles.back().Get();
        if (!v || !v->GetKitVehicle())
            return nullptr;
        Frames(30);
        return v;
    }
};

TEST_F(SedanContentTest, ItIsBuiltFromItsGeneratedFiles)
{
    qwVehicle* sedan = Sedan();
    ASSERT_NE(sedan, nullptr);
    qwVehicle& v = *sedan;
    EXPECT_EQ(v.GetKitVehicle()->GetWheelCount(), 4);
    EXPECT_EQ(v.GetWheelBodies().size(), 4u);
    EXPECT_EQ(v.GetType(), 5);
    if (audioOk) {
        EXPECT_TRUE(v.GetEngineSound().IsValid());
        EXPECT_TRUE(v.GetHornSound().IsValid());
    }
}

// The automatic hold waits for the springs to take the car's weight: it pins the car where the
// same car settles with no hold at all, not above it.
TEST_F(SedanContentTest, AnIdleSedanIsHeldWhereItRestsOnItsSprings)
{
    MakeGround();
    vehicles.push_back(bftest::SpawnVehicle("Sedan", 0.0f, 0.0f, 0.0f, terrain.get()));
    vehicles.push_back(bftest::SpawnVehicle("Sedan", 0.0f, 10.0f, 0.0f, terrain.get()));
    qwVehicle* held = vehicles[0].Get();
    qwVehicle* free = vehicles[1].Get();
    ASSERT_TRUE(held && free && held->GetKitVehicle() && free->GetKitVehicle());
    free->SetControlsEnabled(false);
    Frames(90);
    EXPECT_TRUE(held->IsHoldActive());
    EXPECT_FALSE(free->IsHoldActive());
    EXPECT_NEAR(bftest::ChassisPosition(*held).y, bftest::ChassisPosition(*free).y, 0.01f);
}

TEST_F(SedanContentTest, HoldingWDrivesItTenMetresAlongItsHeadingWithinTenSeconds)
{
    qwVehicle* sedan = Sedan();
    ASSERT_NE(sedan, nullptr);
    qwVehicle& v = *sedan;
    const qwVector3 start = bftest::ChassisPosition(v);
    const qwVector3 forward = bftest::Forward(v);
    Key(v, kW, true);
    Frames(300);
    EXPECT_GE(Dot(bftest::ChassisPosition(v) - start, forward), 10.0f);
}

TEST_F(SedanContentTest, HoldingAAtSpeedTurnsItLeftTwentyDegreesWithinThreeSeconds)
{
    qwVehicle* sedan = Sedan();
    ASSERT_NE(sedan, nullptr);
    qwVehicle& v = *sedan;
    Key(v, kW, true);
    Frames(90);
    ASSERT_GT(SpeedKmh(v), 5.0f);
    const float before = bftest::HeadingDegrees(v);
    Key(v, kA, true);
    Frames(90);
    EXPECT_GE(std::remainder(bftest::HeadingDegrees(v) - before, 360.0f), 20.0f);
}

TEST_F(SedanContentTest, TheBrakeKeyAfterFiveSecondsOfThrottleStopsItWithinSixSeconds)
{
    qwVehicle* sedan = Sedan();
    ASSERT_NE(sedan, nullptr);
    qwVehicle& v = *sedan;
    Key(v, kW, true);
    Frames(150);
    ASSERT_GT(SpeedKmh(v), 5.0f);
    Key(v, kW, false);
    Key(v, kBrake, true);
    int frames = 0;
    while (SpeedKmh(v) >= 0.5f && frames < 180) {
        Frames(1);
        ++frames;
    }
    EXPECT_LT(SpeedKmh(v), 0.5f);
}

TEST_F(SedanContentTest, TheDrivingCheckRunsItTenMetresInTenSeconds)
{
    const bftest::ToolRun run =
        bftest::RunTool("BF_DRIVE_CHECK", {"--kind", "Sedan", "--root", dir.Str(), "Throttle Up@0-10"});
    ASSERT_EQ(run.status, 0);
    const std::string& out = run.out;
    std::vector<std::string> lines;
    std::stringstream s(out);
    for (std::string line; std::getline(s, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 21u) << out;
    float time = 0, x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%f,%f,%f,%f", &time, &x, &y, &z), 4) << lines.back();
    EXPECT_FLOAT_EQ(time, 10.0f);
    EXPECT_GE(std::hypot(x, z), 10.0f);
}

} // namespace
} // namespace vehicle_test

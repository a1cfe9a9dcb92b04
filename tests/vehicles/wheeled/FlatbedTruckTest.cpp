// The flatbed made by name through the factory, on a test-built six-wheeled model at its own path:
// its record, sounds and controls against the default bindings, the reversing beep, and driving on
// the fixture's ground.

#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/vehicles/wheeled/TruckBeepCases.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "vehicles/wheeled/FlatbedTruck.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17;
const char* const kFlatbedModel = "Resources/FlatbedTruck/FlatbedTruck.qmf";

class FlatbedTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        RegisterVehicleKinds();
    }

    // Writes the six-wheeled model and, when asked, the five sound files at the flatbed's own
    // paths; spawns it at the origin and lets it settle.
    FlatbedTruck* Flatbed(bool withSounds = false)
    {
        MakeGround();
        bftest::ModelOptions model;
        model.wheels = 6;
        bftest::WriteVehicleModel(kFlatbedModel, model);
        if (withSounds) {
            std::filesystem::create_directories(dir.Path() / "Sounds");
            // The engine at its own rate, so its frequency shows which file it is.
            Tone("Sounds/dumptruck_loop.wav", 11025);
            for (const char* file :
                 {"Sounds/beep.wav", "Sounds/truck_brake.wav", "Sounds/air_brake.wav", "Sounds/truck_horn.wav"})
                Tone(file);
        }
        vehicles.push_back(bftest::SpawnVehicle("FlatbedTruck", 0.0f, 0.0f, 0.0f, terrain.get()));
        auto* v = dynamic_cast<FlatbedTruck*>(vehicles.back().Get());
        if (v)
            Frames(30);
        return v;
    }
};

TEST_F(FlatbedTest, TheFactoryMakesTheFlatbedWithItsRecordAndSixWheels)
{
    ASSERT_TRUE(qwVehicleFactory::GetInstance().IsRegistered("FlatbedTruck"));
    FlatbedTruck* v = Flatbed();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeName(), "FlatbedTruck");
    EXPECT_EQ(v->GetTypeId(), 16);
    EXPECT_EQ(&v->GetTypeRecord(), &FlatbedTruck::TypeRecord());
    EXPECT_EQ(v->GetType(), 1);
    EXPECT_EQ(v->GetParameterPath(), "Resources/FlatbedTruck/FlatbedTruck.hkv");
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 6);
    // The dump truck's cab, seen from the same seat.
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], "resources\\levels\\models\\dumptruck_interior.qmf");
}

TEST_F(FlatbedTest, ItsFiveSoundsAreItsOwnFilesAndTheEngineRuns)
{
    FlatbedTruck* v = Flatbed(true);
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (const auto* sound : {&v->GetEngineSound(), &v->GetBeepSound(), &v->GetBrakeEngageSound(),
                              &v->GetBrakeReleaseSound(), &v->GetHornSound()})
        EXPECT_TRUE(sound->IsValid());
    EXPECT_EQ(v->GetEngineBaseFrequency(), 11025u);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetEngineSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBeepSound()));
}

TEST_F(FlatbedTest, OutputsAreRegisteredInOrderAndWiredFromCommon)
{
    FlatbedTruck* v = Flatbed();
    ASSERT_NE(v, nullptr);
    ExpectCommonControlsOnly(*v);
}

class FlatbedBeepTest : public FlatbedTest, public ::testing::WithParamInterface<BeepCase>
{
};

TEST_P(FlatbedBeepTest, FollowsTheReverseThrottle)
{
    FlatbedTruck* v = Flatbed(true);
    ASSERT_NE(v, nullptr);
    ExpectBeeps(
        *v, GetParam(), [this](int n) { Frames(n); }, audioOk ? &Sounds() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatbedBeepTest, ::testing::ValuesIn(TruckBeepCases()), BeepCaseName);

TEST_F(FlatbedTest, HoldingWDrivesItTenMetresAlongItsHeadingWithinTenSeconds)
{
    FlatbedTruck* v = Flatbed();
    ASSERT_NE(v, nullptr);
    const qwVector3 start = bftest::ChassisPosition(*v);
    const qwVector3 forward = bftest::Forward(*v);
    Key(*v, kW, true);
    Frames(300);
    EXPECT_GE(Dot(bftest::ChassisPosition(*v) - start, forward), 10.0f);
}

} // namespace
} // namespace vehicle_test

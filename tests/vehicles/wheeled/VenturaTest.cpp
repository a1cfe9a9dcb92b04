// The sedan made by name through the factory, on a test-built model at its own path: its record,
// object type, sounds and controls against the default bindings, and driving on the fixture's
// ground.

#include <filesystem>

#include "tests/vehicles/base/VehicleTestFixture.h"
#include "vehicles/wheeled/Ventura.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17, kPark = 82;
const char* const kSedanModel = "Resources/Ventura/Ventura.qmf";

class SedanTest : public VehicleTest
{
protected:
    void SetUp() override
    {
        VehicleTest::SetUp();
        RegisterVehicleKinds();
    }

    // Writes the model and, when asked, the four sound files at the sedan's own paths; spawns it
    // at the origin and lets it settle.
    qwVehicle* Sedan(bool withSounds = false)
    {
        MakeGround();
        bftest::WriteVehicleModel(kSedanModel);
        if (withSounds) {
            std::filesystem::create_directories(dir.Path() / "Sounds");
            // The engine at its own rate, so its frequency shows which file it is.
            Tone("Sounds/sedan_loop.wav", 11025);
            for (const char* file :
                 {"Sounds/loader_park_brake.wav", "Sounds/excavator_park_release.wav", "Sounds/horn.wav"})
                Tone(file);
        }
        vehicles.push_back(bftest::SpawnVehicle("Sedan", 0.0f, 0.0f, 0.0f, terrain.get()));
        qwVehicle* v = vehicles.back().Get();
        if (v)
            Frames(30);
        return v;
    }
};

TEST_F(SedanTest, TheFactoryMakesTheSedanWithItsRecordAndObjectType)
{
    ASSERT_TRUE(qwVehicleFactory::GetInstance().IsRegistered("Sedan"));
    qwVehicle* v = Sedan();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(dynamic_cast<Ventura*>(v), nullptr);
    EXPECT_EQ(v->GetTypeName(), "Sedan");
    EXPECT_EQ(v->GetTypeId(), 14);
    EXPECT_EQ(&v->GetTypeRecord(), &Ventura::TypeRecord());
    // Its own object type, not the machines' 1.
    EXPECT_EQ(v->GetType(), 5);
    EXPECT_EQ(v->GetParameterPath(), "Resources/Ventura/Ventura.hkv");
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 4);
    // Its cab view has an interior round the driver's seat, as every machine's has.
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], "resources\\levels\\models\\ventura_interior.qmf");
}

TEST_F(SedanTest, ItsFourSoundsAreItsOwnFilesAndTheEngineRuns)
{
    qwVehicle* v = Sedan(true);
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (const auto* sound :
         {&v->GetEngineSound(), &v->GetBrakeEngageSound(), &v->GetBrakeReleaseSound(), &v->GetHornSound()})
        EXPECT_TRUE(sound->IsValid());
    EXPECT_EQ(v->GetEngineBaseFrequency(), 11025u);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetEngineSound()));
}

TEST_F(SedanTest, OutputsAreRegisteredInOrderAndWiredFromCommon)
{
    qwVehicle* v = Sedan();
    ASSERT_NE(v, nullptr);
    ExpectCommonControlsOnly(*v);
}

TEST_F(SedanTest, TheParkingBrakeKeyEngagesThenReleases)
{
    qwVehicle* v = Sedan();
    ASSERT_NE(v, nullptr);
    Key(*v, kPark, true);
    Key(*v, kPark, false);
    EXPECT_TRUE(v->IsParkingBrakeEngaged());
    Key(*v, kPark, true);
    Key(*v, kPark, false);
    EXPECT_FALSE(v->IsParkingBrakeEngaged());
}

TEST_F(SedanTest, HoldingWDrivesItTenMetresAlongItsHeadingWithinTenSeconds)
{
    qwVehicle* v = Sedan();
    ASSERT_NE(v, nullptr);
    const qwVector3 start = bftest::ChassisPosition(*v);
    const qwVector3 forward = bftest::Forward(*v);
    Key(*v, kW, true);
    Frames(300);
    EXPECT_GE(Dot(bftest::ChassisPosition(*v) - start, forward), 10.0f);
}

} // namespace
} // namespace vehicle_test

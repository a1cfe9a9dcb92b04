// The flatbed on the generated demo content: the content generator writes its model, parameters
// and sounds into the test's working folder, and the flatbed is made from them by name and driven
// through the default bindings.

#include "tests/vehicles/base/MachineContentFixture.h"
#include "vehicles/wheeled/FlatbedTruck.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

constexpr int kW = 17, kS = 31;

class FlatbedContentTest : public MachineContentTest
{
protected:
    // The generated flatbed at the origin, settled on its suspension; null when it has no kit
    // vehicle.
    FlatbedTruck* Flatbed()
    {
        MakeGround();
        vehicles.push_back(bftest::SpawnVehicle("FlatbedTruck", 0.0f, 0.0f, 0.0f, terrain.get()));
        auto* v = dynamic_cast<FlatbedTruck*>(vehicles.back().Get());
        if (!v || !v->GetKitVehicle())
            return nullptr;
        Frames(30);
        return v;
    }
};

TEST_F(FlatbedContentTest, ItIsBuiltFromItsGeneratedFilesAndBeepsWhileReversing)
{
    FlatbedTruck* v = Flatbed();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 6);
    EXPECT_EQ(v->GetWheelBodies().size(), 6u);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (const auto* sound : {&v->GetEngineSound(), &v->GetBeepSound(), &v->GetBrakeEngageSound(),
                              &v->GetBrakeReleaseSound(), &v->GetHornSound()})
        EXPECT_TRUE(sound->IsValid());
    Key(*v, kS, true);
    Frames(2);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetBeepSound()));
    Key(*v, kS, false);
    Frames(2);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBeepSound()));
}

TEST_F(FlatbedContentTest, HoldingWDrivesItTenMetresAlongItsHeadingWithinTenSeconds)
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

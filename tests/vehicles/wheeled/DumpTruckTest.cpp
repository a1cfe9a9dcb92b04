// The dump truck on the generated demo content: its record, sounds, controls and interior, the bed
// and tailgate driven through the default bindings, the scooper it sets up and calls, and a clean
// end.

#include <cmath>

#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "render/scene/qw3DObject.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tests/vehicles/wheeled/TruckBeepCases.h"
#include "vehicles/wheeled/DumpTruck.h"
#include "vehicles/wheeled/FlatbedTruck.h"

namespace vehicle_test {
namespace {

// Generated model path; RenamePart edits this file so the truck is built without the named hinge.
const char* const kModel = "Resources/DumpTruck/DumpTruck.qmf";

class DumpTruckTest : public MachineContentTest
{
protected:
    // Each test asserts the result is non-null before using it.
    DumpTruck* Truck() { return Machine<DumpTruck>("DumpTruck"); }

    // Raising the bed drives this hinge negative, so a tipped bed reads below zero degrees; the
    // held-bed test relies on that sign with its -2 degree check.
    float BedDegrees(DumpTruck& v) { return Hinge(v, "bed_hinge")->GetAngle() * kRadToDeg; }
};

TEST_F(DumpTruckTest, TheFactoryMakesItWithItsRecordSoundsAndInterior)
{
    ASSERT_TRUE(qwVehicleFactory::GetInstance().IsRegistered("DumpTruck"));
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeName(), "DumpTruck");
    EXPECT_EQ(v->GetTypeId(), 15);
    // The record is compared by address, so the truck must hand back the class's single static
    // record, not a copy.
    EXPECT_EQ(&v->GetTypeRecord(), &DumpTruck::TypeRecord());
    EXPECT_EQ(v->GetType(), 1);
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 6);
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], "resources\\levels\\models\\dumptruck_interior.qmf");
    // Every check above needs no audio device, so it runs before this skip.
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (const auto* sound :
         {&v->GetEngineSound(), &v->GetBeepSound(), &v->GetBrakeEngageSound(), &v->GetBrakeReleaseSound(),
          &v->GetHornSound(), &v->GetBedLoopSound(), &v->GetBedStopSound()})
        EXPECT_TRUE(sound->IsValid());
    EXPECT_TRUE(Sounds().IsPlaying(v->GetEngineSound()));
}

// Outputs must appear in registration order, while the wiring lists the truck's own section first
// and the Common section after it.
TEST_F(DumpTruckTest, OutputsAreRegisteredInOrderAndWiredFromItsSectionThenCommon)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    const ExpectedOutput outputs[] = {{"Parking Brake On/Off", qw::Output::SWITCH},
                                      {"Brake", qw::Output::ANALOG},
                                      {"Raise Bed", qw::Output::ANALOG},
                                      {"Lower Bed", qw::Output::ANALOG},
                                      {"Steer Left", qw::Output::ANALOG},
                                      {"Steer Right", qw::Output::ANALOG},
                                      {"Throttle Up", qw::Output::ANALOG},
                                      {"Throttle Down", qw::Output::ANALOG},
                                      {"Honk Horn", qw::Output::BUTTON}};
    const ExpectedWiring wirings[] = {
        {"DumpTruck", "Raise Bed"},         {"DumpTruck", "Lower Bed"}, {"Common", "Steer Left"},
        {"Common", "Steer Right"},          {"Common", "Throttle Up"},  {"Common", "Throttle Down"},
        {"Common", "Parking Brake On/Off"}, {"Common", "Brake"},        {"Common", "Honk Horn"}};
    ExpectControls(*v, outputs, wirings);
    EXPECT_EQ(Bindings().GetControl("DumpTruck", "Raise Bed").code, kNumpad9);
    EXPECT_EQ(Bindings().GetControl("DumpTruck", "Lower Bed").code, kNumpad3);
}

// Status reads -1 at the resting limit, 1 at the tipped limit and 0 when there is no bed hinge, as
// the last hinge test shows.
TEST_F(DumpTruckTest, RaiseBedTipsTheBedWithTheTailgateOpenAndLowerBedBringsItBack)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    HingeController* bed = Hinge(*v, "bed_hinge");
    HingeController* gate = Hinge(*v, "tailgate_hinge");
    ASSERT_NE(bed, nullptr);
    ASSERT_NE(gate, nullptr);
    // Resting on the frame, the bed stands at its upper limit.
    EXPECT_EQ(v->GetBedStatus(), -1);
    const float gateAtRest = gate->GetAngle();

    Key(*v, kNumpad9, true);
    // The raise key adds -100 to the bed total, and the hinge drive follows that total.
    EXPECT_EQ(v->GetBedTotal(), -100);
    EXPECT_EQ(bed->GetDrive(), -100);
    EXPECT_FLOAT_EQ(bed->GetBaseSpeed(), -0.5f);
    EXPECT_FLOAT_EQ(bed->GetGainFactor(), 8000.0f);
    EXPECT_FALSE(bed->IsLocked());
    EXPECT_FALSE(gate->IsLocked());
    // While the bed rises, the tailgate is unlocked and free of its limits so it can swing.
    EXPECT_FALSE(gate->GetStopAtLimits());
    EXPECT_EQ(gate->GetDrive(), -100);
    int frames = 0;
    // Capped at 300 frames, so a bed that never reaches its limit fails the expectation instead of
    // hanging the test.
    while (v->GetBedStatus() != 1 && frames < 300) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(v->GetBedStatus(), 1) << "bed at " << BedDegrees(*v) << " degrees";
    // The bed has already stopped; these frames give the tailgate time to swing before it is
    // measured.
    Frames(15);
    EXPECT_GT(std::fabs(gate->GetAngle() - gateAtRest) * kRadToDeg, 10.0f) << "the tailgate did not swing open";
    Key(*v, kNumpad9, false);
    EXPECT_EQ(bed->GetDrive(), 0);

    Key(*v, kNumpad3, true);
    EXPECT_EQ(bed->GetDrive(), 100);
    // Lowering uses a base speed of -0.25 against -0.5 for raising, with the same gain.
    EXPECT_FLOAT_EQ(bed->GetBaseSpeed(), -0.25f);
    EXPECT_FLOAT_EQ(bed->GetGainFactor(), 8000.0f);
    // The tailgate swings shut as the bed comes down.
    EXPECT_FALSE(gate->IsLocked());
    EXPECT_EQ(gate->GetDrive(), 100);
    frames = 0;
    while (v->GetBedStatus() != -1 && frames < 300) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(v->GetBedStatus(), -1) << "bed at " << BedDegrees(*v) << " degrees";
    Key(*v, kNumpad3, false);
    // After the raise and lower keys have both been pressed and released, their -100 and +100 have
    // both been taken back out, leaving 0.
    EXPECT_EQ(v->GetBedTotal(), 0);
    Frames(15);
    EXPECT_LT(std::fabs(gate->GetAngle() - gateAtRest) * kRadToDeg, 2.0f) << "the tailgate stayed open";
    // Once shut, the tailgate is locked again and stops at its limits.
    EXPECT_TRUE(gate->IsLocked());
    EXPECT_TRUE(gate->GetStopAtLimits());
}

TEST_F(DumpTruckTest, BothBedKeysHeldHoldTheBedStill)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    Key(*v, kNumpad9, true);
    Frames(20); // part way up
    Key(*v, kNumpad3, true);
    // The raise key's -100 and the lower key's +100 sum to 0, so the drive is zero.
    EXPECT_EQ(v->GetBedTotal(), 0);
    EXPECT_EQ(Hinge(*v, "bed_hinge")->GetDrive(), 0);
    // The sample is taken two frames after the drive went to zero, and then 90 more frames must
    // keep it within half a degree.
    Frames(2);
    const float held = BedDegrees(*v);
    EXPECT_LT(held, -2.0f) << "the bed did not rise first";
    Frames(90);
    EXPECT_NEAR(BedDegrees(*v), held, 0.5f);
}

// Runs each TruckBeepCases entry as its own test, named through BeepCaseName.
class DumpTruckBeepTest : public DumpTruckTest, public ::testing::WithParamInterface<BeepCase>
{
};

TEST_P(DumpTruckBeepTest, FollowsTheReverseThrottle)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    // The sound manager is passed only when audio works, and null otherwise.
    ExpectBeeps(
        *v, GetParam(), [this](int n) { Frames(n); }, audioOk ? &Sounds() : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DumpTruckBeepTest, ::testing::ValuesIn(TruckBeepCases()), BeepCaseName);

// With sounds off, the bed loop stays silent, but releasing a bed key still starts the stop sound.
TEST_F(DumpTruckTest, ReleasingABedKeyPlaysTheBedStopSoundEvenWithSoundsOff)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    v->SetSoundOn(false);
    Key(*v, kNumpad9, true);
    Frames(2);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBedLoopSound()));
    // Clears everything first, so the stop sound checked after the release can only have come from
    // the release.
    v->StopSounds();
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBedStopSound()));
    Key(*v, kNumpad9, false);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetBedStopSound()));

    // With sounds on, the loop starts on the key press, and StopSounds silences both the loop and
    // the stop sound.
    v->SetSoundOn(true);
    Key(*v, kNumpad3, true);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetBedLoopSound()));
    v->StopSounds();
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBedLoopSound()));
    EXPECT_FALSE(Sounds().IsPlaying(v->GetBedStopSound()));
}

TEST_F(DumpTruckTest, ResetControlsStopsTheBedAndKeepsTheBedTotal)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    Key(*v, kNumpad9, true);
    Frames(10);
    // Reset zeroes drive, base speed and gain on the hinge but leaves the -100 total in place.
    v->ResetControls();
    HingeController* bed = Hinge(*v, "bed_hinge");
    EXPECT_EQ(v->GetBedTotal(), -100);
    EXPECT_EQ(bed->GetDrive(), 0);
    EXPECT_FLOAT_EQ(bed->GetBaseSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(bed->GetGainFactor(), 0.0f);
    // The release that follows takes the held amount back out.
    Key(*v, kNumpad9, false);
    EXPECT_EQ(v->GetBedTotal(), 0);
}

TEST_F(DumpTruckTest, AModelWithoutATailgateHingeStillTipsItsBed)
{
    // Renaming the part hides it from the hinge lookup, so the truck is built with no tailgate
    // hinge.
    RenamePart(kModel, "tailgate_hinge");
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(Hinge(*v, "tailgate_hinge"), nullptr);
    Key(*v, kNumpad9, true);
    Frames(240);
    EXPECT_EQ(v->GetBedStatus(), 1);
    Key(*v, kNumpad9, false);
}

TEST_F(DumpTruckTest, AModelWithoutABedHingeIgnoresTheBedKeys)
{
    RenamePart(kModel, "bed_hinge");
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    Key(*v, kNumpad9, true);
    Frames(10);
    EXPECT_EQ(v->GetBedStatus(), 0);
    Key(*v, kNumpad9, false);
    // Reset is also called with no bed hinge, so the test passes only if that path completes.
    v->ResetControls();
}

TEST_F(DumpTruckTest, ItsScooperIsSetUpOnTheBedAndDumpsEveryFrameWithoutDigging)
{
    // The truck itself is its scooper; it is set up on the bed_sim part with scoop_zone as its
    // zone.
    DumpTruck* v = Machine<DumpTruck>("DumpTruck", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(DirtScooperOf(v), static_cast<IDirtScooper*>(v));
    ScooperSetup expected = ScooperOn(*v, "bed_sim", "scoop_zone");
    // The fields below come from the parameter file the content generator writes, not from
    // ScooperOn.
    expected.tipVector = {-1.0f, 0.0f, 0.0f}; // the generated parameter file's
    expected.capacity = 50.0f;
    expected.pourFactor = 30.0f;
    expected.tipThreshold = 45.0f;
    expected.settings = ScooperSettings{0.2f, 0.5f, 1.0f, 0.0f, 0.75f, 0.5f, 1.0f, true};
    expected.scoopPointCount = 0;
    expected.pusher = 0;
    expected.tipTestOff = true;
    EXPECT_EQ(v->GetScooperSetup(), expected);
    EXPECT_TRUE(v->IsWatchingZone());
    EXPECT_EQ(v->GetDumpPoints().size(), 2u);
    EXPECT_EQ(v->GetEdgePoints().size(), 8u);

    EXPECT_EQ(v->GetDumpCount(), 0);
    // One dump per frame: 1 after the first frame, then 1 + 4 = 5 after four more, with no digs at
    // all.
    Frames(1);
    EXPECT_EQ(v->GetDumpCount(), 1);
    Frames(4);
    EXPECT_EQ(v->GetDumpCount(), 5);
    EXPECT_EQ(v->GetDigCount(), 0);

    // The amount set on the truck reads back the same through the scooper interface.
    v->SetDirtAmount(20.0f);
    EXPECT_EQ(DirtScooperOf(v)->GetDirtAmount(), 20.0f);
}

TEST_F(DumpTruckTest, AParameterFileWithoutTheTipVectorGivesAZeroTip)
{
    const auto hkv = dir.Path() / "Resources/DumpTruck/DumpTruck.hkv";
    std::string text;
    {
        std::ifstream in(hkv);
        // Reads the whole file; the scope closes the stream before the file is rewritten.
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find("[Application]");
    ASSERT_NE(at, std::string::npos);
    // 13 is the length of "[Application]", so only the header's last letter changes and the
    // section is no longer found.
    text.replace(at, 13, "[Applicatio_]");
    // Truncating the file drops the old text before the edited copy is written.
    std::ofstream(hkv, std::ios::trunc) << text;
    DumpTruck* v = Machine<DumpTruck>("DumpTruck", 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetScooperSetup().tipVector, (qwVector3{0.0f, 0.0f, 0.0f}));
}

TEST_F(DumpTruckTest, TheFlatbedHasNoScooper)
{
    FlatbedTruck* v = Machine<FlatbedTruck>("FlatbedTruck", 0);
    ASSERT_NE(v, nullptr);
    // The flatbed has no scooper, so the lookup gives null.
    EXPECT_EQ(DirtScooperOf(v), nullptr);
}

TEST_F(DumpTruckTest, HoldingWDrivesItTenMetresWithinTenSeconds)
{
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    // DrivenWithW holds W for 300 frames and must report at least 10.0.
    EXPECT_GE(DrivenWithW(*v, 300), 10.0f);
}

TEST_F(DumpTruckTest, DestroyingItLeavesNoWatcherSoundOrActionBehind)
{
    // Taken before the truck exists; making it adds exactly one watcher.
    const Leftovers before = CountLeftovers();
    DumpTruck* v = Truck();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(CountLeftovers().watchers, before.watchers + 1);
    // The bed and throttle are left running so destruction has active hinges and sounds to clean
    // up.
    Key(*v, kNumpad9, true);
    Key(*v, kKeyS, true);
    Frames(5);
    // Clearing the list destroys the truck, after which every count must match the starting
    // snapshot.
    vehicles.clear();
    EXPECT_EQ(CountLeftovers(), before);
}

} // namespace
} // namespace vehicle_test

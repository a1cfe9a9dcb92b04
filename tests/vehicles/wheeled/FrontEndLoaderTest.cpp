// The two front-end loaders on the generated demo content: their records, sounds, controls and
// interior, folding to steer through the proxy steering, the arm and the tool, the scoop loader's
// scooper, models without their articulation, and a clean end.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "physics/PhantomHandler.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "platform/physics/vehicle/Steering.h"
#include "render/scene/qw3DObject.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "vehicles/wheeled/FrontEndLoaderFork.h"
#include "vehicles/wheeled/FrontEndLoaderScoop.h"
#include "world/terrain/TerrainGround.h"

namespace vehicle_test {
namespace {

// Key codes for numpad plus and numpad enter. They are pressed together with the fixture's
// kNumpad9 and kNumpad3 to drive the arm and tool hinges up and down.
constexpr int kNumpadPlus = 78, kNumpadEnter = 156;

// One loader variant for the parameterised suite: the factory name it is made by, its expected
// type id, its model path and the names of its two tool-tilt outputs.
struct LoaderKind
{
    const char* name;
    int typeId;
    const char* model;
    const char* tiltUp;
    const char* tiltDown;
};

// Lets googletest print the parameter by its kind name in failure messages.
void PrintTo(const LoaderKind& k, std::ostream* os)
{
    *os << k.name;
}

// The two kinds differ only in factory name, type id 17 or 18, model file and the wording of the
// tilt outputs; every other LoaderTest expectation is shared by both.
const LoaderKind kScoop{"FrontEndLoaderScoop", 17, "Resources/FrontEndLoader/FrontEndLoader.qmf", "Tilt Scoop Up",
                        "Tilt Scoop Down"};
const LoaderKind kFork{"FrontEndLoaderFork", 18, "Resources/FrontEndFork/FrontEndFork.qmf", "Tilt Fork Up",
                       "Tilt Fork Down"};

// Each test below runs once per LoaderKind, through the instantiation at the end of this block.
class LoaderTest : public MachineContentTest, public ::testing::WithParamInterface<LoaderKind>
{
protected:
    // settleFrames defaults to 30 physics frames; tests that only read records or controls pass 0.
    // Every caller asserts the result is non-null before using it.
    FrontEndLoader* Loader(int settleFrames = 30) { return Machine<FrontEndLoader>(GetParam().name, settleFrames); }
};

// Appends the kind's name to each generated test name, for example
// Kinds/LoaderTest.X/FrontEndLoaderFork.
std::string KindName(const ::testing::TestParamInfo<LoaderKind>& info)
{
    return info.param.name;
}

TEST_P(LoaderTest, TheFactoryMakesItWithItsRecordSoundsInteriorAndArticulation)
{
    // Checked first, so a missing factory entry fails here rather than showing up as a null
    // loader.
    ASSERT_TRUE(qwVehicleFactory::GetInstance().IsRegistered(GetParam().name));
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeName(), GetParam().name);
    EXPECT_EQ(v->GetTypeId(), GetParam().typeId);
    // Both loaders carry the machines' object type 1.
    EXPECT_EQ(v->GetType(), 1);
    EXPECT_EQ(v->GetModelFileName(), GetParam().model);
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 4);
    // Both kinds load this same interior, and exactly one interior is loaded.
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], "resources\\levels\\models\\frontendloader_interior.qmf");

    // The front wheels ride on the front frame, where the model placed them.
    EXPECT_EQ(v->GetFrontHinge(), Hinge(*v, "front_hinge"));
    // The steering test reads the proxy's angle, so the proxy has to exist.
    ASSERT_NE(v->GetProxySteering(), nullptr);
    // The dynamic_cast gives null if the kit vehicle uses some other suspension, and the assertion
    // then reports that.
    auto* suspension = dynamic_cast<kit::ExternalBodySuspension*>(v->GetKitVehicle()->GetSuspension());
    ASSERT_NE(suspension, nullptr);
    // The external body is the rigid body of the front frame part, front_sim.
    EXPECT_EQ(suspension->GetExternalBody(), v->FindBody("front_sim")->GetRigidBody());
    ASSERT_EQ(suspension->GetExternalPoints().size(), 2u);
    // The generated front frame is centred at x 1.2, the front wheels at x 1.6, y +-1.05 (wheel 1 left).
    const qwVector3 p0 = suspension->GetExternalPoints()[0], p1 = suspension->GetExternalPoints()[1];
    // The two points mirror each other across the centre line, with equal and opposite y and the
    // same x. Their expected y of about ±1.05 clears the 0.5 floor easily.
    EXPECT_NEAR(p0.y, -p1.y, 1e-4f);
    EXPECT_GT(std::fabs(p0.y), 0.5f);
    EXPECT_NEAR(p0.x, p1.x, 1e-4f);

    // The sound checks come last, so a machine without an audio device skips only them; the
    // structural checks above have already run.
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    // The six sounds include the arm and tool motion sounds on top of the four every vehicle has.
    for (const auto* sound : {&v->GetEngineSound(), &v->GetBrakeEngageSound(), &v->GetBrakeReleaseSound(),
                              &v->GetHornSound(), &v->GetArmSound(), &v->GetToolSound()})
        EXPECT_TRUE(sound->IsValid());
    // The engine loop is already playing after the 30 settle frames.
    EXPECT_TRUE(Sounds().IsPlaying(v->GetEngineSound()));
}

TEST_P(LoaderTest, OutputsAreRegisteredInOrderAndWiredFromCommonThenItsSection)
{
    // No frames are stepped, because only registrations and wirings are read.
    FrontEndLoader* v = Loader(0);
    ASSERT_NE(v, nullptr);
    const char* section = GetParam().name;
    // The order in which outputs are registered: the parking brake as a switch, the horn as a
    // button and the other nine as analog.
    const ExpectedOutput outputs[] = {{"Parking Brake On/Off", qw::Output::SWITCH},
                                      {"Brake", qw::Output::ANALOG},
                                      {"Steer Left", qw::Output::ANALOG},
                                      {"Steer Right", qw::Output::ANALOG},
                                      {"Throttle Up", qw::Output::ANALOG},
                                      {"Throttle Down", qw::Output::ANALOG},
                                      {GetParam().tiltUp, qw::Output::ANALOG},
                                      {GetParam().tiltDown, qw::Output::ANALOG},
                                      {"Raise Arm", qw::Output::ANALOG},
                                      {"Lower Arm", qw::Output::ANALOG},
                                      {"Honk Horn", qw::Output::BUTTON}};
    // The seven bindings from the Common section come ahead of the four from the section named
    // after the kind.
    const ExpectedWiring wirings[] = {{"Common", "Steer Left"},
                                      {"Common", "Steer Right"},
                                      {"Common", "Throttle Up"},
                                      {"Common", "Throttle Down"},
                                      {"Common", "Parking Brake On/Off"},
                                      {"Common", "Brake"},
                                      {"Common", "Honk Horn"},
                                      {section, GetParam().tiltUp},
                                      {section, GetParam().tiltDown},
                                      {section, "Raise Arm"},
                                      {section, "Lower Arm"}};
    ExpectControls(*v, outputs, wirings);
}

TEST_P(LoaderTest, SteerLeftFoldsTheFrontHingeAndTheWheelsFollowThroughTheProxy)
{
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    HingeController* front = v->GetFrontHinge();
    ASSERT_NE(front, nullptr);
    // Steering goes through the front hinge: the proxy's angle tracks the hinge, and the driver
    // input's steering stays at zero.
    const auto expectProxy = [&] {
        EXPECT_FLOAT_EQ(v->GetProxySteering()->GetAngle(), front->GetAngle());
        EXPECT_EQ(v->GetDriverInput()->steering, 0.0f);
    };
    // Holding A sets the hinge drive to 100, with base speed -0.5 and gain 2000.
    Key(*v, kKeyA, true);
    EXPECT_EQ(front->GetDrive(), 100);
    EXPECT_FLOAT_EQ(front->GetBaseSpeed(), -0.5f);
    EXPECT_FLOAT_EQ(front->GetGainFactor(), 2000.0f);
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        // The proxy takes the fold as it stood before the frame's step.
        const float before = front->GetAngle();
        // Calling Update with zero time leaves the proxy at the angle read just before the call,
        // and the raycast steering input still reads zero.
        v->Update(0.0f);
        EXPECT_FLOAT_EQ(v->GetProxySteering()->GetAngle(), before);
        EXPECT_EQ(v->GetDriverInput()->steering, 0.0f);
    }
    // Folded to the left as the world is drawn: the hinge points down, so its angle grows that way.
    const float folded = front->GetAngle();
    // After 30 frames the fold has to exceed 5 degrees once converted from radians.
    EXPECT_GT(folded * kRadToDeg, 5.0f);

    Key(*v, kKeyA, false);
    // Releasing A zeroes the drive. The hinge gets two frames to stop, and then has to stay within
    // 0.5 degree over the next 30.
    EXPECT_EQ(front->GetDrive(), 0);
    Frames(2);
    const float held = front->GetAngle();
    Frames(30);
    EXPECT_NEAR(front->GetAngle() * kRadToDeg, held * kRadToDeg, 0.5f);
    expectProxy();

    // Two inputs on one side add up, unclamped.
    v->Steer(true, 100);
    v->Steer(true, 100);
    EXPECT_EQ(v->GetSteeringTotal(), 200);
    EXPECT_EQ(front->GetDrive(), 200);
    // ResetControls clears both the summed steering and the hinge drive.
    v->ResetControls();
    EXPECT_EQ(front->GetDrive(), 0);
    EXPECT_EQ(v->GetSteeringTotal(), 0);
}

TEST_P(LoaderTest, DrivingWithSteerLeftTurnsTheHeadingThirtyDegreesWithinSixSeconds)
{
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    const float start = bftest::HeadingDegrees(*v);
    Key(*v, kKeyW, true);
    Key(*v, kKeyA, true);
    float turned = 0.0f;
    // The loop ends early once the turn reaches 30 degrees; 180 frames are the six seconds in the
    // test name.
    for (int i = 0; i < 180 && turned < 30.0f; ++i) {
        Frames(1);
        // remainder wraps the change into [-180, 180], so a heading going from 350 to 2 reads as 2
        // - 350 = -348, which wraps to +12.
        turned = std::remainder(bftest::HeadingDegrees(*v) - start, 360.0f);
    }
    EXPECT_GE(turned, 30.0f);
}

TEST_P(LoaderTest, HoldingWDrivesItTenMetresWithinTenSeconds)
{
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    // 300 frames are the ten seconds in the test name.
    EXPECT_GE(DrivenWithW(*v, 300), 10.0f);
}

TEST_P(LoaderTest, TheArmAndToolKeysDriveTheirHingesWithTheirSounds)
{
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    // Both kinds name their arm and tool hinges after the scoop, the fork loader included.
    HingeController* arm = Hinge(*v, "scoop_arm_hinge");
    HingeController* tool = Hinge(*v, "scoop_hinge");
    ASSERT_NE(arm, nullptr);
    ASSERT_NE(tool, nullptr);
    // Holding both raise keys drives each hinge at 100. The arm gets base speed -0.25 and gain
    // 8000, the tool -0.75 and 2000.
    Key(*v, kNumpad9, true);
    Key(*v, kNumpadPlus, true);
    EXPECT_EQ(arm->GetDrive(), 100);
    EXPECT_FLOAT_EQ(arm->GetBaseSpeed(), -0.25f);
    EXPECT_FLOAT_EQ(arm->GetGainFactor(), 8000.0f);
    EXPECT_EQ(tool->GetDrive(), 100);
    EXPECT_FLOAT_EQ(tool->GetBaseSpeed(), -0.75f);
    EXPECT_FLOAT_EQ(tool->GetGainFactor(), 2000.0f);
    if (audioOk) {
        EXPECT_TRUE(Sounds().IsPlaying(v->GetArmSound()));
        EXPECT_TRUE(Sounds().IsPlaying(v->GetToolSound()));
    }
    // The scoop's arm lifts furthest, for about five and a half seconds.
    Frames(210);
    // After 210 frames both of the fixture's hinge status helpers read 1.
    EXPECT_EQ(HingeArmStatus(arm), 1);
    EXPECT_EQ(HingeRangeStatus(tool), 1);
    // The scoop loader answers the scripts' status queries; the fork loader keeps the base's 0.
    const bool scoop = dynamic_cast<FrontEndLoaderScoop*>(v) != nullptr;
    EXPECT_EQ(v->GetArmStatus(), scoop ? 1 : 0);
    EXPECT_EQ(v->GetScoopStatus(), scoop ? 1 : 0);

    // Releasing both keys zeroes both drives and silences both motion sounds.
    Key(*v, kNumpad9, false);
    Key(*v, kNumpadPlus, false);
    EXPECT_EQ(arm->GetDrive(), 0);
    EXPECT_EQ(tool->GetDrive(), 0);
    if (audioOk) {
        EXPECT_FALSE(Sounds().IsPlaying(v->GetArmSound()));
        EXPECT_FALSE(Sounds().IsPlaying(v->GetToolSound()));
    }

    // Lowered, the tool meets the ground before either hinge's lower limit (the fork's arm comes
    // down onto its stop where it was built, which reads as not lowered past it).
    const float armRaised = arm->GetAngle(), toolRaised = tool->GetAngle();
    Key(*v, kNumpad3, true);
    Key(*v, kNumpadEnter, true);
    // The lowering keys give a drive of -100 on each hinge.
    EXPECT_EQ(arm->GetDrive(), -100);
    EXPECT_EQ(tool->GetDrive(), -100);
    Frames(150);
    // Over 150 frames each hinge has to drop by more than 0.5 rad.
    EXPECT_LT(arm->GetAngle(), armRaised - 0.5f);
    EXPECT_LT(tool->GetAngle(), toolRaised - 0.5f);
    EXPECT_EQ(HingeArmStatus(arm), 0);
    if (audioOk) {
        // StopSounds is checked on its own for leaving both motion sounds silent.
        v->StopSounds();
        EXPECT_FALSE(Sounds().IsPlaying(v->GetArmSound()));
        EXPECT_FALSE(Sounds().IsPlaying(v->GetToolSound()));
    }
    v->ResetControls();
    EXPECT_EQ(arm->GetDrive(), 0);
    EXPECT_EQ(tool->GetDrive(), 0);
}

TEST_P(LoaderTest, TheScriptsRaiseArmMovesOnlyTheScoopLoadersArm)
{
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    HingeController* arm = Hinge(*v, "scoop_arm_hinge");
    HingeController* tool = Hinge(*v, "scoop_hinge");
    const float armAtRest = arm->GetAngle(), toolAtRest = tool->GetAngle();
    const bool scoop = dynamic_cast<FrontEndLoaderScoop*>(v) != nullptr;
    // RaiseArm and TiltScoop return true only for the scoop loader. On the fork they return false
    // and, as the else branch checks, move neither hinge.
    EXPECT_EQ(v->RaiseArm(true, 100), scoop);
    EXPECT_EQ(v->TiltScoop(true, 100), scoop);
    Frames(60);
    if (scoop) {
        EXPECT_EQ(arm->GetDrive(), 100);
        // A positive drive increases both angles, by more than 0.2 rad within 60 frames.
        EXPECT_GT(arm->GetAngle() - armAtRest, 0.2f);
        EXPECT_GT(tool->GetAngle() - toolAtRest, 0.2f);
    } else {
        EXPECT_EQ(arm->GetDrive(), 0);
        EXPECT_NEAR(arm->GetAngle(), armAtRest, 0.01f);
        EXPECT_NEAR(tool->GetAngle(), toolAtRest, 0.01f);
    }
}

TEST_P(LoaderTest, DestroyingItLeavesNoWatcherSoundOrActionBehind)
{
    // The counts are taken before the loader exists, so the final comparison covers only what it
    // added.
    const Leftovers before = CountLeftovers();
    FrontEndLoader* v = Loader();
    ASSERT_NE(v, nullptr);
    const bool scoop = dynamic_cast<FrontEndLoaderScoop*>(v) != nullptr;
    // While alive, the scoop loader adds exactly one watcher and the fork loader adds none.
    EXPECT_EQ(CountLeftovers().watchers, before.watchers + (scoop ? 1 : 0));
    // The arm and steer keys are held through five frames, so sounds and hinge drives are running
    // when the loader is destroyed.
    Key(*v, kNumpad9, true);
    Key(*v, kKeyA, true);
    Frames(5);
    // Clearing the fixture's vehicle list destroys the loader. After that, every count, watchers
    // included, has to be back at its starting value.
    vehicles.clear();
    EXPECT_EQ(CountLeftovers(), before);
}

// Runs every LoaderTest case once for kScoop and once for kFork.
INSTANTIATE_TEST_SUITE_P(Kinds, LoaderTest, ::testing::Values(kScoop, kFork), KindName);

// ---- The scoop loader's scooper ----

class ScoopLoaderTest : public MachineContentTest
{
};

TEST_F(ScoopLoaderTest, ItsScooperIsSetUpOnTheBucketAndDumpsThenDigsEveryFrame)
{
    // With zero settle frames the dump and dig counts start at zero, which is why they equal the
    // frame number in the loop.
    auto* v = Machine<FrontEndLoaderScoop>("FrontEndLoaderScoop", 0);
    ASSERT_NE(v, nullptr);
    // DirtScooperOf hands back the loader itself through the IDirtScooper interface.
    EXPECT_EQ(DirtScooperOf(v), static_cast<IDirtScooper*>(v));
    // ScooperOn builds the setup expected from the scoop part and its Scoop_Zone. The lines after
    // it fill in the values that come from the parameter file and the defaults.
    ScooperSetup expected = ScooperOn(*v, "scoop", "Scoop_Zone");
    expected.tipVector = {1.0f, 0.0f, 0.0f}; // the generated parameter file's
    expected.capacity = 50.0f;
    expected.pourFactor = 30.0f;
    expected.tipThreshold = 0.0f;
    expected.settings = ScooperSettings{};
    // 13 scoop points, matching the size checked below.
    expected.scoopPointCount = 13;
    expected.pusher = 0;
    expected.tipTestOff = true;
    EXPECT_EQ(v->GetScooperSetup(), expected);
    EXPECT_TRUE(v->IsWatchingZone());
    EXPECT_EQ(v->GetScoopPoints().size(), 13u);

    // Each frame runs exactly one dump and one dig, with the dump first, as the order values show.
    for (int frame = 1; frame <= 5; ++frame) {
        Frames(1);
        EXPECT_EQ(v->GetDumpCount(), frame);
        EXPECT_EQ(v->GetDigCount(), frame);
        EXPECT_LT(v->GetLastDumpOrder(), v->GetLastDigOrder());
    }
}

// Tipped down at any height of the arm, the bucket stops 0.8 rad below level, where it reports
// itself fully down; the arm coming down with it tipped tilts it back rather than past that.
TEST_F(ScoopLoaderTest, ItsBucketTipsNoFurtherThanItsLimitBelowLevelAtAnyHeightOfTheArm)
{
    // Thirty settle frames, so the arm starts from rest.
    auto* v = Machine<FrontEndLoaderScoop>("FrontEndLoaderScoop", 30);
    ASSERT_NE(v, nullptr);
    HingeController* arm = Hinge(*v, "scoop_arm_hinge");
    // This is the world y of a unit tip vector pitched 0.8 rad below horizontal, about -0.717.
    const float limit = -std::sin(0.8f);
    // At the top, then where the first lowering left the arm.
    for (const int lift : {210, 0}) {
        SCOPED_TRACE(lift);
        // A true call starts the arm drive, and the matching false call with the same amount ends
        // it.
        v->RaiseArm(true, 100);
        Frames(lift);
        v->RaiseArm(false, 100);
        const float raised = arm->GetAngle();
        EXPECT_GT(raised, 0.5f);
        // A negative amount tips the bucket down; after 120 frames the status reads -1, fully
        // down.
        v->TiltScoop(true, -100);
        Frames(120);
        EXPECT_EQ(v->GetScoopStatus(), -1);
        EXPECT_NEAR(v->GetWorldTipVector().y, limit, 0.05f);
        // Still held down: the limit keeps it there.
        Frames(30);
        EXPECT_NEAR(v->GetWorldTipVector().y, limit, 0.05f);
        v->TiltScoop(false, -100);

        // The arm is lowered for 60 frames with the bucket tipped. The lowest tip y seen has to
        // stay within 0.08 of the limit.
        v->RaiseArm(true, -100);
        float lowest = 1.0f;
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            lowest = std::min(lowest, v->GetWorldTipVector().y);
        }
        v->RaiseArm(false, -100);
        EXPECT_LT(arm->GetAngle(), raised - 0.2f);
        EXPECT_GT(lowest, limit - 0.08f);
        // Fifteen frames after the arm stops, the bucket is back near the limit.
        Frames(15);
        EXPECT_NEAR(v->GetWorldTipVector().y, limit, 0.08f);
        // Back up for the next round.
        v->TiltScoop(true, 100);
        Frames(90);
        v->TiltScoop(false, 100);
    }
}

TEST_F(ScoopLoaderTest, TheForkLoaderHasNoScooper)
{
    auto* v = Machine<FrontEndLoaderFork>("FrontEndLoaderFork", 0);
    ASSERT_NE(v, nullptr);
    // The fork loader gives null for the scooper interface.
    EXPECT_EQ(DirtScooperOf(v), nullptr);
}

// ---- The fork loader on the move ----

class ForkLoaderTest : public MachineContentTest
{
};

// As it is made, on a flat height field of the jobsites' grip, as the jobsites' ground is: from a
// standstill to 20 km/h in under 1.6 s with full throttle, its forks clear of the ground, so that
// its nose neither dips nor rears by more than 3 degrees on the way nor over the next two seconds.
TEST_F(ForkLoaderTest, ReachesTwentyKmHFromRestWithItsForksClearOfTheGround)
{
    // The fixture's ground is replaced by a flat height field at height 0 before the loader is
    // made, so it spawns onto that field.
    terrain = std::make_unique<bftest::TerrainFixture>(0.0f, bftest::TerrainFixture::Kind::HeightField);
    services.terrain = terrain.get();
    // The field gets the terrain module's ground friction.
    terrain->Object()->GetFirstBody()->GetRigidBody()->SetFriction(terrain::kGroundFriction);
    auto* v = Machine<FrontEndLoaderFork>("FrontEndLoaderFork");
    ASSERT_NE(v, nullptr);
    kit::RigidBody* chassis = v->FindBody("body_sim")->GetRigidBody();
    Key(*v, kKeyW, true);
    float reached = -1.0f, mostPitch = 0.0f;
    // 108 frames span the 1.6 s target and the two seconds after it.
    for (int frame = 1; frame <= 108; ++frame) {
        Frames(1);
        const qwVector3 forward = bftest::Forward(*v);
        // The pitch is asin of the forward vector's y, clamped so rounding just past ±1 stays
        // inside asin's domain; 57.29578 converts radians to degrees. For example, y 0.05 gives
        // about 2.87 degrees.
        mostPitch = std::max(mostPitch, std::fabs(std::asin(std::clamp(forward.y, -1.0f, 1.0f))) * 57.29578f);
        // Forward speed is the chassis velocity projected on its heading, compared with 20 km/h as
        // 5.56 m/s. Only the first frame that crosses it is recorded.
        if (reached < 0.0f && Dot(chassis->GetLinearVelocity(), forward) >= 20.0f / 3.6f)
            reached = float(frame) * kFrameTime;
    }
    Key(*v, kKeyW, false);
    // reached stays at -1 if the speed was never hit.
    EXPECT_GT(reached, 0.0f) << "it never reached 20 km/h";
    EXPECT_LT(reached, 1.6f);
    EXPECT_LT(mostPitch, 3.0f);
    // Prints the measured time and pitch to the test log.
    std::printf("fork loader: 20 km/h after %.2f s, most pitch %.1f degrees\n", reached, mostPitch);
}

// ---- Models without their articulation ----

struct MissingPart
{
    // Points at kScoop or kFork.
    const LoaderKind* kind;
    // The model part that is renamed away.
    const char* name;
};

// Prints, for example, "FrontEndLoaderFork without wheel1_sim".
void PrintTo(const MissingPart& m, std::ostream* os)
{
    *os << m.kind->name << " without " << m.name;
}

class UnarticulatedLoaderTest : public MachineContentTest, public ::testing::WithParamInterface<MissingPart>
{
};

TEST_P(UnarticulatedLoaderTest, IsMadeWithoutTheFoldAndRunsEveryCommand)
{
    // The model is altered before the loader is made, so the loader is built without a part under
    // that name.
    RenamePart(GetParam().kind->model, GetParam().name);
    FrontEndLoader* v = Machine<FrontEndLoader>(GetParam().kind->name, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetFrontHinge(), nullptr);
    // This applies only if the suspension is the external-body kind. The conditional avoids
    // calling through a null kit vehicle.
    if (auto* suspension = dynamic_cast<kit::ExternalBodySuspension*>(
            v->GetKitVehicle() ? v->GetKitVehicle()->GetSuspension() : nullptr)) {
        EXPECT_EQ(suspension->GetExternalBody(), nullptr);
        EXPECT_TRUE(suspension->GetExternalPoints().empty());
    }
    // Every bound key held for a while, then released, then every script slot.
    for (const auto& wiring : v->GetWirings())
        Key(*v, wiring->GetInput().code, true);
    Frames(30);
    for (const auto& wiring : v->GetWirings())
        Key(*v, wiring->GetInput().code, false);
    v->RaiseArm(true, 100);
    v->TiltScoop(true, -100);
    // The status results are ignored; only the calls are exercised.
    v->GetArmStatus();
    v->GetScoopStatus();
    v->Steer(true, 100);
    v->StopSounds();
    v->ResetControls();
    Frames(30);
}

// Three parts for each kind: the front frame body, a wheel body and the front hinge.
const MissingPart kMissingParts[] = {
    {&kScoop, "front_sim"}, {&kScoop, "wheel1_sim"}, {&kScoop, "front_hinge"},
    {&kFork, "front_sim"},  {&kFork, "wheel1_sim"},  {&kFork, "front_hinge"},
};

// Names join the kind and the part, for example FrontEndLoaderScoop_front_hinge.
INSTANTIATE_TEST_SUITE_P(Parts, UnarticulatedLoaderTest, ::testing::ValuesIn(kMissingParts),
                         [](const ::testing::TestParamInfo<MissingPart>& info) {
                             return std::string(info.param.kind->name) + "_" + info.param.name;
                         });

} // namespace
} // namespace vehicle_test

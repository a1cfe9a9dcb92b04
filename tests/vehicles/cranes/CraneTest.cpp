// The three cranes on the generated demo content: made by name with their records and controls,
// driven on the fixture's ground, the boom, the winch, the arm motor, the cab and the outriggers,
// models lacking a part, the cable tube, the damped wrecking ball, the novelty crane's sounds and
// what becomes of the cable when the crane goes.

#include <cmath>
#include <cstring>
#include <ostream>

#include "render/math/WorldFrame.h"
#include "physics/CollisionHandler.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/audio/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "tests/vehicles/cranes/CraneTestFixture.h"
#include "vehicles/cranes/CraneHook.h"
#include "vehicles/cranes/CraneWreckingBall.h"

namespace vehicle_test {
namespace {

// ---- Records and controls ----

struct KindCase
{
    // The name handed to Make and to the factory, and the one GetTypeName must report back;
    // PrintTo and the suite's naming lambda also use it as the case's name, so the three must stay
    // distinct.
    const char* name;    // the factory's
    // The bindings section the crane's own controls are read from; for the cow it differs from the
    // factory name, and the wiring test compares each wiring against Bindings().GetControl under
    // this section.
    const char* section; // the bindings'
    // What GetTypeId must return; IsKind also picks, from this id, the class the made crane has to
    // cast to.
    int typeId;
    // True only for the hook crane, whose outputs and wirings both end with one extra "Disengage
    // Hook".
    bool hook;
};

// Lets gtest print a case by its factory name rather than as raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each CraneKindTest runs once per row, in this order.
const KindCase kKinds[] = {
    {"CraneWreckingBall", "CraneWreckingBall", 11, false},
    {"Cow", "CraneSpecialCow", 12, false},
    {"CraneHook", "CraneHook", 13, true},
};

// Binds the crane fixture to a KindCase parameter; it adds nothing of its own.
class CraneKindTest : public CraneTest, public ::testing::WithParamInterface<KindCase>
{
};

// Checks the made vehicle's dynamic class by the case's id: 11 must cast to CraneWreckingBall, 12
// to CraneSpecialCow, and every other id falls through to CraneHook.
bool IsKind(const KindCase& c, qwVehicle* v)
{
    if (c.typeId == 11)
        return dynamic_cast<CraneWreckingBall*>(v);
    if (c.typeId == 12)
        return dynamic_cast<CraneSpecialCow*>(v);
    // Reached for 13 and for any id not named above.
    return dynamic_cast<CraneHook*>(v);
}

// A crane of each kind is made by name, reports its record, has four wheels, hands the level
// exactly one object and loads one interior.
TEST_P(CraneKindTest, IsMadeByNameWithItsRecordCableAndInterior)
{
    const KindCase& c = GetParam();
    // Made at the fixture's default place; Make returns null when the factory does not know the
    // name.
    Crane* v = Make(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(IsKind(c, v));
    EXPECT_EQ(v->GetTypeName(), c.name);
    EXPECT_EQ(v->GetTypeId(), c.typeId);
    EXPECT_EQ(v->GetTypeRecord().GetParent(), nullptr);
    EXPECT_EQ(v->GetType(), 1);
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 4);
    // services records each object the crane adds, in order; the cable must be the only one, and
    // it goes into the scene.
    ASSERT_EQ(services.added.size(), 1u);
    EXPECT_EQ(services.added[0].object, v->GetCable());
    EXPECT_TRUE(services.added[0].intoScene);
    // One interior load per crane, by this exact path with its backslashes.
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], "resources\\levels\\models\\crane_interior.qmf");
    // The cab carries the camera.
    EXPECT_EQ(v->GetCabBody(), v->FindBody("crane_cab"));
    // The sound handles are checked only with an audio device; without one the test does not ask
    // them to be valid.
    if (audioOk) {
        for (const auto* sound : {&v->GetEngineSound(), &v->GetBrakeEngageSound(), &v->GetBrakeReleaseSound(),
                                  &v->GetHornSound(), &v->GetCabSound(), &v->GetArmExtendSound(), &v->GetArmSound(),
                                  &v->GetOutriggerSound(), &v->GetOutriggerStopSound(), &v->GetCableSound()})
            EXPECT_TRUE(sound->IsValid());
    }
}

// The outputs must come in a fixed order with fixed flags, and the wirings must take the driving
// controls from Common before the crane's own from its kind's section.
TEST_P(CraneKindTest, OutputsAreInTheirOrderAndWiredFromCommonThenTheKindsSection)
{
    const KindCase& c = GetParam();
    Crane* v = Make(c.name);
    ASSERT_NE(v, nullptr);
    // The sixteen outputs every kind has, in the order GetOutputs must list them.
    std::vector<std::string> outputs = {"Brake",           "Steer Left",      "Steer Right", "Throttle Up",
                                        "Throttle Down",   "Extend Arm",      "Retract Arm", "Raise Arm",
                                        "Lower Arm",       "Cab Left",        "Cab Right",   "Honk Horn",
                                        "Raise Outrigger", "Lower Outrigger", "Raise Cable", "Lower Cable"};
    // The hook crane's seventeenth output comes last.
    if (c.hook)
        outputs.push_back("Disengage Hook");
    // The size is asserted first so the indexed loop below stays in range.
    ASSERT_EQ(v->GetOutputs().size(), outputs.size());
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(v->GetOutputs()[i]->GetName(), outputs[i]) << i;
        // Honk Horn is the only button; every other output is analog.
        EXPECT_EQ(v->GetOutputs()[i]->GetFlags(), outputs[i] == "Honk Horn" ? qw::Output::BUTTON : qw::Output::ANALOG);
    }
    // A crane has no output of this name.
    EXPECT_EQ(v->FindOutput("Parking Brake On/Off"), nullptr);

    // Pairs of section and output name, in the order the crane's wirings must follow.
    std::vector<std::pair<std::string, std::string>> wired;
    // The four driving controls, the brake and the horn come from Common, in this order, before
    // anything of the crane's own.
    for (const char* name : {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Brake", "Honk Horn"})
        wired.push_back({"Common", name});
    // The ten crane controls come from the kind's own section, so a cow must wire from
    // CraneSpecialCow and not from "Cow".
    for (const char* name : {"Extend Arm", "Retract Arm", "Raise Arm", "Lower Arm", "Cab Left", "Cab Right",
                             "Raise Outrigger", "Lower Outrigger", "Raise Cable", "Lower Cable"})
        wired.push_back({c.section, name});
    if (c.hook)
        wired.push_back({c.section, "Disengage Hook"});
    // Equal size first, so the loop can index both lists; each wiring's input must be the control
    // bound under its section and name.
    ASSERT_EQ(v->GetWirings().size(), wired.size());
    for (size_t i = 0; i < wired.size(); ++i) {
        const qw::Wiring& wiring = *v->GetWirings()[i];
        EXPECT_EQ(wiring.GetOutput().GetName(), wired[i].second) << i;
        EXPECT_EQ(wiring.GetInput(), Bindings().GetControl(wired[i].first, wired[i].second)) << wired[i].second;
    }
}

// Holding W for 300 frames must carry the crane at least ten metres along its starting forward,
// and A for 90 more must turn it at least fifteen degrees to the left.
TEST_P(CraneKindTest, HoldingWDrivesItTenMetresAndSteerLeftTurnsItLeft)
{
    Crane* v = Make(GetParam().name);
    ASSERT_NE(v, nullptr);
    const qwVector3 start = bftest::ChassisPosition(*v);
    const qwVector3 forward = bftest::Forward(*v);
    Key(*v, kW, true);
    Run(300);
    // Only the distance along the starting forward counts, so drift to the side adds nothing.
    EXPECT_GE(Dot(bftest::ChassisPosition(*v) - start, forward), 10.0f);
    const float before = bftest::HeadingDegrees(*v);
    Key(*v, kA, true);
    Run(90);
    // std::remainder folds the change into -180..180, so a heading that wraps from 179 to -179
    // counts as +2 and not -358.
    EXPECT_GE(std::remainder(bftest::HeadingDegrees(*v) - before, 360.0f), 15.0f);
}

// Cases are named after the factory name, as given in kKinds.
INSTANTIATE_TEST_SUITE_P(Kinds, CraneKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The default key for Extend Arm acts at once, with no frame run, and the hook's last wiring is
// the disengage key.
TEST_F(CraneTest, TheDefaultNumpadKeysExtendTheBoomAndDisengageTheHook)
{
    auto* v = Make<CraneHook>("CraneHook");
    ASSERT_NE(v, nullptr);
    Key(*v, kExtendKey, true);
    EXPECT_TRUE(v->IsExtendActive());
    // Held, the extend output reads its full amount, 100.
    EXPECT_EQ(v->GetExtendAmount(), 100);
    Key(*v, kExtendKey, false);
    EXPECT_FALSE(v->IsExtendActive());
    const qw::Output* disengage = v->FindOutput("Disengage Hook");
    ASSERT_NE(disengage, nullptr);
    // The hook's last wiring is Disengage Hook, as the output order test requires.
    EXPECT_EQ(v->GetWirings().back()->GetInput().code, kDisengageKey);
}

// Rebinding the CraneSpecialCow section moves the cow's Extend Arm to a new key while the wrecking
// ball keeps the default.
TEST_F(CraneTest, TheNoveltyCraneTakesItsBindingsFromItsClassNamesSection)
{
    // A key code set here only for the cow's Extend Arm.
    constexpr int kOwnKey = 200;
    // Bound before either crane is made, so the cow reads it when it is wired; the ball reads its
    // own section and is unaffected.
    Bindings().SetControl("CraneSpecialCow", "Extend Arm", qw::Input(0, 0, kOwnKey, 0));
    // The ball stands 20 m along z so the two cranes do not meet.
    Crane* cow = Make("Cow");
    Crane* ball = Make("CraneWreckingBall", 0.0f, 20.0f);
    ASSERT_NE(cow, nullptr);
    ASSERT_NE(ball, nullptr);
    Key(*cow, kExtendKey, true);
    // The cow no longer answers the default extend key.
    EXPECT_FALSE(cow->IsExtendActive());
    Key(*cow, kExtendKey, false);
    Key(*cow, kOwnKey, true);
    EXPECT_TRUE(cow->IsExtendActive());
    // The ball ignores the cow's key and still answers the default one.
    Key(*ball, kOwnKey, true);
    EXPECT_FALSE(ball->IsExtendActive());
    Key(*ball, kExtendKey, true);
    EXPECT_TRUE(ball->IsExtendActive());
}

// ---- Boom ----

TEST_F(CraneTest, ExtendHeldMovesTheSlideAFifteenthOfAMetrePerFrameToItsEndAndRetractComesBack)
{
    // Holding Extend moves the slide by a fixed step each frame to its second limit and holds it
    // there; Retract brings it back.
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    PrismaticController* slide = v->FindSlide();
    ASSERT_NE(slide, nullptr);
    const float first = slide->GetFirstLimit(), second = slide->GetSecondLimit();
    // The travel must exceed two metres, so the loop below runs for many frames.
    ASSERT_LT(first + 2.0f, second);
    // -1 is the status of a slide within a metre of its first limit, as the loop's check shows.
    EXPECT_EQ(v->GetExtenderStatus(), -1);
    const float start = slide->GetPosition();
    // A new crane's slide starts at its first limit.
    EXPECT_NEAR(start, first, 1e-3f);
    Key(*v, kExtendKey, true);
    // Each frame's update moves the slide by its step; the world holds it in between, giving way by
    // a few micrometres a step.
    int frames = 0;
    // Runs until the slide is within 0.1 mm of its end, or 400 frames, so a slide that never moves
    // cannot hang the test.
    while (slide->GetPosition() < second - 1e-4f && frames < 400) {
        // The world steps before the position is read, so now - before measures the crane's step
        // alone and not the world's give.
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        const float before = slide->GetPosition();
        v->Update(kFrameTime);
        ++frames;
        const float now = slide->GetPosition();
        // Each step is 1/15 m, 0.0666667, except the last, which takes only what is left: with
        // 0.03 m to go, the step is 0.03.
        EXPECT_NEAR(now - before, std::min(0.0666667f, second - before), 1e-5f) << frames;
        // Status rule traced: with limits 0 and 5, a slide at 4.2 reads 1, one at 0.9 reads -1 and
        // one at 2 reads 0.
        EXPECT_EQ(v->GetExtenderStatus(), now >= second - 1.0f ? 1 : now <= first + 1.0f ? -1 : 0) << now;
    }
    // The frame count must match the travel over the step, within a frame and a half: 4 m of
    // travel takes about 60 frames.
    EXPECT_NEAR(frames, (second - start) / 0.0666667f, 1.5f);
    EXPECT_NEAR(slide->GetPosition(), second, 1e-4f);
    // Five more frames with the key still held leave the slide at its end.
    Run(5);
    EXPECT_NEAR(slide->GetPosition(), second, 1e-4f);
    EXPECT_EQ(v->GetExtenderStatus(), 1);
    Key(*v, kExtendKey, false);
    // 200 frames of Retract bring the slide all the way back to its first limit.
    Press(*v, kRetractKey, 200);
    EXPECT_NEAR(slide->GetPosition(), first, 1e-4f);
    EXPECT_EQ(v->GetExtenderStatus(), -1);
}

// A boom run out and raised must keep its extension for 150 frames with no key held, though its
// weight pulls along the slide.
TEST_F(CraneTest, WithoutTheKeyTheSlideHoldsUnderTheRaisedBoomsWeight)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    PrismaticController* slide = v->FindSlide();
    ASSERT_NE(slide, nullptr);
    // 45 frames at 1/15 m a frame run the slide out about 3 m, past the two metres asserted below.
    Press(*v, kExtendKey, 45);
    Press(*v, kRaiseArmKey, 20);
    Run(5);
    const float held = slide->GetPosition();
    ASSERT_GT(held, 2.0f);
    Run(150);
    // Within a centimetre of where it stood five frames after the keys.
    EXPECT_NEAR(slide->GetPosition(), held, 0.01f);
}

// The slide is held from the moment the crane is made: turning the cab neither flings a retracted
// boom out nor moves one run out to where it stopped.
struct SlideHoldCase
{
    // Names the case for gtest output and for the instantiation.
    const char* name;
    // Zero skips the extend, leaving the slide retracted as made.
    int extendFrames; // "Extend Arm" held first
    int cabFrames;    // then "Cab Left" held
};

// Prints the case by its name.
void PrintTo(const SlideHoldCase& c, std::ostream* os)
{
    *os << c.name;
}

// Binds the crane fixture to a SlideHoldCase parameter.
class SlideHoldTest : public CraneTest, public ::testing::WithParamInterface<SlideHoldCase>
{
};

// Turning the cab must not move the slide, whether it is retracted or run out.
TEST_P(SlideHoldTest, TheSlideStaysWhereItIsWhileTheCabTurns)
{
    Crane* v = Make("CraneHook");
    ASSERT_NE(v, nullptr);
    PrismaticController* slide = v->FindSlide();
    ASSERT_NE(slide, nullptr);
    if (GetParam().extendFrames > 0)
        Press(*v, kExtendKey, GetParam().extendFrames);
    // Taken after any extend, so only movement during the turn counts.
    const float held = slide->GetPosition();
    Key(*v, kCabLeftKey, true);
    // The largest slide drift and the largest cab rotation seen in any frame.
    float furthest = 0.0f, turned = 0.0f;
    for (int frame = 0; frame < GetParam().cabFrames; ++frame) {
        Run(1);
        furthest = std::max(furthest, std::fabs(slide->GetPosition() - held));
        // GetCabRotation reads the cab hinge's angle, as the cab test shows.
        turned = std::max(turned, std::fabs(v->GetCabRotation()));
    }
    Key(*v, kCabLeftKey, false);
    // The cab must really have turned, so a case where nothing moved cannot pass.
    EXPECT_GT(turned, 0.5f);
    // Under a centimetre of drift over the whole turn.
    EXPECT_LT(furthest, 0.01f) << "the slide moved from " << held;
}

// Retracted turns for 240 frames; RunOut is first extended for 30 frames, about 2 m, then turned
// for 120.
INSTANTIATE_TEST_SUITE_P(Cases, SlideHoldTest,
                         ::testing::Values(SlideHoldCase{"Retracted", 0, 240}, SlideHoldCase{"RunOut", 30, 120}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Winch ----

TEST_F(CraneTest, RaiseCableShortensTheSpringToNothingAndLowerCablePaysItOutToFifteen)
{
    // Raise Cable shortens the winch spring to zero at a fixed rate, and Lower Cable lets it out
    // to a cap of fifteen metres.
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    SpringNamedAction* winch = v->FindWinch();
    ASSERT_NE(winch, nullptr);
    // The start must exceed 0.5 m, so raising has something to take off.
    float previous = winch->GetRestLength();
    ASSERT_GT(previous, 0.5f);
    // 0 means the spring is between its ends.
    EXPECT_EQ(v->GetCableStatus(), 0);
    Key(*v, kRaiseCableKey, true);
    for (int frame = 0; frame < 60; ++frame) {
        Run(1);
        const float now = winch->GetRestLength();
        // Each frame takes off 0.1 m, clamped at zero: from 0.25 the lengths run 0.15, 0.05, 0, 0.
        EXPECT_NEAR(now, std::max(previous - 0.1f, 0.0f), 1e-5f) << frame;
        // -1 as soon as the length reaches zero.
        EXPECT_EQ(v->GetCableStatus(), now <= 0.0f ? -1 : 0) << now;
        previous = now;
    }
    // Sixty frames can take off at most six metres, so this also bounds the starting length.
    EXPECT_EQ(winch->GetRestLength(), 0.0f);
    Key(*v, kRaiseCableKey, false);
    Key(*v, kLowerCableKey, true);
    Run(100);
    // From zero, 100 frames at the same 0.1 m a frame give 10 m.
    EXPECT_NEAR(winch->GetRestLength(), 10.0f, 1e-3f);
    EXPECT_EQ(v->GetCableStatus(), 0);
    Run(100);
    // Another 100 frames would give 20 m, but the length stops at exactly 15, where the status
    // turns to 1.
    EXPECT_EQ(winch->GetRestLength(), 15.0f);
    EXPECT_EQ(v->GetCableStatus(), 1);
    Key(*v, kLowerCableKey, false);
    Run(5);
    // Released, the length does not creep.
    EXPECT_EQ(winch->GetRestLength(), 15.0f);
}

// ---- The arm's motor ----

// A boom-only crane model written by the test: a chassis, a boom on "Arm_Hinge" and an extension
// on "PrismaticLowerArm" with the limits given.
void WriteBoomModel(const char* path, float limit1, float limit2)
{
    // Only the names matter to the crane: Arm_Hinge and PrismaticLowerArm are the parts it looks
    // for by name.
    content::ModelBuilder m;
    m.AddBox("body_sim", {4.0f, 2.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
    m.AddBody("body_sim", 1000.0f, {0.0f, 0.0f, 1.0f});
    m.AddBox("boom_sim", {3.0f, 0.4f, 0.4f}, {1.5f, 0.0f, 2.0f});
    m.AddBody("boom_sim", 100.0f, {1.5f, 0.0f, 2.0f});
    m.AddBox("boom_extension_sim", {2.0f, 0.3f, 0.3f}, {2.0f, 0.0f, 2.0f});
    m.AddBody("boom_extension_sim", 50.0f, {2.0f, 0.0f, 2.0f});
    // Every constraint of the model goes into this one solver.
    QM_HavokConstraintSolver& solver = m.AddSolver("Joints");
    QM_HavokHingeConstraint& arm =
        m.AddHinge(solver, "Arm_Hinge", "body_sim", "boom_sim", {0.0f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.0f});
    // The arm hinge is limited to the range -1.2 to 0.
    arm.isLimited = 1;
    arm.angleLimits[0] = -1.2f;
    arm.angleLimits[1] = 0.0f;
    // The extension slides along x between the two limits given; equal limits leave it no travel.
    m.AddPrismatic(solver, "PrismaticLowerArm", "boom_sim", "boom_extension_sim", {1.0f, 0.0f, 0.0f}, limit1, limit2);
    // A failed save stops only this helper, because ASSERT returns from the function it is in; the
    // caller goes on to make its crane.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(m.Save(path));
}

// One arm-motor case: where the slide sits, the drive handed to LiftArm, and the speed and gain
// the arm must then be given.
struct MotorCase
{
    const char* label;
    // True writes the boom-only model with both limits at 2 over the wrecking ball's model before
    // the crane is made.
    bool equalLimits;
    float slideAt; // 0 retracted, 1 fully extended
    // Handed to LiftArm; negative values lower the arm.
    int amount;
    // The hinge speed and the gain factor the arm must report after LiftArm.
    float speed, gainFactor;
};

// Prints the case by its label.
void PrintTo(const MotorCase& c, std::ostream* os)
{
    *os << c.label;
}

// Binds the crane fixture to a MotorCase parameter.
class ArmMotorTest : public CraneTest, public ::testing::WithParamInterface<MotorCase>
{
};

// The arm's speed and gain follow the slide's share of its travel when raising, and are fixed when
// lowering.
TEST_P(ArmMotorTest, TheArmIsDrivenWithTheSpeedAndGainTheSlideAsks)
{
    const MotorCase& c = GetParam();
    // The model file is rewritten before Make, so this crane loads a slide whose limits are equal.
    if (c.equalLimits)
        WriteBoomModel(kWreckingBallModel, 2.0f, 2.0f);
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    PrismaticController* slide = v->FindSlide();
    HingeController* arm = v->FindHinge("Arm_Hinge");
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(arm, nullptr);
    // Unlocked to be moved and locked again to stay put: first + slideAt * (second - first), so
    // limits 1 and 5 at 0.5 give 3.
    slide->SetLocked(false);
    slide->SetPosition(slide->GetFirstLimit() + c.slideAt * (slide->GetSecondLimit() - slide->GetFirstLimit()));
    slide->SetLocked(true);
    // The first argument chooses driving the arm on; the drive amount goes straight to the hinge.
    v->LiftArm(true, c.amount);
    EXPECT_NEAR(arm->GetSpeed(), c.speed, 1e-5f);
    EXPECT_NEAR(arm->GetGainFactor(), c.gainFactor, 1e-2f);
    // The hinge's motor gain is its gain factor times the shared kMotorGain, within one unit.
    EXPECT_NEAR(arm->GetMotorGain(), c.gainFactor * HingeController::kMotorGain, 1.0f);
    EXPECT_EQ(arm->GetDrive(), c.amount);
    EXPECT_FALSE(arm->IsLocked());
    // Crane::GetArmMotor is static, and here holds the same speed the arm was just given.
    EXPECT_EQ(Crane::GetArmMotor().speed, arm->GetSpeed());
    // Switching off leaves the hinge with no drive.
    v->LiftArm(false, c.amount);
    EXPECT_EQ(arm->GetDrive(), 0);
}

// The halfway case is the mean of the ends: (-0.3 - 2.0) / 2 = -1.15 and (12000 + 22000) / 2 =
// 17000; lowering takes -0.15 and 7000 wherever the slide sits, and equal limits raise as if
// retracted.
INSTANTIATE_TEST_SUITE_P(Cases, ArmMotorTest,
                         ::testing::Values(MotorCase{"RaiseFullyExtended", false, 1.0f, 100, -2.0f, 22000.0f},
                                           MotorCase{"RaiseRetracted", false, 0.0f, 100, -0.3f, 12000.0f},
                                           MotorCase{"RaiseHalfway", false, 0.5f, 100, -1.15f, 17000.0f},
                                           MotorCase{"LowerRetracted", false, 0.0f, -100, -0.15f, 7000.0f},
                                           MotorCase{"LowerFullyExtended", false, 1.0f, -100, -0.15f, 7000.0f},
                                           MotorCase{"RaiseWithEqualLimits", true, 0.0f, 100, -0.3f, 12000.0f}),
                         [](const ::testing::TestParamInfo<MotorCase>& info) { return std::string(info.param.label); });

// A crane without a slide raises its arm with the speed and gain the static arm motor was last
// given by any crane.
TEST_F(CraneTest, WithoutASlideARaiseUsesThePairStoredByAnyCrane)
{
    Crane* full = Make("CraneWreckingBall");
    ASSERT_NE(full, nullptr);
    // Before any raise in this test the stored pair reads zero.
    EXPECT_EQ(Crane::GetArmMotor().speed, 0.0f);
    EXPECT_EQ(Crane::GetArmMotor().gainFactor, 0.0f);
    PrismaticController* slide = full->FindSlide();
    slide->SetLocked(false);
    // At the second limit a raise stores -2 and 22000, as in the fully extended motor case.
    slide->SetPosition(slide->GetSecondLimit());
    slide->SetLocked(true);
    full->LiftArm(true, 100);
    full->LiftArm(false, 100);

    // Renaming the slide in the hook's model makes the next hook crane load without one.
    RenamePart("Resources/CraneHook/CraneHook.qmf", "PrismaticLowerArm");
    // Placed 20 m along z, away from the first crane.
    Crane* bare = Make("CraneHook", 0.0f, 20.0f);
    ASSERT_NE(bare, nullptr);
    ASSERT_EQ(bare->FindSlide(), nullptr);
    HingeController* arm = bare->FindHinge("Arm_Hinge");
    ASSERT_NE(arm, nullptr);
    bare->LiftArm(true, 100);
    // The bare crane's arm takes the pair the full crane left behind.
    EXPECT_NEAR(arm->GetSpeed(), -2.0f, 1e-5f);
    EXPECT_NEAR(arm->GetGainFactor(), 22000.0f, 1e-2f);
}

// ---- Arm, cab and outriggers ----

// Turns the hinge's second body about the hinge's axis by the angle.
void TurnPart(HingeController& hinge, float angle)
{
    // The hinge's axis is turned by the first body's rotation into the world, and the second body
    // is then turned about it by the quaternion (cos(angle/2), axis * sin(angle/2)), put before
    // its own rotation so the turn is in world axes.
    kit::RigidBody* part = hinge.GetBody2()->GetRigidBody();
    const qwVector3 axis = kit::Rotate(hinge.GetBody1()->GetRigidBody()->GetRotation(), hinge.GetAxis());
    const float s = std::sin(angle * 0.5f);
    const qwQuaternion turn(std::cos(angle * 0.5f), axis * s);
    part->SetRotation(kit::Multiply(turn, part->GetRotation()));
}

// Raised until its hinge locks, the arm sits at its upper limit with status 1, reads 0 between,
// and -1 once its angle is below zero.
TEST_F(CraneTest, TheArmDrivenUpLocksAtItsUpperLimitAndIsDownAsSoonAsItsAngleIsBelowZero)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    HingeController* arm = v->FindHinge("Arm_Hinge");
    ASSERT_NE(arm, nullptr);
    // The arm's hinge locks when it reaches a limit.
    EXPECT_TRUE(arm->GetStopAtLimits());
    Key(*v, kRaiseArmKey, true);
    int frames = 0;
    // Up to 600 frames, so an arm that never locks cannot hang the test.
    while (!arm->IsLocked() && frames < 600) {
        Run(1);
        ++frames;
    }
    Key(*v, kRaiseArmKey, false);
    float lower = 0, upper = 0;
    arm->GetLimits(lower, upper);
    // Locked within 0.05 of the upper limit the hinge reports.
    EXPECT_NEAR(arm->GetAngle(), upper, 0.05f);
    EXPECT_EQ(v->GetArmStatus(), 1);

    const float angle = arm->GetAngle();
    // Turns the arm back by half its distance to the lower limit, which puts it midway between its
    // angle and that limit.
    TurnPart(*arm, -0.5f * (angle - lower));
    EXPECT_EQ(v->GetArmStatus(), 0);
    // Turns back by its whole angle and 0.02 more, putting it just under zero.
    TurnPart(*arm, -arm->GetAngle() - 0.02f);
    EXPECT_LT(arm->GetAngle(), 0.0f);
    // -1 already at just below zero, not only at the lower limit.
    EXPECT_EQ(v->GetArmStatus(), -1);
}

// The cab's hinge does not stop at its limits, while each of the four outriggers' does; the cab
// locks only once its key is let go.
TEST_F(CraneTest, TheCabTurnsPastItsLimitsWithoutLockingWhileTheOutriggersStopAtTheirs)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    HingeController* cab = v->FindHinge("Cab_Hinge");
    ASSERT_NE(cab, nullptr);
    EXPECT_FALSE(cab->GetStopAtLimits());
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(v->FindHinge("Outrigger" + std::to_string(i) + "_Hinge")->GetStopAtLimits()) << i;
    Key(*v, kCabLeftKey, true);
    Run(60);
    EXPECT_FALSE(cab->IsLocked());
    EXPECT_GT(std::fabs(v->GetCabRotation()), 0.5f);
    // The reported cab rotation is exactly the hinge's angle.
    EXPECT_EQ(v->GetCabRotation(), cab->GetAngle());
    Key(*v, kCabLeftKey, false);
    Run(2);
    // Two frames after the key is released, the cab's hinge is locked where it stopped.
    EXPECT_TRUE(cab->IsLocked());
}

// Counts the wheels whose info reports contact.
int WheelsTouching(const Crane& v)
{
    int touching = 0;
    for (int i = 0; i < v.GetKitVehicle()->GetWheelCount(); ++i)
        touching += v.GetKitVehicle()->GetWheelInfo(i).inContact ? 1 : 0;
    return touching;
}

// Lowered for up to 90 frames, at least three outriggers must report ground contact at some frame.
TEST_F(CraneTest, LoweredOutriggersOnTheGroundCountTheirContacts)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    // 1 as made, and lowering the legs moves it off 1 (see the next test).
    EXPECT_EQ(v->GetOutriggerStatus(), 1);
    EXPECT_EQ(v->GetOutriggerContactCount(), 0);
    Key(*v, kLowerOutriggerKey, true);
    // The largest count over the frames is kept, so a leg that loses contact later does not fail
    // the test.
    int most = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Run(1);
        most = std::max(most, v->GetOutriggerContactCount());
    }
    EXPECT_GE(most, 3);
}

// An idle crane's hold lets go while the outriggers move, they lift the carrier off its wheels,
// and the hold comes back once they stop.
TEST_F(CraneTest, AnIdleCraneStandsUpOnItsOutriggersAndKeepsItsHold)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Run(10);
    // Ten idle frames are enough for the hold to engage.
    ASSERT_TRUE(v->IsHoldActive());
    const float resting = bftest::ChassisPosition(*v).y;
    // The legs moving let the parked carrier go, so that they can push it up.
    Key(*v, kLowerOutriggerKey, true);
    Run(1);
    // Off within one frame of the key.
    EXPECT_FALSE(v->IsHoldActive());
    Run(89);
    // Raised by more than 10 cm after 90 frames.
    EXPECT_GT(bftest::ChassisPosition(*v).y - resting, 0.1f);
    Key(*v, kLowerOutriggerKey, false);
    Run(60);
    EXPECT_GT(bftest::ChassisPosition(*v).y - resting, 0.1f);
    // Fewer than three wheels touching while at least three legs do: the legs carry the crane.
    EXPECT_LT(WheelsTouching(*v), 3);
    EXPECT_GE(v->GetOutriggerContactCount(), 3);
    // The hold is back once the legs have stopped.
    EXPECT_TRUE(v->IsHoldActive());
    EXPECT_NE(v->GetOutriggerStatus(), 1);
}

TEST_F(CraneTest, ReleasingLowerOutriggerPlaysTheStopSoundEvenWithTheSoundOff)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    // With the sound off the moving-leg sound stays silent, but the stop sound still plays.
    v->SetSoundOn(false);
    Key(*v, kLowerOutriggerKey, true);
    Run(3);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetOutriggerSound()));
    // Stopped first in case it is already playing, so the check below sees the play the release
    // starts.
    Sounds().StopSound(v->GetOutriggerStopSound());
    Key(*v, kLowerOutriggerKey, false);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetOutriggerStopSound()));
}

// A part sound starts where the crane has got to and follows it while it plays; once stopped it
// stays where it stopped, and a sound that never played is never moved.
TEST_F(CraneTest, APartSoundStartsAtTheCraneAndFollowsItOnlyWhileItPlays)
{
    // A part sound is moved to the crane when it starts and kept with it while it plays; stopped,
    // it stays put, and one never played keeps its first position.
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    const audio::Sound* cab = Sounds().GetSound(v->GetCabSound());
    const audio::Sound* arm = Sounds().GetSound(v->GetArmSound());
    ASSERT_NE(cab, nullptr);
    ASSERT_NE(arm, nullptr);
    // The arm sound is never played here, so its position must stay as it was.
    const qwVector3 armAtStart = arm->Position();
    // Within a tenth of a millimetre.
    auto near = [](const qwVector3& a, const qwVector3& b) { return (a - b).Length() < 1e-4f; };

    const qwVector3 start = v->GetPosition();
    Press(*v, kW, 60);
    // Driving away first makes the crane's place differ from wherever the sound was made.
    ASSERT_GT((v->GetPosition() - start).Length(), 2.0f) << "the crane did not drive";
    Key(*v, kCabLeftKey, true);
    // The cab key starts the cab sound at once, without a frame.
    ASSERT_TRUE(Sounds().IsPlaying(v->GetCabSound()));
    EXPECT_TRUE(near(cab->Position(), v->GetPosition()));
    Key(*v, kW, true);
    Run(20);
    // Twenty frames of driving with it playing, and it is still at the crane.
    EXPECT_TRUE(near(cab->Position(), v->GetPosition()));
    Key(*v, kCabLeftKey, false);
    // Where the sound stood when the key was let go.
    const qwVector3 stoppedAt = cab->Position();
    Run(20);
    Key(*v, kW, false);
    // The crane must have driven over a metre on, so a sound still following it would show.
    ASSERT_GT((v->GetPosition() - stoppedAt).Length(), 1.0f) << "the crane did not drive on";
    EXPECT_FALSE(Sounds().IsPlaying(v->GetCabSound()));
    EXPECT_TRUE(near(cab->Position(), stoppedAt));
    EXPECT_TRUE(near(arm->Position(), armAtStart));
    // The outriggers' stop clunk is a single play: it starts at the crane too.
    Key(*v, kLowerOutriggerKey, true);
    Run(1);
    Key(*v, kLowerOutriggerKey, false);
    ASSERT_TRUE(Sounds().IsPlaying(v->GetOutriggerStopSound()));
    EXPECT_TRUE(near(Sounds().GetSound(v->GetOutriggerStopSound())->Position(), v->GetPosition()));
}

TEST_F(CraneTest, AModelMissingOneOutriggerMovesNone)
{
    // With Outrigger3_Hinge renamed away, lowering drives none of the legs and the status stays 1.
    RenamePart(kWreckingBallModel, "Outrigger3_Hinge");
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    HingeController* first = v->FindHinge("Outrigger1_Hinge");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(v->FindHinge("Outrigger3_Hinge"), nullptr);
    const float before = first->GetAngle();
    Press(*v, kLowerOutriggerKey, 60);
    // Even the legs present get no drive.
    EXPECT_EQ(first->GetDrive(), 0);
    EXPECT_NEAR(first->GetAngle(), before, 0.01f);
    EXPECT_EQ(v->GetOutriggerStatus(), 1);
}

// ---- Missing parts ----

struct MissingCase
{
    // The model part renamed away before the crane is made.
    const char* part;
    // Reads the status that part sets; the test expects zero from it.
    int (*status)(Crane&); // the status the part gives, 0 without it
};

// Prints the case by the part's name.
void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.part;
}

// Binds the crane fixture to a MissingCase parameter.
class MissingPartTest : public CraneTest, public ::testing::WithParamInterface<MissingCase>
{
};

// A crane whose model lacks one part is still made, every command key is pressed six frames, and
// the status that part sets stays 0.
TEST_P(MissingPartTest, TheCraneIsMadeAndEveryCommandRunsWithItsStatusZero)
{
    const MissingCase& c = GetParam();
    RenamePart(kWreckingBallModel, c.part);
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    for (int key : {kExtendKey, kRetractKey, kRaiseArmKey, kLowerArmKey, kCabLeftKey, kCabRightKey, kRaiseOutriggerKey,
                    kLowerOutriggerKey, kRaiseCableKey, kLowerCableKey})
        Press(*v, key, 6);
    // Controls and sounds are reset and stopped to show those paths also run without the part.
    v->ResetControls();
    v->StopSounds();
    EXPECT_EQ(c.status(*v), 0);
}

// The cab has no status of its own, so its case reads 1 for any nonzero rotation.
INSTANTIATE_TEST_SUITE_P(
    Parts, MissingPartTest,
    ::testing::Values(MissingCase{"Cab_Hinge", [](Crane& v) { return int(v.GetCabRotation() != 0.0f); }},
                      MissingCase{"Arm_Hinge", [](Crane& v) { return v.GetArmStatus(); }},
                      MissingCase{"PrismaticLowerArm", [](Crane& v) { return v.GetExtenderStatus(); }},
                      MissingCase{"Spring01", [](Crane& v) { return v.GetCableStatus(); }},
                      MissingCase{"Outrigger1_Hinge", [](Crane& v) { return v.GetOutriggerStatus(); }}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.part); });

// ---- The cable ----

// What the cable's mesh buffer holds, read back.
Cable::Vertices DrawnVertices(const Cable& cable)
{
    // Locks the mesh buffer, copies out the bytes of one Vertices array and unlocks; if the lock
    // gives no pointer the result stays all zeros.
    Cable::Vertices out{};
    qwMeshSubset* subset = cable.GetMesh()->GetSubset(0);
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (std::uint8_t* bytes = graphics->LockVertices(subset->vertexHandle)) {
        std::memcpy(out.data(), bytes, sizeof out);
        graphics->UnlockVertices(subset->vertexHandle);
    }
    return out;
}

// Vertex i of the tube where its node's matrix puts it, and its v as the texture transform draws it.
qwVector3 Placed(const Cable& cable, int i)
{
    // Five floats a vertex: x, y, z, u, v; x, y and z are carried by the node's local matrix.
    const float* p = &cable.GetLocalVertices()[size_t(i * Cable::kFloatsPerVertex)];
    return math::TransformCoord(qwVector3(p[0], p[1], p[2]), cable.GetMesh()->GetLocalMatrix());
}

float DrawnV(const Cable& cable, int i)
{
    const qwMaterial& m = cable.GetMesh()->GetSubset(0)->material;
    // The fifth float is v, drawn as v * scale + shift: a stored 60 with scale 0.5 and shift 0
    // draws at 30.
    return cable.GetLocalVertices()[size_t(i * Cable::kFloatsPerVertex + 4)] * m.textureScaleV + m.textureShiftV;
}

bool AtFarEnd(int i)
{
    // Vertices come in fours, one quad per segment, and the first two of each sit at z = 1, the
    // far end: i = 5 is far, i = 6 near.
    return i % 4 < 2;
}

// The built tube has eight segments of four vertices and two triangles each, one textured, lit,
// depth-tested subset, and a buffer that holds it as built.
TEST_F(CraneTest, TheCableIsATexturedTubeOfThirtyTwoVerticesAndSixteenTriangles)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Cable* cable = v->GetCable();
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->GetCrane(), v);
    qwMesh* mesh = cable->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(cable->GetModel(), mesh);
    // The vertex format the cable declares.
    EXPECT_EQ(mesh->GetVertexFormat(), 0x102u);
    ASSERT_EQ(mesh->GetSubsetCount(), 1);
    qwMeshSubset* subset = mesh->GetSubset(0);
    // 32 = 8 segments of 4 vertices; 16 = 8 segments of 2 triangles.
    EXPECT_EQ(subset->GetVertexCount(), 32);
    EXPECT_EQ(subset->GetTriangleCount(), 16);
    EXPECT_NE(subset->material.GetTexture(0), nullptr);
    EXPECT_TRUE(subset->material.lighting);
    EXPECT_TRUE(subset->material.depthTest);
    EXPECT_TRUE(subset->material.depthWrite);
    EXPECT_FALSE(mesh->GetNoFog());
    // The ring starts at the top of the half turn and goes round by eighths; the tube runs a metre
    // along its own z, and its buffer holds it as built.
    const Cable::Vertices& local = cable->GetLocalVertices();
    EXPECT_NEAR(local[0], 0.0f, 1e-6f);
    // The first ring point is at the radius, 0.0375, straight down in y.
    EXPECT_NEAR(local[1], -0.0375f, 1e-6f);
    // Vertex 1's x is an eighth of the way round: 0.0375 * sin 45 degrees = 0.0265165.
    EXPECT_NEAR(local[5], 0.0265165f, 1e-6f);
    EXPECT_EQ(DrawnVertices(*cable), local);
    for (int k = 0; k < 8; ++k) {
        // Vertex 4k carries u = k/8 and vertex 4k+1, five floats on, u = (k+1)/8, so the texture
        // wraps once round.
        EXPECT_FLOAT_EQ(local[size_t(20 * k + 3)], k / 8.0f);
        EXPECT_FLOAT_EQ(local[size_t(20 * k + 8)], (k + 1) / 8.0f);
        // Each segment's first two vertices sit at z = 1 and its last two at z = 0.
        EXPECT_EQ(local[size_t(20 * k + 2)], 1.0f);
        EXPECT_EQ(local[size_t(20 * k + 12)], 0.0f);
        // Stored v is 60 at the far end and 0 at the near end; the material's scale and shift
        // decide what is drawn.
        EXPECT_EQ(local[size_t(20 * k + 4)], 60.0f);
        EXPECT_EQ(local[size_t(20 * k + 14)], 0.0f);
        // Two triangles per quad, b, b+1, b+2 and b+1, b+3, b+2: for k = 2 the indices run 8, 9,
        // 10, 9, 11, 10.
        const std::uint16_t b = std::uint16_t(4 * k);
        const std::uint16_t expected[6] = {b,
                                           std::uint16_t(b + 1),
                                           std::uint16_t(b + 2),
                                           std::uint16_t(b + 1),
                                           std::uint16_t(b + 3),
                                           std::uint16_t(b + 2)};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(cable->GetIndices()[size_t(6 * k + i)], expected[i]);
    }
    // Its bounds hold the metre of tube, for the view to scale with the node's matrix.
    EXPECT_NEAR(subset->boundCentre.z, 0.5f, 1e-6f);
    // At least sqrt(0.5 squared + 0.0375 squared), about 0.5014, so the sphere reaches the rim at
    // either end.
    EXPECT_GE(subset->boundRadius, std::sqrt(0.25f + 0.0375f * 0.0375f) - 1e-6f);
}

struct LengthCase
{
    // The distance set between the spring's two ends.
    float length;
    // The near end's drawn v as a share of 60.
    float f;
    // The allowed error, also as a share of 60.
    float tolerance;
};

// Prints the case as its length in metres.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.length << " m";
}

// Binds the crane fixture to a LengthCase parameter.
class CableLengthTest : public CraneTest, public ::testing::WithParamInterface<LengthCase>
{
};

// The ball hung straight down the tip's -z, as a crane at rest holds it: the tube is where rings
// placed in the tip's frame and carried down to the ball put it.
TEST_P(CableLengthTest, ItsNodeRingsTheSpringBodiesAndItsTextureSqueezesAsItShortens)
{
    // For each length, every vertex sits at the radius around its end and the near end's v shrinks
    // with the length.
    const LengthCase& c = GetParam();
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    SpringNamedAction* winch = v->FindWinch();
    ASSERT_NE(winch, nullptr);
    kit::RigidBody* a = winch->GetBodyA();
    kit::RigidBody* b = winch->GetBodyB();
    const math::Matrix& tip = a->GetMatrix();
    // The tip's -z in the world: the negated third row of its matrix.
    const qwVector3 down(-tip.m[2][0], -tip.m[2][1], -tip.m[2][2]);
    b->SetPosition(a->GetPosition() + down * c.length);
    ASSERT_NEAR((winch->GetWorldEndB() - winch->GetWorldEndA()).Length(), c.length, 1e-4f);
    Cable& cable = *v->GetCable();
    // A zero time step is enough to place the node from the bodies as they stand.
    cable.Update(0.0f);
    for (int i = 0; i < Cable::kVertexCount; ++i) {
        const qwVector3 p = Placed(cable, i);
        const qwVector3 centre = (AtFarEnd(i) ? b : a)->GetPosition();
        EXPECT_NEAR((p - centre).Length(), 0.0375f, 1e-5f) << i;
        // Each vertex is its own ring point carried by the tip's rotation to its end.
        const float* local = &cable.GetLocalVertices()[size_t(i * 5)];
        // The ring point is carried by the tip's full transform, then shifted from the tip to its
        // own end's centre.
        const qwVector3 carried =
            kit::TransformPoint(a->GetTransform(), qwVector3(local[0], local[1], 0.0f)) + (centre - a->GetPosition());
        // The tolerance grows with the point's distance from the origin, to allow for float
        // rounding far out.
        EXPECT_NEAR((p - carried).Length(), 0.0f, 2e-6f * (1.0f + carried.Length())) << i;
        EXPECT_NEAR(DrawnV(cable, i), AtFarEnd(i) ? 60.0f : c.f * 60.0f, c.tolerance * 60.0f + 1e-4f) << i;
    }
}

// The near v is clamped((15.742 - length) * 0.06650263, 0, 1) * 60: at 8 m, 7.742 * 0.06650263 =
// 0.5149; at 0.705 m it reaches 1, so 0.3 m stays at 1; at 15.742 m and beyond, 0.
INSTANTIATE_TEST_SUITE_P(Lengths, CableLengthTest,
                         ::testing::Values(LengthCase{15.742f, 0.0f, 1e-5f}, LengthCase{8.0f, 0.5149f, 1e-4f},
                                           LengthCase{0.705f, 1.0f, 1e-5f}, LengthCase{0.3f, 1.0f, 0.0f},
                                           LengthCase{20.0f, 0.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             // Names are whole millimetres, truncated, so cases need lengths a
                             // millimetre apart to get distinct names.
                             return "Metres" + std::to_string(int(info.param.length * 1000.0f));
                         });

// However the ball swings, the node carries the tube's near end to the tip and its far end to the
// ball, its rings square to the cable at its radius, facing the way rings in the tip's frame do.
struct SwingCase
{
    // Names the case for gtest output and for the instantiation.
    const char* name;
    // Each component is applied along the matching row of the tip's matrix.
    qwVector3 offset; // the ball from the tip, in the tip's own frame
};

// Prints the case by its name.
void PrintTo(const SwingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Binds the crane fixture to a SwingCase parameter.
class CableSwingTest : public CraneTest, public ::testing::WithParamInterface<SwingCase>
{
};

// Wherever the hook is put relative to the tip, even on it, the node maps the tube's ends to tip
// and hook with its rings at the radius and square to the cable, and stays finite.
TEST_P(CableSwingTest, TheNodeCarriesTheTubeFromTipToBallSquareToTheCable)
{
    Crane* v = Make("CraneHook");
    ASSERT_NE(v, nullptr);
    SpringNamedAction* winch = v->FindWinch();
    ASSERT_NE(winch, nullptr);
    kit::RigidBody* a = winch->GetBodyA();
    kit::RigidBody* b = winch->GetBodyB();
    const math::Matrix tip = a->GetMatrix();
    const qwVector3 at = a->GetPosition();
    const qwVector3 o = GetParam().offset;
    // The offset is spelt out along the tip's matrix rows, so each case is written in the tip's
    // own frame.
    b->SetPosition(at + qwVector3(tip.m[0][0], tip.m[0][1], tip.m[0][2]) * o.x +
                   qwVector3(tip.m[1][0], tip.m[1][1], tip.m[1][2]) * o.y +
                   qwVector3(tip.m[2][0], tip.m[2][1], tip.m[2][2]) * o.z);
    Cable& cable = *v->GetCable();
    cable.Update(0.0f);
    const math::Matrix& node = cable.GetMesh()->GetLocalMatrix();
    const qwVector3 along = b->GetPosition() - at;
    const float length = along.Length();
    auto near = [](const qwVector3& p, const qwVector3& q) { return (p - q).Length() <= 1e-5f * (1.0f + q.Length()); };
    // The node carries the tube's origin to the tip and its far end, z = 1, to the hook.
    EXPECT_TRUE(near(math::TransformCoord({0, 0, 0}, node), at));
    EXPECT_TRUE(near(math::TransformCoord({0, 0, 1}, node), b->GetPosition()));
    for (int i = 0; i < Cable::kVertexCount; ++i) {
        const qwVector3 d = Placed(cable, i) - (AtFarEnd(i) ? b : a)->GetPosition();
        // A zero-length cable has no direction, so the square check is skipped for OnTheTip.
        if (length > 0.0f) {
            EXPECT_NEAR(Dot(d, along), 0.0f, 1e-5f * (1.0f + length)) << i;
        }
        // The radius check holds for every case, zero length included.
        EXPECT_NEAR(d.Length(), 0.0375f, 1e-5f) << i;
    }
    // The rings' facing: the same turn as x, y and the cable's direction in the tip's own frame
    // when the ball hangs below it (a mirror of the tube's own axes), so the same side is culled.
    const float det = node.m[0][0] * (node.m[1][1] * node.m[2][2] - node.m[1][2] * node.m[2][1]) -
                      node.m[0][1] * (node.m[1][0] * node.m[2][2] - node.m[1][2] * node.m[2][0]) +
                      node.m[0][2] * (node.m[1][0] * node.m[2][1] - node.m[1][1] * node.m[2][0]);
    // A determinant of -length: the mirrored axes scaled by the cable's length along z; at zero
    // length there is nothing to compare.
    if (length > 0.0f) {
        EXPECT_NEAR(det, -length, 1e-5f * (1.0f + length));
    }
    // Every entry finite, even with the hook on the tip.
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::isfinite(node.m[r][k])) << r << k;
}

INSTANTIATE_TEST_SUITE_P(Swings, CableSwingTest,
                         ::testing::Values(SwingCase{"Hanging", {0.0f, 0.0f, -3.0f}},
                                           SwingCase{"ThirtyDegreesAside", {1.5f, 0.0f, -2.598f}},
                                           SwingCase{"EightyDegreesForward", {0.0f, 2.954f, -0.521f}},
                                           SwingCase{"AboveTheTip", {0.4f, 0.3f, 2.5f}},
                                           SwingCase{"AlongTheTipsX", {4.0f, 0.0f, 0.0f}},
                                           SwingCase{"OnTheTip", {0.0f, 0.0f, 0.0f}}),
                         [](const ::testing::TestParamInfo<SwingCase>& info) { return std::string(info.param.name); });

// After a minute of driving and turning through the level's updates, the tube still runs from the
// hook to the tip with the squeezed near v.
TEST_F(CraneTest, TheCableFollowsTheSpringAsTheLevelUpdatesIt)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    SpringNamedAction* winch = v->FindWinch();
    Key(*v, kW, true);
    Key(*v, kA, true);
    Run(60);
    const Cable& cable = *v->GetCable();
    // Vertex 0 is a far one, at the hook; vertex 2 a near one, at the tip.
    EXPECT_NEAR((Placed(cable, 0) - winch->GetBodyB()->GetPosition()).Length(), 0.0375f, 1e-5f);
    EXPECT_NEAR((Placed(cable, 2) - winch->GetBodyA()->GetPosition()).Length(), 0.0375f, 1e-5f);
    const float length = (winch->GetWorldEndB() - winch->GetWorldEndA()).Length();
    // At 10 m the near v is (15.742 - 10) * 0.06650263 * 60, about 22.9.
    EXPECT_NEAR(DrawnV(cable, 2), (15.742f - length) * 0.06650263f * 60.0f, 1e-3f);
    EXPECT_NEAR(DrawnV(cable, 0), 60.0f, 1e-3f);
}

// The cable never writes its vertices: driving locks no buffer and leaves the tube as built. A
// parked crane's cable is not placed again; once an end moves, it is, at the new place.
TEST_F(CraneTest, TheCableIsPlacedByItsNodeWithoutWritingAVertex)
{
    // Driving locks no vertex buffer and leaves the buffer as built; an update that finds nothing
    // moved leaves the node's matrix alone, and one after an end moves places it anew.
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Cable* cable = v->GetCable();
    ASSERT_NE(cable, nullptr);
    // The device's test control gives a log of its calls.
    gfx::TestControl* control = qwGraphicsManager::GetInstance()->GetDevice()->GetTestControl();
    ASSERT_NE(control, nullptr);
    gfx::CallLog& log = control->Log();
    log.SetEnabled(true);
    log.Clear();
    Key(*v, kW, true);
    Key(*v, kA, true);
    Run(30);
    // Thirty frames of driving and not a single Lock.
    EXPECT_EQ(log.Count(gfx::Op::Lock), 0u);
    EXPECT_EQ(DrawnVertices(*cable), cable->GetLocalVertices());
    Key(*v, kW, false);
    Key(*v, kA, false);
    log.Clear();

    // Places the cable once, so the next update finds nothing moved.
    cable->Update(0.0f);
    // Left as it is by an update that finds nothing moved.
    const math::Matrix identity = math::Identity();
    // Set to identity by hand: an update that placed the cable again would overwrite it, so an
    // unchanged identity shows the update did nothing.
    cable->GetMesh()->SetLocalMatrix(identity);
    cable->Update(0.0f);
    EXPECT_EQ(std::memcmp(&cable->GetMesh()->GetLocalMatrix(), &identity, sizeof identity), 0);

    kit::RigidBody* ball = v->FindWinch()->GetBodyB();
    // Moves the hook half a metre aside and a metre down, lengthening the cable.
    ball->SetPosition(ball->GetPosition() + qwVector3(0.5f, -1.0f, 0.0f));
    const float before = DrawnV(*cable, 2);
    cable->Update(0.0f);
    for (int i = 0; i < Cable::kVertexCount; ++i) {
        const qwVector3 centre = (AtFarEnd(i) ? ball : v->FindWinch()->GetBodyA())->GetPosition();
        EXPECT_NEAR((Placed(*cable, i) - centre).Length(), 0.0375f, 1e-5f) << i;
    }
    // The longer cable changes the near end's squeeze, so its drawn v moves.
    EXPECT_NE(DrawnV(*cable, 2), before) << "the texture did not squeeze with the longer cable";
    // Placing it anew still locks no buffer.
    EXPECT_EQ(log.Count(gfx::Op::Lock), 0u);
}

// The crane hands its cable the tip's and the hook's matrices as it hands them to their nodes; the
// tube is then bit for bit the one placed from the bodies themselves, whatever moved between the
// crane's update and the level's update of the cable.
struct BetweenCase
{
    // Names the case for gtest output and for the instantiation.
    const char* name;
    // Pressed before the three frames and left held.
    int key;                                     // held through the frame, or 0
    // Null runs nothing between the two updates.
    void (*between)(Crane& crane, float metres); // after the crane's update, before the cable's
};

// Prints the case by its name.
void PrintTo(const BetweenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Binds the crane fixture to a BetweenCase parameter.
class CableFollowsTest : public CraneTest, public ::testing::WithParamInterface<BetweenCase>
{
};

// Each frame, the crane's cable must end up bit for bit as a fresh cable placed from the bodies
// right then, whatever moved between the crane's update and the cable's.
TEST_P(CableFollowsTest, TheTubeIsTheOnePlacedFromTheBodies)
{
    const BetweenCase& c = GetParam();
    Crane* v = Make("CraneHook");
    ASSERT_NE(v, nullptr);
    Cable* cable = v->GetCable();
    ASSERT_NE(cable, nullptr);
    Key(*v, kW, true);
    Key(*v, kA, true);
    // Twenty frames of driving and turning so both ends are moving when the checks start.
    Run(20);
    if (c.key)
        Key(*v, c.key, true);
    // The level's frame order: world step, crane update, whatever comes between, then the cable's
    // update.
    for (int frame = 0; frame < 3; ++frame) {
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        v->Update(kFrameTime);
        if (c.between)
            c.between(*v, 0.25f * float(frame + 1));
        cable->Update(kFrameTime);
        // A new cable built for the same crane and placed now, from the bodies as they stand.
        qwRefPtr<Cable> fresh(new Cable(v));
        fresh->Build();
        fresh->Update(kFrameTime);
        const math::Matrix& placed = cable->GetMesh()->GetLocalMatrix();
        // memcmp compares bits, so even a rounding difference between the two matrices fails.
        EXPECT_EQ(std::memcmp(&placed, &fresh->GetMesh()->GetLocalMatrix(), sizeof placed), 0) << "frame " << frame;
        const qwMaterial& m = cable->GetMesh()->GetSubset(0)->material;
        const qwMaterial& f = fresh->GetMesh()->GetSubset(0)->material;
        EXPECT_EQ(m.textureScaleV, f.textureScaleV) << "frame " << frame;
        EXPECT_EQ(m.textureShiftV, f.textureShiftV) << "frame " << frame;
        // At the hook, wherever it went.
        EXPECT_NEAR((Placed(*cable, 0) - v->FindWinch()->GetBodyB()->GetPosition()).Length(), 0.0375f, 1e-5f);
    }
}

// Nothing moves between; the hook is moved by hand; or the boom extends through the frame.
INSTANTIATE_TEST_SUITE_P(Between, CableFollowsTest,
                         ::testing::Values(BetweenCase{"Nothing", 0, nullptr},
                                           BetweenCase{"TheHookTeleported", 0,
                                                       [](Crane& v, float metres) {
                                                           kit::RigidBody* hook = v.FindWinch()->GetBodyB();
                                                           hook->SetPosition(hook->GetPosition() +
                                                                             qwVector3(metres, -metres, 0.0f));
                                                       }},
                                           BetweenCase{"TheBoomExtending", kExtendKey, nullptr}),
                         [](const ::testing::TestParamInfo<BetweenCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The swinging ball ----

class SwingTest : public CraneTest
{
protected:
    // The ball pulled 30 degrees aside from under the tip and let go; its largest sideways
    // distance from under the tip over the tenth second, as a share of the first.
    float SwingLeft(Crane& v, bool damped)
    {
        // The winch's first body is the tip and its second the ball.
        SpringNamedAction* winch = v.FindWinch();
        kit::RigidBody* tip = winch->GetBodyA();
        kit::RigidBody* ball = winch->GetBodyB();
        // The cable's length, kept while the ball is swung aside.
        const float r = (ball->GetPosition() - tip->GetPosition()).Length();
        // 0.5235988 radians is 30 degrees: sin 0.5, cos about 0.866.
        const float s = std::sin(0.5235988f), c = std::cos(0.5235988f);
        // Moved r sin 30 aside along z and r cos 30 down: with r = 10, 5 m aside and 8.66 m down.
        ball->SetPosition(tip->GetPosition() + qwVector3(0.0f, -r * c, r * s));
        ball->SetLinearVelocity({});
        ball->SetAngularVelocity({});
        // The ball's horizontal distance from the tip, ignoring height.
        auto sideways = [&] {
            const qwVector3 d = ball->GetPosition() - tip->GetPosition();
            return std::sqrt(d.x * d.x + d.z * d.z);
        };
        float largest = 0.0f;
        // 300 frames is ten seconds; the last thirty, frames 270 to 299, are the tenth.
        for (int frame = 0; frame < 300; ++frame) {
            if (damped) {
                Run(1);
            } else {
                // The same frame without the ball's damping.
                physics->StepOnce(kFrameTime, physics->GetSubsteps());
                // The qualified call runs Crane's own Update instead of the derived one, which
                // leaves the ball without its damping.
                v.Crane::Update(kFrameTime);
            }
            if (frame >= 270)
                largest = std::max(largest, sideways());
        }
        // The largest distance aside in the last second, as a share of the starting r sin 30.
        return largest / (r * s);
    }
};

// A damped ball swings less than 5% as far in the tenth second as at the start.
TEST_F(SwingTest, ADampedWreckingBallPulledAsideSettlesWithinTenSeconds)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Run(60);
    ASSERT_TRUE(v->IsHoldActive());
    EXPECT_LT(SwingLeft(*v, true), 0.05f);
}

// With only the base update, the ball still swings more than half as far.
TEST_F(SwingTest, WithoutDampingTheSameBallKeepsSwinging)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Run(60);
    EXPECT_GT(SwingLeft(*v, false), 0.5f);
}

// The ball's damping pulls it towards the boom tip, not to a standstill: a crane at rest quiets a
// swing as fast as damping the ball's own velocity does, and one driving up a slope is not held
// back by the ball it carries along.
TEST_F(SwingTest, AParkedCraneQuietsTheSwingAsFastAsDampingTheBallsOwnVelocity)
{
    // The parked crane's damping settles a swing about as fast as one that cancels the ball's own
    // velocity and spin each frame.
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    Run(60);
    ASSERT_TRUE(v->IsHoldActive());
    SpringNamedAction* winch = v->FindWinch();
    kit::RigidBody* tip = winch->GetBodyA();
    kit::RigidBody* ball = winch->GetBodyB();
    // Frames until the ball, pulled 30 degrees aside, swings no further than half as far again.
    auto halving = [&](bool ownVelocity) {
        // The ball is posed afresh at the same 30 degrees for each run, so the second run starts
        // like the first.
        const float r = (ball->GetPosition() - tip->GetPosition()).Length();
        ball->SetPosition(tip->GetPosition() + qwVector3(0.0f, -r * std::cos(0.5235988f), r * std::sin(0.5235988f)));
        ball->SetLinearVelocity({});
        ball->SetAngularVelocity({});
        int last = 0;
        for (int frame = 1; frame <= 150; ++frame) {
            if (ownVelocity) {
                physics->StepOnce(kFrameTime, physics->GetSubsteps());
                v->Crane::Update(kFrameTime);
                // Cancels the spin with an impulse of minus the angular velocity and applies a
                // force of minus velocity times mass.
                ball->ApplyAngularImpulse(-ball->GetAngularVelocity());
                ball->ApplyForce(ball->GetLinearVelocity() * -ball->GetMass());
            } else {
                Run(1);
            }
            const qwVector3 d = ball->GetPosition() - tip->GetPosition();
            // The last frame in which the ball was still more than half its starting distance
            // aside.
            if (std::sqrt(d.x * d.x + d.z * d.z) > 0.5f * r * std::sin(0.5235988f))
                last = frame;
        }
        return last;
    };
    const int relative = halving(false);
    // The crane's own damping runs first, then the own-velocity damping alone.
    const int own = halving(true);
    ASSERT_GT(own, 0);
    // Within 20% of the own-velocity count.
    EXPECT_NEAR(relative, own, 0.2f * float(own));
}

// Carried along at the crane's top speed, the damped ball hangs under the boom tip instead of
// trailing behind it, and the crane is as fast as one whose ball is left to swing.
TEST_F(SwingTest, ItsDampedBallRidesAlongWithoutHoldingTheCraneBack)
{
    // Two wrecking ball cranes driving together: the one with damping must match the other's speed
    // and carry its ball under the tip.
    Crane* damped = Make("CraneWreckingBall", 0.0f, 0.0f);
    // 25 m along z, so the two do not meet.
    Crane* free = Make("CraneWreckingBall", 0.0f, 25.0f);
    ASSERT_NE(damped, nullptr);
    ASSERT_NE(free, nullptr);
    Key(*damped, kW, true);
    Key(*free, kW, true);
    // The frame as the level runs it, the second crane's ball left undamped.
    SpringNamedAction* winch = damped->FindWinch();
    float trailing = 0.0f;
    for (int frame = 0; frame < 300; ++frame) {
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        damped->Update(kFrameTime);
        // The second crane gets only the base update, so its ball is left undamped.
        free->Crane::Update(kFrameTime);
        // Updates every object the level holds, the cables among them, as the level's frame does.
        for (auto& object : services.objects)
            object->Update(kFrameTime);
        // How far the ball hangs behind the tip along the way the crane goes, over the last second.
        if (frame >= 270)
            trailing = std::max(trailing, Dot(winch->GetWorldEndA() - winch->GetWorldEndB(), bftest::Forward(*damped)));
    }
    const float withDamping = damped->GetKitVehicle()->GetInfo().speed;
    const float without = free->GetKitVehicle()->GetInfo().speed;
    ASSERT_GT(without, 5.0f);
    // Within 10% of the free crane's speed, which must be over 5 to count.
    EXPECT_NEAR(withDamping, without, 0.1f * without);
    // The ball trails the tip by less than 30 cm.
    EXPECT_LT(trailing, 0.3f);
}

// ---- The novelty crane ----

class NoveltyTest : public CraneTest
{
protected:
    // The four novelty sounds as tones of their own rates, so a rate tells which one played.
    void SetUp() override
    {
        // The four novelty files are written as tones, each at its own rate.
        CraneTest::SetUp();
        for (int i = 0; i < 4; ++i)
            Tone("Sounds/Special/special" + std::to_string(i + 1) + ".wav", kRates[i]);
    }

    // Runs frames until a novelty sound starts (the shared timer starts again); the frames it
    // took, or -1.
    int FramesUntilNovelty(int limit)
    {
        // The shared timer only ever counts up until a sound starts it again, so a drop marks the
        // frame a novelty sound began.
        for (int frame = 1; frame <= limit; ++frame) {
            const float before = CraneSpecialCow::GetSoundTimer();
            Run(1);
            if (CraneSpecialCow::GetSoundTimer() < before)
                return frame;
        }
        return -1;
    }

    // The one of the crane's novelty sounds that plays; null when none does.
    const audio::Sound* Playing(const CraneSpecialCow& v)
    {
        // Expects at most one of the crane's novelty sounds to be playing at a time.
        const audio::Sound* playing = nullptr;
        for (const SoundWizard::SWHandle& sound : v.GetNoveltySounds())
            if (Sounds().IsPlaying(sound)) {
                EXPECT_EQ(playing, nullptr) << "two novelty sounds at once";
                playing = Sounds().GetSound(sound);
            }
        return playing;
    }

    // Four distinct rates, so a buffer's rate alone tells which file played.
    static constexpr int kRates[4] = {8000, 11025, 16000, 32000};
};

// With the timer at zero, the first novelty sound comes after 300 frames and each later one after
// seven to ten seconds, with the crane's sound turned off.
TEST_F(NoveltyTest, OneOfTheFourPlainSoundsComesAfterTenSecondsThenEverySevenToTenEvenWithTheSoundOff)
{
    auto* v = Make<CraneSpecialCow>("Cow");
    ASSERT_NE(v, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    // The four are loaded with the crane, plain, and played from there: no file is read as one starts.
    for (const SoundWizard::SWHandle& sound : v->GetNoveltySounds()) {
        // Each of the four is loaded with the crane, and none is 3D.
        ASSERT_NE(Sounds().GetSound(sound), nullptr);
        EXPECT_FALSE(Sounds().GetSound(sound)->Is3D());
    }
    // Turning the sound off does not stop the novelty sounds.
    v->SetSoundOn(false);
    CraneSpecialCow::SetSoundTimer(0.0f);
    // The sound count must not change as they play: no new sound is made for each play.
    const size_t before = Sounds().GetSoundCount();
    const int first = FramesUntilNovelty(320);
    // 300 or 301 frames, ten seconds at 30 frames a second.
    ASSERT_GE(first, 300);
    EXPECT_LE(first, 301);
    std::vector<int> rates;
    for (int n = 0; n < 3; ++n) {
        const audio::Sound* sound = Playing(*v);
        ASSERT_NE(sound, nullptr);
        rates.push_back(sound->GetBuffer()->Rate());
        // The playing sound's rate must be one of the four tones.
        EXPECT_TRUE(std::find(std::begin(kRates), std::end(kRates), rates.back()) != std::end(kRates));
        EXPECT_EQ(Sounds().GetSoundCount(), before);
        // Silenced, so that only the next one plays whatever the pace of the frames.
        for (const SoundWizard::SWHandle& h : v->GetNoveltySounds())
            Sounds().StopSound(h);
        const int gap = FramesUntilNovelty(320);
        // The gap must lie between 7 and 10 seconds, 210 to 300 frames, with a frame's slack at
        // the top.
        EXPECT_GE(gap * kFrameTime, 7.0f - 1e-3f);
        EXPECT_LE(gap * kFrameTime, 10.0f + kFrameTime);
    }
}

// Two cows advance the one shared timer twice a frame, so the first sound comes after 150 frames
// instead of 300.
TEST_F(NoveltyTest, TwoNoveltyCranesShareOneTimerAndSoundTwiceAsOften)
{
    ASSERT_NE(Make<CraneSpecialCow>("Cow", 0.0f, 0.0f), nullptr);
    ASSERT_NE(Make<CraneSpecialCow>("Cow", 0.0f, 20.0f), nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    CraneSpecialCow::SetSoundTimer(0.0f);
    const int first = FramesUntilNovelty(320);
    EXPECT_GE(first, 150);
    EXPECT_LE(first, 151);
}

// ---- When the crane goes ----

TEST_F(CraneTest, AfterClearCableTheCraneNoLongerHoldsItsCableAndLeavesItAlone)
{
    Crane* v = Make("CraneHook");
    ASSERT_NE(v, nullptr);
    // The test keeps its own reference, so the cable outlives the crane.
    qwRefPtr<Cable> cable(v->GetCable());
    ASSERT_TRUE(cable);
    // The cable is the level's first object.
    EXPECT_EQ(services.objects.at(0).Get(), cable.Get());
    v->ClearCable();
    EXPECT_EQ(v->GetCable(), nullptr);
    EXPECT_EQ(cable->GetCrane(), nullptr);
    vehicles.clear();
    // Two references remain: the test's and the level's list, the crane holding none.
    EXPECT_EQ(cable->GetRefCount(), 2);
    // A cable with no crane still updates.
    cable->Update(kFrameTime);
}

TEST_F(CraneTest, ACowsCableLeftInTheLevelStopsDrawingOnceTheCraneIsGone)
{
    // A cow's cable stays in the level after its crane is gone, and three frames leave its buffer
    // exactly as it was.
    Crane* v = Make("Cow");
    ASSERT_NE(v, nullptr);
    Cable* cable = v->GetCable();
    ASSERT_NE(cable, nullptr);
    vehicles.clear();
    ASSERT_EQ(services.objects.size(), 1u);
    // Destroying the crane clears the cable's pointer back to it.
    EXPECT_EQ(cable->GetCrane(), nullptr);
    const Cable::Vertices before = DrawnVertices(*cable);
    Run(3);
    EXPECT_EQ(DrawnVertices(*cable), before);
}

TEST_F(CraneTest, TheLevelLettingGoOfTheCableFirstLeavesTheCraneWithoutOne)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    // The level releasing its objects clears the crane's cable pointer; three frames then run
    // without one.
    services.ReleaseObjects();
    EXPECT_EQ(v->GetCable(), nullptr);
    Run(3);
}

TEST_F(CraneTest, WithoutALevelACraneIsMadeWithoutACableAndWorks)
{
    // The level refuses objects, so the crane gets no cable.
    services.acceptObjects = false;
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetCable(), nullptr);
    // One add is still recorded, though none is accepted.
    EXPECT_EQ(services.added.size(), 1u);
    Press(*v, kRaiseCableKey, 10);
    Press(*v, kExtendKey, 10);
    // Raising the cable leaves status 0, and extending still moves the slide.
    EXPECT_EQ(v->GetCableStatus(), 0);
    EXPECT_GT(v->FindSlide()->GetPosition(), 0.5f);
}

TEST_F(CraneTest, DestroyingACraneLeavesNoOutriggerCallbackBehind)
{
    CollisionHandler* handler = physics->GetCollisionHandler();
    const size_t before = handler->GetEntryCount();
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    // At least four collision entries come with a crane, and all go with it.
    EXPECT_GE(handler->GetEntryCount(), before + 4);
    vehicles.clear();
    EXPECT_EQ(handler->GetEntryCount(), before);
    Run(10);
}

// A body's heading in degrees, its forward being its local +x, growing to the left as the world is
// drawn.
float BodyHeading(PhysicsBody& body)
{
    // Turns the body's local +x into the world, takes its heading and converts radians to degrees
    // with 57.29578.
    return math::Heading(kit::Rotate(body.GetRigidBody()->GetRotation(), qwVector3(1.0f, 0.0f, 0.0f))) * 57.29578f;
}

// The keys turn the cab as the player sees them: "Cab Left" the way "Steer Left" turns the crane.
TEST_F(CraneTest, CabLeftTurnsTheCabTheWaySteerLeftTurnsTheCrane)
{
    Crane* v = Make("CraneWreckingBall");
    ASSERT_NE(v, nullptr);
    PhysicsBody* chassis = v->FindBody("body_sim");
    PhysicsBody* cab = v->FindBody("crane_cab");
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(cab, nullptr);
    // Sums the heading change frame by frame, each folded into -180..180, so a turn that crosses
    // 180 degrees still adds up.
    auto turnedBy = [&](PhysicsBody& body, std::initializer_list<int> keys, int frames) {
        float last = BodyHeading(body), turned = 0.0f;
        for (int key : keys)
            Key(*v, key, true);
        for (int f = 0; f < frames; ++f) {
            Run(1);
            turned += std::remainder(BodyHeading(body) - last, 360.0f);
            last = BodyHeading(body);
        }
        for (int key : keys)
            Key(*v, key, false);
        return turned;
    };
    // Sixty frames of Cab Left on the cab, then 240 of driving and steering left on the chassis.
    const float cabLeft = turnedBy(*cab, {kCabLeftKey}, 60);
    const float steerLeft = turnedBy(*chassis, {kW, kA}, 240);
    // Both to the left as the world is drawn.
    EXPECT_GT(steerLeft, 5.0f);
    EXPECT_GT(cabLeft, 0.0f);
}

} // namespace
} // namespace vehicle_test

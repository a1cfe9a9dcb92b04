// The excavator and the bulldozer on the generated demo content, made by name through the factory:
// their records, sounds, controls against the default bindings and interiors; driving and turning
// on the spot through the track drive; the hinged parts with their motors, sounds and statuses; the
// cab camera; resets and teardown.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>

#include "render/math/WorldFrame.h"
#include "physics/Controller.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/TreadedVehicle.h"
#include "services/base/qwTypeRecord.h"
#include "tests/support/RunTool.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "vehicles/tracked/Bulldozer.h"
#include "vehicles/tracked/Excavator.h"
#include "vehicles/tracked/TankTreadModel.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace vehicle_test {
namespace {

// Input codes for the Key helper. kW drives forward and kA steers left, as the driving tests below
// show. kD steers the other way: pressing it while kA is held brings the track drive's total to 0.
constexpr int kW = 17, kA = 30, kD = 32;
// The default bindings of the kinds' own controls.
constexpr int kTiltUp = 78, kTiltDown = 156, kRaiseScoop = 73, kLowerScoop = 81, kRaiseArm = 71, kLowerArm = 79,
              kCabLeft = 181, kCabRight = 55;
// The blade keys use the same codes as the excavator's tilt keys. One code works on whichever part
// the kind owns, and each PartCase row pairs the code with its own kind.
constexpr int kBladeUp = 78, kBladeDown = 156;
// Converts radians to degrees, e.g. pi/2 rad times this gives 90. The cab tests read their angles
// in radians and compare them against degree thresholds.
constexpr float kDegrees = 180.0f / 3.1415927f;

// Builds the tracked kinds on the shared machine-content fixture. Tests that make several machines
// in a loop clear the fixture's vehicles list between passes and do not use the earlier pointer
// again.
class TrackedTest : public MachineContentTest
{
protected:
    // The generated machine of that kind, settled on its tracks.
    template <class Kind> Kind* Make(const char* name, float x = 0.0f) { return Machine<Kind>(name, 30, x); }
    Excavator* MakeExcavator() { return Make<Excavator>("Excavator"); }
    Bulldozer* MakeBulldozer() { return Make<Bulldozer>("Bulldozer"); }
    // One of each, well apart.
    std::pair<Excavator*, Bulldozer*> MakeBoth()
    {
        // The excavator is made first at x = 0, so in every test that uses MakeBoth it is the
        // first machine built. The bulldozer follows at x = 30.
        Excavator* e = MakeExcavator();
        return {e, Make<Bulldozer>("Bulldozer", 30.0f)};
    }
    // Builds by the type name the factory registers and returns the common TrackedVehicle base, so
    // each parameterized test runs the same body on either kind.
    TrackedVehicle* MakeKind(const std::string& name) { return Make<TrackedVehicle>(name.c_str()); }
};

// ---- Records, sounds, controls ----

struct KindCase
{
    // The factory name. It also names the Resources folder and model file, and the bindings
    // section the kind's own controls are wired from.
    const char* name;
    // Expected both as the type id and as the kind stored in the type record.
    int id;
    // The one interior path the services must record as loaded. It is compared as a string,
    // backslashes included.
    const char* interior;
    std::vector<const char*> own; // the kind's own outputs, between the driving ones and the horn
};

// Lets gtest print a case by its name alone instead of dumping the struct, vector included.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

// One row per kind. Each own list fixes the expected order of both the outputs and the wirings, so
// reordering a list here must match the order the kind registers its controls in.
const KindCase kKinds[] = {
    {"Excavator",
     19,
     "resources\\levels\\models\\excavator_interior.qmf",
     {"Tilt Scoop Up", "Tilt Scoop Down", "Raise Scoop", "Lower Scoop", "Raise Arm", "Lower Arm", "Cab Left",
      "Cab Right"}},
    {"Bulldozer", 20, "resources\\levels\\models\\bulldozer_interior.qmf", {"Raise Scoop", "Lower Scoop"}},
};

// Each TEST_P below runs once per kKinds row.
class TrackedKindTest : public TrackedTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(TrackedKindTest, TheFactoryMakesItAsATreadedMachineWithItsRecordAndInterior)
{
    const KindCase& c = GetParam();
    // Registration is checked first, so a missing kind fails here rather than as a null vehicle
    // further down.
    ASSERT_TRUE(qwVehicleFactory::GetInstance().IsRegistered(c.name));
    TrackedVehicle* v = MakeKind(c.name);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeName(), c.name);
    EXPECT_EQ(v->GetTypeId(), c.id);
    EXPECT_EQ(v->GetTypeRecord().GetKind(), c.id);
    EXPECT_EQ(v->GetType(), 1);
    ASSERT_NE(v->GetKitVehicle(), nullptr);
    // The dynamic_cast yields null unless the kit vehicle is, or derives from, the treaded kind.
    EXPECT_NE(dynamic_cast<kit::TreadedVehicle*>(v->GetKitVehicle()), nullptr);
    EXPECT_EQ(v->GetKitVehicle()->GetWheelCount(), 4);
    ASSERT_NE(v->GetTrackDriver(), nullptr);
    // The track driver must sit at index 1 of the kit vehicle's driver components. at() throws if
    // there are fewer than two, which fails the test.
    EXPECT_EQ(v->GetKitVehicle()->GetDriverComponents().at(1), v->GetTrackDriver());
    // Building one machine must record exactly one interior load.
    ASSERT_EQ(services.loadedInteriors.size(), 1u);
    EXPECT_EQ(services.loadedInteriors[0], c.interior);
}

TEST_P(TrackedKindTest, OutputsAreRegisteredInOrderAndWiredFromCommonThenTheKindsSection)
{
    const KindCase& c = GetParam();
    TrackedVehicle* v = MakeKind(c.name);
    ASSERT_NE(v, nullptr);
    // The six driving outputs come first and in this order: the parking brake as a switch, the
    // rest analog.
    std::vector<std::pair<std::string, int>> registered = {
        {"Parking Brake On/Off", qw::Output::SWITCH}, {"Brake", qw::Output::ANALOG},
        {"Steer Left", qw::Output::ANALOG},           {"Steer Right", qw::Output::ANALOG},
        {"Throttle Up", qw::Output::ANALOG},          {"Throttle Down", qw::Output::ANALOG}};
    // Then the kind's own controls, all analog, in their kKinds order.
    for (const char* name : c.own)
        registered.push_back({name, qw::Output::ANALOG});
    // The horn closes the list as a button.
    registered.push_back({"Honk Horn", qw::Output::BUTTON});
    // The sizes are checked first, so the indexed loop cannot read past either vector.
    ASSERT_EQ(v->GetOutputs().size(), registered.size());
    for (size_t i = 0; i < registered.size(); ++i) {
        EXPECT_EQ(v->GetOutputs()[i]->GetName(), registered[i].first) << i;
        EXPECT_EQ(v->GetOutputs()[i]->GetFlags(), registered[i].second) << registered[i].first;
    }
    // The wirings follow a different order from the outputs. The Common section's seven come
    // first, steering leading and the horn last, then the kind's own controls from the section
    // named after the kind.
    std::vector<std::pair<std::string, std::string>> wired;
    for (const char* name :
         {"Steer Left", "Steer Right", "Throttle Up", "Throttle Down", "Parking Brake On/Off", "Brake", "Honk Horn"})
        wired.push_back({"Common", name});
    for (const char* name : c.own)
        wired.push_back({c.name, name});
    ASSERT_EQ(v->GetWirings().size(), wired.size());
    for (size_t i = 0; i < wired.size(); ++i) {
        const qw::Wiring& wiring = *v->GetWirings()[i];
        EXPECT_EQ(wiring.GetOutput().GetName(), wired[i].second) << i;
        // Each wiring's input must equal what the default bindings give for that section and name.
        // Changing a default binding therefore changes this expectation too.
        EXPECT_EQ(wiring.GetInput(), Bindings().GetControl(wired[i].first, wired[i].second)) << wired[i].second;
        // No binding used here may have code 0.
        EXPECT_NE(wiring.GetInput().code, 0) << wired[i].second;
    }
}

TEST_P(TrackedKindTest, HoldingWDrivesItTenMetresAlongItsHeadingWithinTenSeconds)
{
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    // Both start values are taken before the key goes down, so the check measures only the
    // distance along the starting heading.
    const qwVector3 start = bftest::ChassisPosition(*v);
    const qwVector3 forward = bftest::Forward(*v);
    Key(*v, kW, true);
    // At 30 frames a second (the 150-frame loop below is "within 5 s"), 300 frames are the ten
    // seconds of the test name.
    Frames(300);
    // The displacement is projected on the start heading, so a machine that veered would score
    // less than the distance it covered.
    EXPECT_GE(Dot(bftest::ChassisPosition(*v) - start, forward), 10.0f);
}

TEST_P(TrackedKindTest, HoldingATurnsItOnTheSpot)
{
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    const qwVector3 start = bftest::ChassisPosition(*v);
    // turned sums frame-to-frame changes instead of comparing against the start, so crossing the
    // heading's wrap is not counted as a jump.
    float previous = bftest::HeadingDegrees(*v), turned = 0.0f;
    Key(*v, kA, true);
    // Stops early once 45 degrees are reached. 150 frames are the 5 s allowed.
    for (int f = 0; f < 150 && turned < 45.0f; ++f) {
        Frames(1);
        // remainder maps each step into [-180, 180]: going from 179 to -179 gives -358, which
        // becomes 2.
        turned += std::remainder(bftest::HeadingDegrees(*v) - previous, 360.0f);
        previous = bftest::HeadingDegrees(*v);
    }
    EXPECT_GE(turned, 45.0f) << "within 5 s";
    const qwVector3 moved = bftest::ChassisPosition(*v) - start;
    // Only the x and z drift counts; y is left out of the on-the-spot check.
    EXPECT_LT(std::hypot(moved.x, moved.z), 1.5f);
}

TEST_P(TrackedKindTest, TheTrackDriveGetsTheSteeringTotalUnclampedAndUnscaled)
{
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    kit::AngularDriving* track = v->GetTrackDriver();
    ASSERT_NE(track, nullptr);
    Key(*v, kA, true);
    // One steer-left press gives the track drive the raw hundred.
    EXPECT_EQ(track->GetInput(), 100.0f);
    Key(*v, kD, true);
    // D adds its own -100. The input is the sum of the held steering inputs, so left and right
    // together give 0.
    EXPECT_EQ(track->GetInput(), 0.0f);
    Key(*v, kD, false);
    // Releasing D takes back its share, which restores A's 100.
    EXPECT_EQ(track->GetInput(), 100.0f);
    // A second input on the same control adds its own hundred.
    const qw::Input extra(0, 0, 44, 0);
    v->Wire(extra, v->FindOutput("Steer Left"));
    Key(*v, 44, true);
    // Two held inputs on one output sum to 200, past 100, so nothing clamps the total.
    EXPECT_EQ(track->GetInput(), 200.0f);
    // While the track drive exists, the driver input's steering stays 0 and the total goes to the
    // track drive alone.
    EXPECT_EQ(v->GetDriverInput()->steering, 0.0f);
    Key(*v, 44, false);
    Key(*v, kA, false);
    // Releasing both brings the total back to 0, with no leftover from the extra wiring.
    EXPECT_EQ(track->GetInput(), 0.0f);
}

TEST_P(TrackedKindTest, ResetControlsStopsTheTurnAndTheParts)
{
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    Key(*v, kA, true);
    // Picks the part by kind: the excavator's upper arm or the bulldozer's blade.
    const bool excavator = dynamic_cast<Excavator*>(v) != nullptr;
    const char* part = excavator ? "upperarm_hinge" : "blade_hinge";
    Key(*v, excavator ? kRaiseArm : kBladeUp, true);
    ASSERT_NE(Hinge(*v, part), nullptr);
    EXPECT_EQ(Hinge(*v, part)->GetDrive(), 100);
    // ResetControls must clear both the steering total and the part's drive while the keys are
    // still held down.
    v->ResetControls();
    EXPECT_EQ(v->GetTrackDriver()->GetInput(), 0.0f);
    EXPECT_EQ(v->GetSteeringTotal(), 0);
    EXPECT_EQ(Hinge(*v, part)->GetDrive(), 0);
}

// The scripts' scoop slot does nothing on either kind; their arm slot works only the bulldozer's
// blade, its one arm.
TEST_P(TrackedKindTest, TheScriptsScoopSlotDoesNothingAndTheArmSlotOnlyTheBlade)
{
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    const bool bulldozer = std::string(GetParam().name) == "Bulldozer";
    // RaiseArm reports whether it acted. It is true only on the bulldozer, where it works the
    // blade.
    EXPECT_EQ(v->RaiseArm(true, 100), bulldozer);
    // TiltScoop is refused on both kinds.
    EXPECT_FALSE(v->TiltScoop(true, 100));
    for (const char* name : {"upperarm_hinge", "bucket_hinge", "blade_hinge"})
        if (HingeController* h = Hinge(*v, name)) {
            EXPECT_EQ(h->GetDrive(), bulldozer && std::string(name) == "blade_hinge" ? 100 : 0) << name;
        }
}

TEST_P(TrackedKindTest, DestroyingItLeavesNoSoundsOrActionsBehind)
{
    // The ground is made first, so the baseline counts below already include it and only the
    // machine's share is compared.
    MakeGround();
    const std::size_t sounds = Sounds().GetSoundCount();
    kit::Subspace* space = physics->GetActiveSubspace();
    ASSERT_NE(space, nullptr);
    const std::size_t actions = space->GetActions().size();
    TrackedVehicle* v = MakeKind(GetParam().name);
    ASSERT_NE(v, nullptr);
    Key(*v, kW, true);
    Frames(10);
    // The growth check runs only with audio. The return to the baseline is checked either way.
    if (audioOk) {
        EXPECT_GT(Sounds().GetSoundCount(), sounds);
    }
    EXPECT_GT(space->GetActions().size(), actions);
    // Clearing the list destroys the machine. Two frames then run before both counts must be back
    // at their baselines.
    vehicles.clear();
    Frames(2);
    EXPECT_EQ(Sounds().GetSoundCount(), sounds);
    EXPECT_EQ(space->GetActions().size(), actions);
}

TEST_P(TrackedKindTest, TheDrivingCheckRunsItTenMetresInTenSeconds)
{
    // Runs the separate driving-check tool with the throttle held from 0 to 10 s, on this test's
    // content directory.
    const bftest::ToolRun run =
        bftest::RunTool("BF_DRIVE_CHECK", {"--kind", GetParam().name, "--root", dir.Str(), "Throttle Up@0-10"});
    ASSERT_EQ(run.status, 0);
    // Only the tool's last output line is kept; it holds the final time and position.
    std::stringstream lines(run.out);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        last = line;
    float time = 0, x = 0, y = 0, z = 0;
    // The last line must parse as four comma-separated floats: time, x, y and z.
    ASSERT_EQ(std::sscanf(last.c_str(), "%f,%f,%f,%f", &time, &x, &y, &z), 4) << last;
    EXPECT_FLOAT_EQ(time, 10.0f);
    // The horizontal distance of the final x and z from the origin must be at least 10.
    EXPECT_GE(std::hypot(x, z), 10.0f);
}

// A model with none of the kind's parts (no tracks, hinges or cab) and a wheeled car's parameters:
// every command runs and changes nothing of the parts, the statuses are 0, and without a track drive
// the steering goes to the driver input.
TEST_P(TrackedKindTest, AModelWithoutItsPartsTakesEveryCommand)
{
    const std::string name = GetParam().name;
    bftest::ModelOptions options;
    // The model is written without its .hkv; this test writes that file by hand below.
    options.hkv = false;
    bftest::WriteVehicleModel("Resources/" + name + "/" + name + ".qmf", options);
    // The car's parameters without their "Application" section.
    std::string hkv = bftest::VehicleHkv(4);
    // Finds the Application section so it can be cut out.
    const std::size_t at = hkv.find("[Application]");
    ASSERT_NE(at, std::string::npos);
    // Erases from the header to the next '[', or to the end if it is the last section. E.g. with
    // the header at 100 and the next at 160, 60 characters go.
    hkv.erase(at, hkv.find('[', at + 1) == std::string::npos ? std::string::npos : hkv.find('[', at + 1) - at);
    // Confirms that no tip-vector key survives anywhere else in the file.
    ASSERT_EQ(hkv.find("TipVector"), std::string::npos);
    // Binary mode writes the text byte for byte, with no newline translation.
    std::FILE* f = std::fopen(("Resources/" + name + "/" + name + ".hkv").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(hkv.data(), 1, hkv.size(), f);
    std::fclose(f);
    TrackedVehicle* v = MakeKind(name);
    ASSERT_NE(v, nullptr);
    // Without track nodes there are no treads and no track drive.
    EXPECT_TRUE(v->GetTreads().empty());
    EXPECT_EQ(v->GetTrackDriver(), nullptr);
    // Every part key, plus drive and steer left, is held at once. Each one is accepted even though
    // its part is missing.
    for (int key : {kTiltUp, kTiltDown, kRaiseScoop, kLowerScoop, kRaiseArm, kLowerArm, kCabLeft, kCabRight, kW, kA})
        Key(*v, key, true);
    // Without a track drive, steer left lands in the driver input as a plain 1, not the hundred
    // the track drive gets.
    EXPECT_EQ(v->GetDriverInput()->steering, 1.0f);
    Frames(60);
    for (int key : {kTiltUp, kTiltDown, kRaiseScoop, kLowerScoop, kRaiseArm, kLowerArm, kCabLeft, kCabRight, kW, kA})
        Key(*v, key, false);
    // Two frames after the releases, before the statuses and steering are read.
    Frames(2);
    EXPECT_EQ(v->GetArmStatus(), 0);
    EXPECT_EQ(v->GetScoopStatus(), 0);
    EXPECT_EQ(v->GetExtenderStatus(), 0);
    EXPECT_EQ(v->GetBladeStatus(), 0);
    EXPECT_EQ(v->GetCabRotation(), 0.0f);
    EXPECT_EQ(v->GetDriverInput()->steering, 0.0f);
    // Both calls must run with the parts absent.
    v->ResetControls();
    v->StopSounds();
    // No "Application" section: the tip vector reads 0.
    ASSERT_NE(DirtScooperOf(v), nullptr);
    EXPECT_EQ(DirtScooperOf(v)->GetScooperSetup().tipVector, qwVector3());
    EXPECT_EQ(DirtScooperOf(v)->GetScooperSetup().renderObject, nullptr);
    // One dig per frame, as EveryUpdateDumpsThenDigs shows. That is the 62 frames run here (60 and
    // 2) plus 30 more counted before this test's first frame.
    EXPECT_EQ(DirtScooperOf(v)->GetDigCount(), 30 + 62);
    if (name == "Excavator") {
        // With no cab body, the camera point is the bare attach point, untransformed.
        EXPECT_EQ(v->GetCabBody(), nullptr);
        EXPECT_EQ(v->GetCameraPoint(), v->GetCameraAttachPoint());
    }
}

// Names each instance after its kind, so runs read as Kinds/TrackedKindTest.Name/Excavator.
INSTANTIATE_TEST_SUITE_P(Kinds, TrackedKindTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// ---- The scoopers ----

// What each kind hands its scooper, with the tip vector its ".hkv" gives.
TEST_F(TrackedTest, EachKindSetsItsScooperUpWithItsOwnRecord)
{
    // Distinct tip vectors, so the record shows they come from each file; later lines win.
    for (const auto& [kind, tip] : {std::pair{"Excavator", qwVector3(0.25f, -0.5f, 0.75f)},
                                    std::pair{"Bulldozer", qwVector3(-0.125f, 0.5f, 0.0625f)}}) {
        // Append mode keeps the generated file and puts this section at its end.
        std::FILE* f = std::fopen((std::string("Resources/") + kind + "/" + kind + ".hkv").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        // %g writes these exactly representable values, such as 0.25 and -0.125, in full, so the
        // equality checks below hold.
        std::fprintf(f, "\n[Application]\nTipVectorX=%g\nTipVectorY=%g\nTipVectorZ=%g\n", tip.x, tip.y, tip.z);
        std::fclose(f);
    }
    // The machines are built after the files are written, since the tip vectors come from them.
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);

    // The expected setup is built field by field, and its equality with the machine's record then
    // checks every field at once.
    ScooperSetup bucket;
    bucket.vehicle = e;
    bucket.renderObject = e->GetModel()->FindByName("bucket_group");
    bucket.scoopBody = e->FindBody("bucket_group");
    bucket.scoopZone = nullptr;
    bucket.modelFile = e->GetModelFile();
    bucket.tipVector = {0.25f, -0.5f, 0.75f};
    bucket.capacity = 45.0f;
    bucket.pourFactor = 10.0f;
    bucket.tipThreshold = 0.0f;
    // Default settings. The blade below leaves settings and scoopZone unset instead.
    bucket.settings = ScooperSettings{};
    bucket.scoopPointCount = 7;
    bucket.pusher = 0;
    bucket.tipTestOff = true;
    ASSERT_NE(bucket.renderObject, nullptr);
    ASSERT_NE(bucket.scoopBody, nullptr);
    EXPECT_TRUE(e->IsSetUp());
    EXPECT_EQ(e->GetScooperSetup(), bucket);
    EXPECT_EQ(e->GetScoopPoints().size(), 7u);
    // Only the bucket carries dump and edge points; the blade has neither.
    EXPECT_EQ(e->GetDumpPoints().size(), 2u);
    EXPECT_EQ(e->GetEdgePoints().size(), 8u);

    ScooperSetup blade;
    blade.vehicle = b;
    blade.renderObject = b->GetModel()->FindByName("blade_sim");
    blade.scoopBody = b->FindBody("blade_sim");
    blade.modelFile = b->GetModelFile();
    blade.tipVector = {-0.125f, 0.5f, 0.0625f};
    // The blade has capacity 0 and pusher 1, where the bucket has 45 and 0.
    blade.capacity = 0.0f;
    blade.pourFactor = 10.0f;
    blade.tipThreshold = 0.0f;
    blade.scoopPointCount = 22;
    blade.pusher = 1;
    blade.tipTestOff = false;
    ASSERT_NE(blade.renderObject, nullptr);
    ASSERT_NE(blade.scoopBody, nullptr);
    EXPECT_EQ(b->GetScooperSetup(), blade);
    EXPECT_EQ(b->GetScoopPoints().size(), 22u);
    EXPECT_TRUE(b->GetDumpPoints().empty());
    EXPECT_TRUE(b->GetEdgePoints().empty());
    EXPECT_FALSE(b->IsWatchingZone());

    // Each machine is its own scooper: DirtScooperOf returns the machine's own IDirtScooper base,
    // not a separate object.
    EXPECT_EQ(DirtScooperOf(e), static_cast<IDirtScooper*>(e));
    EXPECT_EQ(DirtScooperOf(b), static_cast<IDirtScooper*>(b));
}

TEST_F(TrackedTest, TheGeneratedFilesGiveTheScoopsTheirTipVectors)
{
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    // Without appended sections, the tip vectors come from the generated files alone.
    EXPECT_EQ(e->GetScooperSetup().tipVector, qwVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(b->GetScooperSetup().tipVector, qwVector3(1.0f, 0.0f, 0.2f));
}

TEST_P(TrackedKindTest, EveryUpdateDumpsThenDigsFromTheFirstOn)
{
    MakeGround();
    // Spawned on the terrain without the fixture's maker, so both counts start at 0 before any
    // frame.
    vehicles.push_back(bftest::SpawnVehicle(GetParam().name, 0.0f, 0.0f, 0.0f, terrain.get()));
    IDirtScooper* scooper = DirtScooperOf(vehicles.back().Get());
    ASSERT_NE(scooper, nullptr);
    EXPECT_EQ(scooper->GetDumpCount(), 0);
    EXPECT_EQ(scooper->GetDigCount(), 0);
    for (int n = 1; n <= 3; ++n) {
        Frames(1);
        EXPECT_EQ(scooper->GetDumpCount(), n);
        EXPECT_EQ(scooper->GetDigCount(), n);
        // Within each frame the dump is ordered before the dig.
        EXPECT_LT(scooper->GetLastDumpOrder(), scooper->GetLastDigOrder());
    }
}

TEST_F(TrackedTest, EachKindHasItsOwnSoundsAndTheEngineRuns)
{
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    // The skip comes after both machines are made, so building them is exercised even with no
    // audio device.
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (const auto* s :
         {&e->GetEngineSound(), &e->GetBrakeEngageSound(), &e->GetBrakeReleaseSound(), &e->GetHornSound(),
          &e->GetCabSound(), &e->GetUpperArmSound(), &e->GetBucketSound(), &e->GetForearmSound(), &b->GetEngineSound(),
          &b->GetBrakeEngageSound(), &b->GetBrakeReleaseSound(), &b->GetHornSound(), &b->GetBladeSound()})
        EXPECT_TRUE(s->IsValid());
    EXPECT_TRUE(Sounds().IsPlaying(e->GetEngineSound()));
    EXPECT_TRUE(Sounds().IsPlaying(b->GetEngineSound()));
}

// ---- The part handlers ----

struct PartCase
{
    const char* kind;
    int key;
    const char* hinge;
    // The expected hinge drive, +100 or -100 depending on the key's direction.
    int drive;
    // The motor's base speed and gain factor, which must read back unchanged.
    float speed, strength;
};

// Kind, hinge and drive are enough to tell the ten rows apart.
void PrintTo(const PartCase& c, std::ostream* os)
{
    *os << c.kind << " " << c.hinge << " " << c.drive;
}

class PartHandlerTest : public TrackedTest, public ::testing::WithParamInterface<PartCase>
{
protected:
    // Maps a hinge to the sound that loops while it moves. The bulldozer has only the blade sound;
    // the excavator has one per hinge, and any other hinge (body_hinge here) falls to the cab
    // sound.
    const SoundWizard::SWHandle* SoundOf(TrackedVehicle& v, const std::string& hinge)
    {
        if (auto* b = dynamic_cast<Bulldozer*>(&v))
            return &b->GetBladeSound();
        // A reference dynamic_cast throws std::bad_cast if the machine is neither kind, which
        // fails the test.
        auto& e = dynamic_cast<Excavator&>(v);
        if (hinge == "bucket_hinge")
            return &e.GetBucketSound();
        if (hinge == "forearm_hinge")
            return &e.GetForearmSound();
        if (hinge == "upperarm_hinge")
            return &e.GetUpperArmSound();
        return &e.GetCabSound();
    }
};

TEST_P(PartHandlerTest, DrivesItsHingeWithTheMotorTableAndLoopsItsSoundWhileHeld)
{
    const PartCase& c = GetParam();
    TrackedVehicle* v = MakeKind(c.kind);
    ASSERT_NE(v, nullptr);
    HingeController* h = Hinge(*v, c.hinge);
    ASSERT_NE(h, nullptr);
    Key(*v, c.key, true);
    // The press both unlocks the hinge and sets its drive, with no frame run yet.
    EXPECT_FALSE(h->IsLocked());
    EXPECT_EQ(h->GetDrive(), c.drive);
    EXPECT_EQ(h->GetBaseSpeed(), c.speed);
    EXPECT_EQ(h->GetGainFactor(), c.strength);
    const float start = h->GetAngle();
    Frames(10);
    // The angle change times the drive is positive only if the part moved the drive's way. E.g.
    // drive -100 and a change of -0.05 give 5.
    EXPECT_GT((h->GetAngle() - start) * float(c.drive), 0.0f) << "the part moves the way the drive says";
    if (audioOk) {
        EXPECT_TRUE(Sounds().IsPlaying(*SoundOf(*v, c.hinge)));
    }
    Key(*v, c.key, false);
    // Releasing returns the drive to 0 at once, without a frame.
    EXPECT_EQ(h->GetDrive(), 0);
    if (audioOk) {
        EXPECT_FALSE(Sounds().IsPlaying(*SoundOf(*v, c.hinge)));
    }
}

INSTANTIATE_TEST_SUITE_P(Handlers, PartHandlerTest,
                         ::testing::Values(PartCase{"Excavator", kTiltUp, "bucket_hinge", 100, -1.1f, 2000.0f},
                                           PartCase{"Excavator", kTiltDown, "bucket_hinge", -100, -1.1f, 2000.0f},
                                           PartCase{"Excavator", kRaiseScoop, "forearm_hinge", 100, -1.1f, 4000.0f},
                                           PartCase{"Excavator", kLowerScoop, "forearm_hinge", -100, -1.1f, 4000.0f},
                                           PartCase{"Excavator", kRaiseArm, "upperarm_hinge", 100, -0.56f, 3000.0f},
                                           PartCase{"Excavator", kLowerArm, "upperarm_hinge", -100, -0.56f, 3000.0f},
                                           PartCase{"Excavator", kCabLeft, "body_hinge", -100, -2.0f, 500.0f},
                                           PartCase{"Excavator", kCabRight, "body_hinge", 100, -2.0f, 500.0f},
                                           PartCase{"Bulldozer", kBladeUp, "blade_hinge", 100, -0.5f, 2000.0f},
                                           PartCase{"Bulldozer", kBladeDown, "blade_hinge", -100, -0.5f, 2000.0f}));

TEST_F(TrackedTest, WithTheSoundOffAPartMovesSilently)
{
    Excavator* v = MakeExcavator();
    ASSERT_NE(v, nullptr);
    // Sound is turned off before the key, so the hinge still gets its drive while its sound stays
    // silent.
    v->SetSoundOn(false);
    Key(*v, kRaiseArm, true);
    EXPECT_EQ(Hinge(*v, "upperarm_hinge")->GetDrive(), 100);
    if (audioOk) {
        EXPECT_FALSE(Sounds().IsPlaying(v->GetUpperArmSound()));
    }
}

TEST_F(TrackedTest, StopSoundsStopsThePartSoundsToo)
{
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    for (int key : {kRaiseArm, kTiltUp, kRaiseScoop, kCabLeft})
        Key(*e, key, true);
    Key(*b, kBladeUp, true);
    for (const auto* s :
         {&e->GetUpperArmSound(), &e->GetBucketSound(), &e->GetForearmSound(), &e->GetCabSound(), &b->GetBladeSound()})
        ASSERT_TRUE(Sounds().IsPlaying(*s));
    // StopSounds must silence the part sounds even while their keys are still held.
    e->StopSounds();
    b->StopSounds();
    for (const auto* s :
         {&e->GetUpperArmSound(), &e->GetBucketSound(), &e->GetForearmSound(), &e->GetCabSound(), &b->GetBladeSound()})
        EXPECT_FALSE(Sounds().IsPlaying(*s));
    // The engine sound keeps playing after StopSounds.
    EXPECT_TRUE(Sounds().IsPlaying(e->GetEngineSound()));
}

// ---- The cab ----

TEST_F(TrackedTest, CabLeftTurnsTheCabPastItsHingesLimits)
{
    Excavator* v = MakeExcavator();
    ASSERT_NE(v, nullptr);
    HingeController* cab = Hinge(*v, "body_hinge");
    ASSERT_NE(cab, nullptr);
    // The cab hinge is set not to stop at its limits.
    EXPECT_FALSE(cab->GetStopAtLimits());
    const float start = v->GetCabRotation();
    // At the start the cab rotation equals the hinge angle.
    EXPECT_EQ(start, cab->GetAngle());
    Key(*v, kCabLeft, true);
    Frames(90);
    // remainder over 2*pi keeps the change in [-pi, pi]. E.g. 0.4 rad times kDegrees is about 23
    // degrees, past 20.
    EXPECT_GE(std::fabs(std::remainder(v->GetCabRotation() - start, 6.2831855f)) * kDegrees, 20.0f) << "within 3 s";
    // Held on: the drive law never locks it at a limit.
    Frames(300);
    EXPECT_FALSE(cab->IsLocked());
    EXPECT_EQ(cab->GetDrive(), -100);
}

// Held either way, the cab swings through facing backwards and on round more than a whole turn:
// nothing in its joint stops it short of the way the player turns it.
TEST_F(TrackedTest, TheCabTurnsRoundAndRoundEitherWay)
{
    for (int key : {kCabLeft, kCabRight}) {
        SCOPED_TRACE(key);
        Excavator* v = MakeExcavator();
        ASSERT_NE(v, nullptr);
        Key(*v, key, true);
        float turned = 0.0f;
        float last = v->GetCabRotation();
        // 450 frames are 15 seconds. Summing wrapped per-frame steps lets whole turns add up
        // instead of folding back.
        for (int frame = 0; frame < 450; ++frame) {
            Frames(1);
            const float now = v->GetCabRotation();
            turned += std::remainder(now - last, 6.2831855f);
            last = now;
        }
        // More than 400 degrees in total in either sign, past a whole turn.
        EXPECT_GT(std::fabs(turned) * kDegrees, 400.0f);
        vehicles.clear();
    }
}

TEST_F(TrackedTest, EachCabPressReplacesTheDriveAndEitherReleaseStopsIt)
{
    for (int released : {kCabLeft, kCabRight}) {
        SCOPED_TRACE(released);
        Excavator* v = MakeExcavator();
        ASSERT_NE(v, nullptr);
        HingeController* cab = Hinge(*v, "body_hinge");
        ASSERT_NE(cab, nullptr);
        // The later press replaces the earlier drive rather than adding to it: left then right
        // gives 100, not 0.
        Key(*v, kCabLeft, true);
        EXPECT_EQ(cab->GetDrive(), -100);
        Key(*v, kCabRight, true);
        EXPECT_EQ(cab->GetDrive(), 100);
        // Releasing either key, even the one pressed first, stops the cab.
        Key(*v, released, false);
        EXPECT_EQ(cab->GetDrive(), 0);
        vehicles.clear();
    }
}

TEST_F(TrackedTest, TheCabCameraRidesOnTheCab)
{
    Excavator* v = MakeExcavator();
    ASSERT_NE(v, nullptr);
    PhysicsBody* cab = v->FindBody("cab_sim");
    ASSERT_NE(cab, nullptr);
    EXPECT_EQ(v->GetCabBody(), cab);
    // The expected point is the attach point carried by the cab body's current transform,
    // recomputed on every call.
    auto expected = [&] { return kit::TransformPoint(cab->GetRigidBody()->GetTransform(), v->GetCameraAttachPoint()); };
    const qwVector3 before = v->GetCameraPoint();
    EXPECT_LT((before - expected()).Length(), 1e-4f);
    Key(*v, kCabLeft, true);
    Frames(45);
    const qwVector3 after = v->GetCameraPoint();
    EXPECT_LT((after - expected()).Length(), 1e-4f);
    EXPECT_GT((after - before).Length(), 0.1f) << "the camera turns with the cab";
}

// ---- Statuses ----

TEST_F(TrackedTest, TheArmStatusIsMinusOneAtAnyNegativeAngleAndOneAtTheTop)
{
    Excavator* v = MakeExcavator();
    ASSERT_NE(v, nullptr);
    HingeController* arm = Hinge(*v, "upperarm_hinge");
    ASSERT_NE(arm, nullptr);
    Key(*v, kLowerArm, true);
    int negative = 0;
    for (int f = 0; f < 150; ++f) {
        Frames(1);
        const float angle = arm->GetAngle();
        // Only frames clear of the upper limit by twice the tolerance are checked. In those, the
        // status must be -1 below 0 and 0 otherwise.
        if (angle + 2.0f * arm->GetTolerance() < arm->GetUpperLimit()) {
            EXPECT_EQ(v->GetArmStatus(), angle < 0.0f ? -1 : 0) << "angle " << angle;
            // Counts frames below 0 yet still clear of the lower limit. They show that -1 appears
            // before the bottom is reached.
            negative += angle < 0.0f && angle - 2.0f * arm->GetTolerance() > arm->GetLowerLimit() ? 1 : 0;
        }
    }
    EXPECT_GT(negative, 0) << "seen below 0 before its lower limit";
    Key(*v, kLowerArm, false);
    Key(*v, kRaiseArm, true);
    int status = 0;
    // Raises until the status reads 1 or ten seconds pass.
    for (int f = 0; f < 300 && status != 1; ++f) {
        Frames(1);
        status = v->GetArmStatus();
    }
    EXPECT_EQ(status, 1);
}

struct RangeCase
{
    const char* kind;
    int up, down;
    // Reads the status each row tests, through the common vehicle interface.
    int (*status)(qwVehicle&);
};

class RangeStatusTest : public TrackedTest, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(RangeStatusTest, ReachesOneAtTheTopAndMinusOneAtTheBottom)
{
    const RangeCase& c = GetParam();
    TrackedVehicle* v = MakeKind(c.kind);
    ASSERT_NE(v, nullptr);
    // Up to 1, then down to -1, with each key released before the next is pressed.
    for (const auto& [key, want] : {std::pair{c.up, 1}, std::pair{c.down, -1}}) {
        Key(*v, key, true);
        int status = 0;
        for (int f = 0; f < 300 && status != want; ++f) {
            Frames(1);
            status = c.status(*v);
        }
        EXPECT_EQ(status, want);
        Key(*v, key, false);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, RangeStatusTest,
    ::testing::Values(RangeCase{"Excavator", kTiltUp, kTiltDown, [](qwVehicle& v) { return v.GetScoopStatus(); }},
                      RangeCase{"Excavator", kRaiseScoop, kLowerScoop,
                                [](qwVehicle& v) { return v.GetExtenderStatus(); }},
                      // The blade's is an arm status: -1 anywhere below 0.
                      RangeCase{"Bulldozer", kBladeUp, kBladeDown, [](qwVehicle& v) { return v.GetBladeStatus(); }}));

// The scripts' raiseArm works the bulldozer's blade as its keys do, up to the top of its travel and
// down again; the excavator's arm is its keys' alone.
TEST_F(TrackedTest, RaiseArmWorksTheBulldozersBlade)
{
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    for (const auto& [amount, want] : {std::pair{100, 1}, std::pair{-100, -1}}) {
        // The amount's sign picks the way; RaiseArm returns true on the bulldozer both ways.
        EXPECT_TRUE(b->RaiseArm(true, amount));
        int status = 0;
        for (int f = 0; f < 300 && status != want; ++f) {
            Frames(1);
            status = b->GetBladeStatus();
        }
        EXPECT_EQ(status, want) << amount;
        // RaiseArm(false, 0) releases the blade before the other direction is tried.
        EXPECT_TRUE(b->RaiseArm(false, 0));
    }
    EXPECT_FALSE(e->RaiseArm(true, 100));
}

TEST_F(TrackedTest, EachKindAnswersOnlyItsOwnStatuses)
{
    auto [e, b] = MakeBoth();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(b, nullptr);
    Key(*b, kBladeUp, true);
    Frames(120);
    EXPECT_EQ(b->GetBladeStatus(), 1);
    // A kind answers 0 for every status it has no part for, and the bulldozer's cab rotation reads
    // exactly 0.
    EXPECT_EQ(e->GetBladeStatus(), 0);
    EXPECT_EQ(b->GetArmStatus(), 0);
    EXPECT_EQ(b->GetScoopStatus(), 0);
    EXPECT_EQ(b->GetExtenderStatus(), 0);
    EXPECT_EQ(b->GetCabRotation(), 0.0f);
}

} // namespace
// A body's heading in degrees, its forward being its local +x, growing to the left as the world is
// drawn.
float BodyHeading(PhysicsBody& body)
{
    // Rotates local +x by the body's rotation, takes the heading of that world vector and converts
    // it to degrees.
    return math::Heading(kit::Rotate(body.GetRigidBody()->GetRotation(), qwVector3(1.0f, 0.0f, 0.0f))) * kDegrees;
}

// The keys turn the cab as the player sees them: "Cab Left" the way "Steer Left" turns the machine.
TEST_F(TrackedTest, CabLeftTurnsTheCabTheWaySteerLeftTurnsTheMachine)
{
    Excavator* v = MakeExcavator();
    ASSERT_NE(v, nullptr);
    PhysicsBody* chassis = v->FindBody("body_sim");
    PhysicsBody* cab = v->FindBody("cab_sim");
    ASSERT_NE(chassis, nullptr);
    ASSERT_NE(cab, nullptr);
    // Sums wrapped per-frame heading changes over 60 frames (two seconds) with the key held, then
    // releases the key.
    auto turnedBy = [&](PhysicsBody& body, int key) {
        float last = BodyHeading(body), turned = 0.0f;
        Key(*v, key, true);
        for (int f = 0; f < 60; ++f) {
            Frames(1);
            turned += std::remainder(BodyHeading(body) - last, 360.0f);
            last = BodyHeading(body);
        }
        Key(*v, key, false);
        return turned;
    };
    const float cabLeft = turnedBy(*cab, kCabLeft);
    // Sixty idle frames separate the two turns.
    Frames(60);
    // The chassis is turned with steer left, kA.
    const float steerLeft = turnedBy(*chassis, kA);
    // Both to the left as the world is drawn.
    EXPECT_GT(steerLeft, 0.0f);
    EXPECT_GT(cabLeft, 0.0f);
}

} // namespace vehicle_test

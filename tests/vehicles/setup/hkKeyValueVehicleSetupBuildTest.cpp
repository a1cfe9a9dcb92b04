// Building a vehicle from its parameter file on the test rig: the file's vehicle behaves like the
// rig's, steering kinds, a missing file or chassis, and the guards against values no vehicle can use.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/Physics.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/vehicles/FileVehicle.h"
#include "tests/support/vehicles/VehicleRig.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

namespace {

// Fixture for building a vehicle from a parameter file on the test rig. It is also a FileVehicle,
// so its tests use rig, setup, input, physics and the Frames and Drop helpers directly.
class BuildTest : public ::testing::Test, public vehicle_test::FileVehicle
{
protected:
    // MakeRig runs before every test, so each test starts on its own rig with nothing left over
    // from the one before.
    void SetUp() override { MakeRig(); }

    // A null text pointer is passed on unchanged, which is how
    // WithoutAFileTheChassisFallsAsAPlainBox builds with no file at all. The two zeros are always
    // forwarded as they are. An empty wheel list is what the tests that expect the rig's four
    // wheels pass.
    kit::RaycastVehicle* Build(const std::string* text, int steeringKind = 1, std::vector<kit::RigidBody*> wheels = {})
    {
        return FileVehicle::Build(text, steeringKind, 0, 0, std::move(wheels));
    }
    // Reference form for a written file. It forwards the address, so both forms reach the same
    // FileVehicle::Build call.
    kit::RaycastVehicle* Build(const std::string& text, int steeringKind = 1) { return Build(&text, steeringKind); }
};

TEST_F(BuildTest, TheRigsFileRestsAndDrives)
{
    // WriteHkv turns the rig's default values into file text, so this vehicle should behave like
    // the rig's own.
    kit::RaycastVehicle* v = Build(vehicle_test::WriteHkv(vehicle_test::DefaultValues()));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->GetWheelCount(), 4);
    // Building from the defaults leaves the chassis at the rig's own mass.
    EXPECT_FLOAT_EQ(rig->Chassis()->GetMass(), vehicle_test::kRigMass);
    // Sixty frames let the suspension settle before anything is measured.
    Frames(60);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(v->GetWheelInfo(i).compression, 9.8f / 80.0f, 9.8f / 800.0f) << i;
    // Once settled, the vehicle is almost standing still.
    EXPECT_LT(v->GetInfo().speed, 0.05f);
    const qwVector3 start = rig->Chassis()->GetPosition();
    // With this input, an acceleration of -1 is what moves the chassis along GetForwardWS. The
    // check below requires at least 10 units of travel in 150 frames.
    input.acceleration = -1.0f;
    Frames(150);
    EXPECT_GE(Dot(rig->Chassis()->GetPosition() - start, v->GetForwardWS()), 10.0f);
    // The file's Framework values reach the skid framework. The angular velocity damper becomes
    // the first controller and the rig's input the first driver component.
    ASSERT_NE(setup.GetFramework(), nullptr);
    EXPECT_FLOAT_EQ(setup.GetFramework()->GetBlueprint().numberOfSkidPoints, 100.0f);
    EXPECT_EQ(setup.GetAngularVelocityDamper(), v->GetControllers().at(0));
    EXPECT_EQ(v->GetDriverComponents().at(0), &input);
}

// The rig's defaults must validate with nothing worse than INFO lines: no warning, no error and no
// key reported as not defined.
TEST(RigFile, EveryValueIsInsideTheRecommendedRanges)
{
    bftest::TempDir dir;
    kit::hkKeyValueVehicleSetup setup;
    // ReadFile returns false when the file cannot be read, which would stop the test here.
    ASSERT_TRUE(setup.ReadFile(dir.Write("rig.hkv", vehicle_test::WriteHkv(vehicle_test::DefaultValues())).string()));
    qw::DiagnosticsCapture capture;
    setup.Validate();
    EXPECT_EQ(capture.output.find("WARNING"), std::string::npos) << capture.output;
    EXPECT_EQ(capture.output.find("ERROR"), std::string::npos) << capture.output;
    EXPECT_EQ(capture.output.find("not defined"), std::string::npos) << capture.output;
}

// One steering kind as handed to Build, with the name used for the test instance.
struct KindCase
{
    int kind;
    const char* name;
};

class SteeringKindTest : public BuildTest, public ::testing::WithParamInterface<KindCase>
{
};

// Kind 1 must give SmoothSteering, kind 2 ProxySteering, and any other kind neither. Every kind
// must still be a DefaultSteering with the file's 30 degree limit in radians.
TEST_P(SteeringKindTest, PicksTheSteeringComponent)
{
    kit::RaycastVehicle* v = Build(vehicle_test::WriteHkv(vehicle_test::DefaultValues()), GetParam().kind);
    ASSERT_NE(v, nullptr);
    kit::SteeringComponent* s = v->GetSteering();
    const bool smooth = dynamic_cast<kit::SmoothSteering*>(s) != nullptr;
    const bool proxy = dynamic_cast<kit::ProxySteering*>(s) != nullptr;
    EXPECT_EQ(smooth, GetParam().kind == 1);
    EXPECT_EQ(proxy, GetParam().kind == 2);
    ASSERT_NE(dynamic_cast<kit::DefaultSteering*>(s), nullptr);
    // 30 × 0.0055555557 × 3.1415927 is about 0.5236. The 1e-7 tolerance means the conversion must
    // round the way these single-precision factors do.
    EXPECT_NEAR(static_cast<kit::DefaultSteering*>(s)->GetMaxSteeringAngle(), 30.0f * 0.0055555557f * 3.1415927f,
                1e-7f);
}

// Kind 7 stands for any number outside 0 to 2, which must end up with a plain DefaultSteering.
INSTANTIATE_TEST_SUITE_P(Kinds, SteeringKindTest,
                         ::testing::Values(KindCase{0, "Default"}, KindCase{1, "Smooth"}, KindCase{2, "Proxy"},
                                           KindCase{7, "Unknown"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildTest, WithoutAFileTheChassisFallsAsAPlainBox)
{
    // Opened before Build, so both the failed open and the missing keys are caught.
    qw::DiagnosticsCapture capture;
    kit::RaycastVehicle* v = Build(nullptr);
    ASSERT_NE(v, nullptr);
    // With no file there is no wheel count, so no wheels are made.
    EXPECT_EQ(v->GetWheelCount(), 0);
    // Without text, the build asks for a path ending in missing.hkv. The failed open is reported,
    // and the empty store then reports the whole Engine section as not defined.
    EXPECT_NE(capture.output.find("missing.hkv] - cannot be opened for input"), std::string::npos);
    EXPECT_NE(capture.output.find("Key[Engine:*] - not defined"), std::string::npos);
    EXPECT_FLOAT_EQ(rig->Chassis()->GetMass(), vehicle_test::kRigMass);
    Frames(60);
    EXPECT_NEAR(rig->Chassis()->GetPosition().y, 0.5f, 0.05f) << "rests on its own box, not on wheels";
}

// Calls the setup directly with a null chassis. Build must return null, write exactly one
// diagnostics line (counted by its line ends) and keep no vehicle.
TEST_F(BuildTest, WithoutAChassisNothingIsBuilt)
{
    qw::DiagnosticsCapture capture;
    const std::vector<kit::RigidBody*> wheels = rig->WheelBodies();
    EXPECT_EQ(setup.Build(&input, nullptr, wheels, 1, 0, 0), nullptr);
    EXPECT_EQ(std::count(capture.output.begin(), capture.output.end(), '\n'), 1);
    EXPECT_EQ(setup.GetVehicle(), nullptr);
}

TEST_F(BuildTest, AFileMassBecomesTheChassisMass)
{
    // Appended after the defaults, this Mass line wins, and the chassis takes 1200 as its mass.
    Build(vehicle_test::WriteHkv(vehicle_test::DefaultValues()) + "[Chassis]\nMass=1200\n");
    EXPECT_FLOAT_EQ(rig->Chassis()->GetMass(), 1200.0f);
}

// Values the vehicle cannot use as they stand: each is appended to the rig's file (a later line
// wins), and the check sees the built vehicle and everything reported.
struct GuardCase
{
    // Used as the test instance name.
    const char* name;
    // File text appended after the rig's defaults, overriding the same keys.
    const char* lines;
    int wheelBodies; // 0: the rig's four
    // Receives the built vehicle and all diagnostics written during Build.
    std::function<void(const kit::RaycastVehicle&, const std::string& report)> check;
};

class GuardTest : public BuildTest, public ::testing::WithParamInterface<GuardCase>
{
};

TEST_P(GuardTest, BuildsAUsableVehicleAndSaysSo)
{
    const GuardCase& c = GetParam();
    std::vector<std::unique_ptr<kit::RigidBody>> extra;
    std::vector<kit::RigidBody*> wheels = rig->WheelBodies();
    // Boxes are added to the world at height 5 until the list holds wheelBodies entries. With 0
    // the loop never runs and the rig's four bodies are used.
    while (int(wheels.size()) < c.wheelBodies) {
        // extra owns the added boxes; they are destroyed when the test ends, after Drop has run.
        extra.push_back(physics_test::MakeBox(0.5f, 10.0f));
        physics->AddRigidBody(extra.back().get(), {0.0f, 5.0f, 0.0f}, qwQuaternion());
        wheels.push_back(extra.back().get());
    }
    const std::string text = vehicle_test::WriteHkv(vehicle_test::DefaultValues()) + c.lines;
    // Captured from here on, so the check sees only what Build reported.
    qw::DiagnosticsCapture capture;
    kit::RaycastVehicle* v = Build(&text, 1, wheels);
    ASSERT_NE(v, nullptr);
    c.check(*v, capture.output);
    // Thirty frames with the guarded values must leave the chassis at a finite position.
    Frames(30);
    EXPECT_TRUE(kit::IsFinite(rig->Chassis()->GetPosition()));
    Drop();
}

// True when text appears anywhere in the report.
bool Says(const std::string& report, const char* text)
{
    return report.find(text) != std::string::npos;
}

// Each case pins one guard. A wheel count is cut to the bodies given, and to 16 even with 20
// bodies. An axle of 2 or 1e30 becomes 1, and NaN becomes 0. A coordinate system of 13 or -1
// becomes 0. A zero radius becomes 0.05. A zero mass keeps the body's own mass. Each report shows
// the file value in "%f" form.
INSTANTIATE_TEST_SUITE_P(
    Table, GuardTest,
    ::testing::Values(
        GuardCase{"SixWheelsOnFourBodies", "[General]\nNumberOfWheels=6\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      EXPECT_EQ(v.GetWheelCount(), 4);
                      EXPECT_TRUE(Says(r, "Wheel.NumberOfWheels(6.000000)")) << r;
                  }},
        GuardCase{"AThousandMillionWheels", "[General]\nNumberOfWheels=1e9\n", 20,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      // Twenty bodies are available, yet the 1e9 count still yields only 16
                      // wheels.
                      EXPECT_EQ(v.GetWheelCount(), 16);
                      EXPECT_TRUE(Says(r, "Wheel.NumberOfWheels(1000000000.000000)")) << r;
                  }},
        GuardCase{"AxleTwo", "[Wheel]\nWheel1AttachedToAxle=2\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string&) {
                      // Wheel1 in the file is index 0 in the blueprint; its axle 2 is brought down
                      // to 1.
                      EXPECT_EQ(v.GetBlueprint().wheels->Get(0).axle, 1);
                  }},
        GuardCase{"AxleHuge", "[Wheel]\nWheel1AttachedToAxle=1e30\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string&) {
                      EXPECT_EQ(v.GetBlueprint().wheels->Get(0).axle, 1);
                  }},
        GuardCase{"AxleNotANumber", "[Wheel]\nWheel1AttachedToAxle=nan\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string&) {
                      // Unlike a large number, NaN falls to axle 0, not 1.
                      EXPECT_EQ(v.GetBlueprint().wheels->Get(0).axle, 0);
                  }},
        GuardCase{"SystemThirteen", "[Chassis]\nCoordinateSystem=13\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      EXPECT_EQ(v.GetBlueprint().chassis->GetCoordinateSystemIndex(), 0);
                      EXPECT_TRUE(Says(
                          r, "Chassis.CoordinateSystem(13.000000) This co-ordinate system is not defined, using 0"))
                          << r;
                  }},
        GuardCase{"SystemMinusOne", "[Chassis]\nCoordinateSystem=-1\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      EXPECT_EQ(v.GetBlueprint().chassis->GetCoordinateSystemIndex(), 0);
                      EXPECT_TRUE(Says(r, "Chassis.CoordinateSystem(-1.000000) This co-ordinate system")) << r;
                  }},
        GuardCase{"RadiusZero", "[Wheel]\nWheel1Radius=0\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      // A zero radius is replaced by 0.05 and reported with the reason.
                      EXPECT_FLOAT_EQ(v.GetBlueprint().wheels->Get(0).radius, 0.05f);
                      EXPECT_TRUE(Says(r, "Wheel.Wheel1Radius(0.000000) Radius must be above 0")) << r;
                  }},
        GuardCase{"MassZeroKeepsTheBodysOwn", "[Chassis]\nMass=0\n", 0,
                  [](const kit::RaycastVehicle& v, const std::string& r) {
                      // A file mass of 0 is not applied; the chassis keeps the rig's mass, and the
                      // value is still reported.
                      EXPECT_FLOAT_EQ(v.GetChassisBody()->GetMass(), vehicle_test::kRigMass);
                      EXPECT_TRUE(Says(r, "Chassis.Mass(0.000000)")) << r;
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

// What a vehicle keeps and reports: its attach points after loading, the dead zones, exhaust smoke,
// the engine's pitch, the factory, destruction, and a vehicle built without a chassis.

#include <algorithm>
#include <cmath>

#include "model/QM_AttachmentPt.h"
#include "model/QM_File.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Action.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwTypeRecord.h"
#include "services/control/qwOutput.h"
#include "services/control/qwWiring.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/vehicles/base/VehicleTestFixture.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "vehicles/base/VehicleEnvironment.h"

namespace vehicle_test {
namespace {

// The throttle code under the default bindings.
constexpr int kW = 17;

// Compares a vector one axis at a time and labels each failure with `what`. A tolerance of 0
// demands exact equality.
void ExpectNear(const qwVector3& a, const qwVector3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// An attachment point's position as stored in the model file, in model coordinates, before any
// turn.
qwVector3 ModelPoint(qwVehicle& v, const char* name)
{
    const QM_File* file = v.GetModelFile();
    const float* p = file->GetAttachmentPoint(file->FindAttachmentPoint(name))->GetPosition();
    return {p[0], p[1], p[2]};
}

// ---- Loading ----

TEST_F(VehicleTest, OnLoadedFindsThePointsInTheirBodiesAndStandsTheModelUp)
{
    MakeGround();
    bftest::WriteVehicleModel("Vehicles/Loaded.qmf");
    bftest::TestKindConfig config;
    config.model = "Vehicles/Loaded.qmf";
    // Built directly instead of spawned, so the test calls OnLoaded itself. The ref pointer keeps
    // it alive until the test ends.
    qwRefPtr<qwVehicle> held(new bftest::TestVehicleKind(config));
    qwVehicle& v = *held;
    // Where every body stands against "body_sim" before the turn.
    kit::RigidBody* chassis = v.FindBody("body_sim")->GetRigidBody();
    const kit::Transform before = chassis->GetTransform();
    std::vector<kit::Transform> relative;
    for (const auto& body : v.GetBodies()) {
        const kit::Transform t = body->GetRigidBody()->GetTransform();
        // Each body's rotation and offset expressed in the chassis frame, so they can be compared
        // after the turn.
        relative.push_back({kit::Multiply(kit::Conjugate(before.rotation), t.rotation),
                            kit::Rotate(kit::Conjugate(before.rotation), t.position - before.position)});
    }

    v.OnLoaded();
    const kit::Transform after = chassis->GetTransform();
    // Attach points are stored relative to where the chassis started, in the model's own axes.
    ExpectNear(v.GetCameraAttachPoint(), ModelPoint(v, "camera_attachpoint") - before.position, 1e-5f, "camera");
    ExpectNear(v.GetVehicleAttachPoint(), ModelPoint(v, "vehicle_attachpoint") - before.position, 1e-5f, "vehicle");
    ASSERT_TRUE(v.HasSmokePoint());
    ExpectNear(v.GetSmokePoint(), ModelPoint(v, "smokepoint") - before.position, 1e-5f, "smoke");
    // The camera point in the world is the stored attach point carried through the chassis pose
    // after the turn.
    ExpectNear(v.GetCameraPoint(), kit::TransformPoint(after, v.GetCameraAttachPoint()), 1e-5f, "camera in world");

    // -90 degrees about x: the model's z is the world's up.
    EXPECT_NEAR(after.rotation.w, std::cos(-0.7853982f), 1e-6f);
    // A turn of θ about x has w = cos(θ/2) and x = sin(θ/2). With θ = -90°, both have magnitude
    // 0.7071 and x is negative.
    EXPECT_NEAR(after.rotation.v.x, std::sin(-0.7853982f), 1e-6f);
    EXPECT_NEAR(after.rotation.v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(after.rotation.v.z, 0.0f, 1e-6f);
    ExpectNear(kit::Rotate(after.rotation, qwVector3(0, 0, 1)), qwVector3(0, 1, 0), 1e-5f, "up");
    for (std::size_t i = 0; i < v.GetBodies().size(); ++i) {
        const kit::Transform t = v.GetBodies()[i]->GetRigidBody()->GetTransform();
        // The offset in the turned chassis frame must equal the one recorded before, so the whole
        // model turned as one rigid piece.
        const qwVector3 offset = kit::Rotate(kit::Conjugate(after.rotation), t.position - after.position);
        ExpectNear(offset, relative[i].position, 1e-5f, v.GetBodies()[i]->GetName().c_str());
    }
}

TEST_F(VehicleTest, NoSmokePointAtTheLowestDetail)
{
    MakeGround();
    // Graphic detail 0: the smoke point is not looked up, so even with the throttle held no puffs
    // are recorded.
    services.graphicDetail = 0;
    qwVehicle* v = Spawn("TestSedan");
    EXPECT_FALSE(v->HasSmokePoint());
    v->OnKey(kW, true);
    Frames(5);
    EXPECT_TRUE(services.smoke.empty());
}

struct DeadZoneCase
{
    // Dead-zone points written into the model.
    int points;
    // How many the vehicle is expected to keep.
    int kept;
};

class DeadZoneTest : public VehicleTest, public testing::WithParamInterface<DeadZoneCase>
{
};

TEST_P(DeadZoneTest, KeepsAtMostTen)
{
    MakeGround();
    bftest::ModelOptions model;
    model.deadZones = GetParam().points;
    qwVehicle* v = Spawn("TestZones", {}, model);
    EXPECT_EQ(v->GetDeadZoneCount(), GetParam().kept);
    EXPECT_EQ(int(v->GetDeadZonePoints().size()), GetParam().kept);
}

// Twelve points written leave ten, so the count is capped at ten.
INSTANTIATE_TEST_SUITE_P(Counts, DeadZoneTest,
                         testing::Values(DeadZoneCase{0, 0}, DeadZoneCase{4, 4}, DeadZoneCase{10, 10},
                                         DeadZoneCase{12, 10}));

TEST_F(VehicleTest, PointsPastTheFirst32AreNotFound)
{
    MakeGround();
    bftest::ModelOptions model;
    model.fillerPoints = 30; // camera and vehicle points are 31st and 32nd, the rest beyond
    qwVehicle* v = Spawn("TestCrowded", {}, model);
    // A non-zero vehicle point shows the 32nd point was still found, while the smoke and dead-zone
    // points past it were not.
    EXPECT_NE(v->GetVehicleAttachPoint(), qwVector3());
    EXPECT_FALSE(v->HasSmokePoint());
    EXPECT_EQ(v->GetDeadZoneCount(), 0);
}

TEST_F(VehicleTest, DeadZonesFollowTheChassis)
{
    MakeGround();
    // Spawned at a heading of 30, so the chassis axes differ from the world axes.
    qwVehicle* v = Spawn("TestSedan", {}, {}, 0.0f, 0.0f, 30.0f);
    Frames(30);
    v->OnKey(kW, true);
    const qwVector3 start = bftest::ChassisPosition(*v);
    // Drives until it has covered 10, giving up when the step count reaches 900.
    while ((bftest::ChassisPosition(*v) - start).Length() < 10.0f && physics->GetStepCount() < 900)
        Frames(1);
    ASSERT_GE((bftest::ChassisPosition(*v) - start).Length(), 10.0f);
    const std::vector<qwVector3> zone = v->GetDeadZonePoints();
    ASSERT_EQ(zone.size(), 4u);
    // Each corner lies under the chassis box (4 x 2 m), below its centre.
    kit::RigidBody* chassis = v->FindBody("body_sim")->GetRigidBody();
    const kit::Transform pose = chassis->GetTransform();
    for (const qwVector3& p : zone) {
        // The corner in chassis coordinates.
        const qwVector3 local = kit::Rotate(kit::Conjugate(pose.rotation), p - pose.position);
        EXPECT_LE(std::fabs(local.x), 2.0f);
        EXPECT_LE(std::fabs(local.y), 1.0f);
        EXPECT_LT(p.y, pose.position.y);
        // Every corner lies hypot(1.9, 0.9) ≈ 2.10 from the centre in the horizontal plane, as
        // corners at ±1.9 and ±0.9 would.
        EXPECT_NEAR(std::hypot(p.x - pose.position.x, p.z - pose.position.z), std::hypot(1.9f, 0.9f), 0.01f);
    }
}

// ---- Exhaust ----

TEST_F(VehicleTest, FullThrottleBlowsTwoPuffsEveryFrame)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    Frames(10);
    // Puffs from the settling frames are dropped so that each frame below can be counted.
    services.smoke.clear();
    v->OnKey(kW, true); // acceleration -1.0
    kit::RigidBody* chassis = v->FindBody("body_sim")->GetRigidBody();
    // Steps and updates by hand so that each frame's puff can be checked right after its Update.
    for (int i = 0; i < 5; ++i) {
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        v->Update(kFrameTime);
        // Exactly one puff record per Update.
        ASSERT_EQ(services.smoke.size(), std::size_t(i + 1));
        const auto& puff = services.smoke.back();
        EXPECT_EQ(puff.count, 2);
        // Emitted at the smoke point carried through the chassis pose after this frame's step.
        ExpectNear(puff.position, kit::TransformPoint(chassis->GetTransform(), v->GetSmokePoint()), 1e-5f, "at");
        // The puff inherits nine tenths of the chassis velocity.
        ExpectNear(puff.velocity, chassis->GetLinearVelocity() * 0.9f, 1e-5f, "velocity");
        ExpectNear(puff.a, qwVector3(0, -0.5f, 0), 0.0f, "a");
        ExpectNear(puff.b, qwVector3(0, 1, 0), 0.0f, "b");
    }
    // A light foot makes no smoke.
    v->GetDriverInput()->acceleration = 0.4f;
    services.smoke.clear();
    Frames(3);
    EXPECT_TRUE(services.smoke.empty());
}

// ---- Engine sound ----

TEST_F(VehicleTest, EngineSoundValueSpansFromSixTenthsToElevenTenthsOfTheBase)
{
    // Without an audio device no engine sound exists to check.
    if (!audioOk)
        GTEST_SKIP() << "no audio device";
    MakeGround();
    bftest::TestKindConfig config;
    config.engineSound = Tone("engine.wav", 22050);
    qwVehicle* v = Spawn("TestEngine", config);
    // The tone's 22050 sample rate becomes the engine's base frequency.
    ASSERT_EQ(v->GetEngineBaseFrequency(), 22050u);
    EXPECT_TRUE(Sounds().IsPlaying(v->GetEngineSound()));
    // The three cases fit base × (0.6 + 0.5 × rpm / max), truncated: 22050 × 0.6 = 13230, 22050 ×
    // 1.1 = 24255, and at half speed 22050 × 0.25 = 5512.5 adds 5512.
    EXPECT_EQ(v->GetEngineSoundValue(0.0f, 6000.0f), 13230);
    EXPECT_EQ(v->GetEngineSoundValue(6000.0f, 6000.0f), 24255);
    EXPECT_EQ(v->GetEngineSoundValue(3000.0f, 6000.0f), 13230 + 5512);

    // Every 0.3 s the pitch follows the mean engine speed of the frames since.
    v->OnKey(kW, true);
    float sum = 0.0f;
    int count = 0;
    float time = 0.0f;
    std::uint32_t hertz = 0;
    while (time < kFrameTime * 9.5f) {
        physics->StepOnce(kFrameTime, physics->GetSubsteps());
        // Engine speed is read after the step and before Update, the value that frame's Update
        // sees.
        sum += v->GetKitVehicle()->GetInfo().rpm;
        ++count;
        time += kFrameTime;
        v->Update(kFrameTime);
        // Stops at the first Update whose summed time reaches the sample time, so the mean covers
        // exactly that sample's frames.
        if (time >= qwVehicle::kEngineSampleTime)
            break;
    }
    ASSERT_TRUE(Sounds().GetFrequency(v->GetEngineSound(), hertz));
    // The playing frequency must be the value for the mean engine speed over the sample.
    EXPECT_EQ(hertz, std::uint32_t(v->GetEngineSoundValue(sum / float(count), 6000.0f)));
    // With the throttle held, the mean engine speed lifts the pitch above the idle value of 13230.
    EXPECT_GT(hertz, 13230u);

    // Sound off stops the engine, and on again does not restart it.
    v->SetSoundOn(false);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetEngineSound()));
    v->SetSoundOn(true);
    EXPECT_FALSE(Sounds().IsPlaying(v->GetEngineSound()));
}

TEST_F(VehicleTest, WithoutAnEngineSoundTheBaseStaysAHundred)
{
    MakeGround();
    qwVehicle* v = Spawn("TestSedan");
    // Without a sound the base stays at 100 and does not scale with engine speed at either end.
    EXPECT_EQ(v->GetEngineBaseFrequency(), 100u);
    EXPECT_EQ(v->GetEngineSoundValue(6000.0f, 6000.0f), 100);
    EXPECT_EQ(v->GetEngineSoundValue(0.0f, 6000.0f), 100);
}

// ---- Factory ----

TEST(VehicleFactory, FindsKindsByTheirRecordNameAndReplaces)
{
    qwVehicleFactory& factory = qwVehicleFactory::GetInstance();
    // An unknown name yields an empty holder.
    EXPECT_FALSE(factory.Create("NoSuchKind"));

    int made = 0;
    factory.Register("TestReplaced", [&made] {
        ++made;
        return qwVehicleFactory::Holder();
    });
    // The creator runs once even though the holder it returns is empty.
    EXPECT_FALSE(factory.Create("TestReplaced"));
    EXPECT_EQ(made, 1);
    factory.Register("TestReplaced", [&made] {
        made += 10;
        return qwVehicleFactory::Holder();
    });
    factory.Create("TestReplaced");
    // 1 + 10 = 11: re-registering the name replaced the first creator instead of adding a second.
    EXPECT_EQ(made, 11);

    RegisterVehicleCreator<bftest::TestVehicleKind> registrar;
    EXPECT_TRUE(factory.IsRegistered(bftest::TestVehicleKind::TypeRecord().GetName()));
    // The registrar files the kind under its type record's name.
    EXPECT_EQ(bftest::TestVehicleKind::TypeRecord().GetName(), "TestVehicle");
}

TEST_F(VehicleTest, TheRegisteredCreatorMakesTheKind)
{
    MakeGround();
    bftest::WriteVehicleModel("Vehicles/Default.qmf");
    // Points the kind's default config at the model just written, so the registered creator can
    // build it.
    bftest::TestVehicleKind::DefaultConfig().model = "Vehicles/Default.qmf";
    RegisterVehicleCreator<bftest::TestVehicleKind> registrar;
    qwRefPtr<qwVehicle> v = bftest::SpawnVehicle("TestVehicle", 0, 0, 0, terrain.get());
    ASSERT_TRUE(v);
    // The returned pointer is the only reference.
    EXPECT_EQ(v->GetRefCount(), 1);
    EXPECT_EQ(v->GetTypeName(), "TestVehicle");
    EXPECT_EQ(v->GetTypeId(), 90);
    EXPECT_EQ(&v->GetTypeRecord(), &bftest::TestVehicleKind::TypeRecord());
    EXPECT_EQ(v->GetType(), PhysicalObject::kTypeVehicle);
    // The parameter path is the model path with an .hkv extension.
    EXPECT_EQ(v->GetParameterPath(), "Vehicles/Default.hkv");
    EXPECT_NE(v->GetKitVehicle(), nullptr);
}

// ---- Destruction ----

TEST_F(VehicleTest, DestroyingAVehicleLeavesNothingOfItInTheWorld)
{
    MakeGround();
    bftest::TestKindConfig config;
    if (audioOk) {
        config.engineSound = Tone("engine.wav");
        config.engageSound = Tone("engage.wav");
        config.releaseSound = Tone("release.wav");
        config.hornSound = Tone("horn.wav");
    }
    qwVehicle* v = Spawn("TestSedan", config);
    Frames(60);
    ASSERT_TRUE(v->IsHoldActive());
    // The interior is recorded by the services, which hold the second reference to it.
    ASSERT_NE(services.interiors.size(), 0u);
    qw3DObject* interior = v->GetInterior();
    ASSERT_EQ(interior, services.interiors.back());
    EXPECT_EQ(interior->GetRefCount(), 2);
    // A reference to the live list, so the checks after destruction see its current contents.
    const auto& actions = physics->GetActiveSubspace()->GetActions();
    kit::Action* kit = v->GetKitVehicle();
    kit::Action* group = v->GetHoldGroup();
    ASSERT_NE(std::find(actions.begin(), actions.end(), kit), actions.end());
    ASSERT_NE(std::find(actions.begin(), actions.end(), group), actions.end());
    if (audioOk) {
        // Four sounds: engine, engage, release and horn.
        ASSERT_EQ(Sounds().GetSoundCount(), 4u);
    }

    // Drops the only reference, destroying the vehicle.
    vehicles.clear();
    EXPECT_EQ(std::find(actions.begin(), actions.end(), kit), actions.end());
    EXPECT_EQ(std::find(actions.begin(), actions.end(), group), actions.end());
    EXPECT_EQ(Sounds().GetSoundCount(), 0u);
    // Only the services' reference to the interior remains.
    EXPECT_EQ(interior->GetRefCount(), 1);
    // The world keeps stepping with the vehicle gone.
    Frames(60);
}

// ---- The intersection solver ----

TEST_F(VehicleTest, TheWheelsSeeTheWorldAsItStoodWhenTheVehicleWasBuilt)
{
    MakeGround();
    // A box in the world before the vehicle, a phantom, and a box added after it.
    auto before = physics_test::MakeBox(1.0f, 10.0f);
    physics->AddRigidBody(before.get(), qwVector3(20, 0.5f, 0), qwQuaternion());
    auto phantom = physics_test::MakeBox(1.0f, 10.0f);
    phantom->SetPhantom(true);
    physics->AddRigidBody(phantom.get(), qwVector3(30, 0.5f, 0), qwQuaternion());
    qwVehicle* v = Spawn("TestSedan");
    auto later = physics_test::MakeBox(1.0f, 10.0f);
    physics->AddRigidBody(later.get(), qwVector3(-20, 0.5f, 0), qwQuaternion());

    const kit::IntersectionSolver* solver = v->GetIntersectionSolver();
    ASSERT_NE(solver, nullptr);
    // Non-phantom bodies that existed at build time, terrain included, are in the set.
    EXPECT_TRUE(solver->Contains(*before));
    EXPECT_TRUE(solver->Contains(*terrain->Object()->GetFirstBody()->GetRigidBody()));
    EXPECT_FALSE(solver->Contains(*phantom));
    EXPECT_FALSE(solver->Contains(*later));
    // The vehicle's own bodies are never in it.
    for (const auto& body : v->GetBodies())
        EXPECT_FALSE(solver->Contains(*body->GetRigidBody())) << body->GetName();

    // A body destroyed after the build leaves the set; the wheels go on casting.
    const std::size_t count = solver->GetBodies().size();
    before.reset();
    // Destroying a body shrinks the set by one.
    EXPECT_EQ(solver->GetBodies().size(), count - 1);
    v->OnKey(kW, true);
    // Drives on after the removal.
    Frames(30);
}

// ---- Without a chassis ----

TEST_F(VehicleTest, AModelWithoutAChassisGivesAnInertVehicle)
{
    MakeGround();
    bftest::ModelOptions model;
    // A model written without a chassis body.
    model.chassis = false;
    qwVehicle* v = Spawn("TestInert", {}, model);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKitVehicle(), nullptr);
    EXPECT_EQ(v->GetDeadZoneCount(), 0);
    EXPECT_FALSE(v->HasSmokePoint());
    // Keys are refused when there is no kit vehicle.
    EXPECT_FALSE(v->OnKey(kW, true));
    // Without a kit vehicle no key reaches the wirings.
    ASSERT_FALSE(v->GetWirings().empty());
    // Every wiring's command must be inactive.
    for (const auto& wiring : v->GetWirings())
        EXPECT_EQ(wiring->GetOutput().GetCommand()->IsActive(), 0) << wiring->GetOutput().GetName();
    EXPECT_FALSE(v->OnJoystick(0, 1, 50));
    // These direct controls report true even with no kit vehicle.
    EXPECT_TRUE(v->Throttle(true, -100));
    EXPECT_TRUE(v->Steer(true, 100));
    EXPECT_TRUE(v->Brake(true, 100));
    EXPECT_TRUE(v->HonkHorn(true, 100));
    EXPECT_FALSE(v->ActivateMovementConstraints());
    EXPECT_FALSE(v->DeactivateMovementConstraints());
    // With no kit vehicle, loading, frames, sound and reset calls must leave every reading at zero
    // or empty.
    v->OnLoaded();
    Frames(30);
    EXPECT_EQ(v->GetMoving(), 0);
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_TRUE(services.smoke.empty());
    EXPECT_TRUE(v->GetDeadZonePoints().empty());
    v->StopSounds();
    v->ResetControls();
    v->SetSoundOn(false);
    EXPECT_EQ(v->GetValue(), 0.0f);
    EXPECT_EQ(v->GetArmStatus() + v->GetBladeStatus() + v->GetScoopStatus() + v->GetExtenderStatus() +
                  v->GetBedStatus() + v->GetCableStatus() + v->GetOutriggerStatus() + v->GetHookStatus(),
              0);
    EXPECT_EQ(v->GetCabRotation(), 0.0f);
    EXPECT_FALSE(v->RaiseArm(true, 100));
    EXPECT_FALSE(v->TiltScoop(true, 100));
    EXPECT_FALSE(v->Unhook(1, 0));
    EXPECT_EQ(v->GetCabBody(), nullptr);
}

TEST_F(VehicleTest, NoServicesNoInteriorNoHold)
{
    // Removes the world services, so no terrain, interior list or detail setting is available.
    VehicleEnvironment::Get().SetWorld(nullptr);
    bftest::TerrainFixture ground;
    // Spawned without a terrain from MakeGround, since none was made here.
    qwVehicle* v = Spawn("TestSedan", {}, {}, 0.0f, 0.0f);
    ASSERT_TRUE(v && v->GetKitVehicle());
    EXPECT_EQ(v->GetInterior(), nullptr);
    // Without a jobsite the detail is the player's default, high: the exhaust point is found, and
    // its smoke goes nowhere.
    EXPECT_TRUE(v->HasSmokePoint());
    // With no services, loading an interior fails.
    EXPECT_FALSE(v->LoadInterior("resources\\levels\\models\\crane_interior.qmf"));
    Frames(60);
    // Without services there is nothing to hold against.
    EXPECT_FALSE(v->IsHoldActive());
    EXPECT_FALSE(v->ActivateMovementConstraints());
}

TEST_F(VehicleTest, AMissingParameterFileLeavesAPlainBody)
{
    MakeGround();
    bftest::ModelOptions model;
    // The model is written without its parameter file.
    model.hkv = false;
    qwVehicle* v = Spawn("TestNoFile", {}, model);
    ASSERT_NE(v, nullptr);
    v->OnKey(kW, true);
    Frames(60);
    // Every coordinate must stay finite after two seconds of throttle.
    for (float c : {bftest::ChassisPosition(*v).x, bftest::ChassisPosition(*v).y, bftest::ChassisPosition(*v).z})
        EXPECT_TRUE(std::isfinite(c));
}

} // namespace
} // namespace vehicle_test

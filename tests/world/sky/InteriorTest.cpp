// The cab interiors of the generated machines: which cab each kind loads, the cab view's camera
// carried by the interior, and an interior that outlives its vehicle or its level.

#include <string>

#include "physics/PhysicsBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/vehicles/base/MachineContentFixture.h"
#include "tests/world/dirt/DirtFixture.h"
#include "vehicles/base/qwVehicle.h"
#include "world/sky/qwInterior.h"

namespace bftest {
namespace {

constexpr float kDt = 1.0f / 30.0f;

class Interiors : public DirtTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vehicle_test::CopyGeneratedContent(dir.Path()));
        DirtTest::SetUp();
        RegisterVehicleKinds();
    }

    qwInterior* InteriorOf(const qwVehicle& v) { return dynamic_cast<qwInterior*>(v.GetInterior()); }

    // A world step, the level's update and the scene's, as the frame runs them.
    void Frame()
    {
        physics->StepOnce(kDt, physics->GetSubsteps());
        levels->Update(kDt);
        qwUpdateContext ctx;
        ctx.frameTime = kDt;
        level->Scene().Root()->UpdateTree(ctx);
    }
};

struct KindCase
{
    const char* kind;
    const char* interior; // null: none
};

class InteriorKinds : public Interiors, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(InteriorKinds, EachKindLoadsItsCabOutsideThePhysicsWorld)
{
    const KindCase& c = GetParam();
    qwVehicle* v = levels->AddVehicle(c.kind, 32, 32, {});
    ASSERT_NE(v, nullptr);
    qwInterior* interior = InteriorOf(*v);
    ASSERT_NE(interior, nullptr);
    // The vehicle's reference is the only one.
    EXPECT_EQ(interior->GetRefCount(), 1);
    if (!c.interior) {
        EXPECT_EQ(interior->GetInteriorModel(), nullptr);
        EXPECT_EQ(interior->GetVehicle(), nullptr);
        return;
    }
    EXPECT_EQ(interior->GetVehicle(), v);
    ASSERT_NE(interior->GetInteriorObject(), nullptr);
    EXPECT_EQ(interior->GetInteriorObject()->GetModelFileName(),
              std::string("resources\\levels\\models\\") + c.interior + ".qmf");
    ASSERT_NE(interior->GetInteriorModel(), nullptr);
    EXPECT_EQ(interior->FindByName("Interior"), interior->GetInteriorModel());
    EXPECT_GT(interior->GetInteriorModel()->GetChildCount(), 0u);
    ASSERT_GT(interior->GetInteriorObject()->GetBodyCount(), 0);
    for (const auto& body : interior->GetInteriorObject()->GetBodies())
        EXPECT_EQ(body->GetRigidBody()->GetSubspace(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InteriorKinds,
    ::testing::Values(KindCase{"Sedan", "ventura_interior"}, KindCase{"FlatbedTruck", "dumptruck_interior"},
                      KindCase{"CraneWreckingBall", "crane_interior"}, KindCase{"Cow", "crane_interior"},
                      KindCase{"CraneHook", "crane_interior"}, KindCase{"DumpTruck", "dumptruck_interior"},
                      KindCase{"FrontEndLoaderScoop", "frontendloader_interior"},
                      KindCase{"FrontEndLoaderFork", "frontendloader_interior"},
                      KindCase{"Excavator", "excavator_interior"}, KindCase{"Bulldozer", "bulldozer_interior"}),
    [](const auto& info) { return std::string(info.param.kind); });

class CabView : public Interiors, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(CabView, TheCameraRidesAtTheCameraPointTurnedLikeTheCab)
{
    qwVehicle* v = levels->AddVehicle(GetParam(), 32, 32, {});
    ASSERT_NE(v, nullptr);
    qwInterior* interior = InteriorOf(*v);
    ASSERT_NE(interior, nullptr);
    level->AddToScene(interior);
    manager->SetCameraMode(qwCamera::Cab);
    qwCamera* camera = manager->GetCamera();
    PhysicsBody* cab = v->GetCabBody();
    ASSERT_NE(cab, nullptr);
    // The machine is set down just above the ground and settles, so its pose changes.
    qwVector3 first;
    for (int frame = 0; frame < 45; ++frame) {
        Frame();
        if (frame == 0)
            first = camera->GetPosition();
        const qwVector3 point = v->GetCameraPoint();
        EXPECT_NEAR((camera->GetPosition() - point).Length(), 0.0f, 1e-5f) << frame;
        const kit::Transform pose = cab->GetTransform();
        // The camera looks along its orientation's y axis: that is the cab's ahead (its model's
        // x axis), and its up stays the cab's up.
        const math::Matrix got = math::RotationQuaternion(camera->cabOrientation);
        const math::Matrix turn = math::RotationQuaternion(ToXyzw(pose.rotation));
        EXPECT_NEAR((math::TransformNormal({0, 1, 0}, got) - math::TransformNormal({1, 0, 0}, turn)).Length(), 0.0f,
                    1e-5f);
        EXPECT_NEAR((math::TransformNormal({0, 0, 1}, got) - math::TransformNormal({0, 0, 1}, turn)).Length(), 0.0f,
                    1e-5f);
        EXPECT_EQ(interior->GetInteriorModel()->GetPosition(), pose.position);
    }
    EXPECT_GT((camera->GetPosition() - first).Length(), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Machines, CabView,
                         ::testing::Values("CraneHook", "DumpTruck", "FrontEndLoaderScoop", "Sedan"));

TEST_F(Interiors, AnInteriorInTheSceneOutlivesItsVehicleAndThenItsLevel)
{
    qwVehicle* shown = levels->AddVehicle("DumpTruck", 20, 20, {});
    qwVehicle* hidden = levels->AddVehicle("Bulldozer", 40, 40, {});
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    qwInterior* interior = InteriorOf(*shown);
    level->AddToScene(interior);
    EXPECT_EQ(interior->GetRefCount(), 2);
    Frame();
    const qwVector3 camera = manager->GetCamera()->GetPosition();

    // The vehicle goes; its interior stays in the scene, following nothing.
    level->RemoveVehicle(shown);
    EXPECT_EQ(interior->GetRefCount(), 1);
    EXPECT_EQ(interior->GetVehicle(), nullptr);
    Frame();
    EXPECT_EQ(manager->GetCamera()->GetPosition(), camera);
    // An interior outside the scene goes with its vehicle (the leak checker sees the rest).
    level->RemoveVehicle(hidden);
    Frame();

    // With no level current, the level's scene lets the interior go.
    levels->DeleteLevel();
    EXPECT_EQ(levels->GetCurrentLevel(), nullptr);
    level.reset();
}

} // namespace
} // namespace bftest

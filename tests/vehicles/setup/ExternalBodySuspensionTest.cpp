// A suspension whose hardpoints ride on another body: the point list, the hardpoints it gives each
// wheel, and a loader-like rig whose front frame is welded to the chassis straight or folded.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/Physics.h"
#include "platform/physics/Action.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/vehicles/FileVehicle.h"

namespace {

// Used only to turn each fold case's degrees into the radians that the yaw quaternion and the acos
// check take.
constexpr float kPi = 3.1415927f;

// ---- The point list ----

struct PointCase
{
    // Each case sets one point on wheel of a new suspension and expects the list to hold size
    // entries afterwards, with the set wheel holding the point and every lower index a default
    // (zero) vector.
    const char* name;
    int wheel;
    size_t size; // of the list afterwards
};

class ExternalPointTest : public ::testing::TestWithParam<PointCase>
{
};

TEST_P(ExternalPointTest, GrowsWithZeroVectorsUpToTheWheel)
{
    kit::ExternalBodySuspension s(kit::ExternalBodySuspensionBP{}, 4);
    const qwVector3 p(1.0f, 2.0f, 3.0f);
    s.SetExternalPoint(GetParam().wheel, p);
    const std::vector<qwVector3>& points = s.GetExternalPoints();
    ASSERT_EQ(points.size(), GetParam().size);
    for (size_t i = 0; i < points.size(); ++i) {
        // Only the index named by the case holds p; the entries below it must equal qwVector3(),
        // so the list is padded with zero vectors rather than left with leftover values.
        const qwVector3 expected = int(i) == GetParam().wheel ? p : qwVector3();
        EXPECT_EQ(points[i].x, expected.x) << i;
        EXPECT_EQ(points[i].y, expected.y) << i;
        EXPECT_EQ(points[i].z, expected.z) << i;
    }
}

// Wheel 0 gives a list of 1, and wheel 2 a list of 3 whose first two entries are zero. A negative
// index and 1 << 30 both leave the list empty, so an out-of-range wheel is ignored rather than
// growing or resizing the list.
INSTANTIATE_TEST_SUITE_P(Table, ExternalPointTest,
                         ::testing::Values(PointCase{"First", 0, 1}, PointCase{"Third", 2, 3},
                                           PointCase{"Negative", -1, 0}, PointCase{"Huge", 1 << 30, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Built from a file ----

class ExternalBuild : public ::testing::Test, public vehicle_test::FileVehicle
{
protected:
    // Places the rig at `at`, writes rigValues as .hkv text and builds the vehicle from it;
    // callers check the returned pointer for null before going on.
    kit::RaycastVehicle* Build(const vehicle_test::RigValues& rigValues, const qwVector3& at = {0.0f, 1.2f, 0.0f})
    {
        MakeRig(at);
        const std::string text = vehicle_test::WriteHkv(rigValues);
        return FileVehicle::Build(&text, 0, 1, 0);
    }
    // The dynamic_cast result is dereferenced unchecked, so this is only for tests whose build
    // produced an external-body suspension.
    kit::ExternalBodySuspension& Suspension() const
    {
        return *dynamic_cast<kit::ExternalBodySuspension*>(setup.GetSuspension());
    }
    // A world point in the chassis frame.
    qwVector3 InChassis(const qwVector3& world) const
    {
        // The inverse of the chassis transform: subtract its position, then rotate by the
        // conjugate, which undoes a unit rotation.
        const kit::Transform c = rig->Chassis()->GetTransform();
        return kit::Rotate(kit::Conjugate(c.rotation), world - c.position);
    }
};

void ExpectNear(const qwVector3& a, const qwVector3& b, float tolerance, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(ExternalBuild, EachWheelWithAPointTakesItFromTheExternalBody)
{
    ASSERT_NE(Build(vehicle_test::DefaultValues()), nullptr);
    kit::ExternalBodySuspension* s = dynamic_cast<kit::ExternalBodySuspension*>(setup.GetSuspension());
    ASSERT_NE(s, nullptr);
    // A body turned and set off from the chassis, kept out of the world's collisions.
    auto frame = physics_test::MakeBox(0.5f, 10.0f);
    qwQuaternion turn;
    turn.SetAxisAngle(0.7f, qwVector3(0.3f, 0.9f, 0.1f).Normalized());
    physics->AddRigidBody(frame.get(), {3.0f, 4.0f, -2.0f}, turn);
    s->SetExternalBody(frame.get());
    const qwVector3 p(0.5f, -0.25f, 1.0f);
    s->SetExternalPoint(2, p);
    // Half a frame of update makes the suspension read the frame's pose and recompute every
    // hardpoint from it.
    s->Update(*vehicle, vehicle_test::kFrame / 2.0f);

    const kit::Transform f = frame->GetTransform();
    const std::vector<qwVector3>& base = s->GetBaseHardpoints();
    const kit::DefaultSuspensionBP fileSpec = vehicle_test::DefaultValues().suspension;
    // Wheels 0 and 1 sit in the point list as zero vectors. Each therefore lands on the frame's
    // origin taken into chassis space, plus its base hardpoint.
    for (int w = 0; w < 2; ++w)
        ExpectNear(s->GetHardpoint(w), InChassis(f.position) + base[size_t(w)], 1e-4f, "wheel " + std::to_string(w));
    // Wheel 2's point is first carried by the frame's transform, then into chassis space, then
    // offset by the base hardpoint.
    ExpectNear(s->GetHardpoint(2), InChassis(kit::TransformPoint(f, p)) + base[2], 1e-4f, "wheel 2");
    // The list has only three entries, so wheel 3 has no external point and must keep the file
    // hardpoint exactly (tolerance 0).
    ExpectNear(s->GetHardpoint(3), fileSpec.wheels[3].hardpoint, 0.0f, "wheel 3 keeps its own");
    ExpectNear(base[1], fileSpec.wheels[1].hardpoint, 0.0f, "base hardpoints come from the file");
    frame.reset();
    EXPECT_EQ(s->GetExternalBody(), nullptr) << "a destroyed body is let go";
    // Updating after the body is gone must not touch it.
    s->Update(*vehicle, vehicle_test::kFrame / 2.0f);
}

// A loader: the front wheels hang from a front frame welded to the chassis at a pivot 0.5 m ahead of
// its centre, the frame's origin 0.8 m further along its own heading. Their file hardpoints are
// only the drop below the frame; the external points put them 0.8 m to either side.
struct FoldCase
{
    const char* name;
    float degrees;
};

class ArticulatedTest : public ExternalBuild, public ::testing::WithParamInterface<FoldCase>
{
};

TEST_P(ArticulatedTest, FrontCastsRideOnTheFrontFrame)
{
    vehicle_test::RigValues rigValues = vehicle_test::DefaultValues();
    // The front hardpoints are only the 0.3 drop. The sideways 0.8 comes from the external points
    // set on the frame below.
    rigValues.suspension.wheels[0].hardpoint = {0.0f, 0.0f, -0.3f};
    rigValues.suspension.wheels[1].hardpoint = {0.0f, 0.0f, -0.3f};
    rigValues.steering.doesSteer = {false, false, false, false};
    const qwVector3 at(0.0f, 1.2f, 0.0f);
    ASSERT_NE(Build(rigValues, at), nullptr);

    const float fold = GetParam().degrees * kPi / 180.0f;
    // Chassis frame (x forward, z up) to world: the rig's rotation.
    const qwQuaternion chassisRotation = vehicle_test::RigRotation(0.0f);
    qwQuaternion yaw;
    yaw.SetAxisAngle(fold, {0.0f, 0.0f, 1.0f});
    const qwVector3 pivot(0.5f, 0.0f, 0.0f);
    // The frame origin is the pivot plus 0.8 along the folded heading. At 20°: (0.5 + 0.8 cos 20°,
    // 0.8 sin 20°, 0) ≈ (1.252, 0.274, 0).
    const qwVector3 frameOrigin = pivot + kit::Rotate(yaw, {0.8f, 0.0f, 0.0f});
    auto frame = physics_test::MakeBody(physics_test::BoxGeometry({1.0f, 2.0f, 0.5f}), 300.0f);
    // Chassis-frame pose taken to world: the origin rotated by the rig's rotation and offset by
    // `at`, and the fold composed after the chassis rotation.
    physics->AddRigidBody(frame.get(), at + kit::Rotate(chassisRotation, frameOrigin),
                          kit::Multiply(chassisRotation, yaw));
    // The frame overlaps the chassis, so their collision is turned off and only the weld holds
    // them together.
    physics->DisableCollisionPair(rig->Chassis(), frame.get());
    // A prismatic joint along x with both limits at 0 cannot slide, so it holds the frame rigidly
    // at its starting fold.
    kit::PrismaticConstraint* weld = physics->CreatePrismaticConstraint(rig->Chassis(), frame.get(), {1.0f, 0.0f, 0.0f},
                                                                        0.0f, 0.0f, physics->CreateConstraintGroup());
    ASSERT_NE(weld, nullptr);
    weld->SetLimits(0.0f, 0.0f);
    weld->Finish();

    Suspension().SetExternalBody(frame.get());
    Suspension().SetExternalPoint(0, {0.0f, 0.8f, 0.0f});
    Suspension().SetExternalPoint(1, {0.0f, -0.8f, 0.0f});
    Frames(60);

    const kit::Transform f = frame->GetTransform();
    const kit::Transform c = rig->Chassis()->GetTransform();
    for (int w = 0; w < 2; ++w) {
        const qwVector3 external = Suspension().GetExternalPoints()[size_t(w)];
        // The expected world hardpoint is the external point carried by the frame into world
        // space, then into chassis space, plus the base drop, then back to world by the chassis
        // transform.
        const qwVector3 expected = kit::TransformPoint(c, InChassis(kit::TransformPoint(f, external)) +
                                                              Suspension().GetBaseHardpoints()[size_t(w)]);
        ExpectNear(vehicle->GetWheelInfo(w).hardpointWS, expected, 1e-3f, "wheel " + std::to_string(w));
        // Where the fold puts it, as the weld holds it.
        const qwVector3 folded = pivot + kit::Rotate(yaw, {0.8f, w == 0 ? 0.8f : -0.8f, 0.0f}) + qwVector3(0, 0, -0.3f);
        ExpectNear(InChassis(vehicle->GetWheelInfo(w).hardpointWS), folded, 0.01f, "folded wheel " + std::to_string(w));
        ASSERT_TRUE(vehicle->GetWheelInfo(w).inContact) << w;
    }
    // The weld holds the fold.
    const qwVector3 frameForward = kit::Rotate(f.rotation, {1.0f, 0.0f, 0.0f});
    const qwVector3 chassisForward = kit::Rotate(c.rotation, {1.0f, 0.0f, 0.0f});
    // The clamp keeps rounding from pushing the dot past ±1, where acos would return NaN.
    EXPECT_NEAR(std::acos(std::clamp(Dot(frameForward, chassisForward), -1.0f, 1.0f)), fold, 0.01f);

    // Only the straight case drives. With acceleration -1 the chassis must cover at least 10 m
    // along the vehicle's forward direction in 150 frames.
    if (fold == 0.0f) {
        const qwVector3 start = c.position;
        input.acceleration = -1.0f;
        Frames(150);
        EXPECT_GE(Dot(rig->Chassis()->GetPosition() - start, vehicle->GetForwardWS()), 10.0f);
    }
    Drop();
    // The body is detached before the local frame is destroyed at the end of the test.
    Suspension().SetExternalBody(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Folds, ArticulatedTest,
                         ::testing::Values(FoldCase{"Straight", 0.0f}, FoldCase{"Folded", 20.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The camera: start values, the five modes under a fake clock, smoothing by springs and averages,
// targets and holds, input, mode changes and the projection rules.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/math/WorldFrame.h"
#include "render/math/qwMath.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwSceneContexts.h"

namespace {

// Compares component by component against an absolute tolerance, so it suits values near the scale
// of the scene and not relative error.
bool Near(const qwVector3& a, const qwVector3& b, float eps = 1e-4f)
{
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Prints the vector actually produced, which EXPECT_TRUE alone would not show.
#define EXPECT_VEC_NEAR(a, b, eps)                                                                                     \
    EXPECT_TRUE(Near((a), (b), (eps))) << "got (" << (a).x << ", " << (a).y << ", " << (a).z << ")"

// Reads column j of the upper 3x3. For a view matrix this is the world direction mapped onto view
// axis j, with 0 as right and 2 as forward, as the checks against (0, 0, 1) and the right axis
// below use it.
qwVector3 Column(const math::Matrix& m, int j)
{
    return {m.m[0][j], m.m[1][j], m.m[2][j]};
}

// Turns about the world up axis (0, 1, 0).
math::Quaternion Yaw(float angle)
{
    return math::QuaternionRotationAxis({0, 1, 0}, angle);
}

class Camera : public ::testing::Test
{
protected:
    // Whether physics stepped is shared by every camera, so it starts and ends each test cleared.
    // The collision and bounds hooks are reset in TearDown for the same reason, so that no test's
    // lambda, which captures locals by reference, outlives it.
    void SetUp() override { qwCamera::SetPhysicsStepped(false); }
    void TearDown() override
    {
        qwCamera::SetPhysicsStepped(false);
        qwCamera::SetCameraCollisionHook({});
        qwCamera::SetCameraBoundsHook({});
        if (target)
            target->Release();
    }

    // One frame of dt seconds; stepped says whether the physics world moved in it.
    void Step(float dt, bool stepped = true)
    {
        // The flag is set before the update because the update reads it to decide whether the
        // physics-bound modes move and whether snap clears.
        qwCamera::SetPhysicsStepped(stepped);
        qwUpdateContext ctx;
        ctx.frameTime = dt;
        camera.UpdateTree(ctx);
    }
    qw3DObject* Target(const qwVector3& position = {}, const math::Quaternion& orientation = {})
    {
        // One object is made on first use and reused, so repeated calls move and turn the same
        // target. Its single reference is released in TearDown.
        if (!target) {
            target = new qw3DObject;
            target->Retain();
        }
        target->SetPosition(position);
        target->SetOrientation(orientation);
        return target;
    }
    // An orbit at distance 10 whose values jump, so one frame shows the result.
    void Orbit()
    {
        camera.SetMode(qwCamera::Orbit);
        camera.offset = {0, 0, 10};
        // With both springs off the camera jumps to its desired values, so one Step shows the
        // final placement.
        camera.SetAngleSpring(false);
        camera.SetPositionSpring(false);
    }

    qwCamera camera;
    qw3DObject* target = nullptr;
};

TEST_F(Camera, ResetValues)
{
    camera.mode = 4;
    camera.SetMoveSpeeds(3, 3, 3);
    // Reset restores the mode to 1 and the move speeds even after they were changed, and flags the
    // projection for rebuilding.
    camera.Reset();
    EXPECT_EQ(camera.GetMode(), 1);
    EXPECT_FLOAT_EQ(camera.fieldOfView, qwPi / 4);
    EXPECT_FLOAT_EQ(camera.cabFieldOfView, 1.3f);
    EXPECT_FLOAT_EQ(camera.nearDistance, 0.25f);
    EXPECT_FLOAT_EQ(camera.farDistance, 2000.0f);
    EXPECT_EQ(camera.GetPosition(), (qwVector3{0, 60, -100}));
    EXPECT_EQ(camera.desiredPosition, (qwVector3{0, 60, -100}));
    EXPECT_EQ(camera.forwardReference, (qwVector3{0, 0, 1}));
    EXPECT_EQ(camera.offsetMax, (qwVector3{1000, 1000, 1000}));
    EXPECT_EQ(camera.angleSpringConstants, (qwVector3{8, 20, 0.0001f}));
    EXPECT_EQ(camera.positionSpringConstants, (qwVector3{4, 0.5f, 0.1f}));
    EXPECT_EQ(camera.moveSpeeds, (qwVector3{0.1f, 0.1f, 0.1f}));
    EXPECT_TRUE(camera.snap && camera.angleSpring && camera.positionSpring);
    EXPECT_TRUE(camera.ProjectionChanged());
}

TEST_F(Camera, FirstFollowUpdateLooksAlongZFromTheBasePosition)
{
    Step(0.016f, false);
    EXPECT_VEC_NEAR(camera.GetPosition(), (qwVector3{0, 60, -100}), 1e-5f);
    // With no target, the follow camera stays at its base (0, 60, -100) and looks along +z, so the
    // point (0, 60, 0) lies 100 straight ahead.
    EXPECT_VEC_NEAR(math::TransformCoord({0, 60, 0}, camera.GetView()), (qwVector3{0, 0, 100}), 1e-3f);
}

TEST_F(Camera, FollowKeepsTheOffsetInTheTargetsFrame)
{
    camera.SetTarget(Target({10, 0, 0}, Yaw(qwHalfPi)), 0);
    camera.offset = {0, 0, 5};
    Step(0.016f);
    // The target faces +x; the offset (0, 0, 5) turned with it points along +x and is taken off.
    EXPECT_VEC_NEAR(camera.GetPosition(), (qwVector3{5, 0, 0}), 1e-4f);
}

TEST_F(Camera, OrbitHeadingCrossingPiTurnsALittle)
{
    Orbit();
    // The heading goes from 3.1 to -3.1, which crosses pi. The view must turn the short way, 2 pi
    // - 6.2 (about 0.083 rad), not 6.2 rad. The stored heading is kept unwrapped at 2 pi - 3.1
    // (about 3.18) rather than jumping to -3.1.
    camera.SetTarget(Target({}, Yaw(3.1f)), 0);
    Step(0.016f);
    const qwVector3 before = Column(camera.GetView(), 2);
    EXPECT_NEAR(camera.heading.y, 3.1f, 1e-4f);
    Target({}, Yaw(-3.1f));
    Step(0.016f);
    const qwVector3 after = Column(camera.GetView(), 2);
    EXPECT_NEAR(std::acos(std::clamp(Dot(before, after), -1.0f, 1.0f)), 2 * qwPi - 6.2f, 2e-3f);
    EXPECT_NEAR(camera.heading.y, 2 * qwPi - 3.1f, 1e-4f);
}

TEST_F(Camera, OrbitPlacesTheEyeBehindTheCentre)
{
    Orbit();
    camera.offset = {0, 2, 10};
    camera.SetTarget(Target({1, 0, 0}), 0);
    Step(0.016f);
    // Offset (0, 2, 10) places the eye 10 behind the centre (1, 0, 0) and 2 above it. The view
    // aims at (1, 2, 0), at eye height, which ends up 10 straight ahead.
    EXPECT_VEC_NEAR(camera.GetPosition(), (qwVector3{1, 2, -10}), 1e-4f);
    EXPECT_VEC_NEAR(math::TransformCoord({1, 2, 0}, camera.GetView()), (qwVector3{0, 0, 10}), 1e-4f);
}

TEST_F(Camera, OrbitDistanceStaysWithinTheLimits)
{
    Orbit();
    // A positive wheel amount shortens the distance and a negative one lengthens it. The distance
    // is clamped to a minimum of 1 and to offsetMax.z, which is 1000 after a reset and 30 after
    // SetMaxOffset.
    camera.MoveInput(0, 0, 1e6f, false, false);
    EXPECT_FLOAT_EQ(camera.offset.z, 1.0f);
    camera.MoveInput(0, 0, -1e6f, false, false);
    EXPECT_FLOAT_EQ(camera.offset.z, 1000.0f);
    camera.SetMaxOffset(0, 0, 30);
    camera.MoveInput(0, 0, -1e6f, false, false);
    EXPECT_FLOAT_EQ(camera.offset.z, 30.0f);
}

TEST_F(Camera, PitchStopsAtAQuarterTurn)
{
    camera.SetMode(qwCamera::Cab);
    // In the cab, pitch is angles.y, which the cab sets directly. In orbit it is desiredAngles.x.
    // Both stop at plus or minus pi / 2.
    camera.MoveInput(0, 1e6f, 0, true, false);
    EXPECT_FLOAT_EQ(camera.angles.y, qwHalfPi);
    camera.MoveInput(0, -1e6f, 0, true, false);
    EXPECT_FLOAT_EQ(camera.angles.y, -qwHalfPi);
    camera.SetMode(qwCamera::Orbit);
    camera.MoveInput(0, 1e6f, 0, true, false);
    EXPECT_FLOAT_EQ(camera.desiredAngles.x, qwHalfPi);
}

class CameraPhysicsModes : public Camera, public ::testing::WithParamInterface<int>
{
};

TEST_P(CameraPhysicsModes, StandStillWithoutAPhysicsStep)
{
    Orbit();
    // Parameterised over orbit and cab. Without a physics step these modes keep the view bit for
    // bit and leave snap set. The first stepped frame moves the view and clears snap.
    camera.SetMode(GetParam());
    camera.SetCabOrientation(math::QuaternionRotationAxis({0, 0, 1}, -0.3f)); // a tipped cab
    const math::Matrix view = camera.GetView();
    Step(0.1f, false);
    Step(0.1f, false);
    EXPECT_EQ(camera.GetView(), view);
    EXPECT_TRUE(camera.snap);
    Step(0.1f, true);
    EXPECT_NE(camera.GetView(), view);
    EXPECT_FALSE(camera.snap);
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraPhysicsModes, ::testing::Values(qwCamera::Orbit, qwCamera::Cab));

TEST_F(Camera, SnapClearsOnlyInSteppedFramesInEveryMode)
{
    // Snap clears only in stepped frames, and the default follow mode shows that this holds
    // outside the physics-bound modes too.
    Step(0.1f, false);
    EXPECT_TRUE(camera.snap);
    Step(0.1f, true);
    EXPECT_FALSE(camera.snap);
}

TEST_F(Camera, CabViewTurnsAgainstTheCabHeading)
{
    camera.SetMode(qwCamera::Cab);
    camera.SetPosition({1, 2, 3});
    // The cab's up axis tipped towards +x: its heading is the tip's direction.
    camera.SetCabOrientation(math::QuaternionRotationAxis({0, 0, 1}, -0.3f));
    camera.SetRotation(0.2f, 0.1f, 0);
    Step(0.016f);
    // Tipping the cab by -0.3 about z turns its up axis to (sin 0.3, cos 0.3, 0). So g = atan2(sin
    // 0.3, 0) = pi / 2, and the expected yaw is 0.2 - pi / 2, applied after the translation by the
    // negated position and before the pitch of 0.1.
    const qwVector3 u = math::TransformNormal({0, 1, 0}, math::RotationQuaternion(camera.cabOrientation));
    const float g = std::atan2(u.x, u.z);
    const math::Matrix expected = math::Translation(-1, -2, -3) * math::RotationY(0.2f - g) * math::RotationX(0.1f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(camera.GetView().m[r][c], expected.m[r][c], 1e-5f);
}

// Dragged to the right with the turning button, the free and the cab camera look further to the
// right as the world is drawn (render/math/WorldFrame.h): the heading of the way they look falls.
class CameraMouseTurn : public Camera, public ::testing::WithParamInterface<int>
{
};

TEST_P(CameraMouseTurn, DraggingRightTurnsTheViewRight)
{
    camera.SetMode(GetParam());
    camera.SetAngleSpring(false);
    camera.SetAngleAveraging(false, 1);
    Step(0.016f);
    const float before = math::Heading(Column(camera.GetView(), 2));
    camera.MoveInput(20.0f, 0.0f, 0.0f, true, false);
    for (int i = 0; i < 10; ++i)
        Step(0.016f);
    // std::remainder wraps the heading difference into [-pi, pi], so a turn across the heading's
    // seam is not read as nearly a full turn.
    const float turned = std::remainder(math::Heading(Column(camera.GetView(), 2)) - before, 2.0f * qwPi);
    EXPECT_LT(turned, -0.05f) << "turned " << turned << " rad, positive to the left";
}

INSTANTIATE_TEST_SUITE_P(Camera, CameraMouseTurn, ::testing::Values(qwCamera::Free, qwCamera::Cab));

TEST_F(Camera, TargetSlots)
{
    qw3DObject a, b, c;
    // Index -1 puts each target in the next slot. An explicit index replaces only that slot, so
    // giving c index 2 leaves slot 1 holding b.
    camera.SetTarget(&a, -1);
    camera.SetTarget(&b, -1);
    camera.SetTarget(&c, -1);
    EXPECT_EQ(camera.GetTarget(0), &a);
    EXPECT_EQ(camera.GetTarget(1), &b);
    camera.SetTarget(&c, 2);
    EXPECT_EQ(camera.GetTarget(1), &b);
    camera.SetTarget(&c, 1);
    EXPECT_EQ(camera.GetTarget(1), &c);
    // Clears the slots while the stack objects a, b and c still exist.
    camera.ClearTargets();
}

TEST_F(Camera, DestroyedTargetLeavesItsSlot)
{
    Orbit();
    auto* doomed = new qw3DObject;
    doomed->Retain();
    camera.SetTarget(doomed, 0);
    Step(0.016f);
    // This drops the only reference, so the target is destroyed, and the camera's slot reads null
    // afterwards.
    doomed->Release();
    EXPECT_EQ(camera.GetTarget(0), nullptr);
    Step(0.016f); // reads no freed object (the sanitizer watches)
}

TEST_F(Camera, Hold)
{
    qw3DObject a;
    camera.SetTarget(&a, 0);
    // A hold counts frame time down from 2. A second Hold while one runs is ignored. NaN and
    // negative frames do not count, so the slot clears only once two real seconds have passed, at
    // which point holding ends.
    camera.Hold(2.0f);
    camera.Hold(10.0f); // a hold is running: ignored
    EXPECT_FLOAT_EQ(camera.holdTime, 2.0f);
    Step(1.0f);
    EXPECT_EQ(camera.GetTarget(0), &a);
    Step(std::nanf(""));
    Step(-5.0f);
    EXPECT_EQ(camera.GetTarget(0), &a);
    Step(1.0f);
    EXPECT_EQ(camera.GetTarget(0), nullptr);
    EXPECT_FALSE(camera.holding);

    camera.SetTarget(&a, 0);
    // With no hold running, Hold(0) clears the targets at once.
    camera.Hold(0.0f);
    EXPECT_EQ(camera.GetTarget(0), nullptr);

    camera.SetTarget(&a, 0);
    camera.Hold(5.0f);
    camera.Hold(0.0f); // during a hold even a clearing request waits
    EXPECT_EQ(camera.GetTarget(0), &a);
    // CancelHold stops the hold and zeroes its time without clearing the targets. The waiting
    // Hold(0) is dropped, so slot 0 keeps a even after 10 seconds.
    camera.CancelHold();
    EXPECT_FALSE(camera.holding);
    EXPECT_FLOAT_EQ(camera.holdTime, 0.0f);
    Step(10.0f);
    EXPECT_EQ(camera.GetTarget(0), &a);
    camera.ClearTargets();
}

TEST_F(Camera, DepthBias)
{
    const float original = camera.GetProjection().m[3][2];
    const float n = camera.nearDistance, f = camera.farDistance;
    camera.SetDepthBias(0.5f, 1.0f);
    // With near 0.25 and far 2000, the bias (0.5, 1) scales m[3][2] by 1 - 500 / (2000.25 * 1.5),
    // which is about 0.833. Each of the pairs (0, 0), (1, 0) and (1, -1) restores the unbiased
    // value exactly, which memcmp checks bit for bit.
    EXPECT_FLOAT_EQ(camera.GetProjection().m[3][2], original * (1 - 2 * 0.5f * f * n / (1.0f * (f + n) * 1.5f)));
    for (const auto& [a, b] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, -1.0f}}) {
        camera.SetDepthBias(0.5f, 1.0f);
        camera.SetDepthBias(a, b);
        const float now = camera.GetProjection().m[3][2];
        EXPECT_EQ(std::memcmp(&now, &original, sizeof now), 0) << a << ", " << b;
    }
}

TEST_F(Camera, UnusableProjectionValuesAreIgnored)
{
    const math::Matrix projection = camera.GetProjection();
    // A field of view of 0 or pi, a NaN field of view, equal near and far, and an infinite far are
    // all refused, leaving the projection unchanged. Near 1 and far 101 are accepted and give
    // m[2][2] = 101 / 100 = 1.01.
    EXPECT_FALSE(camera.SetFieldOfView(0.0f));
    EXPECT_FALSE(camera.SetFieldOfView(qwPi));
    EXPECT_FALSE(camera.SetFieldOfView(std::nanf("")));
    EXPECT_FALSE(camera.SetNearFar(5.0f, 5.0f));
    EXPECT_FALSE(camera.SetNearFar(1.0f, INFINITY));
    EXPECT_EQ(camera.GetProjection(), projection);
    EXPECT_TRUE(camera.SetNearFar(1.0f, 101.0f));
    EXPECT_FLOAT_EQ(camera.GetProjection().m[2][2], 1.01f);
}

TEST_F(Camera, UnprojectUsesTheProjectionsAspect)
{
    Step(0.0f);
    qwVector3 p;
    // Screen point (400, 300) lands on the view axis. At depth 0 it unprojects onto the near plane
    // 0.25 ahead of the eye, and at depth 1 onto the far plane, 2000 ahead, at z 1900.
    camera.Unproject(p, {400, 300, 0});
    EXPECT_VEC_NEAR(p, (qwVector3{0, 60, -100 + 0.25f}), 1e-4f);
    camera.Unproject(p, {400, 300, 1});
    EXPECT_VEC_NEAR(p, (qwVector3{0, 60, 1900}), 1e-1f);
    // A 5:4 screen: the right edge still lies on the picture's right edge.
    camera.viewportWidth = 1280;
    camera.viewportHeight = 1024;
    // The x reached at the right edge is 0.25 * tan(pi / 8) * 4 / 3, which is the near distance
    // times the half field of view's tangent times the projection's 4:3 aspect. It is not the 1.25
    // of the 1280 x 1024 viewport.
    camera.Unproject(p, {1280, 512, 0});
    EXPECT_NEAR(p.x, 0.25f * std::tan(qwPi / 8) * 4.0f / 3.0f, 1e-5f);
}

// One MoveInput call per case: mode and input, then the expected desired angles, desired position,
// pan point, orbit distance and cab angles.
struct MoveCase
{
    const char* name;
    int mode;
    float dx, dy, dz;
    bool rotate, move;
    qwVector3 desiredAngles, desiredPosition, panPoint;
    float distance;
    qwVector3 angles;
};

class CameraMoveInput : public Camera, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(CameraMoveInput, ChangesPerMode)
{
    const MoveCase& c = GetParam();
    camera.SetMode(c.mode);
    // Move speeds (2, 3, 4) scale the three input amounts. Moving with (1, 2, 3) in the placed and
    // free modes therefore shifts the position by (2, 6, 12), giving (2, 66, -88).
    camera.SetMoveSpeeds(2, 3, 4);
    camera.SetTurnSpeeds(5, 6, 7);
    camera.MoveInput(c.dx, c.dy, c.dz, c.rotate, c.move);
    EXPECT_VEC_NEAR(camera.desiredAngles, c.desiredAngles, 1e-5f);
    EXPECT_VEC_NEAR(camera.desiredPosition, c.desiredPosition, 1e-4f);
    EXPECT_VEC_NEAR(camera.panPoint, c.panPoint, 1e-5f);
    EXPECT_FLOAT_EQ(camera.offset.z, c.distance);
    EXPECT_VEC_NEAR(camera.angles, c.angles, 1e-5f);
}

// The view after a reset looks along +z: right (1, 0, 0), up (0, 1, 0), forward (0, 0, 1).
const qwVector3 kBase{0, 60, -100};
// Turning puts dx * 5 / 100 = 0.05 into the desired yaw and dy * 6 / 100 = 0.12 into the pitch.
// The cab writes its own angles instead, with yaw and pitch swapped and the yaw's sign reversed.
// The orbit wheel moves the distance by -dz * 4: -3 gives 12, while 3 gives -12, clamped to 1.
// Panning moves the pan point by -(2 dx, 3 dy). Mode 5 ignores input, and the cab without its
// button ignores input.
INSTANTIATE_TEST_SUITE_P(
    Camera, CameraMoveInput,
    ::testing::Values(MoveCase{"Follow", 1, 1, 2, 3, false, false, {0.12f, 0.05f, 0}, {0, 60, -97.9f}, {}, 0, {}},
                      MoveCase{"OrbitRotate", 2, 1, 2, 3, true, true, {0.12f, 0.05f, 0}, kBase, {}, 1, {}},
                      MoveCase{"OrbitPan", 2, 1, 2, -3, false, true, {}, kBase, {-2, -6, 0}, 12, {}},
                      MoveCase{"OrbitWheelOnly", 2, 1, 2, -3, false, false, {}, kBase, {}, 12, {}},
                      MoveCase{"PlacedRotate", 4, 1, 2, 3, true, true, {0.12f, 0.05f, 0}, {0, 60, -88}, {}, 0, {}},
                      MoveCase{"PlacedMove", 4, 1, 2, 3, false, true, {}, {2, 66, -88}, {}, 0, {}},
                      MoveCase{"FreeMove", 8, 1, 2, 3, false, true, {}, {2, 66, -88}, {}, 0, {}},
                      MoveCase{"CabRotate", 7, 1, 2, 3, true, false, {}, kBase, {}, 0, {-0.05f, 0.12f, 0}},
                      MoveCase{"CabNoButton", 7, 1, 2, 3, false, true, {}, kBase, {}, 0, {}},
                      MoveCase{"OtherMode", 5, 1, 2, 3, true, true, {}, kBase, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Camera, ModeChanges)
{
    camera.desiredAngles = {0.1f, 0.2f, 0.3f};
    camera.desiredHeading.y = 0.4f;
    camera.angles = {9, 9, 9};
    // Entering the cab sets the field of view to cabFieldOfView and zeroes the angles. Leaving it
    // for follow or orbit restores pi / 4, sets the angles and their previous values from the
    // desired ones, and sets the heading from the desired heading. Leaving it for free zeroes the
    // angles instead.
    camera.SetMode(qwCamera::Cab);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 1.3f);
    EXPECT_EQ(camera.angles, (qwVector3{}));
    for (int mode : {1, 2}) {
        camera.SetMode(qwCamera::Cab);
        camera.SetMode(mode);
        EXPECT_FLOAT_EQ(camera.fieldOfView, qwPi / 4);
        EXPECT_EQ(camera.angles, (qwVector3{0.1f, 0.2f, 0.3f}));
        EXPECT_EQ(camera.prevDesiredAngles, camera.desiredAngles);
        EXPECT_FLOAT_EQ(camera.heading.y, 0.4f);
        EXPECT_FLOAT_EQ(camera.prevDesiredHeading.y, 0.4f);
    }
    camera.SetMode(qwCamera::Cab);
    camera.SetMode(qwCamera::Free);
    EXPECT_FLOAT_EQ(camera.fieldOfView, qwPi / 4);
    EXPECT_EQ(camera.angles, (qwVector3{}));

    camera.fieldOfView = 0.9f;
    // An unknown mode is accepted but changes neither the field of view nor, on update, the view.
    camera.SetMode(5);
    EXPECT_EQ(camera.GetMode(), 5);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.9f);
    const math::Matrix view = camera.GetView();
    camera.SetPosition({1, 1, 1});
    Step(0.1f);
    EXPECT_EQ(camera.GetView(), view);
}

TEST_F(Camera, SetRotationOutsideTheCabAlsoSetsTheDesiredAngles)
{
    // Outside the cab, SetRotation sets the desired angles and asks for the angle history to be
    // refilled. In the cab it sets only the camera's own angles.
    camera.SetRotation(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(camera.desiredAngles, (qwVector3{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(camera.angleHistoryRefill);
    camera.SetMode(qwCamera::Cab);
    camera.SetRotation(0.5f, 0.6f, 0);
    EXPECT_EQ(camera.angles, (qwVector3{0.5f, 0.6f, 0}));
    EXPECT_EQ(camera.desiredAngles, (qwVector3{0.1f, 0.2f, 0.3f}));
}

TEST_F(Camera, PositionAverageIsTheMeanOfTheLastFrames)
{
    Orbit();
    // Position averaging turns the position spring off, and turning the spring on turns averaging
    // off. With a 30-frame window and centres 0 to 39, the mean is (10 + 39) / 2 = 24.5.
    camera.SetPositionAveraging(true, 30);
    EXPECT_FALSE(camera.positionSpring);
    qw3DObject* t = Target();
    camera.SetTarget(t, 0);
    for (int i = 0; i < 40; ++i) {
        t->SetPosition({static_cast<float>(i), 0, 0});
        Step(0.016f);
    }
    EXPECT_NEAR(camera.smoothedCentre.x, 24.5f, 1e-3f); // mean of 10..39
    camera.SetPositionSpring(true);
    EXPECT_FALSE(camera.positionAveraging);
}

TEST_F(Camera, AngleHistoryRefillsAfterSetRotation)
{
    Orbit();
    camera.SetAngleAveraging(true, 10);
    EXPECT_FALSE(camera.angleSpring);
    Step(0.016f);
    // The refill after SetRotation fills every history slot with the new angles on the next frame,
    // so the average equals them at once instead of easing towards them.
    camera.SetRotation(0.3f, 0.2f, 0);
    Step(0.016f);
    EXPECT_VEC_NEAR(camera.angles, (qwVector3{0.3f, 0.2f, 0}), 1e-6f);
    for (const qwVector3& entry : camera.angleHistory)
        EXPECT_EQ(entry, (qwVector3{0.3f, 0.2f, 0}));
    camera.SetAngleSpring(true);
    EXPECT_FALSE(camera.angleAveraging);
}

TEST_F(Camera, AveragingFrameCountsAreClamped)
{
    // Counts are clamped to 1..100, and they are set even when averaging is being switched off.
    // They are read through static getters, so they are shared by all cameras.
    for (const auto& [asked, kept] : {std::pair{0, 1}, {-7, 1}, {500, 100}, {30, 30}}) {
        camera.SetPositionAveraging(true, asked);
        camera.SetAngleAveraging(false, asked);
        EXPECT_EQ(qwCamera::GetPositionAverageFrames(), kept);
        EXPECT_EQ(qwCamera::GetAngleAverageFrames(), kept);
    }
    // A shorter count than the ring has reached starts the ring again.
    Orbit();
    camera.SetPositionAveraging(true, 100);
    for (int i = 0; i < 50; ++i)
        Step(0.016f);
    // The ring has only reached 50 of its 100 slots, so cutting the window to 5 restarts it, and
    // the next average holds only new samples.
    camera.SetPositionAveraging(true, 5);
    Step(0.016f);
    EXPECT_VEC_NEAR(camera.smoothedCentre, (qwVector3{}), 1e-6f);
}

TEST_F(Camera, OrbitLookingStraightDownKeepsARightAxis)
{
    Orbit();
    camera.desiredAngles = {-qwHalfPi, 0.3f, 0};
    Step(0.016f);
    // At a pitch of -pi / 2 the forward axis is parallel to up, yet the yaw of 0.3 still gives the
    // right axis (cos 0.3, 0, -sin 0.3).
    EXPECT_VEC_NEAR(Column(camera.GetView(), 0), (qwVector3{std::cos(0.3f), 0, -std::sin(0.3f)}), 1e-5f);
}

TEST_F(Camera, CollisionHookMovesTheEyeNotThePosition)
{
    Orbit();
    qwVector3 seenCentre;
    // The hook receives the target's centre and the proposed eye, and writes a replacement eye 1
    // higher. The camera's position stays at (0, 0, -10), while the view is built from (0, 1,
    // -10).
    qwCamera::SetCameraCollisionHook([&](qwVector3& out, qwVector3&, const qwVector3& centre, const qwVector3& p) {
        seenCentre = centre;
        out = p + qwVector3{0, 1, 0};
        return true;
    });
    camera.SetTarget(Target({0, 0, 0}), 0);
    Step(0.016f);
    EXPECT_VEC_NEAR(camera.GetPosition(), (qwVector3{0, 0, -10}), 1e-5f);
    EXPECT_VEC_NEAR(math::TransformCoord({0, 1, -10}, camera.GetView()), (qwVector3{}), 1e-5f);
    EXPECT_EQ(seenCentre, (qwVector3{}));
}

TEST_F(Camera, BoundsHookCorrectsPositionLookAtAndDesiredPosition)
{
    camera.SetMode(qwCamera::Placed);
    // The hook raises the position to y 70. The position and desired position both take the
    // change, and the forward axis stays +z, so the look-at point moved with the eye.
    qwCamera::SetCameraBoundsHook([](qwVector3& p) {
        p.y = std::max(p.y, 70.0f);
        return false;
    });
    Step(0.016f);
    EXPECT_VEC_NEAR(camera.GetPosition(), (qwVector3{0, 70, -100}), 1e-5f);
    EXPECT_VEC_NEAR(camera.desiredPosition, (qwVector3{0, 70, -100}), 1e-5f);
    // Still looking along +z: the look-at point moved with it.
    EXPECT_VEC_NEAR(Column(camera.GetView(), 2), (qwVector3{0, 0, 1}), 1e-5f);
}

TEST_F(Camera, FreeHookSettersReplaceTheSharedHooks)
{
    int collisions = 0, bounds = 0;
    // The free setters install the same shared hooks that qwCamera's static Apply functions call.
    // Without a bounds hook, ApplyBoundsHook returns true and no hook runs.
    SetCameraCollisionHook([&](qwVector3& out, qwVector3&, const qwVector3&, const qwVector3& p) {
        ++collisions;
        out = p;
        return true;
    });
    SetCameraBoundsHook([&](qwVector3&) {
        ++bounds;
        return false;
    });
    qwVector3 out, position{1, 2, 3};
    EXPECT_TRUE(qwCamera::ApplyCollisionHook(out, {}, position));
    EXPECT_FALSE(qwCamera::ApplyBoundsHook(position));
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(bounds, 1);
    SetCameraBoundsHook({});
    EXPECT_TRUE(qwCamera::ApplyBoundsHook(position)); // no hook: true
    EXPECT_EQ(bounds, 1);
}

TEST_F(Camera, PlacedFieldOfViewFollowsTheTargetDistance)
{
    camera.SetMode(qwCamera::Placed);
    camera.fovRange = true;
    camera.rangeNear = 50;
    camera.rangeFar = 150;
    camera.fovNear = 0.5f;
    camera.fovFar = 1.5f;
    // The distance 100 lies halfway between 50 and 150, so the field of view is 0.5 + 0.5 * (1.5 -
    // 0.5) = 1.0. With rangeNear equal to rangeFar there is no span, and 100, being under 200,
    // takes fovNear.
    camera.SetTarget(Target({0, 60, 0}), 0); // 100 away
    Step(0.016f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 1.0f);
    EXPECT_VEC_NEAR(math::TransformCoord({0, 60, 0}, camera.GetView()), (qwVector3{0, 0, 100}), 1e-3f);
    camera.rangeFar = camera.rangeNear = 200; // no span: nearer than the range takes the near value
    Step(0.016f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.5f);
}

} // namespace

namespace {

// The inverse view's row 3 holds its translation, which is the eye's world position, including any
// move made by the collision hook.
qwVector3 EyeOf(const qwCamera& camera)
{
    math::Matrix inverse;
    math::Inverse(camera.GetView(), inverse);
    return {inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]};
}

} // namespace

// The hook lifts the eye in whole steps as a heap grows under its line of sight: the eye rises to
// the lift eased, holds between two lifts a step apart, and sinks back eased once the lift is
// gone. A hit for a frame or two (dirt settling in the line) is passed over; one that lasts (a
// wall) pulls the eye in at once.
TEST_F(Camera, TheHooksLiftIsEasedAndHeldAndALastingHitIsTakenAtOnce)
{
    Orbit();
    float lift = 0.0f, pull = 0.0f;
    bool hit = false;
    // While the hook returns false, the lift it writes is still followed, eased. Returning true
    // reports a hit, and pull moves the eye along z.
    qwCamera::SetCameraCollisionHook([&](qwVector3& out, qwVector3&, const qwVector3&, const qwVector3& p) {
        out = p + qwVector3{0, lift, pull};
        return hit;
    });
    camera.SetTarget(Target({0, 0, 0}), 0);
    const float dt = 1.0f / 60.0f;
    Step(dt);
    const qwVector3 start = EyeOf(camera);
    lift = 3.0f;
    float last = start.y;
    // Over 120 frames (2 seconds) the eye rises by at most kLiftRise * dt per frame and settles at
    // +3.
    for (int i = 0; i < 120; ++i) {
        Step(dt);
        const float y = EyeOf(camera).y;
        EXPECT_LE(y - last, qwCamera::kLiftRise * dt + 1e-4f) << "frame " << i;
        last = y;
    }
    EXPECT_NEAR(last, start.y + 3.0f, 1e-4f);
    for (int i = 0; i < 10; ++i) {
        // The lift alternates between 2.75 and 3, and the eye holds at +3 instead of dropping.
        lift = i % 2 ? 3.0f : 2.75f;
        Step(dt);
        EXPECT_NEAR(EyeOf(camera).y, start.y + 3.0f, 1e-4f) << "frame " << i;
    }
    lift = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Step(dt);
        const float y = EyeOf(camera).y;
        EXPECT_GE(y - last, -qwCamera::kLiftSink * dt - 1e-4f) << "frame " << i;
        last = y;
    }
    EXPECT_NEAR(last, start.y, 1e-4f);

    hit = true;
    pull = 5.0f;
    // For kHitFrames - 1 frames the hit is passed over and z stays put. The next frame makes
    // kHitFrames in a row, and the full pull of 5 is taken at once.
    for (int i = 1; i < qwCamera::kHitFrames; ++i) {
        Step(dt);
        EXPECT_NEAR(EyeOf(camera).z, start.z, 1e-4f) << "hit frame " << i;
    }
    Step(dt);
    EXPECT_NEAR(EyeOf(camera).z, start.z + 5.0f, 1e-4f);
}

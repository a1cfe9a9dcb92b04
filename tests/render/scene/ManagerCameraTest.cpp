// The graphics manager's camera operations: each one reaches the camera field it names.

#include <gtest/gtest.h>

#include <functional>

#include "render/math/qwMath.h"
#include "render/scene/qwCamera.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace {

// One camera operation driven through the manager. `prepare` may move a camera field away from the
// value `check` expects, which shows that `call` really changed it. `prepare` may be left empty,
// and ReachTheCamera then skips it. `call` and `check` are invoked without a test, so both must be
// set.
struct OperationCase
{
    const char* name;
    std::function<void(qwGraphicsManager&, qwCamera&)> prepare; // may be empty
    std::function<void(qwGraphicsManager&)> call;
    std::function<void(const qwGraphicsManager&, const qwCamera&)> check;
};

// Google Test finds this overload by argument-dependent lookup. A failing case is then printed by
// its name instead of as raw bytes.
void PrintTo(const OperationCase& c, std::ostream* os)
{
    *os << c.name;
}

// The SetCameraTarget case needs the same pointer in both its call lambda and its check lambda. A
// function-local static gives them one shared object that outlives every manager, and it is never
// deleted.
qw3DObject* Target()
{
    static qw3DObject* target = new qw3DObject; // lives to the end of the run
    return target;
}

class ManagerCameraOperations : public ::testing::TestWithParam<OperationCase>
{
};

// The order matters: prepare, then call, then check. The camera reference is taken from the
// manager before the call, so the check reads the very camera the manager's operation reached.
TEST_P(ManagerCameraOperations, ReachTheCamera)
{
    const OperationCase& c = GetParam();
    qwGraphicsManager manager;
    qwCamera& camera = *manager.GetCamera();
    if (c.prepare)
        c.prepare(manager, camera);
    c.call(manager);
    c.check(manager, camera);
    // Detaches any target a case attached, such as the shared Target() object, before the manager
    // and its camera go out of scope.
    camera.ClearTargets();
}

// Every operation does nothing (and reads nothing) without a camera.
TEST_P(ManagerCameraOperations, WithoutACameraNothingHappens)
{
    qwGraphicsManager manager;
    // With the camera removed, each case's call runs against nothing. The test passes only if the
    // call neither crashes nor brings a camera back, which the three null getters confirm.
    manager.SetCamera(nullptr, false);
    GetParam().call(manager);
    EXPECT_EQ(manager.GetCameraAngles(), nullptr);
    EXPECT_EQ(manager.GetCameraPosition(), nullptr);
    EXPECT_EQ(manager.GetCameraOffset(), nullptr);
}

using M = qwGraphicsManager;
using C = qwCamera;

// Each name also becomes the test's name through the generator in INSTANTIATE_TEST_SUITE_P, so
// names must be unique and use only identifier characters.
const OperationCase kCases[] = {
    {"ResetCamera", [](M&, C& c) { c.mode = 4; }, [](M& m) { m.ResetCamera(); },
     [](const M&, const C& c) { EXPECT_EQ(c.mode, 1); }},
    {"MoveCamera",
     {},
     [](M& m) { m.MoveCamera(1, 2, 3, false, false); },
     [](const M&, const C& c) { EXPECT_FLOAT_EQ(c.desiredAngles.y, 0.01f); }},
    {"SetCameraMoveSpeed",
     {},
     [](M& m) { m.SetCameraMoveSpeed(1, 2, 3); },
     [](const M&, const C& c) {
         EXPECT_EQ(c.moveSpeeds, (qwVector3{1, 2, 3}));
     }},
    {"SetCameraTurnSpeed",
     {},
     [](M& m) { m.SetCameraTurnSpeed(4, 5, 6); },
     [](const M&, const C& c) {
         EXPECT_EQ(c.turnSpeeds, (qwVector3{4, 5, 6}));
     }},
    {"SetCameraMode", [](M&, C& c) { c.ClearProjectionChanged(); }, [](M& m) { m.SetCameraMode(7); },
     [](const M&, const C& c) {
         // Mode 7 also sets a field of view of 1.3, and the projection is rebuilt from it: m[1][1]
         // is the cotangent of half the field of view, 1 / tan(0.65).
         EXPECT_EQ(c.GetMode(), 7);
         EXPECT_FLOAT_EQ(c.fieldOfView, 1.3f);
         EXPECT_TRUE(c.ProjectionChanged());
         EXPECT_FLOAT_EQ(c.GetProjection().m[1][1], 1.0f / std::tan(0.65f));
     }},
    {"SetCameraAngleSpring", [](M&, C& c) { c.angleAveraging = true; }, [](M& m) { m.SetCameraAngleSpring(true); },
     [](const M&, const C& c) { EXPECT_TRUE(c.angleSpring && !c.angleAveraging); }},
    {"SetCameraPositionSpring",
     {},
     [](M& m) { m.SetCameraPositionSpring(false); },
     [](const M&, const C& c) { EXPECT_FALSE(c.positionSpring); }},
    {"SetCameraPositionAveraging",
     {},
     [](M& m) { m.SetCameraPositionAveraging(true, 15); },
     [](const M&, const C& c) {
         // Switching averaging on turns the spring off. The frame count is read through a static
         // getter, so it is shared by every camera and persists into later cases.
         EXPECT_TRUE(c.positionAveraging && !c.positionSpring);
         EXPECT_EQ(qwCamera::GetPositionAverageFrames(), 15);
     }},
    {"SetCameraAngleAveraging",
     {},
     [](M& m) { m.SetCameraAngleAveraging(true, 30); },
     [](const M&, const C& c) {
         // As with position averaging, turning angle averaging on clears the angle spring, and the
         // count of 30 is stored in static state.
         EXPECT_TRUE(c.angleAveraging && !c.angleSpring);
         EXPECT_EQ(qwCamera::GetAngleAverageFrames(), 30);
     }},
    {"SetCameraTarget",
     {},
     [](M& m) { m.SetCameraTarget(Target(), -1); },
     [](const M&, const C& c) { EXPECT_EQ(c.GetTarget(0), Target()); }},
    {"HoldCamera",
     {},
     [](M& m) { m.HoldCamera(2.5f); },
     [](const M&, const C& c) {
         // Holding both raises the flag and records the requested time of 2.5.
         EXPECT_TRUE(c.holding);
         EXPECT_FLOAT_EQ(c.holdTime, 2.5f);
     }},
    {"SnapCamera", [](M&, C& c) { c.snap = false; }, [](M& m) { m.SnapCamera(); },
     [](const M&, const C& c) { EXPECT_TRUE(c.snap); }},
    {"SetCameraRotation",
     {},
     [](M& m) { m.SetCameraRotation(0.1f, 0.2f, 0.0f); },
     [](const M& m, const C& c) {
         // The angles are reachable three ways: the camera field, the manager's pointer getter and
         // its by-value getter. All three must agree.
         EXPECT_EQ(c.angles, (qwVector3{0.1f, 0.2f, 0}));
         EXPECT_EQ(*m.GetCameraAngles(), c.angles);
         EXPECT_EQ(m.GetCameraRotation(), c.angles);
     }},
    {"SetCameraPosition",
     {},
     [](M& m) { m.SetCameraPosition(1, 2, 3); },
     [](const M& m, const C& c) {
         // Setting the position writes the current and the desired position together, so the
         // camera has no gap to close toward an older desired point.
         EXPECT_EQ(c.GetPosition(), (qwVector3{1, 2, 3}));
         EXPECT_EQ(c.desiredPosition, (qwVector3{1, 2, 3}));
         EXPECT_EQ(*m.GetCameraPosition(), (qwVector3{1, 2, 3}));
     }},
    {"SetCameraOffset",
     {},
     [](M& m) { m.SetCameraOffset(1, 2, 30); },
     [](const M& m, const C& c) {
         EXPECT_EQ(c.offset, (qwVector3{1, 2, 30}));
         // Changing the offset also flags the position history for refilling, as the check shows.
         EXPECT_TRUE(c.positionHistoryRefill);
         EXPECT_EQ(*m.GetCameraOffset(), (qwVector3{1, 2, 30}));
     }},
    {"GetCameraAxes", [](M&, C& c) { c.SetView(math::RotationY(qwHalfPi)); }, [](M&) {},
     [](const M& m, const C&) {
         qwVector3 forward, up, forward2, up2;
         m.GetCameraAxes(forward, up);
         m.GetCameraFrontAndUp(forward2, up2);
         EXPECT_NEAR(forward.x, -1.0f, 1e-6f); // third column of the turn: (-sin, 0, cos)
         EXPECT_NEAR(up.y, 1.0f, 1e-6f);
         EXPECT_EQ(forward, forward2);
         EXPECT_EQ(up, up2);
     }},
    {"SetNearFar", [](M&, C& c) { c.ClearProjectionChanged(); }, [](M& m) { m.SetNearFar(1, 101); },
     [](const M&, const C& c) {
         EXPECT_FLOAT_EQ(c.nearDistance, 1.0f);
         EXPECT_FLOAT_EQ(c.farDistance, 101.0f);
         // Accepted distances mark the projection as changed. ClearProjectionChanged in prepare
         // makes this flag meaningful.
         EXPECT_TRUE(c.ProjectionChanged());
     }},
    {"SetNearFarUnusable", [](M&, C& c) { c.ClearProjectionChanged(); }, [](M& m) { m.SetNearFar(5, 5); },
     [](const M&, const C& c) {
         // Equal near and far distances (5, 5) are refused. The near distance stays at the 0.25
         // the camera starts with, and the projection is not marked as changed.
         EXPECT_FLOAT_EQ(c.nearDistance, 0.25f);
         EXPECT_FALSE(c.ProjectionChanged());
     }},
    {"SetCameraFOV", [](M&, C& c) { c.ClearProjectionChanged(); }, [](M& m) { m.SetCameraFOV(qwHalfPi); },
     [](const M&, const C& c) {
         EXPECT_FLOAT_EQ(c.fieldOfView, qwHalfPi);
         EXPECT_TRUE(c.ProjectionChanged());
         // With a field of view of half pi, half the angle is pi/4, and 1 / tan(pi/4) gives
         // m[1][1] = 1.
         EXPECT_FLOAT_EQ(c.GetProjection().m[1][1], 1.0f);
     }},
    {"SetCameraFOVUnusable", [](M&, C& c) { c.ClearProjectionChanged(); }, [](M& m) { m.SetCameraFOV(0); },
     [](const M&, const C& c) {
         // A zero field of view is refused: the camera keeps pi/4 and the projection is not marked
         // as changed.
         EXPECT_FLOAT_EQ(c.fieldOfView, qwPi / 4);
         EXPECT_FALSE(c.ProjectionChanged());
     }},
    {"SetCameraFOVRange",
     {},
     [](M& m) { m.SetCameraFOVRange(10, 100, 0.5f, 1.0f); },
     [](const M&, const C& c) {
         // All four values are stored as given, and the range switch is turned on.
         EXPECT_TRUE(c.fovRange);
         EXPECT_FLOAT_EQ(c.rangeNear, 10);
         EXPECT_FLOAT_EQ(c.rangeFar, 100);
         EXPECT_FLOAT_EQ(c.fovNear, 0.5f);
         EXPECT_FLOAT_EQ(c.fovFar, 1.0f);
     }},
    {"CancelCameraHold", [](M&, C& c) { c.Hold(3); }, [](M& m) { m.CancelCameraHold(); },
     [](const M&, const C& c) {
         // Cancelling clears the flag and also resets the remaining time to 0, not just the flag.
         EXPECT_FALSE(c.holding);
         EXPECT_FLOAT_EQ(c.holdTime, 0);
     }},
    {"SetCameraTargetDelay",
     {},
     [](M& m) { m.SetCameraTargetDelay(false, 30); },
     [](const M&, const C& c) {
         // With delay off, angle averaging is disabled, yet the frame count of 30 is still stored.
         EXPECT_FALSE(c.angleAveraging);
         EXPECT_EQ(qwCamera::GetAngleAverageFrames(), 30);
     }},
    {"SetCameraPositionDelay",
     {},
     [](M& m) { m.SetCameraPositionDelay(true, 500); },
     [](const M&, const C& c) {
         EXPECT_TRUE(c.positionAveraging);
         // A request for 500 frames is stored as 100: the position average frame count is capped
         // there.
         EXPECT_EQ(qwCamera::GetPositionAverageFrames(), 100);
     }},
    {"SetCameraTargetSmoothing",
     {},
     [](M& m) { m.SetCameraTargetSmoothing(false); },
     [](const M&, const C& c) { EXPECT_FALSE(c.angleSpring); }},
    {"SetCameraPositionSmoothing",
     {},
     [](M& m) { m.SetCameraPositionSmoothing(false); },
     [](const M&, const C& c) { EXPECT_FALSE(c.positionSpring); }},
};

// The generator turns each case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(Manager, ManagerCameraOperations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ManagerCamera, ScriptNamesOnTheCamera)
{
    // These setters write the camera fields directly and need no manager.
    qwCamera camera;
    camera.SetMaxOffset(0, 0, 30);
    camera.SetTargetForward(-1, 0, 0);
    EXPECT_EQ(camera.offsetMax, (qwVector3{0, 0, 30}));
    EXPECT_EQ(camera.forwardReference, (qwVector3{-1, 0, 0}));
}

class ManagerCameraFog : public bftest::NullGraphicsTest
{
};

TEST_F(ManagerCameraFog, ClipDistancesSetTheNextFogRange)
{
    // The next steps run only if the null graphics device started; otherwise the manager would not
    // exist.
    ASSERT_TRUE(Start());
    manager->SetNearFar(1.0f, 500.0f);
    // Clearing the log after SetNearFar means only the render states written by SetFog are
    // searched.
    ClearLog();
    manager->SetFog(true);
    const auto lines = Lines(gfx::Op::SetRenderState);
    // States are logged as the integer bits of their float values, so the expected text uses
    // FloatBits. The fog start equals the near distance 1, and the end of 2500 is five times the
    // far distance 500. std::find accepts either order.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetRenderState 36 " + std::to_string(gfx::FloatBits(1.0f))),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "SetRenderState 37 " + std::to_string(gfx::FloatBits(2500.0f))),
              lines.end());
}

} // namespace

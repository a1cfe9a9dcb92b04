// Timed tracks and the camera fly-through under a fake clock.

#include <gtest/gtest.h>

#include <cmath>

#include "render/math/qwMath.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwCameraAnimation.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"

namespace {

// Runs one UpdateTree with a fresh context whose only set value is the frame time.
void Advance(qw3DObject& object, float dt)
{
    qwUpdateContext ctx;
    ctx.frameTime = dt;
    object.UpdateTree(ctx);
}

TEST(AnimationTrack, FieldOfViewTrackInterpolatesThenSetsTheEndOnce)
{
    qwCamera camera;
    // The checks below read the arguments as start value 0.5, end value 1.0, start time 1 and end
    // time 2. Before time 1 the camera is left alone. At 1.5 it is halfway (0.75) and the
    // projection's m[1][1] becomes 1 / tan(0.75 / 2). Past the end it writes 1.0 once and marks
    // itself done, and later calls leave the field of view untouched.
    qwFOVTrack track(&camera, 0.5f, 1.0f, 1.0f, 2.0f);
    camera.fieldOfView = 0.3f;
    track.Apply(&camera, 0.5f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.3f);
    camera.ClearProjectionChanged();
    track.Apply(&camera, 1.5f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.75f);
    EXPECT_TRUE(camera.ProjectionChanged());
    EXPECT_FLOAT_EQ(camera.GetProjection().m[1][1], 1.0f / std::tan(0.375f));
    track.Apply(&camera, 3.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 1.0f);
    EXPECT_TRUE(track.IsDone());
    camera.fieldOfView = 0.3f;
    track.Apply(&camera, 4.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.3f);
}

TEST(AnimationTrack, UnusableFieldOfViewIsSkippedAndAnInstantTrackJumps)
{
    qwCamera camera;
    // A field of view of 0 is not applied, so the camera keeps its default of pi / 4 and a finite
    // projection. A track whose start and end times are equal jumps straight to its end value and
    // finishes.
    qwFOVTrack zero(&camera, 0.0f, 0.0f, 0.0f, 1.0f);
    zero.Apply(&camera, 0.5f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, qwPi / 4);
    EXPECT_TRUE(std::isfinite(camera.GetProjection().m[0][0]));
    qwFOVTrack instant(&camera, 0.4f, 0.6f, 2.0f, 2.0f);
    instant.Apply(&camera, 2.0f);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 0.6f);
    EXPECT_TRUE(instant.IsDone());
}

TEST(AnimationTrack, PositionTrackMovesAnyTarget)
{
    auto* animation = new qwAnimation;
    animation->Retain();
    qw3DObject object;
    animation->target = &object;
    // Moving 4 units over 4 seconds puts the target at x 1 after one second. The NaN and negative
    // frame times that follow leave the animation's clock at 1.
    animation->AddTrack(std::make_shared<qwPositionTrack>(qwVector3{0, 0, 0}, qwVector3{4, 0, 0}, 0.0f, 4.0f));
    Advance(*animation, 1.0f);
    EXPECT_EQ(object.GetPosition(), (qwVector3{1, 0, 0}));
    Advance(*animation, std::nanf(""));
    Advance(*animation, -3.0f);
    EXPECT_FLOAT_EQ(animation->GetTime(), 1.0f);
    EXPECT_FALSE(animation->RemovalQueued()); // no duration: it stays
    animation->Release();
}

TEST(CameraAnimation, RemovesItselfAfterItsDurationShowingTheLastValues)
{
    qwGraphicsManager manager;
    qwCamera* camera = manager.GetCamera();
    ASSERT_NE(camera, nullptr);
    qwCameraAnimation* animation = qwCameraAnimation::Create(camera);
    animation->Retain();
    animation->AddPositionTrack({0, 0, 0}, {10, 0, 0}, 0.0f, 2.0f);
    animation->AddTargetTrack(0.0f, 0.0f, 0.0f, qwHalfPi, 0.0f, 2.0f);
    animation->AddFOVTrack(0.5f, 1.0f, 0.0f, 2.0f);
    animation->SetDuration(2.0f);

    // Halfway through the 2-second tracks the camera stands at x 5 with a field of view of 0.75.
    Advance(*animation, 1.0f);
    EXPECT_EQ(camera->GetPosition(), (qwVector3{5, 0, 0}));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 0.75f);
    Advance(*animation, 1.0f);
    // At exactly the duration the animation is not yet queued. The frame that passes the duration
    // queues it once, and later frames add no second entry.
    EXPECT_TRUE(manager.GetRemovalQueue().empty());
    Advance(*animation, 0.5f);
    ASSERT_EQ(manager.GetRemovalQueue().size(), 1u);
    EXPECT_EQ(manager.GetRemovalQueue()[0], animation);
    EXPECT_EQ(animation->GetRefCount(), 2); // the queue holds it until the removal runs
    // The camera took the end values in this same frame: at (10, 0, 0) looking along +x.
    EXPECT_FLOAT_EQ(camera->fieldOfView, 1.0f);
    // The point one unit ahead along +x maps to view-space (0, 0, 1), which is straight ahead on
    // the view's z axis.
    const qwVector3 ahead = math::TransformCoord({11, 0, 0}, camera->GetView());
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.z, 1.0f, 1e-4f);
    Advance(*animation, 1.0f);
    EXPECT_EQ(manager.GetRemovalQueue().size(), 1u);

    // Releasing each queued object drops the queue's reference, leaving only the test's, whose
    // release returns 0.
    for (qw3DObject* queued : manager.TakeRemovalQueue())
        queued->Release();
    EXPECT_EQ(animation->Release(), 0);
}

} // namespace

/*
 * Runs the timed tracks of an animation and the camera fly-through built on them. Each frame,
 * qwAnimation::Update adds the frame time to its clock, queues itself once for removal past a
 * positive duration, and lets every track turn the clock into a fraction of its span. The position
 * track moves the target, while the rotation and field-of-view tracks write to the camera. The
 * camera animation then runs the camera's own update so the new values reach the view that frame.
 */
#include "render/scene/qwCameraAnimation.h"

#include "render/math/Matrix.h"
#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwFrameTime.h"

void qwAnimationTrack::Apply(qw3DObject* target, float time)
{
    // A finished track is skipped, so its end value is written only once even while the animation
    // keeps running.
    if (time < start || done)
        return;
    // Inside the span the fraction is linear: with start 2 and end 6, time 3 gives (3 - 2) / 4 =
    // 0.25.
    if (time <= end && end > start) {
        ApplyAt(target, (time - start) / (end - start));
        return;
    }
    // A span of zero or negative length jumps straight to the end value as soon as its start is
    // reached.
    if (time > end || end <= start) {
        ApplyAt(target, 1.0f);
        done = true;
    }
}

void qwPositionTrack::ApplyAt(qw3DObject* target, float s)
{
    if (target)
        target->SetPosition(math::Lerp(from, to, s));
}

void qwRotationTrack::ApplyAt(qw3DObject*, float s)
{
    if (camera) {
        const qwVector3 a = math::Lerp(from, to, s);
        camera->SetRotation(a.x, a.y, a.z);
    }
}

void qwFOVTrack::ApplyAt(qw3DObject*, float s)
{
    if (camera)
        camera->SetFieldOfView(from + (to - from) * s);
}

bool qwAnimation::Update(qwUpdateContext& ctx)
{
    time += qw::SafeFrameTime(ctx.frameTime);
    // Removal is only requested here; the tracks still apply this frame, and the flag stops later
    // frames from queueing it again.
    if (duration > 0.0f && time > duration && !removalQueued_) {
        if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance()) {
            graphics->QueueRemoval(this);
            removalQueued_ = true;
        }
    }
    for (const auto& track : tracks)
        track->Apply(target, time);
    return true;
}

qwCameraAnimation* qwCameraAnimation::Create(qwCamera* camera)
{
    auto* animation = new qwCameraAnimation;
    animation->target = camera;
    animation->camera = camera;
    return animation;
}

void qwCameraAnimation::AddPositionTrack(const qwVector3& from, const qwVector3& to, float startTime, float endTime)
{
    AddTrack(std::make_shared<qwPositionTrack>(from, to, startTime, endTime));
}

void qwCameraAnimation::AddRotationTrack(const qwVector3& from, const qwVector3& to, float startTime, float endTime)
{
    AddTrack(std::make_shared<qwRotationTrack>(camera, from, to, startTime, endTime));
}

void qwCameraAnimation::AddTargetTrack(float fromA0, float fromA1, float toA0, float toA1, float startTime,
                                       float endTime)
{
    AddRotationTrack({fromA0, fromA1, 0.0f}, {toA0, toA1, 0.0f}, startTime, endTime);
}

void qwCameraAnimation::AddFOVTrack(float from, float to, float startTime, float endTime)
{
    AddTrack(std::make_shared<qwFOVTrack>(camera, from, to, startTime, endTime));
}

bool qwCameraAnimation::Update(qwUpdateContext& ctx)
{
    qwAnimation::Update(ctx);
    if (camera)
        camera->UpdateTree(ctx);
    return true;
}

// The graphics manager's camera operations: the door through which the application, the HUD,
// the level manager and the scripts reach the one camera. Each forwards to the camera or reads or
// writes one of its fields. Also the removal queue of objects that take themselves out of the
// render list while the update runs.

#include "render/scene/qw3DObject.h"
#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"

void qwGraphicsManager::SetNearFar(float nearDistance, float farDistance)
{
    // Does nothing without a camera; the camera itself ignores distances it cannot build a
    // projection from.
    if (camera_)
        camera_->SetNearFar(nearDistance, farDistance);
}

void qwGraphicsManager::SetCameraFOV(float fieldOfView)
{
    if (camera_)
        camera_->SetFieldOfView(fieldOfView);
}

void qwGraphicsManager::ResetCamera()
{
    if (camera_)
        camera_->Reset();
}

void qwGraphicsManager::MoveCamera(float dx, float dy, float dz, bool rotateButton, bool panButton)
{
    if (camera_)
        camera_->MoveInput(dx, dy, dz, rotateButton, panButton);
}

void qwGraphicsManager::SetCameraMoveSpeed(float x, float y, float z)
{
    if (camera_)
        camera_->SetMoveSpeeds(x, y, z);
}

void qwGraphicsManager::SetCameraTurnSpeed(float x, float y, float z)
{
    if (camera_)
        camera_->SetTurnSpeeds(x, y, z);
}

void qwGraphicsManager::SetCameraMode(int mode)
{
    if (!camera_)
        return;
    // The projection is rebuilt after the mode because SetMode may change the field of view, and
    // the rebuild flags the projection so the next frame sends it to the device.
    camera_->SetMode(mode);
    camera_->RebuildProjection();
}

void qwGraphicsManager::SetCameraAngleSpring(bool on)
{
    if (camera_)
        camera_->SetAngleSpring(on);
}

void qwGraphicsManager::SetCameraPositionSpring(bool on)
{
    if (camera_)
        camera_->SetPositionSpring(on);
}

void qwGraphicsManager::SetCameraPositionAveraging(bool on, int frames)
{
    if (camera_)
        camera_->SetPositionAveraging(on, frames);
}

void qwGraphicsManager::SetCameraAngleAveraging(bool on, int frames)
{
    if (camera_)
        camera_->SetAngleAveraging(on, frames);
}

void qwGraphicsManager::SetCameraTarget(qw3DObject* object, int slot)
{
    if (camera_)
        camera_->SetTarget(object, slot);
}

void qwGraphicsManager::HoldCamera(float seconds)
{
    if (camera_)
        camera_->Hold(seconds);
}

void qwGraphicsManager::SnapCamera()
{
    // Only sets the camera's flag; its effect is left to the camera's update.
    if (camera_)
        camera_->snap = true;
}

void qwGraphicsManager::SetCameraRotation(float a0, float a1, float a2)
{
    if (camera_)
        camera_->SetRotation(a0, a1, a2);
}

void qwGraphicsManager::SetCameraPosition(float x, float y, float z)
{
    if (camera_)
        camera_->SetPosition({x, y, z});
}

void qwGraphicsManager::SetCameraOffset(float x, float y, float distance)
{
    if (!camera_)
        return;
    // The offset goes straight into the field, with no check against offsetMin or offsetMax, and
    // the position history's refill flag is raised with it.
    camera_->offset = {x, y, distance};
    camera_->positionHistoryRefill = true;
}

void qwGraphicsManager::GetCameraAxes(qwVector3& forward, qwVector3& up) const
{
    if (camera_)
        camera_->GetViewAxes(forward, up);
}

const qwVector3* qwGraphicsManager::GetCameraAngles() const
{
    // The pointer is into the camera's own field, so it follows later changes and is valid only
    // while the camera lives; it is null without a camera.
    return camera_ ? &camera_->angles : nullptr;
}

qwVector3 qwGraphicsManager::GetCameraRotation() const
{
    // A copy of the angles, or all zeros without a camera.
    return camera_ ? camera_->angles : qwVector3{};
}

const qwVector3* qwGraphicsManager::GetCameraPosition() const
{
    return camera_ ? &camera_->GetPosition() : nullptr;
}

const qwVector3* qwGraphicsManager::GetCameraOffset() const
{
    return camera_ ? &camera_->offset : nullptr;
}

void qwGraphicsManager::SetCameraFOVRange(float nearDistance, float farDistance, float nearFov, float farFov)
{
    if (!camera_)
        return;
    // Turns the range on and stores both pairs as given; nothing here checks them or rebuilds the
    // projection.
    camera_->fovRange = true;
    camera_->rangeNear = nearDistance;
    camera_->rangeFar = farDistance;
    camera_->fovNear = nearFov;
    camera_->fovFar = farFov;
}

void qwGraphicsManager::CancelCameraHold()
{
    if (camera_)
        camera_->CancelHold();
}

// ---------------------------------------------------------------- removal queue

void qwGraphicsManager::QueueRemoval(qw3DObject* object)
{
    // A null object is ignored. Otherwise the queue takes a reference, so the object outlives its
    // removal from the render list until the queue is released.
    if (!object)
        return;
    object->Retain();
    removalQueue_.push_back(object);
}

std::vector<qw3DObject*> qwGraphicsManager::TakeRemovalQueue()
{
    std::vector<qw3DObject*> queued;
    // Swapping hands over every queued object and leaves the queue empty, so objects queued while
    // the caller works through this list go into a fresh queue.
    queued.swap(removalQueue_);
    return queued;
}

void qwGraphicsManager::ReleaseRemovalQueue()
{
    // Each queued object drops the reference QueueRemoval gave it; an object whose count this
    // brings to zero deletes itself here.
    for (qw3DObject* object : TakeRemovalQueue())
        object->Release();
}

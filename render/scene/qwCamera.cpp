/*
 * Drives one or more cameras that each frame build a view matrix in one of five modes (Follow,
 * Orbit, Placed, Free, Cab) and keep a left-handed perspective projection. Input through MoveInput
 * changes desired angles and positions. Update then counts down any hold, and the mode's step
 * brings the current values to the desired ones by a spring, a jump or a running average before
 * writing view_. Hooks, averaging rings, frame counts, the physics-stepped flag and the list of
 * live cameras sit in one module shared by every camera. Orbit and Cab only advance on frames
 * where the physics world stepped, and snap is cleared only after such a frame.
 */
#include "render/scene/qwCamera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/math/qwMath.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwFrameTime.h"

namespace {

// Where Reset puts the camera and its desired position; the reset view looks along +z from here.
const qwVector3 kBasePosition{0.0f, 60.0f, -100.0f};
const qwVector3 kUp{0.0f, 1.0f, 0.0f};

// State shared by every camera, reached only through Module().
struct CameraModule
{
    // An empty hook is allowed: ApplyCollisionHook then hands back the position unchanged with no
    // hit, and ApplyBoundsHook returns true.
    qwCamera::CollisionHook collisionHook;
    qwCamera::BoundsHook boundsHook;
    // The averaging rings are shared by every camera.
    int positionRing = 0;
    // Count of history entries AverageStep averages, kept within 1..HistorySize by ClampFrames;
    // setting it for one camera sets it for all.
    int positionFrames = 1;
    int angleRing = 0;
    int angleFrames = 1;
    // Set from outside each frame; while false, Orbit and Cab skip their update and snap stays
    // set.
    bool physicsStepped = false;
    // The constructor adds a camera and the destructor removes it, so ForgetTarget only reaches
    // cameras still alive.
    std::vector<qwCamera*> cameras; // live cameras, for clearing target slots
};

CameraModule& Module()
{
    // Never destroyed: scene objects that die during exit still ask it to clear camera slots.
    static CameraModule& module = *new CameraModule;
    return module;
}

// Keeps AverageStep's divisor at least 1 and its indices inside the history: 0 becomes 1, anything
// above HistorySize becomes HistorySize.
int ClampFrames(int frames)
{
    return std::clamp(frames, 1, static_cast<int>(qwCamera::HistorySize));
}

// Stores the value in the ring and returns the mean of the first frames entries. A refill request
// fills the whole history with the value first, so the average starts from where it stands.
qwVector3 AverageStep(std::array<qwVector3, qwCamera::HistorySize>& history, bool& refill, int& ring, int frames,
                      const qwVector3& value)
{
    if (refill) {
        history.fill(value);
        refill = false;
    }
    // The frame count is module-wide and can shrink between calls (ring at 6 after frames drops to
    // 4), so an out-of-range ring restarts at 0.
    if (ring < 0 || ring >= frames)
        ring = 0;
    history[static_cast<std::size_t>(ring)] = value;
    // With frames 3 and values a, b, c over three calls, entries 0..2 hold a, b, c and the result
    // is (a+b+c)/3; the fourth value overwrites entry 0.
    if (++ring >= frames)
        ring = 0;
    qwVector3 sum;
    for (int i = 0; i < frames; ++i)
        sum += history[static_cast<std::size_t>(i)];
    return sum * (1.0f / static_cast<float>(frames));
}

// One spring step of value towards its desired value, or a jump to it.
void Smooth(qwVector3& value, const qwVector3& desired, const qwVector3& prevDesired, bool spring, float dt,
            const qwVector3& constants)
{
    // The spring takes the three constants as its x, y and z; without it, the value lands on its
    // target in one step.
    if (spring)
        SpringStep(value, value, desired, prevDesired, dt, constants.x, constants.y, constants.z);
    else
        value = desired;
}

// Reads column j of the 3x3 part; in a view matrix columns 0, 1 and 2 are the right, up and
// forward axes in world space, as UpdateOrbit writes them.
qwVector3 Column(const math::Matrix& m, int j)
{
    return {m.m[0][j], m.m[1][j], m.m[2][j]};
}

} // namespace

// ---------------------------------------------------------------- module state

void qwCamera::SetPhysicsStepped(bool stepped)
{
    Module().physicsStepped = stepped;
}

bool qwCamera::PhysicsStepped()
{
    return Module().physicsStepped;
}

// Update reads targets[0] through the pointer, so both slots of each live camera are cleared
// wherever they hold the object.
void qwCamera::ForgetTarget(const qw3DObject* object)
{
    for (qwCamera* camera : Module().cameras)
        for (qw3DObject*& target : camera->targets)
            if (target == object)
                target = nullptr;
}

void qwCamera::SetCameraCollisionHook(CollisionHook hook)
{
    Module().collisionHook = std::move(hook);
}

void qwCamera::SetCameraBoundsHook(BoundsHook hook)
{
    Module().boundsHook = std::move(hook);
}

// The hook's surface normal is dropped; only the corrected position and whether the line hit are
// kept.
bool qwCamera::ApplyCollisionHook(qwVector3& out, const qwVector3& centre, const qwVector3& position)
{
    if (!Module().collisionHook) {
        out = position;
        return false;
    }
    qwVector3 normal;
    return Module().collisionHook(out, normal, centre, position);
}

bool qwCamera::ApplyBoundsHook(qwVector3& position)
{
    return Module().boundsHook ? Module().boundsHook(position) : true;
}

int qwCamera::GetAngleAverageFrames()
{
    return Module().angleFrames;
}

int qwCamera::GetPositionAverageFrames()
{
    return Module().positionFrames;
}

// ---------------------------------------------------------------- set-up

qwCamera::qwCamera()
{
    // Registered before Reset so ForgetTarget can reach this camera from the start.
    Module().cameras.push_back(this);
    Reset();
}

qwCamera::~qwCamera()
{
    auto& cameras = Module().cameras;
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

// Restores every setting; the view is built before ResetSmoothing copies the current pose into the
// desired one, and RebuildProjection runs last on the reset field of view and clip distances.
void qwCamera::Reset()
{
    mode = Follow;
    fieldOfView = qwPi / 4.0f;
    aspect = 4.0f / 3.0f;
    freeFieldOfView = qwPi / 4.0f;
    cabFieldOfView = 1.3f;
    nearDistance = 0.25f;
    farDistance = 2000.0f;
    viewportWidth = 800.0f;
    viewportHeight = 600.0f;
    angles = {};
    targets = {};
    holding = false;
    holdTime = 0.0f;
    panPoint = {};
    smoothedCentre = {};
    forwardReference = {0.0f, 0.0f, 1.0f};
    position_ = kBasePosition;
    desiredPosition = prevDesiredPosition = kBasePosition;
    desiredAngles = prevDesiredAngles = {};
    heading = desiredHeading = prevDesiredHeading = {};
    positionAveraging = false;
    positionHistory.fill({});
    positionHistoryRefill = false;
    angleAveraging = false;
    angleHistory.fill({});
    angleHistoryRefill = false;
    offset = {};
    offsetMin = {1.0f, 1.0f, 1.0f};
    offsetMax = {1000.0f, 1000.0f, 1000.0f};
    snap = true;
    angleSpring = positionSpring = true;
    angleSpringConstants = {8.0f, 20.0f, 0.0001f};
    positionSpringConstants = {4.0f, 0.5f, 0.1f};
    moveSpeeds = {0.1f, 0.1f, 0.1f};
    turnSpeeds = {1.0f, 1.0f, 1.0f};
    fovRange = false;
    // The fov range starts at the clip distances with equal near and far fields of view, so
    // turning it on alone keeps pi/4.
    rangeNear = nearDistance;
    rangeFar = farDistance;
    fovNear = fovFar = qwPi / 4.0f;
    cabOrientation = {};
    view_ = math::LookAtLH(position_, position_ + qwVector3{0.0f, 0.0f, 1.0f}, kUp);
    ResetSmoothing();
    RebuildProjection();
}

// Desired and previous desired equal to the current values leave the spring at rest; snap makes
// the next smoothing steps jumps until a physics-stepped Update clears it.
void qwCamera::ResetSmoothing()
{
    desiredAngles = prevDesiredAngles = angles;
    desiredHeading = prevDesiredHeading = heading;
    desiredPosition = prevDesiredPosition = position_;
    offset = {};
    snap = true;
}

// The desired position moves too, so the spring does not pull the camera back; UpdateLocal
// rebuilds the node's local matrix from it.
void qwCamera::SetPosition(const qwVector3& position)
{
    desiredPosition = position;
    position_ = position;
    UpdateLocal();
}

// The refill makes the next averaged step fill the whole angle history first; Cab turns angles
// directly, so its desired angles are left alone.
void qwCamera::SetRotation(float a0, float a1, float a2)
{
    angleHistoryRefill = true;
    angles = {a0, a1, a2};
    if (mode != Cab)
        desiredAngles = prevDesiredAngles = angles;
}

void qwCamera::GetViewAxes(qwVector3& forward, qwVector3& up) const
{
    forward = Column(view_, 2);
    up = Column(view_, 1);
}

// Follow and Orbit take the desired angles and heading as current at once, so the mode change does
// not swing the spring; modes not named keep their field of view.
void qwCamera::SetMode(std::int32_t newMode)
{
    mode = newMode;
    if (newMode == Follow || newMode == Orbit) {
        angles = prevDesiredAngles = desiredAngles;
        heading = prevDesiredHeading = desiredHeading;
    }
    if (newMode == Follow || newMode == Orbit || newMode == Placed || newMode == Free)
        fieldOfView = freeFieldOfView;
    else if (newMode == Cab) {
        fieldOfView = cabFieldOfView;
        // Cab reads angles as its own yaw and pitch relative to the cab, so they start from zero.
        angles = {};
    }
}

// A negative slot fills the first empty one of the two (with targets[0] set and targets[1] empty
// it goes into 1) and does nothing when both are full; slots above 1 are ignored.
void qwCamera::SetTarget(qw3DObject* object, int slot)
{
    if (slot < 0) {
        if (!targets[0])
            targets[0] = object;
        else if (!targets[1])
            targets[1] = object;
        return;
    }
    if (slot <= 1)
        targets[static_cast<std::size_t>(slot)] = object;
}

// A running hold ignores new calls, even with a longer time; a positive time starts one that
// Update ends by clearing the targets, zero or less clears them now.
void qwCamera::Hold(float seconds)
{
    if (holding)
        return;
    if (seconds > 0.0f) {
        holding = true;
        holdTime = seconds;
    } else {
        ClearTargets();
    }
}

void qwCamera::ClearTargets()
{
    holding = false;
    targets = {};
}

// Unlike ClearTargets, the targets stay.
void qwCamera::CancelHold()
{
    holding = false;
    holdTime = 0.0f;
}

// Spring and averaging exclude each other: turning one on turns the other off, for angles here and
// for positions below.
void qwCamera::SetAngleSpring(bool on)
{
    angleSpring = on;
    if (on)
        angleAveraging = false;
}

void qwCamera::SetPositionSpring(bool on)
{
    positionSpring = on;
    if (on)
        positionAveraging = false;
}

void qwCamera::SetAngleAveraging(bool on, int frames)
{
    angleAveraging = on;
    Module().angleFrames = ClampFrames(frames);
    if (on)
        angleSpring = false;
}

void qwCamera::SetPositionAveraging(bool on, int frames)
{
    positionAveraging = on;
    Module().positionFrames = ClampFrames(frames);
    if (on)
        positionSpring = false;
}

// The view matrix's columns give the camera's current axes in world space, so pans and moves
// follow where the camera looks.
void qwCamera::MoveInput(float dx, float dy, float dz, bool rotateButton, bool moveButton)
{
    const qwVector3 right = Column(view_, 0);
    const qwVector3 up = Column(view_, 1);
    const qwVector3 forward = Column(view_, 2);
    switch (mode) {
    case Follow:
        desiredAngles.x += dy * turnSpeeds.y * 0.01f;
        desiredAngles.y += dx * turnSpeeds.x * 0.01f;
        // Moves along world z, and UpdateFollow overwrites the desired position whenever there is
        // a target.
        desiredPosition.z += dz * turnSpeeds.z * 0.1f;
        break;
    case Orbit:
        // Using max of the limits keeps std::clamp's low bound at or below its high one; with
        // offset.z 10, dz 5 and moveSpeeds.z 0.1 the distance becomes 9.5.
        offset.z = std::clamp(offset.z - dz * moveSpeeds.z, offsetMin.z, std::max(offsetMin.z, offsetMax.z));
        if (rotateButton) {
            desiredAngles.x = std::clamp(desiredAngles.x + dy * turnSpeeds.y * 0.01f, -qwHalfPi, qwHalfPi);
            desiredAngles.y += dx * turnSpeeds.x * 0.01f;
        } else if (moveButton) {
            // The pan point moves against the drag; UpdateOrbit only uses it as the centre when
            // there is no target.
            panPoint -= right * (dx * moveSpeeds.x) + up * (dy * moveSpeeds.y);
        }
        break;
    case Placed:
    case Free:
        if (rotateButton) {
            desiredAngles.x += dy * turnSpeeds.y * 0.01f;
            desiredAngles.y += dx * turnSpeeds.x * 0.01f;
        } else if (moveButton) {
            desiredPosition += right * (dx * moveSpeeds.x) + up * (dy * moveSpeeds.y);
        }
        // Applied with or without a button held.
        desiredPosition += forward * (dz * moveSpeeds.z);
        break;
    case Cab:
        if (rotateButton) {
            // Cab changes the current angles directly, so no spring or averaging acts on them.
            angles.x -= dx * turnSpeeds.x * 0.01f;
            angles.y = std::clamp(angles.y + dy * turnSpeeds.y * 0.01f, -qwHalfPi, qwHalfPi);
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- projection

bool qwCamera::IsUsableFieldOfView(float fov)
{
    // Between 0 and pi exclusive, the cotangent of half the angle in RebuildProjection is finite
    // and positive.
    return std::isfinite(fov) && fov > 0.0f && fov < qwPi;
}

bool qwCamera::AreUsableClipDistances(float nearDistance, float farDistance)
{
    // Near equal to far, or a ratio that overflows, would make the projection's depth terms
    // infinite.
    return std::isfinite(nearDistance) && std::isfinite(farDistance) && farDistance != nearDistance &&
           std::isfinite(farDistance / (farDistance - nearDistance));
}

bool qwCamera::SetFieldOfView(float fov)
{
    if (!IsUsableFieldOfView(fov))
        return false;
    fieldOfView = fov;
    RebuildProjection();
    return true;
}

bool qwCamera::SetNearFar(float newNear, float newFar)
{
    if (!AreUsableClipDistances(newNear, newFar))
        return false;
    nearDistance = newNear;
    farDistance = newFar;
    RebuildProjection();
    return true;
}

void qwCamera::RebuildProjection()
{
    const float k = std::cos(fieldOfView / 2.0f) / std::sin(fieldOfView / 2.0f);
    // With near 0.25 and far 2000, m33 is about 1.000125 and the depth translation about -0.25003.
    const float m33 = farDistance / (farDistance - nearDistance);
    projection_ = math::Matrix{};
    projection_.m[0][0] = k / aspect;
    projection_.m[1][1] = k;
    projection_.m[2][2] = m33;
    projection_.m[2][3] = 1.0f;
    projection_.m[3][2] = -nearDistance * m33;
    // The unbiased depth term is kept so SetDepthBias can put it back.
    depthTerm_ = projection_.m[3][2];
    projectionChanged_ = true;
}

void qwCamera::SetDepthBias(float a, float b)
{
    // A bias whose divisor is 0 has no defined value; it counts as no bias.
    const float divisor = b * (farDistance + nearDistance) * (a + b);
    // Either way the projection changed: the next frame sends it.
    projectionChanged_ = true;
    if ((a == 0.0f && b == 0.0f) || divisor == 0.0f || !std::isfinite(divisor)) {
        projection_.m[3][2] = depthTerm_;
        return;
    }
    // Scales the term as it stands: a = b = 1 with near 0.25 and far 2000 gives divisor 4000.5 and
    // a factor of about 0.75.
    projection_.m[3][2] *= 1.0f - 2.0f * a * farDistance * nearDistance / divisor;
}

// Screen x and y are pixels and z is a 0..1 fraction of the way from the near to the far distance,
// linear rather than projective depth.
void qwCamera::Unproject(qwVector3& out, const qwVector3& screen)
{
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance()) {
        if (gfx::Device* device = graphics->GetDevice()) {
            gfx::Viewport vp;
            // A zero-sized viewport would divide by zero below; the last good size stays.
            if (gfx::Succeeded(device->GetViewport(&vp)) && vp.width > 0 && vp.height > 0) {
                viewportWidth = static_cast<float>(vp.width);
                viewportHeight = static_cast<float>(vp.height);
            }
        }
    }
    const float w = viewportWidth;
    const float h = viewportHeight;
    const float depth = nearDistance + (farDistance - nearDistance) * screen.z;
    const float t = std::tan(fieldOfView / 2.0f);
    // At the viewport centre both terms are 0, so the point lies on the view axis at that depth;
    // the inverse view then carries it into world space.
    const qwVector3 eye{depth * t * (screen.x / (w / 2.0f) - 1.0f) * aspect, depth * t * (1.0f - screen.y / (h / 2.0f)),
                        depth};
    math::Matrix inverse;
    math::Inverse(view_, inverse);
    out = math::TransformCoord(eye, inverse);
}

// ---------------------------------------------------------------- update

bool qwCamera::Update(qwUpdateContext& ctx)
{
    const float dt = qw::SafeFrameTime(ctx.frameTime);
    // The countdown runs whether or not a hold is active; only an active one that reaches zero
    // clears the targets.
    if (holdTime > 0.0f)
        holdTime -= dt;
    if (holding && holdTime <= 0.0f)
        ClearTargets();

    const bool stepped = PhysicsStepped();
    switch (mode) {
    case Follow:
        UpdateFollow(dt);
        break;
    case Placed:
    case Free:
        UpdatePlaced(dt);
        break;
    case Orbit:
        // The orbit and the cab follow bodies that only move when the physics world steps.
        if (!stepped)
            return true;
        UpdateOrbit(dt);
        break;
    case Cab:
        if (!stepped)
            return true;
        UpdateCab();
        break;
    default:
        break;
    }
    // Frames without a physics step leave snap set, so Follow and Placed keep jumping until one
    // arrives.
    if (stepped)
        snap = false;
    return true;
}

void qwCamera::SmoothAnglesAndPosition(float dt)
{
    Smooth(angles, desiredAngles, prevDesiredAngles, angleSpring && !snap, dt, angleSpringConstants);
    // Each previous desired value is updated right after its Smooth, so the next frame's spring
    // sees this frame's target.
    prevDesiredAngles = desiredAngles;
    Smooth(position_, desiredPosition, prevDesiredPosition, positionSpring && !snap, dt, positionSpringConstants);
    prevDesiredPosition = desiredPosition;
}

void qwCamera::UpdateFollow(float dt)
{
    if (const qw3DObject* target = targets[0]) {
        const math::Matrix rotation = math::RotationQuaternion(target->GetOrientation());
        // The offset is taken in the target's frame: offset (0,0,5) with an unrotated target puts
        // the camera 5 units behind it along -z.
        desiredPosition = target->GetPosition() - math::TransformNormal(offset, rotation);
    }
    SmoothAnglesAndPosition(dt);
    const qwVector3 d =
        math::TransformNormal({0.0f, 0.0f, 1.0f}, math::RotationYawPitchRoll(angles.y, angles.x, angles.z));
    view_ = math::LookAtLH(position_, position_ + d, kUp);
}

void qwCamera::UpdatePlaced(float dt)
{
    SmoothAnglesAndPosition(dt);
    qwVector3 lookAt;
    if (const qw3DObject* target = targets[0]) {
        lookAt = target->GetPosition();
        if (fovRange) {
            const float span = rangeFar - rangeNear;
            const float distance = (lookAt - position_).Length();
            // With rangeNear 10, rangeFar 50 and the target 30 away, t is 0.5 and the field of
            // view lands midway; equal limits give a step at rangeFar.
            float t = span != 0.0f ? (distance - rangeNear) / span : (distance >= rangeFar ? 1.0f : 0.0f);
            // Also maps a NaN t to 0.
            t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
            const float fov = fovNear + (fovFar - fovNear) * t;
            if (IsUsableFieldOfView(fov)) {
                fieldOfView = fov;
                RebuildProjection();
            }
        }
    } else {
        lookAt = position_ +
                 math::TransformNormal({0.0f, 0.0f, 1.0f}, math::RotationYawPitchRoll(angles.y, angles.x, angles.z));
    }
    qwVector3 bounded = position_;
    ApplyBoundsHook(bounded);
    // The hook's correction shifts position, look point and desired position alike, so the view
    // direction holds and the spring does not pull the camera back out; the hook's result is
    // ignored.
    const qwVector3 correction = bounded - position_;
    position_ += correction;
    lookAt += correction;
    desiredPosition += correction;
    view_ = math::LookAtLH(position_, lookAt, kUp);
}

void qwCamera::UpdateOrbit(float dt)
{
    CameraModule& module = Module();
    qwVector3 centre = panPoint;
    if (const qw3DObject* target = targets[0]) {
        // With a target the centre follows it, raised and shifted by the offset's x and y;
        // otherwise the pan point is the centre.
        centre = target->GetPosition() + qwVector3{offset.x, offset.y, 0.0f};
        const qwVector3 f = math::TransformNormal(forwardReference, math::RotationQuaternion(target->GetOrientation()));
        float h = std::atan2(f.x, f.z);
        // Crossing from +pi to -pi is a small turn, not a whole one.
        if ((h < 0.0f) != (heading.y < 0.0f) && std::fabs(h - heading.y) > qwPi)
            h += h < heading.y ? qwTwoPi : -qwTwoPi;
        desiredHeading.y = h;
        // heading.y 3.0 and a new h of -3.0 differ in sign by more than pi, so h becomes about
        // 3.28; prevDesired and current heading move by a whole turn when the step from the last
        // target still exceeds pi.
        const float step = desiredHeading.y - prevDesiredHeading.y;
        if (step < -qwPi) {
            prevDesiredHeading.y -= qwTwoPi;
            heading.y -= qwTwoPi;
        } else if (step > qwPi) {
            prevDesiredHeading.y += qwTwoPi;
            heading.y += qwTwoPi;
        }
    }

    const bool springAngles = angleSpring && !snap;
    Smooth(heading, desiredHeading, prevDesiredHeading, springAngles, dt, angleSpringConstants);
    Smooth(angles, desiredAngles, prevDesiredAngles, springAngles, dt, angleSpringConstants);
    prevDesiredHeading = desiredHeading;
    prevDesiredAngles = desiredAngles;
    // Averaging replaces the smoothed angles with the mean of recent desired angles.
    if (angleAveraging)
        angles = AverageStep(angleHistory, angleHistoryRefill, module.angleRing, module.angleFrames, desiredAngles);

    // o runs from the centre to the eye, offset.z long, turned by the target's heading plus the
    // user's yaw and by the negated pitch.
    const float yaw = heading.y + angles.y;
    const qwVector3 o =
        math::TransformNormal({0.0f, 0.0f, -offset.z}, math::RotationYawPitchRoll(yaw, -angles.x, 0.0f));
    const qwVector3 forward = math::Normalize(-o);
    const qwVector3 rawRight = Cross(kUp, forward);
    // Straight up or down the cross product vanishes; the heading still says where right is.
    const qwVector3 right =
        rawRight.Length() < 0.01f ? qwVector3{std::cos(yaw), 0.0f, -std::sin(yaw)} : math::Normalize(rawRight);
    const qwVector3 up = Cross(forward, right);
    view_ = math::Identity();
    const qwVector3 axes[3] = {right, up, forward};
    // Axes go into columns, making the rotation part the inverse of the camera's own; the
    // translation row is filled below.
    for (int j = 0; j < 3; ++j) {
        view_.m[0][j] = axes[j].x;
        view_.m[1][j] = axes[j].y;
        view_.m[2][j] = axes[j].z;
    }

    desiredPosition = centre;
    // The centre, not the eye, is smoothed, so the spring and averaging follow the target while
    // the orbit angle applies at once.
    Smooth(smoothedCentre, desiredPosition, prevDesiredPosition, positionSpring && !snap, dt, positionSpringConstants);
    prevDesiredPosition = desiredPosition;
    if (positionAveraging)
        smoothedCentre = AverageStep(positionHistory, positionHistoryRefill, module.positionRing, module.positionFrames,
                                     desiredPosition);

    qwVector3 eye = smoothedCentre + o;
    // position_ and the desired position take the unlifted eye, and the hook tests the line from
    // the centre to it.
    SetPosition(eye);
    qwVector3 hooked;
    const bool hit = ApplyCollisionHook(hooked, centre, position_);
    EaseLift(eye, hooked, hit, dt);
    // A hook that moved the eye off its line (raised it over the ground) leaves it looking at the
    // centre still, so what the camera follows stays in the picture.
    const qwVector3 look = smoothedCentre - eye;
    const float lookLength = look.Length();
    // Re-aims only when the lifted eye no longer looks along forward; a nearly vertical look
    // leaves the unaimed axes below.
    if (lookLength > 0.01f && std::isfinite(lookLength) && Dot(look, forward) < lookLength * 0.99999f) {
        const qwVector3 f = look * (1.0f / lookLength);
        const qwVector3 r = Cross(kUp, f);
        if (r.Length() >= 0.01f) {
            const qwVector3 rn = math::Normalize(r);
            const qwVector3 axesAimed[3] = {rn, Cross(f, rn), f};
            for (int j = 0; j < 3; ++j) {
                view_.m[0][j] = axesAimed[j].x;
                view_.m[1][j] = axesAimed[j].y;
                view_.m[2][j] = axesAimed[j].z;
            }
            // The translation row puts the lifted eye at the origin of view space.
            view_.m[3][0] = -Dot(eye, axesAimed[0]);
            view_.m[3][1] = -Dot(eye, axesAimed[1]);
            view_.m[3][2] = -Dot(eye, axesAimed[2]);
            return;
        }
    }
    view_.m[3][0] = -Dot(eye, right);
    view_.m[3][1] = -Dot(eye, up);
    view_.m[3][2] = -Dot(eye, forward);
}

void qwCamera::EaseLift(qwVector3& eye, const qwVector3& hooked, bool hit, float dt)
{
    // A hit that lasts is a wall between the eye and the centre: the eye goes in front of it at
    // once. One that comes and goes is the line grazing dirt still settling on a heap.
    hitFrames_ = hit ? hitFrames_ + 1 : 0;
    if (hit && !snap && hitFrames_ < kHitFrames) {
        eye += lift_;
        return;
    }
    // lift_ is the offset from the unlifted eye to where the hook puts it; with no hook the hooked
    // point is the eye itself, so wanted is zero and the lift eases back down.
    const qwVector3 wanted = hooked - eye;
    const qwVector3 still = lift_;
    bool move = true;
    // Snap, a lasting hit, a zero, negative or NaN frame time, or a non-finite lift take the
    // wanted offset at once.
    if (snap || hit || !(dt > 0.0f) || !std::isfinite(lift_.Length())) {
        lift_ = wanted;
        move = false;
    } else if (wanted.y > lift_.y) {
        sinking_ = false;
    } else if (!sinking_ && wanted.y >= lift_.y - kLiftHold) {
        move = false;
    } else {
        sinking_ = true;
    }
    if (move) {
        const qwVector3 towards = wanted - still;
        const float length = towards.Length();
        const float most = (sinking_ ? kLiftSink : kLiftRise) * dt;
        // Moves at most rate times dt towards the wanted offset: with kLiftRise times dt at 0.5
        // and the target 2 units above, the lift rises 0.5 this frame.
        lift_ = length <= most ? wanted : still + towards * (most / length);
        if (length <= most)
            sinking_ = false;
    } else if (snap || hit) {
        sinking_ = false;
    }
    eye += lift_;
}

void qwCamera::UpdateCab()
{
    // g is the cab's heading, taken from where its up axis leans, and 0 when that axis is
    // vertical; subtracting it from the yaw holds the view relative to the cab.
    const qwVector3 u = math::TransformNormal(kUp, math::RotationQuaternion(cabOrientation));
    const float g = (u.x == 0.0f && u.z == 0.0f) ? 0.0f : std::atan2(u.x, u.z);
    // Row-vector order: move to the camera position first, then turn about y, then about x.
    view_ = math::Translation(-position_) * math::RotationY(angles.x - g) * math::RotationX(angles.y);
}

// The hook is module-wide: every camera uses it.
void SetCameraCollisionHook(qwCamera::CollisionHook hook)
{
    qwCamera::SetCameraCollisionHook(std::move(hook));
}

void SetCameraBoundsHook(qwCamera::BoundsHook hook)
{
    qwCamera::SetCameraBoundsHook(std::move(hook));
}

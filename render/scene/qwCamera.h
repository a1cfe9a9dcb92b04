#pragma once
// The player's view: the scene object the graphics manager owns and updates before the roots,
// turning the view into the view and projection matrices. Five modes: follow (1), orbit around a
// target (2), placed, looking along its angles or at a target (4 and 8; 8 is the HUD's free
// camera), and the cab view of a vehicle interior (7). Angles and position are smoothed by damped
// springs or by moving averages; the level installs two hooks that keep the view clear of the
// scenery. Targets are followed, not held: an object's destruction clears the slots holding it.

#include <array>
#include <cstdint>
#include <functional>

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"
#include "render/scene/qw3DObject.h"

class qwCamera : public qw3DObject
{
public:
    enum Mode : std::int32_t
    {
        Follow = 1,
        Orbit = 2,
        Placed = 4,
        Cab = 7,
        Free = 8,
    };
    static constexpr std::size_t HistorySize = 100;

    // (out position, out normal, orbit centre, position) -> whether the position was moved.
    using CollisionHook = std::function<bool(qwVector3&, qwVector3&, const qwVector3&, const qwVector3&)>;
    // (position in and out) -> the hook's verdict.
    using BoundsHook = std::function<bool(qwVector3&)>;

    qwCamera();
    ~qwCamera() override;

    // ---- Frame state shared with the application ----
    // Whether the physics world stepped this frame; the orbit and cab modes move only then. The
    // application's frame sets it from each physics step.
    static void SetPhysicsStepped(bool stepped);
    static bool PhysicsStepped();
    // Clears every camera slot holding the object (called as a scene object is destroyed).
    static void ForgetTarget(const qw3DObject* object);

    // ---- Hooks shared by every camera ----
    static void SetCameraCollisionHook(CollisionHook hook);
    static void SetCameraBoundsHook(BoundsHook hook);
    // Without a hook: the position is copied and nothing moved.
    static bool ApplyCollisionHook(qwVector3& out, const qwVector3& centre, const qwVector3& position);
    // Without a hook: true.
    static bool ApplyBoundsHook(qwVector3& position);

    // The start values (mode 1, base position (0, 60, -100) looking along +z, field of view pi/4,
    // clip distances 0.25 and 2000), then ResetSmoothing and a new projection.
    void Reset();
    // The desired values take the current ones and the next update jumps to them.
    void ResetSmoothing();

    void SetPosition(const qwVector3& position) override;
    bool Update(qwUpdateContext& ctx) override;

    void SetRotation(float a0, float a1, float a2);
    // The third and second columns of the view.
    void GetViewAxes(qwVector3& forward, qwVector3& up) const;
    std::int32_t GetMode() const { return mode; }
    // Stores the mode and prepares the angles and field of view for it; values outside the five
    // modes are only stored (the camera then stands still).
    void SetMode(std::int32_t newMode);
    void SetCabOrientation(const math::Quaternion& q) { cabOrientation = q; }
    // Slot 0 or 1; a negative slot takes the first empty one, or does nothing when both are used.
    void SetTarget(qw3DObject* object, int slot);
    qw3DObject* GetTarget(int slot) const { return slot == 0 || slot == 1 ? targets[slot] : nullptr; }
    // t > 0 keeps the targets for t seconds; t <= 0 clears them now. Ignored while a hold runs.
    void Hold(float seconds);
    void ClearTargets();
    void CancelHold();
    void SetAngleSpring(bool on);
    void SetPositionSpring(bool on);
    // Frame counts are kept within 1..100, the length of the histories.
    void SetAngleAveraging(bool on, int frames);
    void SetPositionAveraging(bool on, int frames);
    static int GetAngleAverageFrames();
    static int GetPositionAverageFrames();
    void SetMoveSpeeds(float x, float y, float z) { moveSpeeds = {x, y, z}; }
    void SetTurnSpeeds(float x, float y, float z) { turnSpeeds = {x, y, z}; }
    void SetMaxOffset(float x, float y, float z) { offsetMax = {x, y, z}; }
    void SetTargetForward(float x, float y, float z) { forwardReference = {x, y, z}; }
    // Mouse or pad input: rotate with the rotate button, pan or move with the move button, wheel
    // in dz.
    void MoveInput(float dx, float dy, float dz, bool rotateButton, bool moveButton);

    // ---- Projection ----
    // The left-handed perspective projection of the field of view, aspect and clip distances. It
    // flags the projection as changed, so the next frame sends it to the device.
    void RebuildProjection();
    // Pulls the depth term towards the viewer (decals, overlays); (0, 0) puts it back exactly.
    void SetDepthBias(float a, float b);
    // A screen point (pixels, with z from 0 at the near plane to 1 at the far plane) in the world.
    // The viewport size comes from the device when there is one; the aspect is the projection's,
    // so a picked point lies under the cursor at any window shape.
    void Unproject(qwVector3& out, const qwVector3& screen);
    // Values the projection can be built from: 0 < fov < pi, finite distances that differ.
    static bool IsUsableFieldOfView(float fov);
    static bool AreUsableClipDistances(float nearDistance, float farDistance);
    // Store and rebuild; unusable values are ignored (false).
    bool SetFieldOfView(float fov);
    bool SetNearFar(float nearDistance, float farDistance);

    void SetView(const math::Matrix& view) { view_ = view; }
    const math::Matrix& GetView() const { return view_; }
    const math::Matrix& GetProjection() const { return projection_; }
    bool ProjectionChanged() const { return projectionChanged_; }
    void ClearProjectionChanged() { projectionChanged_ = false; }

    // ---- Fields (the graphics manager's camera operations read and write them) ----
    std::int32_t mode = Follow;
    float fieldOfView = 0.0f; // vertical, radians
    float aspect = 4.0f / 3.0f;
    float freeFieldOfView = 0.0f;
    float cabFieldOfView = 1.3f;
    float nearDistance = 0.25f;
    float farDistance = 2000.0f;
    float viewportWidth = 800.0f;
    float viewportHeight = 600.0f;
    qwVector3 angles;                     // modes 1, 2, 4, 8: pitch, yaw, roll; mode 7: yaw, pitch
    std::array<qw3DObject*, 2> targets{}; // followed, not owned; only slot 0 steers the camera
    bool holding = false;
    float holdTime = 0.0f;
    qwVector3 panPoint;       // orbit centre without a target
    qwVector3 smoothedCentre; // orbit centre after smoothing
    qwVector3 forwardReference;
    qwVector3 desiredPosition, prevDesiredPosition;
    qwVector3 desiredAngles, prevDesiredAngles;
    qwVector3 heading, desiredHeading, prevDesiredHeading; // only y is used
    bool positionAveraging = false;
    std::array<qwVector3, HistorySize> positionHistory{};
    bool positionHistoryRefill = false;
    bool angleAveraging = false;
    std::array<qwVector3, HistorySize> angleHistory{};
    bool angleHistoryRefill = false;
    qwVector3 offset; // x, y, distance
    qwVector3 offsetMin, offsetMax;
    bool snap = true;
    bool angleSpring = true;
    bool positionSpring = true;
    qwVector3 angleSpringConstants;    // stiffness, damping, rest length
    qwVector3 positionSpringConstants; // the same
    qwVector3 moveSpeeds;
    qwVector3 turnSpeeds;
    bool fovRange = false;
    float rangeNear = 0.0f, rangeFar = 0.0f, fovNear = 0.0f, fovFar = 0.0f;
    math::Quaternion cabOrientation;
    // How fast the orbit's eye rises over what the collision hook lifts it above (a heap, a
    // crest), in metres a second; how far below the lift it has the hook may ask for before it
    // sinks back, and how fast it sinks then.
    static constexpr float kLiftRise = 2.5f;
    static constexpr float kLiftHold = 0.6f;
    static constexpr float kLiftSink = 1.5f;
    // The frames in a row the hook must find something between the eye and the centre before the
    // eye is pulled in front of it.
    static constexpr int kHitFrames = 4;

private:
    void UpdateFollow(float dt);
    void UpdatePlaced(float dt);
    void UpdateOrbit(float dt);
    void UpdateCab();
    // The angles and position move towards their desired values (spring or jump).
    void SmoothAnglesAndPosition(float dt);
    // The eye where the collision hook puts it, but its rise eased and held: the hook lifts it
    // in whole steps as a heap grows under the line of sight, and between two steps as the target
    // bobs, which would jump and flicker the picture. What the hook pulls in (a wall) is taken at
    // once.
    void EaseLift(qwVector3& eye, const qwVector3& hooked, bool hit, float dt);

    qwVector3 lift_;       // the orbit eye's eased move from where the hook found it
    bool sinking_ = false; // the eye sinks back towards a lower lift the hook asks for
    int hitFrames_ = 0;    // the frames in a row the hook found something in the way
    math::Matrix view_;
    math::Matrix projection_;
    float depthTerm_ = 0.0f; // the projection's depth translation as last built
    bool projectionChanged_ = false;
};

// The hook setters as free functions, the way the level manager installs its hooks; each replaces
// the one hook every camera shares.
void SetCameraCollisionHook(qwCamera::CollisionHook hook);
void SetCameraBoundsHook(qwCamera::BoundsHook hook);

#pragma once
// The arrows that point the player at things. The HUD arrow (mode 0) floats at the top of the view
// and turns towards its target; every level makes one under its scene root. Help arrows (mode 1)
// spin and bob over a point the script names, for a number of seconds or for good; the level keeps
// them by id. Either is a scene object owned by the list that holds it (the level's scene root);
// it owns the object its picture was built from.

#include <cstdint>
#include <memory>

#include "render/math/qwVector3.h"
#include "render/scene/qw3DObject.h"

class PhysicalObject;

class qwArrow : public qw3DObject
{
public:
    static constexpr const char* kModel = "resources\\levels\\models\\arrow.qmf";
    static constexpr std::int32_t kSortKey = 70;
    enum Mode : std::int32_t
    {
        kHudArrow = 0,
        kHelpArrow = 1,
    };
    // Distance of the HUD arrow in front of the camera, and in the cab view.
    static constexpr float kHudDistance = 3.0f;
    static constexpr float kCabHudDistance = 2.0f;
    // How far the arrow's picture reaches from its origin (the shipped arrow is a metre long with
    // a head half a metre across). The HUD arrow stands at least far enough out that this reach,
    // turned any way, stays within the view above the arrow's point.
    static constexpr float kHudReach = 0.56f;
    // Where the HUD arrow's point stands on the view, as shares of its width and height: the middle
    // by default, a tenth of the height below the top edge.
    static constexpr float kHudPointX = 0.5f;
    static constexpr float kHudPointY = 0.1f;
    // The most the HUD arrow's picture reaches from its point on the screen, any way it turns, as a
    // share of the view's height: at its distance its reach spans 0.8 of the room above the point
    // (0.08), and a point off the view's middle stands a little nearer the camera.
    static constexpr float kHudScreenReach = 0.09f;
    // The help arrow turns this fast (radians per second) and bobs this high.
    static constexpr float kSpinSpeed = 5.0f;
    static constexpr float kFullTurn = 6.283184f;
    static constexpr float kBob = 0.1f;
    static constexpr float kDegrees = 57.2957f;

    qwArrow();
    ~qwArrow() override;

    bool Update(qwUpdateContext& ctx) override;

    // Nothing when unchanged. A help arrow starts unturned at its target. Either mode sets its
    // picture's depth test, depth writes and drawing turn (see ApplyModeSettings).
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    // Shows the arrow at (mode 1) or towards (mode 0) the point; a point that is not finite does
    // nothing.
    void SetTarget(float x, float y, float z);
    const qwVector3& GetTarget() const { return target_; }
    // Restarts the turn with the seconds to show; 0 or less keeps the arrow for good from then on.
    void SetLifetime(float seconds);
    bool Stays() const { return stays_; }
    float GetSpin() const { return spin_; }
    void SetId(int id) { id_ = id; }
    int GetId() const { return id_; }
    // The arrow's own flag, which its next update gives to the picture. Hiding or showing the
    // arrow as a scene object is qw3DObject::SetVisible on a qw3DObject.
    void SetVisible(bool visible) { visible_ = visible; }
    bool GetArrowVisible() const { return visible_; }

    // The picture, named "Arrow": a child of the arrow.
    qw3DObject* GetArrowModel() const { return model_; }
    // Moves the HUD arrow's point across the view (a share of its width, kept in [0, 1]), so the
    // display's panels leave it clear; a share that is not finite does nothing.
    void SetHudPointX(float share);
    float GetHudPointX() const { return hudPointX_; }
    // The HUD arrow's last angles towards its target, degrees in [0, 360).
    float GetYaw() const { return yaw_; }
    float GetPitch() const { return pitch_; }

private:
    // Mode 0 draws over everything: no depth test, no depth writes, drawn in its own turn. Mode 1
    // stands in the world: depth test and writes on, and a blended subset waits for the sorted
    // pass. The sort key 70 stays in both.
    void ApplyModeSettings();
    void UpdateHud();
    void UpdateHelp(float dt);

    std::unique_ptr<PhysicalObject> object_; // what the picture was built from
    qw3DObject* model_ = nullptr;            // the picture; held by the child list
    qwVector3 target_;
    bool visible_ = false;
    int mode_ = kHudArrow;
    int id_ = -1;
    float spin_ = 0.0f;
    float timeLeft_ = 0.0f;
    bool stays_ = false;
    float yaw_ = 0.0f;
    float pitch_ = 0.0f;
    float hudPointX_ = kHudPointX;
};

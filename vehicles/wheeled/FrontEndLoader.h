#pragma once
// What the two front-end loaders share: a four-wheeled machine that folds in the middle on
// "front_hinge", its front wheels hanging from the front frame "front_sim"; the steering controls
// fold it and the wheels follow the fold through the proxy steering. A lifting arm
// ("scoop_arm_hinge") carries the tool ("scoop_hinge"). The kinds add their tool's control names,
// their model and, for the scoop, the dirt scooper.

#include <string>

#include "vehicles/base/qwVehicle.h"

class HingeController;

namespace kit {
class ProxySteering;
} // namespace kit

class FrontEndLoader : public qwVehicle
{
public:
    static constexpr const char* kInterior = "resources\\levels\\models\\frontendloader_interior.qmf";

    ~FrontEndLoader() override;

    // The wheels follow the fold first, then the tool works, the sounds follow, and the base runs.
    void Update(float dt) override;
    // The base's, then the arm and tool sounds.
    void StopSounds() override;
    // The base's, then the fold, the arm and the tool stop.
    void ResetControls() override;

    // "Steer Left" (+1) and "Steer Right" (-1): the fold follows the steering total, unclamped;
    // the kit vehicle's steering input is never touched.
    bool Steer(bool on, int amount);
    // "Raise Arm" (+1) and "Lower Arm" (-1).
    bool MoveArm(bool on, int amount);
    // The tool's tilt: up +1, down -1.
    bool MoveTool(bool on, int amount);

    // Null for a model without its articulation ("front_sim", "wheel1_sim", "wheel2_sim" and
    // "front_hinge"): such a loader does not fold.
    HingeController* GetFrontHinge() const { return frontHinge_; }
    kit::ProxySteering* GetProxySteering() const { return proxy_; }
    int GetSteeringTotal() const { return steeringTotal_; }
    const SoundWizard::SWHandle& GetArmSound() const { return armSound_; }
    const SoundWizard::SWHandle& GetToolSound() const { return toolSound_; }
    // The lowest the tool's hinge may turn now: the hinge's own lower limit, or for a kind with a
    // tip limit, that far below the arm's rest line less what the arm is lifted, if higher.
    float GetLowestToolAngle() const;

protected:
    // Builds the loader from its model, with its section's tool names for the bindings.
    FrontEndLoader(const std::string& modelPath, const char* section, const char* tiltUp, const char* tiltDown);
    // The tool's work each frame, after the wheels follow the fold.
    virtual void UpdateTool(float dt) {}
    // From now on the tool never tips further than the radians below the arm's rest line, however
    // high the arm lifts it: the tool stops there, and a lowering arm tilts it back up.
    void LimitToolTip(float radians) { mostToolTip_ = radians; }
    // Made with its arm on its stop, the loader lifts it to that many radians by itself, unless the
    // player works the arm first.
    void StartWithArmAt(float radians) { startArm_ = radians; }

private:
    void WireControls(const char* section, const char* tiltUp, const char* tiltDown);
    // The front frame becomes the external body of the front wheels' suspension; false when a
    // part of the articulation is missing.
    bool Articulate();
    // The part's sound runs while it is on; on, its hinge is driven by the amount, off it stops.
    void MovePart(const SoundWizard::SWHandle& sound, const char* hingeName, float speed, float gainFactor, bool on,
                  int amount);
    // The tip limit's work each frame.
    void KeepToolInReach();
    // The lift to the start angle, each frame until it is there.
    void LiftArmToStart();

    HingeController* frontHinge_ = nullptr; // the object's
    HingeController* armHinge_ = nullptr;   // the object's
    HingeController* toolHinge_ = nullptr;  // the object's
    kit::ProxySteering* proxy_ = nullptr;   // the kit vehicle's
    SoundWizard::SWHandle armSound_;
    SoundWizard::SWHandle toolSound_;
    // The base keeps its own total for its steering input; this one folds the loader.
    int steeringTotal_ = 0;
    float mostToolTip_ = -1.0f; // negative: none
    float startArm_ = -1.0f;    // negative: none, or done
    // The tip limit, not the player, is tilting the tool back up.
    bool toolLevelling_ = false;
};

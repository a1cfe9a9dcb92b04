#pragma once
// The base of the machines that run on tracks (the excavator and the bulldozer): a treaded kit
// vehicle steered through its track drive, whose two track meshes are replaced by tread models that
// scroll with the rollers. It also holds what both kinds do with their hinged parts: a handler that
// drives one hinge with its loop sound, and the status read from a hinge's angle.

#include <initializer_list>
#include <string>
#include <vector>

#include "services/sound/SoundWizard.h"
#include "vehicles/base/qwVehicle.h"

class TankTreadModel;

namespace kit {
class AngularDriving;
} // namespace kit

class TrackedVehicle : public qwVehicle
{
public:
    static constexpr float kPi = 3.1415927f;
    static constexpr float kTwoPi = 6.2831855f;
    // The texture's v travel for one turn of a roller.
    static constexpr float kTreadTravel = 0.36f;

    explicit TrackedVehicle(const std::string& modelPath);
    ~TrackedVehicle() override;

    // The base frame; then, unless the hold pins the machine, the treads follow rollers 0 and 1.
    void Update(float dt) override;
    // The base's, and the track drive's turn too, so a reset machine does not keep turning.
    void ResetControls() override;

    // The steering handler: the total goes to the track drive as it is (up to +-200 with two
    // inputs); without a track drive, to the driver input as the base steers.
    bool Steer(bool on, int amount);
    // Replaces the named model node by a tread model under the same parent; nothing when the node
    // is missing, has no parent or is not a model.
    void AddTread(const std::string& name);

    // The tread offset for a roller's rotation angle as the kit reports it: a negative angle is
    // taken half a turn on (pi, not 2 pi).
    static float TreadOffset(float wheelAngle);

    // The kit vehicle's second driver component, when it has one.
    kit::AngularDriving* GetTrackDriver() const { return GetTurnDriver(); }
    const std::vector<TankTreadModel*>& GetTreads() const { return treads_; }
    int GetSteeringTotal() const { return steeringTotal_; }

    // Arm status of a hinge: 1 at its upper limit, -1 at any negative angle, else 0; 0 without it.
    int HingeArmStatus(const char* hinge) const;
    // Range status: 1 at the upper limit, -1 at the lower, else 0; 0 without the hinge.
    int HingeRangeStatus(const char* hinge) const;

protected:
    // The outputs before a kind's own: the parking brake, the brake, the steering through this
    // kind's handler and the throttle; and the horn, registered after them.
    void RegisterDrivingOutputs();
    void RegisterHornOutput();
    // The "Common" bindings in the wiring order.
    void WireCommonNames();
    // A part handler: on, the hinge is unlocked and driven by the amount with the motor's speed and
    // strength; off, its drive goes to 0. The sound loops while on with the vehicle's sound on and
    // is stopped otherwise; hingeFirst orders the two. Without the hinge only the sound changes.
    void DriveHinge(const char* hinge, bool on, int amount, float speed, float strength,
                    const SoundWizard::SWHandle& sound, bool hingeFirst);
    // The scoop's tip vector from the parameter file's "Application" section; a missing key reads 0.
    qwVector3 ReadTipVector();
    // Drive 0 on each named hinge that is there.
    void StopHinges(std::initializer_list<const char*> hinges);
    void StopSoundsOf(std::initializer_list<const SoundWizard::SWHandle*> sounds);
    // Stops and removes the kind's own sounds.
    static void DropSounds(std::initializer_list<SoundWizard::SWHandle*> sounds);

private:
    std::vector<TankTreadModel*> treads_; // one reference each; the scene tree owns them too
    int steeringTotal_ = 0;
};

#pragma once
// The base of every drivable machine: a physical object built from the kind's model file with a
// raycast vehicle assembled from the kind's ".hkv" parameter file, the driver input its controls
// feed through named commands and wirings, the common drive handlers, four sounds, attach points
// for the cab camera, an automatic hold that pins a stopped vehicle to the terrain, exhaust smoke,
// and the operations the scripts use to query and drive vehicle parts. The level owns its vehicles
// through their reference count; kinds are made by name through the vehicle factory.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "physics/PhysicalObject.h"
#include "services/control/qwCommand.h"
#include "services/sound/SoundWizard.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

class HingeController;
class qwTypeRecord;

namespace qw {
class ControlBindings;
class Input;
class Output;
class Wiring;
} // namespace qw

namespace kit {
class AngularDriving;
class BrakingAnalogDriverInput;
class Constraint;
class HoldConstraint;
class IntersectionSolver;
class RaycastVehicle;
} // namespace kit

class qwVehicle : public PhysicalObject
{
public:
    // Steering kinds of BuildVehicle.
    static constexpr int kSteeringDefault = 0;
    static constexpr int kSteeringSmooth = 1;
    static constexpr int kSteeringProxy = 2;
    // Suspension kinds of BuildVehicle.
    static constexpr int kSuspensionDefault = 0;
    static constexpr int kSuspensionExternalBody = 1;

    // How often the engine's pitch follows its speed, and the speed that gives the top pitch.
    static constexpr float kEngineSampleTime = 0.3f;
    static constexpr float kEngineMaxRpm = 6000.0f;
    // A vehicle slower than this (m/s) with idle controls is held.
    static constexpr float kHoldSpeed = 1.0f;
    // ... once its chassis has settled on the suspension: moving along its up axis slower than
    // this (m/s) for that many frames in a row.
    static constexpr float kSettledSpeed = 0.05f;
    static constexpr int kSettledFrames = 10;
    // How far off the anchors of the settling guides stand: far enough that the arc a guided point
    // may move on is a plane for any settling (a tenth of a metre of travel strays from it by 5 um).
    static constexpr float kGuideReach = 1000.0f;
    static constexpr int kMaxDeadZones = 10;
    // Every vehicle sound plays in 3-D between these distances.
    static constexpr float kSoundMaxDistance = 100.0f;
    static constexpr float kSoundMinDistance = 4.0f;

    explicit qwVehicle(const std::string& modelPath);
    ~qwVehicle() override;

    // ---- The kind's type record ----
    virtual const std::string& GetTypeName() const = 0;
    virtual int GetTypeId() const = 0;
    virtual const qwTypeRecord& GetTypeRecord() const = 0;

    // ---- Frame ----
    void Update(float dt) override;
    // Right after creation, before the level places the vehicle and before its first update.
    virtual void OnLoaded();
    // Stops the brake and horn sounds; the engine keeps running.
    virtual void StopSounds();
    virtual void ResetControls();
    // Every vehicle gets every key, so this is always false.
    virtual bool OnKey(int keyCode, bool down);
    // True when a wiring took the change, so no later vehicle gets it.
    virtual bool OnJoystick(int device, int object, int value);

    // ---- Script slots (the base answers 0 or does nothing) ----
    virtual float GetValue();
    virtual int GetArmStatus();
    virtual bool RaiseArm(bool on, int amount);
    virtual int GetBladeStatus();
    virtual int GetScoopStatus();
    virtual bool TiltScoop(bool on, int amount);
    virtual int GetExtenderStatus();
    virtual float GetCabRotation();
    virtual int GetBedStatus();
    virtual int GetCableStatus();
    virtual int GetOutriggerStatus();
    virtual int GetHookStatus();
    virtual bool Unhook(std::int32_t a, std::int32_t b);
    // Off stops the engine sound; on again does not restart it.
    virtual void SetSoundOn(bool on);
    virtual bool Throttle(bool on, int amount);
    // The camera attach point in the world, by the current pose of "body_sim".
    virtual qwVector3 GetCameraPoint();
    virtual PhysicsBody* GetCabBody();
    // The engine sound's frequency for an engine speed of value out of maximum: 0.6 to 1.1 times its
    // base frequency, or 100 while the base is 100 or less.
    virtual int GetEngineSoundValue(float value, float maximum);

    // ---- Building, for the kinds ----
    // The driver input, the wheel bodies "wheel1_sim" .. taken out of collisions, the parameter file
    // read and validated, and the kit vehicle built on "body_sim" and added to the world. Without
    // "body_sim" no kit vehicle is built, and everything that needs one does nothing.
    void BuildVehicle(int wheelCount, int steeringKind, int suspensionKind, int treaded);
    // Takes the engine sound's own frequency as its base and, with sound on, loops it.
    void StartEngineSound();
    // A 3-D sound at the origin with the vehicles' distances, for the kinds' sound sets; an invalid
    // handle without a sound manager. `frequency` asks for frequency control (the engine's).
    static SoundWizard::SWHandle CreateVehicleSound(const char* file, bool frequency);
    // Builds the cab interior's model (the world does).
    bool LoadInterior(const std::string& modelPath);

    // ---- The vehicle's 3-D sounds ----
    // A sound of the vehicle starts where the vehicle stands, looped until it is stopped or played
    // once, and follows the vehicle while it plays; a sound that is not playing is left where it
    // is, so a machine's idle part sounds cost nothing per frame.
    void LoopVehicleSound(const SoundWizard::SWHandle& sound);
    void PlayVehicleSound(const SoundWizard::SWHandle& sound);
    void StopVehicleSound(const SoundWizard::SWHandle& sound);

    // ---- Commands and wirings ----
    // Flags: qw::Output::ANALOG, SWITCH or BUTTON.
    void RegisterCommand(int flags, const std::string& name, std::unique_ptr<qw::Command> command);
    qw::Output* FindOutput(std::string_view name) const;
    // Nothing for a null output.
    void Wire(const qw::Input& input, qw::Output* output);
    // Wires the output of that name to the installed bindings' input for (section, name); nothing
    // without bindings.
    void WireControl(std::string_view section, const std::string& name);
    bool DispatchInput(const qw::Input& input);
    void SetControlsEnabled(bool enabled) { controlsEnabled_ = enabled; }
    bool GetControlsEnabled() const { return controlsEnabled_; }
    // The outputs every kind offers (the cranes without the parking brake), steered by the kind's
    // handler; then their "Common" bindings.
    void RegisterCommonOutputs(bool parkingBrake, qw::Handler<qwVehicle> steering = &qwVehicle::Steer);
    void WireCommonControls(bool parkingBrake);
    static const std::vector<std::string>& CommonControlNames(bool parkingBrake);

    // The bindings every vehicle wires from (not owned); null leaves new vehicles unwired.
    static void SetControlBindings(const qw::ControlBindings* bindings);
    static const qw::ControlBindings* GetControlBindings();

    // ---- Handlers ----
    bool SetParkingBrake(bool engage, int ignored);
    // Left standing by the player: on its parking brake whether or not it stands on its wheels yet,
    // so a machine just set down holds once it comes to rest on them. Silent.
    void Park();
    bool Brake(bool on, int amount);
    bool Steer(bool on, int amount);
    bool HonkHorn(bool on, int ignored);

    // ---- The hold ----
    // Pins the chassis to the terrain at every wheel. False when already held, or without a kit
    // vehicle or a terrain with a body.
    bool ActivateMovementConstraints();
    // False when there is no kit vehicle or no hold.
    bool DeactivateMovementConstraints();
    bool IsHoldActive() const { return holdActive_; }
    // While a vehicle just set down takes its weight on its springs, with its controls idle: two
    // points of its chassis, ahead of and behind its origin, may only move up and down, so it
    // settles and tilts but neither rolls nor slides nor turns on the handbrake alone (a machine
    // whose front is a body of its own slides on its brakes as it lands).
    bool AreSettleGuidesActive() const { return guidesActive_; }
    // Set down somewhere by code: the hold anchored where it stood goes, and it settles afresh.
    void OnSetDown() override;
    bool IsSettled() const { return settledFrames_ >= kSettledFrames; }
    const std::vector<kit::Constraint*>& GetHoldConstraints() const { return holdConstraints_; }
    // Null once the world that made it is gone or was reset.
    kit::ConstraintGroup* GetHoldGroup() const;

    // ---- State ----
    int GetMoving() const { return moving_; }
    // Whether the driver holds the throttle (or a tracked machine's turn), asking it to move.
    bool IsDriven() const;
    bool IsParkingBrakeEngaged() const { return parkingBrake_; }
    bool IsSoundOn() const { return soundOn_; }
    int GetOutriggerContactCount() const { return outriggerContacts_; }
    void SetOutriggerContactCount(int count) { outriggerContacts_ = count; }
    // The dead-zone polygon in the world, by the current pose of "body_sim"; empty when the model
    // has none.
    std::vector<qwVector3> GetDeadZonePoints() const;
    int GetDeadZoneCount() const { return int(deadZones_.size()); }
    qw3DObject* GetInterior() const { return interior_; }
    const qwVector3& GetCameraAttachPoint() const { return cameraPoint_; }
    const qwVector3& GetVehicleAttachPoint() const { return vehiclePoint_; }
    bool HasSmokePoint() const { return hasSmokePoint_; }
    const qwVector3& GetSmokePoint() const { return smokePoint_; }
    const std::string& GetParameterPath() const { return parameterPath_; }
    // Why the machine could not be built once loaded (OnLoaded): its model did not load or has no
    // chassis, its parameter file could not be read, or the kit made no vehicle of them. False for
    // a machine that was built.
    bool GetLoadFault(std::string& file, std::string& cause) const;
    std::uint32_t GetEngineBaseFrequency() const { return engineBaseFrequency_; }

    kit::RaycastVehicle* GetKitVehicle() const { return kitVehicle_; }
    kit::BrakingAnalogDriverInput* GetDriverInput() const { return driverInput_.get(); }
    kit::hkKeyValueVehicleSetup& GetSetup() { return *setup_; }
    kit::IntersectionSolver* GetIntersectionSolver() const { return solver_.get(); }
    const std::vector<PhysicsBody*>& GetWheelBodies() const { return wheelBodies_; }
    const std::vector<std::shared_ptr<qw::Output>>& GetOutputs() const { return outputs_; }
    const std::vector<std::shared_ptr<qw::Wiring>>& GetWirings() const { return wirings_; }
    const SoundWizard::SWHandle& GetEngineSound() const { return engineSound_; }
    const SoundWizard::SWHandle& GetBrakeEngageSound() const { return brakeEngageSound_; }
    const SoundWizard::SWHandle& GetBrakeReleaseSound() const { return brakeReleaseSound_; }
    const SoundWizard::SWHandle& GetHornSound() const { return hornSound_; }

protected:
    // The kind creates them (3-D at the origin, kSoundMaxDistance and kSoundMinDistance, the engine
    // with frequency control); the vehicle moves, plays and removes them.
    SoundWizard::SWHandle engineSound_;
    SoundWizard::SWHandle brakeEngageSound_;
    SoundWizard::SWHandle brakeReleaseSound_;
    SoundWizard::SWHandle hornSound_;

    // The wheels in contact with the ground, by the kit vehicle.
    int CountWheelsInContact() const;
    // Holds a settled, slow vehicle with idle controls; lets go of one whose wheels leave the ground
    // (unless it stands on its outriggers) or whose controls are touched.
    void UpdateHold();
    bool ActivateSettleGuides();
    // The terrain's body, which the hold and the guides anchor to; null without a terrain.
    kit::RigidBody* GroundBody();
    void RemoveHoldConstraints();
    void UpdateEngineSound(float dt);
    void SpawnExhaust();
    // The point of the model's attachment point in the body's frame as the body stands now; false
    // (and out untouched) when either is missing.
    bool AttachPointInBody(const char* name, PhysicsBody* body, qwVector3& out) const;
    // A part the frame looks up by name: found once and kept, since an object keeps its bodies,
    // springs and controllers until it goes; one not there yet is looked for again next time.
    template <class Part, class Find> static Part* FoundOnce(Part*& slot, Find&& find)
    {
        if (!slot)
            slot = find();
        return slot;
    }
    // "body_sim", or null.
    PhysicsBody* FindChassis() const;
    // The kit vehicle's second driver component (a tracked machine's turning drive), or null.
    kit::AngularDriving* GetTurnDriver() const { return turnDriver_; }

private:
    std::unique_ptr<kit::IntersectionSolver> solver_;
    std::unique_ptr<kit::hkKeyValueVehicleSetup> setup_; // owns the kit vehicle
    std::unique_ptr<kit::BrakingAnalogDriverInput> driverInput_;
    kit::RaycastVehicle* kitVehicle_ = nullptr; // the setup's
    std::string parameterPath_;
    std::string parameterProblem_; // why the parameter file could not be read, once BuildVehicle tried

    // Moves the sounds that play to the vehicle and forgets the played-once ones that have ended.
    void FollowSounds();
    struct FollowedSound
    {
        SoundWizard::SWHandle sound;
        bool loop = false;
    };
    std::vector<FollowedSound> followed_;

    int steeringTotal_ = 0;
    int throttleTotal_ = 0;
    int brakeLevel_ = 0;
    bool parkingBrake_ = false;
    bool soundOn_ = true;
    std::uint32_t engineBaseFrequency_ = 100;
    float engineSampleTime_ = 0.0f;
    float engineSampleSum_ = 0.0f;
    int engineSampleCount_ = 0;
    int moving_ = 0;
    qwVector3 cameraPoint_;
    qwVector3 vehiclePoint_;
    qw3DObject* interior_ = nullptr; // one reference
    std::vector<std::shared_ptr<qw::Output>> outputs_;
    std::vector<std::shared_ptr<qw::Wiring>> wirings_;
    bool controlsEnabled_ = true;
    // The world's environment's: it lives until that world is reset or deleted, which the level
    // does only after its vehicles are gone; the world's generation is remembered to notice it anyway.
    kit::ConstraintGroup* holdGroup_ = nullptr;
    uint64_t holdGeneration_ = 0;
    std::vector<kit::Constraint*> holdConstraints_; // the group's
    // Wheel holds taken off, kept to hold the wheels again: a machine parks many times a job.
    std::vector<std::unique_ptr<kit::HoldConstraint>> spareHolds_;
    bool holdActive_ = false;
    bool guidesActive_ = false;
    bool placed_ = true; // set down and not yet settled on its springs since
    std::vector<PhysicsBody*> wheelBodies_;
    int outriggerContacts_ = 0;
    int settledFrames_ = 0; // frames in a row the chassis has stood still on its suspension
    // In the frame of "body_sim".
    std::vector<qwVector3> deadZones_;
    mutable PhysicsBody* chassis_ = nullptr;
    mutable HingeController* outrigger_ = nullptr; // "Outrigger1_Hinge"
    kit::AngularDriving* turnDriver_ = nullptr;    // the kit vehicle's
    qwVector3 smokePoint_;
    bool hasSmokePoint_ = false;
};

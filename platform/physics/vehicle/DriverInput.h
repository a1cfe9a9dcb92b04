#pragma once
// The driver input components: what the vehicle's controls write (steering, acceleration, brake,
// handbrake) turned into what the vehicle's parts read (brake, accelerator, steering, handbrake,
// reverse). The input fields are written by the vehicle between steps.

#include "platform/physics/vehicle/VehicleComponents.h"

namespace kit {

class DriverInputComponent : public VehicleComponent
{
public:
    virtual void Update(RaycastVehicle& vehicle, float h) = 0;

    // ---- Written by the vehicle ----
    float steering = 0.0f;     // -1..1, positive turns left
    float acceleration = 0.0f; // -1..1, negative drives forward (the forward key's analog scale)
    float brake = 0.0f;        // 0..1
    bool handbrake = false;

    // ---- Read by the vehicle's parts ----
    float GetBrake() const { return brakeOut_; }
    float GetAccelerator() const { return acceleratorOut_; }
    float GetSteering() const { return steeringOut_; }
    bool GetHandbrake() const { return handbrakeOut_; }
    bool IsReverse() const { return reverseOut_; }

protected:
    float brakeOut_ = 0.0f;
    float acceleratorOut_ = 0.0f;
    float steeringOut_ = 0.0f;
    bool handbrakeOut_ = false;
    bool reverseOut_ = false;
};

// The analog steering curve and the reverse setting.
struct AnalogDriverInputBP
{
    // Output = initialSlope x input up to the slope-change point, then a straight line to full
    // output at full input; inputs inside the dead zone give 0.
    float slopeChangePoint = 0.7f;
    float initialSlope = 0.5f;
    float deadZone = 0.0f;
    bool autoReverse = true;
};

// Pedal p = -acceleration in -1..1 (negated while reversing with automatic reverse): forward
// accelerates, backward brakes. With automatic reverse the transmission goes into reverse when the
// pedal is pulled back at (almost) standstill, and out of it when it is pushed at standstill.
class DefaultAnalogDriverInput : public DriverInputComponent
{
public:
    explicit DefaultAnalogDriverInput(const AnalogDriverInputBP& bp = {});
    void Update(RaycastVehicle& vehicle, float h) override;
    float SteeringCurve(float input) const;
    const AnalogDriverInputBP& GetBlueprint() const { return bp_; }

protected:
    // The pedal after the reverse decision of this substep.
    float Pedal(RaycastVehicle& vehicle);
    // Brake behind the pedal's rest (or the brake input, whichever is more), accelerator ahead of
    // it but never below the minimum, the steering curve, the handbrake.
    void Output(float pedal, float minimumAccelerator);
    AnalogDriverInputBP bp_;
};

// Brakes when the pedal is at or behind its rest; the accelerator never falls below the minimum the
// vehicle sets (a crane idling its engine, a machine creeping).
class BrakingAnalogDriverInput : public DefaultAnalogDriverInput
{
public:
    explicit BrakingAnalogDriverInput(const AnalogDriverInputBP& bp = {}) : DefaultAnalogDriverInput(bp) {}
    void Update(RaycastVehicle& vehicle, float h) override;

    float minimumAccelerator = 0.0f;
};

} // namespace kit

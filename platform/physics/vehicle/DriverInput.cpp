/*
 * Maps the raw driver controls to the outputs the vehicle's parts read. Update first picks the
 * pedal after the automatic reverse decision; Output then splits that pedal into brake and
 * accelerator and shapes the steering through a dead zone and a two-slope curve. The reverse flag
 * persists between substeps, so entering and leaving reverse each need their own condition.
 */
#include "platform/physics/vehicle/DriverInput.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

namespace vt = tuning::vehicle;

namespace {

float Unit(float v)
{
    // A non-finite input counts as released (0), not as full.
    return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
}

} // namespace

DefaultAnalogDriverInput::DefaultAnalogDriverInput(const AnalogDriverInputBP& bp) : bp_(bp)
{
    bp_.slopeChangePoint = vt::Clamp(bp_.slopeChangePoint, vt::kFactor);
    bp_.initialSlope = vt::Clamp(bp_.initialSlope, {0.0f, 1000.0f});
    bp_.deadZone = vt::Clamp(bp_.deadZone, {0.0f, 0.99f});
}

float DefaultAnalogDriverInput::SteeringCurve(float input) const
{
    const float x = Unit(input);
    const float magnitude = std::fabs(x);
    if (magnitude <= bp_.deadZone)
        return 0.0f;
    // The dead zone is taken off the input, so the curve still starts at 0 and ends at 1.
    const float u = (magnitude - bp_.deadZone) / (1.0f - bp_.deadZone);
    const float knee = bp_.slopeChangePoint;
    // The output at the knee, capped at 1. Example with the defaults (knee 0.7, slope 0.5): the
    // knee output is 0.35, and an input of 0.85 gives 0.35 + 0.65 × 0.15 / 0.3 = 0.675.
    const float kneeOut = std::min(1.0f, bp_.initialSlope * knee);
    float out;
    if (u <= knee)
        out = std::min(1.0f, bp_.initialSlope * u);
    else
        out = kneeOut + (1.0f - kneeOut) * (u - knee) / (1.0f - knee);
    // copysign gives the shaped magnitude back the input's direction.
    return std::copysign(std::min(out, 1.0f), x);
}

float DefaultAnalogDriverInput::Pedal(RaycastVehicle& vehicle)
{
    const float raw = -Unit(acceleration);
    if (bp_.autoReverse) {
        const float forwardSpeed = vehicle.GetForwardSpeed();
        // Enters reverse only when the pedal is pulled back below the reverse speed going forward,
        // and leaves it only when the pedal is pushed below that speed going backward; at speed
        // the pedal simply brakes.
        if (!reverseOut_ && raw < 0.0f && forwardSpeed < vt::kReverseSpeed)
            reverseOut_ = true;
        else if (reverseOut_ && raw > 0.0f && -forwardSpeed < vt::kReverseSpeed)
            reverseOut_ = false;
    } else {
        reverseOut_ = false;
    }
    // While reversing, the pedal is flipped, so pulling back accelerates backward and pushing
    // brakes.
    return (reverseOut_ && bp_.autoReverse) ? -raw : raw;
}

void DefaultAnalogDriverInput::Update(RaycastVehicle& vehicle, float)
{
    Output(Pedal(vehicle), 0.0f);
}

void DefaultAnalogDriverInput::Output(float pedal, float minimumAccelerator)
{
    const float held = std::isfinite(brake) ? std::clamp(brake, 0.0f, 1.0f) : 0.0f;
    // Example: a pedal of -0.4 with a brake input of 0.2 gives brake 0.4 and the accelerator at
    // the minimum.
    brakeOut_ = std::max(pedal <= 0.0f ? -pedal : 0.0f, held);
    acceleratorOut_ = std::max(std::max(pedal, 0.0f), minimumAccelerator);
    steeringOut_ = SteeringCurve(steering);
    handbrakeOut_ = handbrake;
}

void BrakingAnalogDriverInput::Update(RaycastVehicle& vehicle, float)
{
    // Same path as the default, with the minimum sanitised to 0..1; a non-finite minimum gives 0.
    Output(Pedal(vehicle), std::isfinite(minimumAccelerator) ? std::clamp(minimumAccelerator, 0.0f, 1.0f) : 0.0f);
}

} // namespace kit

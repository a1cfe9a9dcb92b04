/*
 * Sets each steering wheel's angle per substep. DefaultSteering scales the driver's steering input
 * by the clamped maximum angle and cuts it back above a speed. SmoothSteering runs that default
 * pass to get a target, then moves each steering wheel towards it at a limited rate. ProxySteering
 * copies an angle set from outside. Each pass writes mainAngle_ and wheelAngles_, which
 * GetWheelAngle reads.
 */
#include "platform/physics/vehicle/Steering.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

namespace vt = tuning::vehicle;

float SteeringComponent::GetWheelAngle(int wheel) const
{
    return (wheel >= 0 && size_t(wheel) < wheelAngles_.size()) ? wheelAngles_[size_t(wheel)] : 0.0f;
}

DefaultSteering::DefaultSteering(const DefaultSteeringBP& bp, int wheelCount)
    : maxAngle_(vt::Clamp(bp.maxSteeringAngle, vt::kSteeringAngle)),
      maxSpeedFull_(vt::Clamp(bp.maxSpeedFullSteeringAngle, vt::kSpeed))
{
    // Wheels missing from doesSteer do not steer; entries past the clamped count are ignored.
    const size_t n = size_t(std::clamp(wheelCount, 0, vt::kMaxWheels));
    doesSteer_.assign(n, false);
    for (size_t i = 0; i < n && i < bp.doesSteer.size(); ++i)
        doesSteer_[i] = bp.doesSteer[i];
    wheelAngles_.assign(n, 0.0f);
}

void DefaultSteering::Update(RaycastVehicle& vehicle, float)
{
    const DriverInputComponent* input = vehicle.GetDriverInput();
    float angle = (input ? input->GetSteering() : 0.0f) * maxAngle_;
    const float speed = std::fabs(vehicle.GetForwardSpeed());
    // Above the full-angle speed the angle falls with 1 / speed: with a limit of 10 m/s, driving
    // at 20 m/s halves it.
    if (speed > maxSpeedFull_)
        angle *= std::min(1.0f, maxSpeedFull_ / speed);
    mainAngle_ = angle;
    for (size_t i = 0; i < wheelAngles_.size(); ++i)
        wheelAngles_[i] = doesSteer_[i] ? angle : 0.0f;
}

SmoothSteering::SmoothSteering(const SmoothSteeringBP& bp)
    : DefaultSteering(bp, bp.wheelCount),
      turningRate_(vt::Clamp(bp.turningRate, vt::kTurningRate) * 3.1415927f * 0.0055555557f)
{
    current_.assign(wheelAngles_.size(), 0.0f);
}

void SmoothSteering::Update(RaycastVehicle& vehicle, float h)
{
    for (size_t i = 0; i < current_.size(); ++i)
        if (doesSteer_[i])
            wheelAngles_[i] = current_[i];
    // This sets mainAngle_ to the unsmoothed target and puts each wheel's target into
    // wheelAngles_.
    DefaultSteering::Update(vehicle, h);
    const float largest = h * turningRate_;
    for (size_t i = 0; i < current_.size(); ++i) {
        if (!doesSteer_[i])
            continue;
        const float difference = wheelAngles_[i] - current_[i];
        // With about 1.047 rad/s and h = 1/60 the step is capped near 0.0175 rad, so a target 0.5
        // rad away takes about 29 substeps.
        current_[i] += difference > 0.0f ? std::min(difference, largest) : std::max(difference, -largest);
        wheelAngles_[i] = current_[i];
    }
}

void ProxySteering::Update(RaycastVehicle&, float)
{
    // The proxy angle is not limited by the maximum angle or by speed.
    mainAngle_ = proxyAngle_;
    for (size_t i = 0; i < wheelAngles_.size(); ++i)
        wheelAngles_[i] = doesSteer_[i] ? proxyAngle_ : 0.0f;
}

} // namespace kit

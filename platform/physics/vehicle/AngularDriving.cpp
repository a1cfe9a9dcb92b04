/*
 * Applies an on-the-spot yaw impulse to a vehicle's chassis each substep, from a turn input set
 * between steps. The blueprint's power and speed limit are clamped to tuning ranges on
 * construction.
 */
#include "platform/physics/vehicle/AngularDriving.h"

#include <cmath>

#include "platform/physics/RigidBody.h"
#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/RaycastVehicle.h"
#include "render/math/WorldFrame.h"

namespace kit {

namespace vt = tuning::vehicle;

AngularDriving::AngularDriving(const AngularDrivingBP& bp) : bp_(bp)
{
    bp_.power = vt::Clamp(bp_.power, vt::kAngularPower);
    bp_.maxVelocity = vt::Clamp(bp_.maxVelocity, vt::kAngularSpeed);
}

void AngularDriving::SetInput(float value)
{
    if (std::isfinite(value))
        input_ = value;
}

void AngularDriving::Apply(RaycastVehicle& vehicle, float h)
{
    // Reset first so that every early return reports no torque.
    lastTorque_ = 0.0f;
    RigidBody* chassis = vehicle.GetChassisBody();
    const int wheels = vehicle.GetWheelCount();
    if (!chassis)
        return;
    int touching = 0;
    for (int i = 0; i < wheels; ++i)
        touching += vehicle.GetWheelInfo(i).inContact ? 1 : 0;
    // Example: with 3 of 4 wheels touching and power 200, each unit of input gives 150 torque.
    const float factor = wheels > 0 ? float(touching) / float(wheels) * bp_.power : 0.0f;
    const float yawRate = Dot(chassis->GetAngularVelocity(), vehicle.GetUpWS());
    // Written as a negated less-than so that a NaN yaw rate also holds the torque off.
    if (!(std::fabs(yawRate) < bp_.maxVelocity))
        return;
    const float torque = input_ * factor;
    if (!std::isfinite(torque))
        return;
    lastTorque_ = torque;
    // Torque times the substep length is the impulse about the up axis; kLeftTurn sets its sign.
    chassis->ApplyAngularImpulse(vehicle.GetUpWS() * (math::kLeftTurn * torque * h));
}

} // namespace kit

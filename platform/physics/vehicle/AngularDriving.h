#pragma once
// Turns a tracked machine on the spot: a yaw torque on the chassis from the driver's turn input,
// scaled by the share of wheels on the ground and held off once the machine yaws at its top rate.
// An external controller of the vehicle, owned by the vehicle's setup.

#include "platform/physics/vehicle/VehicleComponents.h"

namespace kit {

struct AngularDrivingBP
{
    float power = 0.0f;       // torque per unit of turn input with every wheel on the ground
    float maxVelocity = 0.0f; // rad/s; no torque at or above this yaw rate
};

class AngularDriving : public ExternalVehicleController
{
public:
    explicit AngularDriving(const AngularDrivingBP& bp);
    const AngularDrivingBP& GetBlueprint() const { return bp_; }

    // Taken as it comes, unclamped (the tracked kinds pass their raw steering total); a value that
    // is not finite is ignored.
    void SetInput(float value);
    float GetInput() const { return input_; }

    // Factor = (wheels on the ground / wheels) x power, 0 without wheels; the torque input x factor
    // about the chassis' up axis, a positive input turning it to the left as the world is drawn,
    // while |yaw rate| < the maximum velocity.
    void Apply(RaycastVehicle& vehicle, float h) override;
    // The torque of the last substep, positive to the left (0 when held off).
    float GetLastTorque() const { return lastTorque_; }

private:
    AngularDrivingBP bp_;
    float input_ = 0.0f;
    float lastTorque_ = 0.0f;
};

} // namespace kit

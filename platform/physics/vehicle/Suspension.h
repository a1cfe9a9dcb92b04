#pragma once
// Suspension components: per wheel a spring and damper along a direction from a hardpoint, both in
// the chassis frame. Strength and damping are per unit of chassis mass. Kinds that move the
// hardpoints (a suspension riding on another body) override Update.

#include <vector>

#include "platform/physics/Types.h"

namespace kit {

class RaycastVehicle;

struct SuspensionWheelBP
{
    float length = 0.5f;
    float strength = 20.0f;
    float dampingCompression = 4.0f;
    float dampingRelaxation = 5.0f;
    qwVector3 hardpoint;
    qwVector3 direction{0.0f, 0.0f, -1.0f}; // made unit; a zero or non-finite one points down
};

struct DefaultSuspensionBP
{
    std::vector<SuspensionWheelBP> wheels;
    float maxSuspCompVel = 15.0f; // m/s, the fastest compression or extension the damper sees
};

class SuspensionComponent
{
public:
    virtual ~SuspensionComponent() = default;
    // Sets this substep's hardpoints.
    virtual void Update(RaycastVehicle& vehicle, float h) {}

    int GetWheelCount() const { return int(wheels_.size()); }
    const SuspensionWheelBP& Get(int wheel) const { return wheels_[size_t(wheel)]; }
    // This substep's hardpoint in the chassis frame.
    const qwVector3& GetHardpoint(int wheel) const { return hardpoints_[size_t(wheel)]; }
    float GetMaxCompressionVelocity() const { return maxCompVel_; }

protected:
    SuspensionComponent(const DefaultSuspensionBP& bp, int wheelCount);
    std::vector<SuspensionWheelBP> wheels_;
    std::vector<qwVector3> hardpoints_;
    float maxCompVel_;
};

class DefaultSuspension : public SuspensionComponent
{
public:
    DefaultSuspension(const DefaultSuspensionBP& bp, int wheelCount) : SuspensionComponent(bp, wheelCount) {}
};

} // namespace kit

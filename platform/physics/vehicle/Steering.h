#pragma once
// Steering components: the default one turns the steering wheels by the driver's steering times
// the maximum angle, less at speed; SmoothSteering turns them towards that angle at a limited rate;
// ProxySteering takes its angle from the vehicle's code instead of the driver. A positive angle
// turns the vehicle to its left.

#include <cstddef>
#include <vector>

namespace kit {

class RaycastVehicle;

class SteeringComponent
{
public:
    virtual ~SteeringComponent() = default;
    // Sets the main angle and every wheel's angle for this substep.
    virtual void Update(RaycastVehicle& vehicle, float h) = 0;

    float GetMainAngle() const { return mainAngle_; }
    // 0 for a wheel it does not know.
    float GetWheelAngle(int wheel) const;

protected:
    float mainAngle_ = 0.0f;
    std::vector<float> wheelAngles_;
};

struct DefaultSteeringBP
{
    float maxSteeringAngle = 0.5f;           // radians
    float maxSpeedFullSteeringAngle = 10.0f; // m/s; above it the angle falls with 1 / speed
    std::vector<bool> doesSteer;             // per wheel
};

class DefaultSteering : public SteeringComponent
{
public:
    DefaultSteering(const DefaultSteeringBP& bp, int wheelCount);
    void Update(RaycastVehicle& vehicle, float h) override;
    bool DoesSteer(int wheel) const
    {
        return wheel >= 0 && size_t(wheel) < doesSteer_.size() && doesSteer_[size_t(wheel)];
    }
    float GetMaxSteeringAngle() const { return maxAngle_; }

protected:
    float maxAngle_;
    float maxSpeedFull_;
    std::vector<bool> doesSteer_;
};

struct SmoothSteeringBP : DefaultSteeringBP
{
    int wheelCount = 0;
    float turningRate = 60.0f; // degrees per second
};

// Each steering wheel moves towards the default steering's angle by at most the turning rate times
// the step.
class SmoothSteering : public DefaultSteering
{
public:
    explicit SmoothSteering(const SmoothSteeringBP& bp);
    void Update(RaycastVehicle& vehicle, float h) override;
    float GetTurningRate() const { return turningRate_; } // rad/s

private:
    std::vector<float> current_;
    float turningRate_;
};

// The vehicle sets the angle; the driver's steering is not used.
class ProxySteering : public DefaultSteering
{
public:
    ProxySteering(const DefaultSteeringBP& bp, int wheelCount) : DefaultSteering(bp, wheelCount) {}
    void Update(RaycastVehicle& vehicle, float h) override;
    void SetAngle(float angle) { proxyAngle_ = angle == angle ? angle : 0.0f; }
    float GetAngle() const { return proxyAngle_; }

private:
    float proxyAngle_ = 0.0f;
};

} // namespace kit

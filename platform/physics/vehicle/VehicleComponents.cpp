/*
 * Builds each vehicle component from its blueprint and clamps every value into the ranges in
 * tuning::vehicle. The engine shapes torque with two piecewise linear curves through Lerp. The
 * transmission looks up signed gear ratios and per-wheel torque shares, and the aerodynamics turn
 * chassis velocity into drag, lift and extra gravity. The angular damper scales the chassis spin
 * each substep, and the skid framework reads back the wheels' skid values. A table of twelve
 * chassis coordinate systems is built once, on first use.
 */
#include "platform/physics/vehicle/VehicleComponents.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/physics/RigidBody.h"
#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

namespace vt = tuning::vehicle;

namespace {

std::array<CoordinateSystem, kCoordinateSystemCount> MakeCoordinateSystems()
{
    const qwVector3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // (forward, up) pairs; each comes with the forward and side axes as they stand, then turned.
    const std::pair<qwVector3, qwVector3> pairs[6] = {{x, z}, {x, y}, {y, z}, {y, x}, {z, y}, {z, x}};
    std::array<CoordinateSystem, kCoordinateSystemCount> out{};
    for (int i = 0; i < kCoordinateSystemCount; ++i) {
        // Even indices keep the forward axis, and odd ones negate it; up is never negated.
        const float sign = (i % 2) ? -1.0f : 1.0f;
        const qwVector3 forward = pairs[i / 2].first * sign;
        const qwVector3 up = pairs[i / 2].second;
        // side = up x forward. For i = 0, z x x = +y; for i = 1, z x (-x) = -y.
        out[size_t(i)] = CoordinateSystem{forward, Cross(up, forward), up};
    }
    return out;
}

// Linear between (x0, y0) and (x1, y1); the left value when the interval is empty.
float Lerp(float x, float x0, float y0, float x1, float y1)
{
    // The negated test also returns y0 when a bound is NaN or the pair is reversed.
    if (!(x1 > x0))
        return y0;
    // The clamp holds the end values outside the interval. rpm 1900 on (800, 0.8) to (3000, 1)
    // gives t = 0.5 and a result of 0.9.
    const float t = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    return y0 + (y1 - y0) * t;
}

} // namespace

const CoordinateSystem& GetCoordinateSystem(int index)
{
    // The table is built on the first call only, as a function-local static.
    static const std::array<CoordinateSystem, kCoordinateSystemCount> systems = MakeCoordinateSystems();
    // An index outside 0..11 falls back to system 0.
    return systems[(index >= 0 && index < kCoordinateSystemCount) ? size_t(index) : 0];
}

// ---- Wheels ----

Wheels::Wheels(const WheelsBP& bp)
{
    // Wheels beyond kMaxWheels are dropped.
    const size_t count = std::min(bp.wheels.size(), size_t(vt::kMaxWheels));
    wheels_.assign(bp.wheels.begin(), bp.wheels.begin() + std::ptrdiff_t(count));
    for (WheelBP& w : wheels_) {
        // The clamp keeps axle a valid index into the vehicle's two-element axle arrays.
        w.axle = std::clamp(w.axle, 0, 1);
        w.radius =
            (w.radius > 0.0f && std::isfinite(w.radius)) ? vt::Clamp(w.radius, vt::kRadius) : vt::kFallbackRadius;
        w.width = vt::Clamp(w.width, vt::kWidth);
        w.friction = vt::Clamp(w.friction, vt::kFriction);
        w.viscosityFriction = vt::Clamp(w.viscosityFriction, vt::kViscosityFriction);
        w.mass = vt::Clamp(w.mass, vt::kWheelMass);
    }
}

// ---- Chassis ----

Chassis::Chassis(const ChassisBP& bp)
    : mass_(vt::Clamp(bp.mass, vt::kChassisMass)),
      system_((bp.coordinateSystem >= 0 && bp.coordinateSystem < kCoordinateSystemCount) ? bp.coordinateSystem : 0)
{
}

// ---- Engine ----

Engine::Engine(const EngineBP& bp) : bp_(bp)
{
    // Each RPM is clamped on its own, so nothing here orders them. A reversed pair makes Lerp
    // return its left value.
    bp_.minimumRPM = vt::Clamp(bp_.minimumRPM, vt::kRpm);
    bp_.optimumRPM = vt::Clamp(bp_.optimumRPM, vt::kRpm);
    bp_.maximumRPM = vt::Clamp(bp_.maximumRPM, vt::kRpm);
    bp_.clutchSlipRPM = vt::Clamp(bp_.clutchSlipRPM, vt::kRpm);
    bp_.torque = vt::Clamp(bp_.torque, vt::kTorque);
    bp_.torqueMinimumRPM = vt::Clamp(bp_.torqueMinimumRPM, vt::kFactor);
    bp_.torqueMaximumRPM = vt::Clamp(bp_.torqueMaximumRPM, vt::kFactor);
    bp_.resistanceFactorMinimumRPM = vt::Clamp(bp_.resistanceFactorMinimumRPM, vt::kFactor);
    bp_.resistanceFactorOptimumRPM = vt::Clamp(bp_.resistanceFactorOptimumRPM, vt::kFactor);
    bp_.resistanceFactorMaximumRPM = vt::Clamp(bp_.resistanceFactorMaximumRPM, vt::kFactor);
    // The engine starts at minimum RPM.
    rpm_ = bp_.minimumRPM;
}

float Engine::TorqueFactor(float rpm) const
{
    // With the defaults, 4000 rpm gives 0.9 and anything above 5000 gives 0.
    if (rpm > bp_.maximumRPM)
        return 0.0f;
    if (rpm <= bp_.optimumRPM)
        return Lerp(rpm, bp_.minimumRPM, bp_.torqueMinimumRPM, bp_.optimumRPM, 1.0f);
    return Lerp(rpm, bp_.optimumRPM, 1.0f, bp_.maximumRPM, bp_.torqueMaximumRPM);
}

float Engine::ResistanceFactor(float rpm) const
{
    // Unlike the torque factor, resistance keeps its maximum value above maximumRPM.
    if (rpm <= bp_.optimumRPM)
        return Lerp(rpm, bp_.minimumRPM, bp_.resistanceFactorMinimumRPM, bp_.optimumRPM,
                    bp_.resistanceFactorOptimumRPM);
    return Lerp(rpm, bp_.optimumRPM, bp_.resistanceFactorOptimumRPM, bp_.maximumRPM, bp_.resistanceFactorMaximumRPM);
}

float Engine::CalcTorque(float accelerator, float rpm) const
{
    // With the defaults, full accelerator at 3000 rpm gives 500 x (1 - 0.1) = 450. Zero
    // accelerator gives -50, a drag on the engine.
    return bp_.torque * (accelerator * TorqueFactor(rpm) - ResistanceFactor(rpm));
}

// ---- Transmission ----

Transmission::Transmission(const TransmissionBP& bp, int wheelCount) : bp_(bp)
{
    bp_.downShiftRPM = vt::Clamp(bp_.downShiftRPM, vt::kRpm);
    bp_.upShiftRPM = vt::Clamp(bp_.upShiftRPM, vt::kRpm);
    bp_.reverseGearRatio = vt::Clamp(bp_.reverseGearRatio, vt::kGearRatio);
    bp_.primaryTransmissionRatio = vt::Clamp(bp_.primaryTransmissionRatio, vt::kGearRatio);
    bp_.clutchDelayTime = vt::Clamp(bp_.clutchDelayTime, vt::kTime);
    if (bp_.gearRatios.size() > size_t(vt::kMaxGears))
        bp_.gearRatios.resize(size_t(vt::kMaxGears));
    for (float& r : bp_.gearRatios)
        r = vt::Clamp(r, vt::kGearRatio);
    // Wheels without a given share get 0, which means not driven. A negative count leaves none.
    bp_.torqueRatios.resize(size_t(std::max(wheelCount, 0)), 0.0f);
    for (float& r : bp_.torqueRatios)
        r = vt::Clamp(r, vt::kTorqueRatio);
}

float Transmission::GetCurrentRatio() const
{
    // Reverse gives a negative ratio whatever gear_ holds.
    if (reversing_)
        return -bp_.reverseGearRatio;
    if (bp_.gearRatios.empty())
        return 0.0f;
    return bp_.gearRatios[size_t(gear_)];
}

float Transmission::GetTorqueRatio(int wheel) const
{
    // A wheel outside the list is treated as not driven.
    return (wheel >= 0 && size_t(wheel) < bp_.torqueRatios.size()) ? bp_.torqueRatios[size_t(wheel)] : 0.0f;
}

// ---- Brakes ----

Brakes::Brakes(const BrakesBP& bp, int wheelCount)
{
    wheels_.assign(bp.wheels.begin(),
                   bp.wheels.begin() + std::ptrdiff_t(std::min(bp.wheels.size(), size_t(std::max(wheelCount, 0)))));
    // Missing brakes are padded with zero-torque entries that are not on the handbrake, so Get is
    // valid for each wheel below wheelCount.
    wheels_.resize(size_t(std::max(wheelCount, 0)), WheelBrakeBP{0.0f, false, 0.0f, 0.0f});
    for (WheelBrakeBP& w : wheels_) {
        w.maxBrakingTorque = vt::Clamp(w.maxBrakingTorque, vt::kTorque);
        w.minPedalInput = vt::Clamp(w.minPedalInput, vt::kFactor);
        w.minimumTime = vt::Clamp(w.minimumTime, vt::kTime);
    }
    heldTime_.assign(wheels_.size(), 0.0f);
}

// ---- Aerodynamics ----

Aerodynamics::Aerodynamics(const AerodynamicsBP& bp) : bp_(bp)
{
    bp_.airDensity = vt::Clamp(bp_.airDensity, vt::kAirDensity);
    bp_.frontalArea = vt::Clamp(bp_.frontalArea, vt::kFrontalArea);
    bp_.dragCoefficient = vt::Clamp(bp_.dragCoefficient, vt::kDragCoefficient);
    bp_.liftCoefficient = vt::Clamp(bp_.liftCoefficient, vt::kLiftCoefficient);
    bp_.extraGravity =
        qwVector3(vt::Clamp(bp_.extraGravity.x, vt::kExtraGravity), vt::Clamp(bp_.extraGravity.y, vt::kExtraGravity),
                  vt::Clamp(bp_.extraGravity.z, vt::kExtraGravity));
}

qwVector3 Aerodynamics::CalcForce(const RaycastVehicle& vehicle) const
{
    const RigidBody* chassis = vehicle.GetChassisBody();
    if (!chassis)
        return {};
    // Drag is -k Cd |v| v. With density 1.2, area 2, Cd 0.3 and 20 m/s, k = 1.2 and the drag is
    // 144 N.
    const qwVector3 v = chassis->GetLinearVelocity();
    const float speed = v.Length();
    const float k = 0.5f * bp_.airDensity * bp_.frontalArea;
    const qwVector3 drag = v * (-k * bp_.dragCoefficient * speed);
    const qwVector3 lift = vehicle.GetUpWS() * (-k * bp_.liftCoefficient * speed * speed);
    // Extra gravity is given in the chassis frame and is turned into world space, then times mass,
    // so it is a force.
    const qwVector3 gravityWS = Rotate(chassis->GetRotation(), bp_.extraGravity);
    return drag + lift + gravityWS * chassis->GetMass();
}

// ---- Angular-velocity damper ----

AngularVelocityDamper::AngularVelocityDamper(const AngularVelocityDamperBP& bp) : bp_(bp)
{
    bp_.normalSpinDamping = vt::Clamp(bp_.normalSpinDamping, vt::kSpinDamping);
    bp_.collisionSpinDamping = vt::Clamp(bp_.collisionSpinDamping, vt::kSpinDamping);
    bp_.collisionThreshold = vt::Clamp(bp_.collisionThreshold, vt::kAngularSpeed);
}

void AngularVelocityDamper::Apply(RaycastVehicle& vehicle, float h)
{
    RigidBody* chassis = vehicle.GetChassisBody();
    // Neither a missing chassis nor a fixed one is touched.
    if (!chassis || chassis->IsFixed())
        return;
    const qwVector3 w = chassis->GetAngularVelocity();
    const float s = w.Length() > bp_.collisionThreshold ? bp_.collisionSpinDamping : bp_.normalSpinDamping;
    // s = 2 at h = 1/60 keeps about 97% of the spin. Any s h of 1 or more stops the spin.
    chassis->SetAngularVelocity(w * std::max(0.0f, 1.0f - s * h));
}

// ---- Skid marks ----

SkidMarkFramework::SkidMarkFramework(const SkidMarkFrameworkBP& bp, const RaycastVehicle& vehicle)
    : bp_(bp), vehicle_(&vehicle)
{
    bp_.numberOfSkidPoints = vt::Clamp(bp_.numberOfSkidPoints, vt::kSkidPoints);
    bp_.minimumSkidmarkEnergy = vt::Clamp(bp_.minimumSkidmarkEnergy, vt::kSkidEnergy);
    bp_.maximumSkidmarkEnergy = vt::Clamp(bp_.maximumSkidmarkEnergy, vt::kSkidEnergy);
}

float SkidMarkFramework::GetSkid(int wheel) const
{
    // A wheel index outside the vehicle reads as full grip.
    if (wheel < 0 || wheel >= vehicle_->GetWheelCount())
        return 1.0f;
    return vehicle_->GetWheelInfo(wheel).skid;
}

} // namespace kit

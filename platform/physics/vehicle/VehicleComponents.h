#pragma once
// The parts a raycast vehicle is assembled from, each made from a blueprint of plain values: wheels,
// chassis, engine, transmission, brakes, aerodynamics, the angular-velocity damper, vehicle info and
// the skid-mark framework. Steering, suspension and driver input have kinds of their own (their
// headers). Every blueprint value is clamped to a usable range when its component is made, so a
// component survives whatever a parameter file holds. The components are owned by the vehicle's
// setup and outlive the vehicle that reads them.

#include <vector>

#include "platform/physics/Types.h"

namespace kit {

class RaycastVehicle;

// The common base of the components a vehicle keeps in its lists.
class VehicleComponent
{
public:
    virtual ~VehicleComponent() = default;
};

// ---- Chassis coordinate systems ----
// The chassis body's own axes: forward, side (up x forward, the vehicle's right as the world is
// drawn: see render/math/WorldFrame.h) and up. System 0 is forward +x, side +y, up +z; the other eleven are the
// remaining (forward axis, up axis, sign) combinations.
struct CoordinateSystem
{
    qwVector3 forward;
    qwVector3 side;
    qwVector3 up;
};
inline constexpr int kCoordinateSystemCount = 12;
// A system outside 0..11 gives system 0.
const CoordinateSystem& GetCoordinateSystem(int index);

// ---- Wheels ----
struct WheelBP
{
    int axle = 0; // 0 or 1
    float radius = 0.5f;
    float width = 0.2f;
    float friction = 1.5f;
    float viscosityFriction = 0.0f; // rolling resistance per unit of load
    float mass = 10.0f;
    RigidBody* body = nullptr; // the wheel's display body, posed by the vehicle; may be null
};
struct WheelsBP
{
    std::vector<WheelBP> wheels; // at most tuning::vehicle::kMaxWheels are used
};
class Wheels
{
public:
    explicit Wheels(const WheelsBP& bp);
    int GetCount() const { return int(wheels_.size()); }
    const WheelBP& Get(int i) const { return wheels_[size_t(i)]; }

private:
    std::vector<WheelBP> wheels_;
};

// ---- Chassis ----
struct ChassisBP
{
    float mass = 0.0f; // informative; the chassis body's own mass drives the simulation
    int coordinateSystem = 0;
};
class Chassis
{
public:
    explicit Chassis(const ChassisBP& bp);
    float GetMass() const { return mass_; }
    int GetCoordinateSystemIndex() const { return system_; }
    const CoordinateSystem& GetCoordinateSystem() const { return kit::GetCoordinateSystem(system_); }

private:
    float mass_;
    int system_;
};

// ---- Engine ----
struct EngineBP
{
    float minimumRPM = 800.0f;
    float optimumRPM = 3000.0f;
    float maximumRPM = 5000.0f;
    float torque = 500.0f;
    float torqueMinimumRPM = 0.8f;
    float torqueMaximumRPM = 0.8f;
    float resistanceFactorMinimumRPM = 0.1f;
    float resistanceFactorOptimumRPM = 0.1f;
    float resistanceFactorMaximumRPM = 0.2f;
    float clutchSlipRPM = 800.0f;
};
// Torque follows two piecewise linear curves through the minimum, optimum and maximum RPM: the
// torque factor (TorqueMinimumRPM, 1, TorqueMaximumRPM; 0 above the maximum) scaled by the
// accelerator, less the engine's own resistance.
class Engine
{
public:
    explicit Engine(const EngineBP& bp);
    const EngineBP& GetBlueprint() const { return bp_; }
    float TorqueFactor(float rpm) const;
    float ResistanceFactor(float rpm) const;
    // Torque x (accelerator x torque factor - resistance factor) at that RPM.
    float CalcTorque(float accelerator, float rpm) const;

    float GetRPM() const { return rpm_; }
    float GetTorque() const { return torque_; }
    bool IsClutchSlipping() const { return slipping_; }

private:
    friend class RaycastVehicle;
    EngineBP bp_;
    float rpm_ = 0.0f;
    float torque_ = 0.0f;
    bool slipping_ = false;
};

// ---- Transmission ----
struct TransmissionBP
{
    float downShiftRPM = 1500.0f;
    float upShiftRPM = 4000.0f;
    float reverseGearRatio = 3.0f;
    float primaryTransmissionRatio = 4.0f;
    float clutchDelayTime = 0.0f;
    std::vector<float> gearRatios;   // forward gears, first gear first
    std::vector<float> torqueRatios; // per wheel; 0 = not driven
};
// Automatic: up above UpShiftRPM, down below DownShiftRPM, no drive for ClutchDelayTime after a
// shift. In reverse the reverse ratio drives with its sign turned.
class Transmission
{
public:
    explicit Transmission(const TransmissionBP& bp, int wheelCount);
    const TransmissionBP& GetBlueprint() const { return bp_; }
    int GetGear() const { return gear_; } // 0-based forward gear
    bool IsReversing() const { return reversing_; }
    // The signed ratio of the current gear (reverse negative), without the primary ratio.
    float GetCurrentRatio() const;
    float GetTorqueRatio(int wheel) const;
    bool IsClutchEngaged() const { return clutchTimer_ <= 0.0f; }

private:
    friend class RaycastVehicle;
    TransmissionBP bp_;
    int gear_ = 0;
    bool reversing_ = false;
    float clutchTimer_ = 0.0f;
};

// ---- Brakes ----
struct WheelBrakeBP
{
    float maxBrakingTorque = 1500.0f;
    bool isConnectedToHandbrake = false;
    float minPedalInput = 0.5f; // held at or above this ...
    float minimumTime = 0.5f;   // ... for this long, the wheel locks
};
struct BrakesBP
{
    std::vector<WheelBrakeBP> wheels;
};
class Brakes
{
public:
    Brakes(const BrakesBP& bp, int wheelCount);
    const WheelBrakeBP& Get(int wheel) const { return wheels_[size_t(wheel)]; }

private:
    friend class RaycastVehicle;
    std::vector<WheelBrakeBP> wheels_;
    std::vector<float> heldTime_;
};

// ---- Aerodynamics ----
struct AerodynamicsBP
{
    float airDensity = 1.2f;
    float frontalArea = 0.0f;
    float dragCoefficient = 0.0f;
    float liftCoefficient = 0.0f; // positive presses the vehicle down
    qwVector3 extraGravity;       // chassis frame, m/s^2
};
class Aerodynamics
{
public:
    explicit Aerodynamics(const AerodynamicsBP& bp);
    const AerodynamicsBP& GetBlueprint() const { return bp_; }
    // The step's force on the chassis (drag, lift, extra gravity).
    qwVector3 CalcForce(const RaycastVehicle& vehicle) const;

private:
    AerodynamicsBP bp_;
};

// ---- External controllers ----
// Runs once per substep after the wheel forces, in the order the vehicle lists them.
class ExternalVehicleController : public VehicleComponent
{
public:
    virtual void Apply(RaycastVehicle& vehicle, float h) = 0;
};

struct AngularVelocityDamperBP
{
    float normalSpinDamping = 0.0f;
    float collisionSpinDamping = 0.0f;
    float collisionThreshold = 1.0f; // rad/s
};
// Scales the chassis spin by max(0, 1 - s h): s is the normal damping up to the threshold and the
// collision damping above it.
class AngularVelocityDamper : public ExternalVehicleController
{
public:
    explicit AngularVelocityDamper(const AngularVelocityDamperBP& bp);
    const AngularVelocityDamperBP& GetBlueprint() const { return bp_; }
    void Apply(RaycastVehicle& vehicle, float h) override;

private:
    AngularVelocityDamperBP bp_;
};

// ---- Vehicle info ----
struct VehicleInfo
{
    float speed = 0.0f; // |chassis linear velocity|, m/s
    float rpm = 0.0f;
};

// ---- Skid marks ----
struct SkidMarkFrameworkBP
{
    float numberOfSkidPoints = 0.0f;
    float minimumSkidmarkEnergy = 0.0f;
    float maximumSkidmarkEnergy = 0.0f;
};
// Keeps its settings and reads the wheels' skid values; nothing is drawn.
class SkidMarkFramework
{
public:
    SkidMarkFramework(const SkidMarkFrameworkBP& bp, const RaycastVehicle& vehicle);
    const SkidMarkFrameworkBP& GetBlueprint() const { return bp_; }
    // 1 while the wheel grips, below 1 while it slides; 1 for a wheel it does not know.
    float GetSkid(int wheel) const;

private:
    SkidMarkFrameworkBP bp_;
    const RaycastVehicle* vehicle_;
};

} // namespace kit

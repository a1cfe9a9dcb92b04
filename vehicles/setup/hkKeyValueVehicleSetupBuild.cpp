// The builder: the raycast vehicle and its components from the parameter store, every key read at
// the step that needs it, so a file missing keys reports each one where it is read.

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/RigidBody.h"
#include "platform/physics/Tuning.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "platform/physics/vehicle/TreadedVehicle.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

namespace kit {

namespace vt = tuning::vehicle;

hkVehicleSetup::~hkVehicleSetup() = default;

namespace {

// Degrees to radians as the vehicle files have always been read.
float Radians(float degrees)
{
    return degrees * 0.0055555557f * 3.1415927f;
}

// A count as the per-wheel walks see it: 2.5 walks 3, anything not above 0 walks none.
int WalkCount(float count, int cap)
{
    if (!(count > 0.0f))
        return 0;
    if (count >= float(cap))
        return cap;
    return int(std::ceil(count));
}

// Per-wheel walks re-read the count before each wheel but never pass the wheels built.
template <class F> void ForEachBuiltWheel(hkKeyValueVehicleSetup& s, int wheelCount, F&& f)
{
    s.ForEachWheel([&](int n) {
        if (n <= wheelCount)
            f(n, size_t(n - 1));
    });
}

// Each step below reads its section's keys in the order the files have always been read, so a
// file missing keys reports them in that order.

WheelsBP ReadWheels(hkKeyValueVehicleSetup& s, int wheelCount, const std::vector<RigidBody*>& bodies)
{
    WheelsBP wheels;
    ForEachBuiltWheel(s, wheelCount, [&](int n, size_t i) {
        WheelBP w;
        const float axle = s.GetFloat("Wheel", s.WheelKey(n, "AttachedToAxle"));
        w.axle = axle >= 1.0f ? 1 : 0; // range-checked before it becomes an integer; NaN gives 0
        w.radius = s.GetFloat("Wheel", s.WheelKey(n, "Radius"));
        if (!(w.radius > 0.0f) || !std::isfinite(w.radius)) {
            s.Report("ERROR", "Wheel", s.WheelKey(n, "Radius"), w.radius,
                     "Radius must be above 0, using " + std::to_string(vt::kFallbackRadius));
            w.radius = vt::kFallbackRadius;
        }
        w.width = s.GetFloat("Wheel", s.WheelKey(n, "Width"));
        w.friction = s.GetFloat("Wheel", s.WheelKey(n, "Friction"));
        w.viscosityFriction = s.GetFloat("Wheel", s.WheelKey(n, "ViscosityFriction"));
        w.mass = s.GetFloat("Wheel", s.WheelKey(n, "Mass"));
        w.body = i < bodies.size() ? bodies[i] : nullptr;
        wheels.wheels.push_back(w);
    });
    return wheels;
}

// The chassis body takes the file's mass when it is a usable one.
ChassisBP ReadChassis(hkKeyValueVehicleSetup& s, RigidBody& chassis)
{
    ChassisBP chassisBp;
    chassisBp.mass = s.GetFloat("Chassis", "Mass");
    const float system = s.GetFloat("Chassis", "CoordinateSystem");
    if (system >= 0.0f && system < float(kCoordinateSystemCount)) {
        chassisBp.coordinateSystem = int(system);
    } else {
        s.Report("ERROR", "Chassis", "CoordinateSystem", system, "This co-ordinate system is not defined, using 0");
        chassisBp.coordinateSystem = 0;
    }
    if (chassisBp.mass > 0.0f && std::isfinite(chassisBp.mass))
        chassis.SetMass(vt::Clamp(chassisBp.mass, vt::kChassisMass));
    else
        s.Report("WARNING", "Chassis", "Mass", chassisBp.mass, "Not a usable mass, the chassis body keeps its own");
    return chassisBp;
}

// The smooth kind (1) alone reads a turning rate.
SmoothSteeringBP ReadSteering(hkKeyValueVehicleSetup& s, int wheelCount, int steeringKind)
{
    SmoothSteeringBP steering;
    steering.maxSteeringAngle = Radians(s.GetFloat("Steering", "MaxSteeringAngle"));
    steering.maxSpeedFullSteeringAngle = s.GetFloat("Steering", "MaxSpeedFullSteeringAngle");
    ForEachBuiltWheel(s, wheelCount, [&](int w, size_t) {
        steering.doesSteer.push_back(s.GetFloat("Steering", s.WheelKey(w, "DoesSteer")) != 0.0f);
    });
    if (steeringKind == 1)
        steering.turningRate = s.GetFloat("Steering", "TurningRate");
    return steering;
}

EngineBP ReadEngine(hkKeyValueVehicleSetup& s)
{
    EngineBP engine;
    engine.minimumRPM = s.GetFloat("Engine", "MinimumRPM");
    engine.optimumRPM = s.GetFloat("Engine", "OptimumRPM");
    engine.maximumRPM = s.GetFloat("Engine", "MaximumRPM");
    engine.torque = s.GetFloat("Engine", "Torque");
    engine.torqueMinimumRPM = s.GetFloat("Engine", "TorqueMinimumRPM");
    engine.torqueMaximumRPM = s.GetFloat("Engine", "TorqueMaximumRPM");
    engine.resistanceFactorMinimumRPM = s.GetFloat("Engine", "ResistanceFactorMinimumRPM");
    engine.resistanceFactorOptimumRPM = s.GetFloat("Engine", "ResistanceFactorOptimumRPM");
    engine.resistanceFactorMaximumRPM = s.GetFloat("Engine", "ResistanceFactorMaximumRPM");
    engine.clutchSlipRPM = s.GetFloat("Engine", "ClutchSlipRPM");
    return engine;
}

TransmissionBP ReadTransmission(hkKeyValueVehicleSetup& s, int wheelCount)
{
    TransmissionBP transmission;
    transmission.downShiftRPM = s.GetFloat("Transmission", "DownShiftRPM");
    transmission.upShiftRPM = s.GetFloat("Transmission", "UpShiftRPM");
    transmission.reverseGearRatio = s.GetFloat("Transmission", "ReverseGearRatio");
    transmission.primaryTransmissionRatio = s.GetFloat("Transmission", "PrimaryTransmissionRatio");
    transmission.clutchDelayTime = s.GetFloat("Transmission", "ClutchDelayTime");
    s.ForEachGear([&](int g) { transmission.gearRatios.push_back(s.GetFloat("Transmission", s.GearKey(g))); });
    ForEachBuiltWheel(s, wheelCount, [&](int w, size_t) {
        transmission.torqueRatios.push_back(s.GetFloat("Transmission", s.WheelKey(w, "TorqueRatio")));
    });
    return transmission;
}

BrakesBP ReadBrakes(hkKeyValueVehicleSetup& s, int wheelCount)
{
    BrakesBP brakes;
    ForEachBuiltWheel(s, wheelCount, [&](int w, size_t) {
        WheelBrakeBP b;
        b.maxBrakingTorque = s.GetFloat("Brakes", s.WheelKey(w, "MaxBrakingTorque"));
        b.isConnectedToHandbrake = s.GetFloat("Brakes", s.WheelKey(w, "IsConnectedToHandbrake")) != 0.0f;
        b.minPedalInput = s.GetFloat("Brakes", s.WheelKey(w, "MinPedalInput"));
        b.minimumTime = s.GetFloat("Brakes", s.WheelKey(w, "MinimumTime"));
        brakes.wheels.push_back(b);
    });
    return brakes;
}

// The kind that rides on another body reads the same keys into its own blueprint, the hardpoints
// once more as its base hardpoints.
ExternalBodySuspensionBP ReadSuspension(hkKeyValueVehicleSetup& s, int wheelCount)
{
    ExternalBodySuspensionBP suspension;
    ForEachBuiltWheel(s, wheelCount, [&](int w, size_t) {
        SuspensionWheelBP wheel;
        wheel.length = s.GetFloat("Suspension", s.WheelKey(w, "Length"));
        wheel.strength = s.GetFloat("Suspension", s.WheelKey(w, "Strength"));
        wheel.dampingCompression = s.GetFloat("Suspension", s.WheelKey(w, "DampingCompression"));
        wheel.dampingRelaxation = s.GetFloat("Suspension", s.WheelKey(w, "DampingRelaxation"));
        wheel.hardpoint.x = s.GetFloat("Suspension", s.WheelKey(w, "HardpointX"));
        wheel.hardpoint.y = s.GetFloat("Suspension", s.WheelKey(w, "HardpointY"));
        wheel.hardpoint.z = s.GetFloat("Suspension", s.WheelKey(w, "HardpointZ"));
        wheel.direction.x = s.GetFloat("Suspension", s.WheelKey(w, "DirectionX"));
        wheel.direction.y = s.GetFloat("Suspension", s.WheelKey(w, "DirectionY"));
        wheel.direction.z = s.GetFloat("Suspension", s.WheelKey(w, "DirectionZ"));
        suspension.wheels.push_back(wheel);
        suspension.hardpoints.push_back(wheel.hardpoint);
    });
    suspension.maxSuspCompVel = s.GetFloat("Suspension", "MaxSuspCompVel");
    return suspension;
}

AerodynamicsBP ReadAerodynamics(hkKeyValueVehicleSetup& s)
{
    AerodynamicsBP aerodynamics;
    aerodynamics.airDensity = s.GetFloat("Aerodynamics", "AirDensity");
    aerodynamics.frontalArea = s.GetFloat("Aerodynamics", "FrontalArea");
    aerodynamics.dragCoefficient = s.GetFloat("Aerodynamics", "DragCoefficient");
    aerodynamics.liftCoefficient = s.GetFloat("Aerodynamics", "LiftCoefficient");
    aerodynamics.extraGravity.x = s.GetFloat("Aerodynamics", "ExtraGravityX");
    aerodynamics.extraGravity.y = s.GetFloat("Aerodynamics", "ExtraGravityY");
    aerodynamics.extraGravity.z = s.GetFloat("Aerodynamics", "ExtraGravityZ");
    return aerodynamics;
}

AngularVelocityDamperBP ReadDamper(hkKeyValueVehicleSetup& s)
{
    AngularVelocityDamperBP damper;
    damper.normalSpinDamping = s.GetFloat("AngularVelocityDamper", "NormalSpinDamping");
    damper.collisionSpinDamping = s.GetFloat("AngularVelocityDamper", "CollisionSpinDamping");
    damper.collisionThreshold = s.GetFloat("AngularVelocityDamper", "CollisionThreshold");
    return damper;
}

// The vehicle's own factors; its components are filled in by the builder.
RaycastVehicleBP ReadVehicleFactors(hkKeyValueVehicleSetup& s)
{
    RaycastVehicleBP bp;
    bp.frictionEqualiser = s.GetFloat("RaycastVehicle", "FrictionEqualiser");
    bp.rollFactorTorque = s.GetFloat("RaycastVehicle", "RollFactorTorque");
    bp.pitchFactorTorque = s.GetFloat("RaycastVehicle", "PitchFactorTorque");
    bp.yawFactorTorque = s.GetFloat("RaycastVehicle", "YawFactorTorque");
    bp.extraTorqueFactor = s.GetFloat("RaycastVehicle", "ExtraTorqueFactor");
    bp.extraAngularImpulseFactor = s.GetFloat("RaycastVehicle", "ExtraAngularImpulseFactor");
    bp.yawInertia = s.GetFloat("RaycastVehicle", "YawInertia");
    bp.rollInertia = s.GetFloat("RaycastVehicle", "RollInertia");
    bp.pitchInertia = s.GetFloat("RaycastVehicle", "PitchInertia");
    return bp;
}

std::unique_ptr<SteeringComponent> MakeSteering(SmoothSteeringBP steering, int steeringKind, int wheelCount)
{
    if (steeringKind == 1) {
        steering.wheelCount = wheelCount;
        return std::make_unique<SmoothSteering>(steering);
    }
    if (steeringKind == 2)
        return std::make_unique<ProxySteering>(steering, wheelCount);
    return std::make_unique<DefaultSteering>(steering, wheelCount);
}

std::unique_ptr<SuspensionComponent> MakeSuspension(const ExternalBodySuspensionBP& suspension, int suspensionKind,
                                                    int wheelCount)
{
    if (suspensionKind == 1)
        return std::make_unique<ExternalBodySuspension>(suspension, wheelCount);
    return std::make_unique<DefaultSuspension>(suspension, wheelCount);
}

SkidMarkFrameworkBP ReadFramework(hkKeyValueVehicleSetup& s)
{
    SkidMarkFrameworkBP framework;
    framework.numberOfSkidPoints = s.GetFloat("Framework", "NumberOfSkidPoints");
    framework.minimumSkidmarkEnergy = s.GetFloat("Framework", "MinimumSkidmarkEnergy");
    framework.maximumSkidmarkEnergy = s.GetFloat("Framework", "MaximumSkidmarkEnergy");
    return framework;
}

} // namespace

RaycastVehicle* hkKeyValueVehicleSetup::Build(DriverInputComponent* driverInput, RigidBody* chassis,
                                              std::span<RigidBody* const> wheelBodies, int steeringKind,
                                              int suspensionKind, int vehicleKind)
{
    if (!chassis) {
        Report("ERROR", "Chassis", "Body", 0.0f, "No chassis body, no vehicle built");
        return nullptr;
    }
    // Built once; a second call gives the same vehicle.
    if (vehicle_)
        return vehicle_.get();

    // Kinds, bodies, and as many wheel bodies as the file asks for and the vehicle has.
    steeringKind_ = steeringKind;
    suspensionKind_ = suspensionKind;
    chassisBody_ = chassis;
    const float fileWheels = GetFloat("Wheel", "NumberOfWheels");
    const int asked = WalkCount(fileWheels, 1 << 30);
    const int wheelCount = std::min({asked, int(std::min(wheelBodies.size(), size_t(vt::kMaxWheels))), vt::kMaxWheels});
    if (asked != wheelCount)
        Report("WARNING", "Wheel", "NumberOfWheels", fileWheels,
               "Wheel bodies given: " + std::to_string(wheelBodies.size()) + ", building " +
                   std::to_string(wheelCount) + " wheels");
    wheelBodies_.assign(wheelBodies.begin(), wheelBodies.begin() + wheelCount);

    // The general counts, before anything else is read.
    SetFloat("Wheel", "NumberOfWheels", GetFloat("General", "NumberOfWheels"));
    SetFloat("Transmission", "NumberOfGears", GetFloat("General", "NumberOfGears"));

    // The driver input; a vehicle that gives none gets the braking pedal.
    driverInput_ = driverInput;
    if (!driverInput_) {
        ownDriverInput_ = std::make_unique<BrakingAnalogDriverInput>();
        driverInput_ = ownDriverInput_.get();
    }

    // Wheels, chassis and steering: 1 smooth, 2 proxy, anything else the default.
    wheels_ = std::make_unique<Wheels>(ReadWheels(*this, wheelCount, wheelBodies_));
    const int n = wheels_->GetCount();
    chassis_ = std::make_unique<Chassis>(ReadChassis(*this, *chassis));
    steering_ = MakeSteering(ReadSteering(*this, wheelCount, steeringKind), steeringKind, n);

    // The drive train; suspension 1 rides on an external body, anything else is the default.
    engine_ = std::make_unique<Engine>(ReadEngine(*this));
    transmission_ = std::make_unique<Transmission>(ReadTransmission(*this, wheelCount), n);
    brakes_ = std::make_unique<Brakes>(ReadBrakes(*this, wheelCount), n);
    suspension_ = MakeSuspension(ReadSuspension(*this, wheelCount), suspensionKind, n);
    aerodynamics_ = std::make_unique<Aerodynamics>(ReadAerodynamics(*this));
    damper_ = std::make_unique<AngularVelocityDamper>(ReadDamper(*this));

    // Angular driving, only with a power.
    angularPower_ = GetFloat("AngularDriving", "Power");
    angularMaxVelocity_ = GetFloat("AngularDriving", "MaxVelocity");
    if (angularPower_ != 0.0f)
        angularDriving_ = std::make_unique<AngularDriving>(AngularDrivingBP{angularPower_, angularMaxVelocity_});

    // The vehicle: 1 treaded, anything else the raycast vehicle.
    RaycastVehicleBP bp = ReadVehicleFactors(*this);
    bp.wheels = wheels_.get();
    bp.chassis = chassis_.get();
    bp.driverInput = driverInput_;
    bp.steering = steering_.get();
    bp.engine = engine_.get();
    bp.transmission = transmission_.get();
    bp.brakes = brakes_.get();
    bp.suspension = suspension_.get();
    bp.aerodynamics = aerodynamics_.get();
    bp.controllers = {damper_.get()};
    if (angularDriving_)
        bp.controllers.push_back(angularDriving_.get());
    bp.chassisBody = chassis;
    bp.solver = solver_;
    if (vehicleKind == 1)
        vehicle_ = std::make_unique<TreadedVehicle>(bp);
    else
        vehicle_ = std::make_unique<RaycastVehicle>(bp);
    // The tracked kinds read the turn input back as the vehicle's second driver component.
    if (angularDriving_)
        vehicle_->AppendDriverComponent(angularDriving_.get());

    framework_ = std::make_unique<SkidMarkFramework>(ReadFramework(*this), *vehicle_);
    return vehicle_.get();
}

} // namespace kit

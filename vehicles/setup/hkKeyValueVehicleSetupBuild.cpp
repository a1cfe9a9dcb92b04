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

    // 1. Kinds, bodies, and as many wheel bodies as the file asks for and the vehicle has.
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

    // 2. The general counts, before anything else is read.
    SetFloat("Wheel", "NumberOfWheels", GetFloat("General", "NumberOfWheels"));
    SetFloat("Transmission", "NumberOfGears", GetFloat("General", "NumberOfGears"));

    // 3. The driver input; a vehicle that gives none gets the braking pedal.
    driverInput_ = driverInput;
    if (!driverInput_) {
        ownDriverInput_ = std::make_unique<BrakingAnalogDriverInput>();
        driverInput_ = ownDriverInput_.get();
    }

    // Per-wheel walks re-read the count before each wheel but never pass the wheels built.
    auto forEachWheel = [this, wheelCount](auto&& f) {
        ForEachWheel([&](int n) {
            if (n <= wheelCount)
                f(n, size_t(n - 1));
        });
    };

    // 4. Wheels.
    WheelsBP wheels;
    forEachWheel([&](int n, size_t i) {
        WheelBP w;
        const float axle = GetFloat("Wheel", WheelKey(n, "AttachedToAxle"));
        w.axle = axle >= 1.0f ? 1 : 0; // range-checked before it becomes an integer; NaN gives 0
        w.radius = GetFloat("Wheel", WheelKey(n, "Radius"));
        if (!(w.radius > 0.0f) || !std::isfinite(w.radius)) {
            Report("ERROR", "Wheel", WheelKey(n, "Radius"), w.radius,
                   "Radius must be above 0, using " + std::to_string(vt::kFallbackRadius));
            w.radius = vt::kFallbackRadius;
        }
        w.width = GetFloat("Wheel", WheelKey(n, "Width"));
        w.friction = GetFloat("Wheel", WheelKey(n, "Friction"));
        w.viscosityFriction = GetFloat("Wheel", WheelKey(n, "ViscosityFriction"));
        w.mass = GetFloat("Wheel", WheelKey(n, "Mass"));
        w.body = i < wheelBodies_.size() ? wheelBodies_[i] : nullptr;
        wheels.wheels.push_back(w);
    });
    wheels_ = std::make_unique<Wheels>(wheels);
    const int n = wheels_->GetCount();

    // 5. Chassis.
    ChassisBP chassisBp;
    chassisBp.mass = GetFloat("Chassis", "Mass");
    const float system = GetFloat("Chassis", "CoordinateSystem");
    if (system >= 0.0f && system < float(kCoordinateSystemCount)) {
        chassisBp.coordinateSystem = int(system);
    } else {
        Report("ERROR", "Chassis", "CoordinateSystem", system, "This co-ordinate system is not defined, using 0");
        chassisBp.coordinateSystem = 0;
    }
    if (chassisBp.mass > 0.0f && std::isfinite(chassisBp.mass))
        chassis->SetMass(vt::Clamp(chassisBp.mass, vt::kChassisMass));
    else
        Report("WARNING", "Chassis", "Mass", chassisBp.mass, "Not a usable mass, the chassis body keeps its own");
    chassis_ = std::make_unique<Chassis>(chassisBp);

    // 6. Steering: 1 smooth, 2 proxy, anything else the default.
    SmoothSteeringBP steering;
    steering.maxSteeringAngle = Radians(GetFloat("Steering", "MaxSteeringAngle"));
    steering.maxSpeedFullSteeringAngle = GetFloat("Steering", "MaxSpeedFullSteeringAngle");
    forEachWheel(
        [&](int w, size_t) { steering.doesSteer.push_back(GetFloat("Steering", WheelKey(w, "DoesSteer")) != 0.0f); });
    if (steeringKind == 1) {
        steering.wheelCount = n;
        steering.turningRate = GetFloat("Steering", "TurningRate");
        steering_ = std::make_unique<SmoothSteering>(steering);
    } else if (steeringKind == 2) {
        steering_ = std::make_unique<ProxySteering>(steering, n);
    } else {
        steering_ = std::make_unique<DefaultSteering>(steering, n);
    }

    // 7. Engine.
    EngineBP engine;
    engine.minimumRPM = GetFloat("Engine", "MinimumRPM");
    engine.optimumRPM = GetFloat("Engine", "OptimumRPM");
    engine.maximumRPM = GetFloat("Engine", "MaximumRPM");
    engine.torque = GetFloat("Engine", "Torque");
    engine.torqueMinimumRPM = GetFloat("Engine", "TorqueMinimumRPM");
    engine.torqueMaximumRPM = GetFloat("Engine", "TorqueMaximumRPM");
    engine.resistanceFactorMinimumRPM = GetFloat("Engine", "ResistanceFactorMinimumRPM");
    engine.resistanceFactorOptimumRPM = GetFloat("Engine", "ResistanceFactorOptimumRPM");
    engine.resistanceFactorMaximumRPM = GetFloat("Engine", "ResistanceFactorMaximumRPM");
    engine.clutchSlipRPM = GetFloat("Engine", "ClutchSlipRPM");
    engine_ = std::make_unique<Engine>(engine);

    // 8. Transmission.
    TransmissionBP transmission;
    transmission.downShiftRPM = GetFloat("Transmission", "DownShiftRPM");
    transmission.upShiftRPM = GetFloat("Transmission", "UpShiftRPM");
    transmission.reverseGearRatio = GetFloat("Transmission", "ReverseGearRatio");
    transmission.primaryTransmissionRatio = GetFloat("Transmission", "PrimaryTransmissionRatio");
    transmission.clutchDelayTime = GetFloat("Transmission", "ClutchDelayTime");
    ForEachGear([&](int g) { transmission.gearRatios.push_back(GetFloat("Transmission", GearKey(g))); });
    forEachWheel([&](int w, size_t) {
        transmission.torqueRatios.push_back(GetFloat("Transmission", WheelKey(w, "TorqueRatio")));
    });
    transmission_ = std::make_unique<Transmission>(transmission, n);

    // 9. Brakes.
    BrakesBP brakes;
    forEachWheel([&](int w, size_t) {
        WheelBrakeBP b;
        b.maxBrakingTorque = GetFloat("Brakes", WheelKey(w, "MaxBrakingTorque"));
        b.isConnectedToHandbrake = GetFloat("Brakes", WheelKey(w, "IsConnectedToHandbrake")) != 0.0f;
        b.minPedalInput = GetFloat("Brakes", WheelKey(w, "MinPedalInput"));
        b.minimumTime = GetFloat("Brakes", WheelKey(w, "MinimumTime"));
        brakes.wheels.push_back(b);
    });
    brakes_ = std::make_unique<Brakes>(brakes, n);

    // 10. Suspension; the kind that rides on another body reads the same keys into its own
    // blueprint, the hardpoints once more as its base hardpoints.
    ExternalBodySuspensionBP suspension;
    forEachWheel([&](int w, size_t) {
        SuspensionWheelBP s;
        s.length = GetFloat("Suspension", WheelKey(w, "Length"));
        s.strength = GetFloat("Suspension", WheelKey(w, "Strength"));
        s.dampingCompression = GetFloat("Suspension", WheelKey(w, "DampingCompression"));
        s.dampingRelaxation = GetFloat("Suspension", WheelKey(w, "DampingRelaxation"));
        s.hardpoint.x = GetFloat("Suspension", WheelKey(w, "HardpointX"));
        s.hardpoint.y = GetFloat("Suspension", WheelKey(w, "HardpointY"));
        s.hardpoint.z = GetFloat("Suspension", WheelKey(w, "HardpointZ"));
        s.direction.x = GetFloat("Suspension", WheelKey(w, "DirectionX"));
        s.direction.y = GetFloat("Suspension", WheelKey(w, "DirectionY"));
        s.direction.z = GetFloat("Suspension", WheelKey(w, "DirectionZ"));
        suspension.wheels.push_back(s);
        suspension.hardpoints.push_back(s.hardpoint);
    });
    suspension.maxSuspCompVel = GetFloat("Suspension", "MaxSuspCompVel");
    if (suspensionKind == 1)
        suspension_ = std::make_unique<ExternalBodySuspension>(suspension, n);
    else
        suspension_ = std::make_unique<DefaultSuspension>(suspension, n);

    // 11. Aerodynamics.
    AerodynamicsBP aerodynamics;
    aerodynamics.airDensity = GetFloat("Aerodynamics", "AirDensity");
    aerodynamics.frontalArea = GetFloat("Aerodynamics", "FrontalArea");
    aerodynamics.dragCoefficient = GetFloat("Aerodynamics", "DragCoefficient");
    aerodynamics.liftCoefficient = GetFloat("Aerodynamics", "LiftCoefficient");
    aerodynamics.extraGravity.x = GetFloat("Aerodynamics", "ExtraGravityX");
    aerodynamics.extraGravity.y = GetFloat("Aerodynamics", "ExtraGravityY");
    aerodynamics.extraGravity.z = GetFloat("Aerodynamics", "ExtraGravityZ");
    aerodynamics_ = std::make_unique<Aerodynamics>(aerodynamics);

    // 12. Angular-velocity damper.
    AngularVelocityDamperBP damper;
    damper.normalSpinDamping = GetFloat("AngularVelocityDamper", "NormalSpinDamping");
    damper.collisionSpinDamping = GetFloat("AngularVelocityDamper", "CollisionSpinDamping");
    damper.collisionThreshold = GetFloat("AngularVelocityDamper", "CollisionThreshold");
    damper_ = std::make_unique<AngularVelocityDamper>(damper);

    // 13. Angular driving, only with a power.
    angularPower_ = GetFloat("AngularDriving", "Power");
    angularMaxVelocity_ = GetFloat("AngularDriving", "MaxVelocity");
    if (angularPower_ != 0.0f)
        angularDriving_ = std::make_unique<AngularDriving>(AngularDrivingBP{angularPower_, angularMaxVelocity_});

    // 14. The vehicle.
    RaycastVehicleBP bp;
    bp.frictionEqualiser = GetFloat("RaycastVehicle", "FrictionEqualiser");
    bp.rollFactorTorque = GetFloat("RaycastVehicle", "RollFactorTorque");
    bp.pitchFactorTorque = GetFloat("RaycastVehicle", "PitchFactorTorque");
    bp.yawFactorTorque = GetFloat("RaycastVehicle", "YawFactorTorque");
    bp.extraTorqueFactor = GetFloat("RaycastVehicle", "ExtraTorqueFactor");
    bp.extraAngularImpulseFactor = GetFloat("RaycastVehicle", "ExtraAngularImpulseFactor");
    bp.yawInertia = GetFloat("RaycastVehicle", "YawInertia");
    bp.rollInertia = GetFloat("RaycastVehicle", "RollInertia");
    bp.pitchInertia = GetFloat("RaycastVehicle", "PitchInertia");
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

    // 15. Skid marks.
    SkidMarkFrameworkBP framework;
    framework.numberOfSkidPoints = GetFloat("Framework", "NumberOfSkidPoints");
    framework.minimumSkidmarkEnergy = GetFloat("Framework", "MinimumSkidmarkEnergy");
    framework.maximumSkidmarkEnergy = GetFloat("Framework", "MaximumSkidmarkEnergy");
    framework_ = std::make_unique<SkidMarkFramework>(framework, *vehicle_);

    // 16.
    return vehicle_.get();
}

} // namespace kit

/*
 * Builds the vehicle test rig's values, their ".hkv" text, the physics bodies a vehicle drives
 * with, and the vehicle itself. DefaultValues and TrackedValues fill a RigValues. WriteHkv turns
 * that into sectioned key=value lines, and BuildKitVehicle turns it into kit components. A Rig
 * puts a chassis and four wheel bodies into the physics world and owns the intersection solver
 * that its grounds are entered in. BuildKitVehicle points copied wheel blueprints at the rig's
 * wheel bodies. It gives the vehicle blueprint the rig's chassis and solver plus raw pointers to
 * the components held in the returned KitVehicle, then adds the vehicle to the world as an action.
 */
#include "tests/support/vehicles/VehicleRig.h"

#include <cmath>
#include <cstdio>

#include "physics/Physics.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Subspace.h"
#include "platform/physics/vehicle/TreadedVehicle.h"
#include "tests/support/physics/PhysicsScene.h"
#include "world/terrain/TerrainGround.h"

namespace vehicle_test {

RigValues DefaultValues()
{
    RigValues s;
    const qwVector3 hardpoints[4] = {
        {1.3f, 0.8f, -0.3f}, {1.3f, -0.8f, -0.3f}, {-1.3f, 0.8f, -0.3f}, {-1.3f, -0.8f, -0.3f}};
    s.chassis = {kRigMass, 0};
    s.maxSteeringAngleDegrees = 30.0f;
    // Degrees to radians: 30 x (1/180) x pi = 0.5236 rad. WriteHkv writes the degree value, not
    // this one, so the two must change together.
    s.steering.maxSteeringAngle = 30.0f * 0.0055555557f * 3.1415927f;
    s.steering.maxSpeedFullSteeringAngle = 13.0f;
    s.steering.turningRate = 60.0f;
    s.steering.wheelCount = 4;
    s.engine = {800.0f, 3000.0f, 5000.0f, 400.0f, 0.8f, 0.8f, 0.05f, 0.1f, 0.2f, 1000.0f};
    s.transmission.downShiftRPM = 1500.0f;
    s.transmission.upShiftRPM = 4000.0f;
    s.transmission.reverseGearRatio = 3.0f;
    s.transmission.primaryTransmissionRatio = 4.0f;
    s.transmission.clutchDelayTime = 0.1f;
    s.transmission.gearRatios = {3.0f, 1.45f, 0.7f};
    s.suspension.maxSuspCompVel = 14.715f;
    s.aerodynamics = {1.2f, 2.0f, 0.3f, 0.0f, {}};
    s.damper = {0.3f, 0.2f, 1.5707964f};
    s.tuning.frictionEqualiser = 0.3f;
    s.tuning.rollFactorTorque = 1.0f;
    s.tuning.pitchFactorTorque = 1.0f;
    s.tuning.yawFactorTorque = 1.0f;
    s.tuning.yawInertia = 2.3f;
    s.tuning.pitchInertia = 2.3f;
    s.tuning.rollInertia = 0.8f;
    s.framework = {100.0f, 0.1f, 1.0f};
    // Wheels 0 and 1 are the front pair: axle 0, steering, off the handbrake. Wheels 2 and 3 are
    // on axle 1 and on the handbrake. Each wheel takes a torque ratio of 0.25, so the four sum to
    // 1.
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        // The wheel's body is left null here; BuildKitVehicle sets it on its own copy from the
        // rig's wheel bodies.
        s.wheels.wheels.push_back({front ? 0 : 1, 0.35f, 0.3f, 1.5f, 0.01f, 20.0f, nullptr});
        s.steering.doesSteer.push_back(front);
        s.transmission.torqueRatios.push_back(0.25f);
        s.brakes.wheels.push_back({1500.0f, !front, 0.5f, 0.5f});
        // Wheel i hangs from hardpoints[i], so the first two entries (x = +1.3) must stay the
        // front pair; the direction points straight down the chassis's z.
        s.suspension.wheels.push_back({0.5f, 20.0f, 4.0f, 5.0f, hardpoints[i], {0.0f, 0.0f, -1.0f}});
    }
    return s;
}

RigValues TrackedValues()
{
    // Starts from the car, so every value not set below is the car's; the loop's indexing relies
    // on the car's four wheels.
    RigValues s = DefaultValues();
    const qwVector3 hardpoints[4] = {
        {1.8f, 1.3f, -0.6f}, {1.8f, -1.3f, -0.6f}, {-1.8f, 1.3f, -0.6f}, {-1.8f, -1.3f, -0.6f}};
    s.chassis.mass = kTrackedMass;
    s.engine.torque = 2500.0f;
    s.maxSteeringAngleDegrees = 0.0f;
    s.steering.maxSteeringAngle = 0.0f;
    for (int i = 0; i < 4; ++i) {
        s.wheels.wheels[size_t(i)].radius = 0.4f;
        s.steering.doesSteer[size_t(i)] = false;
        s.suspension.wheels[size_t(i)].hardpoint = hardpoints[i];
    }
    // A non-zero power makes BuildKitVehicle add angular driving; the car's zero leaves it out.
    s.angularPower = 3000.0f;
    s.angularMaxVelocity = 0.8f;
    return s;
}

std::string WriteHkv(const RigValues& s)
{
    std::string out;
    // "%.9g" gives nine significant digits, enough for any float to read back as the same value;
    // counts and flags go through the same double path.
    auto line = [&out](const std::string& key, double value) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.9g", value);
        out += key + "=" + buffer + "\n";
    };
    auto section = [&out](const char* name) { out += std::string("[") + name + "]\n"; };
    // Key names are one-based: wheel(0, "Radius") gives "Wheel1Radius".
    auto wheel = [](size_t i, const char* key) { return "Wheel" + std::to_string(i + 1) + key; };
    const size_t n = s.wheels.wheels.size();

    section("General");
    line("NumberOfWheels", double(n));
    line("NumberOfGears", double(s.transmission.gearRatios.size()));
    section("Wheel");
    for (size_t i = 0; i < n; ++i) {
        const kit::WheelBP& w = s.wheels.wheels[i];
        line(wheel(i, "AttachedToAxle"), w.axle);
        line(wheel(i, "Radius"), w.radius);
        line(wheel(i, "Width"), w.width);
        line(wheel(i, "Friction"), w.friction);
        line(wheel(i, "ViscosityFriction"), w.viscosityFriction);
        line(wheel(i, "Mass"), w.mass);
    }
    section("Chassis");
    line("Mass", s.chassis.mass);
    line("CoordinateSystem", s.chassis.coordinateSystem);
    section("Steering");
    line("MaxSteeringAngle", s.maxSteeringAngleDegrees);
    line("MaxSpeedFullSteeringAngle", s.steering.maxSpeedFullSteeringAngle);
    line("TurningRate", s.steering.turningRate);
    for (size_t i = 0; i < n; ++i)
        line(wheel(i, "DoesSteer"), i < s.steering.doesSteer.size() && s.steering.doesSteer[i] ? 1 : 0);
    section("Engine");
    line("MinimumRPM", s.engine.minimumRPM);
    line("OptimumRPM", s.engine.optimumRPM);
    line("MaximumRPM", s.engine.maximumRPM);
    line("Torque", s.engine.torque);
    line("TorqueMinimumRPM", s.engine.torqueMinimumRPM);
    line("TorqueMaximumRPM", s.engine.torqueMaximumRPM);
    line("ResistanceFactorMinimumRPM", s.engine.resistanceFactorMinimumRPM);
    line("ResistanceFactorOptimumRPM", s.engine.resistanceFactorOptimumRPM);
    line("ResistanceFactorMaximumRPM", s.engine.resistanceFactorMaximumRPM);
    line("ClutchSlipRPM", s.engine.clutchSlipRPM);
    section("Transmission");
    line("DownShiftRPM", s.transmission.downShiftRPM);
    line("UpShiftRPM", s.transmission.upShiftRPM);
    line("ReverseGearRatio", s.transmission.reverseGearRatio);
    line("PrimaryTransmissionRatio", s.transmission.primaryTransmissionRatio);
    line("ClutchDelayTime", s.transmission.clutchDelayTime);
    for (size_t g = 0; g < s.transmission.gearRatios.size(); ++g)
        line("Gear" + std::to_string(g + 1) + "Ratio", s.transmission.gearRatios[g]);
    // The torque ratio, brake and suspension lists are indexed by wheel without a bound check, so
    // each must hold at least as many entries as the wheel list.
    for (size_t i = 0; i < n; ++i)
        line(wheel(i, "TorqueRatio"), s.transmission.torqueRatios[i]);
    section("Brakes");
    for (size_t i = 0; i < n; ++i) {
        const kit::WheelBrakeBP& b = s.brakes.wheels[i];
        line(wheel(i, "MaxBrakingTorque"), b.maxBrakingTorque);
        line(wheel(i, "IsConnectedToHandbrake"), b.isConnectedToHandbrake ? 1 : 0);
        line(wheel(i, "MinPedalInput"), b.minPedalInput);
        line(wheel(i, "MinimumTime"), b.minimumTime);
    }
    section("Suspension");
    for (size_t i = 0; i < n; ++i) {
        const kit::SuspensionWheelBP& w = s.suspension.wheels[i];
        line(wheel(i, "Length"), w.length);
        line(wheel(i, "Strength"), w.strength);
        line(wheel(i, "DampingCompression"), w.dampingCompression);
        line(wheel(i, "DampingRelaxation"), w.dampingRelaxation);
        line(wheel(i, "HardpointX"), w.hardpoint.x);
        line(wheel(i, "HardpointY"), w.hardpoint.y);
        line(wheel(i, "HardpointZ"), w.hardpoint.z);
        line(wheel(i, "DirectionX"), w.direction.x);
        line(wheel(i, "DirectionY"), w.direction.y);
        line(wheel(i, "DirectionZ"), w.direction.z);
    }
    line("MaxSuspCompVel", s.suspension.maxSuspCompVel);
    section("Aerodynamics");
    line("AirDensity", s.aerodynamics.airDensity);
    line("FrontalArea", s.aerodynamics.frontalArea);
    line("DragCoefficient", s.aerodynamics.dragCoefficient);
    line("LiftCoefficient", s.aerodynamics.liftCoefficient);
    line("ExtraGravityX", s.aerodynamics.extraGravity.x);
    line("ExtraGravityY", s.aerodynamics.extraGravity.y);
    line("ExtraGravityZ", s.aerodynamics.extraGravity.z);
    section("AngularVelocityDamper");
    line("NormalSpinDamping", s.damper.normalSpinDamping);
    line("CollisionSpinDamping", s.damper.collisionSpinDamping);
    line("CollisionThreshold", s.damper.collisionThreshold);
    section("AngularDriving");
    line("Power", s.angularPower);
    line("MaxVelocity", s.angularMaxVelocity);
    section("RaycastVehicle");
    line("FrictionEqualiser", s.tuning.frictionEqualiser);
    line("RollFactorTorque", s.tuning.rollFactorTorque);
    line("PitchFactorTorque", s.tuning.pitchFactorTorque);
    line("YawFactorTorque", s.tuning.yawFactorTorque);
    line("ExtraTorqueFactor", s.tuning.extraTorqueFactor);
    line("ExtraAngularImpulseFactor", s.tuning.extraAngularImpulseFactor);
    line("YawInertia", s.tuning.yawInertia);
    line("RollInertia", s.tuning.rollInertia);
    line("PitchInertia", s.tuning.pitchInertia);
    section("Framework");
    line("NumberOfSkidPoints", s.framework.numberOfSkidPoints);
    line("MinimumSkidmarkEnergy", s.framework.minimumSkidmarkEnergy);
    line("MaximumSkidmarkEnergy", s.framework.maximumSkidmarkEnergy);
    return out;
}

// Combines the heading about world y with a -90 degree turn about x, which brings the chassis's
// z-up frame onto the world's y up.
qwQuaternion RigRotation(float heading)
{
    qwQuaternion yaw, tilt;
    yaw.SetAxisAngle(heading, {0.0f, 1.0f, 0.0f});
    tilt.SetAxisAngle(-1.5707964f, {1.0f, 0.0f, 0.0f});
    return kit::Multiply(yaw, tilt);
}

// The chassis and all four wheels start at the same point and rotation. The wheels are removed
// from collisions, so they do not push against the chassis box they overlap. The solver is made on
// the active subspace once the bodies are in. Grounds added through the rig are entered in it
// later.
Rig::Rig(Physics& physics, const qwVector3& at, float heading, const qwVector3& size, float mass) : physics_(&physics)
{
    chassis_ = physics_test::MakeBody(physics_test::BoxGeometry(size), mass);
    physics.AddRigidBody(chassis_.get(), at, RigRotation(heading));
    auto wheelGeometry = physics_test::BoxGeometry({0.7f, 0.3f, 0.7f});
    for (int i = 0; i < 4; ++i) {
        wheels_.push_back(physics_test::MakeBody(wheelGeometry, 20.0f));
        wheels_.back()->SetRemovedFromCollisions(true);
        physics.AddRigidBody(wheels_.back().get(), at, RigRotation(heading));
    }
    solver_ = std::make_unique<kit::IntersectionSolver>(*physics.GetActiveSubspace());
}

Rig::~Rig() = default;

// A wheel destroyed with DestroyWheel appears here as a null pointer.
std::vector<kit::RigidBody*> Rig::WheelBodies() const
{
    std::vector<kit::RigidBody*> out;
    for (const auto& w : wheels_)
        out.push_back(w.get());
    return out;
}

kit::RigidBody* Rig::AddGroundPlane()
{
    kit::RigidBody* plane = physics_->AddPlane(0.0f, qwVector3(0.0f, 1.0f, 0.0f));
    // The jobsites' ground, so the kit's tyres grip here as they do there.
    plane->SetFriction(terrain::kGroundFriction);
    // Entering the plane in the solver is what lets the vehicle's wheel rays find it.
    solver_->AddBody(*plane);
    return plane;
}

kit::RigidBody* Rig::AddFlatField(int columns, float size)
{
    // The field is given its samples' data pointer. A list never moves its earlier vectors when a
    // new one is added, so each pointer already handed out stays valid.
    fieldSamples_.emplace_back();
    grounds_.push_back(MakeFlatField(*physics_, columns, size, fieldSamples_.back()));
    solver_->AddBody(*grounds_.back());
    return grounds_.back().get();
}

std::unique_ptr<kit::RigidBody> MakeFlatField(Physics& physics, int columns, float size, std::vector<uint16_t>& samples)
{
    // Samples at half height, the field lowered so its surface is y = 0.
    samples.assign(size_t(columns) * size_t(columns), uint16_t(32768));
    auto field =
        std::make_shared<kit::HeightFieldInteger>(samples.data(), qwVector3(size, 20.0f, size), columns, columns);
    auto body = std::make_unique<kit::RigidBody>();
    kit::PrimitiveDesc desc;
    desc.kind = kit::KindHeightField;
    desc.geometry = field;
    body->AddPrimitive(desc);
    body->SetFriction(terrain::kGroundFriction);
    // The corner sits at (-size/2, -10, -size/2), so for size 200 the field spans x and z from
    // -100 to 100. Its vertical extent of 20 puts the half-height samples at -10 + 10 = 0.
    physics.AddRigidBody(body.get(), {-size * 0.5f, -10.0f, -size * 0.5f}, qwQuaternion());
    return body;
}

std::unique_ptr<KitVehicle> BuildKitVehicle(Physics& physics, const RigValues& rigValues, Rig& rig, int steeringKind,
                                            int vehicleKind)
{
    auto v = std::make_unique<KitVehicle>();
    kit::WheelsBP wheels = rigValues.wheels;
    // The wheels are copied so the rig's values stay body-free. Only the first four get bodies,
    // since the rig has four, and any further wheel keeps a null body.
    for (size_t i = 0; i < wheels.wheels.size() && i < 4; ++i)
        wheels.wheels[i].body = rig.Wheel(int(i));
    v->wheels = std::make_unique<kit::Wheels>(wheels);
    // The built Wheels' count, not the values' list size, sizes the steering, transmission, brakes
    // and suspension below.
    const int n = v->wheels->GetCount();
    v->chassis = std::make_unique<kit::Chassis>(rigValues.chassis);
    // Any steering kind other than 1 or 2 falls back to default steering.
    if (steeringKind == 1)
        v->steering = std::make_unique<kit::SmoothSteering>(rigValues.steering);
    else if (steeringKind == 2)
        v->steering = std::make_unique<kit::ProxySteering>(rigValues.steering, n);
    else
        v->steering = std::make_unique<kit::DefaultSteering>(rigValues.steering, n);
    v->engine = std::make_unique<kit::Engine>(rigValues.engine);
    v->transmission = std::make_unique<kit::Transmission>(rigValues.transmission, n);
    v->brakes = std::make_unique<kit::Brakes>(rigValues.brakes, n);
    v->suspension = std::make_unique<kit::DefaultSuspension>(rigValues.suspension, n);
    v->aerodynamics = std::make_unique<kit::Aerodynamics>(rigValues.aerodynamics);
    v->damper = std::make_unique<kit::AngularVelocityDamper>(rigValues.damper);
    v->input = std::make_unique<kit::BrakingAnalogDriverInput>();
    // Starts from the tuning values, then fills every component pointer. The components have to
    // exist before this, which is why they are built above.
    kit::RaycastVehicleBP bp = rigValues.tuning;
    bp.wheels = v->wheels.get();
    bp.chassis = v->chassis.get();
    bp.driverInput = v->input.get();
    bp.steering = v->steering.get();
    bp.engine = v->engine.get();
    bp.transmission = v->transmission.get();
    bp.brakes = v->brakes.get();
    bp.suspension = v->suspension.get();
    bp.aerodynamics = v->aerodynamics.get();
    // The damper is always the first controller; angular driving, when made, follows it.
    bp.controllers = {v->damper.get()};
    if (rigValues.angularPower != 0.0f) {
        v->angular = std::make_unique<kit::AngularDriving>(
            kit::AngularDrivingBP{rigValues.angularPower, rigValues.angularMaxVelocity});
        bp.controllers.push_back(v->angular.get());
    }
    bp.chassisBody = rig.Chassis();
    bp.solver = &rig.Solver();
    // Any vehicle kind other than 1 builds a raycast vehicle.
    if (vehicleKind == 1)
        v->vehicle = std::make_unique<kit::TreadedVehicle>(bp);
    else
        v->vehicle = std::make_unique<kit::RaycastVehicle>(bp);
    // Besides being a controller, angular driving is appended as a driver component.
    if (v->angular)
        v->vehicle->AppendDriverComponent(v->angular.get());
    physics.AddAction(v->vehicle.get());
    return v;
}

} // namespace vehicle_test

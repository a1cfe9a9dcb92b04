#pragma once
// The vehicle test rig: a 1500 kg box chassis of 4 x 2 x 1 m (z up in its own frame, turned -90
// degrees about x so its z is world up), four kinematic wheel bodies, and one set of vehicle
// values inside every recommended range, either as kit blueprints or as a ".hkv" text. Shared by
// the vehicle tests, the vehicle benchmark and the build fuzzer.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/Intersection.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

class Physics;

namespace vehicle_test {

inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr float kRigMass = 1500.0f;

// Every value of a vehicle, in the units of the kit's blueprints except the steering angle.
struct RigValues
{
    kit::WheelsBP wheels;
    kit::ChassisBP chassis;
    float maxSteeringAngleDegrees = 30.0f;
    kit::SmoothSteeringBP steering; // its maxSteeringAngle follows the degrees above
    kit::EngineBP engine;
    kit::TransmissionBP transmission;
    kit::BrakesBP brakes;
    kit::DefaultSuspensionBP suspension;
    kit::AerodynamicsBP aerodynamics;
    kit::AngularVelocityDamperBP damper;
    kit::RaycastVehicleBP tuning; // only its values; the builder fills the components
    kit::SkidMarkFrameworkBP framework;
    float angularPower = 0.0f;
    float angularMaxVelocity = 0.0f;
};

// Four wheels at (+-1.3, +-0.8, -0.3), pointing down, 0.5 m of travel, radius 0.35; front axle 0
// steers, all four driven, rear wheels on the handbrake.
RigValues DefaultValues();

// A tracked machine for the treaded vehicle: 20 t, four driven wheels at (+-1.8, +-1.3, -0.6) none
// of which steers, radius 0.4, and angular driving that turns it on the spot at up to 0.8 rad/s
// with a turn input of 100. Its chassis box is kTrackedSize.
inline constexpr float kTrackedMass = 20000.0f;
inline const qwVector3 kTrackedSize{5.0f, 3.0f, 1.5f};
RigValues TrackedValues();
// The rig's values as a ".hkv" text, every key of every section.
std::string WriteHkv(const RigValues& rigValues);

// The rig's bodies in the active subspace, and an intersection solver for the wheel rays.
class Rig
{
public:
    // heading turns the rig about world up (radians); size and mass are the chassis box's.
    explicit Rig(Physics& physics, const qwVector3& at = {0.0f, 1.2f, 0.0f}, float heading = 0.0f,
                 const qwVector3& size = {4.0f, 2.0f, 1.0f}, float mass = kRigMass);
    ~Rig();

    kit::RigidBody* Chassis() const { return chassis_.get(); }
    kit::RigidBody* Wheel(int i) const { return wheels_[size_t(i)].get(); }
    std::vector<kit::RigidBody*> WheelBodies() const;
    kit::IntersectionSolver& Solver() const { return *solver_; }
    // Destroys a body while its vehicle may still run.
    void DestroyChassis() { chassis_.reset(); }
    void DestroyWheel(int i) { wheels_[size_t(i)].reset(); }

    // The ground plane y = 0, entered in the solver. The rig's grounds grip as the jobsites' ground does.
    kit::RigidBody* AddGroundPlane();
    // A flat height field of columns x columns samples spanning size metres, its top at y = 0,
    // centred under the origin, entered in the solver.
    kit::RigidBody* AddFlatField(int columns, float size);

private:
    Physics* physics_;
    std::unique_ptr<kit::RigidBody> chassis_;
    std::vector<std::unique_ptr<kit::RigidBody>> wheels_;
    std::unique_ptr<kit::IntersectionSolver> solver_;
    std::list<std::vector<uint16_t>> fieldSamples_; // stable addresses for the fields
    std::vector<std::unique_ptr<kit::RigidBody>> grounds_;
};

// A flat height field of columns x columns samples (kept in samples) spanning size metres, its top
// at y = 0, centred under the origin, in the physics world, gripping as the jobsites' ground does.
std::unique_ptr<kit::RigidBody> MakeFlatField(Physics& physics, int columns, float size,
                                              std::vector<uint16_t>& samples);

// The chassis rotation of a rig turned by heading about world up.
qwQuaternion RigRotation(float heading);

// A vehicle whose components are built in code from a rig's values, added to the physics world as an
// action. steeringKind: 0 default, 1 smooth, 2 proxy; vehicleKind: 0 raycast, 1 treaded. Values
// with an angular power gets angular driving after the damper.
struct KitVehicle
{
    std::unique_ptr<kit::Wheels> wheels;
    std::unique_ptr<kit::Chassis> chassis;
    std::unique_ptr<kit::SteeringComponent> steering;
    std::unique_ptr<kit::Engine> engine;
    std::unique_ptr<kit::Transmission> transmission;
    std::unique_ptr<kit::Brakes> brakes;
    std::unique_ptr<kit::SuspensionComponent> suspension;
    std::unique_ptr<kit::Aerodynamics> aerodynamics;
    std::unique_ptr<kit::AngularVelocityDamper> damper;
    std::unique_ptr<kit::AngularDriving> angular;
    std::unique_ptr<kit::BrakingAnalogDriverInput> input;
    std::unique_ptr<kit::RaycastVehicle> vehicle;
};
std::unique_ptr<KitVehicle> BuildKitVehicle(Physics& physics, const RigValues& rigValues, Rig& rig,
                                            int steeringKind = 1, int vehicleKind = 0);

} // namespace vehicle_test

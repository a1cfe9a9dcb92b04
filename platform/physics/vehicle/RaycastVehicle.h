#pragma once
// The raycast vehicle: a chassis body carried by wheels that are rays cast along their suspension,
// run as an action once per substep. Per substep: driver input, steering, wheel contacts (one
// closest-hit ray per wheel through the vehicle's intersection solver), suspension, engine and
// transmission, brakes, the per-axle friction solve, the external controllers, aerodynamics, the
// wheel bodies' poses and the vehicle info. The vehicle reads its components and never owns them;
// it listens on the chassis and wheel bodies, so a destroyed body leaves it (without a chassis it
// does nothing).

#include <vector>

#include "platform/physics/Action.h"
#include "platform/physics/Intersection.h"
#include "platform/physics/vehicle/DriverInput.h"
#include "platform/physics/vehicle/GroupSegmentTest.h"
#include "platform/physics/vehicle/Steering.h"
#include "platform/physics/vehicle/Suspension.h"
#include "platform/physics/vehicle/VehicleComponents.h"

namespace kit {

// Into (-pi, pi]; the treads' texture offset relies on that range. Not finite gives 0.
float WrapWheelAngle(float a);
// The rotation by angle (radians) about a unit axis.
qwQuaternion AxisAngle(float angle, const qwVector3& axis);
// A wheel's turn on its steering by angle (radians) about its suspension axis (pointing down the
// strut): a positive angle points it to the left as the world is drawn.
qwQuaternion SteeringTurn(float angle, const qwVector3& suspensionDirection);

struct RaycastVehicleBP
{
    // Blends each axle's wheels towards their mean friction (0 none, 1 all the mean).
    float frictionEqualiser = 0.0f;
    // Scale the torque the wheels' friction exerts about the chassis axes; 1 is physical.
    float rollFactorTorque = 1.0f;
    float pitchFactorTorque = 1.0f;
    float yawFactorTorque = 1.0f;
    // Kept for the parameter files; they have no effect.
    float extraTorqueFactor = 0.0f;
    float extraAngularImpulseFactor = 0.0f;
    // The chassis inertia the friction solve assumes, times the chassis mass.
    float yawInertia = 1.0f;
    float rollInertia = 1.0f;
    float pitchInertia = 1.0f;

    Wheels* wheels = nullptr;
    Chassis* chassis = nullptr;
    DriverInputComponent* driverInput = nullptr;
    SteeringComponent* steering = nullptr;
    Engine* engine = nullptr;
    Transmission* transmission = nullptr;
    Brakes* brakes = nullptr;
    SuspensionComponent* suspension = nullptr;
    Aerodynamics* aerodynamics = nullptr;
    std::vector<ExternalVehicleController*> controllers;
    RigidBody* chassisBody = nullptr;
    const IntersectionSolver* solver = nullptr;
};

// One wheel's state, refreshed every substep.
struct WheelInfo
{
    // Contact (world space).
    bool inContact = false;
    float hitDistance = 0.0f;
    qwVector3 hardpointWS;
    qwVector3 directionWS; // unit suspension direction
    qwVector3 contactPoint;
    qwVector3 contactNormal; // facing the ray
    qwVector3 wheelCenter;
    qwVector3 contactVelocity;   // the chassis velocity at the hardpoint
    float frictionFactor = 0.0f; // the hit body's friction
    RigidBody* groundBody = nullptr;
    // Suspension.
    float suspensionLength = 0.0f; // current, hardpoint to wheel centre
    float compression = 0.0f;
    float suspensionForce = 0.0f;
    // Rolling.
    float steeringAngle = 0.0f;
    float spin = 0.0f;          // rad/s, positive rolling forward
    float rotationAngle = 0.0f; // kept in (-pi, pi]
    float driveTorque = 0.0f;   // from the transmission
    float brakeTorque = 0.0f;   // magnitude, against the spin
    bool locked = false;
    // Friction (ground directions and the impulses of the last substep).
    qwVector3 forwardWS;
    qwVector3 sideWS;
    float forwardImpulse = 0.0f;
    float sideImpulse = 0.0f;
    float skid = 1.0f; // 1 gripping, below 1 sliding
};

class RaycastVehicle : public Action, public BodyListener
{
public:
    // One axle's share of the friction solve, as the wheels on it sum up.
    struct AxleSums
    {
        qwVector3 point;   // where the impulse acts
        qwVector3 forward; // unit ground directions
        qwVector3 side;
        float maxImpulse = 0.0f; // the most the ground can take this substep
        float drive = 0.0f;      // driving force (N)
        float resist = 0.0f;     // braking and rolling resistance (N), against the motion
        bool locked = false;
        RigidBody* ground = nullptr;
    };

    explicit RaycastVehicle(const RaycastVehicleBP& bp);
    ~RaycastVehicle() override;

    void Apply(float h, double time) override;

    // ---- Components ----
    const RaycastVehicleBP& GetBlueprint() const { return bp_; }
    RigidBody* GetChassisBody() const { return chassisBody_; }
    DriverInputComponent* GetDriverInput() const { return bp_.driverInput; }
    SteeringComponent* GetSteering() const { return bp_.steering; }
    Engine* GetEngine() const { return bp_.engine; }
    Transmission* GetTransmission() const { return bp_.transmission; }
    SuspensionComponent* GetSuspension() const { return bp_.suspension; }
    const std::vector<ExternalVehicleController*>& GetControllers() const { return bp_.controllers; }
    // Entry 0 is the driver input; kinds append their own (turning on the spot).
    const std::vector<VehicleComponent*>& GetDriverComponents() const { return driverComponents_; }
    void AppendDriverComponent(VehicleComponent* component) { driverComponents_.push_back(component); }

    // ---- State ----
    int GetWheelCount() const { return int(wheels_.size()); }
    const WheelInfo& GetWheelInfo(int wheel) const { return wheels_[size_t(wheel)]; }
    // For tests: a wheel's contact flag as of now; the next substep casts the wheel again.
    void SetWheelContactForTest(int wheel, bool inContact)
    {
        if (wheel >= 0 && size_t(wheel) < wheels_.size())
            wheels_[size_t(wheel)].inContact = inContact;
    }
    RigidBody* GetWheelBody(int wheel) const { return wheelBodies_[size_t(wheel)]; }
    const VehicleInfo& GetInfo() const { return info_; }
    const CoordinateSystem& GetCoordinateSystem() const;
    // The chassis axes in world space, as of this substep (or the last one).
    qwVector3 GetForwardWS() const;
    qwVector3 GetSideWS() const;
    qwVector3 GetUpWS() const;
    // Chassis linear velocity along its forward axis.
    float GetForwardSpeed() const;
    // The length of the substep being run (or the last one).
    float GetStepLength() const { return step_; }

protected:
    // The two per-substep passes a vehicle kind may replace.
    virtual void UpdateWheelContacts(float h);
    virtual void ApplyForces(float h);

    struct AxleImpulse
    {
        float forward = 0.0f;
        float side = 0.0f;
        float skid = 1.0f;
    };

    // Pieces of the default passes.
    // One closest-hit segment per wheel from its hardpoint along its suspension, for the
    // suspension length plus the radius, run as one group through the solver.
    void RunWheelRays();
    void CastWheelRays();
    // The wheel's spring and damper force this substep; 0 without contact.
    float CalcSuspensionForce(int wheel) const;
    void UpdateSuspension(float h);
    // Ground directions and spin of every wheel, then the engine and transmission.
    void UpdateDrivetrain(float h);
    // Engine, gear and drive torques from the wheels' spin.
    void UpdateEngine(float h);
    void UpdateBrakes(float h);
    void SolveFriction(float h);
    // Applies one axle's friction impulses to the chassis and returns them.
    AxleImpulse SolveAxle(const AxleSums& axle, int axlesInContact, float h);
    // The axle's driving force, less what would push the machine into a boundary it touches.
    float DriveInto(const AxleSums& axle) const;
    void ApplyAerodynamics(float h);
    void PoseWheels(float h);
    // World space of a chassis-frame point or direction.
    qwVector3 ToWorldPoint(const qwVector3& p) const;
    qwVector3 ToWorldDirection(const qwVector3& d) const;

    void OnBodyRemoved(RigidBody& body) override;

    RaycastVehicleBP bp_;
    RigidBody* chassisBody_;
    std::vector<RigidBody*> wheelBodies_;
    std::vector<WheelInfo> wheels_;
    std::vector<ClosestHitSegmentTest> rays_;
    GroupSegmentTest group_;
    std::vector<VehicleComponent*> driverComponents_;
    VehicleInfo info_;
    Transform chassisPose_;
    float step_ = 0.0f;
    // The way out of the boundaries the machine touches this substep, or zero.
    qwVector3 boundary_;
};

} // namespace kit

#pragma once
// The physics half of one vehicle: the components of its raycast vehicle, made by the builder and
// kept here for the vehicle's lifetime. The vehicle owns its setup and deletes it with itself.

#include <memory>

#include "platform/physics/vehicle/AngularDriving.h"
#include "platform/physics/vehicle/RaycastVehicle.h"

namespace kit {

class hkVehicleSetup
{
public:
    explicit hkVehicleSetup(int value) : value_(value) {}
    virtual ~hkVehicleSetup();
    hkVehicleSetup(const hkVehicleSetup&) = delete;
    hkVehicleSetup& operator=(const hkVehicleSetup&) = delete;

    // The integer the vehicle gives at creation; the setup only keeps it.
    int GetValue() const { return value_; }

    // The solver the wheel rays are cast through; given by the vehicle before the build, filled by
    // it, and owned by it.
    void SetSegmentCastSolver(const IntersectionSolver* solver) { solver_ = solver; }
    const IntersectionSolver* GetSegmentCastSolver() const { return solver_; }

    // The built parts; null until the builder has run.
    Wheels* GetWheels() const { return wheels_.get(); }
    Chassis* GetChassis() const { return chassis_.get(); }
    SteeringComponent* GetSteering() const { return steering_.get(); }
    Engine* GetEngine() const { return engine_.get(); }
    Transmission* GetTransmission() const { return transmission_.get(); }
    Brakes* GetBrakes() const { return brakes_.get(); }
    SuspensionComponent* GetSuspension() const { return suspension_.get(); }
    Aerodynamics* GetAerodynamics() const { return aerodynamics_.get(); }
    DriverInputComponent* GetDriverInput() const { return driverInput_; }
    RaycastVehicle* GetVehicle() const { return vehicle_.get(); }
    AngularVelocityDamper* GetAngularVelocityDamper() const { return damper_.get(); }
    AngularDriving* GetAngularDriving() const { return angularDriving_.get(); }
    SkidMarkFramework* GetFramework() const { return framework_.get(); }

protected:
    // Dropped newest first, so nothing outlives what reads it.
    std::unique_ptr<Wheels> wheels_;
    std::unique_ptr<Chassis> chassis_;
    std::unique_ptr<SteeringComponent> steering_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Transmission> transmission_;
    std::unique_ptr<Brakes> brakes_;
    std::unique_ptr<SuspensionComponent> suspension_;
    std::unique_ptr<Aerodynamics> aerodynamics_;
    DriverInputComponent* driverInput_ = nullptr; // the vehicle's, or ownDriverInput_
    std::unique_ptr<DriverInputComponent> ownDriverInput_;
    std::unique_ptr<AngularVelocityDamper> damper_;
    std::unique_ptr<AngularDriving> angularDriving_;
    std::unique_ptr<RaycastVehicle> vehicle_;
    std::unique_ptr<SkidMarkFramework> framework_;
    const IntersectionSolver* solver_ = nullptr;

private:
    int value_ = 0;
};

} // namespace kit

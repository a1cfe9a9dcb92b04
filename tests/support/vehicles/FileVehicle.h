#pragma once
// A vehicle built from a ".hkv" text the way a vehicle builds its own, in a fresh physics world:
// the rig's bodies, the file read and validated, the build by kind, the vehicle added as an action.
// Shared by the tests of the builder and of the vehicle kinds.

#include <memory>
#include <string>
#include <vector>

#include "physics/Physics.h"
#include "tests/support/TempDir.h"
#include "tests/support/vehicles/VehicleRig.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

namespace vehicle_test {

class FileVehicle
{
public:
    FileVehicle();
    ~FileVehicle();
    FileVehicle(const FileVehicle&) = delete;
    FileVehicle& operator=(const FileVehicle&) = delete;

    // The rig's bodies (chassis box of that size and mass), on the ground plane when asked; the
    // setup casts through the rig's solver.
    Rig& MakeRig(const qwVector3& at = {0.0f, 1.2f, 0.0f}, const qwVector3& size = {4.0f, 2.0f, 1.0f},
                 float mass = kRigMass, bool plane = true);
    // Reads the text (a missing file when null), validates it and builds the vehicle on the rig's
    // chassis and wheels (or the wheels given) with the kinds.
    kit::RaycastVehicle* Build(const std::string* text, int steeringKind, int suspensionKind, int vehicleKind,
                               std::vector<kit::RigidBody*> wheels = {});
    // Takes the vehicle out of the world.
    void Drop();
    void Frames(int n);

    bftest::TempDir dir;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<Rig> rig;
    kit::BrakingAnalogDriverInput input;
    kit::hkKeyValueVehicleSetup setup;
    kit::RaycastVehicle* vehicle = nullptr;
};

} // namespace vehicle_test

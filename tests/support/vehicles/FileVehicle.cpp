/*
 * Runs a vehicle setup file through a fresh Physics world. MakeRig must come before Build, which
 * writes the text to a temp file, reads and validates it, builds on the rig's bodies and adds the
 * vehicle as an action until Drop removes it.
 */
#include "tests/support/vehicles/FileVehicle.h"

namespace vehicle_test {

FileVehicle::FileVehicle()
{
    Physics::SetAccumulatorForTest(0.0f);
    physics = std::make_unique<Physics>();
}

FileVehicle::~FileVehicle()
{
    // The action is removed here, before physics is destroyed along with the members.
    Drop();
}

Rig& FileVehicle::MakeRig(const qwVector3& at, const qwVector3& size, float mass, bool plane)
{
    rig = std::make_unique<Rig>(*physics, at, 0.0f, size, mass);
    if (plane)
        rig->AddGroundPlane();
    setup.SetSegmentCastSolver(&rig->Solver());
    return *rig;
}

kit::RaycastVehicle* FileVehicle::Build(const std::string* text, int steeringKind, int suspensionKind, int vehicleKind,
                                        std::vector<kit::RigidBody*> wheels)
{
    // A null text points at a file that is never written, so the setup reads a missing file.
    const std::string path = text ? dir.Write("vehicle.hkv", *text).string() : dir.Str() + "/missing.hkv";
    setup.ReadFile(path);
    setup.Validate();
    if (wheels.empty())
        wheels = rig->WheelBodies();
    vehicle = setup.Build(&input, rig->Chassis(), wheels, steeringKind, suspensionKind, vehicleKind);
    if (vehicle)
        physics->AddAction(vehicle);
    return vehicle;
}

void FileVehicle::Drop()
{
    if (vehicle)
        physics->RemoveAction(vehicle);
    vehicle = nullptr;
}

void FileVehicle::Frames(int n)
{
    for (int i = 0; i < n; ++i)
        physics->StepOnce(kFrame, 2);
}

} // namespace vehicle_test

// Any ".hkv" bytes built into a vehicle on the rig's box chassis with four wheel bodies and driven
// for 30 frames: the build survives the file and the chassis pose stays finite. The input's length
// picks the suspension kind (riding on the chassis itself) and the vehicle kind (treaded).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/control/FuzzScratch.h"
#include "physics/Physics.h"
#include "platform/physics/vehicle/ExternalBodySuspension.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/vehicles/VehicleRig.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

namespace {

// One world and rig for the whole run: making a physics world costs far more than driving 30
// frames, so each input puts the chassis back at its start instead.
struct World
{
    World()
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        rig = std::make_unique<vehicle_test::Rig>(*physics);
        rig->AddGroundPlane();
    }
    void Restart()
    {
        kit::RigidBody& chassis = *rig->Chassis();
        chassis.SetMass(vehicle_test::kRigMass);
        chassis.SetTransform({0.0f, 1.2f, 0.0f}, vehicle_test::RigRotation(0.0f));
        chassis.SetLinearVelocity({});
        chassis.SetAngularVelocity({});
    }
    std::unique_ptr<Physics> physics;
    std::unique_ptr<vehicle_test::Rig> rig;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    const std::string path = bffuzz::WriteScratchFile("vehicle.hkv", data, size);
    qw::DiagnosticsCapture quiet;
    world.Restart();
    vehicle_test::Rig& rig = *world.rig;
    kit::BrakingAnalogDriverInput input;
    input.acceleration = -1.0f;
    input.steering = 0.5f;
    kit::hkKeyValueVehicleSetup setup;
    setup.SetSegmentCastSolver(&rig.Solver());
    setup.ReadFile(path);
    const std::vector<kit::RigidBody*> wheels = rig.WheelBodies();
    const int suspensionKind = int(size & 1);
    const int vehicleKind = int((size >> 1) & 1);
    kit::RaycastVehicle* vehicle = setup.Build(&input, rig.Chassis(), wheels, 1, suspensionKind, vehicleKind);
    if (!vehicle)
        __builtin_trap();
    if (auto* external = dynamic_cast<kit::ExternalBodySuspension*>(setup.GetSuspension())) {
        external->SetExternalBody(rig.Chassis());
        external->SetExternalPoint(1, {0.5f, 0.0f, 0.0f});
    }
    if (kit::AngularDriving* angular = setup.GetAngularDriving())
        angular->SetInput(100.0f);
    world.physics->AddAction(vehicle);
    for (int frame = 0; frame < 30; ++frame) {
        world.physics->StepOnce(vehicle_test::kFrame, 2);
        const kit::Transform pose = rig.Chassis()->GetTransform();
        if (!kit::IsFinite(pose.position) || !kit::IsFinite(pose.rotation))
            __builtin_trap();
    }
    return 0;
}

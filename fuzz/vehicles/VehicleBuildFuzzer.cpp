// Any ".hkv" bytes built into a vehicle on the rig's box chassis with four wheel bodies and driven
// for 30 frames: the build survives the file and the chassis pose stays finite.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/control/FuzzScratch.h"
#include "physics/Physics.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/vehicles/VehicleRig.h"
#include "vehicles/hkKeyValueVehicleSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = bffuzz::WriteScratchFile("vehicle.hkv", data, size);
    qw::DiagnosticsCapture quiet;
    Physics::SetAccumulatorForTest(0.0f);
    Physics physics;
    vehicle_test::Rig rig(physics);
    rig.AddGroundPlane();
    kit::BrakingAnalogDriverInput input;
    input.acceleration = -1.0f;
    input.steering = 0.5f;
    {
        kit::hkKeyValueVehicleSetup setup;
        setup.SetSegmentCastSolver(&rig.Solver());
        setup.ReadFile(path);
        const std::vector<kit::RigidBody*> wheels = rig.WheelBodies();
        kit::RaycastVehicle* vehicle = setup.Build(&input, rig.Chassis(), wheels, 1, 0, 0);
        if (!vehicle)
            __builtin_trap();
        physics.AddAction(vehicle);
        for (int frame = 0; frame < 30; ++frame) {
            physics.StepOnce(vehicle_test::kFrame, 2);
            const kit::Transform pose = rig.Chassis()->GetTransform();
            if (!kit::IsFinite(pose.position) || !kit::IsFinite(pose.rotation))
                __builtin_trap();
        }
    }
    return 0;
}

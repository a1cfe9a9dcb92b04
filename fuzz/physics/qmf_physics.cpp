// Model files through the physics builder: whatever the model reader accepts becomes a physical
// object in a fresh world with display meshes on the null device, runs 10 frames and goes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/QM_File.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/model/ModelFileFixtures.h"
#include "tests/support/render/NullGraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bftest::NullGraphicsManager();
    static MeshManager meshes;
    qw::DiagnosticsCapture quiet;
    QM_File file;
    bftest::ReadModelBytes(std::span<const std::uint8_t>(data, size), file);
    {
        Physics physics;
        PhysicalObject::SetLightEffects(true);
        PhysicalObject object;
        object.BuildPhysics(file);
        for (int frame = 0; frame < 10; ++frame) {
            physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps());
            object.Update(physics.GetFixedStep());
        }
    }
    // The cache keys on the file's address, which the next input may reuse.
    meshes.Clear();
    return 0;
}

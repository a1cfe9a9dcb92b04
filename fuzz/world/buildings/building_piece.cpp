// Any bytes as a building piece model: a building takes it as its first piece and snaps a second
// copy onto the first's "top" with edge detection on, then every piece of both breaks. A model the
// reader refuses is refused with its message; one it reads is grouped, paired and broken whatever
// its meshes hold (no normals, thousands of them, no triangles, names that match nothing).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/world/WorldRecorder.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"

namespace {

// The renderer, the mesh cache, the physics world and the managers, made once.
struct Stage
{
    Stage()
    {
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        std::filesystem::create_directories(dir.Path() / "p");
        bftest::NullGraphicsManager();
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        levels = std::make_unique<qwLevelMgr>();
        particles = std::make_unique<ParticleManager>();
        particles->Initialize();
    }
    ~Stage()
    {
        particles.reset();
        levels.reset();
        meshes->Clear();
        meshes.reset();
        physics.reset();
    }
    bftest::TempDir dir;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd;
    std::unique_ptr<Physics> physics;
    std::unique_ptr<MeshManager> meshes;
    std::unique_ptr<qwLevelMgr> levels;
    std::unique_ptr<ParticleManager> particles;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Stage stage;
    qw::DiagnosticsCapture quiet;
    bftest::WorldRecorder hooks;
    hooks.graphicDetail = size % 2 == 0 ? 1 : 0;
    // The graphics manager keeps every model file it read by its path: each input gets its own.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string model = "p/" + std::to_string(std::hash<std::string_view>{}(bytes)) + ".qmf";
    std::ofstream(model, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(size));

    auto level = std::make_shared<qwLevel>();
    stage.levels->SetLevel(level.get(), false);
    level->EnableBuildingEdgeDetection(true);
    level->EnableSupportDetection(size % 3 == 0);
    qwBuilding* building = level->CreateNewBuilding(4, 4, float(size % 360));
    level->AddBuildingPiece(model, "first", "", "", "bottom", 0, 4);
    level->AddBuildingPiece(model, "second", "first", "top", "bottom", 90, 0);
    level->AddBuildingSupport(model, "post", "second", "top", "bottom", 0);
    level->AttachSupports();
    level->AddBuildingZone(size % 5 == 0 ? -1 : 1, {4, 4, 4}, {4, 1, 4});
    if (building) {
        for (qwParts* support : building->GetSupports())
            support->ReleaseSupported();
        for (qwParts* part : building->GetParts())
            for (std::int32_t i = 0; i < part->GetPieceCount(); ++i) {
                part->BreakPiece(qwParts::kFirstPieceId + i, i % 2 == 0);
                // Every face of a broken piece is drawn again.
                const qwSubPart* piece = part->GetPiece(i);
                if (piece->GetGroupCount() > 0 && piece->GetDrawnTriangles() != piece->GetSubset()->GetIndexCount() / 3)
                    std::abort();
            }
        if (qwParts::IsBreaking())
            std::abort();
        volatile float sink = level->GetHitSafetyScore() + level->GetDemolitionSafetyScore() +
                              level->GetDemolitionAccuracy() + level->GetDamages() +
                              float(level->AreAllBuildingsDown());
        (void)sink;
    }
    level->DisableAllBuildingCollisions();
    level.reset();
    stage.particles->Clear();
    stage.meshes->Clear();
    std::filesystem::remove(model);
    return 0;
}

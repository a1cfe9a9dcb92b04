// Any bytes as both placement images of a level over a small built terrain with three prop kinds
// and two tree kinds: loading refuses what is not a 24- or 32-bit image, and placing reads only
// the image's pixels whatever its size, however far it reaches beyond the terrain.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>

#include "physics/Physics.h"
#include "render/mesh/MeshManager.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldFixtures.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/props/PottyManager.h"
#include "world/props/TreeManager.h"

namespace {

constexpr const char* kCrate = "Resources/Levels/Models/wood_crate.qmf";
constexpr const char* kPotty = "Resources/Levels/Models/porta_potty.qmf";
constexpr const char* kLog = "Resources/Levels/Models/log1.qmf";

// The models, the maps, the renderer, the mesh cache, the physics world and the managers, made once.
struct Stage
{
    Stage()
    {
        cwd = std::make_unique<bftest::ScopedCurrentDir>(dir.Path());
        std::filesystem::create_directories(dir.Path() / "Resources/Levels/Models");
        for (const char* model : {kCrate, kPotty, kLog}) {
            content::ModelBuilder box;
            box.AddBox("box", {1, 1, 1});
            box.AddBody("box", 10.0f);
            box.AddAttachmentPoint("accuracypoint1", {0.4f, 0.5f, 0.4f});
            box.Save((dir.Path() / model).string());
        }
        content::ModelBuilder trunk;
        trunk.AddBox("trunk", {1, 6, 1});
        trunk.AddBody("trunk", 0.0f);
        trunk.Save((dir.Path() / qwLevel::kTreeBoxModel).string());
        content::HeightMap((dir.Path() / "height.bmp").string(), 17, 17, content::Noise(3, 128, 40, 4));
        bftest::NullGraphicsManager();
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        meshes = std::make_unique<MeshManager>();
        levels = std::make_unique<qwLevelMgr>();
        trees = std::make_unique<TreeManager>();
        potties = std::make_unique<PottyManager>();
    }
    // The mesh cache keeps every model's meshes until it is cleared.
    ~Stage()
    {
        potties.reset();
        trees.reset();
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
    std::unique_ptr<TreeManager> trees;
    std::unique_ptr<PottyManager> potties;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Stage stage;
    qw::DiagnosticsCapture quiet;
    bftest::WorldRecorder hooks;
    hooks.graphicDetail = size % 2 == 0 ? 1 : 0;
    std::ofstream("placement.bmp", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));

    auto level = std::make_shared<qwLevel>();
    level->AddTerrain("height.bmp", 48, 10, 40, "", "", 1, 3, "");
    level->AssignQMFToColor(kCrate, 255, 0, 0, 0, 0, 0, 4, 2, 0, 1, 5);
    level->AssignQMFToColor(kPotty, 0, 255, 0, 90, 10, 0, 0, 0, 0.5f, -1, 0);
    level->AssignQMFToColor(kLog, 255, 0, 0, 0, 0, 30, -1, 1, 0, 2, 0);
    level->AssignTreeToColor("pine.tga", 0, 0, 255, 100, 300, 1, 2);
    level->AssignTreeToColor("oak.tga", 0, 255, 0, 400, 50, 0, 1);
    level->SetQMFPlacementBitmap("placement.bmp");
    level->SetTreePlacementBitmap("placement.bmp");
    level->PlaceQMFs();
    level->PlaceTrees();
    level->AddPlacementZone(1, {10, 10, 10}, {20, 5, 20});
    volatile float sink = level->GetPlacementAccuracy() + level->GetPlacementPointScore() + level->GetDamages();
    (void)sink;
    level.reset();
    stage.trees->Clear();
    return 0;
}

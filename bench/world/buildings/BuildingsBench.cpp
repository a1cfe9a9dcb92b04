// Buildings at the sizes content authors build:
// - edge detection (FindEdges) on one wall model of 16, 64 and 256 bricks, each over the 16-brick
//   wall: the pairs of bricks compared grow with the square of the brick count;
// - switching off the collisions among 100 and 400 piece bodies: one collision group against every
//   ordered pair disabled one by one, time and heap, both checked to leave every pair disabled;
// - one brick's break (its groups moved, the neighbours' faces shown, the wood effects) over one
//   world step of the same site.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/mesh/MeshManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/world/WorldRecorder.h"
#include "tools/content/WorldContent.h"
#include "tools/content/WorldFixtures.h"
#include "world/buildings/qwBuilding.h"
#include "world/buildings/qwParts.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"

namespace {

using bfbench::HeapInUse;

constexpr int kRepetitions = 5;

std::string WallPath(int side)
{
    return "B/wall_" + std::to_string(side) + ".qmf";
}

void WriteWalls(const std::filesystem::path& root)
{
    // The wood effects' textures, so a break times the effects and not a search for missing files.
    for (const char* texture : {"wooddust1.tga", "wooddust2.tga", "wooddust3.tga", "Wood_Part1.tga", "Wood_Part2.tga"})
        content::Texture((root / "Resources/FX/Wood" / texture).string(), 16, 16, [](int x, int y) {
            return content::Rgba{150, 110, 70, std::uint8_t((x + y) * 8)};
        });
    std::filesystem::create_directories(root / "B");
    for (int side : {4, 8, 10, 16, 20}) {
        content::ModelBuilder wall;
        content::BrickWall(wall, side, side);
        wall.Save((root / WallPath(side)).string());
    }
}

// A current level with one wall of side x side bricks, its edges found or not.
std::shared_ptr<qwLevel> Site(qwLevelMgr& levels, int side, bool edges)
{
    auto level = std::make_shared<qwLevel>();
    levels.SetLevel(level.get(), true);
    level->EnableBuildingEdgeDetection(edges);
    level->CreateNewBuilding(10, 10, 0);
    level->AddBuildingPiece(WallPath(side), "wall", "", "", "bottom", 0, 0);
    return level;
}

qwParts* Wall(const qwLevel& level)
{
    const auto& buildings = level.Buildings().All();
    return buildings.empty() ? nullptr : buildings.back()->GetPart(0);
}

// Drawn triangles of the wall: 12 a brick less 2 for every face two bricks share.
bool HidesItsSharedFaces(const qwParts& wall, int side)
{
    std::int64_t drawn = 0;
    for (std::int32_t i = 0; i < wall.GetPieceCount(); ++i)
        drawn += wall.GetPiece(i)->GetDrawnTriangles();
    const std::int64_t shared = 2 * std::int64_t(side) * (side - 1);
    return wall.GetPieceCount() == side * side && drawn == 12 * side * side - 4 * shared;
}

std::vector<kit::RigidBody*> Bodies(const qwParts& wall)
{
    std::vector<kit::RigidBody*> out;
    wall.CollectBodies(out);
    return out;
}

bool AllPairsDisabled(const std::vector<kit::RigidBody*>& bodies)
{
    for (kit::RigidBody* a : bodies)
        for (kit::RigidBody* b : bodies)
            if (a != b && !a->IsCollisionDisabledWith(*b))
                return false;
    return true;
}

} // namespace

int main()
{
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    WriteWalls(dir.Path());
    bftest::NullGraphicsManager();
    auto physics = std::make_unique<Physics>();
    MeshManager meshes;
    bftest::WorldRecorder hooks;
    qwLevelMgr levels;
    ParticleManager particles;
    particles.Initialize();

    // ---- Edge detection by wall size, over the 16-brick wall ----
    for (const int side : {4, 8, 16}) {
        bfbench::PairedRuns runs;
        runs.SetCheck("both walls hide exactly the faces their bricks share after every run");
        auto big = Site(levels, side, true);
        qwParts* wall = Wall(*big);
        auto small = std::make_shared<qwLevel>();
        small->CreateNewBuilding(40, 40, 0);
        small->AddBuildingPiece(WallPath(4), "wall", "", "", "bottom", 0, 0);
        qwParts* baseline = Wall(*small);
        const int iterations = side == 16 ? 1 : 5;
        for (int r = 0; r < kRepetitions; ++r)
            runs.Repetition(
                iterations, [&] { wall->FindEdges(); }, [&] { baseline->FindEdges(); },
                [&] { return HidesItsSharedFaces(*wall, side) && HidesItsSharedFaces(*baseline, 4); });
        const std::string label = "FindEdges on a wall of " + std::to_string(side * side) +
                                  " bricks over one of 16 (pairs x" +
                                  std::to_string((side * side * (side * side - 1)) / (16 * 15)) + ")";
        runs.Print(label.c_str());
        small.reset();
        levels.Reset();
    }

    // ---- Collisions switched off: one group against every pair ----
    for (const int side : {10, 20}) {
        bfbench::PairedRuns runs;
        runs.SetCheck("every ordered pair of the wall's bodies reports its collisions disabled on both sides");
        std::vector<double> heap[2];
        for (int r = 0; r < kRepetitions; ++r) {
            double time[2] = {0, 0};
            bool ok = true;
            for (int side2 = 0; side2 < 2; ++side2) {
                auto level = Site(levels, side, false);
                const std::vector<kit::RigidBody*> bodies = Bodies(*Wall(*level));
                const std::size_t before = HeapInUse();
                const double t0 = runs.Now();
                if (side2 == 0) {
                    level->DisableAllBuildingCollisions();
                } else {
                    for (kit::RigidBody* a : bodies)
                        for (kit::RigidBody* b : bodies)
                            if (a != b)
                                Physics::GetInstance()->DisableCollisionPair(a, b);
                }
                time[side2] = runs.Now() - t0;
                heap[side2].push_back(double(HeapInUse()) - double(before));
                ok = ok && AllPairsDisabled(bodies) && bodies.size() == std::size_t(side * side);
                levels.Reset();
            }
            runs.Record(time[0], time[1], ok);
        }
        const std::string label =
            "switching off the collisions of " + std::to_string(side * side) + " bodies: one group over every pair";
        runs.Print(label.c_str(), 1.0, bfbench::PairedRuns::Unit::Micro);
        std::sort(heap[0].begin(), heap[0].end());
        std::sort(heap[1].begin(), heap[1].end());
        std::printf("  heap taken: %.0f bytes by the group, %.0f bytes by the pairs (medians)\n",
                    heap[0][heap[0].size() / 2], heap[1][heap[1].size() / 2]);
    }

    // ---- One break against one world step ----
    {
        bfbench::PairedRuns runs;
        runs.SetCheck("every timed break broke a whole brick and drew all its faces again");
        hooks.graphicDetail = 2;
        for (int r = 0; r < kRepetitions; ++r) {
            auto level = Site(levels, 8, true);
            qwParts* wall = Wall(*level);
            double breaks = 0, steps = 0;
            bool ok = true;
            for (std::int32_t i = 0; i < wall->GetPieceCount(); i += 3) {
                const double t0 = runs.Now();
                ok = wall->BreakPiece(qwParts::kFirstPieceId + i, false) && ok;
                const double t1 = runs.Now();
                Physics::GetInstance()->StepOnce(physics->GetFixedStep(), physics->GetSubsteps());
                const double t2 = runs.Now();
                breaks += t1 - t0;
                steps += t2 - t1;
                ok = ok && wall->GetPiece(i)->GetDrawnTriangles() == 12;
                particles.Clear();
            }
            runs.Record(breaks, steps, ok);
            levels.Reset();
        }
        runs.Print("breaking a brick of a 64-brick wall over one world step of the site");
    }
    return bfbench::ExitStatus();
}

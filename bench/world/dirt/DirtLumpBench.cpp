// The load mound and the scooper's dig, on the generated machines in a jobsite-sized level:
// - SetFill of a mound at the mesh's limits (800 vertices, 1000 triangles: the new shape generated,
//   the shown one resampled onto its grid) and one morph Update, each in microseconds;
// - one frame of four mounds morphing at once over one frame of the terrain's Render (256 m, the
//   camera over the site);
// - one frame's Dig of the scoop loader (13 scoop points) and of the bulldozer (22), every point
//   under the ground, over one world step of the same scene;
// - the heap one mound takes, against its layers' share (two layers of 800 vertices).
// Each ratio is printed only when every repetition did what it should (said with the ratio).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/HeapInUse.h"
#include "bench/support/PairedRuns.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/math/qwQuaternion.h"
#include "render/mesh/MeshManager.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwRandom.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/vehicles/MachineContent.h"
#include "tests/support/world/WorldRecorder.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "vehicles/dirt/IDirtScooper.h"
#include "world/dirt/DirtLump.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"
#include "world/particles/ParticleManager.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

using bfbench::HeapInUse;
using bfbench::PairedRuns;

constexpr int kRepetitions = 7;
constexpr float kFrame = 1.0f / 30.0f;
constexpr float kSite = 256.0f;

// A load surface 2.6 m x 1.6 m at y = 0 (as the loader's scoop), the same empty and full, and a
// spacing that asks for more than the mesh's room, so every mound is enlarged to its limits.
LoadOutline Outline()
{
    const qwVector3 c0{0, 0, 0}, c1{2.6f, 0, 0}, c2{2.6f, 0, 1.6f}, c3{0, 0, 1.6f};
    return {c0, c0, c1, c1, c2, c2, c3, c3};
}

ScooperSettings Mound()
{
    ScooperSettings s;
    s.gridSpacing = 0.05f;
    s.firstExtentEmpty = 0.5f;
    s.firstExtentFull = 1.0f;
    s.secondExtentEmpty = 0.5f;
    s.secondExtentFull = 1.0f;
    s.moundHeightEmpty = 0.1f;
    s.moundHeightFull = 0.5f;
    return s;
}

// A lump as a level hangs one under a scoop, held by the caller.
struct Lump
{
    explicit Lump(qwLevel& level) : node(new qw3DObject())
    {
        node->Retain();
        level.AddToScene(node);
        mesh = dynamic_cast<DirtLump*>(CreateDirtLump(level, node, Outline(), Mound()));
    }
    ~Lump()
    {
        if (mesh)
            mesh->Detach();
        node->Release();
    }
    Lump(const Lump&) = delete;
    Lump& operator=(const Lump&) = delete;
    qw3DObject* node;
    DirtLump* mesh = nullptr;
};

void Look()
{
    qwGraphicsManager* gm = bftest::NullGraphicsManager();
    const qwVector3 eye(128.0f, 12.0f, 20.0f), at(128.0f, 0.0f, 60.0f);
    gm->GetDevice()->SetTransform(gfx::ts::View, math::LookAtLH(eye, at, {0, 1, 0}));
    gm->GetDevice()->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    gm->ComputeFrustumPlanes();
}

// ---- SetFill and one morph Update, alone ----
void FillAndMorph(qwLevel& level)
{
    Lump lump(level);
    if (!lump.mesh) {
        std::printf("SetFill: no mound was made\n");
        return;
    }
    std::vector<double> fills, morphs;
    const PairedRuns clock;
    bool full = true;
    for (int r = 0; r < kRepetitions; ++r) {
        double fill = 0, morph = 0;
        for (int i = 0; i < 200; ++i) {
            const double t0 = clock.Now();
            lump.mesh->SetFill(i % 2 ? 0.4f : 1.0f);
            const double t1 = clock.Now();
            lump.mesh->Update(kFrame);
            const double t2 = clock.Now();
            fill += t1 - t0;
            morph += t2 - t1;
            const DirtLump::Layer& target = lump.mesh->GetTarget();
            full = full && target.TriangleCount() > DirtLump::kMaxTriangles * 9 / 10 &&
                   target.TriangleCount() <= DirtLump::kMaxTriangles &&
                   target.rows * target.columns <= DirtLump::kMaxVertices;
        }
        fills.push_back(fill / 200);
        morphs.push_back(morph / 200);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const DirtLump::Layer& target = lump.mesh->GetTarget();
    std::printf("SetFill of a %d x %d mound (%d vertices and %d triangles, room for %d and %d): %.1f us; one morph "
                "Update: %.1f us (medians of %d repetitions of 200)%s\n",
                target.rows, target.columns, target.rows * target.columns, target.TriangleCount(),
                DirtLump::kMaxVertices, DirtLump::kMaxTriangles, median(fills) * 1e6, median(morphs) * 1e6,
                kRepetitions, full ? "" : "  (a fill used less than nine tenths of the triangles' room)");
}

// ---- Four mounds morphing over one frame of the terrain's Render ----
void FourMoundsOverTerrain(qwLevel& level)
{
    PairedRuns runs;
    runs.SetCheck("each frame, all four mounds mid-morph on one side and the terrain drawing triangles on the "
                  "other");
    std::vector<std::unique_ptr<Lump>> lumps;
    for (int i = 0; i < 4; ++i)
        lumps.push_back(std::make_unique<Lump>(level));
    qwGraphicsManager* gm = bftest::NullGraphicsManager();
    qwTerrainRender* render = level.Terrain().Built()->Drawing().GetRender();
    qwRenderContext ctx;
    ctx.device = gm->GetDevice();
    ctx.manager = gm;
    Look();
    for (int r = 0; r < kRepetitions; ++r) {
        bool ok = true;
        double mounds = 0, terrain = 0;
        constexpr int kFrames = 20; // all within one morph of 1 / 1.33 s
        for (int i = 0; i < 4; ++i)
            lumps[std::size_t(i)]->mesh->SetFill(r % 2 ? 0.3f + 0.1f * float(i) : 1.0f - 0.1f * float(i));
        for (int f = 0; f < kFrames; ++f) {
            const double t0 = runs.Now();
            for (auto& lump : lumps)
                lump->mesh->Update(kFrame);
            const double t1 = runs.Now();
            const std::uint32_t before = qwGraphicsManager::GetTrianglesDrawn();
            render->Render(ctx);
            const double t2 = runs.Now();
            for (auto& lump : lumps)
                ok = ok && lump->mesh->IsMorphing();
            ok = ok && qwGraphicsManager::GetTrianglesDrawn() > before;
            mounds += t1 - t0;
            terrain += t2 - t1;
        }
        runs.Record(mounds / kFrames, terrain / kFrames, ok);
    }
    runs.Print("four mounds' morph Update / one frame of the terrain's Render", -1, PairedRuns::Unit::Micro);
}

// ---- One frame's Dig over one world step ----
void DigOverStep(qwLevelMgr& levels, const char* kind, std::size_t points, float depth)
{
    qwLevel& level = *levels.GetCurrentLevel();
    qwVehicle* vehicle = levels.AddVehicle(kind, 128.0f, 128.0f, {});
    IDirtScooper* scooper = DirtScooperOf(vehicle);
    if (!scooper || scooper->GetScoopPoints().size() != points) {
        std::printf("%s's Dig of %zu scoop points / one world step of the same scene: not run (no scooper with %zu "
                    "scoop points)\n",
                    kind, points, points);
        bfbench::NoteFailedComparison();
        if (vehicle)
            level.RemoveVehicle(vehicle);
        return;
    }
    PhysicsBody* scoop = scooper->GetScooperSetup().scoopBody;
    PairedRuns runs;
    char check[220];
    std::snprintf(check, sizeof check,
                  "every Dig had its %zu scoop points under untouched ground and lowered it%s; the same scene "
                  "stepped on the other side",
                  points, scooper->GetScooperSetup().capacity > 0 ? " and loaded some" : "");
    runs.SetCheck(check);
    Physics* physics = Physics::GetInstance();
    // The tool as it stands, turned a little further so that its tip points up (as a blade that
    // tests its tip must, to dig).
    kit::RigidBody& body = *scoop->GetRigidBody();
    const qwVector3 standing = body.GetPosition();
    const qwQuaternion upright = body.GetRotation();
    const qwVector3 axis = math::Normalize(Cross(scooper->GetWorldTipVector(), {0, 1, 0}));
    qwQuaternion tilt = upright;
    for (const float angle : {0.2f, -0.2f}) {
        tilt = FromXyzw(math::QuaternionMultiply(ToXyzw(upright), math::QuaternionRotationAxis(axis, angle)));
        body.SetTransform(standing, tilt);
        if (scooper->GetWorldTipVector().y > 0.1f)
            break;
    }
    body.SetTransform(standing, upright);
    // Every frame digs untouched flat ground: rows of places of their own for each machine.
    const float ground = level.GetHeight(4.0f, 4.0f);
    static int rows = 0;
    const int first = rows;
    rows += (kRepetitions * 30 + 49) / 50;
    for (int r = 0; r < kRepetitions; ++r) {
        bool ok = true;
        double dig = 0, step = 0;
        constexpr int kFrames = 30;
        for (int f = 0; f < kFrames; ++f) {
            // The tool put into the ground away from the machine with its load emptied, so each frame
            // digs as a first bite does; then back where it stood for the step.
            const qwVector3 stood = scoop->GetRigidBody()->GetPosition();
            const qwQuaternion turned = scoop->GetRigidBody()->GetRotation();
            const int k = r * kFrames + f;
            const float x = 20.0f + 4.4f * float(k % 50), z = 150.0f + 8.0f * float(k / 50 + first);
            scoop->GetRigidBody()->SetTransform({x, ground - depth, z}, tilt);
            scooper->SetDirtAmount(0.0f);
            const std::uint64_t calls = qwTerrainDigging::GetDigCallCount();
            const double t0 = runs.Now();
            scooper->Dig(kFrame);
            const double t1 = runs.Now();
            const std::uint64_t dug = qwTerrainDigging::GetDigCallCount() - calls;
            float lowest = ground;
            int under = 0;
            for (const qwVector3& p : scooper->GetWorldScoopPoints()) {
                lowest = std::min(lowest, level.GetHeight(p.x, p.z));
                under += p.y < ground;
            }
            ok = ok && under == int(points) && dug > 0 && lowest < ground - 1e-4f &&
                 (scooper->GetScooperSetup().capacity <= 0 || scooper->GetDirtAmount() > 0.0f);
            scoop->GetRigidBody()->SetTransform(stood, turned);
            const double t2 = runs.Now();
            physics->StepOnce(kFrame, physics->GetSubsteps());
            const double t3 = runs.Now();
            dig += t1 - t0;
            step += t3 - t2;
        }
        runs.Record(dig / kFrames, step / kFrames, ok);
    }
    const std::string label =
        std::string(kind) + "'s Dig of " + std::to_string(points) + " scoop points / one world step of the same scene";
    runs.Print(label.c_str(), -1, PairedRuns::Unit::Micro);
    level.RemoveVehicle(vehicle);
}

// ---- The heap one mound takes ----
void MoundMemory(qwLevel& level)
{
    const std::size_t before = HeapInUse();
    std::size_t after = before;
    int vertices = 0;
    {
        Lump lump(level);
        if (lump.mesh) {
            lump.mesh->SetFill(1.0f);
            lump.mesh->Update(kFrame);
            vertices = lump.mesh->GetTarget().rows * lump.mesh->GetTarget().columns;
        }
        after = HeapInUse();
    }
    const double layer = double(DirtLump::kMaxVertices) * sizeof(DirtLump::Vertex);
    std::printf("one mound: %.1f KiB of heap, of which two layers of %d vertices are %.1f KiB (%zu bytes a "
                "vertex); %d vertices in use at full load\n",
                double(after - before) / 1024.0, DirtLump::kMaxVertices, 2 * layer / 1024.0, sizeof(DirtLump::Vertex),
                vertices);
}

} // namespace

int main()
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BF_VEHICLE_CONTENT", BF_VEHICLE_CONTENT_TOOL, 0);
    bftest::TempDir dir;
    if (!bftest::CopyGeneratedContent(dir.Path())) {
        std::printf("the vehicle content generator failed\n");
        return 1;
    }
    bftest::ScopedCurrentDir cwd(dir.Path());
    dir.Write("height.bmp", terrain_test::HeightMapBmp(257, 257, [](int, int) { return 0; }));
    dir.Write("detail.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x808080u; }));
    dir.Write("overlay.bmp", terrain_test::ColourBmp(8, 8, [](int, int) { return 0x604020u; }));
    bftest::NullGraphicsManager()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
    Physics::SetAccumulatorForTest(0.0f);
    auto physics = std::make_unique<Physics>();
    MeshManager meshes;
    bftest::WorldRecorder hooks;
    qwLevelMgr levels;
    ParticleManager particles;
    RegisterVehicleKinds();
    SeedRandom(5);
    qw::DiagnosticsCapture quiet;

    auto level = std::make_shared<qwLevel>();
    levels.SetLevel(level.get(), false);
    if (!level->AddTerrain("height.bmp", kSite, 10, kSite, "", "detail.bmp", 1, 3, "overlay.bmp")) {
        std::printf("no terrain\n");
        return 1;
    }
    level->SetShown(true);

    FillAndMorph(*level);
    FourMoundsOverTerrain(*level);
    DigOverStep(levels, "FrontEndLoaderScoop", 13, 1.0f);
    DigOverStep(levels, "Bulldozer", 22, 1.0f);
    MoundMemory(*level);
    levels.Reset();
    level.reset();
    meshes.Clear();
    return bfbench::ExitStatus();
}

// The terrain's costs: build time by map size (close to linear in the sample count), the CPU cost
// of a frame over a 1025 x 1025 terrain split into culling, level choice and restitching (which
// must touch only the quads whose own or neighbour's level changed), the triangles drawn at each
// graphic detail against a frame at full detail, and the memory per sample.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/world/terrain/TerrainBenchMap.h"
#include "bench/support/PairedRuns.h"
#include "bench/support/RatioReporter.h"
#include "physics/Physics.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/render/ImageWriters.h"
#include "tests/support/render/NullGraphics.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainQuad.h"
#include "world/terrain/qwTerrainRender.h"

namespace {

// Each side is about twice the one before, so main compares each pair of neighbours; 257 over 129,
// for example, holds 66049 / 16641, about 3.97 times the samples.
const int kSides[] = {129, 257, 513, 1025};
// This is used both in the registration and in the run names that main rebuilds, so the two must
// agree: with 3 the names end in "repeats:3".
constexpr int kRepetitions = 3;

// Turns off the device's call log and makes one Physics for the whole process, since the static is
// built only on the first call; BM_Build and main both call it.
void Environment()
{
    bftest::NullGraphicsManager()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
    static Physics physics;
}

struct TerrainHolder
{
    // Holds one reference for its whole life and releases it in the destructor, and silences
    // diagnostics during the build. The map spans side - 1 units each way, so 1025 samples span
    // 1024 units.
    explicit TerrainHolder(int side, int lodFlag = 3) : terrain(new qwTerrain())
    {
        terrain->AddRef();
        qw::DiagnosticsCapture quiet;
        terrain->Build(bfbench::TerrainBenchMap(side), float(side - 1), 20.0f, float(side - 1), "", "", true, lodFlag,
                       "");
    }
    ~TerrainHolder() { terrain->Release(); }
    qwTerrain* terrain;
};

void BM_Build(benchmark::State& state)
{
    Environment();
    const int side = int(state.range(0));
    // Writes the map file on the first call for this side, before the timed loop, so disk writing
    // stays out of the build times.
    bfbench::TerrainBenchMap(side);
    for (auto _ : state) {
        TerrainHolder holder(side);
        benchmark::DoNotOptimize(holder.terrain->Heights().GetHeights().data());
    }
    // The sample count for this side, so 1025 gives 1050625.
    state.counters["samples"] = double(side) * side;
}

// ---- A flight over the terrain ----

void Look(float x, float z, float heading, float height = 60.0f)
{
    // The eye sits at the given height and looks at a point 100 units ahead along the heading, at
    // height 20; heading 0 looks along +z. The frustum planes are recomputed so the next Cull sees
    // this view.
    qwGraphicsManager* gm = bftest::NullGraphicsManager();
    const qwVector3 eye(x, height, z), at(x + 100.0f * std::sin(heading), 20.0f, z + 100.0f * std::cos(heading));
    gm->GetDevice()->SetTransform(gfx::ts::View, math::LookAtLH(eye, at, {0, 1, 0}));
    gm->GetDevice()->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(0.785398f, 4.0f / 3.0f, 0.25f, 2000.0f));
    gm->ComputeFrustumPlanes();
}

struct PhaseTimes
{
    std::vector<double> cull, choose, stitch;
};

// Sorts a copy, so the caller's order is kept. With an even count it returns the upper of the two
// middle values, and with none it returns 0.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Flies over the terrain at a detail setting; false when a frame restitched a quad whose level
// and neighbours' levels had not changed.
bool Fly(qwTerrain& terrain, int detail, int frames, PhaseTimes& times)
{
    qwTerrainRender& r = *terrain.Drawing().GetRender();
    const bfbench::PairedRuns clock;
    const int quadsX = r.GetQuadsX(), quadsZ = r.GetQuadsZ();
    // Each ground quad's level as the frame begins, so it can be compared with the levels after
    // Stitch.
    std::vector<int> before(std::size_t(quadsX * quadsZ));
    for (int f = 0; f < frames; ++f) {
        // t runs from 0 to (frames - 1) / frames, so the eye moves from (100, 100) toward (900,
        // 800) while the heading turns from 0.6 to nearly 1.6.
        const float t = float(f) / float(frames);
        Look(100.0f + 800.0f * t, 100.0f + 700.0f * t, 0.6f + t);
        for (int k = 0; k < quadsX * quadsZ; ++k)
            before[std::size_t(k)] = r.GetGround(k % quadsX, k / quadsX)->GetLOD();
        double t0 = clock.Now();
        r.Cull(*bftest::NullGraphicsManager());
        double t1 = clock.Now();
        r.ChooseLevels(detail);
        double t2 = clock.Now();
        r.Stitch();
        double t3 = clock.Now();
        times.cull.push_back(t1 - t0);
        times.choose.push_back(t2 - t1);
        times.stitch.push_back(t3 - t2);
        // The quads allowed to be rebuilt: a changed level here or next door (both layers).
        int allowed = 0;
        // Counts 2 for each quad position, one for the ground and one for the overlay, whose
        // ground level or a four-way neighbour's changed. Neighbours off the grid count as
        // unchanged, and only the ground levels are compared.
        for (int qz = 0; qz < quadsZ; ++qz)
            for (int qx = 0; qx < quadsX; ++qx) {
                auto changed = [&](int x, int z) {
                    return x >= 0 && z >= 0 && x < quadsX && z < quadsZ &&
                           r.GetGround(x, z)->GetLOD() != before[std::size_t(z * quadsX + x)];
                };
                if (changed(qx, qz) || changed(qx - 1, qz) || changed(qx + 1, qz) || changed(qx, qz - 1) ||
                    changed(qx, qz + 1))
                    allowed += 2;
            }
        // Stops at the first frame that goes over the count, so the rest of that flight is not
        // flown and is missing from the medians.
        if (r.GetFrameStats().restitched > allowed) {
            std::printf("frame %d restitched %d quads where only %d levels changed\n", f, r.GetFrameStats().restitched,
                        allowed);
            return false;
        }
    }
    return true;
}

std::uint32_t DrawnTriangles(qwTerrain& terrain)
{
    qwGraphicsManager* gm = bftest::NullGraphicsManager();
    qwRenderContext ctx;
    ctx.device = gm->GetDevice();
    ctx.manager = gm;
    // The triangle count is a running total across draws, so the difference isolates this one
    // draw.
    const std::uint32_t before = qwGraphicsManager::GetTrianglesDrawn();
    terrain.Drawing().GetRender()->Draw(ctx, *gm);
    return qwGraphicsManager::GetTrianglesDrawn() - before;
}

// Bytes held per part: masters, quad vertex copies, quad index lists, samples and initial samples.
struct Memory
{
    double masters = 0, quadVertices = 0, quadIndices = 0, heights = 0;
    double Total() const { return masters + quadVertices + quadIndices + heights; }
};

Memory MemoryOf(qwTerrain& terrain)
{
    // Fills the initial heights first so they are counted in the total.
    terrain.Heights().MakeInitialHeights();
    Memory m;
    const double samples = double(terrain.Grid().columns) * terrain.Grid().rows;
    for (int layer : {qwTerrain::kGround, qwTerrain::kOverlay})
        m.masters += samples * terrain.Vertices().GetLayout(layer).stride;
    // Two bytes per entry in both the current and the initial height lists.
    m.heights = double(terrain.Heights().GetHeights().size() + terrain.Heights().GetInitialHeights().size()) * 2;
    qwTerrainRender& r = *terrain.Drawing().GetRender();
    for (int qz = 0; qz < r.GetQuadsZ(); ++qz)
        for (int qx = 0; qx < r.GetQuadsX(); ++qx)
            for (qwTerrainQuad* q : {r.GetGround(qx, qz), r.GetOverlay(qx, qz)}) {
                // Each quad keeps RowLength x (cell rows + 1) vertices of its own format, counted
                // for both layers.
                m.quadVertices +=
                    double(q->RowLength() * (q->GetCellRows() + 1)) * qwMesh::VertexSize(q->GetVertexFormat());
                for (const auto& subset : q->Subsets())
                    m.quadIndices += double(subset->GetIndexCount()) * 2;
            }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // Registers one run per side, named "terrain_build/<side>/repeats:<kRepetitions>", the form
    // the name lambda below rebuilds.
    for (int side : kSides)
        benchmark::RegisterBenchmark("terrain_build", BM_Build)
            ->Arg(side)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(kRepetitions);
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto name = [](int side) {
        return "terrain_build/" + std::to_string(side) + "/repeats:" + std::to_string(kRepetitions);
    };
    for (int n = 1; n < 4; ++n) {
        const std::string label =
            "build time " + std::to_string(kSides[n]) + " / " + std::to_string(kSides[n - 1]) + " samples a side";
        // A ratio is printed only when it is positive. For 1025 over 513, the samples grow 1050625
        // / 263169, about 3.99 times.
        if (const double ratio = reporter.RatioOrNotRun(label.c_str(), name(kSides[n]), name(kSides[n - 1])); ratio > 0)
            std::printf("build time %d / %d samples a side: %.2f (the sample count grows %.2f times)\n", kSides[n],
                        kSides[n - 1], ratio, double(kSides[n]) * kSides[n] / (double(kSides[n - 1]) * kSides[n - 1]));
    }

    Environment();
    TerrainHolder big(1025);
    qwTerrain& terrain = *big.terrain;
    int status = 0;
    // All three flights use the same terrain one after another, so each starts from the levels the
    // previous one left.
    for (int detail : {0, 1, 2}) {
        PhaseTimes times;
        if (!Fly(terrain, detail, 120, times))
            status = 1;
        std::printf("frame over 1025 x 1025 at detail %d: culling %.1f us, level choice %.1f us, restitching %.1f us "
                    "(medians of 120 frames)\n",
                    detail, Median(times.cull) * 1e6, Median(times.choose) * 1e6, Median(times.stitch) * 1e6);
    }
    // Triangles of a driver's view at each detail against every visible quad at full detail.
    Look(300, 300, 0.8f, 35.0f);
    qwTerrainRender& r = *terrain.Drawing().GetRender();
    r.Cull(*bftest::NullGraphicsManager());
    // Forcing every ground quad before choosing levels gives the full-detail baseline the later
    // counts are compared against.
    for (int qz = 0; qz < r.GetQuadsZ(); ++qz)
        for (int qx = 0; qx < r.GetQuadsX(); ++qx)
            r.GetGround(qx, qz)->SetForced(true);
    r.ChooseLevels(1);
    r.Stitch();
    const double full = DrawnTriangles(terrain);
    // The force is cleared before the detail runs so that their levels come from ChooseLevels
    // alone.
    for (int qz = 0; qz < r.GetQuadsZ(); ++qz)
        for (int qx = 0; qx < r.GetQuadsX(); ++qx)
            r.GetGround(qx, qz)->SetForced(false);
    for (int detail : {0, 1, 2}) {
        r.ChooseLevels(detail);
        r.Stitch();
        const double drawn = DrawnTriangles(terrain);
        // The ratio is 0 when the baseline drew nothing, which avoids dividing by zero.
        std::printf("triangles at detail %d: %.0f of %.0f at full detail, ratio %.3f\n", detail, drawn, full,
                    full > 0 ? drawn / full : 0.0);
    }
    const Memory m = MemoryOf(terrain);
    const double samples = 1025.0 * 1025.0;
    // The 2049 estimate scales the total by the sample ratio 2049² / 1025², about 4.0.
    std::printf("memory per sample: masters %.1f, quad vertices %.1f, quad index lists %.1f, heights %.1f: %.1f bytes "
                "(%.0f MB for 1025 x 1025; 2049 x 2049 holds 4.0 times the samples: about %.0f MB); the OpenGL "
                "device's copy comes on top\n",
                m.masters / samples, m.quadVertices / samples, m.quadIndices / samples, m.heights / samples,
                m.Total() / samples, m.Total() / 1e6, m.Total() * 2049.0 * 2049.0 / samples / 1e6);
    if (status != 0)
        std::printf("FAILED: restitching reached quads whose levels had not changed\n");
    // A restitching failure returns 1 and takes precedence over the paired-runs status.
    return status != 0 ? status : bfbench::ExitStatus();
}

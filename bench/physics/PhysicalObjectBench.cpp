// Building and destroying a physical object of 30 bodies and 12 joints from a model already in the
// graphics manager's registry, against one world step of the 500-box scene. Reports the build's
// time over the step's, and the resident memory after the builds over before them.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/mesh/MeshManager.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/render/NullGraphics.h"
#include "tools/content/ModelBuilder.h"

namespace {

constexpr int kBuilds = 1000;
std::string g_modelPath;

// Resident pages of the process, in bytes.
double ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

// A row of 30 boxes from a fixed first one; links 1 to 12 are hinged to the link before, the rest
// fall free.
bool WriteModel(const std::string& path)
{
    content::ModelBuilder m;
    QM_HavokConstraintSolver& solver = m.AddSolver("Chain");
    for (int i = 0; i < 30; ++i) {
        const std::string name = "Link" + std::to_string(i);
        m.AddBox(name, {0.8f, 0.3f, 0.3f});
        m.AddBody(name, i == 0 ? 0.0f : 5.0f, {float(i), 10, 0});
        if (i > 0 && i <= 12) {
            const std::string previous = "Link" + std::to_string(i - 1);
            m.AddHinge(solver, name + "Hinge", previous, name, {float(i) - 0.5f, 10, 0}, {0, 0, 1});
        }
    }
    return m.Save(path);
}

void BM_WorldStep(benchmark::State& state)
{
    Physics physics;
    auto bodies = physics_test::BuildBoxScene(physics, 500);
    for (int i = 0; i < 10; ++i)
        physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps());
    for (auto _ : state)
        physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps());
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMillisecond)->Iterations(60)->Repetitions(3);

void BM_BuildAndDestroy(benchmark::State& state)
{
    Physics physics;
    // The first build fills the registry and the mesh cache.
    {
        PhysicalObject warm(g_modelPath);
    }
    const double before = ResidentBytes();
    int bodies = 0;
    for (auto _ : state) {
        PhysicalObject object(g_modelPath);
        bodies = object.GetBodyCount();
        benchmark::DoNotOptimize(bodies);
    }
    state.counters["bodies"] = bodies;
    state.counters["resident_after_over_before"] = ResidentBytes() / before;
}
BENCHMARK(BM_BuildAndDestroy)->Unit(benchmark::kMillisecond)->Iterations(kBuilds)->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    qwGraphicsManager* graphics = bftest::NullGraphicsManager();
    if (gfx::TestControl* control = graphics->GetDevice()->GetTestControl())
        control->Log().SetEnabled(false); // the call log would be most of what is measured
    MeshManager meshes;
    const auto folder = std::filesystem::temp_directory_path() / ("bf_physical_object_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    g_modelPath = (folder / "Chain.qmf").string();
    if (!WriteModel(g_modelPath)) {
        std::fprintf(stderr, "cannot write the model\n");
        return 1;
    }
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("build and destroy / one step of 500 boxes", "BM_BuildAndDestroy/iterations:1000/repeats:3",
                        "BM_WorldStep/iterations:60/repeats:3", 1.0);
    meshes.Clear();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

// The vehicles' own frame: ten sedan-like test vehicles driving circles on a plane, each with its
// engine sound and exhaust. One iteration of BM_VehicleUpdate is the ten vehicles' Update after a
// world step (the step itself untimed); one iteration of BM_WorldStep is one world step of the same
// scene. Both are timed by hand around exactly that work. Reports the update's time over the
// step's; the aim is 0.2 or less.
//
// BM_KindUpdate/<kind> is one machine of the generated demo content driving a circle: one iteration
// is its Update and the Update of the level objects it made (a crane's cable) after an untimed world
// step. Reports each crane's, the dump truck's and the excavator's over the sedan's; the aim is 2.0 or
// less.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/audio/AudioWriter.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "vehicles/qwVehicleFactory.h"

namespace {

constexpr int kVehicles = 10;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kW = 17, kA = 30;

// Smoke is counted, never kept, as the particle system would take it.
class CountingServices : public bftest::RecordingWorldServices
{
public:
    void SpawnSmoke(int count, const qwVector3&, const qwVector3&, const qwVector3&, const qwVector3&) override
    {
        puffs += count;
    }
    long puffs = 0;
};

struct Scene
{
    Scene()
    {
        bftest::NullGraphicsManager();
        stage = std::make_unique<bftest::VehicleStage>(dir.Path(), services);
        terrain = std::make_unique<bftest::TerrainFixture>();
        services.terrain = terrain.get();

        bftest::TestKindConfig config;
        config.model = "Vehicles/Sedan.qmf";
        bftest::WriteVehicleModel(config.model);
        if (stage->audio) {
            bftest::ToneSpec tone;
            tone.seconds = 0.5;
            bftest::WriteTone(dir.Path() / "engine.wav", tone);
            config.engineSound = (dir.Path() / "engine.wav").string();
        }
        bftest::RegisterTestKind("BenchSedan", config);
        for (int i = 0; i < kVehicles; ++i) {
            vehicles.push_back(bftest::SpawnVehicle("BenchSedan", float(i % 5) * 25.0f - 50.0f, float(i / 5) * 25.0f,
                                                    0.0f, terrain.get()));
            vehicles.back()->OnKey(kW, true);
            vehicles.back()->OnKey(kA, true);
        }
        // Up to speed, on a steady circle.
        for (int f = 0; f < 90; ++f)
            Frame();
    }
    ~Scene()
    {
        vehicles.clear();
        terrain.reset();
        stage.reset();
    }
    void Step() { stage->physics->StepOnce(kFrame, stage->physics->GetSubsteps()); }
    void Update()
    {
        for (auto& v : vehicles)
            v->Update(kFrame);
    }
    void Frame()
    {
        Step();
        Update();
    }

    bftest::TempDir dir;
    CountingServices services;
    std::unique_ptr<bftest::VehicleStage> stage;
    std::unique_ptr<bftest::TerrainFixture> terrain;
    std::vector<qwRefPtr<qwVehicle>> vehicles;
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_VehicleUpdate(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.Step();
        const auto t0 = std::chrono::steady_clock::now();
        scene.Update();
        state.SetIterationTime(Seconds(t0, std::chrono::steady_clock::now()));
    }
    if (scene.services.puffs == 0)
        state.SkipWithError("no exhaust: the vehicles are not driving");
}

void BM_WorldStep(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        scene.Step();
        state.SetIterationTime(Seconds(t0, std::chrono::steady_clock::now()));
        scene.Update();
    }
}

// One kind of the generated content on the plane, driving a circle; what it handed to the level is
// updated after it, as the level does.
struct KindScene
{
    explicit KindScene(const char* kind)
    {
        // The game keeps no device call log; the null device's would time its own bookkeeping of
        // every buffer lock (the excavator's treads lock theirs each frame).
        bftest::NullGraphicsManager()->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        ok = bftest::RunTool("BF_VEHICLE_CONTENT", {dir.Str()}).status == 0;
        stage = std::make_unique<bftest::VehicleStage>(dir.Path(), services);
        terrain = std::make_unique<bftest::TerrainFixture>();
        services.terrain = terrain.get();
        RegisterVehicleKinds();
        vehicle = bftest::SpawnVehicle(kind, 0.0f, 0.0f, 0.0f, terrain.get());
        if (!vehicle || !vehicle->GetKitVehicle()) {
            ok = false;
            return;
        }
        vehicle->OnKey(kW, true);
        vehicle->OnKey(kA, true);
        for (int f = 0; f < 90; ++f) {
            Step();
            Update();
        }
    }
    ~KindScene()
    {
        services.ReleaseObjects();
        vehicle.Reset();
        terrain.reset();
        stage.reset();
    }
    void Step() { stage->physics->StepOnce(kFrame, stage->physics->GetSubsteps()); }
    void Update()
    {
        vehicle->Update(kFrame);
        for (auto& object : services.objects)
            object->Update(kFrame);
    }

    bftest::TempDir dir;
    CountingServices services;
    std::unique_ptr<bftest::VehicleStage> stage;
    std::unique_ptr<bftest::TerrainFixture> terrain;
    qwRefPtr<qwVehicle> vehicle;
    bool ok = false;
};

void BM_KindUpdate(benchmark::State& state, const char* kind)
{
    KindScene scene(kind);
    if (!scene.ok) {
        state.SkipWithError("the generated content did not make the kind");
        return;
    }
    for (auto _ : state) {
        scene.Step();
        const auto t0 = std::chrono::steady_clock::now();
        scene.Update();
        state.SetIterationTime(Seconds(t0, std::chrono::steady_clock::now()));
    }
}

const char* const kKinds[] = {"Sedan", "CraneWreckingBall", "Cow", "CraneHook", "DumpTruck", "Excavator"};

BENCHMARK(BM_VehicleUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);
BENCHMARK(BM_WorldStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Sound runs on OpenAL's null backend unless the caller chose one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BF_VEHICLE_CONTENT", BF_VEHICLE_CONTENT_TOOL, 0);
    for (const char* kind : kKinds)
        benchmark::RegisterBenchmark((std::string("BM_KindUpdate/") + kind).c_str(), BM_KindUpdate, kind)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(600)
            ->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ten vehicles' Update per frame / one world step of the same scene",
                        "BM_VehicleUpdate/iterations:600/repeats:5/manual_time",
                        "BM_WorldStep/iterations:600/repeats:5/manual_time", 0.2);
    for (const char* kind : {kKinds[1], kKinds[2], kKinds[3], kKinds[4], kKinds[5]})
        reporter.PrintRatio((std::string(kind) + "'s Update with what it made / the sedan's").c_str(),
                            std::string("BM_KindUpdate/") + kind + "/iterations:600/repeats:5/manual_time",
                            "BM_KindUpdate/Sedan/iterations:600/repeats:5/manual_time", 2.0);
    benchmark::Shutdown();
    return 0;
}

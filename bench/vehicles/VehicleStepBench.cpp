// Ten rig vehicles driving in circles on a flat 257 x 257 height field for 10 s, against the same ten
// chassis boxes resting on it with no vehicle; and the 500-box scene for scale. Ten tracked machines
// turning on the spot are timed the same way, reported per vehicle against the wheeled ones. Reports the
// vehicles' time over the boxes', the extra cost of one vehicle per world step as a fraction of one
// world step of the box scene, both as the difference of the two scenes and as the vehicles'
// actions timed alone.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "physics/Physics.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/vehicles/VehicleRig.h"

namespace {

// Ten of each kind per scene, and the per-vehicle divisor in main's per-step costs.
constexpr int kVehicles = 10;
// The world steps in each timed run, and the per-step divisor in main, so changing it keeps the
// printed per-step costs consistent.
constexpr int kFrames = 300;

// Lays the ten out in two rows of five, 20 apart. For example, i = 7 gives column 2 and row 1, so
// x = 0 and z = 10, at height 1.2.
qwVector3 Place(int i)
{
    return {float(i % 5) * 20.0f - 40.0f, 1.2f, float(i / 5) * 20.0f - 10.0f};
}

// Chooses what Scene builds on the field: resting boxes, wheeled rigs or tracked rigs, always ten
// of them.
enum class Kind
{
    Boxes,
    Wheeled,
    Tracked,
};

struct Scene
{
    explicit Scene(Kind kind)
    {
        const bool vehicles = kind != Kind::Boxes;
        const bool tracked = kind == Kind::Tracked;
        // Reset before each world is built, so each repetition starts stepping from the same
        // accumulator value.
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        // The 257-sample field spans 256 units; samples is a member so the heights live as long as
        // the scene.
        field = vehicle_test::MakeFlatField(*physics, 257, 256.0f, samples);
        for (int i = 0; i < kVehicles; ++i) {
            if (vehicles) {
                if (tracked) {
                    // Tracked rigs start 0.3 higher and use the tracked size and mass; a fixed
                    // angular input of 100 keeps them turning on the spot.
                    rigs.push_back(std::make_unique<vehicle_test::Rig>(*physics, Place(i) + qwVector3(0, 0.3f, 0), 0.0f,
                                                                       vehicle_test::kTrackedSize,
                                                                       vehicle_test::kTrackedMass));
                    rigs.back()->Solver().AddBody(*field);
                    kits.push_back(
                        vehicle_test::BuildKitVehicle(*physics, vehicle_test::TrackedValues(), *rigs.back(), 0, 1));
                    kits.back()->angular->SetInput(100.0f);
                } else {
                    // Wheeled rigs hold a constant acceleration and steering input for the whole
                    // run, so each drives a steady circle.
                    rigs.push_back(std::make_unique<vehicle_test::Rig>(*physics, Place(i)));
                    rigs.back()->Solver().AddBody(*field);
                    kits.push_back(
                        vehicle_test::BuildKitVehicle(*physics, vehicle_test::DefaultValues(), *rigs.back()));
                    kits.back()->input->acceleration = -0.5f;
                    kits.back()->input->steering = 0.6f;
                }
            } else {
                // Each box takes a chassis's place 0.7 below Place(i), at height 0.5, with the
                // rigs' heading-0 rotation, so it rests on the field instead of driving.
                boxes.push_back(physics_test::MakeBody(physics_test::BoxGeometry({4.0f, 2.0f, 1.0f}), 1500.0f));
                physics->AddRigidBody(boxes.back().get(), Place(i) - qwVector3(0.0f, 0.7f, 0.0f),
                                      vehicle_test::RigRotation(0.0f));
            }
        }
    }
    // Teardown order: the vehicles go before the rigs they were built on, and rigs and boxes go
    // before the world they were added to.
    ~Scene()
    {
        kits.clear();
        rigs.clear();
        boxes.clear();
        physics.reset();
    }
    // 300 world steps of two substeps each; this is the only work BM_Vehicles and BM_RestingBoxes
    // time.
    void Run()
    {
        for (int f = 0; f < kFrames; ++f)
            physics->StepOnce(vehicle_test::kFrame, 2);
    }

    std::unique_ptr<Physics> physics;
    std::vector<uint16_t> samples;
    std::unique_ptr<kit::RigidBody> field;
    std::vector<std::unique_ptr<vehicle_test::Rig>> rigs;
    std::vector<std::unique_ptr<vehicle_test::KitVehicle>> kits;
    std::vector<std::unique_ptr<kit::RigidBody>> boxes;
};

void RunVehicles(benchmark::State& state, Kind kind)
{
    for (auto _ : state) {
        // Building the scene is untimed, and so is clearing the vehicles after the run, so only
        // Run's steps reach the clock.
        state.PauseTiming();
        Scene scene(kind);
        state.ResumeTiming();
        scene.Run();
        state.PauseTiming();
        scene.kits.clear();
        state.ResumeTiming();
    }
}

void BM_Vehicles(benchmark::State& state)
{
    RunVehicles(state, Kind::Wheeled);
}

void BM_TrackedVehicles(benchmark::State& state)
{
    RunVehicles(state, Kind::Tracked);
}

// The vehicles' own work alone: after a second of driving, every vehicle's substep run 600 times
// (the substeps of 300 world steps) with the world held still.
void RunVehicleActions(benchmark::State& state, Kind kind)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene(kind);
        for (int f = 0; f < 30; ++f)
            scene.physics->StepOnce(vehicle_test::kFrame, 2);
        state.ResumeTiming();
        // 600 substeps for each of ten vehicles makes 6000 Apply calls per repetition, each given
        // half a frame, as two substeps of StepOnce would give them.
        for (int f = 0; f < kFrames * 2; ++f)
            for (auto& k : scene.kits)
                k->vehicle->Apply(vehicle_test::kFrame / 2.0f, 0.0f);
        state.PauseTiming();
        scene.kits.clear();
        state.ResumeTiming();
    }
}

void BM_VehicleActions(benchmark::State& state)
{
    RunVehicleActions(state, Kind::Wheeled);
}

void BM_TrackedVehicleActions(benchmark::State& state)
{
    RunVehicleActions(state, Kind::Tracked);
}

void BM_RestingBoxes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene(Kind::Boxes);
        state.ResumeTiming();
        scene.Run();
        state.PauseTiming();
        // The box world is torn down with the clock paused, just as the vehicles are in
        // RunVehicles.
        scene.physics.reset();
        state.ResumeTiming();
    }
}

void BM_BoxScene(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Physics::SetAccumulatorForTest(0.0f);
        auto physics = std::make_unique<Physics>();
        // BuildBoxScene fills the world with the 500 boxes; their bodies are cleared before the
        // world is reset, as in Scene's destructor.
        auto bodies = physics_test::BuildBoxScene(*physics);
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            physics->StepOnce(vehicle_test::kFrame, 2);
        state.PauseTiming();
        bodies.clear();
        physics.reset();
        state.ResumeTiming();
    }
}

// Every case runs five repetitions of one iteration, so the reporter keeps the best of five; the
// names main looks up follow from these settings.
BENCHMARK(BM_Vehicles)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_VehicleActions)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_TrackedVehicles)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_TrackedVehicleActions)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_RestingBoxes)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_BoxScene)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names are built from the function name plus Iterations(1) and Repetitions(5); a case
    // that was filtered out or renamed reads as not run.
    const std::string vehicles = "BM_Vehicles/iterations:1/repeats:5";
    const std::string boxes = "BM_RestingBoxes/iterations:1/repeats:5";
    if (const double ratio = reporter.RatioOrNotRun("ten driving vehicles over ten resting boxes", vehicles, boxes);
        ratio > 0)
        std::printf("ten driving vehicles over ten resting boxes: %.3f\n", ratio);
    const auto& t = reporter.times;
    const auto v = t.find(vehicles), b = t.find(boxes), s = t.find("BM_BoxScene/iterations:1/repeats:5");
    if (v != t.end() && b != t.end() && s != t.end() && s->second > 0) {
        // Take best times of 120 ms for the vehicles and 100 ms for the boxes: the extra cost per
        // vehicle per step is 20 / 3000 = 0.0067 ms. A 600 ms box scene gives 2 ms per step, so
        // the ratio is 0.0033, within 0.02. Every case is timed in milliseconds, so the ratios
        // carry no unit.
        const double perVehicleStep = (v->second - b->second) / (kVehicles * kFrames);
        const double boxStep = s->second / kFrames;
        std::printf("extra cost per vehicle per world step / one 500-box world step: %.4f (target <= 0.02)%s\n",
                    perVehicleStep / boxStep, perVehicleStep / boxStep <= 0.02 ? "" : "  MISSED");
        // Resting boxes touch the field and cost more than wheels on rays, which can make the
        // difference above negative; the vehicles' own actions measure their work directly.
        if (const auto a = t.find("BM_VehicleActions/iterations:1/repeats:5"); a != t.end()) {
            // The 600 substep calls are counted as 300 world steps, so this shares
            // perVehicleStep's divisor and the two lines compare directly.
            const double actionStep = a->second / (kVehicles * kFrames);
            std::printf("one vehicle's actions per world step / one 500-box world step: %.4f (target <= 0.02)%s\n",
                        actionStep / boxStep, actionStep / boxStep <= 0.02 ? "" : "  MISSED");
        } else {
            std::printf("one vehicle's actions per world step / one 500-box world step: not run\n");
            bfbench::NoteFailedComparison();
        }
    } else {
        std::printf("extra cost per vehicle per world step / one 500-box world step: not run\n");
        bfbench::NoteFailedComparison();
    }
    // The same measures for the tracked machines, per vehicle against the wheeled rig's.
    if (const double ratio = reporter.RatioOrNotRun("ten tracked machines over ten wheeled vehicles, whole world",
                                                    "BM_TrackedVehicles/iterations:1/repeats:5", vehicles);
        ratio > 0)
        std::printf("ten tracked machines over ten wheeled vehicles, whole world: %.3f\n", ratio);
    // Both sides have ten machines and the same 600 substeps, so the ratio of totals is already
    // the ratio per vehicle.
    if (const double ratio = reporter.RatioOrNotRun("one tracked machine's actions / one wheeled vehicle's",
                                                    "BM_TrackedVehicleActions/iterations:1/repeats:5",
                                                    "BM_VehicleActions/iterations:1/repeats:5");
        ratio > 0)
        std::printf("one tracked machine's actions / one wheeled vehicle's: %.3f (aim <= 1.2)%s\n", ratio,
                    ratio <= 1.2 ? "" : "  MISSED");
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

// The vehicles' own frame: ten sedan-like test vehicles driving circles on a plane, each with its
// engine sound and exhaust. One iteration of BM_VehicleUpdate is the ten vehicles' Update after a
// world step (the step itself untimed); one iteration of BM_WorldStep is one world step of the same
// scene. Both are timed by hand around exactly that work. Reports the update's time over the
// step's; the aim is 0.2 or less.
//
// Then every kind of the generated demo content (a second sedan among them) drives circles beside the
// generated sedan, four of each: its Update and what it made (a crane's cable) against the sedan's Update in the
// same frames, each side's four timed as one batch, as paired medians over nine repetitions; the aim is 2.0 or
// less. The bulldozer circles with its blade raised, and once more digging as a case of its own; the
// dirt it digs is counted, not kept. BF_KIND=<kind> pairs that kind alone; the two sides' updates
// stay out of line, so that a profiler can collect either side by itself.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/PairedRuns.h"
#include "bench/support/RatioReporter.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "physics/PhysicsBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/audio/AudioWriter.h"
#include "tests/support/render/NullGraphics.h"
#include "tests/support/vehicles/VehicleWorld.h"
#include "vehicles/cranes/CraneSpecialCow.h"
#include "vehicles/base/qwVehicleFactory.h"

namespace {

constexpr int kVehicles = 10;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kW = 17, kA = 30;

// The ground's heights asked as a jobsite's terrain answers them: 16-bit samples a metre apart,
// the cell found by division and the height read off the cell's two triangles, and the bound over
// a rectangle from the highest sample of each block of 32 cells it touches. Flat at the plane's
// height, over the square the vehicles drive in; outside it the default height.
class SampledGround
{
public:
    SampledGround() : samples_(std::size_t(kSide) * kSide, 0), blocks_(std::size_t(kBlocks) * kBlocks, 0) {}
    float Ceiling(float minX, float minZ, float maxX, float maxZ) const
    {
        if (!(minX <= maxX && minZ <= maxZ))
            return std::numeric_limits<float>::infinity();
        minX -= kOrigin, maxX -= kOrigin, minZ -= kOrigin, maxZ -= kOrigin;
        const auto block = [](float at) {
            return std::clamp(int(std::clamp(at / kCell, 0.0f, float(kSide))), 0, kSide - 2) / kBlockCells;
        };
        std::uint16_t highest = 0;
        for (int bj = block(minZ); bj <= block(maxZ); ++bj)
            for (int bi = block(minX); bi <= block(maxX); ++bi)
                highest = std::max(highest, blocks_[std::size_t(bj) * kBlocks + std::size_t(bi)]);
        // The default height outside the square is 0, never above a sample.
        return float(highest) * kMetresPerUnit;
    }
    float Height(float x, float z) const
    {
        x -= kOrigin;
        z -= kOrigin;
        if (!(x >= 0.0f && z >= 0.0f && x <= kSize && z <= kSize))
            return 0.0f;
        const int i = std::clamp(int(x / kCell), 0, kSide - 2), j = std::clamp(int(z / kCell), 0, kSide - 2);
        const float u = (x - float(i) * kCell) / kCell, v = (z - float(j) * kCell) / kCell;
        const float h00 = Metres(i, j), h10 = Metres(i + 1, j), h01 = Metres(i, j + 1), h11 = Metres(i + 1, j + 1);
        if (u + v < 1.0f)
            return h00 + u * (h10 - h00) + v * (h01 - h00);
        return h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
    }

private:
    static constexpr int kSide = 257;
    static constexpr float kCell = 1.0f, kSize = kCell * float(kSide - 1), kOrigin = -kSize / 2.0f;
    static constexpr float kMetresPerUnit = 10.0f / 32768.0f;
    static constexpr int kBlockCells = 32, kBlocks = (kSide - 2) / kBlockCells + 1;
    float Metres(int i, int j) const
    {
        return float(samples_[std::size_t(j) * kSide + std::size_t(i)]) * kMetresPerUnit;
    }
    std::vector<std::uint16_t> samples_, blocks_;
};

// Smoke and dirt are counted, never kept, at a constant cost a call: the recording test double's
// lists would grow with every frame a machine digs and bill their growth to the machine. The
// ground's heights come from samples, as on a jobsite.
class CountingServices : public bftest::RecordingWorldServices
{
public:
    void SpawnSmoke(int count, const qwVector3&, const qwVector3&, const qwVector3&, const qwVector3&) override
    {
        puffs += count;
    }
    float DigTerrain(qwVehicle&, const qwVector3&, float depth) override
    {
        ++digs;
        return depth * digFraction;
    }
    void QueueDirt(qwVehicle&, const qwVector3&) override { ++queuedDirt; }
    void SpawnFallingDirt(const std::string&, int, int count, const qwVector3&, const qwVector3&,
                          const qwVector3&) override
    {
        fallingDirt += count;
    }
    float TerrainHeight(qwVehicle&, float x, float z) override { return terrain ? ground.Height(x, z) : 0.0f; }
    float TerrainCeiling(qwVehicle&, float minX, float minZ, float maxX, float maxZ) override
    {
        return terrain ? ground.Ceiling(minX, minZ, maxX, maxZ) : 0.0f;
    }
    long puffs = 0;
    long digs = 0;
    long queuedDirt = 0;
    long fallingDirt = 0;
    SampledGround ground;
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

// Batches of one kind of the generated content on the plane beside as many sedans, all driving
// circles far apart; what the kinds handed to the level is updated after them, as the level does.
// Each side's updates of a frame are timed together, one clock reading around the whole batch, so
// the clock's own cost is small beside the work timed and nothing has to be taken off either side;
// the two sides are timed in the same frames, in alternating order, so the shared machine's load
// falls on both alike.
constexpr int kBatch = 4;

struct PairScene
{
    // holdKey: a key the kind's machines hold besides the throttle and the steering (0 for none).
    PairScene(const char* kind, int holdKey)
    {
        if (qwGraphicsManager* graphics = bftest::NullGraphicsManager())
            // The null device's record of every buffer lock is the test double's, not the game's.
            graphics->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        ok = bftest::RunTool("BF_VEHICLE_CONTENT", {dir.Str()}).status == 0;
        stage = std::make_unique<bftest::VehicleStage>(dir.Path(), services);
        terrain = std::make_unique<bftest::TerrainFixture>();
        services.terrain = terrain.get();
        RegisterVehicleKinds();
        for (int i = 0; i < kBatch; ++i) {
            sedans.push_back(bftest::SpawnVehicle("Sedan", -60.0f, 60.0f * float(i), 0.0f, terrain.get()));
            vehicles.push_back(bftest::SpawnVehicle(kind, 60.0f, 60.0f * float(i), 0.0f, terrain.get()));
            for (qwVehicle* v : {sedans.back().Get(), vehicles.back().Get()}) {
                if (!v || !v->GetKitVehicle()) {
                    ok = false;
                    return;
                }
                v->OnKey(kW, true);
                v->OnKey(kA, true);
            }
            if (holdKey != 0)
                vehicles.back()->OnKey(holdKey, true);
        }
        for (int f = 0; f < 90; ++f) {
            Step();
            UpdateSedans();
            UpdateKinds();
        }
    }
    ~PairScene()
    {
        services.ReleaseObjects();
        vehicles.clear();
        sedans.clear();
        terrain.reset();
        stage.reset();
    }
    void Step() { stage->physics->StepOnce(kFrame, stage->physics->GetSubsteps()); }
    __attribute__((noinline)) void UpdateSedans()
    {
        for (auto& sedan : sedans)
            sedan->Update(kFrame);
    }
    __attribute__((noinline)) void UpdateKinds()
    {
        for (auto& vehicle : vehicles)
            vehicle->Update(kFrame);
        for (auto& object : services.objects)
            object->Update(kFrame);
    }

    bftest::TempDir dir;
    CountingServices services;
    std::unique_ptr<bftest::VehicleStage> stage;
    std::unique_ptr<bftest::TerrainFixture> terrain;
    std::vector<qwRefPtr<qwVehicle>> sedans, vehicles;
    bool ok = false;
};

constexpr int kPairFrames = 300, kPairRepetitions = 9;

// How far a vehicle went, frame by frame, counting a turn on the spot as a metre per radian: a
// tracked machine steering with the throttle held spins where it stands.
struct Travel
{
    explicit Travel(const qwVehicle& v) : vehicle(v), last(Pose()) {}
    kit::Transform Pose() const
    {
        const PhysicsBody* body = vehicle.GetFirstBody();
        return body ? body->GetTransform() : kit::Transform{};
    }
    void Frame()
    {
        const kit::Transform now = Pose();
        const qwQuaternion& a = last.rotation;
        const qwQuaternion& b = now.rotation;
        const double cosHalf =
            std::min(1.0, std::fabs(double(a.w * b.w + a.v.x * b.v.x + a.v.y * b.v.y + a.v.z * b.v.z)));
        metres += (now.position - last.position).Length() + 2.0 * std::acos(cosHalf);
        last = now;
    }
    const qwVehicle& vehicle;
    kit::Transform last;
    double metres = 0;
};

// One pairing: the kind, the key its machines hold, and whether they dig into the ground while
// they circle (a bulldozer with its blade down does; with it raised it only drives).
struct PairCase
{
    const char* kind;
    const char* label;
    int holdKey = 0;
    bool digs = false;
};

// Each repetition: kPairFrames frames, the world step untimed, each side's batch of updates timed
// in turn. Every vehicle of both sides must be driving, and the kind digging exactly when its case
// says so, for a ratio to be printed.
void PairKind(const PairCase& pair)
{
    const char* kind = pair.kind;
    // Real time: the thread's processor clock is a system call, slower than a sedan's update.
    bfbench::PairedRuns runs(bfbench::PairedRuns::Clock::Real);
    PairScene scene(kind, pair.holdKey);
    const std::string label = std::string(pair.label) + "'s Update with what it made / the sedan's";
    if (!scene.ok) {
        std::printf("%s: not run (the generated content did not make it)\n", label.c_str());
        bfbench::NoteFailedComparison();
        return;
    }
    const bool novelty = std::string(kind) == "Cow";
    for (int r = 0; r < kPairRepetitions; ++r) {
        std::vector<Travel> travels;
        for (int i = 0; i < kBatch; ++i) {
            travels.emplace_back(*scene.sedans[std::size_t(i)]);
            travels.emplace_back(*scene.vehicles[std::size_t(i)]);
        }
        double tSedans = 0, tKinds = 0;
        const long digsBefore = scene.services.digs;
        for (int i = 0; i < kPairFrames; ++i) {
            scene.Step();
            // The novelty sound starts on a random timer every 7 to 10 s, loading its file; held
            // back here so that every timed frame is an ordinary one (its start is timed below).
            if (novelty)
                CraneSpecialCow::SetSoundTimer(0.0f);
            for (int side = 0; side < 2; ++side) {
                const bool kindFirst = (i + side) % 2 == 0;
                const double t0 = runs.Now();
                if (kindFirst)
                    scene.UpdateKinds();
                else
                    scene.UpdateSedans();
                (kindFirst ? tKinds : tSedans) += runs.Now() - t0;
            }
            for (Travel& travel : travels)
                travel.Frame();
        }
        const bool driving =
            std::all_of(travels.begin(), travels.end(), [](const Travel& t) { return t.metres > 1.0; });
        const bool dug = scene.services.digs > digsBefore;
        runs.Record(tKinds / (kPairFrames * kBatch), tSedans / (kPairFrames * kBatch), driving && dug == pair.digs);
    }
    runs.SetCheck(pair.digs ? "every vehicle of both batches drove more than 1 m and the kind dug in every repetition "
                              "(a relative cost of two vehicles' updates, not equal work)"
                            : "every vehicle of both batches drove more than 1 m and none dug in every repetition "
                              "(a relative cost of two vehicles' updates, not equal work)");
    runs.Print(label.c_str(), 2.0, bfbench::PairedRuns::Unit::Micro);
    if (novelty) {
        // The frames on which a novelty sound starts, next to an ordinary frame's update above.
        constexpr int kStarts = 12;
        double t = 0;
        for (int i = 0; i < kStarts; ++i) {
            scene.Step();
            CraneSpecialCow::SetSoundTimer(CraneSpecialCow::kSoundInterval);
            const double t0 = runs.Now();
            scene.UpdateKinds();
            t += runs.Now() - t0;
        }
        std::printf("Cow's Update on a frame that starts a novelty sound: %.2f us (mean of %d, %d cows a frame)\n",
                    t / kStarts * 1e6, kStarts, kBatch);
    }
}

// The bulldozer's "Raise Scoop" key: held, its blade clears the ground.
constexpr int kRaiseBlade = 78;

// All ten kinds of the generated content; a second sedan against the first shows what the pairing
// itself reads. The bulldozer drives with its blade raised, and digging is a case of its own.
const PairCase kPairs[] = {
    {"CraneWreckingBall", "CraneWreckingBall"},
    {"Cow", "Cow"},
    {"CraneHook", "CraneHook"},
    {"DumpTruck", "DumpTruck"},
    {"FlatbedTruck", "FlatbedTruck"},
    {"FrontEndLoaderScoop", "FrontEndLoaderScoop"},
    {"Excavator", "Excavator"},
    {"FrontEndLoaderFork", "FrontEndLoaderFork"},
    {"Bulldozer", "Bulldozer", kRaiseBlade, false},
    {"Bulldozer", "Bulldozer digging", 0, true},
    {"Sedan", "Sedan"},
};

BENCHMARK(BM_VehicleUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);
BENCHMARK(BM_WorldStep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    // Sound runs on OpenAL's null backend unless the caller chose one.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BF_VEHICLE_CONTENT", BF_VEHICLE_CONTENT_TOOL, 0);
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("ten vehicles' Update per frame / one world step of the same scene",
                        "BM_VehicleUpdate/iterations:600/repeats:5/manual_time",
                        "BM_WorldStep/iterations:600/repeats:5/manual_time", 0.2);
    for (const PairCase& pair : kPairs)
        if (const char* only = std::getenv("BF_KIND"); !only || std::string(only) == pair.kind)
            PairKind(pair);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

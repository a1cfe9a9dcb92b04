// The 500-box scene stepped 300 frames through the physics world, against the same scene built
// directly on the physics library with the same shapes, masses, materials, solver settings,
// substeps and drag law; and the world's scene again with every box's collision events wanted (an
// empty callback each), and with 50 fixed phantom zones over it (a watcher each). A ratio is
// printed only when both runs ended in the same poses; otherwise both pose hashes are.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include "bench/support/HeapInUse.h"
#include "bench/support/RatioReporter.h"
#include "physics/CollisionHandler.h"
#include "physics/PhantomHandler.h"
#include "physics/Physics.h"
#include "platform/physics/Tuning.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kFrames = 300;
constexpr float kStep = 1.0f / 30.0f;
constexpr int kSubsteps = 2;

// The same scene straight on the library.
struct RawScene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btStaticPlaneShape plane{btVector3(0, 1, 0), 0};
    std::unique_ptr<btConvexHullShape> hull;
    std::unique_ptr<btRigidBody> ground;
    std::vector<std::unique_ptr<btRigidBody>> bodies;

    static void Drag(btDynamicsWorld* world, btScalar)
    {
        auto* scene = static_cast<RawScene*>(world->getWorldUserInfo());
        for (auto& b : scene->bodies) {
            if (b->isStaticOrKinematicObject())
                continue;
            b->applyCentralForce(b->getLinearVelocity() * -kit::tuning::kDragLinear);
            b->applyTorque(b->getAngularVelocity() * -kit::tuning::kDragAngular);
        }
    }

    RawScene()
    {
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_numIterations = kit::tuning::kSolverIterations;
        info.m_erp = kit::tuning::kErp;
        info.m_erp2 = kit::tuning::kSplitImpulseErp;
        info.m_globalCfm = kit::tuning::kCfm;
        info.m_splitImpulse = 1;
        info.m_splitImpulsePenetrationThreshold = kit::tuning::kSplitImpulsePenetrationThreshold;
        info.m_linearSlop = kit::tuning::kLinearSlop;
        info.m_solverMode = SOLVER_USE_WARMSTARTING | SOLVER_SIMD;
        world.setInternalTickCallback(&Drag, this, true);
        world.setGravity(btVector3(0, -9.8f, 0));

        // A unit cube shrunk by the margin, as the world builds its hulls.
        const float c[8][3] = {{-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}, {.5f, .5f, -.5f}, {-.5f, .5f, -.5f},
                               {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {.5f, .5f, .5f},  {-.5f, .5f, .5f}};
        btConvexHullComputer computer;
        const btScalar shrunk = computer.compute(&c[0][0], 3 * sizeof(float), 8, kit::tuning::kConvexMargin, 0.25f);
        hull = std::make_unique<btConvexHullShape>();
        for (int i = 0; i < computer.vertices.size(); ++i)
            hull->addPoint(computer.vertices[i], false);
        hull->recalcLocalAabb();
        hull->setMargin(shrunk);

        btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &plane);
        // The world's bodies, its plane included, share one default material.
        groundInfo.m_friction = 0.5f;
        groundInfo.m_restitution = 0.2f;
        ground = std::make_unique<btRigidBody>(groundInfo);
        world.addRigidBody(ground.get());
        btVector3 inertia;
        hull->calculateLocalInertia(10.0f, inertia);
        for (int i = 0; i < kBoxes; ++i) {
            btRigidBody::btRigidBodyConstructionInfo bi(10.0f, nullptr, hull.get(), inertia);
            bi.m_friction = 0.5f;
            bi.m_restitution = 0.2f;
            bi.m_linearSleepingThreshold = kit::tuning::kDefaultLinearRate;
            bi.m_angularSleepingThreshold = kit::tuning::kDefaultAngularRate;
            const qwVector3 p = physics_test::BoxScenePosition(i, kBoxes);
            bi.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
            bodies.push_back(std::make_unique<btRigidBody>(bi));
            bodies.back()->setContactProcessingThreshold(kit::tuning::kDetectorTolerance);
            world.addRigidBody(bodies.back().get());
        }
    }

    ~RawScene()
    {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeRigidBody(ground.get());
    }

    void Frame()
    {
        for (int s = 0; s < kSubsteps; ++s)
            world.stepSimulation(kStep / kSubsteps, 0, kStep / kSubsteps);
    }

    uint64_t Hash() const
    {
        uint64_t h = 1469598103934665603ull;
        for (const auto& b : bodies) {
            const btTransform& t = b->getWorldTransform();
            const btQuaternion q = t.getRotation();
            for (float f : {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), q.w(), q.x(), q.y(), q.z()}) {
                uint32_t bits;
                std::memcpy(&bits, &f, 4);
                for (int i = 0; i < 4; ++i) {
                    h ^= (bits >> (8 * i)) & 0xFF;
                    h *= 1099511628211ull;
                }
            }
        }
        return h;
    }
};

// The stepping thread's processor time: the machine is shared, and the world steps on one thread.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

enum class Variant
{
    Library,
    Plain,
    CollisionEvents,
    Zones,
};

constexpr int kZones = 50;

struct Run
{
    double seconds;
    double bytesPerBody;
    uint64_t hash;
};

Run RunWorld(Variant variant)
{
    const size_t heap = bfbench::HeapInUse();
    Physics physics;
    auto bodies = physics_test::BuildBoxScene(physics, kBoxes);
    if (variant == Variant::CollisionEvents) {
        for (const auto& body : bodies)
            physics.GetCollisionHandler()->AddCallback(
                body->GetPrimitives()[0].get(), [](CollisionEvent, int32_t) {}, 0);
    } else if (variant == Variant::Zones) {
        for (int z = 0; z < kZones; ++z) {
            kit::RigidBody* zone = physics.CreateBox(3.0f, 3.0f, 3.0f);
            zone->SetPosition({float(z % 10) * 2.5f - 12.0f, 1.5f, float(z / 10) * 5.0f - 11.0f});
            zone->SetPhantom(true);
            physics.GetPhantomHandler()->AddWatcher(
                zone->GetPrimitives()[0].get(),
                [](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool, kit::Primitive*, kit::Primitive*) {});
        }
    }
    Run run{};
    run.bytesPerBody = double(bfbench::HeapInUse() - heap) / kBoxes;
    const double start = CpuSeconds();
    for (int f = 0; f < kFrames; ++f)
        physics.StepOnce(kStep, kSubsteps);
    run.seconds = CpuSeconds() - start;
    run.hash = physics_test::PoseHash(bodies);
    return run;
}

Run RunLibrary()
{
    const size_t heap = bfbench::HeapInUse();
    RawScene raw;
    Run run{};
    run.bytesPerBody = double(bfbench::HeapInUse() - heap) / kBoxes;
    const double start = CpuSeconds();
    for (int f = 0; f < kFrames; ++f)
        raw.Frame();
    run.seconds = CpuSeconds() - start;
    run.hash = raw.Hash();
    return run;
}

Run RunVariant(Variant v)
{
    return v == Variant::Library ? RunLibrary() : RunWorld(v);
}

// One comparison: each iteration runs both scenes back to back, so both see the same machine load;
// the median of the per-pair ratios is reported.
struct Comparison
{
    std::vector<double> ratios;
    uint64_t hashA = 0, hashB = 0;
};
std::map<std::string, Comparison> g_comparisons;

void Compare(benchmark::State& state, const char* name, Variant a, Variant b)
{
    Comparison& c = g_comparisons[name];
    Run ra{}, rb{};
    for (auto _ : state) {
        ra = RunVariant(a);
        rb = RunVariant(b);
        c.ratios.push_back(ra.seconds / rb.seconds);
        state.SetIterationTime(ra.seconds);
    }
    c.hashA = ra.hash;
    c.hashB = rb.hash;
    state.counters["bytes_per_body"] = ra.bytesPerBody;
    state.counters["other_bytes_per_body"] = rb.bytesPerBody;
}

void WorldOverLibrary(benchmark::State& state)
{
    Compare(state, "world / library", Variant::Plain, Variant::Library);
}
void CollisionEventsOverPlain(benchmark::State& state)
{
    Compare(state, "collision events / plain", Variant::CollisionEvents, Variant::Plain);
}
void ZonesOverPlain(benchmark::State& state)
{
    Compare(state, "zones / plain", Variant::Zones, Variant::Plain);
}

BENCHMARK(WorldOverLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(CollisionEventsOverPlain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ZonesOverPlain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The median ratio of a comparison whose two runs did the same work; both hashes when they did not.
// Zones join the boxes' broadphase, which changes the order the library finds pairs in and so the
// poses: that ratio is printed with both hashes.
void Print(const char* name, double target, bool samePosesExpected)
{
    auto it = g_comparisons.find(name);
    if (it == g_comparisons.end() || it->second.ratios.empty())
        return;
    Comparison& c = it->second;
    if (c.hashA != c.hashB) {
        std::printf("%s: poses differ (%016llx vs %016llx)%s\n", name, (unsigned long long)c.hashA,
                    (unsigned long long)c.hashB, samePosesExpected ? ", not compared" : "");
        if (samePosesExpected)
            return;
    }
    std::sort(c.ratios.begin(), c.ratios.end());
    const double median = c.ratios[c.ratios.size() / 2];
    std::printf("%s: %.3f median of %zu pairs (target <= %.2f)%s\n", name, median, c.ratios.size(), target,
                median <= target ? "" : "  MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Print("world / library", 1.10, true);
    Print("collision events / plain", 1.25, true);
    Print("zones / plain", 1.25, false);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

// The 500-box scene stepped 300 frames through the physics world, against the same scene built
// directly on the physics library with the same shapes, masses, solver settings, substeps and drag
// law. Reports the world's time over the library's, memory per body, and both pose hashes.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btConvexHullComputer.h>

#include "physics/Physics.h"
#include "platform/physics/Tuning.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr int kBoxes = 500;
constexpr int kFrames = 300;
constexpr float kStep = 1.0f / 30.0f;
constexpr int kSubsteps = 2;

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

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

using Clock = std::chrono::steady_clock;

void BM_WorldOverLibrary(benchmark::State& state)
{
    double layerSeconds = 0, rawSeconds = 0, layerBytes = 0, rawBytes = 0;
    uint64_t layerHash = 0, rawHash = 0;
    for (auto _ : state) {
        {
            const size_t heap = HeapInUse();
            Physics physics;
            auto bodies = physics_test::BuildBoxScene(physics, kBoxes);
            layerBytes = double(HeapInUse() - heap) / kBoxes;
            const auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f)
                physics.StepOnce(kStep, kSubsteps);
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            layerSeconds += seconds;
            state.SetIterationTime(seconds);
            layerHash = physics_test::PoseHash(bodies);
            bodies.clear();
        }
        {
            const size_t heap = HeapInUse();
            RawScene raw;
            rawBytes = double(HeapInUse() - heap) / kBoxes;
            const auto start = Clock::now();
            for (int f = 0; f < kFrames; ++f)
                raw.Frame();
            rawSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            rawHash = raw.Hash();
        }
    }
    state.counters["world_over_library"] = layerSeconds / rawSeconds;
    state.counters["world_bytes_per_body"] = layerBytes;
    state.counters["library_bytes_per_body"] = rawBytes;
    char label[96];
    std::snprintf(label, sizeof label, "world hash %016llx library hash %016llx", (unsigned long long)layerHash,
                  (unsigned long long)rawHash);
    state.SetLabel(label);
}

BENCHMARK(BM_WorldOverLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

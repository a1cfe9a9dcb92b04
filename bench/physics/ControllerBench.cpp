// Twenty hinged arms stepped 300 frames under their controllers, each drive changed every 10 frames
// by a fixed script (unlock, speed and gain, drive, as a machine's handlers do), against the same
// arms locked throughout. The driven run pays for the drive law and for rebuilding a joint whose
// motor setting changed; a joint that did not change is not rebuilt (the joint_builds counter). It
// also pays for arms that move: the solver iterates on them to the end, while a locked arm at rest
// lets it stop early and then sleeps, which the awake baseline takes out.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "physics/Controller.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/Constraints.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr int kArms = 20;
constexpr int kFrames = 300;

// Each arm is a fixed post and a 1 m arm of 5 kg hinged to it, 3 m apart from the next.
struct Arms
{
    Physics physics;
    kit::ConstraintGroup* group = physics.CreateConstraintGroup();
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<std::unique_ptr<HingeController>> hinges;

    Arms()
    {
        for (int i = 0; i < kArms; ++i) {
            const float x = 3.0f * float(i);
            auto post = physics_test::WrapBody(physics_test::MakeBox(0.5f, 0.0f), {x, 5, 0});
            auto arm = physics_test::WrapBody(
                physics_test::MakeBody(physics_test::BoxGeometry({1.0f, 0.1f, 0.1f}), 5.0f), {x + 1.0f, 5, 0});
            physics.DisableCollisionPair(post->GetRigidBody(), arm->GetRigidBody());
            auto joint = std::make_unique<kit::HingeConstraint>(*post->GetRigidBody(), arm->GetRigidBody());
            joint->SetPivotAndAxisWorld({x + 0.5f, 5, 0}, {0, 0, 1});
            joint->SetLimits(-0.8f, 0.8f);
            joint->Finish();
            auto* hinge = static_cast<kit::HingeConstraint*>(group->AddConstraint(std::move(joint)));
            hinges.push_back(std::make_unique<HingeController>("Arm", hinge, post.get(), arm.get(), group));
            bodies.push_back(std::move(post));
            bodies.push_back(std::move(arm));
        }
    }
    ~Arms()
    {
        hinges.clear();
        bodies.clear();
    }

    void Frame() { physics.StepOnce(physics.GetFixedStep(), physics.GetSubsteps()); }
};

void Drive(Arms& arms, int frame)
{
    static const int kScript[] = {100, 0, -100, 60, -30, 0, 100, -60};
    constexpr int kLength = sizeof(kScript) / sizeof(kScript[0]);
    if (frame % 10 != 0)
        return;
    for (int i = 0; i < kArms; ++i) {
        const int d = kScript[(frame / 10 + i) % kLength];
        HingeController& hinge = *arms.hinges[size_t(i)];
        if (d != 0) {
            hinge.SetLocked(false);
            hinge.SetSpeedAndGain(-1.0f, 2.0f);
        }
        hinge.SetDrive(d);
    }
}

void BM_Driven(benchmark::State& state)
{
    std::uint64_t builds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto arms = std::make_unique<Arms>();
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            Drive(*arms, frame);
            arms->Frame();
        }
        state.PauseTiming();
        builds = 0;
        for (const auto& h : arms->hinges)
            builds += h->GetHinge()->GetBuildCount();
        arms.reset();
        state.ResumeTiming();
    }
    state.counters["joint_builds"] = double(builds);
}
BENCHMARK(BM_Driven)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

// Locked arms fall asleep after two seconds and then cost nothing; driven arms never do. Kept awake,
// the locked arms do the same simulation work as driven ones, so what remains is the drive law.
void RunLocked(benchmark::State& state, bool keepAwake)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto arms = std::make_unique<Arms>();
        for (auto& h : arms->hinges)
            h->SetLocked(true);
        state.ResumeTiming();
        for (int frame = 0; frame < kFrames; ++frame) {
            if (keepAwake)
                for (auto& h : arms->hinges)
                    h->GetBody2()->GetRigidBody()->SetActive(true);
            arms->Frame();
        }
        state.PauseTiming();
        arms.reset();
        state.ResumeTiming();
    }
}

void BM_Locked(benchmark::State& state)
{
    RunLocked(state, false);
}
BENCHMARK(BM_Locked)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

void BM_LockedAwake(benchmark::State& state)
{
    RunLocked(state, true);
}
BENCHMARK(BM_LockedAwake)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("20 driven arms / 20 locked arms, 300 frames", "BM_Driven/iterations:10/repeats:5",
                        "BM_Locked/iterations:10/repeats:5", 1.5);
    reporter.PrintRatio("20 driven arms / 20 locked arms kept awake, 300 frames", "BM_Driven/iterations:10/repeats:5",
                        "BM_LockedAwake/iterations:10/repeats:5", 1.5);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

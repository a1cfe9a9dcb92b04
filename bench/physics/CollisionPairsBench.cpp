// Disabling every pair of 400 resting boxes, as a building's pieces are kept from pushing each
// other apart, and the 30 world steps after it, against the same 400 boxes with no pair disabled.
// The boxes stand in a grid a few centimetres apart, close enough for the broadphase to pair every
// neighbour but never touching, so keeping them apart changes no pose: each repetition checks
// that all three scenes end bit for bit alike before its times count.
//
// Two ways to disable: one collision group for all the boxes (what a building does) and every pair
// one by one. Reports the steps' time over the plain scene's (aim 2.0 or less) and the group's
// disabling time over those 30 steps (aim 0.10 or less), as medians of paired repetitions.
//
// Then the cost of one call when every pair of N boxes in a world is disabled one by one, for N up
// to 1,000: a call among 1,000 boxes over a call among 125 (aim 1.5 or less: flat in N), each
// repetition checking that every pair of both scenes then reads as disabled and no other pair does.

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/PairedRuns.h"
#include "physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "tests/support/physics/PhysicsScene.h"

namespace {

constexpr int kSide = 20; // kSide x kSide boxes
constexpr float kSpacing = 1.03f;
constexpr int kSettleFrames = 60;
constexpr int kTimedSteps = 30;
constexpr int kRepetitions = 7;
constexpr float kStep = 1.0f / 30.0f;

enum class Way
{
    None,
    Group,
    EveryPair,
};

struct Result
{
    double disabling = 0; // processor seconds
    double steps = 0;
    uint64_t hash = 0;
};

Result RunScene(Way way, const bfbench::PairedRuns& clock)
{
    Physics::SetAccumulatorForTest(0.0f);
    Physics physics;
    physics.AddPlane(0.0f, {0, 1, 0});
    std::vector<std::unique_ptr<kit::RigidBody>> boxes;
    for (int i = 0; i < kSide * kSide; ++i) {
        boxes.push_back(physics_test::MakeBox(1.0f, 10.0f));
        const qwVector3 at{float(i % kSide) * kSpacing, 0.5f, float(i / kSide) * kSpacing};
        physics.AddRigidBody(boxes.back().get(), at, qwQuaternion());
    }
    for (int f = 0; f < kSettleFrames; ++f)
        physics.StepOnce(kStep, physics.GetSubsteps());

    Result r;
    const double t0 = clock.Now();
    if (way == Way::Group) {
        const uint32_t group = physics.CreateCollisionGroup();
        for (auto& b : boxes)
            physics.SetCollisionGroup(b.get(), group);
    }
    // Both ways are asked for every ordered pair, as the level's building code asks.
    if (way != Way::None)
        for (auto& a : boxes)
            for (auto& b : boxes)
                if (a != b)
                    physics.DisableCollisionPair(a.get(), b.get());
    r.disabling = clock.Now() - t0;

    // Awake, so the steps do a resting scene's full work rather than skip sleeping islands.
    for (auto& b : boxes)
        b->SetActive(true);
    const double t1 = clock.Now();
    for (int s = 0; s < kTimedSteps; ++s)
        physics.StepOnce(kStep, physics.GetSubsteps());
    r.steps = clock.Now() - t1;
    r.hash = physics_test::PoseHash(boxes);
    return r;
}

// The boxes of a pair scene in a world, their broadphase pairs found (close enough to pair every
// neighbour, never touching), and one more box left out of every pair. That box is disabled with a
// last box outside the scene, so it holds a pair slot of its own that the scene's pairs must not
// reach.
struct PairScene
{
    explicit PairScene(int count)
    {
        Physics::SetAccumulatorForTest(0.0f);
        physics = std::make_unique<Physics>();
        const int side = int(std::ceil(std::sqrt(double(count))));
        for (int i = 0; i <= count + 1; ++i) {
            boxes.push_back(physics_test::MakeBox(1.0f, 10.0f));
            const qwVector3 at{float(i % side) * kSpacing, 0.5f, float(i / side) * kSpacing};
            physics->AddRigidBody(boxes.back().get(), at, qwQuaternion());
        }
        outsiderOwned = std::move(boxes.back());
        boxes.pop_back();
        strangerOwned = std::move(boxes.back());
        stranger = strangerOwned.get();
        boxes.pop_back();
        physics->DisableCollisionPair(stranger, outsiderOwned.get());
        physics->StepOnce(kStep, physics->GetSubsteps());
    }
    ~PairScene()
    {
        boxes.clear();
        strangerOwned.reset();
        outsiderOwned.reset();
        physics.reset();
    }
    // Disables every ordered pair of the scene's boxes; answers the processor seconds per call.
    double DisableAll(const bfbench::PairedRuns& clock)
    {
        const double t0 = clock.Now();
        for (auto& a : boxes)
            for (auto& b : boxes)
                if (a != b)
                    physics->DisableCollisionPair(a.get(), b.get());
        const double calls = double(boxes.size()) * double(boxes.size() - 1);
        return (clock.Now() - t0) / calls;
    }
    // Every pair of distinct boxes reads as disabled; no box is disabled with itself or the box
    // left out, which is still disabled with the box outside.
    bool AllDisabled() const
    {
        if (!stranger->IsCollisionDisabledWith(*outsiderOwned))
            return false;
        for (auto& a : boxes) {
            for (auto& b : boxes)
                if ((a != b) != a->IsCollisionDisabledWith(*b))
                    return false;
            if (a->IsCollisionDisabledWith(*stranger) || stranger->IsCollisionDisabledWith(*a))
                return false;
        }
        return true;
    }

    std::unique_ptr<Physics> physics;
    std::vector<std::unique_ptr<kit::RigidBody>> boxes;
    std::unique_ptr<kit::RigidBody> strangerOwned;
    kit::RigidBody* stranger = nullptr;
    std::unique_ptr<kit::RigidBody> outsiderOwned; // disabled with the stranger only
};

constexpr int kSmallScene = 125, kLargeScene = 1000, kScalingRepetitions = 9;

void PairScaling()
{
    bfbench::PairedRuns perCall;
    perCall.SetCheck("after each side every ordered pair of its boxes reads as disabled, and none with itself or a "
                     "box left out");
    for (int rep = 0; rep < kScalingRepetitions; ++rep) {
        double large = 0, small = 0;
        bool same = true;
        for (int side = 0; side < 2; ++side) {
            const bool largeFirst = (rep + side) % 2 == 0;
            PairScene scene(largeFirst ? kLargeScene : kSmallScene);
            (largeFirst ? large : small) = scene.DisableAll(perCall);
            same = same && scene.AllDisabled();
        }
        perCall.Record(large, small, same);
    }
    perCall.Print("one DisableCollisionPair among 1,000 boxes / among 125 (every pair disabled)", 1.5,
                  bfbench::PairedRuns::Unit::Micro);
}

} // namespace

int main()
{
    bfbench::PairedRuns groupSteps, groupDisabling, pairSteps, pairDisabling;
    const char* const check = "the plain, group and every-pair scenes' poses hash equal after the 30 steps";
    for (bfbench::PairedRuns* runs : {&groupSteps, &groupDisabling, &pairSteps, &pairDisabling})
        runs->SetCheck(check);
    for (int rep = 0; rep < kRepetitions; ++rep) {
        // The order turns each repetition, so the machine's load falls on every scene alike.
        Result plain, group, pairs;
        const Way order[3][3] = {{Way::None, Way::Group, Way::EveryPair},
                                 {Way::Group, Way::EveryPair, Way::None},
                                 {Way::EveryPair, Way::None, Way::Group}};
        for (Way way : order[rep % 3]) {
            const Result r = RunScene(way, groupSteps);
            (way == Way::None ? plain : way == Way::Group ? group : pairs) = r;
        }
        const bool same = plain.hash == group.hash && plain.hash == pairs.hash;
        if (!same)
            std::printf("repetition %d: poses differ (plain %016llx, group %016llx, every pair %016llx)\n", rep,
                        (unsigned long long)plain.hash, (unsigned long long)group.hash, (unsigned long long)pairs.hash);
        groupSteps.Record(group.steps, plain.steps, same);
        groupDisabling.Record(group.disabling, group.steps, same);
        pairSteps.Record(pairs.steps, plain.steps, same);
        pairDisabling.Record(pairs.disabling, pairs.steps, same);
    }
    std::printf("collision_pairs: %d boxes, %d steps\n", kSide * kSide, kTimedSteps);
    groupSteps.Print("steps after one group for all / steps with no pair disabled", 2.0);
    groupDisabling.Print("disabling by one group / the 30 steps after it", 0.10);
    pairSteps.Print("steps after every pair disabled / steps with no pair disabled", 2.0);
    // For comparison: pair by pair costs a few look-ups and two set entries per call.
    pairDisabling.Print("disabling every pair one by one / the 30 steps after it");
    PairScaling();
    // Scenes that ended apart did different work: that is an error, a missed aim is only reported.
    return bfbench::ExitStatus();
}

// A level of many physical objects: finding the object that owns a body, as the phantom handler
// does for both primitives of every phantom event, and destroying the level. Two levels stand in
// one physics world, one of 100 objects and one of 10,000, each with the same 100 moving boxes
// among its objects and the same four zones; in its turn each level's movers enter or leave every
// zone, so its watchers see 400 events in that step. Right after the step the owners of those
// events' primitives are looked up (800 look-ups on both sides), and the time at 10,000 objects
// over that at 100 is printed (about 1 when the look-up does not depend on the level's
// size). Destroying 10,000 objects is timed over destroying 1,000, both starting from cold caches
// (about 10 when the cost per object does not grow).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/PairedRuns.h"
#include "physics/PhysicalObject.h"
#include "physics/Physics.h"
#include "physics/PhysicsBody.h"
#include "render/mesh/MeshManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"
#include "tools/content/ModelBuilder.h"
#include "world/level/qwLevel.h"

namespace {

constexpr const char* kBox = "M/Box.qmf";
constexpr const char* kMover = "M/Mover.qmf";
constexpr int kMovers = 100;
constexpr int kZones = 4;
constexpr float kOutside = 5.0f; // the movers' height between the zones' visits
constexpr float kInside = 10.0f; // the zones' height

// A level of count box objects in a grid, each with one fixed body.
// A level of count objects as a jobsite holds them: half fixed boxes in a grid, half moving boxes
// standing on them, so the world holds a touching pair for each moving one (after one step, the
// contacts too).
std::shared_ptr<qwLevel> MakeLevel(int count)
{
    auto level = std::make_shared<qwLevel>();
    for (int i = 0; i < count; ++i) {
        const int place = i / 2;
        const qwVector3 at{float(place % 100) * 2.0f, 0.0f, float(place / 100) * 2.0f};
        if (i % 2 == 0)
            level->CreatePhysicalObject(kBox, at, {}, 0, false);
        else
            level->CreatePhysicalObject(kMover, at + qwVector3(0, 1, 0), {}, 1, false);
    }
    Physics::GetInstance()->StepOnce(1.0f / 60.0f, 1);
    return level;
}

// A level of count objects with kMovers moving boxes spread evenly among them (made in turn with
// the fixed boxes, so their memory lies among the others'), and kZones zones over the grid whose
// watchers record every event's primitives. The grid starts at x0.
struct ZonedLevel
{
    std::shared_ptr<qwLevel> level;
    std::vector<PhysicalObject*> movers;
    std::vector<std::pair<kit::Primitive*, kit::Primitive*>> events; // of the last step
    std::unordered_map<const PhysicalObject*, std::uint64_t> moverNumber;
    std::unordered_map<const kit::RigidBody*, std::uint64_t> zoneNumber;
    bool inside = false;

    ZonedLevel(const ZonedLevel&) = delete; // the watchers hold this
    ZonedLevel& operator=(const ZonedLevel&) = delete;
    ZonedLevel(int count, float x0)
    {
        level = std::make_shared<qwLevel>();
        const int every = count / kMovers;
        for (int i = 0; i < count; ++i) {
            const qwVector3 at{x0 + float(i % 100) * 2.0f, 0.0f, float(i / 100) * 2.0f};
            if (i % every == 0) {
                PhysicalObject* mover =
                    level->CreatePhysicalObject(kMover, at + qwVector3(0, kOutside, 0), {}, 1, false);
                moverNumber[mover] = movers.size();
                movers.push_back(mover);
            } else {
                level->CreatePhysicalObject(kBox, at, {}, 0, false);
            }
        }
        const float rows = float((count + 99) / 100);
        for (int z = 0; z < kZones; ++z) {
            kit::RigidBody* zone =
                level->CreateZoneBody({210.0f, 2.0f, rows * 2.0f + 10.0f}, {x0 + 99.0f, kInside, rows - 1.0f});
            zoneNumber[zone] = std::uint64_t(z);
            level->Objects().AddPhantomWatcher(zone->GetPrimitives()[0].get(),
                                               [this](int, int32_t, PhysicalObject*, PhysicalObject*, bool, bool,
                                                      kit::Primitive* p1, kit::Primitive* p2) {
                                                   events.push_back({p1, p2});
                                               });
        }
    }

    // Takes every mover into the zones or out of them for the next step.
    void Move()
    {
        inside = !inside;
        for (PhysicalObject* mover : movers) {
            kit::RigidBody* body = mover->GetFirstBody()->GetRigidBody();
            qwVector3 p = body->GetPosition();
            p.y = inside ? kInside : kOutside;
            body->SetPosition(p);
            body->SetLinearVelocity({0, 0, 0});
            body->SetAngularVelocity({0, 0, 0});
            body->SetActive(true);
        }
        events.clear();
    }

    // What the game does with a phantom event: the owners of both primitives.
    void LookUp(std::vector<const PhysicalObject*>& found) const
    {
        std::size_t k = 0;
        for (const auto& [p1, p2] : events) {
            found[k++] = level->FindObjectByBody(p1);
            found[k++] = level->FindObjectByBody(p2);
        }
    }

    // The answers in kind, whatever the level's size and the events' order: each event gives the
    // zone's number and the mover's number when one primitive was answered with nothing (the zone
    // is no object) and the other with the mover that owns it; anything else spoils the hash.
    std::uint64_t Kind(const std::vector<const PhysicalObject*>& found) const
    {
        std::uint64_t sum = 0;
        for (std::size_t e = 0; e < events.size(); ++e) {
            const kit::Primitive* p[2] = {events[e].first, events[e].second};
            const PhysicalObject* answer[2] = {found[2 * e], found[2 * e + 1]};
            const int zoneSide = zoneNumber.count(p[0]->GetRigidBody()) ? 0 : 1;
            const int moverSide = 1 - zoneSide;
            const auto zone = zoneNumber.find(p[zoneSide]->GetRigidBody());
            const auto mover = answer[moverSide] ? moverNumber.find(answer[moverSide]) : moverNumber.end();
            std::uint64_t value = 0xBAD;
            if (zone != zoneNumber.end() && !answer[zoneSide] && mover != moverNumber.end() &&
                answer[moverSide]->OwnsRigidBody(p[moverSide]->GetRigidBody()))
                value = zone->second * kMovers + mover->second + 1;
            // Summed through a mixer, so the sum does not depend on the events' order.
            value *= 0x9E3779B97F4A7C15ull;
            sum += value ^ (value >> 29);
        }
        return sum;
    }
};

// Steps the world with one level's movers going in or out of the zones, then times the look-ups of
// that step's events, as the phantom handler makes them right after the step found the events; the
// two levels take turns, so each side's look-ups follow a step of the same world that dispatched
// its own events.
bfbench::PairedRuns TimeLookups(Physics& physics, int repetitions, int stepsPerRepetition)
{
    bfbench::PairedRuns runs(bfbench::PairedRuns::Clock::Real);
    runs.SetCheck("both levels answered the same number of look-ups, 800 a step, with the same answers in kind: "
                  "each event's zone answered with no object and its mover with the mover that owns it "
                  "(order-free hash of zone and mover numbers per event)");
    ZonedLevel large(10000, 0.0f);
    ZonedLevel small(100, 1000.0f);
    // The zones' own first overlaps with each other come in the first steps; they are not timed.
    for (int s = 0; s < 2; ++s) {
        large.Move();
        small.Move();
        physics.StepOnce(1.0f / 60.0f, 1);
    }
    std::vector<const PhysicalObject*> foundLarge(2 * kMovers * kZones), foundSmall(2 * kMovers * kZones);
    // One step of the level's movers, then its look-ups timed; false when the events were not the
    // movers' 400.
    const auto stepAndLookUp = [&](ZonedLevel& level, std::vector<const PhysicalObject*>& found, double& total) {
        level.Move();
        physics.StepOnce(1.0f / 60.0f, 1);
        if (level.events.size() != std::size_t(kMovers * kZones)) {
            std::printf("a step gave %zu events, not %d\n", level.events.size(), kMovers * kZones);
            return false;
        }
        const double t0 = runs.Now();
        level.LookUp(found);
        total += runs.Now() - t0;
        return true;
    };
    for (int r = 0; r < repetitions; ++r) {
        double tLarge = 0, tSmall = 0;
        bool same = true;
        for (int s = 0; s < stepsPerRepetition && same; ++s) {
            if ((r + s) % 2 == 0)
                same = stepAndLookUp(large, foundLarge, tLarge) && stepAndLookUp(small, foundSmall, tSmall);
            else
                same = stepAndLookUp(small, foundSmall, tSmall) && stepAndLookUp(large, foundLarge, tLarge);
            same = same && large.Kind(foundLarge) == small.Kind(foundSmall);
        }
        // Seconds per 1,000 look-ups.
        const double lookups = double(stepsPerRepetition) * 2.0 * kMovers * kZones / 1000.0;
        runs.Record(tLarge / lookups, tSmall / lookups, same);
    }
    return runs;
}

// Pushes the level out of the processor's caches by writing a buffer larger than they are. A level
// is destroyed after a job, long after its objects were last touched; and without this a level of
// 1,000 objects (a few megabytes, just built) would be destroyed from the caches while one of
// 10,000 could not be, so the ratio would compare cache with memory instead of the work per object.
void EvictCaches()
{
    static std::vector<unsigned char> buffer(std::size_t(128) << 20);
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        ++buffer[i];
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
}

// Seconds to destroy a level of that many objects; false when the world kept any of their bodies.
double TimeDestroy(int objects, bool& emptied)
{
    bfbench::PairedRuns clock;
    auto level = MakeLevel(objects);
    EvictCaches();
    const double t0 = clock.Now();
    level->Destroy();
    const double t1 = clock.Now();
    level.reset();
    std::vector<kit::RigidBody*> bodies;
    Physics::GetInstance()->CollectAllBodies(bodies);
    emptied = bodies.empty();
    return t1 - t0;
}

} // namespace

int main()
{
    // The C library keeps small freed blocks aside and sweeps them all together when a large block
    // is freed. The larger level's list of objects is such a block and the smaller level's is not,
    // so the sweep of everything the destroy freed would fall inside one side's time only (the
    // other's comes later, outside it). Blocks are merged as they are freed instead, on both sides.
    mallopt(M_MXFAST, 0);
    bftest::TempDir dir;
    bftest::ScopedCurrentDir cwd(dir.Path());
    std::filesystem::create_directories(dir.Path() / "M");
    content::ModelBuilder box;
    box.AddBox("box", {1, 1, 1});
    box.AddBody("box", 0.0f);
    content::ModelBuilder mover;
    mover.AddBox("box", {1, 1, 1});
    mover.AddBody("box", 1.0f);
    if (!box.Save((dir.Path() / kBox).string()) || !mover.Save((dir.Path() / kMover).string()))
        return 1;
    bftest::NullGraphicsManager();
    Physics physics;
    physics.SetGravity(0, 0, 0);
    MeshManager meshes;

    const bfbench::PairedRuns lookups = TimeLookups(physics, 9, 200);
    lookups.Print(
        "owner look-ups of a step's phantom events, 10000 objects over 100, per 1000 look-ups (target about 1)", -1,
        bfbench::PairedRuns::Unit::Micro);

    bfbench::PairedRuns destroy;
    destroy.SetCheck("both levels left no body in the physics world");
    for (int r = 0; r < 5; ++r) {
        bool largeEmptied = false, smallEmptied = false;
        const double t10000 = TimeDestroy(10000, largeEmptied);
        const double t1000 = TimeDestroy(1000, smallEmptied);
        destroy.Record(t10000, t1000, largeEmptied && smallEmptied);
    }
    destroy.Print("destroying 10000 objects over 1000 (target about 10)", 12.0);
    meshes.Clear();
    return bfbench::ExitStatus();
}

// A level of many physical objects: finding the object that owns a body (the phantom events ask
// for both primitives of every event) and destroying the level. The lookup is timed against a
// scan of the physical objects over the same queries, at 100 and at 10,000 objects, and its cost
// per lookup at 10,000 over that at 100 is printed (about 1 when it does not grow with the level;
// the 2,000 bodies asked for at 10,000 objects cannot all stay in the first-level cache as the 100
// can, which leaves a few times the cost). Destroying 10,000 objects is timed over destroying 1,000,
// both starting from cold caches (about 10 when the cost per object does not grow).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <malloc.h>
#include <filesystem>
#include <memory>
#include <random>
#include <unordered_map>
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

// A level of count box objects in a grid, each with one body.
std::shared_ptr<qwLevel> MakeLevel(int count)
{
    auto level = std::make_shared<qwLevel>();
    for (int i = 0; i < count; ++i)
        level->CreatePhysicalObject(kBox, {float(i % 100) * 2.0f, 0.0f, float(i / 100) * 2.0f}, {}, 0, false);
    return level;
}

// The bodies of the level's objects in a shuffled order, repeated up to count queries.
std::vector<const kit::RigidBody*> Queries(const qwLevel& level, std::size_t count)
{
    std::vector<const kit::RigidBody*> bodies;
    for (const PhysicalObject* object : level.GetPhysicalObjects())
        bodies.push_back(object->GetFirstBody()->GetRigidBody());
    std::mt19937 random(7);
    std::shuffle(bodies.begin(), bodies.end(), random);
    std::vector<const kit::RigidBody*> queries;
    while (queries.size() < count)
        queries.push_back(bodies[queries.size() % bodies.size()]);
    return queries;
}

// What a lookup answered, folded over the queries: the found objects' positions in the list. The
// folding looks each answer up in a map as large as the level, so it runs after the clock stops.
struct Answers
{
    std::unordered_map<const PhysicalObject*, std::uint64_t> index;
    std::uint64_t Hash(const std::vector<const PhysicalObject*>& found) const
    {
        std::uint64_t hash = 0;
        for (const PhysicalObject* object : found)
            hash = hash * 1000003u + (object ? index.at(object) + 1 : 0);
        return hash;
    }
};

struct LookupResult
{
    bfbench::PairedRuns runs;
    double perLookup = 0; // the level's lookup, median seconds per lookup
};

LookupResult TimeLookups(int objects, std::size_t queryCount, int repetitions)
{
    LookupResult result;
    result.runs.SetCheck("both sides found the same owner for every query (hash of their places in the list)");
    auto level = MakeLevel(objects);
    const std::vector<const kit::RigidBody*> queries = Queries(*level, queryCount);
    Answers answers;
    for (std::size_t i = 0; i < level->GetPhysicalObjects().size(); ++i)
        answers.index[level->GetPhysicalObjects()[i]] = i;
    // Both sides write their answers into storage made before the clock starts, and each pass runs
    // once untimed just before its timed run: at 10,000 objects the other side's pass has pushed
    // everything out of the caches (the scan reads every object), at 100 objects nothing is
    // pushed out, and the ratio would measure that difference instead of the lookup.
    std::vector<const PhysicalObject*> mapped(queries.size()), scanned(queries.size());
    const auto lookUp = [&] {
        for (std::size_t q = 0; q < queries.size(); ++q)
            mapped[q] = level->FindObjectByBody(queries[q]);
    };
    const auto scan = [&] {
        for (std::size_t q = 0; q < queries.size(); ++q) {
            scanned[q] = nullptr;
            for (const PhysicalObject* object : level->GetPhysicalObjects())
                if (object->OwnsRigidBody(queries[q])) {
                    scanned[q] = object;
                    break;
                }
        }
    };
    std::vector<double> perLookup;
    for (int r = 0; r < repetitions; ++r) {
        lookUp();
        const double t0 = result.runs.Now();
        lookUp();
        const double t1 = result.runs.Now();
        scan();
        const double t2 = result.runs.Now();
        scan();
        const double t3 = result.runs.Now();
        const double n = double(queries.size());
        // The scan over the level's lookup.
        result.runs.Record((t3 - t2) / n, (t1 - t0) / n, answers.Hash(mapped) == answers.Hash(scanned));
        perLookup.push_back((t1 - t0) / n);
    }
    std::sort(perLookup.begin(), perLookup.end());
    result.perLookup = perLookup[perLookup.size() / 2];
    return result;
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
    if (!box.Save((dir.Path() / kBox).string()))
        return 1;
    bftest::NullGraphicsManager();
    Physics physics;
    MeshManager meshes;

    const LookupResult small = TimeLookups(100, 20000, 7);
    const LookupResult large = TimeLookups(10000, 2000, 7);
    small.runs.Print("scan over the level's lookup, 100 objects", -1, bfbench::PairedRuns::Unit::Micro);
    large.runs.Print("scan over the level's lookup, 10000 objects", -1, bfbench::PairedRuns::Unit::Micro);
    if (small.runs.Agreed() && large.runs.Agreed())
        std::printf("lookup at 10000 objects over lookup at 100: %.1f ns / %.1f ns = %.2f (target about 1)\n",
                    large.perLookup * 1e9, small.perLookup * 1e9, large.perLookup / small.perLookup);
    else
        std::printf("lookup: the level's answers differ from the scan's, no ratio\n");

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
    return 0;
}

// A level of many physical objects: finding the object that owns a body (the phantom events ask
// for both primitives of every event) and destroying the level. The lookup is timed against a
// scan of the physical objects over the same queries, at 100 and at 10,000 objects, and its cost
// per lookup at 10,000 over that at 100 is printed (about 1 when it does not grow with the level).
// Destroying 10,000 objects is timed over destroying 1,000 (about 10 when the cost per object does
// not grow).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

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

// What a lookup answered, folded over the queries: the found objects' positions in the list.
struct Answers
{
    std::unordered_map<const PhysicalObject*, std::uint64_t> index;
    std::uint64_t hash = 0;
    void Add(const PhysicalObject* found) { hash = hash * 1000003u + (found ? index.at(found) + 1 : 0); }
};

struct LookupResult
{
    bfbench::PairedRuns runs;
    double perLookup = 0; // the level's lookup, median seconds per lookup
};

LookupResult TimeLookups(int objects, std::size_t queryCount, int repetitions)
{
    LookupResult result;
    auto level = MakeLevel(objects);
    const std::vector<const kit::RigidBody*> queries = Queries(*level, queryCount);
    Answers mapped, scanned;
    for (std::size_t i = 0; i < level->GetPhysicalObjects().size(); ++i)
        mapped.index[level->GetPhysicalObjects()[i]] = scanned.index[level->GetPhysicalObjects()[i]] = i;
    std::vector<double> perLookup;
    for (int r = 0; r < repetitions; ++r) {
        mapped.hash = scanned.hash = 0;
        const double t0 = result.runs.Now();
        for (const kit::RigidBody* body : queries)
            mapped.Add(level->FindObjectByBody(body));
        const double t1 = result.runs.Now();
        for (const kit::RigidBody* body : queries) {
            const PhysicalObject* found = nullptr;
            for (const PhysicalObject* object : level->GetPhysicalObjects())
                if (object->OwnsRigidBody(body)) {
                    found = object;
                    break;
                }
            scanned.Add(found);
        }
        const double t2 = result.runs.Now();
        const double n = double(queries.size());
        // The scan over the level's lookup.
        result.runs.Record((t2 - t1) / n, (t1 - t0) / n, mapped.hash == scanned.hash);
        perLookup.push_back((t1 - t0) / n);
    }
    std::sort(perLookup.begin(), perLookup.end());
    result.perLookup = perLookup[perLookup.size() / 2];
    return result;
}

// Seconds to destroy a level of that many objects; false when the world kept any of their bodies.
double TimeDestroy(int objects, bool& emptied)
{
    bfbench::PairedRuns clock;
    auto level = MakeLevel(objects);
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
        std::printf("lookup at 10000 objects over lookup at 100: %.2f (target about 1)\n",
                    large.perLookup / small.perLookup);
    else
        std::printf("lookup: the level's answers differ from the scan's, no ratio\n");

    bfbench::PairedRuns destroy;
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

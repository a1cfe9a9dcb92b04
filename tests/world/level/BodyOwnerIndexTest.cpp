// The level's body-to-owner index against a plain map over long random sequences of adds and
// removes: entries moved back over a removed one must stay reachable, however the runs of
// colliding entries wrap around the end of the table.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "world/level/BodyOwnerIndex.h"

namespace {

// Keys and owners are never read through, so made-up addresses stand for them.
const kit::RigidBody* Body(std::uintptr_t n)
{
    return reinterpret_cast<const kit::RigidBody*>(n);
}

PhysicalObject* Owner(std::uintptr_t n)
{
    return reinterpret_cast<PhysicalObject*>(n);
}

TEST(BodyOwnerIndexTest, FirstOwnerStaysAndOnlyItsOwnerRemovesABody)
{
    BodyOwnerIndex index;
    EXPECT_EQ(index.Find(Body(0x1000)), nullptr);
    index.Remove(Body(0x1000), Owner(1)); // nothing to remove in an empty index
    index.Add(nullptr, Owner(1));
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(nullptr), nullptr);

    index.Add(Body(0x1000), Owner(1));
    index.Add(Body(0x1000), Owner(2));
    EXPECT_EQ(index.Find(Body(0x1000)), Owner(1));
    EXPECT_EQ(index.Size(), 1u);
    index.Remove(Body(0x1000), Owner(2));
    EXPECT_EQ(index.Find(Body(0x1000)), Owner(1));
    index.Remove(Body(0x1000), Owner(1));
    EXPECT_EQ(index.Find(Body(0x1000)), nullptr);
    EXPECT_EQ(index.Size(), 0u);

    index.Add(Body(0x2000), Owner(3));
    index.Clear();
    EXPECT_EQ(index.Find(Body(0x2000)), nullptr);
    EXPECT_EQ(index.Size(), 0u);
    index.Add(Body(0x2000), Owner(4));
    EXPECT_EQ(index.Find(Body(0x2000)), Owner(4));
}

struct Workload
{
    const char* name;
    std::uintptr_t keySpace; // distinct keys drawn from
    std::uintptr_t stride;   // spacing of the keys, as allocations of one size give
    int steps;
};

class BodyOwnerIndexModelTest : public ::testing::TestWithParam<Workload>
{
};

TEST_P(BodyOwnerIndexModelTest, AgreesWithAPlainMap)
{
    const Workload& w = GetParam();
    BodyOwnerIndex index;
    std::map<const kit::RigidBody*, PhysicalObject*> model;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::uintptr_t> key(1, w.keySpace);
    std::uniform_int_distribution<int> op(0, 9);
    for (int step = 0; step < w.steps; ++step) {
        const kit::RigidBody* body = Body(key(random) * w.stride);
        PhysicalObject* owner = Owner(std::uintptr_t(step % 3 + 1));
        const int what = op(random);
        if (what < 5) {
            index.Add(body, owner);
            model.emplace(body, owner);
        } else if (what < 9) {
            index.Remove(body, owner);
            auto it = model.find(body);
            if (it != model.end() && it->second == owner)
                model.erase(it);
        } else {
            index.Clear();
            model.clear();
        }
        ASSERT_EQ(index.Size(), model.size()) << "step " << step;
        if (w.keySpace <= 64 || step % 97 == 0)
            for (std::uintptr_t k = 1; k <= w.keySpace; ++k) {
                auto it = model.find(Body(k * w.stride));
                ASSERT_EQ(index.Find(Body(k * w.stride)), it == model.end() ? nullptr : it->second)
                    << "key " << k << " after step " << step;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, BodyOwnerIndexModelTest,
                         ::testing::Values(Workload{"small_dense", 24, 8, 20000},
                                           Workload{"tiny_wrapping", 9, 16, 40000},
                                           Workload{"allocation_stride", 3000, 1168, 60000},
                                           Workload{"page_stride", 500, 4096, 40000}),
                         [](const ::testing::TestParamInfo<Workload>& info) { return info.param.name; });

// Filling up to thousands of bodies and emptying again in another order leaves every remaining
// body found; the clears of the random table above rarely let the table grow that far.
TEST(BodyOwnerIndexTest, GrowsAndShrinksThroughThousandsOfBodies)
{
    BodyOwnerIndex index;
    std::vector<std::uintptr_t> keys;
    for (std::uintptr_t k = 1; k <= 5000; ++k) {
        keys.push_back(k * 752);
        index.Add(Body(keys.back()), Owner(k));
    }
    ASSERT_EQ(index.Size(), keys.size());
    std::shuffle(keys.begin(), keys.end(), std::mt19937(5));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        index.Remove(Body(keys[i]), Owner(keys[i] / 752));
        if (i % 500 == 0) {
            for (std::size_t j = i + 1; j < keys.size(); ++j)
                ASSERT_EQ(index.Find(Body(keys[j])), Owner(keys[j] / 752)) << "after removing " << i + 1;
        }
    }
    EXPECT_EQ(index.Size(), 0u);
}

} // namespace

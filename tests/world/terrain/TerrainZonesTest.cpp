// Dig and dump zones and the measures scoring reads from them: ordered corners, the initial
// heights taken by the first zone, dig-zone fill against depth, zones reaching beyond the ground,
// and the share of raised ground that lies in dump zones.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/terrain/qwDirtZones.h"

using namespace terrain_test;

namespace {

// 65 x 65 vertices over 65 m: the measures place vertex (i, j) at exactly (i, j) metres.
class Zones : public TerrainTest
{
protected:
    qwTerrain* Flat()
    {
        return Make(65, 65, [](int, int) { return 100; }, {.sizeX = 65, .sizeZ = 65});
    }
    static void Lower(qwTerrain& t, int i0, int i1, int j0, int j1, float metres)
    {
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                t.MoveVertex(-metres, i, j);
    }
};

TEST_F(Zones, CornersAreOrderedAndNonFiniteZonesAreNotAdded)
{
    qwTerrain* t = Flat();
    t->AddDigZone(20, 30, 10, 5, 1.5f);
    t->AddDumpZone(8, 2, 4, 9);
    ASSERT_EQ(t->Zones().GetDigZones().size(), 1u);
    const qwDigZone& dig = *t->Zones().GetDigZones()[0];
    EXPECT_EQ(std::vector<float>({dig.x0, dig.z0, dig.x1, dig.z1, dig.depth}),
              std::vector<float>({10, 5, 20, 30, 1.5f}));
    ASSERT_EQ(t->Zones().GetDumpZones().size(), 1u);
    const qwDumpZone& dump = *t->Zones().GetDumpZones()[0];
    EXPECT_EQ(std::vector<float>({dump.x0, dump.z0, dump.x1, dump.z1}), std::vector<float>({4, 2, 8, 9}));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    t->AddDigZone(nan, 0, 1, 1, 1);
    t->AddDigZone(0, 0, 1, 1, inf);
    t->AddDumpZone(0, -inf, 1, 1);
    EXPECT_EQ(t->Zones().GetDigZones().size(), 1u);
    EXPECT_EQ(t->Zones().GetDumpZones().size(), 1u);
    EXPECT_FLOAT_EQ(t->GetDigZoneArea(), 250.0f);
}

TEST_F(Zones, TheFirstZoneTakesTheInitialHeights)
{
    qwTerrain* t = Flat();
    EXPECT_EQ(t->GetDigZoneFill(), 0.0f);
    EXPECT_EQ(t->GetDumpAccuracy(), 0.0f);
    // Dug before any zone: counts as the initial ground.
    Lower(*t, 10, 19, 10, 19, 2.0f);
    EXPECT_TRUE(t->Heights().GetInitialHeights().empty());
    t->AddDigZone(10, 10, 20, 20, 1.0f);
    EXPECT_EQ(t->Heights().GetInitialHeights(), t->Heights().GetHeights());
    EXPECT_EQ(t->GetDigZoneFill(), 0.0f);
    Lower(*t, 10, 19, 10, 19, 0.5f);
    EXPECT_NEAR(t->GetDigZoneFill(), 50.0f, 0.2f);
}

TEST_F(Zones, FillCountsEachZoneUpToItsDepth)
{
    qwTerrain* t = Flat();
    t->AddDigZone(10, 10, 20, 20, 1.0f);
    t->AddDigZone(30, 30, 40, 40, 1.0f);
    EXPECT_FLOAT_EQ(t->GetDigZoneArea(), 200.0f);
    // Columns and rows 10..19 of the first, dug deeper than asked: full, not more.
    Lower(*t, 10, 19, 10, 19, 1.5f);
    EXPECT_NEAR(t->GetDigZoneFill(), 100.0f, 1e-3f);
    EXPECT_NEAR(t->GetDigZoneFill() / t->GetDigZoneArea() * 100.0f, 50.0f, 1e-3f);
    // Column 20 and row 20 lie outside the first zone's ranges.
    Lower(*t, 20, 20, 0, 64, 1.0f);
    EXPECT_NEAR(t->GetDigZoneFill(), 100.0f, 1e-3f);
}

TEST_F(Zones, ZonesReachingBeyondTheGroundReadOnlyItsSamples)
{
    qwTerrain* t = Flat();
    t->AddDigZone(50, -20, 85, 30, 1.0f);
    t->AddDigZone(-20, -20, 30, 85, 1.0f);
    t->AddDigZone(100, 100, 120, 120, 1.0f);
    Lower(*t, 0, 63, 0, 63, 2.0f);
    const float fill = t->GetDigZoneFill();
    EXPECT_TRUE(std::isfinite(fill));
    EXPECT_GT(fill, 0.0f);
}

struct DumpCase
{
    const char* name;
    float inside, outside; // metres raised at one vertex inside the dump zone and one outside
    float accuracy;
};

class DumpAccuracy : public Zones, public ::testing::WithParamInterface<DumpCase>
{
};

TEST_P(DumpAccuracy, IsTheShareOfRaisedGroundInsideDumpZones)
{
    const DumpCase& c = GetParam();
    qwTerrain* t = Flat();
    t->AddDumpZone(10, 10, 20, 20);
    t->MoveVertex(c.inside, 15, 15);
    t->MoveVertex(c.outside, 40, 40);
    // Lowered ground counts for nothing.
    t->MoveVertex(-3.0f, 12, 12);
    t->MoveVertex(-3.0f, 50, 50);
    EXPECT_NEAR(t->GetDumpAccuracy(), c.accuracy, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Terrain, DumpAccuracy,
                         ::testing::Values(DumpCase{"OnlyOutside", 0, 1, 0}, DumpCase{"NoneRaised", 0, 0, 0},
                                           DumpCase{"EqualInAndOut", 1, 1, 50}, DumpCase{"OnlyInside", 1, 0, 100},
                                           DumpCase{"ThreeToOne", 3, 1, 75}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Zones, DumpZoneEdgesAreInclusive)
{
    qwTerrain* t = Flat();
    t->AddDumpZone(10, 10, 20, 20);
    for (auto [i, j, in] : {std::tuple{10, 10, true}, std::tuple{20, 20, true}, std::tuple{20, 10, true},
                            std::tuple{9, 15, false}, std::tuple{21, 15, false}, std::tuple{15, 21, false}})
        EXPECT_EQ(t->IsInDumpZone(i, j), in) << i << ", " << j;
    // The measures divide by the vertex count, not the cell count: on 64 m, vertex 20 stands at
    // 19.69 m.
    qwTerrain* u = Make(65, 65, [](int, int) { return 100; }, {.sizeX = 64, .sizeZ = 64});
    u->AddDumpZone(0, 0, 19.8f, 19.8f);
    EXPECT_TRUE(u->IsInDumpZone(20, 20));
    EXPECT_FALSE(u->IsInDumpZone(21, 20));
}

} // namespace

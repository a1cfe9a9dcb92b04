// Settling dirt: the index box and the vehicle's dead-zone polygon, the share of each vertex, the
// painting records, boxes that straddle the grid's edges or are far too large, the polygon test
// itself, and ground raised far beyond the samples' range.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/physics/Geometry.h"
#include "tests/world/terrain/TerrainTestFixture.h"

using namespace terrain_test;

namespace {

float Y(const qwTerrain& t, int i, int j)
{
    float y;
    std::memcpy(&y, t.Vertices().GetVertex(i, j, qwTerrain::kGround) + 4, 4);
    return y;
}

int Alpha(const qwTerrain& t, int i, int j)
{
    std::uint32_t colour;
    std::memcpy(&colour,
                t.Vertices().GetVertex(i, j, qwTerrain::kOverlay) + t.Vertices().GetLayout(qwTerrain::kOverlay).colour,
                4);
    return int(colour >> 24);
}

// A 33 x 33 flat terrain with cells of 1 m.
class Settle : public TerrainTest
{
protected:
    qwTerrain* Flat(int side = 33)
    {
        return Make(side, side, [](int, int) { return 100; },
                    {.sizeX = float(side - 1), .relief = 10, .sizeZ = float(side - 1)});
    }
    std::vector<float> Heights(const qwTerrain& t)
    {
        std::vector<float> out;
        for (int j = 0; j < t.Grid().rows; ++j)
            for (int i = 0; i < t.Grid().columns; ++i)
                out.push_back(Y(t, i, j));
        return out;
    }
};

// Holds (10, 10), (11, 10) and (10, 11) of a 1 m grid: its edges' whole-metre deltas are 2.
const qwVector3 kTriangle[3] = {{9.5f, 0, 9.5f}, {11.6f, 0, 9.5f}, {9.5f, 0, 11.6f}};

TEST_F(Settle, VerticesOutsideThePolygonShareTheAmountAndPaintAroundThem)
{
    qwTerrain* t = Flat();
    const std::vector<float> y0 = Heights(*t);
    const float amount = 0.52f;
    t->SettleDirt(amount, {10.2f, 0, 10.7f}, {13.9f, 0, 13.1f}, kTriangle, 3);
    const std::vector<float> y1 = Heights(*t);
    float total = 0.0f;
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i) {
            const std::size_t n = std::size_t(j) * 33 + std::size_t(i);
            const bool inBox = i >= 10 && i <= 13 && j >= 10 && j <= 13;
            const bool inside = (i == 10 && j == 10) || (i == 11 && j == 10) || (i == 10 && j == 11);
            EXPECT_NEAR(y1[n] - y0[n], inBox && !inside ? amount / 13.0f : 0.0f, 1e-5f) << i << ", " << j;
            total += y1[n] - y0[n];
        }
    EXPECT_NEAR(total, amount, 1e-5f);
    // 2 per record: inside vertices and their own cells make none; (12, 12) is a corner of
    // six records, (14, 14) of one.
    EXPECT_EQ(Alpha(*t, 10, 10), 0);
    EXPECT_EQ(Alpha(*t, 11, 11), 2);
    EXPECT_EQ(Alpha(*t, 12, 12), 12);
    EXPECT_EQ(Alpha(*t, 14, 14), 2);
    EXPECT_EQ(Alpha(*t, 15, 14), 0);
    EXPECT_TRUE(t->Drawing().GetRender()->GetOverlay(0, 0)->IsPainted());
    EXPECT_TRUE(t->Drawing().GetRender()->GetGround(0, 0)->IsForced());
}

TEST_F(Settle, PolygonOfFewerThanThreePointsExcludesNothing)
{
    for (int count : {0, 1, 2}) {
        qwTerrain* t = Flat();
        const std::vector<float> y0 = Heights(*t);
        t->SettleDirt(0.8f, {10, 0, 10}, {13, 0, 13}, count ? kTriangle : nullptr, count);
        const std::vector<float> y1 = Heights(*t);
        for (int j = 10; j <= 13; ++j)
            for (int i = 10; i <= 13; ++i)
                EXPECT_NEAR(Y(*t, i, j) - y0[std::size_t(j) * 33 + std::size_t(i)], 0.05f, 1e-5f)
                    << count << ": " << i << ", " << j;
    }
}

TEST_F(Settle, BoxesAreClampedToTheGridAndOnlyMovableVerticesRise)
{
    qwTerrain* t = Flat();
    const std::vector<float> y0 = Heights(*t);
    // Columns and rows 30..32 of which 32 is the last: nine share the amount, four rise.
    t->SettleDirt(0.9f, {30.5f, 0, 30.5f}, {40.0f, 0, 45.0f}, nullptr, 0);
    std::vector<float> y1 = Heights(*t);
    for (int j = 0; j < 33; ++j)
        for (int i = 0; i < 33; ++i) {
            const bool rises = (i == 30 || i == 31) && (j == 30 || j == 31);
            EXPECT_NEAR(y1[std::size_t(j) * 33 + std::size_t(i)] - y0[std::size_t(j) * 33 + std::size_t(i)],
                        rises ? 0.1f : 0.0f, 1e-5f)
                << i << ", " << j;
        }
    // Boxes wholly outside, inverted or not finite change nothing; a huge one is cut to the grid.
    const float inf = std::numeric_limits<float>::infinity();
    t->SettleDirt(1.0f, {-50, 0, -50}, {-40, 0, -40}, nullptr, 0);
    t->SettleDirt(1.0f, {50, 0, 50}, {60, 0, 60}, nullptr, 0);
    t->SettleDirt(1.0f, {1e30f, 0, 1e30f}, {2e30f, 0, 2e30f}, nullptr, 0);
    t->SettleDirt(1.0f, {-2e30f, 0, -2e30f}, {-1e30f, 0, -1e30f}, nullptr, 0);
    t->SettleDirt(1.0f, {20, 0, 20}, {10, 0, 10}, nullptr, 0);
    t->SettleDirt(1.0f, {-inf, 0, 0}, {10, 0, 10}, nullptr, 0);
    t->SettleDirt(std::numeric_limits<float>::quiet_NaN(), {1, 0, 1}, {10, 0, 10}, nullptr, 0);
    EXPECT_EQ(Heights(*t), y1);
    t->SettleDirt(1089.0f, {-1e9f, 0, -1e9f}, {1e9f, 0, 1e9f}, nullptr, 0);
    EXPECT_NEAR(Y(*t, 5, 5) - y1[5 * 33 + 5], 1.0f, 1e-4f);
    EXPECT_EQ(Y(*t, 32, 5), y1[5 * 33 + 32]);
}

TEST_F(Settle, GroundRaisedBeyondTheSamplesStaysAtTheTopOfTheField)
{
    qwTerrain* t = Flat();
    // 2 x (H + 10) = 40 m is the field's top; ask for far more.
    t->SettleDirt(500.0f, {5, 0, 5}, {5, 0, 5}, nullptr, 0);
    const std::uint16_t sample = t->Heights().GetHeights()[5 * 33 + 5];
    EXPECT_EQ(sample, 65535);
    const float top = 65535.0f * t->Grid().metresPerUnit;
    EXPECT_NEAR(Y(*t, 5, 5), top, 1e-3f);
    EXPECT_NEAR(t->GetHeight(5, 5), top, 1e-3f);
    EXPECT_NEAR(HeightField(*t)->GetHeight(5, 5), top, 1e-3f);
    // A dig there takes it down again by what it asks.
    t->MoveVertex(-1.0f, 5, 5);
    EXPECT_NEAR(Y(*t, 5, 5), top - 1.0f, 1e-3f);
}

TEST_F(Settle, ChangeRecordsStopAtAVertexNoQuadHolds)
{
    qwTerrain* t = Flat();
    const std::vector<float> y0 = Heights(*t);
    t->ApplyVertexChanges({{3, 3, 0.5f, 0.0f}, {4, 4, 0.0f, 0.5f}, {32, 3, 0.5f, 0.0f}, {5, 5, 0.5f, 0.0f}});
    EXPECT_NEAR(Y(*t, 3, 3) - y0[3 * 33 + 3], 0.5f, 1e-5f);
    EXPECT_EQ(Alpha(*t, 3, 3), 0);
    EXPECT_EQ(Alpha(*t, 4, 4), 127);
    EXPECT_EQ(Y(*t, 4, 4), y0[4 * 33 + 4]);
    EXPECT_EQ(Y(*t, 5, 5), y0[5 * 33 + 5]);
    EXPECT_NEAR(t->Drawing().GetRender()->GetGround(0, 0)->ReadVertexY(3, 3), Y(*t, 3, 3), 1e-6f);
}

// ---- The polygon test ----

struct PolygonCase
{
    const char* name;
    std::vector<qwVector3> polygon;
    float x, z;
    bool inside;
};

class InsidePolygon : public ::testing::TestWithParam<PolygonCase>
{
};

TEST_P(InsidePolygon, UsesWholeMetreEdgeDeltasOnXAndZ)
{
    const PolygonCase& c = GetParam();
    EXPECT_EQ(qwTerrainDigging::IsInsidePolygon(c.polygon.data(), int(c.polygon.size()), {c.x, 1000.0f, c.z}),
              c.inside);
}

// Counter-clockwise seen from above with x to the right and z up the page.
const std::vector<qwVector3> kSquare = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
// Edges shorter than 1 m: every delta truncates to 0 and nothing lies outside any edge.
const std::vector<qwVector3> kTiny = {{0, 0, 0}, {0.5f, 0, 0}, {0.5f, 0, 0.5f}, {0, 0, 0.5f}};

INSTANTIATE_TEST_SUITE_P(Terrain, InsidePolygon,
                         ::testing::Values(PolygonCase{"Centre", kSquare, 5, 5, true},
                                           PolygonCase{"OnAnEdge", kSquare, 10, 5, true},
                                           PolygonCase{"OnACorner", kSquare, 0, 0, true},
                                           PolygonCase{"OutsideLeft", kSquare, -0.1f, 5, false},
                                           PolygonCase{"OutsideRight", kSquare, 10.1f, 5, false},
                                           PolygonCase{"OutsideNear", kSquare, 5, -0.1f, false},
                                           PolygonCase{"OutsideFar", kSquare, 5, 10.1f, false},
                                           PolygonCase{"TinyInside", kTiny, 0.2f, 0.2f, true},
                                           PolygonCase{"TinyFarAway", kTiny, 300, -40, true},
                                           PolygonCase{"NoPoints", {}, 5, 5, false},
                                           PolygonCase{"TwoPoints", {{0, 0, 0}, {10, 0, 10}}, 5, 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

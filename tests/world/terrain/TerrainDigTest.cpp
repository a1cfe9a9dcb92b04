// Digging: which vertices of a triangle move and how far, what a dig answers, the dig map's floors,
// the scrape sounds, the painted overlay, the copies of a vertex in the quads that share it, and
// the physics ground under a dug spot.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "platform/physics/Geometry.h"
#include "services/base/qwRandom.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/world/WorldRecorder.h"
#include "tests/world/terrain/TerrainTestFixture.h"

using namespace terrain_test;

namespace {

// Copies the four bytes after the first float of the ground layer's vertex (i, j) into a float.
// memcpy keeps the read free of alignment and aliasing trouble. Every height check in the file
// goes through this.
float Y(const qwTerrain& t, int i, int j)
{
    float y;
    std::memcpy(&y, t.Vertices().GetVertex(i, j, qwTerrain::kGround) + 4, 4);
    return y;
}

// Reads the overlay layer's 32-bit colour at the offset its layout gives and returns the top eight
// bits. The painting tests treat this as the paint weight, 0 where nothing was painted and 255 at
// saturation.
std::uint8_t Alpha(const qwTerrain& t, int i, int j)
{
    std::uint32_t colour;
    std::memcpy(&colour,
                t.Vertices().GetVertex(i, j, qwTerrain::kOverlay) + t.Vertices().GetLayout(qwTerrain::kOverlay).colour,
                4);
    return std::uint8_t(colour >> 24);
}

// Heights in row-major order, j outer and i inner, so index n = j * columns + i matches the tests'
// own indexing.
std::vector<float> AllY(const qwTerrain& t)
{
    std::vector<float> out;
    for (int j = 0; j < t.Grid().rows; ++j)
        for (int i = 0; i < t.Grid().columns; ++i)
            out.push_back(Y(t, i, j));
    return out;
}

// Paint weights in the same row-major order, widened to int so whole vectors compare directly
// before and after a dig.
std::vector<int> AllAlpha(const qwTerrain& t)
{
    std::vector<int> out;
    for (int j = 0; j < t.Grid().rows; ++j)
        for (int i = 0; i < t.Grid().columns; ++i)
            out.push_back(Alpha(t, i, j));
    return out;
}

// The height map's 16-bit sample for vertex (i, j). The size_t casts keep the row-major index from
// overflowing int on large grids.
std::uint16_t Sample(const qwTerrain& t, int i, int j)
{
    return t.Heights().GetHeights()[std::size_t(j) * std::size_t(t.Grid().columns) + std::size_t(i)];
}

// The sample a height of y metres should have: y over (relief + 10) scaled to 32768 and truncated.
// With relief 25.5, y = 10 gives 10 / 35.5 * 32768 = 9230.7, stored as 9230.
std::uint16_t SampleOf(const qwTerrain& t, float y)
{
    return std::uint16_t(std::trunc(y / (t.Grid().relief + 10.0f) * 32768.0f));
}

// Adds a reset of the process-wide dig call counter before each test. The every-hundredth scrape
// then counts from the test's own first Dig.
class Dig : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        qwTerrainDigging::ResetDigCallCount();
    }
};

// ---- The flat triangle, its samples and the physics ground ----

TEST_F(Dig, FlatTriangleSinksWholeAndTheGroundFollowsAtOnce)
{
    qwTerrain* t = Make(65, 65, [](int, int) { return 128; });
    ASSERT_TRUE(t->IsBuilt());
    const float cx = 10.0f + 1.0f / 3.0f, cz = 10.0f + 1.0f / 3.0f; // centroid of triangle A
    // Kept so the end of the test can check that the dig updated this same height field rather
    // than swapping in a new one.
    const kit::HeightFieldInteger* field = HeightField(*t);
    ASSERT_NE(field, nullptr);
    // A 0.1 m ball dropped 0.15 m above the ground settles in 60 frames at ground height plus its
    // radius. That gives a physical reading of where the ground is.
    auto ball = physics_test::MakeBody(physics_test::BallGeometry(0.1f), 1.0f);
    const float before = t->GetHeight(cx, cz);
    physics->AddRigidBody(ball.get(), {cx, before + 0.15f, cz}, qwQuaternion());
    Frames(60);
    const float restBefore = ball->GetPosition().y;
    EXPECT_NEAR(restBefore, before + 0.1f, 0.01f);

    // Snapshot of every height, so only the three corners of triangle A may differ after the dig.
    const std::vector<float> y0 = AllY(*t);
    // On a flat triangle all three corners sink, and Dig answers the full amount asked.
    EXPECT_NEAR(t->Dig(cx, 0.0f, cz, 0.1f), 0.1f, 1e-5f);
    EXPECT_NEAR(t->GetHeight(cx, cz), before - 0.1f, 1e-4f);
    const std::vector<float> y1 = AllY(*t);
    int moved = 0;
    for (int j = 0; j < 65; ++j)
        for (int i = 0; i < 65; ++i) {
            const std::size_t n = std::size_t(j) * 65 + std::size_t(i);
            // The corners of triangle A of cell (10, 10), in the same pattern the DigMoves cases
            // spell out for cell (1, 1).
            const bool inA = (i == 10 && j == 10) || (i == 10 && j == 11) || (i == 11 && j == 10);
            if (inA) {
                ++moved;
                EXPECT_NEAR(y0[n] - y1[n], 0.1f, 1e-5f) << i << ", " << j;
            } else {
                EXPECT_EQ(y0[n], y1[n]) << i << ", " << j;
            }
            // Every vertex, moved or not, must keep its height map sample in step with its drawn
            // height.
            EXPECT_EQ(Sample(*t, i, j), SampleOf(*t, y1[n])) << i << ", " << j;
        }
    EXPECT_EQ(moved, 3);

    Frames(60);
    // Another 60 frames let the ball follow the lowered ground down by the same 0.1 m. This shows
    // the physics ground changed without rebuilding anything.
    EXPECT_NEAR(ball->GetPosition().y, restBefore - 0.1f, 0.01f);
    EXPECT_EQ(HeightField(*t), field);
}

// ---- Which vertex moves ----

struct MoveCase
{
    const char* name;
    std::vector<std::array<int, 3>> pixels; // column, row, pixel; the rest 100
    // Dig point in metres, and the metres asked of the dig.
    float x, z, amount;
    std::vector<std::array<int, 2>> movers; // each drops by the returned amount
    float result;                           // < 0: the amount
};

class DigMoves : public Dig, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(DigMoves, MovesTheRightVerticesByTheRightAmount)
{
    const MoveCase& c = GetParam();
    // 6 x 6 vertices a metre apart, relief 25.5 m: a pixel is 0.1 m.
    qwTerrain* t = Make(6, 6,
                        [&](int i, int j) {
                            for (const auto& p : c.pixels)
                                if (p[0] == i && p[1] == j)
                                    return std::uint8_t(p[2]);
                            return std::uint8_t(100);
                        },
                        {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    ASSERT_TRUE(t->IsBuilt());
    const std::vector<float> y0 = AllY(*t);
    const std::vector<int> a0 = AllAlpha(*t);
    const float got = t->Dig(c.x, 0.0f, c.z, c.amount);
    // A negative result in the case means the dig is expected to take exactly what was asked.
    const float want = c.result < 0.0f ? c.amount : c.result;
    EXPECT_NEAR(got, want, 1e-5f);
    const std::vector<float> y1 = AllY(*t);
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 6; ++i) {
            const std::size_t n = std::size_t(j) * 6 + std::size_t(i);
            bool mover = false;
            for (const auto& m : c.movers)
                mover = mover || (m[0] == i && m[1] == j);
            EXPECT_TRUE(std::isfinite(y1[n]));
            // Each listed mover drops by the answered amount and every other vertex stays put, so
            // the answer and the heights agree.
            EXPECT_NEAR(y0[n] - y1[n], mover ? want : 0.0f, 1e-5f) << i << ", " << j;
            EXPECT_EQ(Sample(*t, i, j), SampleOf(*t, y1[n])) << i << ", " << j;
            // Normals stay finite after a drop, including around vertices at height zero.
            qwVector3 normal = t->ComputeVertexNormal(i, j);
            EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z));
        }
    // Only a dig that moved something paints.
    EXPECT_EQ(AllAlpha(*t) != a0, want > 0.0f);
}

// The cases expect these rules. One low corner: of the other two, the higher moves, and on a tie
// the first listed. Two low corners: the third moves. Flat: all three move. Example: (1, 1) = 50,
// (1, 2) = 120, (2, 1) = 150 moves (2, 1). A mover in the last column or row makes the whole dig
// answer 0.
INSTANTIATE_TEST_SUITE_P(
    Terrain, DigMoves,
    ::testing::Values(
        // Triangle A of cell (1, 1) is (1, 1), (1, 2), (2, 1); B is (1, 2), (2, 2), (2, 1).
        MoveCase{"OneLowHigherOtherMoves", {{1, 1, 50}, {1, 2, 120}, {2, 1, 150}}, 1.3f, 1.3f, 0.1f, {{2, 1}}, -1},
        MoveCase{"OneLowTieFirstListedMoves", {{1, 1, 50}, {1, 2, 150}, {2, 1, 150}}, 1.3f, 1.3f, 0.1f, {{1, 2}}, -1},
        MoveCase{"TwoLowThirdMoves", {{1, 1, 50}, {1, 2, 60}, {2, 1, 200}}, 1.3f, 1.3f, 0.1f, {{2, 1}}, -1},
        MoveCase{"TriangleBTwoLow", {{1, 2, 50}, {2, 2, 200}, {2, 1, 60}}, 1.7f, 1.7f, 0.25f, {{2, 2}}, -1},
        // The dig point lies on the line through (1, 1) and (1, 2), which stay.
        MoveCase{"PointOnTheStayingEdge", {{1, 1, 50}, {1, 2, 100}, {2, 1, 150}}, 1.0f, 1.5f, 0.1f, {{2, 1}}, -1},
        MoveCase{"FlatTriangleB", {}, 1.7f, 1.7f, 0.1f, {{1, 2}, {2, 2}, {2, 1}}, -1},
        // Vertices in the last column (5) never move: a dig that would move one digs nothing.
        MoveCase{"FlatTouchingLastColumn", {}, 4.2f, 1.2f, 0.1f, {}, 0},
        MoveCase{"MoverInLastColumn", {{4, 1, 50}, {4, 2, 100}, {5, 1, 150}}, 4.3f, 1.3f, 0.1f, {}, 0},
        MoveCase{"MoverInLastRow", {{1, 4, 50}, {2, 4, 100}, {1, 5, 150}}, 1.3f, 4.3f, 0.1f, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dig, ShallowFlatTriangleStopsAtZeroAndAnswersWhatItDropped)
{
    qwTerrain* t = Make(6, 6, [](int, int) { return 100; }, {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    // MoveVertex takes a delta, so moving by 0.05 minus the current height sets each corner of
    // triangle A to exactly 0.05 m.
    for (auto [i, j] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}})
        t->MoveVertex(0.05f - Y(*t, i, j), i, j);
    // Asked 0.1 with only 0.05 above zero, the dig clamps at zero and answers what it actually
    // dropped.
    EXPECT_NEAR(t->Dig(1.3f, 0, 1.3f, 0.1f), 0.05f, 1e-5f);
    for (auto [i, j] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        EXPECT_EQ(Y(*t, i, j), 0.0f);
        EXPECT_EQ(Sample(*t, i, j), 0);
    }
    // With the triangle at zero nothing is left, so the answer is 0.
    EXPECT_EQ(t->Dig(1.3f, 0, 1.3f, 0.1f), 0.0f);
}

TEST_F(Dig, MoveVertexStopsAtZeroAndNeverMovesTheLastColumnOrRow)
{
    qwTerrain* t = Make(6, 6, [](int, int) { return 100; }, {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    // A delta far below the ground clamps at zero and leaves the sample at zero as well.
    t->MoveVertex(-1000.0f, 2, 2);
    EXPECT_EQ(Y(*t, 2, 2), 0.0f);
    EXPECT_EQ(Sample(*t, 2, 2), 0);
    const std::vector<float> y0 = AllY(*t);
    const std::vector<std::uint16_t> s0 = t->Heights().GetHeights();
    // Last column, last row, their shared corner and indices outside the grid (-1 and 6) must all
    // be ignored.
    for (auto [i, j] : {std::pair{5, 2}, std::pair{2, 5}, std::pair{5, 5}, std::pair{-1, 2}, std::pair{2, 6}})
        t->MoveVertex(-1.0f, i, j);
    // A NaN delta must change neither heights nor samples.
    t->MoveVertex(std::numeric_limits<float>::quiet_NaN(), 3, 3);
    EXPECT_EQ(AllY(*t), y0);
    EXPECT_EQ(t->Heights().GetHeights(), s0);
}

// ---- Refused digs ----

struct RefusedCase
{
    const char* name;
    float x, z, amount;
};

class DigRefused : public Dig, public ::testing::WithParamInterface<RefusedCase>
{
};

TEST_P(DigRefused, AnswersZeroAndChangesNothing)
{
    const RefusedCase& c = GetParam();
    // A sloped map, so a refused dig that moved anything would show in the heights, paint or
    // samples.
    qwTerrain* t = Make(9, 9, [](int i, int j) { return std::uint8_t(90 + i * 5 + j * 3); });
    const std::vector<float> y0 = AllY(*t);
    const std::vector<int> a0 = AllAlpha(*t);
    const std::vector<std::uint16_t> s0 = t->Heights().GetHeights();
    // Refusal must leave heights, paint weights and samples unchanged, not just answer 0.
    EXPECT_EQ(t->Dig(c.x, 5.0f, c.z, c.amount), 0.0f);
    EXPECT_EQ(AllY(*t), y0);
    EXPECT_EQ(AllAlpha(*t), a0);
    EXPECT_EQ(t->Heights().GetHeights(), s0);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Refused cases: points on the far edges or below zero, amounts that are zero, negative or not
// finite, and coordinates that are not finite.
INSTANTIATE_TEST_SUITE_P(
    Terrain, DigRefused,
    ::testing::Values(RefusedCase{"FarEdgeX", 64.0f, 10.0f, 0.1f}, RefusedCase{"FarEdgeZ", 10.0f, 64.0f, 0.1f},
                      RefusedCase{"BelowZeroZ", 10.0f, -0.01f, 0.1f}, RefusedCase{"BelowZeroX", -0.01f, 10.0f, 0.1f},
                      RefusedCase{"AmountZero", 10.2f, 10.2f, 0.0f}, RefusedCase{"AmountNegative", 10.2f, 10.2f, -0.1f},
                      RefusedCase{"AmountNaN", 10.2f, 10.2f, kNaN}, RefusedCase{"AmountInfinite", 10.2f, 10.2f, kInf},
                      RefusedCase{"XNaN", kNaN, 10.2f, 0.1f}, RefusedCase{"ZInfinite", 10.2f, kInf, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dig, UnbuiltTerrainDigsNothing)
{
    // Built from a missing height map, the terrain stays unbuilt. Every editing call must then be
    // a no-op on its empty heights.
    qwTerrain* t = MakeFrom("missing.bmp");
    EXPECT_EQ(t->Dig(1, 1, 1, 0.1f), 0.0f);
    t->MoveVertex(1.0f, 1, 1);
    t->PaintVertex(1.0f, 1, 1);
    t->SettleDirt(1.0f, {0, 0, 0}, {5, 0, 5}, nullptr, 0);
    EXPECT_TRUE(t->Heights().GetHeights().empty());
}

// ---- The dig map ----

class DigMap : public Dig
{
protected:
    // Writes "dig.bmp" of the given size with pixel(i, j) as the floor.
    void WriteDigMap(int columns, int rows, const PixelFn& pixel)
    {
        // Dig maps use the height map's bitmap format, one pixel per vertex.
        dir.Write("dig.bmp", HeightMapBmp(columns, rows, pixel));
    }
};

// The dig map equals the ground everywhere, so the mover is already at its floor. Both the dig and
// GetDigAllowance give 0.
TEST_F(DigMap, FloorAtTheMoversOwnPixelForbidsTheDig)
{
    qwTerrain* t = Make(6, 6, [](int, int) { return 100; }, {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    WriteDigMap(6, 6, [](int, int) { return 100; });
    t->SetDigMap("dig.bmp");
    ASSERT_TRUE(t->Zones().HasDigMap());
    const std::vector<float> y0 = AllY(*t);
    EXPECT_EQ(t->Dig(1.3f, 0, 1.3f, 0.1f), 0.0f);
    EXPECT_EQ(AllY(*t), y0);
    EXPECT_EQ(t->Zones().GetDigAllowance(1, 1, 0.1f), 0.0f);
}

TEST_F(DigMap, TheMovingVertexsFloorDecidesNotTheCellCorner)
{
    // (1, 1) is low and at its floor; the mover (2, 1) may drop 3 pixels, 0.3 m.
    qwTerrain* t = Make(6, 6,
                        [](int i, int j) -> std::uint8_t {
                            if (i == 1 && j == 1)
                                return 50;
                            if (i == 1 && j == 2)
                                return 120;
                            return i == 2 && j == 1 ? 150 : 100;
                        },
                        {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    // Only (1, 1) and the mover (2, 1) have floors above zero. (1, 1) sits at its floor but stays
    // put, so it must not block the dig.
    WriteDigMap(6, 6, [](int i, int j) -> std::uint8_t {
        if (i == 1 && j == 1)
            return 50;
        return i == 2 && j == 1 ? 147 : 0;
    });
    t->SetDigMap("dig.bmp");
    const float y21 = Y(*t, 2, 1);
    EXPECT_NEAR(t->Dig(1.3f, 0, 1.3f, 0.1f), 0.1f, 1e-5f);
    EXPECT_NEAR(Y(*t, 2, 1), y21 - 0.1f, 1e-5f);
    // Asking 1 m drops it only to its floor, within one sample unit.
    const float floor = 0.3f - 0.1f;
    const float got = t->Dig(1.3f, 0, 1.3f, 1.0f);
    EXPECT_NEAR(got, floor, 0.01f);
    EXPECT_NEAR(Y(*t, 2, 1), y21 - 0.1f - got, 1e-5f);
    // The total drop matches the 0.3 m room to within one 16-bit sample unit, plus rounding.
    EXPECT_NEAR(Y(*t, 2, 1), y21 - 0.3f, t->Grid().metresPerUnit + 0.01f);
    // At its floor the mover cannot drop, so the dig answers 0.
    EXPECT_EQ(t->Dig(1.3f, 0, 1.3f, 1.0f), 0.0f);
}

// A dig map pixel is the lowest height digging may reach there, in the height map's levels: the
// ground over a uniform height map of level 100 (a level is 0.1 m here) can be dug down to the dig
// map and no further; a dig map at or above the ground lets nothing be dug.
struct FloorCase
{
    const char* name;
    int digLevel; // the dig map's level everywhere; the height map's is 100
    float asked;  // metres asked of one dig
    float dug;    // metres the dig takes
};

class DigMapFloor : public DigMap, public ::testing::WithParamInterface<FloorCase>
{
};

TEST_P(DigMapFloor, DigsDownToTheDigMapAndNoFurther)
{
    const FloorCase& c = GetParam();
    qwTerrain* t = Make(6, 6, [](int, int) { return 100; }, {.sizeX = 5, .relief = 25.5f, .sizeZ = 5});
    WriteDigMap(6, 6, [&](int, int) { return static_cast<std::uint8_t>(c.digLevel); });
    t->SetDigMap("dig.bmp");
    ASSERT_TRUE(t->Zones().HasDigMap());
    const std::vector<float> y0 = AllY(*t);
    // Within a sample unit of the height map's 16-bit heights.
    EXPECT_NEAR(t->Dig(2.3f, 0, 2.3f, c.asked), c.dug, t->Grid().metresPerUnit + 1e-5f);
    if (c.dug == 0.0f) {
        EXPECT_EQ(AllY(*t), y0);
    }
    // Once at the floor, no more.
    t->Dig(2.3f, 0, 2.3f, 10.0f);
    EXPECT_EQ(t->Dig(2.3f, 0, 2.3f, 0.1f), 0.0f);
}

// Level 70 leaves 3 m of room and level 0 leaves the full 10 m, so those digs take what is asked.
// Levels 100 and 130 leave none.
INSTANTIATE_TEST_SUITE_P(Levels, DigMapFloor,
                         ::testing::Values(FloorCase{"FarBelowDigsWhatIsAsked", 70, 0.5f, 0.5f},
                                           FloorCase{"JustBelowDigsToTheFloor", 97, 1.0f, 0.3f},
                                           FloorCase{"LevelZeroDigsWhatIsAsked", 0, 2.0f, 2.0f},
                                           FloorCase{"EqualDigsNothing", 100, 0.5f, 0.0f},
                                           FloorCase{"AboveDigsNothing", 130, 0.5f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DigMap, MapsOfAnotherSizeOrDepthAreDropped)
{
    qwTerrain* t = Make(6, 6, [](int, int) { return 100; });
    // A valid map is installed first. A rejected one must then remove it, not merely fail to add a
    // second.
    auto has = [&](const std::vector<std::uint8_t>& bytes) {
        WriteDigMap(6, 6, [](int, int) { return 100; });
        t->SetDigMap("dig.bmp");
        EXPECT_TRUE(t->Zones().HasDigMap());
        dir.Write("other.bmp", bytes);
        t->SetDigMap("other.bmp");
        return t->Zones().HasDigMap();
    };
    // A colour bitmap, one column too many, one row too few, and a truncated file are each
    // rejected.
    EXPECT_FALSE(has(ColourBmp(6, 6, [](int, int) { return 0x646464u; })));
    EXPECT_FALSE(has(HeightMapBmp(7, 6, [](int, int) { return 100; })));
    EXPECT_FALSE(has(HeightMapBmp(6, 5, [](int, int) { return 100; })));
    EXPECT_FALSE(has({'B', 'M', 1, 2, 3}));
    WriteDigMap(6, 6, [](int, int) { return 100; });
    t->SetDigMap("dig.bmp");
    // A missing file also drops the current map. The final dig then takes its full 0.1 m without
    // any floor.
    t->SetDigMap("missing.bmp");
    EXPECT_FALSE(t->Zones().HasDigMap());
    EXPECT_NEAR(t->Dig(1.3f, 0, 1.3f, 0.1f), 0.1f, 1e-5f);
}

// ---- Scrape sounds ----

TEST_F(Dig, EveryHundredthCallScrapesOnceAtTheDigPoint)
{
    qwTerrain* t = Make(9, 9, [](int, int) { return 100; });
    bftest::WorldRecorder recorder;
    // Drawing two values after seeding predicts the sound variants for calls 1 and 101. Reseeding
    // makes the terrain draw the same values, which assumes it draws nothing else in between.
    SeedRandom(77);
    const int k1 = RandomInt(5);
    const int k101 = RandomInt(5);
    SeedRandom(77);
    auto line = [](int k, const char* at) {
        // The expected recorder line: variant number, then 0, then the dig point as given.
        return "sound Sounds\\dirt_scrape" + std::to_string(k) + ".wav 0 at " + std::string(at);
    };
    // The first call lies outside the terrain and still sounds.
    EXPECT_EQ(t->Dig(-5.0f, 12.5f, 3.0f, 0.01f), 0.0f);
    ASSERT_EQ(recorder.Lines("sound"), (std::vector<std::string>{line(k1, "-5 12.5 3")}));
    for (int call = 2; call <= 100; ++call)
        t->Dig(20.25f, 1.0f, 20.5f, call % 2 ? 0.0f : 0.001f);
    EXPECT_EQ(recorder.Lines("sound").size(), 1u);
    t->Dig(30.5f, 11.0f, 40.25f, 0.01f);
    EXPECT_EQ(recorder.Lines("sound"), (std::vector<std::string>{line(k1, "-5 12.5 3"), line(k101, "30.5 11 40.25")}));
    // Every call is counted, refused or not, so the counter ends at 101.
    EXPECT_EQ(qwTerrainDigging::GetDigCallCount(), 101u);
}

// ---- Painting ----

TEST_F(Dig, PaintingSaturatesAtFullAlphaAndMarksTheQuads)
{
    qwTerrain* t = Make(65, 65, [](int, int) { return 128; });
    // Twenty digs of 0.01 m in cell (40, 20) paint more than 255 in total. The weight must
    // saturate, not wrap.
    for (int n = 0; n < 20; ++n)
        t->Dig(40.3f, 0, 20.3f, 0.01f);
    for (auto [i, j] : {std::pair{40, 20}, std::pair{40, 21}, std::pair{41, 20}, std::pair{41, 21}})
        EXPECT_EQ(Alpha(*t, i, j), 255) << i << ", " << j;
    EXPECT_EQ(Alpha(*t, 39, 20), 0);
    EXPECT_EQ(Alpha(*t, 42, 20), 0);
    qwTerrainRender* render = t->Drawing().GetRender();
    // With 32 cells per quad, column 40 lies in quad (1, 0). That quad's overlay is painted and
    // its ground forced, while quad (0, 0) and quad (1, 1) are untouched.
    EXPECT_TRUE(render->GetOverlay(1, 0)->IsPainted());
    EXPECT_TRUE(render->GetGround(1, 0)->IsForced());
    EXPECT_FALSE(render->GetOverlay(0, 0)->IsPainted());
    EXPECT_FALSE(render->GetGround(1, 1)->IsForced());
    // The drawn copy carries the colour.
    const std::vector<std::uint8_t> v = render->GetOverlay(1, 0)->ReadVertex(8, 20);
    ASSERT_FALSE(v.empty());
    std::uint32_t colour;
    std::memcpy(&colour, v.data() + t->Vertices().GetLayout(qwTerrain::kOverlay).colour, 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST_F(Dig, PaintWeightFollowsNearness)
{
    qwTerrain* t = Make(9, 9, [](int, int) { return 100; }, {.sizeX = 8, .sizeZ = 8});
    // At the corner (2, 2) itself: weight 1 there, 0.5 at (3, 2) and (2, 3) (each painted twice
    // or once as the diagonal says), 0 at (3, 3).
    t->PaintCell(2.0f, 2.0f, 2, 2);
    EXPECT_EQ(Alpha(*t, 2, 2), 255);
    EXPECT_EQ(Alpha(*t, 3, 2), 254); // trunc(127.5) twice
    EXPECT_EQ(Alpha(*t, 2, 3), 254);
    EXPECT_EQ(Alpha(*t, 3, 3), 0);
    t->PaintVertex(0.5f, 8, 3); // last column: ignored
    EXPECT_EQ(Alpha(*t, 8, 3), 0);
}

// ---- Copies of a vertex in the quads that share it ----

struct CopyCase
{
    const char* name;
    // The vertex to move and paint, and how many quads hold a copy of it.
    int i, j;
    int copies;
};

class DigCopies : public Dig, public ::testing::WithParamInterface<CopyCase>
{
};

TEST_P(DigCopies, EveryQuadHoldingTheVertexGetsItsPositionNormalAndColour)
{
    const CopyCase& c = GetParam();
    qwTerrain* t = Make(65, 65, [](int i, int j) { return std::uint8_t(100 + (i * 3 + j * 5) % 50); });
    t->MoveVertex(-0.7f, c.i, c.j);
    t->PaintVertex(0.6f, c.i, c.j);
    qwTerrainRender* render = t->Drawing().GetRender();
    int copies = 0;
    for (int qz = 0; qz < 2; ++qz)
        for (int qx = 0; qx < 2; ++qx) {
            // The vertex's position inside quad (qx, qz). Example: (32, 32) is (32, 32) in quad
            // (0, 0), (0, 32) in (1, 0), (32, 0) in (0, 1) and (0, 0) in (1, 1), giving four
            // copies.
            const int lc = c.i - qx * 32, lr = c.j - qz * 32;
            if (lc < 0 || lc > 32 || lr < 0 || lr > 32)
                continue;
            ++copies;
            for (int layer : {qwTerrain::kGround, qwTerrain::kOverlay}) {
                qwTerrainQuad* q = layer == qwTerrain::kGround ? render->GetGround(qx, qz) : render->GetOverlay(qx, qz);
                const std::vector<std::uint8_t> v = q->ReadVertex(lc, lr);
                const std::uint8_t* master = t->Vertices().GetVertex(c.i, c.j, layer);
                // Position and normal, and the overlay's colour.
                const std::size_t bytes = layer == qwTerrain::kGround ? 24 : 28;
                // The copy must be a whole vertex of the layer's stride before its leading bytes
                // are compared with the master.
                ASSERT_EQ(v.size(), t->Vertices().GetLayout(layer).stride);
                EXPECT_EQ(std::memcmp(v.data(), master, bytes), 0) << qx << ", " << qz << " layer " << layer;
            }
        }
    EXPECT_EQ(copies, c.copies);
}

// Interior vertices sit in one quad, quad edges in two and quad corners in four. A corner on the
// map's own edge has only two.
INSTANTIATE_TEST_SUITE_P(Terrain, DigCopies,
                         ::testing::Values(CopyCase{"Interior", 5, 7, 1}, CopyCase{"LeftEdgeOfAQuad", 32, 7, 2},
                                           CopyCase{"PreviousRowEdge", 7, 32, 2}, CopyCase{"QuadCorner", 32, 32, 4},
                                           CopyCase{"CornerOnTheMapsLeftEdge", 0, 32, 2},
                                           CopyCase{"CornerOnTheMapsNearEdge", 32, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

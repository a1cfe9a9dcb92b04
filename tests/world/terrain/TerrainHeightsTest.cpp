// The terrain's samples, the physics ground over them and the height queries: the sample formula
// in single precision, resting bodies, the cell diagonal the collision uses, the rectangle's border,
// the bound over a rectangle, the initial heights, the segment cast, the vertex normals and layouts, and the maps and
// numbers a build refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <regex>
#include <sstream>

#include "physics/PhysicsBody.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/RigidBody.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/physics/PhysicsScene.h"
#include "tests/support/render/ImageWriters.h"
#include "tests/world/terrain/TerrainTestFixture.h"

using namespace terrain_test;

namespace {

// Uneven test ground: a sine-cosine swell of ±100 around 128 plus a 0–16 ripple from (7c + 13r)
// mod 17, so values stay within 28–244 and fit a byte; at (0, 0) it gives 128.
std::uint8_t Bumpy(int c, int r)
{
    return static_cast<std::uint8_t>(128 + 100 * std::sin(c * 0.37) * std::cos(r * 0.23) + (c * 7 + r * 13) % 17);
}

// ---- Samples ----

struct SampleCase
{
    // Height range the build is given.
    float relief;
    // Value of every pixel of the 3 × 3 map.
    std::uint8_t pixel;
    // Expected raw sample at the centre of the map.
    std::uint16_t sample;
    // Expected height in metres anywhere on the flat ground.
    float metres;
};

// Also serves the plain TEST_F cases below, which share its TerrainTest setup.
class SampleFormula : public TerrainTest, public ::testing::WithParamInterface<SampleCase>
{
};

TEST_P(SampleFormula, PixelBecomesSampleMetresAndPhysicsHeight)
{
    // With one pixel everywhere the ground is flat, so index 4, the centre of the 3 × 3 samples,
    // stands for all of them, and any point, here (20, 40), must give the same metres from the
    // terrain and from its physics height field.
    const SampleCase& c = GetParam();
    qwTerrain* t = Make(3, 3, [&](int, int) { return c.pixel; }, {.relief = c.relief});
    ASSERT_TRUE(t->IsBuilt());
    EXPECT_EQ(t->Heights().GetHeights()[4], c.sample);
    EXPECT_NEAR(t->GetHeight(20, 40), c.metres, 1e-3);
    EXPECT_NEAR(HeightField(*t)->GetHeight(20, 40), c.metres, 1e-3);
}

// The cases fit metres = sample × (10 + relief) / 32768, with pixel 0 at 10 m and pixel 255 at 10
// + relief: at relief 20, pixel 0 is 10922 units, and 10922 × 30 / 32768 ≈ 9.9994 m. Pixel 255
// lands on 32768 for relief 10 but on 32767 for 20 and 50, which pins the single-precision result;
// relief 0 gives 32768 units, or 10 m, for every pixel.
INSTANTIATE_TEST_SUITE_P(Terrain, SampleFormula,
                         ::testing::Values(SampleCase{20, 0, 10922, 9.9994f}, SampleCase{20, 255, 32767, 29.9991f},
                                           SampleCase{10, 0, 16384, 10.0f}, SampleCase{10, 255, 32768, 20.0f},
                                           SampleCase{0, 0, 32768, 10.0f}, SampleCase{0, 255, 32768, 10.0f},
                                           SampleCase{50, 255, 32767, 59.9982f}));

TEST_F(SampleFormula, HighestGroundHoldsABallWithoutWrapping)
{
    // Pixel 255 at relief 10 gives 32768 units, one past the signed 16-bit maximum; a ball of
    // radius 0.5 resting at 20.5 m shows the physics field reads it as 20 m instead of wrapping to
    // a negative height.
    qwTerrain* t = Make(9, 9, [](int, int) { return 255; }, {.relief = 10});
    EXPECT_NEAR(t->GetHeight(31, 17), 20.0f, 0.001f);
    kit::RigidBody* ball = nullptr;
    auto body = physics_test::MakeBody(physics_test::BallGeometry(0.5f), 1.0f);
    physics->AddRigidBody(body.get(), {30, 22, 30}, qwQuaternion());
    ball = body.get();
    Frames(90);
    // After 90 frames the ball's centre sits its radius above the 20 m ground.
    EXPECT_NEAR(ball->GetPosition().y, 20.5f, 0.01f);
}

// Samples above the signed 16-bit range, written in place after the build, hold a body at once.
TEST_F(SampleFormula, SamplesRaisedInPlaceAreFeltAtTheNextSteps)
{
    qwTerrain* t = Make(9, 9, [](int, int) { return 255; }, {.relief = 10});
    // Fetched before the write, so the pointer check below can show the same field is still in
    // use.
    const kit::HeightFieldInteger* field = HeightField(*t);
    ASSERT_NE(field, nullptr);
    // A few steps run on the old samples first.
    Frames(5);
    std::uint16_t* samples = t->Heights().GetSamples();
    for (std::size_t n = 0; n < t->Heights().GetHeights().size(); ++n)
        samples[n] = 40000;
    // The field pointer is unchanged, yet the ball below rests on the new samples, so the field
    // follows writes to the samples without being rebuilt.
    EXPECT_EQ(HeightField(*t), field);
    // 40000 × 20 / 32768 ≈ 24.414 m, so the ball of radius 0.5 settles near 24.914 m.
    EXPECT_NEAR(t->GetHeight(30, 30), 24.414f, 0.001f);
    auto body = physics_test::MakeBody(physics_test::BallGeometry(0.5f), 1.0f);
    physics->AddRigidBody(body.get(), {30, 26, 30}, qwQuaternion());
    Frames(90);
    EXPECT_NEAR(body->GetPosition().y, 24.914f, 0.01f);
}

// ---- The cell diagonal ----

TEST_F(SampleFormula, HeightsAndCollisionSplitCellsAlongTheSameDiagonal)
{
    // Only vertex (1, 0) is raised, by a = 10 m over a base of 10 m; cells of 1 m.
    qwTerrain* t =
        Make(3, 3, [](int c, int r) { return c == 1 && r == 0 ? 255 : 0; }, {.sizeX = 2, .relief = 10, .sizeZ = 2});
    ASSERT_TRUE(t->IsBuilt());
    const float base = 10.0f, a = 10.0f;
    // Cell (0, 0) is split along the diagonal from (1, 0) to (0, 1). Below x + z = 1 the height is
    // base + x·a, so (0.3, 0.3) gives 13 m. Above that line the plane through the raised corner,
    // (0, 1) and (1, 1) gives base + (1 − z)·a, so (0.6, 0.6) gives 14 m, where the other diagonal
    // would give 10 m.
    EXPECT_NEAR(t->GetHeight(0.6f, 0.6f), base + 0.4f * a, 1e-4);
    EXPECT_NEAR(t->GetHeight(0.3f, 0.3f), base + 0.3f * a, 1e-4);
    // The terrain's body is registered for casts, so the segments below hit the physics field.
    physics->AddCastBody(t->GetFirstBody()->GetRigidBody());
    // Points on both sides of the diagonal and in the neighbouring cell; each cast from 60 m down
    // to −10 m must stop at GetHeight.
    for (auto [x, z] : {std::pair{0.6f, 0.6f}, std::pair{0.3f, 0.3f}, std::pair{1.2f, 0.7f}, std::pair{0.9f, 0.05f}}) {
        qwVector3 hit, normal;
        ASSERT_TRUE(physics->CastSegment(hit, normal, {x, 60, z}, {x, -10, z}));
        EXPECT_NEAR(hit.y, t->GetHeight(x, z), 1e-3) << x << ", " << z;
    }
    std::vector<kit::Primitive*> primitives;
    t->GetPrimitives(primitives);
    // The ground is a single height-field primitive on a fixed body with friction 1.
    ASSERT_EQ(primitives.size(), 1u);
    EXPECT_EQ(primitives[0]->GetKind(), kit::KindHeightField);
    EXPECT_FLOAT_EQ(t->GetFirstBody()->GetRigidBody()->GetFriction(), 1.0f);
    EXPECT_TRUE(t->GetFirstBody()->GetRigidBody()->IsFixed());
}

// ---- The rectangle's border and the default height ----

TEST_F(SampleFormula, BorderIsInclusiveAndOutsideIsTheLowestBorderSample)
{
    // Border pixels 200 but one of 3; an interior pixel of 1 is not on the border; the last
    // column is 100.
    qwTerrain* t = Make(5, 5, [](int c, int r) -> std::uint8_t {
        // The lowest border pixel, at column 0, row 2.
        if (c == 0 && r == 2)
            return 3;
        // Lower still, but interior, so it must not become the default.
        if (c == 2 && r == 2)
            return 1;
        // The last column sits below the rest of the border but above 3, so the default stays at
        // the height of the 3.
        return c == 4 ? 100 : 200;
    });
    // Column 0 is on the border, so (0, 32) reads the pixel-3 sample exactly.
    const float metres3 = t->GetHeight(0, 32);
    EXPECT_FLOAT_EQ(t->GetDefaultHeight(), metres3);
    EXPECT_FLOAT_EQ(t->ComputeDefaultHeight(), metres3);
    // Points just outside on either side, and NaN, all fall back to the default height.
    EXPECT_FLOAT_EQ(t->GetHeight(-0.001f, 16), metres3);
    EXPECT_FLOAT_EQ(t->GetHeight(16, 64.001f), metres3);
    EXPECT_FLOAT_EQ(t->GetHeight(NAN, 16), metres3);
    // Index 4 is row 0, column 4, a 100 pixel; x = 64 and z = 64 count as inside and read the last
    // column, not the default.
    const float metres100 = float(t->Heights().GetHeights()[4]) * t->Grid().metresPerUnit;
    EXPECT_FLOAT_EQ(t->GetHeight(64, 16), metres100);
    EXPECT_FLOAT_EQ(t->GetHeight(64, 64), metres100);
}

// ---- The bound over a rectangle ----

// No height under a rectangle is above the bound: on bumpy ground, over rectangles across block
// edges and the border, after a vertex is raised or lowered, and after the samples are written in
// place. Within one block the bound is that block's highest sample.
TEST_F(SampleFormula, CeilingBoundsEveryHeightUnderARectangle)
{
    // 96 cells a side, 1 m each: three blocks of 32 cells a side.
    qwTerrain* t = Make(97, 97, Bumpy, {.sizeX = 96, .relief = 20, .sizeZ = 96});
    ASSERT_TRUE(t->IsBuilt());
    // Checks a 9 × 9 grid of points across the rectangle, corners included, against GetCeiling,
    // allowing 1e-4 m for rounding.
    const auto expectBound = [&](float x0, float z0, float x1, float z1) {
        const float ceiling = t->GetCeiling(x0, z0, x1, z1);
        for (int a = 0; a <= 8; ++a)
            for (int b = 0; b <= 8; ++b) {
                const float x = x0 + (x1 - x0) * float(a) / 8.0f, z = z0 + (z1 - z0) * float(b) / 8.0f;
                ASSERT_LE(t->GetHeight(x, z), ceiling + 1e-4f)
                    << x << ", " << z << " under " << x0 << ", " << z0 << " .. " << x1 << ", " << z1;
            }
    };
    // A fixed seed gives the same 200 rectangles on every run; corners from −10 to 100 reach past
    // the 0–96 m ground on both sides.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> corner(-10.0f, 100.0f), size(0.0f, 20.0f);
    for (int n = 0; n < 200; ++n) {
        const float x = corner(random), z = corner(random);
        expectBound(x, z, x + size(random), z + size(random));
    }
    // Straddles the corner shared by four blocks at 32 m; the next check is a single point on the
    // far corner.
    expectBound(31.5f, 31.5f, 32.5f, 32.5f);
    expectBound(96.0f, 96.0f, 96.0f, 96.0f);

    // Block (0, 0) spans samples 0 to 32 each way, its edge samples included; a rectangle inside
    // it gets exactly the highest of those 33 × 33 samples, in metres.
    std::uint16_t highest = 0;
    for (int j = 0; j <= 32; ++j)
        for (int i = 0; i <= 32; ++i)
            highest = std::max(highest, t->Heights().GetHeights()[std::size_t(j) * 97 + std::size_t(i)]);
    EXPECT_FLOAT_EQ(t->GetCeiling(2, 3, 5, 7), float(highest) * t->Grid().metresPerUnit);

    // After the vertex at (10, 10) is moved up and then down, the bound must still hold over it,
    // and the first block's bound must cover the raised height.
    t->MoveVertex(5.0f, 10, 10);
    expectBound(9.5f, 9.5f, 10.5f, 10.5f);
    EXPECT_GE(t->GetCeiling(2, 3, 5, 7), t->GetHeight(10, 10));
    t->MoveVertex(-8.0f, 10, 10);
    expectBound(9.5f, 9.5f, 10.5f, 10.5f);
    // A write straight into the sample at row 50, column 50 must raise the bound of the rectangle
    // around it to that sample's height.
    t->Heights().GetSamples()[std::size_t(50) * 97 + 50] = 65000;
    expectBound(49.5f, 49.5f, 50.5f, 50.5f);
    EXPECT_FLOAT_EQ(t->GetCeiling(40, 40, 60, 60), 65000.0f * t->Grid().metresPerUnit);

    // Outside the ground, heights fall back to the default, so the bound covers it; a NaN
    // coordinate or a reversed rectangle gives infinity, which no height can exceed.
    EXPECT_GE(t->GetCeiling(-5, -5, -1, -1), t->GetDefaultHeight());
    EXPECT_EQ(t->GetCeiling(NAN, 0, 1, 1), std::numeric_limits<float>::infinity());
    EXPECT_EQ(t->GetCeiling(2, 0, 1, 1), std::numeric_limits<float>::infinity());
}

TEST_F(SampleFormula, DefaultHeightIsCappedAt32768Units)
{
    qwTerrain* t = Make(3, 3, [](int, int) { return 255; }, {.relief = 10});
    std::uint16_t* samples = t->Heights().GetSamples();
    for (std::size_t n = 0; n < 9; ++n)
        samples[n] = 50000;
    // The samples of 50000 are above 32768, yet the default stops at 32768 units, and 32768 × 20 /
    // 32768 = 20 m at relief 10.
    EXPECT_FLOAT_EQ(t->ComputeDefaultHeight(), 20.0f);
}

// ---- Refused maps and numbers ----

struct BadCase
{
    // Becomes each case's test name.
    const char* name;
    // The defaults describe a valid 9 × 9, 8-bit map; each case changes one field.
    int columns = 9, rows = 9, bits = 8;
    // The defaults give 64 × 64 m at relief 10.
    float sizeX = 64, relief = 10, sizeZ = 64;
    // When set, no file is written at all.
    bool missing = false;
};

// Builds one refused terrain for each case.
class BadBuild : public TerrainTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadBuild, LeavesTheTerrainUnbuiltAndAnsweringNothing)
{
    const BadCase& c = GetParam();
    if (!c.missing) {
        if (c.bits == 8) {
            dir.Write("height.bmp", HeightMapBmp(c.columns, c.rows, [](int, int) { return 77; }));
        } else {
            bftest::BmpSpec spec;
            spec.width = c.columns;
            spec.height = c.rows;
            spec.bits = std::uint16_t(c.bits);
            // Maps of other depths are written as raw BMPs whose rows take (columns × bits + 7) /
            // 8 bytes, 27 for 9 columns at 24 bits, filled with 0x55.
            spec.pixels.assign(bftest::BmpSpec{}.pixels.size() + std::size_t((c.columns * c.bits + 7) / 8) * c.rows,
                               0x55);
            if (c.bits == 4)
                spec.extra.assign(64, 0x10);
            dir.Write("height.bmp", bftest::MakeBmp(spec));
        }
    }
    qwTerrain* t = MakeFrom("height.bmp", {.sizeX = c.sizeX, .relief = c.relief, .sizeZ = c.sizeZ});
    // A refused build leaves nothing usable: heights answer −1, casts miss, there is no primitive,
    // render or body, and the calls that add to a scene return null and add nothing.
    EXPECT_FALSE(t->IsBuilt());
    // The cause the level names the map with.
    EXPECT_FALSE(t->GetBuildFault().empty());
    EXPECT_EQ(t->GetHeight(1, 1), -1.0f);
    EXPECT_EQ(t->GetInitialHeight(1, 1), -1.0f);
    qwVector3 point, normal;
    EXPECT_FALSE(t->IntersectSegment({1, 50, 1}, {1, -50, 1}, point, normal));
    std::vector<kit::Primitive*> primitives;
    t->GetPrimitives(primitives);
    EXPECT_TRUE(primitives.empty());
    EXPECT_EQ(t->Drawing().GetRender(), nullptr);
    EXPECT_EQ(t->GetBodyCount(), 0);
    qwScene scene;
    EXPECT_EQ(t->AddPanels("detail.bmp", scene), nullptr);
    EXPECT_EQ(t->AddEdgeOverlay("detail.bmp", {1, 0, 1}, {5, 0, 5}, 2, scene), nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 0u);
}

// too_wide has 2050 columns, one more than LargestMapSideIsTaken builds.
INSTANTIATE_TEST_SUITE_P(
    Terrain, BadBuild,
    ::testing::Values(BadCase{.name = "missing", .missing = true}, BadCase{.name = "rgb", .bits = 24},
                      BadCase{.name = "nibbles", .bits = 4}, BadCase{.name = "one_column", .columns = 1},
                      BadCase{.name = "one_row", .rows = 1}, BadCase{.name = "too_wide", .columns = 2050, .rows = 2},
                      BadCase{.name = "size_nan", .sizeX = NAN}, BadCase{.name = "size_zero", .sizeX = 0},
                      BadCase{.name = "depth_negative", .sizeZ = -1},
                      BadCase{.name = "relief_minus_ten", .relief = -10}, BadCase{.name = "relief_nan", .relief = NAN},
                      BadCase{.name = "relief_infinite", .relief = INFINITY},
                      BadCase{.name = "size_huge", .sizeX = 100001}, BadCase{.name = "relief_huge", .relief = 49996}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SampleFormula, LargestMapSideIsTaken)
{
    // 2049 samples give 2048 cells along x, which at 32 cells a quad is 64 quads; the single row
    // of cells makes one quad.
    qwTerrain* t = Make(2049, 2, [](int c, int) { return std::uint8_t(c); }, {.sizeX = 2048, .sizeZ = 1});
    ASSERT_TRUE(t->IsBuilt());
    EXPECT_EQ(t->Drawing().GetRender()->GetQuadsX(), 64);
    EXPECT_EQ(t->Drawing().GetRender()->GetQuadsZ(), 1);
}

// ---- Initial heights ----

TEST_F(SampleFormula, InitialHeightsFollowTheGroundOnNonSquareCellsAndIgnoreDigging)
{
    // 65 x 33 samples over 64 x 64 m: cells of 1 x 2 m.
    qwTerrain* t = Make(65, 33, Bumpy, {.sizeX = 64, .relief = 20, .sizeZ = 64});
    ASSERT_TRUE(t->IsBuilt());
    // Initial heights start empty and are filled by the first query; after the loop the copy holds
    // one entry a sample.
    EXPECT_TRUE(t->Heights().GetInitialHeights().empty());
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(0.0f, 64.0f);
    // The far corners and edges are queried for initial heights, but only points short of 64 are
    // cast against.
    std::vector<std::pair<float, float>> points{{64, 64}, {64, 0}, {0, 64}, {63.999f, 63.999f}};
    while (points.size() < 200)
        points.emplace_back(along(random), along(random));
    for (auto [x, z] : points) {
        ASSERT_FLOAT_EQ(t->GetInitialHeight(x, z), t->GetHeight(x, z)) << x << ", " << z;
        qwVector3 point, normal;
        if (x < 64 && z < 64) {
            ASSERT_TRUE(t->IntersectSegment({x, 100, z}, {x, -1, z}, point, normal)) << x << ", " << z;
            EXPECT_NEAR(point.y, t->GetHeight(x, z), 1e-3) << x << ", " << z;
        }
    }
    EXPECT_EQ(t->Heights().GetInitialHeights().size(), t->Heights().GetHeights().size());
    const float before = t->GetHeight(10.5f, 20.5f);
    // Lowering every sample by 1000 units moves the ground down 1000 × 30 / 32768 ≈ 0.92 m;
    // Bumpy's lowest pixel, 28, sits near 13,300 units, so no sample wraps.
    for (int n = 0; n < 65 * 33; ++n)
        t->Heights().GetSamples()[n] -= 1000;
    EXPECT_LT(t->GetHeight(10.5f, 20.5f), before - 0.5f);
    // The initial copy was taken before the change, so it still gives the old height.
    EXPECT_FLOAT_EQ(t->GetInitialHeight(10.5f, 20.5f), before);
}

// ---- Segment cast ----

// The normal of the triangle holding (x, z), worked out from its three corners.
qwVector3 TriangleNormal(const qwTerrain& t, float x, float z)
{
    int i, j;
    float dx, dz;
    // Gives the cell's column i and row j and the offsets dx and dz inside it.
    t.Grid().LocateCell(x, z, i, j, dx, dz);
    auto corner = [&](int ci, int cj) {
        return qwVector3(float(ci) * t.Grid().cellX,
                         t.GetHeight(float(ci) * t.Grid().cellX, float(cj) * t.Grid().cellZ),
                         float(cj) * t.Grid().cellZ);
    };
    // The order of the cross product makes flat ground point up: in triangle A, (0, 0, cellZ) ×
    // (cellX, 0, 0) = (0, cellX·cellZ, 0), and the other triangle, built from corner (i + 1, j),
    // gives the same.
    const qwVector3 n = t.Grid().InTriangleA(dx, dz)
                            ? Cross(corner(i, j + 1) - corner(i, j), corner(i + 1, j) - corner(i, j))
                            : Cross(corner(i, j + 1) - corner(i + 1, j), corner(i + 1, j + 1) - corner(i + 1, j));
    return n.Normalized();
}

TEST_F(SampleFormula, SegmentsHitTheFirstGroundTheyReach)
{
    qwTerrain* t = Make(65, 65, Bumpy, {.sizeX = 64, .relief = 20, .sizeZ = 64});
    std::mt19937 random(11);
    // Ground points from 8 to 56 m with offsets up to 7.5 m keep every start between 0.5 and 63.5
    // m, inside the 64 m ground.
    std::uniform_real_distribution<float> ground(8.0f, 56.0f), offset(-7.5f, 7.5f);
    for (int n = 0; n < 500; ++n) {
        const float gx = ground(random), gz = ground(random);
        const qwVector3 target(gx, t->GetHeight(gx, gz), gz);
        // Vertical, oblique, along x only and along z only.
        qwVector3 rise(0, 50, 0);
        if (n % 4 == 1)
            rise = {offset(random), 50, offset(random)};
        else if (n % 4 == 2)
            rise = {offset(random), 50, 0};
        else if (n % 4 == 3)
            rise = {0, 50, offset(random)};
        // The segment ends a tenth of its rise below the ground point, so it always crosses the
        // ground.
        const qwVector3 start = target + rise, end = target - rise * 0.1f;
        qwVector3 point, normal;
        ASSERT_TRUE(t->IntersectSegment(start, end, point, normal)) << n;
        EXPECT_NEAR(point.y, t->GetHeight(point.x, point.z), 1e-3) << n;
        const qwVector3 expected = TriangleNormal(*t, point.x, point.z);
        // A dot product near 1 means the reported normal is the hit triangle's own.
        EXPECT_NEAR(Dot(normal, expected), 1.0f, 1e-4) << n;
        // Nothing of the ground lies across the segment before the hit.
        for (int k = 1; k < 40; ++k) {
            // The 39 evenly spaced points before the hit must all be on or above the ground, so no
            // earlier crossing was skipped.
            const qwVector3 p = start + (point - start) * (float(k) / 40.0f);
            ASSERT_GE(p.y, t->GetHeight(p.x, p.z) - 1e-3) << n << " at " << k;
        }
    }
}

TEST_F(SampleFormula, SegmentCastEdgeCases)
{
    // A ridge of 255 along column 8, 0 elsewhere.
    qwTerrain* t = Make(17, 17, [](int c, int) { return c == 8 ? 255 : 0; }, {.sizeX = 16, .relief = 10, .sizeZ = 16});
    // With cells of 1 m, the ground is 10 m everywhere and 20 m on the ridge at x = 8, sloping
    // between x = 7 and 9.
    qwVector3 point, normal;
    // Outside the rectangle, or never reaching the ground.
    EXPECT_FALSE(t->IntersectSegment({-0.5f, 30, 4}, {4, 0, 4}, point, normal));
    // A start on the far edge, x = 16, is refused like one at x = −0.5; the next segment stays
    // above 20 m and the one after has a NaN end.
    EXPECT_FALSE(t->IntersectSegment({16, 30, 4}, {4, 0, 4}, point, normal));
    EXPECT_FALSE(t->IntersectSegment({2, 30, 4}, {14, 25, 4}, point, normal));
    EXPECT_FALSE(t->IntersectSegment({2, 30, 4}, {2, NAN, 4}, point, normal));
    // Starting and ending inside one cell.
    ASSERT_TRUE(t->IntersectSegment({2.2f, 11, 4.3f}, {2.7f, 9, 4.6f}, point, normal));
    // The cell is flat at 10 m and is crossed between y = 11 and y = 9.
    EXPECT_NEAR(point.y, 10.0f, 1e-4);
    EXPECT_NEAR(normal.y, 1.0f, 1e-6);
    // Ending exactly on a cell boundary, below the ground.
    ASSERT_TRUE(t->IntersectSegment({2.5f, 11, 4.5f}, {3, 9, 5}, point, normal));
    // (3, 5) is a cell corner, and the hit is still found before it, at 10 m.
    EXPECT_NEAR(point.y, 10.0f, 1e-4);
    // Grazing the ridge's crest along x: the first ground reached is the ridge's face.
    ASSERT_TRUE(t->IntersectSegment({1, 19.5f, 4}, {15, 19.5f, 4}, point, normal));
    // The face rises from 10 m at x = 7 to 20 m at x = 8, so it reaches 19.5 m at 7 + 9.5 / 10 =
    // 7.95.
    EXPECT_NEAR(point.x, 7.95f, 1e-3);
    // The face looks toward −x, back at the segment's start.
    EXPECT_LT(normal.x, 0.0f);
    // Leaving the grid without a hit.
    EXPECT_FALSE(t->IntersectSegment({1, 25, 4}, {40, 25, 4}, point, normal));
}

// ---- Vertices ----

qwVector3 Expected(float x, float y, float z)
{
    return qwVector3(x, y, z).Normalized();
}

TEST_F(SampleFormula, VertexNormalsAreFlatterThanCentralDifferences)
{
    // A ramp of one pixel per column over 9 x 5 samples, 8 x 8 m: cellX 1, cellZ 2.
    qwTerrain* t = Make(9, 5, [](int c, int) { return std::uint8_t(c * 3); }, {.sizeX = 8, .relief = 8.5f, .sizeZ = 8});
    // cellX = 8 / (9 − 1) and cellZ = 8 / (5 − 1).
    ASSERT_FLOAT_EQ(t->Grid().cellX, 1.0f);
    ASSERT_FLOAT_EQ(t->Grid().cellZ, 2.0f);
    auto y = [&](int i, int j) { return t->GetVertexPosition(i, j, qwTerrain::kGround).y; };
    for (auto [i, j] : {std::pair{3, 2}, std::pair{5, 1}}) {
        const qwVector3 n = t->ComputeVertexNormal(i, j);
        // The y term is the sum of the distances to the four neighbours, (1 + 1) + (2 + 2) = 6,
        // against 2 for a central difference over x alone; the ramp is flat along z, so the z term
        // is zero.
        const qwVector3 want = Expected(y(i - 1, j) - y(i + 1, j), 2 * (1 + 2), y(i, j - 1) - y(i, j + 1));
        EXPECT_NEAR(n.x, want.x, 1e-5);
        EXPECT_NEAR(n.y, want.y, 1e-5);
        EXPECT_NEAR(n.z, want.z, 1e-5);
        const qwVector3 central = Expected(y(i - 1, j) - y(i + 1, j), 2 * 1, 0);
        EXPECT_GT(n.y, central.y + 0.001f);
    }
    // Column 0 uses the outward vertex at x = -sizeX / columns, at the border's height.
    const qwVector3 outward = t->GetVertexPosition(-1, 2, qwTerrain::kGround);
    // Past the edges, the near side steps back sizeX / columns = 8/9 m and sizeZ / rows = 8/5 m,
    // while the far side steps one whole cell beyond the size.
    EXPECT_FLOAT_EQ(outward.x, -8.0f / 9.0f);
    EXPECT_FLOAT_EQ(outward.y, y(0, 2));
    EXPECT_FLOAT_EQ(t->GetVertexPosition(9, 2, qwTerrain::kGround).x, 8.0f + 1.0f);
    EXPECT_FLOAT_EQ(t->GetVertexPosition(2, -1, qwTerrain::kGround).z, -8.0f / 5.0f);
    EXPECT_FLOAT_EQ(t->GetVertexPosition(2, 5, qwTerrain::kGround).z, 8.0f + 2.0f);
    const qwVector3 n0 = t->ComputeVertexNormal(0, 2);
    // At column 0 the left neighbour is the outward vertex, so the y term becomes 8/9 + 1 + 2 × 2,
    // and the x term is y(0) − y(1) because the outward vertex shares column 0's height.
    const qwVector3 want0 = Expected(-(y(1, 2) - y(0, 2)), 8.0f / 9.0f + 1.0f + 2.0f * 2.0f, 0.0f);
    EXPECT_NEAR(n0.x, want0.x, 1e-5);
    EXPECT_NEAR(n0.y, want0.y, 1e-5);
    // The lit masters carry the normals in both layers.
    float stored[3];
    // The normal follows the 12-byte position in the overlay master, and its y must match
    // ComputeVertexNormal.
    std::memcpy(stored, t->Vertices().GetVertex(3, 2, qwTerrain::kOverlay) + 12, sizeof stored);
    EXPECT_FLOAT_EQ(stored[1], t->ComputeVertexNormal(3, 2).y);
}

// Expected format codes and byte strides of the ground and overlay vertices, and the scales that
// ground set 1 and overlay set 0 coordinates take a sample index.
struct LayoutCase
{
    bool lit;
    std::uint32_t groundFvf, groundSize, overlayFvf, overlaySize;
    float set1Scale, overlayScale;
};

class VertexLayouts : public TerrainTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(VertexLayouts, MastersHoldTheirFormatsAndTextureCoordinates)
{
    const LayoutCase& c = GetParam();
    qwTerrain* t = Make(40, 40, Bumpy, {.lit = c.lit});
    const qwTerrainVertexLayout& g = t->Vertices().GetLayout(qwTerrain::kGround);
    const qwTerrainVertexLayout& o = t->Vertices().GetLayout(qwTerrain::kOverlay);
    // The strides, 40 and 36 lit against 28 and 24 unlit, differ by 12 bytes, the size of the
    // normal the lit layouts add.
    EXPECT_EQ(g.fvf, c.groundFvf);
    EXPECT_EQ(g.stride, c.groundSize);
    EXPECT_EQ(o.fvf, c.overlayFvf);
    EXPECT_EQ(o.stride, c.overlaySize);
    EXPECT_EQ(qwMesh::VertexSize(g.fvf), g.stride);
    EXPECT_EQ(qwMesh::VertexSize(o.fvf), o.stride);
    for (auto [i, j] : {std::pair{0, 0}, std::pair{35, 7}, std::pair{39, 39}}) {
        float uv[2];
        std::memcpy(uv, t->Vertices().GetVertex(i, j, qwTerrain::kGround) + g.uv1, sizeof uv);
        EXPECT_FLOAT_EQ(uv[0], float(i) * c.set1Scale);
        EXPECT_FLOAT_EQ(uv[1], float(j) * c.set1Scale);
        std::memcpy(uv, t->Vertices().GetVertex(i, j, qwTerrain::kOverlay) + o.uv0, sizeof uv);
        EXPECT_FLOAT_EQ(uv[0], float(i) * c.overlayScale);
        EXPECT_FLOAT_EQ(uv[1], float(j) * c.overlayScale);
        std::uint32_t colour;
        std::memcpy(&colour, t->Vertices().GetVertex(i, j, qwTerrain::kOverlay) + o.colour, 4);
        // Every overlay vertex starts at colour 0x00FFFFFF before any digging.
        EXPECT_EQ(colour, 0x00FFFFFFu);
        float p[3];
        std::memcpy(p, t->Vertices().GetVertex(i, j, qwTerrain::kGround), sizeof p);
        // Each ground vertex sits at GetHeight of its own x and z.
        EXPECT_FLOAT_EQ(p[1], t->GetHeight(p[0], p[2]));
    }
    // Quads draw set 0 of the ground as the local coordinates over 32.
    qwTerrainQuad* quad = t->Drawing().GetRender()->GetGround(1, 0);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->GetCellColumns(), 7);
    EXPECT_EQ(quad->GetVertexFormat(), g.fvf);
}

// Lit masters scale coordinates by 1/12 and 1/16 a sample; unlit masters scale both by one a
// sample.
INSTANTIATE_TEST_SUITE_P(Terrain, VertexLayouts,
                         ::testing::Values(LayoutCase{true, 0x212, 40, 0x152, 36, 1.0f / 12, 1.0f / 16},
                                           LayoutCase{false, 0x202, 28, 0x142, 24, 1.0f, 1.0f}));

// ---- Loading lines ----

class LoadingLines : public TerrainTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(LoadingLines, EachBuildStepWritesItsLine)
{
    qw::DiagnosticsCapture capture;
    Make(33, 33, Bumpy, {.lit = GetParam()});
    std::vector<std::string> steps;
    std::istringstream lines(capture.output);
    // Captures the step number from lines such as RotateLoading() 3: 0.5 and ignores the trailing
    // number.
    const std::regex line(R"(RotateLoading\(\) (\d+): [-+0-9.eE]+)");
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            steps.push_back(m[1]);
    }
    // Lit builds log steps 3 and 4 where unlit builds log 5, and the order is compared too.
    const std::vector<std::string> want = GetParam() ? std::vector<std::string>{"1", "2", "3", "4", "6", "7", "8", "11"}
                                                     : std::vector<std::string>{"1", "2", "5", "6", "7", "8", "11"};
    EXPECT_EQ(steps, want);
}

INSTANTIATE_TEST_SUITE_P(Terrain, LoadingLines, ::testing::Bool());

TEST_F(SampleFormula, ScrapeSoundsAreNamedForTheDiggingCode)
{
    qwTerrain t;
    EXPECT_EQ(qwTerrainDigging::GetScrapeSounds()[0], "Sounds\\dirt_scrape0.wav");
    EXPECT_EQ(qwTerrainDigging::GetScrapeSounds()[4], "Sounds\\dirt_scrape4.wav");
    // A terrain that was never built reports −1 for its default height and starts with lit set and
    // lodFlag 3; the scrape sounds are a static list, checked at its first and fifth names.
    EXPECT_EQ(t.GetDefaultHeight(), -1.0f);
    EXPECT_TRUE(t.Grid().lit);
    EXPECT_EQ(t.Grid().lodFlag, 3);
}

} // namespace

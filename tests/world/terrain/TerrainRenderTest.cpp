// The drawn side of the terrain on the recording null device: the quad grid for a table of map
// sizes, the level-of-detail rings and their stitching, dirty marking, the overlay fit, the
// material stages, the colour-map tiles, the forced-detail map, the panels and the edge overlay.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "platform/gfx/Device.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/world/WorldRecorder.h"
#include "tests/world/terrain/TerrainTestFixture.h"
#include "world/terrain/qwTerrainLOD.h"

using namespace terrain_test;

namespace {

// Heights stay within 38 to 218, since 90 times a sine-cosine product lies in [-90, 90] around
// 128. The values vary across both axes, so no two neighbouring quads come out flat or identical.
std::uint8_t Bumpy(int c, int r)
{
    return static_cast<std::uint8_t>(128 + 90 * std::sin(c * 0.21) * std::cos(r * 0.17));
}

// One indexed draw as read back from the device log. Only the fields the tests compare are kept.
struct Draw
{
    std::uint32_t startIndex = 0, triangles = 0;
};

class TerrainRender : public TerrainTest
{
protected:
    // A view from high above that holds the whole rectangle.
    void LookOver(float sizeX, float sizeZ)
    {
        // The eye sits above the centre at 1.4 times the longer side plus 20, and is pulled back
        // by 0.2 times that side along z. For a 256 by 256 map this gives an eye at (128, 378.4,
        // 76.8) and a third argument of 3060.
        const float side = std::max(sizeX, sizeZ);
        Look({sizeX / 2, side * 1.4f + 20, sizeZ / 2 - side * 0.2f}, {sizeX / 2, 0, sizeZ / 2}, side * 10 + 500);
    }
    // Parses each logged DrawIndexedPrimitive line as op, primitive type, minimum index, vertex
    // count, start index and triangle count, in that order.
    std::vector<Draw> Draws() const
    {
        std::vector<Draw> out;
        for (const std::string& line : Lines(gfx::Op::DrawIndexedPrimitive)) {
            std::istringstream in(line);
            std::string op, type;
            // Read only to step past them in the stream; their values are dropped.
            std::uint32_t minIndex, vertices;
            Draw d;
            in >> op >> type >> minIndex >> vertices >> d.startIndex >> d.triangles;
            out.push_back(d);
        }
        return out;
    }
};

// ---- The quad grid ----

struct GridCase
{
    // Columns and rows count height samples, so a quad's cells number one less than its samples.
    // The full count is how many quads have all 32 by 32 cells.
    int columns, rows;
    int quadsX, quadsZ, full;
    std::vector<std::uint32_t> partialTriangles; // of the partial quads, sorted
};

class QuadGrid : public TerrainRender, public ::testing::WithParamInterface<GridCase>
{
};

TEST_P(QuadGrid, QuadsAreCutAndDrawn)
{
    const GridCase& c = GetParam();
    // One metre per cell, so the world size is one less than the sample count on each axis.
    const float sizeX = float(c.columns - 1), sizeZ = float(c.rows - 1);
    // With levels of detail off, each quad draws a single full-detail subset. Each drawn triangle
    // count is therefore twice that quad's cell count.
    qwTerrain* t = Make(c.columns, c.rows, Bumpy, {.sizeX = sizeX, .sizeZ = sizeZ, .lodFlag = 0});
    ASSERT_TRUE(t->IsBuilt());
    qwTerrainRender* r = t->Drawing().GetRender();
    EXPECT_EQ(r->GetQuadsX(), c.quadsX);
    EXPECT_EQ(r->GetQuadsZ(), c.quadsZ);
    int full = 0;
    for (int qz = 0; qz < c.quadsZ; ++qz)
        for (int qx = 0; qx < c.quadsX; ++qx) {
            qwTerrainQuad* q = r->GetGround(qx, qz);
            full += q->IsFull();
            // Each quad takes up to 32 cells, and the last one takes what is left. For 34 columns
            // there are 33 cells, so quad 0 gets 32 and quad 1 gets 1.
            EXPECT_EQ(q->GetCellColumns(), std::min(c.columns - 1 - 32 * qx, 32));
            EXPECT_EQ(q->GetCellRows(), std::min(c.rows - 1 - 32 * qz, 32));
            EXPECT_EQ(r->GetOverlay(qx, qz)->IsFull(), q->IsFull());
            // Neighbour links inside the grid only.
            EXPECT_EQ(q->GetNeighbour(qwTerrainQuad::Left), r->GetGround(qx - 1, qz));
            EXPECT_EQ(q->GetNeighbour(qwTerrainQuad::Right), r->GetGround(qx + 1, qz));
            EXPECT_EQ(q->GetNeighbour(qwTerrainQuad::Next), r->GetGround(qx, qz + 1));
            EXPECT_EQ(q->GetNeighbour(qwTerrainQuad::Previous), r->GetGround(qx, qz - 1));
        }
    EXPECT_EQ(full, c.full);
    LookOver(sizeX, sizeZ);
    ClearLog();
    RenderTerrain(*t);
    std::vector<std::uint32_t> partial;
    int fullDraws = 0;
    for (const Draw& d : Draws()) {
        // 2048 triangles is 32 x 32 cells x 2, which is a full quad; any other count belongs to a
        // partial quad.
        if (d.triangles == 2048)
            ++fullDraws;
        else
            partial.push_back(d.triangles);
    }
    // Draw order is not checked, only the multiset of partial counts, so both sides are sorted.
    std::sort(partial.begin(), partial.end());
    EXPECT_EQ(fullDraws, c.full);
    EXPECT_EQ(partial, c.partialTriangles);
}

std::vector<std::uint32_t> Repeat(std::uint32_t value, int n)
{
    return std::vector<std::uint32_t>(std::size_t(n), value);
}

// Sorts the joined list so it can be compared with the sorted partial counts.
std::vector<std::uint32_t> Join(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    return a;
}

// For 34 by 34 samples there are 33 cells a side: one full quad, two 1 x 32 strips of 64
// triangles, and a 1 x 1 corner of 2. For 256 by 256 there are 255 cells: 49 full quads, 14 edge
// quads of 32 x 31 x 2, and one 31 x 31 corner. For 2049 by 2 there are 64 quads of 32 x 1 cells,
// 64 triangles each.
INSTANTIATE_TEST_SUITE_P(Terrain, QuadGrid,
                         ::testing::Values(GridCase{2, 2, 1, 1, 0, {2}}, GridCase{3, 3, 1, 1, 0, {8}},
                                           GridCase{33, 33, 1, 1, 1, {}}, GridCase{34, 34, 2, 2, 1, {2, 64, 64}},
                                           GridCase{65, 33, 2, 1, 2, {}}, GridCase{257, 257, 8, 8, 64, {}},
                                           GridCase{256, 256, 8, 8, 49, Join(Repeat(32 * 31 * 2, 14), {31 * 31 * 2})},
                                           GridCase{2049, 2, 64, 1, 0, Repeat(64, 64)}));

// ---- Rings ----

struct Triangle
{
    // Column and row of each corner, decoded from a quad-local vertex index laid out 33 vertices
    // to a row.
    int c[3], r[3];
};

// Decodes triples from the start index onward while the triple's last index is at most the end
// value. It also stops at the end of the list, so a short list yields fewer triangles and the
// callers' count assertions catch it.
std::vector<Triangle> Triangles(const std::vector<std::uint16_t>& indices, std::size_t from, std::size_t to)
{
    std::vector<Triangle> out;
    for (std::size_t n = from; n + 2 < to + 1 && n + 2 < indices.size(); n += 3) {
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            // Index = row x 33 + column. For example, 544 decodes to column 16, row 16.
            t.c[k] = indices[n + k] % 33;
            t.r[k] = indices[n + k] / 33;
        }
        out.push_back(t);
    }
    return out;
}

// Twice the area, positive when the triangle winds like the interior (normal pointing up).
int TwiceArea(const Triangle& t)
{
    // The 2D cross product of the edges from corner 0, taken in (column, row) order.
    return (t.r[1] - t.r[0]) * (t.c[2] - t.c[0]) - (t.c[1] - t.c[0]) * (t.r[2] - t.r[0]);
}

// Triangles in one edge strip of the ring. There are 2 x coarse at the corners, plus coarse + 1
// for each of the other neighbour-sized spans. For equal neighbours (1, 1) this gives 2 + 30 x 2 =
// 62, and 4 x 62 = 248 fills the 124-cell band at level 0. For a neighbour one level coarser (2,
// 1) it gives 4 + 14 x 3 = 46. At level 4 (1, 16) it gives 2.
int EdgeTriangles(int coarse, int step)
{
    return 2 * coarse + (32 / (coarse * step) - 2) * (coarse + 1);
}

struct RingCase
{
    // The neighbour levels are given in the order of the neighbour slots 0 to 3, which the loops
    // below index by number.
    int qx, qz, level;
    int left, right, next, previous; // -1: no neighbour there
};

class Rings : public TerrainRender, public ::testing::WithParamInterface<RingCase>
{
};

TEST_P(Rings, RingMeetsItsNeighboursWithoutGaps)
{
    const RingCase& c = GetParam();
    // 129 samples give 128 cells, which is 4 by 4 quads, with levels of detail left at the
    // fixture's default.
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128});
    qwTerrainRender* r = t->Drawing().GetRender();
    qwTerrainQuad* q = r->GetGround(c.qx, c.qz);
    const int levels[4] = {c.left, c.right, c.next, c.previous};
    for (int s = 0; s < 4; ++s) {
        qwTerrainQuad* n = q->GetNeighbour(s);
        // A -1 level must match a missing neighbour, which happens only at the border of the grid.
        ASSERT_EQ(n != nullptr, levels[s] >= 0) << s;
        if (n)
            n->SetLOD(levels[s]);
    }
    q->SetLOD(c.level);
    // Setting a new level must mark the quad dirty; restitching rebuilds its index lists and
    // clears the mark.
    ASSERT_TRUE(q->IsDirty());
    q->Restitch();
    EXPECT_FALSE(q->IsDirty());
    const std::vector<std::uint16_t> indices = q->ReadIndices(c.level);
    const int interior = terrain_lod::InteriorCount(c.level);
    // At level L, vertices are used every 2^L columns, and a side has 32 >> L coarse cells. Level
    // 4 gives step 16 and 2 cells.
    const int step = 1 << c.level, cells = 32 >> c.level;
    // The interior is every cell but the outer ring: (cells - 2) squared cells, 6 indices each. It
    // is empty at level 4, where cells is 2. Level 1 gives 14 x 14 x 6 = 1176.
    ASSERT_EQ(interior, (cells - 2) * (cells - 2) * 6 * (cells > 2));
    std::size_t at = std::size_t(interior);
    int ringArea = 0;
    // Edges in build order: left (column 0), right (column 32), next row (row 32), previous (row 0).
    for (int e = 0; e < 4; ++e) {
        // coarse is how many of this quad's steps one neighbour step spans. A finer, equal or
        // missing neighbour gives 1. A neighbour 2 levels coarser gives 4.
        const int coarse = levels[e] < 0 ? 1 : 1 << std::max(0, levels[e] - c.level);
        const int count = EdgeTriangles(coarse, step);
        const std::vector<Triangle> tris = Triangles(indices, at, at + std::size_t(count) * 3);
        ASSERT_EQ(int(tris.size()), count) << "edge " << e;
        for (const Triangle& tri : tris) {
            EXPECT_GT(TwiceArea(tri), 0) << "edge " << e;
            ringArea += TwiceArea(tri);
            for (int k = 0; k < 3; ++k) {
                // Picks the border line for this edge: column 0, column 32, row 32 or row 0.
                const bool onEdge = e == 0   ? tri.c[k] == 0
                                    : e == 1 ? tri.c[k] == 32
                                    : e == 2 ? tri.r[k] == 32
                                             : tri.r[k] == 0;
                // The coordinate that runs along the edge: the row for the side edges, the column
                // for the others.
                const int along = e < 2 ? tri.r[k] : tri.c[k];
                // On the edge only the vertices the coarser neighbour also has.
                if (onEdge) {
                    // A vertex on the border must sit on the neighbour's vertex spacing, or a
                    // crack opens between the quads.
                    EXPECT_EQ(along % (coarse * step), 0) << "edge " << e;
                }
                EXPECT_EQ(tri.c[k] % step, 0);
                EXPECT_EQ(tri.r[k] % step, 0);
            }
        }
        at += std::size_t(count) * 3;
    }
    // The four strips must use up the list exactly, so no stray triangles follow. The band area
    // that is checked next is 2 x (1024 - 900) = 248 at level 0. At level 4 it is 2 x 1024, as the
    // ring then covers the whole quad.
    EXPECT_EQ(at, indices.size());
    // The ring covers the band exactly once: its area is the band's.
    EXPECT_EQ(ringArea, 2 * (32 * 32 - (32 - 2 * step) * (32 - 2 * step) * (cells > 2)));
    // The interior triangles must also wind upward.
    for (const Triangle& tri : Triangles(indices, 0, std::size_t(interior)))
        EXPECT_GT(TwiceArea(tri), 0);
}

// In case (1,1) at level 1 with neighbours 3, 0, 2, 1: the left edge has coarse 4 and step 2,
// giving 8 + 2 x 5 = 18 triangles; the right edge has coarse 1, giving 2 + 14 x 2 = 30. Cases at
// (0,0) and (3,3) cover missing neighbours at grid corners.
INSTANTIATE_TEST_SUITE_P(Terrain, Rings,
                         ::testing::Values(RingCase{1, 1, 0, 1, 0, 0, 0}, RingCase{1, 1, 0, 4, 4, 4, 4},
                                           RingCase{1, 1, 1, 3, 0, 2, 1}, RingCase{1, 2, 2, 4, 0, 3, 2},
                                           RingCase{2, 2, 3, 4, 4, 4, 4}, RingCase{2, 1, 4, 0, 0, 0, 0},
                                           RingCase{0, 0, 0, -1, 2, 1, -1}, RingCase{3, 3, 1, 2, -1, -1, 3}));

TEST_F(TerrainRender, FineQuadBesideACoarserOneUsesOnlyItsEvenEdgeRows)
{
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128});
    qwTerrainQuad* q = t->Drawing().GetRender()->GetGround(1, 1);
    q->GetNeighbour(qwTerrainQuad::Left)->SetLOD(1);
    q->Restitch();
    const std::vector<std::uint16_t> indices = q->ReadIndices(0);
    const std::size_t interior = std::size_t(terrain_lod::InteriorCount(0));
    // Three ordinary edges of 62 and one coarse-facing edge of 46 make 232.
    EXPECT_EQ((indices.size() - interior) / 3, 232u);
    // The left edge is built first, so its 46 triangles follow the interior directly.
    const std::vector<Triangle> left = Triangles(indices, interior, interior + 46 * 3);
    std::set<int> rows;
    for (const Triangle& tri : left)
        for (int k = 0; k < 3; ++k)
            if (tri.c[k] == 0)
                rows.insert(tri.r[k]);
    // Border rows 0, 2, ... 32 make 17 rows, all even, so they match the level-1 neighbour.
    EXPECT_EQ(rows.size(), 17u);
    for (int row : rows)
        EXPECT_EQ(row % 2, 0);
}

TEST_F(TerrainRender, CoarsestLevelIsEightTrianglesAroundTheCentre)
{
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128});
    qwTerrainQuad* q = t->Drawing().GetRender()->GetGround(1, 1);
    q->SetLOD(4);
    q->Restitch();
    const std::vector<std::uint16_t> indices = q->ReadIndices(4);
    // The interior is empty at level 4, so the list is 8 triangles x 3 indices.
    ASSERT_EQ(indices.size(), 24u);
    for (std::size_t n = 0; n < 24; n += 3)
        EXPECT_TRUE(indices[n] == 544 || indices[n + 1] == 544 || indices[n + 2] == 544) << n;
}

// ---- Dirty marking and the level choice ----

TEST_F(TerrainRender, ChangedLevelRestitchesTheQuadAndItsNeighboursInOneFrame)
{
    // 257 samples give 8 by 8 quads.
    qwTerrain* t = Make(257, 257, Bumpy, {.sizeX = 256, .sizeZ = 256});
    qwTerrainRender* r = t->Drawing().GetRender();
    // From far away every quad draws its coarsest level.
    Look({128, 3000, -200}, {128, 0, 128}, 10000);
    RenderTerrain(*t);
    for (int qz = 0; qz < 8; ++qz)
        for (int qx = 0; qx < 8; ++qx) {
            // Asserted first so the later counts start from a known, fully restitched state.
            ASSERT_EQ(r->GetGround(qx, qz)->GetLOD(), 4);
            ASSERT_FALSE(r->GetGround(qx, qz)->IsDirty());
        }
    qwTerrainQuad* q = r->GetGround(3, 4);
    q->SetForced(true);
    RenderTerrain(*t);
    // Forcing overrides distance, so the quad jumps from 4 to 0. Its triangles are then the 1800
    // interior ones plus 4 edges of 32 (coarse 16, step 1: 32 + 0).
    EXPECT_EQ(q->GetLOD(), 0);
    EXPECT_EQ(r->GetOverlay(3, 4)->GetLOD(), 0);
    // Only the quad and its four neighbours, in both layers, were rebuilt.
    EXPECT_EQ(r->GetFrameStats().restitched, 10);
    // The forced quad's edges step down to its coarse neighbours: 2 x 16 triangles an edge.
    EXPECT_EQ(q->GetSubset(0)->GetTriangleCount(), terrain_lod::InteriorCount(0) / 3 + 4 * 32);
    // Each neighbour stays at level 4 and faces a finer quad, so every edge has coarse 1. Each
    // neighbour's ring is 4 x 2 = 8 triangles, the same as before.
    for (int s = 0; s < 4; ++s) {
        EXPECT_FALSE(q->GetNeighbour(s)->IsDirty()) << s;
        EXPECT_EQ(q->GetNeighbour(s)->GetSubset(4)->GetTriangleCount(), 8);
    }
    EXPECT_FALSE(q->IsDirty());
    // A level that does not change marks nothing.
    q->SetLOD(0);
    // SetLOD with the level the quad already has must not mark its neighbours.
    EXPECT_FALSE(q->GetNeighbour(0)->IsDirty());
    RenderTerrain(*t);
    EXPECT_EQ(r->GetFrameStats().restitched, 0);
    // All 64 quads are still counted as visible.
    EXPECT_EQ(r->GetFrameStats().visible, 64);
}

struct DetailCase
{
    // The graphic-detail setting given to the world recorder, and the level a quad 50 m away
    // should take under it.
    int detail;
    int level;
};

class LevelByDetail : public TerrainRender, public ::testing::WithParamInterface<DetailCase>
{
};

// A quad 50 m ahead: trunc(50 / divisor) clamped to the coarsest level, or full detail when forced.
TEST_P(LevelByDetail, QuadFiftyMetresAwayTakesItsLevel)
{
    bftest::WorldRecorder recorder;
    recorder.graphicDetail = GetParam().detail;
    // Flat ground at height 100, so the quad's centre height is the same wherever it is sampled.
    qwTerrain* t = Make(129, 129, [](int, int) { return 100; }, {.sizeX = 128, .sizeZ = 128});
    qwTerrainQuad* q = t->Drawing().GetRender()->GetGround(1, 1);
    const qwVector3 centre = q->GetCentre();
    // The eye is placed 50 m before the centre along z at the same height, so the view distance is
    // exactly 50.
    Look({centre.x, centre.y, centre.z - 50.0f}, centre);
    RenderTerrain(*t);
    EXPECT_NEAR(q->GetViewDistance(), 50.0f, 0.5f);
    EXPECT_EQ(q->GetLOD(), GetParam().level);
    q->SetForced(true);
    RenderTerrain(*t);
    EXPECT_EQ(q->GetLOD(), 0);
}

// Detail 5 is expected to give the coarsest level, the same as detail 0.
INSTANTIATE_TEST_SUITE_P(Terrain, LevelByDetail,
                         ::testing::Values(DetailCase{0, 4}, DetailCase{1, 3}, DetailCase{2, 1}, DetailCase{5, 4}));

TEST_F(TerrainRender, WithoutLevelsOfDetailEveryQuadStaysAtFullDetail)
{
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128, .lodFlag = 0});
    // Very far away; with levels on, this would drive every quad to level 4.
    Look({64, 3000, -200}, {64, 0, 64}, 10000);
    ClearLog();
    RenderTerrain(*t);
    for (int qz = 0; qz < 4; ++qz)
        for (int qx = 0; qx < 4; ++qx) {
            qwTerrainQuad* q = t->Drawing().GetRender()->GetGround(qx, qz);
            EXPECT_EQ(q->GetLOD(), 0);
            // With levels off, each quad builds one level and one subset.
            EXPECT_EQ(q->GetLevelCount(), 1);
            EXPECT_EQ(q->GetSubsetCount(), 1);
        }
    const std::vector<Draw> draws = Draws();
    // 129 samples give 4 by 4 quads, each drawn once at 2048 triangles.
    ASSERT_EQ(draws.size(), 16u);
    for (const Draw& d : draws)
        EXPECT_EQ(d.triangles, 2048u);
}

TEST_F(TerrainRender, QuadsOutOfViewAreNotDrawn)
{
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128});
    // Looking away from the terrain.
    Look({64, 30, -10}, {64, 30, -100});
    ClearLog();
    RenderTerrain(*t);
    EXPECT_TRUE(Draws().empty());
    EXPECT_FALSE(t->Drawing().GetRender()->GetGround(0, 0)->IsVisibleNow());
}

// ---- The overlay ----

TEST_F(TerrainRender, OverlayFitsOverTheCoarseGroundAndDrawsOnlyOncePainted)
{
    qwTerrain* t = Make(129, 129, Bumpy, {.sizeX = 128, .sizeZ = 128});
    qwTerrainRender* r = t->Drawing().GetRender();
    qwTerrainQuad* ground = r->GetGround(2, 1);
    qwTerrainQuad* overlay = r->GetOverlay(2, 1);
    // At level 2 the step is 4, so the overlay has 8 by 8 coarse cells.
    overlay->SetLOD(2);
    overlay->FitOverlayToLOD(*ground);
    EXPECT_FALSE(overlay->IsDirty());
    for (int cz = 0; cz < 8; ++cz)
        for (int cx = 0; cx < 8; ++cx) {
            // The coarse cell's corner in vertex units; its four corners are 4 vertices apart.
            const int c = cx * 4, rr = cz * 4;
            // Inner overlay vertices are lifted to the highest of the ground's four corner
            // heights, so the overlay never dips below the coarse ground.
            const float top = std::max({ground->ReadVertexY(c, rr), ground->ReadVertexY(c + 4, rr),
                                        ground->ReadVertexY(c, rr + 4), ground->ReadVertexY(c + 4, rr + 4)});
            // The vertices inside the coarse cell; its border vertices are shared with the next cell.
            for (int y = 1; y < 4; ++y)
                for (int x = 1; x < 4; ++x)
                    ASSERT_FLOAT_EQ(overlay->ReadVertexY(c + x, rr + y), top) << cx << "," << cz;
        }
    // Back at full detail the overlay must copy the ground exactly. Sampling every 3rd column and
    // 5th row is enough to see that.
    overlay->SetLOD(0);
    overlay->FitOverlayToLOD(*ground);
    for (int y = 0; y <= 32; y += 5)
        for (int x = 0; x <= 32; x += 3)
            EXPECT_FLOAT_EQ(overlay->ReadVertexY(x, y), ground->ReadVertexY(x, y));

    // Never painted: only the ground draws, at any level; from far away every ground quad draws its
    // coarsest level.
    Look({64, 3000, -200}, {64, 0, 64}, 10000);
    // Sixteen ground quads at level 4 draw 8 triangles each.
    ClearLog();
    RenderTerrain(*t);
    std::vector<Draw> draws = Draws();
    ASSERT_EQ(draws.size(), 16u);
    for (const Draw& d : draws)
        EXPECT_EQ(d.triangles, 8u);
    overlay->SetPainted(true);
    ClearLog();
    RenderTerrain(*t);
    draws = Draws();
    ASSERT_EQ(draws.size(), 17u);
    // The overlay's level still follows distance, even though its draw does not.
    EXPECT_EQ(overlay->GetLOD(), 4);
    // The painted overlay draws its full-detail subset whatever its level.
    EXPECT_EQ(std::count_if(draws.begin(), draws.end(), [](const Draw& d) { return d.triangles == 2048; }), 1);
}

// ---- Materials and colour tiles ----

TEST_F(TerrainRender, GroundAndOverlayQuadsSetTheirStages)
{
    // A single 32 by 32 colour map for a single quad gives one tile.
    dir.Write("colour.bmp", ColourBmp(32, 32, [](int, int) { return 0x336699u; }));
    qwTerrain* t = Make(33, 33, Bumpy, {.sizeX = 32, .sizeZ = 32, .colourMap = "colour.bmp"});
    ASSERT_EQ(t->Drawing().GetRender()->GetTiles().size(), 1u);
    Look({16, 40, -20}, {16, 10, 16});
    auto stage = [&](std::uint32_t s, std::uint32_t type) {
        std::uint32_t v = 0;
        Device()->GetTextureStageState(s, type, &v);
        return v;
    };
    auto state = [&](std::uint32_t s) {
        std::uint32_t v = 0;
        Device()->GetRenderState(s, &v);
        return v;
    };
    RenderTerrain(*t);
    ASSERT_EQ(Lines(gfx::Op::DrawIndexedPrimitive).size(), 1u);
    gfx::Texture* bound = nullptr;
    // Released after the comparison, to balance the reference the getter hands back.
    Device()->GetTexture(0, &bound);
    EXPECT_EQ(bound, t->Drawing().GetRender()->GetTiles()[0]->GetD3DTexture());
    if (bound)
        bound->Release();
    // Ground stage 0 holds the quad's tile: coordinate set 0, clamped, modulated.
    EXPECT_EQ(stage(0, gfx::tss::ColorOp), gfx::top::Modulate);
    EXPECT_EQ(stage(0, gfx::tss::TexCoordIndex), 0u);
    EXPECT_EQ(stage(0, gfx::tss::AddressU), gfx::address::Clamp);
    EXPECT_EQ(stage(0, gfx::tss::AddressV), gfx::address::Clamp);
    // Ground stage 1 uses coordinate set 1, wraps, and modulates by two.
    EXPECT_EQ(stage(1, gfx::tss::ColorOp), gfx::top::Modulate2x);
    EXPECT_EQ(stage(1, gfx::tss::TexCoordIndex), 1u);
    EXPECT_EQ(stage(1, gfx::tss::AddressU), gfx::address::Wrap);
    EXPECT_EQ(stage(1, gfx::tss::AddressV), gfx::address::Wrap);
    for (std::uint32_t s : {0u, 1u}) {
        EXPECT_EQ(stage(s, gfx::tss::MinFilter), gfx::texf::Linear);
        EXPECT_EQ(stage(s, gfx::tss::MagFilter), gfx::texf::Linear);
    }
    EXPECT_EQ(state(gfx::rs::AlphaBlendEnable), 0u);
    EXPECT_EQ(state(gfx::rs::Lighting), 1u);
    gfx::Material material;
    Device()->GetMaterial(&material);
    EXPECT_EQ(material.ambient.r, 1.0f);
    EXPECT_EQ(material.ambient.g, 1.0f);
    EXPECT_EQ(material.ambient.b, 1.0f);

    // Painting the overlay adds a second draw. The states read next are the overlay's, so it draws
    // after the ground.
    t->Drawing().GetRender()->GetOverlay(0, 0)->SetPainted(true);
    ClearLog();
    RenderTerrain(*t);
    ASSERT_EQ(Lines(gfx::Op::DrawIndexedPrimitive).size(), 2u);
    EXPECT_EQ(stage(0, gfx::tss::ColorOp), gfx::top::Modulate);
    EXPECT_EQ(stage(0, gfx::tss::TexCoordIndex), 0u);
    EXPECT_EQ(stage(0, gfx::tss::AddressU), gfx::address::Wrap);
    EXPECT_EQ(stage(0, gfx::tss::MinFilter), gfx::texf::Linear);
    // The overlay draws with one stage, alpha-blended over the ground, and with the alpha test
    // off.
    EXPECT_EQ(stage(1, gfx::tss::ColorOp), gfx::top::Disable);
    EXPECT_EQ(state(gfx::rs::AlphaBlendEnable), 1u);
    EXPECT_EQ(state(gfx::rs::SrcBlend), gfx::blend::SrcAlpha);
    EXPECT_EQ(state(gfx::rs::DestBlend), gfx::blend::InvSrcAlpha);
    EXPECT_EQ(state(gfx::rs::AlphaTestEnable), 0u);
    Device()->GetMaterial(&material);
    EXPECT_EQ(material.ambient.r, 1.0f);
}

struct TileCase
{
    // name becomes the test's suffix. With 8 bits the map is written as a single-channel
    // height-map image. tiles says whether tiles are expected.
    const char* name;
    int width, height, bits;
    bool tiles;
};

class ColourTiles : public TerrainRender, public ::testing::WithParamInterface<TileCase>
{
};

TEST_P(ColourTiles, ColourMapIsCutIntoOneTilePerQuad)
{
    const TileCase& c = GetParam();
    // Each pixel's colour says where it lies: red the column / 8, green the row / 8.
    auto where = [](int x, int y) { return std::uint32_t(x / 8) << 16 | std::uint32_t(y / 8) << 8 | 0x40; };
    if (c.bits == 8)
        dir.Write("colour.bmp", HeightMapBmp(c.width, c.height, [](int, int) { return 9; }));
    else
        dir.Write("colour.bmp", ColourBmp(c.width, c.height, where, c.bits));
    qwTerrain* t = Make(257, 257, Bumpy, {.sizeX = 256, .sizeZ = 256, .colourMap = "colour.bmp"});
    qwTerrainRender* r = t->Drawing().GetRender();
    // The map's width is kept even when no tiles are cut.
    EXPECT_EQ(r->GetColourMapWidth(), float(c.width));
    if (!c.tiles) {
        EXPECT_TRUE(r->GetTiles().empty());
    } else {
        ASSERT_EQ(r->GetTiles().size(), 64u);
        EXPECT_EQ(r->GetTileWidth(), c.width / 8);
        // Tiles are stored row by row of quads, so column 2, row 5 is entry 5 x 8 + 2.
        qwTexture* tile = r->GetTiles()[5 * 8 + 2];
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->GetWidth(), std::uint32_t(c.width / 8));
        std::uint32_t levels = 0;
        // Fills levels with the mip count for the tile size, which the texture must match.
        qwTexture::CountMipPixels(tile->GetWidth(), tile->GetHeight(), levels);
        EXPECT_EQ(tile->GetD3DTexture()->GetLevelCount(), levels);
        // Tile (2, 5) starts at pixel (2 x width / 8, 5 x height / 8).
        const float texel = 0.5f / float(tile->GetWidth());
        // Half a texel in from the corner samples the centre of the first texel and avoids
        // filtering into its neighbours.
        const qwColor first = tile->GetPixel(texel, texel);
        // For 1024 by 1024 this is pixel (256, 640). For 200 by 120 it is (50, 75), giving red 6
        // and green 9, in tiles 25 pixels wide.
        const std::uint32_t want = where(2 * c.width / 8, 5 * c.height / 8);
        EXPECT_NEAR(first.r * 255, float(want >> 16 & 0xFF), 0.5f);
        EXPECT_NEAR(first.g * 255, float(want >> 8 & 0xFF), 0.5f);
        EXPECT_NEAR(first.b * 255, float(want & 0xFF), 0.5f);
    }
    // With or without tiles every quad draws.
    LookOver(256, 256);
    ClearLog();
    RenderTerrain(*t);
    // All 64 quads draw whether or not tiles exist.
    EXPECT_EQ(Lines(gfx::Op::DrawIndexedPrimitive).size(), 64u);
}

// The 7-pixel map is below the 8 by 8 quad grid, and 7 / 8 leaves tiles of zero pixels.
INSTANTIATE_TEST_SUITE_P(Terrain, ColourTiles,
                         ::testing::Values(TileCase{"rgb_1024", 1024, 1024, 24, true},
                                           TileCase{"rgba_1024", 1024, 1024, 32, true},
                                           TileCase{"rgb_odd", 200, 120, 24, true},
                                           TileCase{"indexed", 256, 256, 8, false},
                                           TileCase{"smaller_than_grid", 7, 7, 24, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerrainRender, OneTileHasEightMipLevelsOfTheRightSize)
{
    dir.Write("colour.bmp", ColourBmp(1024, 1024, [](int, int) { return 0x102030u; }));
    qwTerrain* t = Make(257, 257, Bumpy, {.sizeX = 256, .sizeZ = 256, .colourMap = "colour.bmp"});
    ASSERT_EQ(t->Drawing().GetRender()->GetTiles().size(), 64u);
    EXPECT_EQ(t->Drawing().GetRender()->GetTileWidth(), 128);
    EXPECT_EQ(t->Drawing().GetRender()->GetTileHeight(), 128);
    // 128, 64, ... 1 is 8 levels.
    EXPECT_EQ(t->Drawing().GetRender()->GetTiles()[0]->GetD3DTexture()->GetLevelCount(), 8u);
}

// ---- Forced detail ----

TEST_F(TerrainRender, ForceMapPixelsForceTheirQuadAndIgnoreTheGridEdge)
{
    qwTerrain* t = Make(257, 257, Bumpy, {.sizeX = 256, .sizeZ = 256});
    // A nonzero pixel forces its quad. (40, 70) divided by 32 gives quad (1, 2). Pixels at column
    // or row 256 would give quad 8, which lies outside the grid, and must be skipped.
    dir.Write("force.bmp",
              HeightMapBmp(257, 257, [](int c, int r) { return (c == 40 && r == 70) || c == 256 || r == 256; }));
    t->SetForceLODMap("force.bmp");
    qwTerrainRender* r = t->Drawing().GetRender();
    for (int qz = 0; qz < 8; ++qz)
        for (int qx = 0; qx < 8; ++qx)
            EXPECT_EQ(r->GetGround(qx, qz)->IsForced(), qx == 1 && qz == 2) << qx << "," << qz;
    // A map that is not 8-bit, is no image or is missing forces nothing, and is named with why.
    dir.Write("rgb.bmp", ColourBmp(64, 64, [](int, int) { return 0xFFFFFFu; }));
    dir.Write("garbage.bmp", std::string(300, 'x'));
    // Each refused file must name itself and its cause in the diagnostic output.
    const std::pair<const char*, const char*> refused[] = {
        {"rgb.bmp", "it is a 24-bit image; the map is 8-bit"},
        {"garbage.bmp", "it is not a BMP image the game reads (damaged or cut short)"},
        {"missing.bmp", "the file is missing"}};
    for (const auto& [file, cause] : refused) {
        qw::DiagnosticsCapture capture;
        t->SetForceLODMap(file);
        EXPECT_EQ(capture.output, std::string("[qwTerrain::SetForceLODMap] : \"") + file + "\": " + cause +
                                      "; no patch is held at full detail\n");
    }
    // After the refused maps, (0,0) is still not forced.
    EXPECT_FALSE(r->GetGround(0, 0)->IsForced());
    // A forced quad stays at full detail far away.
    Look({128, 3000, -200}, {128, 0, 128}, 10000);
    // Only the forced quad stays at level 0; its neighbour falls to 4.
    RenderTerrain(*t);
    EXPECT_EQ(r->GetGround(1, 2)->GetLOD(), 0);
    EXPECT_EQ(r->GetGround(2, 2)->GetLOD(), 4);
}

// ---- Panels and the edge overlay ----

std::vector<float> ReadVertices(qwMesh& mesh, int floatsPerVertex, int count)
{
    // Copies count vertices of floatsPerVertex 4-byte floats from the first subset's pooled vertex
    // buffer, and unlocks the buffer after the copy.
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    std::vector<float> out(static_cast<std::size_t>(floatsPerVertex * count));
    const std::uint32_t handle = mesh.GetSubset(0)->vertexHandle;
    std::memcpy(out.data(), pools.LockVertices(handle), out.size() * 4);
    pools.UnlockVertices(handle);
    return out;
}

std::vector<std::uint16_t> ReadIndices(qwMesh& mesh, int count)
{
    // Copies count 16-bit indices from the first subset's pooled index buffer and unlocks it.
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    std::vector<std::uint16_t> out(static_cast<std::size_t>(count));
    const std::uint32_t handle = mesh.GetSubset(0)->indexHandle;
    std::memcpy(out.data(), pools.LockIndices(handle), out.size() * 2);
    pools.UnlockIndices(handle);
    return out;
}

float NormalY(const std::vector<float>& v, const std::uint16_t* tri)
{
    // Vertices are 10 floats apart; axes 0 and 2 are x and z.
    auto at = [&](int k, int axis) { return v[std::size_t(tri[k]) * 10 + std::size_t(axis)]; };
    // The y part of (p1 - p0) x (p2 - p0). It is positive when the triangle faces up.
    return (at(1, 2) - at(0, 2)) * (at(2, 0) - at(0, 0)) - (at(1, 0) - at(0, 0)) * (at(2, 2) - at(0, 2));
}

TEST_F(TerrainRender, PanelsRingTheRectangleAtTheDefaultHeight)
{
    // 65 by 33 samples over a 64 by 32 m rectangle.
    qwTerrain* t = Make(65, 33, Bumpy, {.sizeX = 64, .sizeZ = 32});
    qwScene scene;
    // A missing texture yields no mesh and leaves the scene empty.
    EXPECT_EQ(t->AddPanels("missing.bmp", scene), nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 0u);
    qwMesh* panels = t->AddPanels("overlay.bmp", scene);
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 1u);
    EXPECT_EQ(panels->GetSortKey(), -45);
    EXPECT_EQ(panels->GetVertexFormat(), 0x212u);
    // Eight vertices: indices below 4 are the rectangle's corners, and 4 and up are the outer
    // ring.
    const std::vector<float> v = ReadVertices(*panels, 10, 8);
    const std::vector<std::uint16_t> idx = ReadIndices(*panels, 24);
    // d = 1024 / 8 while the colour map's width is unknown; o = d x 1000 / sizeX.
    const float d = 128.0f, o = d * 1000.0f / 64.0f;
    float lowX = 0, highX = 0, lowU = 0, highU = 0;
    for (int n = 0; n < 8; ++n) {
        const float* p = &v[std::size_t(n) * 10];
        EXPECT_FLOAT_EQ(p[1], t->GetDefaultHeight());
        EXPECT_FLOAT_EQ(p[4], 1.0f);
        // The second coordinate set is the first scaled by 64.
        EXPECT_FLOAT_EQ(p[8], p[6] * 64.0f);
        EXPECT_FLOAT_EQ(p[9], p[7] * 64.0f);
        lowX = std::min(lowX, p[0]), highX = std::max(highX, p[0]);
        lowU = std::min(lowU, p[6]), highU = std::max(highU, p[6]);
    }
    // The panels reach 1000 m past each side: from -1000 to 64 + 1000.
    EXPECT_FLOAT_EQ(lowX, -1000.0f);
    EXPECT_FLOAT_EQ(highX, 1064.0f);
    EXPECT_FLOAT_EQ(lowU, -o);
    EXPECT_FLOAT_EQ(highU, d + o);
    for (int n = 0; n < 8; ++n)
        EXPECT_GT(NormalY(v, &idx[std::size_t(n) * 3]), 0.0f) << n;
    // No triangle covers the terrain: every one has an outer corner.
    for (int n = 0; n < 8; ++n)
        EXPECT_TRUE(idx[n * 3] >= 4 || idx[n * 3 + 1] >= 4 || idx[n * 3 + 2] >= 4);
    const qwMaterial& m = panels->GetSubset(0)->GetMaterial();
    ASSERT_EQ(m.GetStageCount(), 2u);
    EXPECT_FALSE(m.blend);
}

TEST_F(TerrainRender, EdgeOverlayIsAStripAboveTheDefaultHeight)
{
    // 65 by 65 samples at the fixture's default size.
    qwTerrain* t = Make(65, 65, Bumpy);
    qwScene scene;
    // A zero-length edge, a zero width and a NaN end point are each refused without adding to the
    // scene.
    EXPECT_EQ(t->AddEdgeOverlay("overlay.bmp", {3, 0, 3}, {3, 0, 3}, 2, scene), nullptr);
    EXPECT_EQ(t->AddEdgeOverlay("overlay.bmp", {3, 0, 3}, {9, 0, 3}, 0, scene), nullptr);
    EXPECT_EQ(t->AddEdgeOverlay("overlay.bmp", {3, 0, 3}, {NAN, 0, 3}, 2, scene), nullptr);
    EXPECT_EQ(scene.GetObjectCount(), 0u);
    // An 8 m edge along z at x = 3, 2 wide. The strip spans x from 2 to 4, and its second
    // coordinate runs to 8 / 2 = 4.
    qwMesh* strip = t->AddEdgeOverlay("overlay.bmp", {3, 0, 3}, {3, 0, 11}, 2, scene);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetSortKey(), -43);
    const std::vector<float> v = ReadVertices(*strip, 10, 4);
    const std::vector<std::uint16_t> idx = ReadIndices(*strip, 6);
    // Two triangles sharing vertices 1 and 2, both wound to face up.
    EXPECT_EQ(idx, (std::vector<std::uint16_t>{1, 2, 0, 3, 2, 1}));
    const float xs[4] = {4, 2, 4, 2}, zs[4] = {3, 3, 11, 11}, us[4] = {0, 1, 0, 1}, ts[4] = {0, 0, 4, 4};
    for (int n = 0; n < 4; ++n) {
        const float* p = &v[std::size_t(n) * 10];
        EXPECT_FLOAT_EQ(p[0], xs[n]) << n;
        // Raised 0.05 above the default height.
        EXPECT_FLOAT_EQ(p[1], t->GetDefaultHeight() + 0.05f);
        EXPECT_FLOAT_EQ(p[2], zs[n]) << n;
        EXPECT_FLOAT_EQ(p[6], us[n]);
        EXPECT_FLOAT_EQ(p[7], ts[n]);
        EXPECT_FLOAT_EQ(p[8], us[n]);
        EXPECT_FLOAT_EQ(p[9], ts[n]);
    }
    EXPECT_GT(NormalY(v, &idx[0]), 0.0f);
    EXPECT_GT(NormalY(v, &idx[3]), 0.0f);
}

} // namespace

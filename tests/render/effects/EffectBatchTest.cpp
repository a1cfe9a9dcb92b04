// Trails on the recording null device: the half-width along the ribbon, the strip there and back
// with its mirrored edges, merging and the point limit, the colour fade, ageing and removal, the
// clipped segment that holds the taper, and records with extreme values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "render/effects/qwEffectBolt.h"
#include "tests/render/effects/EffectTestHelpers.h"

namespace {

using efftest::AlphaOf;
using efftest::EffectTest;
using efftest::Near;
using efftest::PositionOf;
using efftest::Strip;
using efftest::Vertex;

// A frame time that is not a number; the update checks below step with it, and with negative
// times, and expect nothing to change.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The demonstration trail: the default record and three points, the last one newest.
qwEffectBatch* DemoTrail(const qwEffectBatchParams& params = {})
{
    // The points go in oldest first, so GetPoint(0) returns the newest, (0, 100, 0). Each caller
    // hands the batch to Add.
    auto* batch = new qwEffectBatch(params);
    batch->AddPoint({0, 33, 0});
    batch->AddPoint({-10, 66, 0});
    batch->AddPoint({0, 100, 0});
    return batch;
}

// ---------------------------------------------------------------- half-width

struct WidthCase
{
    const char* name;
    float taperIn, taperOut, secondWidth;
    // 0 for the first pass, 1 for the second.
    int pass;
    // Distance along the ribbon from the newest point, which sits at d = 0.
    float d;
    // Half-width WidthAt must return. Worked: with tapers 5 and 15 the half-width climbs from 0 to
    // 5 over d 0 to 5. It then falls linearly to 1 at d = 100 - 15 = 85; at 45 that is 5 - 40 x
    // 0.05 = 3. Over the last 15 it drops to 0, giving 0.5 at 92.5.
    float expected;
};

class WidthAtTest : public EffectTest, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(WidthAtTest, HalfWidthOverAMeasuredLengthOf100)
{
    const WidthCase& c = GetParam();
    qwEffectBatchParams params;
    params.taperIn = c.taperIn;
    params.taperOut = c.taperOut;
    params.secondWidth = c.secondWidth;
    auto* batch = new qwEffectBatch(params);
    // One straight segment of 150, clipped at the length: the draw measures 100.
    batch->AddPoint({0, 150, 0});
    batch->AddPoint({0, 0, 0});
    Add(batch);
    // WidthAt works over the length the last draw measured, so the draw must come first.
    Draw(*batch);
    // ASSERT stops the case if the clip went wrong, since every expected width assumes a length of
    // exactly 100.
    ASSERT_FLOAT_EQ(batch->GetMeasuredLength(), 100.0f);
    EXPECT_NEAR(batch->WidthAt(c.d, c.pass), c.expected, 1e-5f);
}

// Each case appears under its name field in the output, so the names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Widths, WidthAtTest,
    ::testing::Values(WidthCase{"newest", 5, 15, 0, 0, 0, 0}, WidthCase{"taperInHalf", 5, 15, 0, 0, 2.5f, 2.5f},
                      WidthCase{"taperInEnd", 5, 15, 0, 0, 5, 5}, WidthCase{"middle", 5, 15, 0, 0, 45, 3},
                      WidthCase{"middleEnd", 5, 15, 0, 0, 85, 1}, WidthCase{"taperOutHalf", 5, 15, 0, 0, 92.5f, 0.5f},
                      WidthCase{"length", 5, 15, 0, 0, 100, 0}, WidthCase{"beyond", 5, 15, 0, 0, 200, 0},
                      // The second pass narrows in the first pass's proportion: 4 to 4 x 2 / 10.
                      WidthCase{"secondTaperIn", 5, 15, 4, 1, 5, 2},
                      WidthCase{"secondMiddleEnd", 5, 15, 4, 1, 85, 0.4f},
                      // Without a taper-in the ribbon starts at full width.
                      WidthCase{"noTaperIn", 0, 15, 0, 0, 0, 5},
                      // Without a taper-out the middle keeps the full width to the length and
                      // nothing is drawn beyond it.
                      WidthCase{"noTaperOutAtLength", 5, 0, 0, 0, 100, 5},
                      WidthCase{"noTaperOutBeyond", 5, 0, 0, 0, 100.5f, 0},
                      WidthCase{"noTaperOutSecond", 5, 0, 4, 1, 100, 2}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- drawing

TEST_F(EffectTest, ATrailWithOnePointDrawsNothing)
{
    auto* batch = Add(new qwEffectBatch);
    batch->AddPoint({1, 2, 3});
    // One point makes no segment, so no strip comes back and the vertex buffer is never locked.
    EXPECT_TRUE(Draw(*batch).empty());
    EXPECT_EQ(Log().Count(gfx::Op::Lock), 0u);
}

TEST_F(EffectTest, TheMaterialBlendsSortedWithVertexColourAndNoTexture)
{
    auto* batch = Add(new qwEffectBatch);
    const qwMaterial& m = batch->GetMaterial();
    EXPECT_TRUE(m.blend);
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_TRUE(m.sorted);
    EXPECT_TRUE(m.ambientFromVertexColor);
    EXPECT_FALSE(m.lighting);
    EXPECT_FALSE(m.cull);
    // The single stage has no texture, so the strip takes its colour from the vertex colours
    // alone.
    ASSERT_EQ(m.GetStageCount(), 1u);
    EXPECT_EQ(m.GetTexture(0), nullptr);
}

TEST_F(EffectTest, ATrailDrawsOneStripDownOneSideAndBackUpTheOther)
{
    auto* batch = Add(DemoTrail());
    Draw(*batch); // measures the ribbon the widths are taken over
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].result, gfx::Ok);
    EXPECT_EQ(strips[0].first, 16u); // behind the first draw's strip
    // Newest point, the taper pair 5 units in, then the two older points: four pairs, mirrored.
    ASSERT_EQ(strips[0].triangles, 16u - 3u);
    // Vertices come in (edge, centre) pairs: even indices are edges and odd indices lie on the
    // centre line.
    const std::vector<Vertex> v = EffectTest::StripVertices(*batch, strips[0]);
    ASSERT_EQ(v.size(), 16u);

    const qwVector3 newest{0, 100, 0}, next{-10, 66, 0};
    EXPECT_TRUE(Near(PositionOf(v[1]), newest));
    // The taper pair sits 5 units from the newest point, along the first segment toward the next
    // point.
    EXPECT_TRUE(Near(PositionOf(v[3]), newest + (next - newest).Normalized() * 5.0f));
    EXPECT_TRUE(Near(PositionOf(v[5]), next));
    EXPECT_TRUE(Near(PositionOf(v[7]), {0, 33, 0}));
    for (std::uint32_t k = 0; k < 8; k += 2) {
        // Edges lie on the view's left of their centre (the view's right axis is +x here); the
        // ribbon is pointed at the newest point and at its measured end.
        const qwVector3 offset = PositionOf(v[k]) - PositionOf(v[k + 1]);
        // Pair 0 is the newest point and pair 6 the oldest, (0, 33, 0).
        if (k == 0 || k == 6)
            EXPECT_FLOAT_EQ(offset.x, 0.0f) << k;
        else
            EXPECT_LT(offset.x, 0.0f) << k;
        EXPECT_FLOAT_EQ(offset.y, 0.0f) << k;
        // The way back: the same pair from the other end, the edge on the other side.
        const Vertex& centreBack = v[15 - k - 1];
        const Vertex& edgeBack = v[15 - k];
        EXPECT_TRUE(Near(PositionOf(centreBack), PositionOf(v[k + 1]))) << k;
        // The returning edge is the forward edge reflected through the centre, and it keeps the
        // forward edge's colour.
        EXPECT_TRUE(Near(PositionOf(edgeBack) - PositionOf(v[k + 1]), -offset)) << k;
        EXPECT_EQ(edgeBack.color, v[k].color) << k;
    }
    // Colour A (1, 1, 0, 1) at full alpha everywhere without edge fade or fade along.
    for (const Vertex& vertex : v)
        EXPECT_EQ(vertex.color, 0xFFFFFF00u);
    // Nothing is clipped: the two segments, about 35.44 and 34.48 long, add up to about 69.92,
    // under the 100 that cuts the 150-unit segment in the width cases.
    EXPECT_NEAR(batch->GetMeasuredLength(), (next - newest).Length() + (qwVector3{0, 33, 0} - next).Length(), 1e-3f);
    // At least this draw's 13 triangles; GE leaves room for whatever the counter already held,
    // such as the measuring draw.
    EXPECT_GE(qwGraphicsManager::GetTrianglesDrawn(), 13u);
}

// Each draw locks the vertices of its strips and no more, behind the previous draw's, and starts
// over at the front with a discard when they would run past the end; the strips draw the same
// vertices wherever they lie.
TEST_F(EffectTest, EachDrawLocksOnlyItsStripsBehindTheLastDraws)
{
    qwEffectBatchParams params;
    // A second width adds the second pass, so each draw writes two strips of 16 vertices.
    params.secondWidth = 3.0f;
    auto* batch = Add(DemoTrail(params));
    const std::uint32_t capacity = batch->GetBufferCapacity();
    // 88 = 2 passes x 22 pairs x 2 vertices: ten points plus the taper pair, each pair there and
    // back. The full-trail case below fills exactly this.
    ASSERT_EQ(capacity, 88u);
    Draw(*batch); // measures the ribbon the widths are taken over
    // The measuring draw took vertices 0 to 31.
    std::uint32_t expectedFirst = 32;
    std::vector<Vertex> drawn;
    int discards = 0;
    for (int draw = 0; draw < 8; ++draw) {
        const std::vector<Strip> strips = Draw(*batch);
        ASSERT_EQ(strips.size(), 2u) << draw;
        std::vector<std::uint32_t> locks; // offset, size and flags of each vertex lock
        for (const std::string& line : Lines(gfx::Op::Lock)) {
            unsigned offset = 0, size = 0, flags = 0;
            // %*u skips the buffer number. Offset and size arrive in bytes and are turned into
            // vertex counts, and lines that do not yield all three fields are ignored.
            if (std::sscanf(line.c_str(), "Lock vb%*u %u %u %x", &offset, &size, &flags) == 3)
                locks.insert(locks.end(),
                             {offset / std::uint32_t{sizeof(Vertex)}, size / std::uint32_t{sizeof(Vertex)}, flags});
        }
        // Three values means exactly one lock, shared by both passes.
        ASSERT_EQ(locks.size(), 3u) << draw;
        // Two passes of four pairs, each with its mirror.
        EXPECT_EQ(locks[1], 32u) << draw;
        // Trace: draw 0 starts at 32 and ends at 64. Draw 1 would end at 96 > 88, so it starts
        // over at 0, and draw 2 is back at 32. The wrap falls on every odd draw, four times in
        // eight.
        if (expectedFirst + 32 > capacity) {
            expectedFirst = 0;
            EXPECT_TRUE(locks[2] & gfx::lock::Discard) << draw;
            ++discards;
        } else {
            // A plain append: no-overwrite, without the discard that a wrap uses.
            EXPECT_EQ(locks[2], gfx::lock::NoOverwrite | gfx::lock::NoSysLock) << draw;
        }
        EXPECT_EQ(locks[0], expectedFirst) << draw;
        EXPECT_EQ(strips[0].first, expectedFirst) << draw;
        EXPECT_EQ(strips[1].first, expectedFirst + 16) << draw;
        expectedFirst += 32;

        std::vector<Vertex> now = EffectTest::StripVertices(*batch, strips[0]);
        const std::vector<Vertex> second = EffectTest::StripVertices(*batch, strips[1]);
        now.insert(now.end(), second.begin(), second.end());
        // Draw 0's vertices are the reference, and every later draw must match them byte for byte,
        // whether written at 0 or at 32.
        if (draw == 0)
            drawn = now;
        ASSERT_EQ(now.size(), drawn.size()) << draw;
        EXPECT_EQ(std::memcmp(now.data(), drawn.data(), drawn.size() * sizeof(Vertex)), 0) << draw;
    }
    EXPECT_EQ(discards, 4); // the buffer holds two draws
}

TEST_F(EffectTest, EdgeFadeAndFadeAlongDimTheAlpha)
{
    qwEffectBatchParams params;
    // The edge alpha is the centre's times (1 - edgeFade), so half of it here.
    params.edgeFade = 0.5f;
    // fadeAlong scales alpha by 1 - d / length, where d is the distance from the newest point.
    params.fadeAlong = true;
    params.length = 40.0f;
    params.clip = false;
    auto* batch = new qwEffectBatch(params);
    batch->AddPoint({0, 30, 0});
    batch->AddPoint({0, 10, 0});
    // The newest point is (0, 0, 0), so the older points lie 10 and 30 along the ribbon.
    batch->AddPoint({0, 0, 0});
    Add(batch);
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 1u);
    const std::vector<Vertex> v = EffectTest::StripVertices(*batch, strips[0]);
    // Pairs: newest (undimmed), taper at 5 and point at 10 (1 - 10 / 40), point at 30 (1 - 30 / 40).
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(AlphaOf(v[0]), 255u);
    // Both vertices of the newest pair keep full alpha, so the edge fade does not reach it.
    EXPECT_EQ(AlphaOf(v[1]), 255u);
    // Rounded to the nearest byte: 0.75 x 255 + 0.5 truncates to 191.
    EXPECT_EQ(AlphaOf(v[5]), static_cast<std::uint32_t>(0.75f * 255 + 0.5f));
    EXPECT_EQ(AlphaOf(v[4]), static_cast<std::uint32_t>(0.375f * 255 + 0.5f));
    EXPECT_EQ(AlphaOf(v[7]), static_cast<std::uint32_t>(0.25f * 255 + 0.5f));
    EXPECT_EQ(AlphaOf(v[6]), static_cast<std::uint32_t>(0.125f * 255 + 0.5f));
}

// The taper pair is left out of a segment that clipping cuts, even when the taper falls inside
// the part that is kept; a segment that is not cut gets it.
struct ClipCase
{
    const char* name;
    float length;
    std::uint32_t pairs; // before the mirror
    // The length GetMeasuredLength must report: the clip length where it cuts, otherwise the full
    // 40.
    float measured;
};

class ClipTaperTest : public EffectTest, public ::testing::WithParamInterface<ClipCase>
{
};

TEST_P(ClipTaperTest, TheTaperPairOnlyInAnUncutSegment)
{
    const ClipCase& c = GetParam();
    qwEffectBatchParams params;
    params.length = c.length;
    params.secondWidth = 3.0f;
    auto* batch = new qwEffectBatch(params);
    // The points are 20 apart, with the newest at (0, 0, 0). Length 8 cuts the first segment,
    // leaving the newest point and the cut end as 2 pairs, even though the taper at 5 lies inside.
    // Length 30 cuts the second segment, so the first keeps its taper: newest point, taper, the
    // point at 20 and the cut end make 4 pairs.
    batch->AddPoint({0, 40, 0});
    batch->AddPoint({0, 20, 0});
    batch->AddPoint({0, 0, 0});
    Add(batch);
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 2u);
    for (const Strip& s : strips) {
        EXPECT_EQ(s.result, gfx::Ok);
        // Each pair is written there and back as 2 vertices each, so pairs x 4 vertices, which is
        // three more than the triangles.
        EXPECT_EQ(s.triangles, c.pairs * 4 - 3);
        EXPECT_LE(s.first + s.triangles + 3, batch->GetBufferCapacity());
    }
    // Pass 0 starts at 0 on the first draw, so pass 1 starts right behind its pairs x 4 vertices.
    EXPECT_EQ(strips[1].first, c.pairs * 4);
    EXPECT_FLOAT_EQ(batch->GetMeasuredLength(), c.measured);
}

INSTANTIATE_TEST_SUITE_P(Clipping, ClipTaperTest,
                         ::testing::Values(ClipCase{"cutAfterTheTaper", 8, 2, 8}, ClipCase{"cutAtTheTaper", 5, 2, 5},
                                           ClipCase{"cutInTheSecondSegment", 30, 4, 30}, ClipCase{"uncut", 100, 4, 40}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, AFullTrailInBothPassesFillsTheBufferExactly)
{
    qwEffectBatchParams params;
    params.secondWidth = 2.0f;
    // With clipping on, the zigzag of nine segments of about 20.2 would be cut at the default 100.
    // Unclipped, all ten points and the taper pair are drawn.
    params.clip = false;
    auto* batch = new qwEffectBatch(params);
    for (int i = 0; i < 10; ++i)
        batch->AddPoint({(i % 2) * 3.0f, i * 20.0f, 0});
    Add(batch);
    ASSERT_EQ(batch->GetBufferCapacity(), 88u);
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].result, gfx::Ok);
    EXPECT_EQ(strips[1].result, gfx::Ok);
    // 44 vertices per pass, so pass 1 runs from 44 to the end of the 88.
    EXPECT_EQ(strips[1].first + strips[1].triangles + 3, 88u);
}

TEST_F(EffectTest, APassWritesAtMost200VerticesBeforeItsMirror)
{
    qwEffectBatchParams params;
    // All 150 points are kept. With the taper pair that would be 151 pairs, 302 vertices before
    // the mirror.
    params.maxPoints = 150;
    params.secondWidth = 2.0f;
    params.clip = false;
    auto* batch = new qwEffectBatch(params);
    for (int i = 0; i < 150; ++i)
        batch->AddPoint({0, i * 2.0f, 0});
    Add(batch);
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 2u);
    for (const Strip& s : strips) {
        EXPECT_EQ(s.result, gfx::Ok);
        // The pass stops at 200 vertices, 100 pairs, and the mirror doubles that to 400, giving
        // 397 triangles.
        EXPECT_EQ(s.triangles, 400u - 3u);
    }
}

TEST_F(EffectTest, ADeviceResetDropsTheBufferAndKeepsThePoints)
{
    qwEffectBatchParams params;
    // ageing = 0 keeps the points however much time is stepped, as the ageing case shows, so only
    // the reset could lose them.
    params.ageing = 0;
    auto* batch = Add(DemoTrail(params));
    EXPECT_EQ(manager->Render(), gfx::Ok); // draws it: its buffer is bound
    gfx::TestControl* control = Device()->GetTestControl();
    // After SimulateLoss the next Render reports DeviceLost; AllowReset lets the one after it
    // recover.
    control->SimulateLoss();
    EXPECT_EQ(manager->Render(), gfx::DeviceLost);
    control->AllowReset();
    // Clearing the log leaves only the recovering frame's records for the Reset count.
    ClearLog();
    EXPECT_EQ(manager->Render(), gfx::Ok);
    // The reset only succeeds once every default-pool buffer is gone.
    EXPECT_EQ(Log().Count(gfx::Op::Reset), 1u);
    for (const gfx::CallRecord& r : Log().Records())
        if (r.op == gfx::Op::Reset) {
            EXPECT_EQ(r.result, gfx::Ok);
        }
    EXPECT_FALSE(manager->IsDeviceLost());
    // A new vertex buffer exists after the reset, and the three points survive to be drawn from
    // it.
    ASSERT_NE(batch->GetVertexBuffer(), nullptr);
    EXPECT_EQ(batch->GetPointCount(), 3u);
    const std::vector<Strip> strips = Draw(*batch);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].result, gfx::Ok);
}

// ---------------------------------------------------------------- points

// Three points along +y; the newest is at (0, 20, 0).
struct MergeCase
{
    const char* name;
    // The fourth point, offered after (0, 0, 0), (0, 10, 0) and (0, 20, 0).
    qwVector3 position;
    // true if AddPoint adds it as a new point, false if the newest point moves there instead.
    bool added;
};

class MergeTest : public EffectTest, public ::testing::WithParamInterface<MergeCase>
{
};

// A point distance away from (0, 20, 0), turned degrees from +y toward +x: Turned(90, 5) is (5,
// 20, 0).
qwVector3 Turned(float degrees, float distance)
{
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {std::sin(a) * distance, 20.0f + std::cos(a) * distance, 0.0f};
}

TEST_P(MergeTest, ANearlyCollinearShortStepMovesTheNewestPoint)
{
    const MergeCase& c = GetParam();
    qwEffectBatchParams params;
    params.merge = true;
    qwEffectBatch batch(params);
    batch.Retain();
    for (float y : {0.0f, 10.0f, 20.0f})
        batch.AddPoint({0, y, 0});
    EXPECT_EQ(batch.AddPoint(c.position), c.added);
    EXPECT_EQ(batch.GetPointCount(), c.added ? 4u : 3u);
    // Either way the newest point ends up at the offered position.
    EXPECT_EQ(batch.GetPoint(0).position, c.position);
    // An added point leaves the one before it at the anchor.
    EXPECT_EQ(batch.GetPoint(1).position, (c.added ? qwVector3{0, 20, 0} : qwVector3{0, 10, 0}));
}

// By these cases the newest point moves while it stays within 10 of the anchor (0, 20, 0) and
// within a turn from +y of between 10 and 15 degrees. At exactly 10 it still moves, but at 30.5 a
// point is added. Going back along the line counts as straight, while offering the anchor itself
// adds a point.
INSTANTIATE_TEST_SUITE_P(
    Merging, MergeTest,
    ::testing::Values(MergeCase{"oneUnitOn", {0, 21, 0}, false}, MergeCase{"atTheMergeDistance", {0, 30, 0}, false},
                      MergeCase{"pastTheMergeDistance", {0, 30.5f, 0}, true}, MergeCase{"backwards", {0, 19, 0}, false},
                      MergeCase{"turned10Degrees", Turned(10, 5), false},
                      MergeCase{"turned15Degrees", Turned(15, 5), true},
                      MergeCase{"turned90Degrees", Turned(90, 5), true}, MergeCase{"samePlace", {0, 20, 0}, true}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, MergingPutsTheNewestPointBackAtTheAnchorWhenATurnNeedsAPoint)
{
    qwEffectBatchParams params;
    params.merge = true;
    qwEffectBatch batch(params);
    batch.Retain();
    // Two points: merging does not apply yet.
    batch.AddPoint({0, 0, 0});
    // (0, 2, 0) is straight on and one unit away, yet it is added, because the trail held only two
    // points.
    EXPECT_TRUE(batch.AddPoint({0, 1, 0}));
    EXPECT_TRUE(batch.AddPoint({0, 2, 0}));
    // (0, 4, 0) and (0, 6, 0) only move the newest point; its anchor stays at (0, 2, 0), where it
    // was added.
    EXPECT_FALSE(batch.AddPoint({0, 4, 0}));
    EXPECT_FALSE(batch.AddPoint({0, 6, 0}));
    // (3, 6, 0) lies (3, 4, 0) from the anchor, about 37 degrees off +y. The newest point goes
    // back to (0, 2, 0) and (3, 6, 0) is added.
    EXPECT_TRUE(batch.AddPoint({3, 6, 0}));
    ASSERT_EQ(batch.GetPointCount(), 4u);
    EXPECT_EQ(batch.GetPoint(0).position, (qwVector3{3, 6, 0}));
    EXPECT_EQ(batch.GetPoint(1).position, (qwVector3{0, 2, 0}));
    // The new point is the next anchor; the trail's direction is now (3, 4, 0).
    EXPECT_FALSE(batch.AddPoint({3.6f, 6.8f, 0}));
    EXPECT_EQ(batch.GetPointCount(), 4u);
    EXPECT_EQ(batch.GetPoint(1).position, (qwVector3{0, 2, 0}));
    // (1, 0, 0) from the anchor is about 53 degrees off (3, 4, 0). The newest point returns to (3,
    // 6, 0) and a point is added.
    EXPECT_TRUE(batch.AddPoint({4, 6, 0}));
    EXPECT_EQ(batch.GetPoint(1).position, (qwVector3{3, 6, 0}));
}

TEST_F(EffectTest, AnEleventhPointDropsTheOldest)
{
    qwEffectBatch batch;
    batch.Retain();
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(batch.AddPoint({0, static_cast<float>(i), 0}));
    ASSERT_EQ(batch.GetPointCount(), 10u);
    // Index 0 is the newest, y = 10. The point at y = 0 is gone and y = 1 is now the oldest.
    EXPECT_EQ(batch.GetPoint(0).position.y, 10.0f);
    EXPECT_EQ(batch.GetPoint(9).position.y, 1.0f);
    batch.ClearPoints();
    EXPECT_EQ(batch.GetPointCount(), 0u);
}

// ---------------------------------------------------------------- update

TEST_F(EffectTest, TheColourFadeIsHalfwayAtHalfTheFadeTime)
{
    qwEffectBatchParams params;
    params.colorFade = true;
    // A fadeTime of 2 with a step of 1 puts the fade at its halfway point.
    params.fadeTime = 2.0f;
    params.secondWidth = 1.0f;
    qwEffectBatch batch(params);
    batch.Retain();
    Step(batch, 1.0f);
    EXPECT_FLOAT_EQ(batch.GetColorA().a, 0.5f);
    // Only the alpha fades; green stays at 1.
    EXPECT_FLOAT_EQ(batch.GetColorA().g, 1.0f);
    EXPECT_FLOAT_EQ(batch.GetColorB().a, 0.25f);
    // A NaN step and a negative one leave the fade where it was.
    Step(batch, kNaN);
    Step(batch, -5.0f);
    EXPECT_FLOAT_EQ(batch.GetColorA().a, 0.5f);
    Step(batch, 5.0f);
    // Stepping past the fade time holds the alpha at 0 rather than letting it go below.
    EXPECT_FLOAT_EQ(batch.GetColorA().a, 0.0f);
    EXPECT_FLOAT_EQ(batch.GetColorB().a, 0.0f);
}

TEST_F(EffectTest, AgeingDropsPointsOlderThanTheirLife)
{
    qwEffectBatch batch;
    batch.Retain();
    batch.AddPoint({0, 0, 0});
    // The first point is 0.6 old after this step and 1.2 after the next, while the second is 0.6.
    // Only the second is kept, and after the 0.5 step, at 1.1, it is gone too. So the default life
    // lies between 0.6 and 1.1.
    Step(batch, 0.6f);
    batch.AddPoint({0, 1, 0});
    Step(batch, 0.6f);
    ASSERT_EQ(batch.GetPointCount(), 1u);
    EXPECT_EQ(batch.GetPoint(0).position.y, 1.0f);
    Step(batch, kNaN);
    Step(batch, -1.0f);
    EXPECT_EQ(batch.GetPointCount(), 1u);
    Step(batch, 0.5f);
    EXPECT_EQ(batch.GetPointCount(), 0u);

    qwEffectBatchParams params;
    // ageing = 0 turns ageing off, so a step of 100 keeps the point.
    params.ageing = 0;
    qwEffectBatch lasting(params);
    lasting.Retain();
    lasting.AddPoint({0, 0, 0});
    Step(lasting, 100.0f);
    EXPECT_EQ(lasting.GetPointCount(), 1u);
}

TEST_F(EffectTest, RemoveWhenEmptyQueuesTheRemovalOnceThePointsHaveAged)
{
    qwEffectBatchParams params;
    params.removeWhenEmpty = true;
    // Handed to the manager with AddObject rather than Add, so its render list holds it.
    auto* batch = new qwEffectBatch(params);
    batch->AddPoint({0, 0, 0});
    manager->AddObject(batch);
    manager->AddObject(new qwEffectBatch); // empty, but not asked to go
    // At 0.5 the point is still alive, so both objects stay.
    manager->UpdateScene(0.5f);
    EXPECT_EQ(manager->GetRenderList().size(), 2u);
    // At 1.1 in all the point has aged out and the batch leaves the list. The other batch has no
    // points but stays, because its record does not ask for removal.
    manager->UpdateScene(0.6f);
    ASSERT_EQ(manager->GetRenderList().size(), 1u);
    EXPECT_NE(manager->GetRenderList().begin()->second, batch);
}

// ---------------------------------------------------------------- extreme records

struct BadCase
{
    const char* name;
    // Builds a fresh batch or bolt each time the case runs.
    std::function<qwEffectBatch*()> make;
};

qwEffectBatch* WithParams(const std::function<void(qwEffectBatchParams&)>& change)
{
    qwEffectBatchParams params;
    params.secondWidth = 3.0f;
    params.fadeAlong = true;
    params.colorFade = true;
    params.fadeTime = 1.0f;
    params.merge = true;
    // The one extreme value lands on a record that has the second pass, fade along, colour fade
    // and merging all switched on.
    change(params);
    return new qwEffectBatch(params);
}

class BadRecordTest : public EffectTest, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(BadRecordTest, DrawsOnlyFiniteVerticesInsideItsBuffer)
{
    qwEffectBatch* batch = Add(GetParam().make());
    for (int frame = 0; frame < 4; ++frame) {
        // 12 points a frame, more than the ten the default record keeps, zigzagging in x and z so
        // the segments turn.
        for (int i = 0; i < 12; ++i)
            batch->AddPoint({(i % 3) * 4.0f, frame * 5.0f + i * 7.0f, (i % 2) * 2.0f});
        // Zero, NaN, negative and ordinary frame times, each stepped after the same new points.
        for (float t : {0.0f, kNaN, -1.0f, 0.016f})
            Step(*batch, t);
        for (const Strip& s : Draw(*batch)) {
            EXPECT_EQ(s.result, gfx::Ok);
            // Each strip's triangles + 3 vertices must end inside the buffer.
            ASSERT_LE(s.first + s.triangles + 3, batch->GetBufferCapacity());
            for (const Vertex& v : EffectTest::StripVertices(*batch, s))
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        EXPECT_TRUE(std::isfinite(batch->GetMeasuredLength()));
        // Widths are checked well past any measured length, on both passes.
        for (float d : {0.0f, 1.0f, 50.0f, 1000.0f})
            for (int pass : {0, 1})
                EXPECT_TRUE(std::isfinite(batch->WidthAt(d, pass))) << d << " " << pass;
        for (float c : {batch->GetColorA().r, batch->GetColorA().a, batch->GetColorB().a})
            EXPECT_TRUE(std::isfinite(c));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Extremes, BadRecordTest,
    ::testing::Values(BadCase{"fadeTime0", [] { return WithParams([](auto& p) { p.fadeTime = 0; }); }},
                      BadCase{"fadeTimeNegative", [] { return WithParams([](auto& p) { p.fadeTime = -2; }); }},
                      BadCase{"length0", [] { return WithParams([](auto& p) { p.length = 0; }); }},
                      BadCase{"length0Unclipped",
                              [] {
                                  return WithParams([](auto& p) {
                                      p.length = 0;
                                      p.clip = false;
                                  });
                              }},
                      BadCase{"taperOut0", [] { return WithParams([](auto& p) { p.taperOut = 0; }); }},
                      BadCase{"taperIn0", [] { return WithParams([](auto& p) { p.taperIn = 0; }); }},
                      BadCase{"width0", [] { return WithParams([](auto& p) { p.width = 0; }); }},
                      BadCase{"maxPoints0", [] { return WithParams([](auto& p) { p.maxPoints = 0; }); }},
                      BadCase{"maxPoints1", [] { return WithParams([](auto& p) { p.maxPoints = 1; }); }},
                      BadCase{"maxPointsNegative", [] { return WithParams([](auto& p) { p.maxPoints = -5; }); }},
                      BadCase{"boltSegments0",
                              [] {
                                  qwEffectBoltParams bolt;
                                  bolt.end = {0, 100, 0};
                                  bolt.segments = 0;
                                  // A bolt converts to qwEffectBatch*, so bolts run the same
                                  // checks.
                                  return static_cast<qwEffectBatch*>(new qwEffectBolt(bolt));
                              }},
                      BadCase{"boltOfLength0", [] { return static_cast<qwEffectBatch*>(new qwEffectBolt); }}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, MaximumPointsZeroAndOneKeepNothingToDraw)
{
    for (std::int32_t max : {0, 1}) {
        qwEffectBatchParams params;
        params.maxPoints = max;
        auto* batch = Add(new qwEffectBatch(params));
        // AddPoint returns true even when nothing can be kept.
        EXPECT_TRUE(batch->AddPoint({0, 0, 0}));
        EXPECT_TRUE(batch->AddPoint({0, 5, 0}));
        // maxPoints 0 keeps no points and 1 keeps only the newest.
        EXPECT_EQ(batch->GetPointCount(), static_cast<std::uint32_t>(max));
        if (max == 1) {
            EXPECT_EQ(batch->GetPoint(0).position.y, 5.0f);
        }
        // With fewer than two points there is no segment, so nothing is drawn.
        EXPECT_TRUE(Draw(*batch).empty());
    }
}

} // namespace

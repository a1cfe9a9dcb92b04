// Bolts on the recording null device: the trail settings taken from the width, the layout of the
// points across the view from the program's generator, both passes with their mirrors inside the
// buffer, and the countdown to the next layout.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/effects/qwEffectBolt.h"
#include "services/base/qwRandom.h"
#include "tests/render/effects/EffectTestHelpers.h"

namespace {

using efftest::AlphaOf;
using efftest::EffectTest;
using efftest::Near;
using efftest::PositionOf;
using efftest::Strip;
using efftest::Vertex;

qwEffectBoltParams UpBolt()
{
    qwEffectBoltParams params;
    params.end = {0, 100, 0};
    return params;
}

TEST_F(EffectTest, TheBoltTakesItsTrailFromItsWidth)
{
    qwEffectBoltParams params = UpBolt();
    params.width = 1.5f;
    auto* bolt = Add(new qwEffectBolt(params));
    const qwEffectBatchParams& p = bolt->GetParams();
    EXPECT_FLOAT_EQ(p.width, 12.0f);
    EXPECT_FLOAT_EQ(p.endWidth, 12.0f);
    EXPECT_FLOAT_EQ(p.taperIn, 3.0f);
    EXPECT_FLOAT_EQ(p.taperOut, 3.0f);
    EXPECT_FLOAT_EQ(p.secondWidth, 3.0f);
    EXPECT_FLOAT_EQ(p.edgeFade, 0.8f);
    EXPECT_FLOAT_EQ(p.length, 100.0f);
    EXPECT_TRUE(p.clip);
    EXPECT_FALSE(p.merge);
    EXPECT_FLOAT_EQ(bolt->GetColorA().b, 1.0f);
    EXPECT_FLOAT_EQ(bolt->GetColorA().r, 0.0f);
    EXPECT_FLOAT_EQ(bolt->GetColorA().a, 1.0f);
    EXPECT_FLOAT_EQ(bolt->GetColorB().r, 1.0f);
    EXPECT_FLOAT_EQ(bolt->GetColorB().a, 1.0f);
    EXPECT_FLOAT_EQ(p.colorBStart.a, 1.0f);
    EXPECT_TRUE(bolt->GetMaterial().sorted);
}

// The inner points lie within half the jitter of the line, offset across both the line and the
// line of sight.
struct ViewCase
{
    const char* name;
    qwVector3 eye;
    qwVector3 across; // the only direction the offsets may take
};

class BoltLayoutTest : public EffectTest, public ::testing::WithParamInterface<ViewCase>
{
};

TEST_P(BoltLayoutTest, FiveSegmentsGiveSixPointsNearTheLine)
{
    const ViewCase& c = GetParam();
    SetView(math::LookAtLH(c.eye, {0, 50, 0}, {0, 1, 0}));
    SeedRandom(1234);
    auto* bolt = Add(new qwEffectBolt(UpBolt()));
    ASSERT_EQ(bolt->GetPointCount(), 6u);
    EXPECT_EQ(bolt->GetPoint(0).position, (qwVector3{0, 100, 0})); // the end is the newest
    EXPECT_EQ(bolt->GetPoint(5).position, (qwVector3{0, 0, 0}));

    // The offsets the generator's draws give, inner points from the start on.
    SeedRandom(1234);
    for (std::uint32_t i = 1; i < 5; ++i) {
        const qwVector3 p = bolt->GetPoint(5 - i).position;
        const float offset = 25.0f * static_cast<float>(RandomUnit()) - 12.5f;
        EXPECT_NEAR(p.y, 20.0f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_LE(std::fabs(Dot(p, c.across)), 12.5f) << i;
        EXPECT_TRUE(Near(p, qwVector3{0, 20.0f * static_cast<float>(i), 0} + c.across * offset)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, BoltLayoutTest,
                         ::testing::Values(ViewCase{"lookingAlongZ", {0, 50, -200}, {-1, 0, 0}},
                                           ViewCase{"lookingAlongX", {-200, 50, 0}, {0, 0, 1}}),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, TheDefaultBoltDrawsBothPassesWithTheirMirrorsInsideItsBuffer)
{
    for (std::uint32_t seed : {1u, 77u, 4242u}) {
        SeedRandom(seed);
        auto* bolt = Add(new qwEffectBolt(UpBolt()));
        std::uint32_t next = 0; // where the draw after the last one writes, unless it runs past the end
        for (int draw = 0; draw < 2; ++draw) {
            const std::vector<Strip> strips = Draw(*bolt);
            ASSERT_EQ(strips.size(), 2u);
            EXPECT_EQ(Log().Count(gfx::Op::Lock), 1u);
            // The clipping may end the ribbon before the start: at most six points and the taper
            // pair, there and back, in each pass.
            if (next + 2 * (strips[0].triangles + 3) > bolt->GetBufferCapacity())
                next = 0;
            EXPECT_EQ(strips[0].first, next);
            EXPECT_EQ(strips[1].first, strips[0].first + strips[0].triangles + 3);
            next = strips[1].first + strips[1].triangles + 3;
            for (const Strip& s : strips) {
                EXPECT_EQ(s.result, gfx::Ok);
                EXPECT_EQ(s.triangles, strips[0].triangles);
                EXPECT_GE(s.triangles + 3, 8u);
                EXPECT_LE(s.triangles + 3, 28u);
            }
            EXPECT_LE(strips[1].first + strips[1].triangles + 3, bolt->GetBufferCapacity());
        }
    }
}

TEST_F(EffectTest, AStraightBoltShowsItsColoursAndItsTwoWidths)
{
    qwEffectBoltParams params = UpBolt();
    params.jitter = 0.0f;
    auto* bolt = Add(new qwEffectBolt(params));
    Draw(*bolt); // measures the ribbon the widths are taken over
    const std::vector<Strip> strips = Draw(*bolt);
    ASSERT_EQ(strips.size(), 2u);
    // Six points and the taper pair, there and back.
    EXPECT_EQ(strips[0].triangles, 28u - 3u);
    EXPECT_EQ(strips[1].first, 28u);
    EXPECT_EQ(strips[1].triangles, 28u - 3u);

    // Pass 0 is blue with the edges at a fifth of the centre's alpha; pass 1 white.
    const std::vector<Vertex> first = EffectTest::StripVertices(*bolt, strips[0]);
    EXPECT_EQ(first[0].color, 0xFF0000FFu); // the newest pair is undimmed
    EXPECT_EQ(first[3].color, 0xFF0000FFu);
    EXPECT_EQ(AlphaOf(first[2]), 51u);
    const std::vector<Vertex> second = EffectTest::StripVertices(*bolt, strips[1]);
    EXPECT_EQ(second[3].color, 0xFFFFFFFFu);
    EXPECT_EQ(AlphaOf(second[2]), 51u);
    // Half-widths in the middle: 8 / 2 and 2 / 2.
    EXPECT_NEAR((PositionOf(first[6]) - PositionOf(first[7])).Length(), 4.0f, 1e-3f);
    EXPECT_NEAR((PositionOf(second[6]) - PositionOf(second[7])).Length(), 1.0f, 1e-3f);
}

TEST_F(EffectTest, TheBoltIsLaidOutAgainWhenItsCountdownRunsOut)
{
    qwEffectBoltParams params = UpBolt();
    params.interval = 10.0f;
    params.intervalSpread = 2.0f;
    auto* bolt = Add(new qwEffectBolt(params));
    const qwVector3 before = bolt->GetPoint(2).position;
    Step(*bolt, 0.01f); // the countdown starts at 0
    EXPECT_NE(bolt->GetPoint(2).position, before);
    EXPECT_GE(bolt->GetCountdown(), 9.0f);
    EXPECT_LE(bolt->GetCountdown(), 11.0f);

    // Between layouts nothing moves and the points do not age.
    const qwVector3 laid = bolt->GetPoint(2).position;
    const float countdown = bolt->GetCountdown();
    Step(*bolt, 2.0f);
    Step(*bolt, std::numeric_limits<float>::quiet_NaN());
    Step(*bolt, -3.0f);
    EXPECT_FLOAT_EQ(bolt->GetCountdown(), countdown - 2.0f);
    EXPECT_EQ(bolt->GetPointCount(), 6u);
    EXPECT_EQ(bolt->GetPoint(2).position, laid);
}

TEST_F(EffectTest, SegmentCountsAtTheExtremes)
{
    qwEffectBoltParams params = UpBolt();
    for (std::int32_t segments : {0, 1, -3}) {
        params.segments = segments;
        auto* bolt = Add(new qwEffectBolt(params));
        ASSERT_EQ(bolt->GetPointCount(), 2u) << segments;
        EXPECT_EQ(bolt->GetPoint(1).position, (qwVector3{0, 0, 0}));
        EXPECT_EQ(Draw(*bolt).size(), 2u);
    }
    // More segments than the trail keeps points: only the inner points near the end are laid out.
    params.segments = std::numeric_limits<std::int32_t>::max();
    auto* bolt = Add(new qwEffectBolt(params));
    ASSERT_EQ(bolt->GetPointCount(), 10u);
    EXPECT_EQ(bolt->GetPoint(0).position, (qwVector3{0, 100, 0}));
    EXPECT_NEAR(bolt->GetPoint(9).position.y, 100.0f, 1e-3f);
    for (const Strip& s : Draw(*bolt))
        EXPECT_EQ(s.result, gfx::Ok);
}

} // namespace

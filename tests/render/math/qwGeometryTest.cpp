/*
 * Checks the vector, plane, segment and free geometry helpers: arithmetic, normalising with a
 * length threshold, and ray–triangle hits with back-face culling. It also covers one- and
 * two-sided segment–plane tests, angles read back from a matrix, the quaternion turning one vector
 * onto another, projected unit size and a spring step. Several cases pin current edge behaviour,
 * such as a tiny triangle never hitting or a small turn taken about y, so any change to it shows
 * as a failure.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "render/math/qwMath.h"
#include "render/math/qwPlane.h"
#include "render/math/qwSegment.h"
#include "render/math/qwVector2.h"
#include "tests/render/math/MathTestUtil.h"

namespace {

TEST(qwVector3, Arithmetic)
{
    const qwVector3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(a.Add(b), (qwVector3{5, -3, 9}));
    EXPECT_EQ(a.Subtract(b), (qwVector3{-3, 7, -3}));
    EXPECT_EQ(a.Scale(2), (qwVector3{2, 4, 6}));
    EXPECT_EQ(a.Negated(), (qwVector3{-1, -2, -3}));
    EXPECT_EQ(a.LengthSquared(), 14.0f);
    qwVector3 c = a;
    c += b;
    EXPECT_EQ(c, (qwVector3{5, -3, 9}));
    // Divide and *= change c in place, unlike Scale, which returns a new vector.
    c.Divide(2);
    EXPECT_EQ(c, (qwVector3{2.5f, -1.5f, 4.5f}));
    c *= 2;
    EXPECT_EQ(c, (qwVector3{5, -3, 9}));
    c.SetZero();
    EXPECT_EQ(c, qwVector3Zero);
    EXPECT_EQ(Cross(qwVector3{1, 0, 0}, qwVector3{0, 1, 0}), (qwVector3{0, 0, 1}));
}

struct NormalizeCase
{
    qwVector3 in;
    qwVector3 out;
    float length;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase>
{
};

// Normalize returns the length it divided by. A vector too short to normalise is left as it was
// and 0 is returned. Normalized must agree with it case by case.
TEST_P(NormalizeTest, NormalisesOnlyAboveTheThreshold)
{
    qwVector3 v = GetParam().in;
    EXPECT_FLOAT_EQ(v.Normalize(), GetParam().length);
    EXPECT_TRUE(Near(v, GetParam().out, 1e-7f));
    EXPECT_TRUE(Near(GetParam().in.Normalized(), GetParam().out, 1e-7f));
}

INSTANTIATE_TEST_SUITE_P(Math, NormalizeTest,
                         ::testing::Values(NormalizeCase{{0.000005f, 0, 0}, {0.000005f, 0, 0}, 0.0f},
                                           NormalizeCase{{3, 4, 0}, {0.6f, 0.8f, 0}, 5.0f},
                                           NormalizeCase{{0, 0, 0}, {0, 0, 0}, 0.0f},
                                           NormalizeCase{{0, 0, -0.5f}, {0, 0, -1}, 0.5f}));

TEST(qwVector2, MakeAddSubtractNormalize)
{
    EXPECT_EQ(qwVector2::Make(1, 2).Add({3, 4}), (qwVector2{4, 6}));
    EXPECT_EQ(Vec2::Make(1, 2).Subtract({3, 5}), (qwVector2{-2, -3}));
    qwVector2 v{3, 4};
    // The 2D Normalize takes its threshold as an argument. 0.5 against a threshold of 1.0 returns
    // 0 and leaves the vector as is.
    EXPECT_FLOAT_EQ(v.Normalize(1e-6f), 5.0f);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    qwVector2 shortV{0.5f, 0};
    EXPECT_EQ(shortV.Normalize(1.0f), 0.0f);
    EXPECT_EQ(shortV, (qwVector2{0.5f, 0}));
    EXPECT_EQ(qwVector2UnitX, (qwVector2{1, 0}));
    EXPECT_EQ(qwVector2UnitY, (qwVector2{0, 1}));
    EXPECT_EQ(qwVector2Zero, (qwVector2{0, 0}));
}

TEST(qwMath, Constants)
{
    // qwPi must equal four times atan(1) to the last bit in float, not merely be close.
    EXPECT_EQ(qwPi, 4.0f * std::atan2(1.0f, 1.0f));
    EXPECT_EQ(qwTwoPi, 2.0f * qwPi);
    EXPECT_EQ(qwHalfPi, qwPi / 2.0f);
}

struct RayCase
{
    const char* name;
    qwVector3 origin, dir, t0, t1, t2;
    bool hit;
    float t, u, v;
};

class RayTriangleTest : public ::testing::TestWithParam<RayCase>
{
};

TEST_P(RayTriangleTest, CullsTheBackAndReportsBarycentrics)
{
    const RayCase& c = GetParam();
    // The outputs are preset to -99 and only compared on a hit, so a miss may leave them as it
    // likes.
    float t = -99, u = -99, v = -99;
    EXPECT_EQ(IntersectRayTriangle(c.origin, c.dir, c.t0, c.t1, c.t2, t, u, v), c.hit);
    if (c.hit) {
        EXPECT_FLOAT_EQ(t, c.t);
        EXPECT_FLOAT_EQ(u, c.u);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

// Back is Front with the last two corners swapped, so the winding flips and the ray is culled.
// BehindTheOrigin hits at t = -5, so a hit behind the ray's start is not rejected. ParallelRay
// runs in the triangle's plane.
INSTANTIATE_TEST_SUITE_P(
    Math, RayTriangleTest,
    ::testing::Values(
        RayCase{"Front", {0.25f, 0.25f, -5}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, 5, 0.25f, 0.25f},
        RayCase{"Back", {0.25f, 0.25f, -5}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, false, 0, 0, 0},
        RayCase{"Outside", {2, 2, -5}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, 0, 0, 0},
        RayCase{
            "BehindTheOrigin", {0.25f, 0.25f, 5}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, -5, 0.25f, 0.25f},
        // The 0.001 bound is on the unnormalised determinant, so a tiny triangle never hits.
        RayCase{
            "TinyTriangle", {0.002f, 0.002f, -1}, {0, 0, 1}, {0, 0, 0}, {0, 0.01f, 0}, {0.01f, 0, 0}, false, 0, 0, 0},
        RayCase{"ParallelRay", {0.25f, 0.25f, -5}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, false, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct SegmentCase
{
    const char* name;
    qwVector3 start, end;
    bool oneSided, twoSided;
    qwVector3 point;
};

class SegmentPlaneTest : public ::testing::TestWithParam<SegmentCase>
{
};

// The plane is y = 0 with its normal up. p is preset to -9s, so a miss must leave it untouched in
// both modes.
TEST_P(SegmentPlaneTest, OneAndTwoSided)
{
    const SegmentCase& c = GetParam();
    qwPlane ground;
    ground.Set({0, 1, 0}, 0);
    const qwSegment seg(c.start, c.end);
    for (bool twoSided : {false, true}) {
        qwVector3 p{-9, -9, -9};
        const bool expected = twoSided ? c.twoSided : c.oneSided;
        EXPECT_EQ(seg.IntersectPlane(ground, p, twoSided), expected) << (twoSided ? "two-sided" : "one-sided");
        if (expected) {
            EXPECT_TRUE(Near(p, c.point));
        } else {
            EXPECT_EQ(p, (qwVector3{-9, -9, -9}));
        }
    }
}

// BackToFront crosses y = 0 a quarter of the way from (0,-1,0) to (2,3,0), so x = 0.5. It counts
// only when two-sided. A segment with an end on the plane counts only in one-sided mode, at that
// end.
INSTANTIATE_TEST_SUITE_P(Math, SegmentPlaneTest,
                         ::testing::Values(SegmentCase{"FrontToBack", {0, 1, 0}, {0, -1, 0}, true, true, {0, 0, 0}},
                                           SegmentCase{"BackToFront", {0, -1, 0}, {2, 3, 0}, false, true, {0.5f, 0, 0}},
                                           SegmentCase{"EndOnPlane", {0, 2, 0}, {1, 0, 0}, true, false, {1, 0, 0}},
                                           SegmentCase{"StartOnPlane", {3, 0, 1}, {3, -2, 1}, true, false, {3, 0, 1}},
                                           SegmentCase{"BothInFront", {0, 1, 0}, {5, 2, 0}, false, false, {}},
                                           SegmentCase{"BothBehind", {0, -1, 0}, {5, -2, 0}, false, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(qwSegment, DirectionIsUnit)
{
    // The direction is end minus start, (0,0,3), normalised to (0,0,1).
    const qwSegment s({1, 1, 1}, {1, 1, 4});
    EXPECT_EQ(s.direction, (qwVector3{0, 0, 1}));
}

TEST(qwPlane, PointsHeightAndLines)
{
    qwPlane p;
    EXPECT_EQ(p.normal, qwVector3Zero);
    EXPECT_EQ(p.d, 0.0f);
    // The three points lie on y = 3 and give an up normal with d = -3. GetHeight then returns 3 at
    // any (x, z).
    p.SetFromPoints({0, 3, 0}, {0, 3, 1}, {2, 3, 0});
    EXPECT_TRUE(Near(p.normal, {0, 1, 0}));
    EXPECT_FLOAT_EQ(p.d, -3.0f);
    EXPECT_FLOAT_EQ(p.GetHeight(5, 7), 3.0f);
    // IntersectLine takes a point and a direction: from (1,0,1) along (0,2,0) it reaches y = 3 at
    // (1,3,1).
    EXPECT_TRUE(Near(p.IntersectLine({1, 0, 1}, {0, 2, 0}), {1, 3, 1}));
    EXPECT_EQ(p.IntersectLine({1, 0, 1}, {1, 0, 0}), (qwVector3{1, 0, 1})); // parallel: the point itself

    // Set keeps the normal unnormalised, so x + 2y + 4 = 0. At x = 2, z = 0 the height is -(2 +
    // 4)/2 = -3.
    p.Set({1, 2, 0}, 4);
    EXPECT_FLOAT_EQ(p.GetHeight(2, 0), -3.0f);
    p.Set({1, 0, 0}, 4); // vertical: no height above (x, z)
    EXPECT_EQ(p.GetHeight(2, 0), 0.0f);
    p.SetFromNormalAndPoint({0, 0, 1}, {5, 5, 5});
    EXPECT_EQ(p.d, -5.0f);
}

struct AnglesCase
{
    const char* name;
    math::Matrix m;
    float x, y, z;
};

class MatrixToAnglesTest : public ::testing::TestWithParam<AnglesCase>
{
};

TEST_P(MatrixToAnglesTest, Angles)
{
    // x, y and z start at 9, so each must be written, even for the identity.
    float x = 9, y = 9, z = 9;
    MatrixToAngles(GetParam().m, x, y, z);
    EXPECT_NEAR(x, GetParam().x, 1e-5f);
    EXPECT_NEAR(y, GetParam().y, 1e-5f);
    EXPECT_NEAR(z, GetParam().z, 1e-5f);
}

math::Matrix RoundedPastOne()
{
    // An entry rounded just past 1 must still give y = -pi/2 rather than NaN. The cases also fix
    // the sign rules: x and z come back negated, y does not.
    math::Matrix m = math::RotationY(-qwHalfPi);
    m.m[0][2] = 1.0001f;
    return m;
}

INSTANTIATE_TEST_SUITE_P(Math, MatrixToAnglesTest,
                         ::testing::Values(AnglesCase{"Identity", math::Identity(), 0, 0, 0},
                                           AnglesCase{"RoundedPastOne", RoundedPastOne(), 0, -qwHalfPi, 0},
                                           AnglesCase{"AboutX", math::RotationX(0.3f), -0.3f, 0, 0},
                                           AnglesCase{"AboutY", math::RotationY(0.5f), 0, 0.5f, 0},
                                           AnglesCase{"AboutZ", math::RotationZ(0.4f), 0, 0, -0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FromToCase
{
    const char* name;
    qwVector3 a, b;
    math::Quaternion expected;
    bool turnsAOntoB;
};

class QuaternionFromToTest : public ::testing::TestWithParam<FromToCase>
{
};

TEST_P(QuaternionFromToTest, Rotation)
{
    const FromToCase& c = GetParam();
    // Exact opposites fall back to a half turn about a fixed axis: y for vectors on z, x for
    // vectors on y. The quarter turn from x to z is -90 degrees about y, so y = -sin 45 and w =
    // cos 45.
    math::Quaternion q;
    QuaternionFromTo(q, c.a, c.b);
    EXPECT_NEAR(q.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(q.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(q.z, c.expected.z, 1e-5f);
    EXPECT_NEAR(q.w, c.expected.w, 1e-5f);
    // The SmallTurnSnapsToY case is exempt, since its quaternion does not take a onto b.
    if (c.turnsAOntoB) {
        EXPECT_TRUE(Near(math::TransformNormal(c.a, math::RotationQuaternion(q)), c.b, 1e-5f));
    }
}

const float kS = std::sin(qwPi / 4), kC = std::cos(qwPi / 4);
// Five degrees in radians.
const float k5 = 5.0f * qwPi / 180.0f;

INSTANTIATE_TEST_SUITE_P(
    Math, QuaternionFromToTest,
    ::testing::Values(FromToCase{"Same", {0, 0, 1}, {0, 0, 1}, {0, 0, 0, 1}, true},
                      FromToCase{"OppositeAlongZTurnsAboutY", {0, 0, -1}, {0, 0, 1}, {0, 1, 0, 0}, true},
                      FromToCase{"OppositeAlongYTurnsAboutX", {0, -1, 0}, {0, 1, 0}, {1, 0, 0, 0}, true},
                      FromToCase{"QuarterTurn", {1, 0, 0}, {0, 0, 1}, {0, -kS, 0, kC}, true},
                      FromToCase{"DotJustAboveOne", {0, 0, 1.0000001f}, {0, 0, 1}, {0, 0, 0, 1}, true},
                      // A small turn about x is taken about y: the axis snap is kept as it always was.
                      FromToCase{"SmallTurnSnapsToY",
                                 {0, 0, 1},
                                 {0, std::sin(k5), std::cos(k5)},
                                 {0, std::sin(k5 / 2), 0, std::cos(k5 / 2)},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(qwMath, ProjectedUnitSize)
{
    // 90 degrees, square: one unit at depth 10 spans 0.1 of the half-width.
    const math::Matrix proj = math::PerspectiveFovLH(qwHalfPi, 1.0f, 1.0f, 100.0f);
    // With a 90 degree view, one unit at depth 10 spans 0.1 of the half-width, giving 1 / 0.1 /
    // 800 = 0.0125. In the second call the world translation puts the origin at depth 20, giving 1
    // / 0.05 / 400 = 0.05.
    EXPECT_NEAR(ProjectedUnitSize({0, 0, 10}, math::Identity(), proj, 800), 1.0f / 0.1f / 800.0f, 1e-6f);
    EXPECT_NEAR(ProjectedUnitSize({0, 0, 0}, math::Translation(0, 0, 20), proj, 400), 1.0f / 0.05f / 400.0f, 1e-6f);
}

TEST(qwMath, SpringStep)
{
    qwVector3 p{2, 0, 0}, out;
    // One step moves p from 2 to 1.24, that is 2 + 0.1 × -7.6, and writes the same value to out.
    SpringStep(out, p, qwVector3Zero, qwVector3Zero, 0.1f, 4.0f, 0.5f, 0.1f);
    EXPECT_TRUE(Near(p, {1.24f, 0, 0}));
    EXPECT_EQ(out, p);

    // A point already at the anchor stays put even with a non-zero fourth argument, and out still
    // receives the position.
    qwVector3 still{3, 4, 5}, out2{9, 9, 9};
    SpringStep(out2, still, {3, 4, 5}, {1, 1, 1}, 0.1f, 4.0f, 0.5f, 0.1f);
    EXPECT_EQ(still, (qwVector3{3, 4, 5}));
    EXPECT_EQ(out2, still);

    // The reference moving away from the anchor along the spring damps the pull.
    qwVector3 damped{2, 0, 0};
    SpringStep(out, damped, qwVector3Zero, {1, 0, 0}, 0.1f, 4.0f, 0.5f, 0.1f);
    EXPECT_TRUE(Near(damped, {2 + 0.1f * (0.05f - 7.6f), 0, 0}));
}

} // namespace

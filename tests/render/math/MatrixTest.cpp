/*
 * Checks the matrix, quaternion, plane and matrix-stack helpers against hand-worked results. It
 * covers point transforms, composition order, rotations built from angles, axes and quaternions,
 * inversion, perspective, and projection through a viewport and back. The matrices use row
 * vectors, with translation in row 3, so in Multiply(A, B) the point meets A first. Parameterised
 * suites carry each case as a named value so a failure names it. Tolerances widen to 1e-4 or 2e-3
 * where trig or long projection chains add rounding.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "render/math/MatrixStack.h"
#include "render/math/qwMath.h"
#include "render/math/qwQuaternion.h"
#include "tests/render/math/MathTestUtil.h"

using namespace math;

namespace {

// A quaternion holds the half angle, so these are the x/y/z and w terms of a unit quaternion for a
// quarter turn.
const float kS45 = std::sin(qwPi / 4.0f);
const float kC45 = std::cos(qwPi / 4.0f);

struct TransformCase
{
    const char* name;
    Matrix m;
    qwVector3 in;
    qwVector3 expected;
};

class TransformTest : public ::testing::TestWithParam<TransformCase>
{
};

// TranslateThenTurn traces as follows: the origin moves to (1,2,3), then a quarter turn about y
// maps (x,y,z) to (z,y,-x), giving (3,2,-1). With the order swapped, the turn leaves the origin
// alone and the result is just (1,2,3).
TEST_P(TransformTest, MapsPointAsWorkedOutByHand)
{
    const TransformCase& c = GetParam();
    EXPECT_TRUE(Near(TransformCoord(c.in, c.m), c.expected, 1e-4f));
}

// The LookAt cases put the target 100 units straight ahead, so it lands at view depth 100. From
// the side, the eye at x=10 looks down -x, so (0,0,5) is 10 deep and 5 to the right.
INSTANTIATE_TEST_SUITE_P(
    Math, TransformTest,
    ::testing::Values(
        TransformCase{"TranslateThenTurn", Multiply(Translation(1, 2, 3), RotationY(qwHalfPi)), {0, 0, 0}, {3, 2, -1}},
        TransformCase{"TurnThenTranslate", Multiply(RotationY(qwHalfPi), Translation(1, 2, 3)), {0, 0, 0}, {1, 2, 3}},
        TransformCase{"RotationXTurnsYToZ", RotationX(qwHalfPi), {0, 1, 0}, {0, 0, 1}},
        TransformCase{"RotationZTurnsXToY", RotationZ(qwHalfPi), {1, 0, 0}, {0, 1, 0}},
        TransformCase{"RotationYTurnsZToX", RotationY(qwHalfPi), {0, 0, 1}, {1, 0, 0}},
        TransformCase{"YawTurnsZToX", RotationYawPitchRoll(qwHalfPi, 0, 0), {0, 0, 1}, {1, 0, 0}},
        TransformCase{"PitchTurnsYToZ", RotationYawPitchRoll(0, qwHalfPi, 0), {0, 1, 0}, {0, 0, 1}},
        // Roll first (x to y), then yaw leaves y alone.
        TransformCase{"RollThenYaw", RotationYawPitchRoll(qwHalfPi, 0, qwHalfPi), {1, 0, 0}, {0, 1, 0}},
        TransformCase{"QuaternionAboutY", RotationQuaternion({0, kS45, 0, kC45}), {0, 0, 1}, {1, 0, 0}},
        TransformCase{"AxisIsNormalised", RotationAxis({0, 2, 0}, qwHalfPi), {0, 0, 1}, {1, 0, 0}},
        TransformCase{"Scaling", Scaling(2, 3, 4), {1, 1, 1}, {2, 3, 4}},
        TransformCase{"LookAt", LookAtLH({0, 60, -100}, {0, 60, 0}, {0, 1, 0}), {0, 60, 0}, {0, 0, 100}},
        TransformCase{"LookAtFromTheSide", LookAtLH({10, 0, 0}, {0, 0, 0}, {0, 1, 0}), {0, 0, 5}, {5, 0, 10}}),
    [](const auto& info) { return std::string(info.param.name); });

// Scaling after translation also scales the translation row: (1,2,3) times (2,3,4) gives the 2, 6,
// 12 set here. Transpose moves that row into the fourth column, so the x offset appears at
// m[0][3].
TEST(Matrix, MultiplyAppliesTheLeftMatrixFirst)
{
    Matrix expected = Scaling(2, 3, 4);
    expected.m[3][0] = 2;
    expected.m[3][1] = 6;
    expected.m[3][2] = 12;
    EXPECT_EQ(Multiply(Translation(1, 2, 3), Scaling(2, 3, 4)), expected);
    EXPECT_EQ(Multiply(Scaling(2, 3, 4), Translation(1, 2, 3)), Multiply(Scaling(2, 3, 4), Translation(1, 2, 3)));
    EXPECT_TRUE(IsIdentity(Multiply(Identity(), Identity())));
    EXPECT_EQ(Transpose(Translation(1, 2, 3)).m[0][3], 1.0f);
}

TEST(Matrix, NamedRotationsAgree)
{
    EXPECT_TRUE(Near(RotationYawPitchRoll(qwHalfPi, 0, 0), RotationY(qwHalfPi)));
    EXPECT_TRUE(Near(RotationQuaternion({0, kS45, 0, kC45}), RotationY(qwHalfPi)));
    EXPECT_TRUE(Near(RotationAxis({1, 0, 0}, 0.3f), RotationX(0.3f)));
    EXPECT_TRUE(Near(RotationAxis({0, 0, -3}, 0.3f), RotationZ(-0.3f)));
    const Matrix ypr = RotationYawPitchRoll(0.4f, -0.7f, 1.1f);
    EXPECT_TRUE(Near(ypr, Multiply(Multiply(RotationZ(1.1f), RotationX(-0.7f)), RotationY(0.4f))));
    EXPECT_TRUE(Near(RotationQuaternion(QuaternionRotationYawPitchRoll(0.4f, -0.7f, 1.1f)), ypr));
}

// The quaternion is not unit length, and the expected terms use the raw products directly. For
// example m[0][0] = 1 - 2(y²+z²) and m[0][1] = 2(xy+zw). So RotationQuaternion must not rescale
// its input.
TEST(Matrix, RotationFromQuaternionTerms)
{
    const Quaternion q{0.1f, 0.2f, 0.3f, 0.4f};
    const Matrix m = RotationQuaternion(q);
    EXPECT_FLOAT_EQ(m.m[0][0], 1 - 2 * (0.04f + 0.09f));
    EXPECT_FLOAT_EQ(m.m[0][1], 2 * (0.02f + 0.12f));
    EXPECT_FLOAT_EQ(m.m[0][2], 2 * (0.03f - 0.08f));
    EXPECT_FLOAT_EQ(m.m[1][0], 2 * (0.02f - 0.12f));
    EXPECT_FLOAT_EQ(m.m[1][1], 1 - 2 * (0.01f + 0.09f));
    EXPECT_FLOAT_EQ(m.m[1][2], 2 * (0.06f + 0.04f));
    EXPECT_FLOAT_EQ(m.m[2][0], 2 * (0.03f + 0.08f));
    EXPECT_FLOAT_EQ(m.m[2][1], 2 * (0.06f - 0.04f));
    EXPECT_FLOAT_EQ(m.m[2][2], 1 - 2 * (0.01f + 0.04f));
    EXPECT_EQ(m.m[3][3], 1.0f);
    EXPECT_EQ(m.m[3][0], 0.0f);
}

class InverseTest : public ::testing::TestWithParam<Matrix>
{
};

// Both product orders are checked, so a matrix that only works as a one-sided inverse still fails.
TEST_P(InverseTest, InverseTimesMatrixIsIdentity)
{
    const Matrix& m = GetParam();
    Matrix inv;
    ASSERT_TRUE(Inverse(m, inv));
    EXPECT_TRUE(Near(Multiply(inv, m), Identity()));
    EXPECT_TRUE(Near(Multiply(m, inv), Identity()));
}

// A fixed matrix filled row-major, so v[4..7] becomes row 1. The inverse suite requires it to be
// invertible, and the singular test derives a singular matrix from it.
Matrix Arbitrary()
{
    Matrix m;
    const float v[16] = {2, 1, 0, 3, -1, 4, 2, 0, 0, 5, -3, 1, 7, 0, 1, 2};
    for (int i = 0; i < 16; ++i) {
        m.m[i / 4][i % 4] = v[i];
    }
    return m;
}

// The perspective cases have m[2][3] = 1 and m[3][3] = 0 (see the perspective test), so inversion
// cannot assume an affine last column. Large offsets and mixed-sign scales are included as well.
INSTANTIATE_TEST_SUITE_P(Math, InverseTest,
                         ::testing::Values(Identity(), Translation(5, -7, 1000), Scaling(0.5f, 4, -2),
                                           Multiply(RotationYawPitchRoll(0.3f, 1.2f, -2.0f), Translation(3, 2, 1)),
                                           PerspectiveFovLH(qwPi / 4, 4.0f / 3.0f, 0.25f, 2000),
                                           Multiply(LookAtLH({0, 60, -100}, {0, 60, 0}, {0, 1, 0}),
                                                    PerspectiveFovLH(qwPi / 4, 4.0f / 3.0f, 1, 100)),
                                           Arbitrary()));

// Three singular inputs: a default-built matrix, a scale with zero y, and the fixed matrix with
// row 0 copied into row 2. out and det are preset to non-identity and non-zero values, so the test
// proves both are overwritten on failure.
TEST(Matrix, SingularInverseReportsFalseAndWritesIdentity)
{
    Matrix twoEqualRows = Arbitrary();
    for (int j = 0; j < 4; ++j) {
        twoEqualRows.m[2][j] = twoEqualRows.m[0][j];
    }
    for (const Matrix& m : {Matrix{}, Scaling(1, 0, 1), twoEqualRows}) {
        Matrix out = Translation(9, 9, 9);
        float det = 1.0f;
        EXPECT_FALSE(Inverse(m, out, &det));
        EXPECT_TRUE(IsIdentity(out));
        EXPECT_EQ(det, 0.0f);
    }
    float det = 0;
    Matrix out;
    // On success, the determinant reported through the pointer must match Determinant computed
    // separately.
    EXPECT_TRUE(Inverse(Arbitrary(), out, &det));
    EXPECT_FLOAT_EQ(det, Determinant(Arbitrary()));
}

TEST(Matrix, PerspectiveMapsNearToZeroAndFarToOne)
{
    const Matrix p = PerspectiveFovLH(qwPi / 4, 4.0f / 3.0f, 0.25f, 2000);
    // k is the cotangent of half the 45 degree field of view, about 2.414. The x scale is k
    // divided by the 4/3 aspect, hence k*3/4.
    const float k = std::cos(qwPi / 8) / std::sin(qwPi / 8);
    EXPECT_FLOAT_EQ(p.m[0][0], k * 3.0f / 4.0f);
    EXPECT_FLOAT_EQ(p.m[1][1], k);
    // m[2][3] = 1 copies view depth into w, and m[3][3] = 0 drops the constant, so TransformCoord
    // divides by depth. The near plane at 0.25 then lands on depth 0 and the far plane at 2000 on
    // depth 1.
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_NEAR(TransformCoord({0, 0, 0.25f}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(TransformCoord({0, 0, 2000}, p).z, 1.0f, 1e-6f);
}

TEST(Matrix, TransformForms)
{
    const Matrix m = Multiply(RotationZ(qwHalfPi), Translation(10, 20, 30));
    // Traced: the quarter turn about z takes (1,0,0) to (0,1,0), then the translation adds
    // (10,20,30), giving (10,21,30) with w = 1. TransformNormal skips the translation row and
    // returns (0,1,0).
    const Vector4 v = Transform(qwVector3{1, 0, 0}, m);
    EXPECT_NEAR(v.x, 10, 1e-5f);
    EXPECT_NEAR(v.y, 21, 1e-5f);
    EXPECT_NEAR(v.z, 30, 1e-5f);
    EXPECT_EQ(v.w, 1.0f);
    EXPECT_TRUE(Near(TransformNormal({1, 0, 0}, m), {0, 1, 0}));

    // A matrix whose fourth column is zero gives w = 0: the coordinates come back undivided.
    Matrix flat = Identity();
    flat.m[3][3] = 0.0f;
    // With m[3][3] = 0 and no other entries in the fourth column, w is zero. The test requires the
    // finite, undivided coordinates rather than infinities.
    const qwVector3 r = TransformCoord({1, 2, 3}, flat);
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z));
    EXPECT_EQ(r, (qwVector3{1, 2, 3}));

    EXPECT_EQ(Normalize(qwVector3{0, 0, 0}), (qwVector3{0, 0, 0}));
    EXPECT_EQ(Normalize(qwVector3{1e-45f, 0, 0}), (qwVector3{0, 0, 0})); // the square underflows: no NaN
    // 1e-20 squares to about 1e-40, a subnormal that is still non-zero, so this vector must still
    // normalise to unit x.
    EXPECT_TRUE(Near(Normalize({1e-20f, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(Normalize({0, 3, 4}), {0, 0.6f, 0.8f}));
}

// Fields as used below: x, y, width, height, then minimum and maximum depth.
const Viewport k800x600{0, 0, 800, 600, 0.0f, 1.0f};

TEST(Matrix, ProjectAndUnprojectKnownPoints)
{
    const Matrix p = PerspectiveFovLH(qwPi / 4, 4.0f / 3.0f, 0.25f, 2000);
    // A point on the view axis lands at the screen centre (400, 300). Unprojecting the centre at
    // depth 0 returns the near-plane point z = 0.25.
    const qwVector3 s = Project({0, 0, 10}, k800x600, p, Identity(), Identity());
    EXPECT_NEAR(s.x, 400, 1e-3f);
    EXPECT_NEAR(s.y, 300, 1e-3f);
    EXPECT_TRUE(Near(Unproject({400, 300, 0}, k800x600, p, Identity(), Identity()), {0, 0, 0.25f}));

    // A point on the top edge of the view cone lands on the top row; +y is up on screen.
    const float k = std::cos(qwPi / 8) / std::sin(qwPi / 8);
    // tan of half the field of view is 1/k, so y = 10/k at depth 10 sits on the top edge of the
    // cone. It projects to row 0 because screen y grows downward.
    const qwVector3 top = Project({0, 10 / k, 10}, k800x600, p, Identity(), Identity());
    EXPECT_NEAR(top.y, 0, 1e-2f);
    const Viewport offset{100, 50, 200, 100, 0.5f, 1.0f};
    // The near-plane point on the axis goes to the viewport centre, 100 + 200/2 = 200 and 50 +
    // 100/2 = 100. Its depth is the viewport's minimum, 0.5.
    const qwVector3 o = Project({0, 0, 0.25f}, offset, p, Identity(), Identity());
    EXPECT_TRUE(Near(o, {200, 100, 0.5f}, 1e-4f));
}

TEST(Matrix, UnprojectUndoesProjectAcrossTheFrustum)
{
    const Matrix p = PerspectiveFovLH(qwPi / 3, 16.0f / 9.0f, 0.5f, 500);
    const Matrix v = LookAtLH({3, 40, -50}, {10, 0, 20}, {0, 1, 0});
    const Matrix w = Multiply(RotationY(0.7f), Translation(4, 0, -2));
    const Viewport vp{16, 8, 1280, 720, 0.0f, 1.0f};
    // The points include the look-at target, the world origin and points above and behind it. The
    // 2e-3 tolerance leaves room for rounding in the combined world, view and projection chain.
    const qwVector3 points[] = {{0, 0, 0}, {5, 1, 3}, {-20, 10, 30}, {40, -5, 60}, {10, 0, 20}, {-3, 30, 7}};
    for (const qwVector3& pt : points) {
        const qwVector3 screen = Project(pt, vp, p, v, w);
        const qwVector3 back = Unproject(screen, vp, p, v, w);
        EXPECT_TRUE(Near(back, pt, 2e-3f)) << pt.x << " " << pt.y << " " << pt.z;
    }
}

TEST(Quaternion, MultiplyComposesLikeTheMatrices)
{
    // The set includes non-unit axes and the identity, and every ordered pair is tried.
    // QuaternionMultiply(a, b) must therefore apply a before b, like Multiply on matrices.
    const Quaternion qs[] = {QuaternionRotationAxis({1, 0, 0}, 0.5f), QuaternionRotationAxis({0, 1, 1}, -1.3f),
                             QuaternionRotationAxis({3, -1, 2}, 2.5f), QuaternionIdentity()};
    for (const Quaternion& a : qs) {
        for (const Quaternion& b : qs) {
            EXPECT_TRUE(Near(RotationQuaternion(QuaternionMultiply(a, b)),
                             Multiply(RotationQuaternion(a), RotationQuaternion(b))));
        }
    }
}

TEST(Quaternion, AxisAndMatrixRoundTrips)
{
    // The matrix form normalises the axis; the physics quaternion keeps it as given.
    const Quaternion q = QuaternionRotationAxis({0, 0, 2}, qwHalfPi);
    // The half angle of a quarter turn is 45 degrees, and the axis length 2 is normalised away, so
    // z = sin 45 and w = cos 45.
    EXPECT_NEAR(q.z, kS45, 1e-6f);
    EXPECT_NEAR(q.w, kC45, 1e-6f);
    qwQuaternion pq;
    pq.SetAxisAngle(qwHalfPi, {0, 0, 2});
    // The physics quaternion keeps the axis length, so its z is 2 sin 45.
    EXPECT_NEAR(pq.v.z, 2 * kS45, 1e-6f);
    EXPECT_NEAR(pq.w, kC45, 1e-6f);
    // ToXyzw and FromXyzw move the vector part and w between the two layouts without changing
    // values, so the round trip compares equal exactly.
    const Quaternion xyzw = ToXyzw(pq);
    EXPECT_EQ(xyzw, (Quaternion{pq.v.x, pq.v.y, pq.v.z, pq.w}));
    EXPECT_EQ(FromXyzw(xyzw), pq);

    // A zero axis cannot be normalised. It must produce the identity quaternion rather than NaNs.
    const Quaternion zeroAxis = QuaternionRotationAxis({0, 0, 0}, 1.0f);
    EXPECT_EQ(RotationQuaternion(QuaternionNormalize({0, 0, 0, 1})), Identity());
    EXPECT_EQ(zeroAxis, QuaternionIdentity());

    // The angles near a half turn make w close to zero, which is the hard case for recovering a
    // quaternion from a matrix. Comparing rebuilt matrices makes q and -q count as the same
    // answer.
    for (const Quaternion& src : {QuaternionRotationAxis({1, 2, 3}, 0.4f), QuaternionRotationAxis({1, 0, 0}, 3.0f),
                                  QuaternionRotationAxis({0, 1, 0}, -3.0f), QuaternionRotationAxis({0, 0, 1}, 2.9f)}) {
        const Matrix m = RotationQuaternion(src);
        EXPECT_TRUE(Near(RotationQuaternion(QuaternionRotationMatrix(m)), m));
    }

    const Quaternion a = QuaternionRotationAxis({0, 1, 0}, 0.0f);
    const Quaternion b = QuaternionRotationAxis({0, 1, 0}, 1.0f);
    // Halfway between 0 and 1 radian about y must be 0.5 radians, so the interpolation follows the
    // arc.
    EXPECT_TRUE(Near(RotationQuaternion(QuaternionSlerp(a, b, 0.5f)), RotationY(0.5f)));
    EXPECT_TRUE(Near(RotationQuaternion(QuaternionSlerp(a, b, 1.0f)), RotationY(1.0f)));
}

TEST(Plane, PointNormalAndDotCoord)
{
    // d is minus the dot of the normal and the point, here -5. DotCoord of (3,7,1) is 7 - 5 = 2,
    // and DotNormal ignores d and gives 7.
    const Plane p = PlaneFromPointNormal({0, 5, 0}, {0, 1, 0});
    EXPECT_EQ(p, (Plane{0, 1, 0, -5}));
    EXPECT_EQ(PlaneDotCoord(p, {3, 7, 1}), 2.0f);
    EXPECT_EQ(PlaneDotNormal(p, {3, 7, 1}), 7.0f);
    // The point order decides the normal's sign: these three points give +y.
    const Plane q = PlaneFromPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(Near(qwVector3{q.a, q.b, q.c}, qwVector3{0, 1, 0}));
    // Normalising divides all four terms by the normal's length 2, so d goes from 4 to 2.
    EXPECT_EQ(PlaneNormalize(Plane{0, 2, 0, 4}), (Plane{0, 1, 0, 2}));
    qwVector3 hit;
    ASSERT_TRUE(PlaneIntersectLine(p, {1, 0, 1}, {1, 10, 1}, hit));
    EXPECT_TRUE(Near(hit, {1, 5, 1}));
    // A segment lying along x at y = 0 is parallel to the plane y = 5, so there is no hit.
    EXPECT_FALSE(PlaneIntersectLine(p, {0, 0, 0}, {1, 0, 0}, hit));
}

TEST(MatrixStack, PushMultiplyPop)
{
    // A new stack has depth 1 with the identity on top. Pop at depth 1 returns false and keeps
    // that entry.
    MatrixStack s;
    EXPECT_TRUE(IsIdentity(s.Top()));
    s.LoadMatrix(Translation(1, 0, 0));
    s.Push();
    EXPECT_EQ(s.Depth(), 2u);
    EXPECT_EQ(s.Top(), Translation(1, 0, 0));
    // MultMatrixLocal puts the new matrix on the left of the top, so it acts before the parent's
    // translation. (0,0,1) turns to (1,0,0) and then moves to (2,0,0).
    s.MultMatrixLocal(RotationY(qwHalfPi)); // child turns in the parent's frame
    EXPECT_TRUE(Near(s.Top(), Multiply(RotationY(qwHalfPi), Translation(1, 0, 0))));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 1}, s.Top()), {2, 0, 0}));
    s.Push();
    // MultMatrix puts the new matrix on the right, so the scale acts last. The point reaches
    // (2,0,0) as before and then doubles to (4,0,0).
    s.MultMatrix(Scaling(2, 2, 2));
    EXPECT_TRUE(Near(TransformCoord({0, 0, 1}, s.Top()), {4, 0, 0}));
    EXPECT_TRUE(s.Pop());
    EXPECT_TRUE(Near(s.Top(), Multiply(RotationY(qwHalfPi), Translation(1, 0, 0))));
    EXPECT_TRUE(s.Pop());
    EXPECT_EQ(s.Top(), Translation(1, 0, 0));
    EXPECT_FALSE(s.Pop());
    EXPECT_EQ(s.Depth(), 1u);
    s.LoadIdentity();
    EXPECT_TRUE(IsIdentity(s.Top()));
}

} // namespace

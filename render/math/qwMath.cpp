/*
 * Implements the shared geometric helpers. These are a back-face-culling ray/triangle test, Euler
 * angles from a rotation matrix, a from-to rotation quaternion, a projected unit size and a damped
 * spring step. All take and return plain values; none keeps state.
 */
#include "render/math/qwMath.h"

#include <algorithm>
#include <cmath>

bool IntersectRayTriangle(const qwVector3& origin, const qwVector3& dir, const qwVector3& t0, const qwVector3& t1,
                          const qwVector3& t2, float& t, float& u, float& v)
{
    const qwVector3 e1 = t1 - t0;
    const qwVector3 e2 = t2 - t0;
    const qwVector3 p = Cross(dir, e2);
    const float det = Dot(e1, p);
    // The negated form also rejects a NaN determinant. Example: the triangle (0,0,0), (1,0,0),
    // (0,1,0) is hit from (0.25,0.25,1) along -z with t 1, u 0.25 and v 0.25. Along +z the
    // determinant is -1, so the ray misses.
    if (!(det >= 0.001f)) {
        return false;
    }
    const qwVector3 s = origin - t0;
    const float uu = Dot(s, p);
    // uu and vv are barycentric coordinates scaled by det, so they are compared against det before
    // any division.
    if (uu < 0.0f || uu > det) {
        return false;
    }
    const qwVector3 q = Cross(s, e1);
    const float vv = Dot(dir, q);
    if (vv < 0.0f || uu + vv > det) {
        return false;
    }
    const float tt = Dot(e2, q);
    const float inv = 1.0f / det;
    t = tt * inv;
    u = uu * inv;
    v = vv * inv;
    return true;
}

void MatrixToAngles(const math::Matrix& mat, float& x, float& y, float& z)
{
    const auto& m = mat.m;
    // Clamping keeps asin defined when rounding pushes the entry just past ±1.
    const float m13 = std::clamp(m[0][2], -1.0f, 1.0f);
    y = -std::asin(m13);
    const float k = std::cos(y);
    // A cosine within 0.005 of zero means y is within about that many radians of ±pi/2. There x
    // and z cannot be separated, so x is set to 0 and the whole turn goes into z.
    if (std::fabs(k) > 0.005f) {
        x = std::atan2(-m[1][2] / k, m[2][2] / k);
        z = std::atan2(-m[0][1] / k, m[0][0] / k);
    } else {
        x = 0.0f;
        z = std::atan2(m[1][0], m[1][1]);
    }
}

void QuaternionFromTo(math::Quaternion& out, const qwVector3& a, const qwVector3& b)
{
    qwVector3 axis = Cross(a, b);
    // Rounding can push the dot product of two unit vectors just past +-1, where acos has no value.
    const float cosAngle = std::clamp(Dot(a, b), -1.0f, 1.0f);
    const auto small = [](float c) { return c > -0.1f && c < 0.1f; };
    // Parallel or nearly parallel vectors have no usable cross product. Example: +z to +z gives
    // angle 0 about y, which is the identity. +z to -z turns a half circle about y. +y to -y takes
    // the x axis, since a turn about y cannot move it.
    if (small(axis.x) && small(axis.y) && small(axis.z)) {
        // Opposite directions along y cannot be turned into each other about y.
        axis = (cosAngle < 0.0f && std::fabs(a.y) > 0.9f) ? qwVector3{1.0f, 0.0f, 0.0f} : qwVector3{0.0f, 1.0f, 0.0f};
    }
    axis.Normalize();
    out = math::QuaternionRotationAxis(axis, std::acos(cosAngle));
}

float ProjectedUnitSize(const qwVector3& point, const math::Matrix& view, const math::Matrix& projection, int w)
{
    const qwVector3 p = math::TransformCoord(point, view);
    const math::Vector4 a = math::Transform(qwVector3{p.x + 1.0f, p.y, p.z}, projection);
    const math::Vector4 b = math::Transform(p, projection);
    // This is the normalised-device x distance one view-space unit along x covers at the point's
    // depth. Example: a diff of 0.1 with w 100 gives 0.1.
    const float diff = a.x / a.w - b.x / b.w;
    return 1.0f / diff / static_cast<float>(w);
}

void SpringStep(qwVector3& out, qwVector3& p, const qwVector3& q, const qwVector3& r, float dt, float ks, float kd,
                float restLength)
{
    const qwVector3 d = p - q;
    const float len = d.Length();
    // Coincident points have no direction to push along, so p stays put.
    if (len == 0.0f) {
        out = p;
        return;
    }
    const qwVector3 n = d * (1.0f / len);
    // A positive s pushes p away from q. Example: ks 1, kd 0, rest length 2, p 3 from q and dt 0.5
    // give s -1, so p moves 0.5 closer, to 2.5.
    const float s = kd * dt * Dot(r - q, n) + ks * (restLength - len);
    p += n * (dt * s);
    out = p;
}

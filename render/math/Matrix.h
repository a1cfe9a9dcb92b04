#pragma once
// The 4x4 matrix and the vector, quaternion and plane functions the renderer, the device layer and
// the scene objects share. Conventions: row vectors (v' = v M), left-handed coordinates, 16 floats
// row-major with the translation in the fourth row, and Multiply(A, B) applies A first. Everything
// takes and returns values; nothing allocates.

#include <cstdint>

#include "render/math/qwVector3.h"

namespace math {

struct Matrix
{
    // m[row][column], zero-based: m[3][0..2] is the translation (the "m41, m42, m43" row).
    float m[4][4] = {};

    constexpr float& operator()(int row, int col) { return m[row][col]; }
    constexpr float operator()(int row, int col) const { return m[row][col]; }
    constexpr bool operator==(const Matrix&) const = default;
};
static_assert(sizeof(Matrix) == 64);

struct Vector4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr bool operator==(const Vector4&) const = default;
};

// The scene objects' quaternion, in the order x, y, z, w.
struct Quaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr bool operator==(const Quaternion&) const = default;
};

// a x + b y + c z + d = 0.
struct Plane
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    constexpr bool operator==(const Plane&) const = default;
};

// A rectangle of the render target and its depth range; the device's viewport is this type.
struct Viewport
{
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
    constexpr bool operator==(const Viewport&) const = default;
};

// ---- Matrices ----
Matrix Identity();
bool IsIdentity(const Matrix& m);
Matrix Multiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b)
{
    return Multiply(a, b);
}
Matrix Transpose(const Matrix& m);
float Determinant(const Matrix& m);
// General 4x4 inverse. A singular matrix (determinant 0 or not finite) writes the identity and
// returns false.
bool Inverse(const Matrix& m, Matrix& out, float* determinant = nullptr);
Matrix Translation(float x, float y, float z);
inline Matrix Translation(const qwVector3& t)
{
    return Translation(t.x, t.y, t.z);
}
Matrix Scaling(float x, float y, float z);
Matrix RotationX(float angle);
Matrix RotationY(float angle);
Matrix RotationZ(float angle);
// The rotation about an axis through the origin (the axis is normalised first).
Matrix RotationAxis(const qwVector3& axis, float angle);
// Roll about z, then pitch about x, then yaw about y.
Matrix RotationYawPitchRoll(float yaw, float pitch, float roll);
Matrix RotationQuaternion(const Quaternion& q);
// Eye space looking from eye towards at, +y roughly up (left-handed).
Matrix LookAtLH(const qwVector3& eye, const qwVector3& at, const qwVector3& up);
Matrix PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix OrthoLH(float width, float height, float zNear, float zFar);
Matrix OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
// The row (m41, m42, m43) as a vector, and its replacement.
inline qwVector3 GetTranslation(const Matrix& m)
{
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}
inline void SetTranslation(Matrix& m, const qwVector3& t)
{
    m.m[3][0] = t.x;
    m.m[3][1] = t.y;
    m.m[3][2] = t.z;
}

// ---- Vectors ----
// The unit vector; a zero vector stays zero.
qwVector3 Normalize(const qwVector3& v);
inline float Length(const qwVector3& v)
{
    return v.Length();
}
inline float LengthSquared(const qwVector3& v)
{
    return v.LengthSquared();
}
qwVector3 Lerp(const qwVector3& a, const qwVector3& b, float t);
// (x, y, z, 1) M.
Vector4 Transform(const qwVector3& v, const Matrix& m);
Vector4 Transform(const Vector4& v, const Matrix& m);
// (x, y, z, 1) M divided by the resulting w; a w of 0 leaves x, y, z undivided.
qwVector3 TransformCoord(const qwVector3& v, const Matrix& m);
// (x, y, z, 0) M: directions, so the translation is ignored.
qwVector3 TransformNormal(const qwVector3& v, const Matrix& m);
// Object space to viewport pixels (x, y) and depth (z in minZ..maxZ), through world, view and
// projection in that order.
qwVector3 Project(const qwVector3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                  const Matrix& world);
// The exact inverse of Project. A singular world x view x projection gives the point through the
// identity.
qwVector3 Unproject(const qwVector3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                    const Matrix& world);

// ---- Quaternions (x, y, z, w) ----
Quaternion QuaternionIdentity();
// The axis is normalised first; a zero axis gives the identity (no turn).
Quaternion QuaternionRotationAxis(const qwVector3& axis, float angle);
// The rotation q1 followed by q2: RotationQuaternion(QuaternionMultiply(q1, q2)) equals
// RotationQuaternion(q1) x RotationQuaternion(q2).
Quaternion QuaternionMultiply(const Quaternion& q1, const Quaternion& q2);
Quaternion QuaternionNormalize(const Quaternion& q);
Quaternion QuaternionConjugate(const Quaternion& q);
float QuaternionDot(const Quaternion& a, const Quaternion& b);
// The quaternion of the rotation part of m (which must be a pure rotation).
Quaternion QuaternionRotationMatrix(const Matrix& m);
Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll);
// Spherical interpolation along the shorter arc.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// ---- Planes ----
Plane PlaneFromPointNormal(const qwVector3& point, const qwVector3& normal);
Plane PlaneFromPoints(const qwVector3& p1, const qwVector3& p2, const qwVector3& p3);
// a x + b y + c z + d: the signed distance for a plane with a unit normal.
float PlaneDotCoord(const Plane& p, const qwVector3& v);
// a x + b y + c z.
float PlaneDotNormal(const Plane& p, const qwVector3& v);
// Scales the plane so its normal has unit length; a zero normal stays as it is.
Plane PlaneNormalize(const Plane& p);
// Where the segment from a to b crosses the plane; false (and out untouched) when it is parallel.
bool PlaneIntersectLine(const Plane& p, const qwVector3& a, const qwVector3& b, qwVector3& out);

} // namespace math

/*
 * Implements the math layer's 4x4 matrix, vector, quaternion and plane helpers in the row-vector
 * convention: points are multiplied as v * M, translation sits in row 3, and Multiply(a, b)
 * applies a first. The matrix builders are left-handed, with the camera looking down +z and
 * projected depth running from 0 at the near plane to 1 at the far one. Inverse and Determinant
 * share one double-precision adjugate. Quaternion products use the same order as matrix products,
 * so rotations built either way compose alike. Planes store a normal and an offset, and
 * PlaneDotCoord evaluates them as a signed value.
 */
#include "render/math/Matrix.h"

#include <cmath>

namespace math {

Matrix Identity()
{
    Matrix r;
    r.m[0][0] = r.m[1][1] = r.m[2][2] = r.m[3][3] = 1.0f;
    return r;
}

bool IsIdentity(const Matrix& m)
{
    // The comparison is exact, with no tolerance, so a product that only rounds to the identity is
    // not recognised.
    return m == Identity();
}

Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // r = a * b; with row vectors, v * r equals (v * a) * b.
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix Transpose(const Matrix& m)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m.m[j][i];
        }
    }
    return r;
}

namespace {

// The adjugate (transposed cofactors) of m in double precision, and the determinant; the inverse
// of a float matrix round-trips noticeably better when the cofactors are not rounded to float.
double Adjugate(const Matrix& src, double inv[16])
{
    double m[16];
    for (int i = 0; i < 16; ++i) {
        // The matrix is flattened row-major: m[i] is row i / 4, column i % 4, and inv uses the
        // same layout.
        m[i] = src.m[i / 4][i % 4];
    }
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] -
              m[8] * m[2] * m[5];
    // The determinant comes from expanding along the first row against the cofactors already
    // computed.
    return m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
}

} // namespace

float Determinant(const Matrix& m)
{
    double adj[16];
    return static_cast<float>(Adjugate(m, adj));
}

bool Inverse(const Matrix& m, Matrix& out, float* determinant)
{
    double adj[16];
    const double det = Adjugate(m, adj);
    if (determinant) {
        *determinant = static_cast<float>(det);
    }
    // A singular or non-finite determinant leaves out as the identity and returns false, though
    // the determinant is still reported. For Scaling(2, 2, 2) the determinant is 8 and the inverse
    // scales by 0.5.
    if (det == 0.0 || !std::isfinite(det)) {
        out = Identity();
        return false;
    }
    const double inv = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        out.m[i / 4][i % 4] = static_cast<float>(adj[i] * inv);
    }
    return true;
}

Matrix Translation(float x, float y, float z)
{
    Matrix r = Identity();
    // Translation lives in row 3 because points are row vectors with w = 1.
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix Scaling(float x, float y, float z)
{
    Matrix r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    r.m[3][3] = 1.0f;
    return r;
}

Matrix RotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Identity();
    // In this left-handed row-vector form, an angle of pi/2 maps (0, 1, 0) to (0, 0, 1).
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix RotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Identity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix RotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = Identity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix RotationAxis(const qwVector3& axis, float angle)
{
    const qwVector3 n = Normalize(axis);
    // The axis is normalised first, so its length does not matter; t = 1 - cos weighs the part of
    // each vector that lies along the axis.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix r = Identity();
    r.m[0][0] = t * n.x * n.x + c;
    r.m[0][1] = t * n.x * n.y + s * n.z;
    r.m[0][2] = t * n.x * n.z - s * n.y;
    r.m[1][0] = t * n.x * n.y - s * n.z;
    r.m[1][1] = t * n.y * n.y + c;
    r.m[1][2] = t * n.y * n.z + s * n.x;
    r.m[2][0] = t * n.x * n.z + s * n.y;
    r.m[2][1] = t * n.y * n.z - s * n.x;
    r.m[2][2] = t * n.z * n.z + c;
    return r;
}

Matrix RotationYawPitchRoll(float yaw, float pitch, float roll)
{
    // Roll about z is applied first, then pitch about x, then yaw about y.
    return Multiply(Multiply(RotationZ(roll), RotationX(pitch)), RotationY(yaw));
}

Matrix RotationQuaternion(const Quaternion& q)
{
    // The formula gives a pure rotation only for a unit quaternion; any other length also scales.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix r = Identity();
    r.m[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r.m[0][1] = 2.0f * (x * y + z * w);
    r.m[0][2] = 2.0f * (x * z - y * w);
    r.m[1][0] = 2.0f * (x * y - z * w);
    r.m[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r.m[1][2] = 2.0f * (y * z + x * w);
    r.m[2][0] = 2.0f * (x * z + y * w);
    r.m[2][1] = 2.0f * (y * z - x * w);
    r.m[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return r;
}

Matrix LookAtLH(const qwVector3& eye, const qwVector3& at, const qwVector3& up)
{
    // For eye (0, 0, -5), at the origin and up (0, 1, 0): z = (0, 0, 1), x = (1, 0, 0), y = (0, 1,
    // 0) and the translation row is (0, 0, 5), so the eye lands on the origin. An up parallel to
    // the view direction, or at equal to eye, leaves zero axes.
    const qwVector3 z = Normalize(at - eye);
    const qwVector3 x = Normalize(Cross(up, z));
    const qwVector3 y = Cross(z, x);
    Matrix r;
    r.m[0][0] = x.x;
    r.m[0][1] = y.x;
    r.m[0][2] = z.x;
    r.m[1][0] = x.y;
    r.m[1][1] = y.y;
    r.m[1][2] = z.y;
    r.m[2][0] = x.z;
    r.m[2][1] = y.z;
    r.m[2][2] = z.z;
    r.m[3][0] = -Dot(x, eye);
    r.m[3][1] = -Dot(y, eye);
    r.m[3][2] = -Dot(z, eye);
    r.m[3][3] = 1.0f;
    return r;
}

Matrix PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    // k is the cotangent of half the vertical field of view.
    const float k = std::cos(fovY * 0.5f) / std::sin(fovY * 0.5f);
    Matrix r;
    r.m[0][0] = k / aspect;
    r.m[1][1] = k;
    r.m[2][2] = zFar / (zFar - zNear);
    // m[2][3] = 1 copies view z into w for the perspective divide. With near 1 and far 100,
    // m[2][2] = 100/99 and m[3][2] = -100/99, so z = 1 gives depth 0 and z = 100 gives depth 1.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * r.m[2][2];
    return r;
}

Matrix OrthoLH(float width, float height, float zNear, float zFar)
{
    Matrix r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    // Depth is (z - zNear) / (zFar - zNear), which is 0 at the near plane and 1 at the far one;
    // the box is centred on the view axis.
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    r.m[3][3] = 1.0f;
    return r;
}

Matrix OrthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix r;
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (zFar - zNear);
    // x = left maps to -1 and x = right to +1, and bottom and top map the same way, since 2 * left
    // / (right - left) + (left + right) / (left - right) = -1.
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = zNear / (zNear - zFar);
    r.m[3][3] = 1.0f;
    return r;
}

qwVector3 Normalize(const qwVector3& v)
{
    const float len = v.Length();
    // A zero or NaN length gives the zero vector instead of dividing by it.
    if (!(len > 0.0f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {v.x / len, v.y / len, v.z / len};
}

qwVector3 Lerp(const qwVector3& a, const qwVector3& b, float t)
{
    return a + (b - a) * t;
}

Vector4 Transform(const Vector4& v, const Matrix& m)
{
    Vector4 r;
    // This is a row vector times a matrix: each output component is a dot product with one column.
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

Vector4 Transform(const qwVector3& v, const Matrix& m)
{
    return Transform(Vector4{v.x, v.y, v.z, 1.0f}, m);
}

qwVector3 TransformCoord(const qwVector3& v, const Matrix& m)
{
    const Vector4 r = Transform(v, m);
    // When w is 0 the divide is skipped and the raw x, y and z come back.
    if (r.w == 0.0f) {
        return {r.x, r.y, r.z};
    }
    const float inv = 1.0f / r.w;
    return {r.x * inv, r.y * inv, r.z * inv};
}

qwVector3 TransformNormal(const qwVector3& v, const Matrix& m)
{
    // With w = 0, row 3 drops out, so only the upper 3x3 acts and translation is ignored.
    const Vector4 r = Transform(Vector4{v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

qwVector3 Project(const qwVector3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                  const Matrix& world)
{
    const qwVector3 ndc = TransformCoord(v, Multiply(Multiply(world, view), projection));
    const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
    // NDC x from -1 to 1 spans vp.x to vp.x + width, y is flipped because screen rows grow
    // downwards, and z maps into minZ..maxZ. With an 800 by 600 viewport at 0, 0, NDC (0, 0) lands
    // at (400, 300).
    return {static_cast<float>(vp.x) + (1.0f + ndc.x) * w * 0.5f, static_cast<float>(vp.y) + (1.0f - ndc.y) * h * 0.5f,
            vp.minZ + ndc.z * (vp.maxZ - vp.minZ)};
}

qwVector3 Unproject(const qwVector3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                    const Matrix& world)
{
    Matrix inv;
    // The result of Inverse is not checked: for a singular matrix inv is the identity, and the NDC
    // point comes back unchanged.
    Inverse(Multiply(Multiply(world, view), projection), inv);
    // An empty viewport or depth range has no inverse; such an axis maps to the centre.
    const float w = static_cast<float>(vp.width), h = static_cast<float>(vp.height);
    const float depth = vp.maxZ - vp.minZ;
    qwVector3 ndc;
    ndc.x = w != 0.0f ? (v.x - static_cast<float>(vp.x)) * 2.0f / w - 1.0f : 0.0f;
    ndc.y = h != 0.0f ? 1.0f - (v.y - static_cast<float>(vp.y)) * 2.0f / h : 0.0f;
    ndc.z = depth != 0.0f ? (v.z - vp.minZ) / depth : 0.0f;
    return TransformCoord(ndc, inv);
}

Quaternion QuaternionIdentity()
{
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

Quaternion QuaternionRotationAxis(const qwVector3& axis, float angle)
{
    const qwVector3 n = Normalize(axis);
    // An axis of zero length yields the identity rotation.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        return QuaternionIdentity();
    }
    const float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

Quaternion QuaternionMultiply(const Quaternion& q1, const Quaternion& q2)
{
    // The Hamilton product q2 q1: with row vectors the rotation q1 acts first.
    const Quaternion& a = q2;
    const Quaternion& b = q1;
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float QuaternionDot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion QuaternionNormalize(const Quaternion& q)
{
    const float len = std::sqrt(QuaternionDot(q, q));
    if (!(len > 0.0f)) {
        // A zero length gives the all-zero quaternion, not the identity.
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    const float inv = 1.0f / len;
    return {q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

Quaternion QuaternionConjugate(const Quaternion& q)
{
    // The conjugate is the inverse only for a unit quaternion.
    return {-q.x, -q.y, -q.z, q.w};
}

Quaternion QuaternionRotationMatrix(const Matrix& mat)
{
    const auto& m = mat.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quaternion q;
    // The branch follows the largest of w, x, y and z, so s stays well away from zero; the upper
    // 3x3 must be a pure rotation.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f; // 4x
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[0][2] + m[2][0]) / s;
        q.w = (m[1][2] - m[2][1]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f - m[0][0] + m[1][1] - m[2][2]) * 2.0f; // 4y
        q.y = 0.25f * s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.z = (m[1][2] + m[2][1]) / s;
        q.w = (m[2][0] - m[0][2]) / s;
    } else {
        const float s = std::sqrt(1.0f - m[0][0] - m[1][1] + m[2][2]) * 2.0f; // 4z
        q.z = 0.25f * s;
        q.x = (m[0][2] + m[2][0]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.w = (m[0][1] - m[1][0]) / s;
    }
    return q;
}

Quaternion QuaternionRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    const Quaternion qz = QuaternionRotationAxis({0.0f, 0.0f, 1.0f}, roll);
    const Quaternion qx = QuaternionRotationAxis({1.0f, 0.0f, 0.0f}, pitch);
    const Quaternion qy = QuaternionRotationAxis({0.0f, 1.0f, 0.0f}, yaw);
    // The quaternions are composed in the same order as RotationYawPitchRoll, roll first, so both
    // give the same rotation.
    return QuaternionMultiply(QuaternionMultiply(qz, qx), qy);
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b0, float t)
{
    Quaternion b = b0;
    float cosom = QuaternionDot(a, b);
    // Negating b gives the same rotation, and it makes the blend take the shorter way round.
    if (cosom < 0.0f) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1.0f - t, kb = t;
    // Close to parallel, sin(omega) nears zero, so plain linear weights are used instead, and in
    // that case the result is not renormalised.
    if (cosom < 0.9999f) {
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        ka = std::sin((1.0f - t) * omega) / sinom;
        kb = std::sin(t * omega) / sinom;
    }
    return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z, ka * a.w + kb * b.w};
}

Plane PlaneFromPointNormal(const qwVector3& point, const qwVector3& normal)
{
    // The normal is used as given, not normalised; d = -normal . point makes PlaneDotCoord zero at
    // point.
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
}

Plane PlaneFromPoints(const qwVector3& p1, const qwVector3& p2, const qwVector3& p3)
{
    // The normal's direction follows the winding p1, p2, p3 through the cross product; collinear
    // points give a zero normal and d = 0.
    return PlaneFromPointNormal(p1, Normalize(Cross(p2 - p1, p3 - p1)));
}

float PlaneDotCoord(const Plane& p, const qwVector3& v)
{
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

float PlaneDotNormal(const Plane& p, const qwVector3& v)
{
    return p.a * v.x + p.b * v.y + p.c * v.z;
}

Plane PlaneNormalize(const Plane& p)
{
    const float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    // A zero-length normal is returned unchanged.
    if (!(len > 0.0f)) {
        return p;
    }
    const float inv = 1.0f / len;
    return {p.a * inv, p.b * inv, p.c * inv, p.d * inv};
}

bool PlaneIntersectLine(const Plane& p, const qwVector3& a, const qwVector3& b, qwVector3& out)
{
    const qwVector3 dir = b - a;
    const float denom = PlaneDotNormal(p, dir);
    // A direction parallel to the plane gives no intersection.
    if (denom == 0.0f) {
        return false;
    }
    // t is not clamped, so the whole line is tested, not just the segment. For plane y = 0, a (0,
    // 1, 0) and b (0, -1, 0): denom = -2, t = 0.5 and out is the origin.
    const float t = -PlaneDotCoord(p, a) / denom;
    out = a + dir * t;
    return true;
}

} // namespace math

#pragma once
// The physics code's rotation quaternion: the real part first, then the imaginary part. Scene
// objects and the matrix functions keep the other order (math::Quaternion, x y z w); the two are
// kept apart on purpose and converted explicitly.

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"

struct qwQuaternion
{
    float w = 1.0f;
    qwVector3 v; // imaginary part (x, y, z)

    constexpr qwQuaternion() = default;
    constexpr qwQuaternion(float w_, const qwVector3& v_) : w(w_), v(v_) {}
    constexpr qwQuaternion(float w_, float x, float y, float z) : w(w_), v(x, y, z) {}

    // The axis is taken as given: a caller that passes a non-unit axis gets a non-unit quaternion.
    void SetAxisAngle(float angle, const qwVector3& axis)
    {
        const float half = angle * 0.5f;
        w = std::cos(half);
        v = axis.Scale(std::sin(half));
    }

    constexpr bool operator==(const qwQuaternion&) const = default;
};

// The explicit conversions between the two orders.
constexpr math::Quaternion ToXyzw(const qwQuaternion& q)
{
    return {q.v.x, q.v.y, q.v.z, q.w};
}
constexpr qwQuaternion FromXyzw(const math::Quaternion& q)
{
    return {q.w, q.x, q.y, q.z};
}

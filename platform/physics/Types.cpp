/*
 * Quaternion and pose helpers for the kit's value types. Rotation and composition convert to the
 * physics library's quaternion with ToBt and convert back with FromBt; the conjugate and the
 * normalisation work on the components directly.
 */
#include "platform/physics/Types.h"

#include <cmath>

#include "platform/physics/Internal.h"

namespace kit {

qwVector3 Rotate(const qwQuaternion& q, const qwVector3& v)
{
    return FromBt(quatRotate(ToBt(q), ToBt(v)));
}

qwQuaternion Multiply(const qwQuaternion& a, const qwQuaternion& b)
{
    return FromBt(ToBt(a) * ToBt(b));
}

qwQuaternion Conjugate(const qwQuaternion& q)
{
    return qwQuaternion(q.w, -q.v.x, -q.v.y, -q.v.z);
}

qwQuaternion NormalizedOrIdentity(const qwQuaternion& q)
{
    // Non-finite components, or a squared norm that is not positive or overflows to infinity, give
    // the default identity quaternion, so the division below never sees zero or infinity.
    if (!IsFinite(q))
        return qwQuaternion();
    const float n2 = q.w * q.w + q.v.LengthSquared();
    if (!(n2 > 0.0f) || !std::isfinite(n2))
        return qwQuaternion();
    const float n = std::sqrt(n2);
    return qwQuaternion(q.w / n, q.v.x / n, q.v.y / n, q.v.z / n);
}

qwVector3 TransformPoint(const Transform& t, const qwVector3& local)
{
    return Rotate(t.rotation, local) + t.position;
}

void TransformPoints(const Transform& t, const qwVector3* local, qwVector3* out, int count)
{
    // The rotation is converted once, outside the loop; a count of zero or less writes nothing.
    const btQuaternion q = ToBt(t.rotation);
    for (int i = 0; i < count; ++i)
        out[i] = FromBt(quatRotate(q, ToBt(local[i]))) + t.position;
}

} // namespace kit

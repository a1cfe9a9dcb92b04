#pragma once
// Value types the physics kit hands across its boundary. Everything above the kit speaks these and
// the shared math types; the physics library's own types stay inside the kit's .cpp files.

#include <cmath>
#include <initializer_list>
#include <cstdint>

#include "render/math/Finite.h"
#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"

namespace kit {

class RigidBody;
class Primitive;
class Subspace;
class World;

// What an owner keeps of a body found asleep to pass over it later without reading the body or
// itself: RigidBody::StillResting says whether the body has stayed asleep where it was since.
struct RestProbe
{
    const void* body = nullptr; // the library's object; never read once the placement serial moved
    std::uint64_t placement = 0;
};

// A pose: rotation (real part first) and position.
struct Transform
{
    qwQuaternion rotation;
    qwVector3 position;
};

// Axis-aligned box in world space.
struct Aabb
{
    qwVector3 min;
    qwVector3 max;
};

// Row-major 3x3 matrix (world inverse inertia).
struct Matrix3
{
    float m[3][3] = {};
};

// Primitive kind codes. The height field has one of its own that no mesh or plane reader expects.
enum PrimitiveKind : int
{
    KindPlane = 3,
    KindPolygonMesh = 4,
    KindConvexMesh = 1024,
    KindHeightField = 4096,
};

// Applies q to v.
qwVector3 Rotate(const qwQuaternion& q, const qwVector3& v);
// a then b: Rotate(Multiply(a, b), v) == Rotate(a, Rotate(b, v)).
qwQuaternion Multiply(const qwQuaternion& a, const qwQuaternion& b);
qwQuaternion Conjugate(const qwQuaternion& q);
// Unit quaternion; a zero or non-finite one becomes the identity.
qwQuaternion NormalizedOrIdentity(const qwQuaternion& q);
// World position of a point given in the frame t.
qwVector3 TransformPoint(const Transform& t, const qwVector3& local);
// The same for count points at once (out[i] == TransformPoint(t, local[i])), the frame read once.
void TransformPoints(const Transform& t, const qwVector3* local, qwVector3* out, int count);
// World position of a point given in the frame of a body's matrix (RigidBody::GetMatrix): nine
// products, no quaternion. Equal to the pose's TransformPoint within float rounding.
inline qwVector3 TransformPoint(const math::Matrix& frame, const qwVector3& local)
{
    const auto& m = frame.m;
    return qwVector3(local.x * m[0][0] + local.y * m[1][0] + local.z * m[2][0] + m[3][0],
                     local.x * m[0][1] + local.y * m[1][1] + local.z * m[2][1] + m[3][1],
                     local.x * m[0][2] + local.y * m[1][2] + local.z * m[2][2] + m[3][2]);
}
// A direction turned by the matrix's rotation (no translation).
inline qwVector3 TransformDirection(const math::Matrix& frame, const qwVector3& local)
{
    const auto& m = frame.m;
    return qwVector3(local.x * m[0][0] + local.y * m[1][0] + local.z * m[2][0],
                     local.x * m[0][1] + local.y * m[1][1] + local.z * m[2][1],
                     local.x * m[0][2] + local.y * m[1][2] + local.z * m[2][2]);
}
inline void TransformPoints(const math::Matrix& frame, const qwVector3* local, qwVector3* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = TransformPoint(frame, local[i]);
}

// Every impulse, force and pose set checks its values with the math's one finiteness test.
using math::IsFinite;

} // namespace kit

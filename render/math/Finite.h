#pragma once
// Whether values are finite numbers. Every pose, force and position handed in from a script or a
// setup file is checked before it reaches the physics or the scene, so the checks are inline and
// shared by every layer above the math.

#include <cmath>
#include <initializer_list>

#include "render/math/qwQuaternion.h"
#include "render/math/qwVector3.h"

namespace math {

inline bool IsFinite(float f)
{
    return std::isfinite(f);
}
inline bool IsFinite(const qwVector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool IsFinite(const qwQuaternion& q)
{
    return std::isfinite(q.w) && IsFinite(q.v);
}
inline bool IsFinite(std::initializer_list<float> values)
{
    for (float f : values)
        if (!std::isfinite(f))
            return false;
    return true;
}

} // namespace math

#pragma once
// Which way is left in the world. The world is drawn left-handed (LookAtLH, PerspectiveFovLH): with +y
// up and facing +z, +x lies on the right of the picture and -x on the left. Every rotation function
// the program has (RotationY, qwQuaternion::SetAxisAngle, the physics kit's and its joints' motors)
// turns +z towards +x for a positive angle about +y, so seen on screen a positive turn about up is a
// turn to the RIGHT. A control with a side, and a test of one, asks these helpers rather than
// reasoning about the sign again: a mirrored sense then has one place to be wrong in.

#include <cmath>

#include "render/math/qwVector3.h"

namespace math {

// The sign of a turn to the left, as an angle about the up axis.
inline constexpr float kLeftTurn = -1.0f;

// The direction on the left of one facing forward with up overhead.
constexpr qwVector3 LeftOf(const qwVector3& forward, const qwVector3& up)
{
    return Cross(forward, up);
}

// The way a direction across the ground points: radians from +z, growing as it turns to the left
// as seen on screen (so facing -x is +pi/2).
inline float Heading(const qwVector3& direction)
{
    return std::atan2(-direction.x, direction.z);
}

} // namespace math

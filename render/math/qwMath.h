#pragma once
// The geometric helpers the renderer, the camera and the effects share, and the program's
// constants.

#include <cstdint>

#include "render/math/Matrix.h"
#include "render/math/qwVector3.h"

// pi is 4 atan2(1, 1) in single precision.
inline constexpr float qwPi = 3.14159265358979323846f;
inline constexpr float qwTwoPi = 2.0f * qwPi;
inline constexpr float qwHalfPi = qwPi / 2.0f;

// Ray against triangle, culling the back side: a triangle seen from behind or almost edge-on
// (unnormalised determinant below 0.001) never hits. A hit behind the origin (negative t) is
// reported like any other; callers decide.
bool IntersectRayTriangle(const qwVector3& origin, const qwVector3& dir, const qwVector3& t0, const qwVector3& t1,
                          const qwVector3& t2, float& t, float& u, float& v);

// Euler angles (radians) of a rotation matrix; near gimbal lock x is 0 and z carries the turn.
void MatrixToAngles(const math::Matrix& m, float& x, float& y, float& z);

// The rotation that turns unit vector a onto unit vector b. Small turns (every axis component
// within +-0.1) are taken about +y, which is what the particle emitters expect.
void QuaternionFromTo(math::Quaternion& out, const qwVector3& a, const qwVector3& b);

// The world size of one unit of a target w pixels wide at the point's depth.
float ProjectedUnitSize(const qwVector3& point, const math::Matrix& view, const math::Matrix& projection, int w);

// One step of a damped spring pulling p towards anchor q (rest length restLength); r is the
// reference point whose motion relative to q damps the spring. p moves; out receives it.
void SpringStep(qwVector3& out, qwVector3& p, const qwVector3& q, const qwVector3& r, float dt, float ks, float kd,
                float restLength);

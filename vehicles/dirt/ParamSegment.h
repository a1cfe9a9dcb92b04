#pragma once
// Straight-line blending used by the dirt load: Lerp over the value kinds a mesh vertex holds, and
// a segment whose end points are reached at two parameter values and held beyond them.

#include <algorithm>

#include "render/math/qwColor.h"
#include "render/math/qwVector2.h"
#include "render/math/qwVector3.h"

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline qwVector3 Lerp(const qwVector3& a, const qwVector3& b, float t)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

inline qwVector2 Lerp(const qwVector2& a, const qwVector2& b, float t)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)};
}

// Colours unclamped: a blend may pass through values outside 0..1.
inline qwColorRGBA Lerp(const qwColorRGBA& a, const qwColorRGBA& b, float t)
{
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// P0 at t0 and before, P1 at t1 and after, in a straight line between.
template <typename Point> struct ParamSegmentOf
{
    float t0 = 0.0f, t1 = 1.0f;
    Point p0{}, p1{};

    Point Evaluate(float t) const
    {
        // A segment without length in its parameter jumps at t0; a NaN parameter stays at P0.
        const float span = t1 - t0;
        float u = span != 0.0f ? (t - t0) / span : (t >= t0 ? 1.0f : 0.0f);
        u = u > 0.0f ? std::min(u, 1.0f) : 0.0f;
        return Lerp(p0, p1, u);
    }
};

using ParamSegment = ParamSegmentOf<qwVector3>;
// The four-float form.
using ParamSegment4 = ParamSegmentOf<qwColorRGBA>;

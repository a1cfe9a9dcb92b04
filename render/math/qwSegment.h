#pragma once
// A line segment with its unit direction, used for probes against planes.

#include "render/math/qwVector3.h"

class qwPlane;

class qwSegment
{
public:
    qwVector3 direction; // unit, start to end
    qwVector3 start;
    qwVector3 end;

    qwSegment() = default;
    qwSegment(const qwVector3& s, const qwVector3& e) : direction((e - s).Normalized()), start(s), end(e) {}
    virtual ~qwSegment() = default;

    // One-sided: only a segment that goes from the plane's front (or on it) to its back (or on it)
    // hits. Two-sided: the ends must lie strictly on opposite sides.
    bool IntersectPlane(const qwPlane& plane, qwVector3& point, bool twoSided) const;
};

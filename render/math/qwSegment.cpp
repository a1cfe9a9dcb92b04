/*
 * Tests a segment's two ends against a plane by their signed values n·p + d, then places the
 * crossing along the unit direction from start.
 */
#include "render/math/qwSegment.h"

#include "render/math/qwPlane.h"

bool qwSegment::IntersectPlane(const qwPlane& plane, qwVector3& point, bool twoSided) const
{
    const float de = Dot(plane.normal, end) + plane.d;
    const float ds = Dot(plane.normal, start) + plane.d;
    if (twoSided) {
        if (!(ds * de < 0.0f)) {
            return false;
        }
    } else if (!(ds >= 0.0f && de <= 0.0f)) {
        return false;
    }
    // In the one-sided case both ends may lie on the plane. The normal's dot product with the
    // direction is then 0, and start is reported.
    const qwVector3 w = (end - start).Normalized();
    const float e = Dot(plane.normal, w);
    if (e != 0.0f) {
        const float t = -(Dot(plane.normal, start) + plane.d) / e;
        point = start + w * t;
    } else {
        point = start;
    }
    return true;
}

/*
 * Builds and queries a plane held as a normal and d. The normal is stored as given except by
 * SetFromPoints, which normalises it.
 */
#include "render/math/qwPlane.h"

void qwPlane::SetFromPoints(const qwVector3& p1, const qwVector3& p2, const qwVector3& p3)
{
    // The normal and d come from the cross product of the two edges. Coincident or collinear
    // points leave a cross product no longer than 0.00001 unnormalised.
    const qwVector3 u = (p2 - p1).Normalized();
    const qwVector3 v = (p3 - p1).Normalized();
    SetFromNormalAndPoint(Cross(u, v).Normalized(), p1);
}

void qwPlane::SetFromNormalAndPoint(const qwVector3& n, const qwVector3& p)
{
    normal = n;
    d = -Dot(n, p);
}

float qwPlane::GetHeight(float x, float z) const
{
    if (normal.y == 0.0f) {
        return 0.0f;
    }
    // Solves n·(x, y, z) + d = 0 for y. Example: normal (0,1,0) and d -2 give 2 everywhere.
    return -(normal.x * x + normal.z * z + d) / normal.y;
}

qwVector3 qwPlane::IntersectLine(const qwVector3& p, const qwVector3& v) const
{
    const float g = -Dot(normal, v);
    if (g == 0.0f) {
        return p;
    }
    // Example: normal (0,1,0), d -2, p at the origin and v (0,1,0) give g -1 and t 2, which is the
    // point (0,2,0).
    const float t = (Dot(normal, p) + d) / g;
    return p + v * t;
}

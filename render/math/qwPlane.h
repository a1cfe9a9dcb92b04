#pragma once
// A plane nx x + ny y + nz z + d = 0: ground planes, clip planes and picking.

#include "render/math/qwVector3.h"

class qwPlane
{
public:
    qwVector3 normal; // (nx, ny, nz)
    float d = 0.0f;

    qwPlane() = default;
    qwPlane(const qwVector3& n, float d_) : normal(n), d(d_) {}
    virtual ~qwPlane() = default;

    // The plane through three points, its normal following the winding p1, p2, p3.
    void SetFromPoints(const qwVector3& p1, const qwVector3& p2, const qwVector3& p3);
    void SetFromNormalAndPoint(const qwVector3& n, const qwVector3& p);
    void Set(const qwVector3& n, float d_)
    {
        normal = n;
        d = d_;
    }

    // The plane's y above (x, z); a vertical plane has no such height and answers 0.
    float GetHeight(float x, float z) const;

    // Where the line through p along v meets the plane; a parallel line gives p itself.
    qwVector3 IntersectLine(const qwVector3& p, const qwVector3& v) const;
};

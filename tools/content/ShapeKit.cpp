/*
 * Builds triangle meshes of simple solids whose faces carry per-corner positions, normals and
 * texture coordinates, and copies them into a model. Solid makers add corners with Push and faces
 * with Quad or Triangle, several of them through the shared Round or Extrude, which clips an
 * outline into ear triangles, and most finish by shifting the result with Move. The ShapeMesh
 * transforms each return the mesh so calls chain, Append joins parts by offsetting indices, and
 * AddShape writes the finished mesh with each face's last two corners swapped.
 */
#include "tools/content/ShapeKit.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float kTwoPi = 6.2831853f;

Vec3 Add(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec3 Mul(const Vec3& a, float k)
{
    return {a[0] * k, a[1] * k, a[2] * k};
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float Dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec3 Unit(const Vec3& a)
{
    const float length = std::sqrt(Dot(a, a));
    // A vector shorter than 1e-12 comes back as the zero vector rather than NaNs; Quad and
    // SegmentBetween test Dot(n, n) < 0.5 to catch that case.
    return length > 1e-12f ? Mul(a, 1.0f / length) : Vec3{0, 0, 0};
}

// A point with coordinate a along the axis and (p, q) along the two axes after it, cyclically.
Vec3 OnAxes(int axis, float a, float p, float q)
{
    Vec3 out{};
    // For axis 1 the slots fill as y, z, x: OnAxes(1, 5, 2, 3) gives (3, 5, 2), which is why
    // outlines for axis 1 are given as (z, x).
    out[std::size_t(axis)] = a;
    out[std::size_t((axis + 1) % 3)] = p;
    out[std::size_t((axis + 2) % 3)] = q;
    return out;
}

std::int32_t Push(ShapeMesh& s, const Vec3& position, const Vec3& normal, float u, float v)
{
    s.vertices.push_back({position, normal, u, v});
    return static_cast<std::int32_t>(s.vertices.size()) - 1;
}

// Twice the signed area of the outline: positive when its points run counter-clockwise.
float SignedArea(const std::vector<std::array<float, 2>>& p)
{
    float area = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        // Shoelace sum: for the square (0,0), (1,0), (1,1), (0,1) the terms are 0, 1, 1, 0, giving
        // 2, twice the area of 1.
        area += a[0] * b[1] - b[0] * a[1];
    }
    return area;
}

// Triangles of a simple counter-clockwise polygon by clipping ears.
std::vector<std::array<std::int32_t, 3>> Triangulate(const std::vector<std::array<float, 2>>& p)
{
    // left lists the indices into p of corners not yet cut off; output triangles hold indices of
    // p, so they match the caller's point order.
    std::vector<std::int32_t> left(p.size());
    for (std::size_t i = 0; i < p.size(); ++i)
        left[i] = static_cast<std::int32_t>(i);
    const auto cross = [&p](std::int32_t a, std::int32_t b, std::int32_t c) {
        const auto &A = p[std::size_t(a)], &B = p[std::size_t(b)], &C = p[std::size_t(c)];
        // The z component of (B - A) x (C - A): positive when A, B, C turn left.
        return (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
    };
    std::vector<std::array<std::int32_t, 3>> out;
    std::size_t guard = 0;
    // The guard caps the passes at n squared so the loop ends even if clipping keeps failing.
    while (left.size() > 3 && guard++ < p.size() * p.size()) {
        bool clipped = false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const std::int32_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                               c = left[(i + 1) % left.size()];
            // Reflex or nearly collinear corners are not ears.
            if (cross(a, b, c) <= 1e-9f)
                continue;
            bool inside = false;
            // Any other remaining corner inside the triangle or on its edges (the tests use >= 0)
            // blocks the ear, so a repeated point also stops it.
            for (const std::int32_t o : left)
                if (o != a && o != b && o != c && cross(a, b, o) >= 0 && cross(b, c, o) >= 0 && cross(c, a, o) >= 0)
                    inside = true;
            if (inside)
                continue;
            out.push_back({a, b, c});
            // Erasing b and breaking back to a scan from the start keeps neighbour lookups
            // consistent with the shorter list.
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
            break;
        }
        // When no corner qualifies the loop stops, and the corners still left beyond three receive
        // no triangles.
        if (!clipped)
            break;
    }
    // With every clip succeeding, n corners give n - 2 triangles, the last being the three that
    // remain.
    if (left.size() == 3)
        out.push_back({left[0], left[1], left[2]});
    return out;
}

} // namespace

// ---- ShapeMesh ----

ShapeMesh& ShapeMesh::Append(const ShapeMesh& other)
{
    // Indices of the appended faces shift by the old vertex count: with 8 vertices already here,
    // the other mesh's face {0, 1, 2} becomes {8, 9, 10}.
    const auto base = static_cast<std::int32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (const ShapeFace& f : other.faces)
        faces.push_back({f[0] + base, f[1] + base, f[2] + base});
    return *this;
}

ShapeMesh& ShapeMesh::Move(const Vec3& by)
{
    for (ShapeVertex& v : vertices)
        v.position = Add(v.position, by);
    return *this;
}

ShapeMesh& ShapeMesh::Scale(const Vec3& by)
{
    // Stretching by (2, 1, 1) turns the normal (1, 1, 0)/sqrt 2 into (1, 2, 0)/sqrt 5 after the
    // inverse stretch and renormalising, so it stays square to the stretched surface.
    for (ShapeVertex& v : vertices) {
        for (std::size_t k = 0; k < 3; ++k)
            v.position[k] *= by[k];
        // Normals take the inverse stretch.
        v.normal = Unit({v.normal[0] / by[0], v.normal[1] / by[1], v.normal[2] / by[2]});
    }
    return *this;
}

ShapeMesh& ShapeMesh::Turn(int axis, float radians)
{
    const float c = std::cos(radians), s = std::sin(radians);
    // The turn happens in the plane of the two axes after the given one: for axis 2, x becomes x
    // cos - y sin and y becomes x sin + y cos. Normals turn with the positions.
    const auto p = std::size_t((axis + 1) % 3), q = std::size_t((axis + 2) % 3);
    for (ShapeVertex& v : vertices)
        for (Vec3* w : {&v.position, &v.normal}) {
            const float a = (*w)[p], b = (*w)[q];
            (*w)[p] = a * c - b * s;
            (*w)[q] = a * s + b * c;
        }
    return *this;
}

ShapeMesh& ShapeMesh::Orient(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis)
{
    // Each vector becomes x times xAxis plus y times yAxis plus z times zAxis; normals go through
    // the same map, so they stay unit and square to the faces only when the three directions are
    // orthonormal.
    for (ShapeVertex& v : vertices)
        for (Vec3* w : {&v.position, &v.normal})
            *w = Add(Add(Mul(xAxis, (*w)[0]), Mul(yAxis, (*w)[1])), Mul(zAxis, (*w)[2]));
    return *this;
}

ShapeMesh& ShapeMesh::Project(float scale)
{
    // A vertex may be shared by faces of different directions: each face gets its own corners.
    ShapeMesh out;
    // Every face gets three fresh vertices, so the result has exactly three per face and any
    // vertex no face uses is dropped.
    for (const ShapeFace& f : faces) {
        const Vec3 &a = vertices[std::size_t(f[0])].position, &b = vertices[std::size_t(f[1])].position,
                   &c = vertices[std::size_t(f[2])].position;
        // The unnormalised face normal is enough, since only the sizes of its components are
        // compared.
        const Vec3 n = Cross(Sub(b, a), Sub(c, a));
        const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
        // Ties pick the lower axis: a face tilted equally between x and y projects along x.
        const int major = ax >= ay && ax >= az ? 0 : ay >= az ? 1 : 2;
        // The two remaining axes in ascending order give u and v: major 0 uses y and z, major 1 x
        // and z, major 2 x and y. With scale 2, a corner at x = 0.5 on a z-facing face gets u = 1.
        const auto u = std::size_t(major == 0 ? 1 : 0), v = std::size_t(major == 2 ? 1 : 2);
        ShapeFace g{};
        for (int k = 0; k < 3; ++k) {
            const ShapeVertex& src = vertices[std::size_t(f[std::size_t(k)])];
            g[std::size_t(k)] = Push(out, src.position, src.normal, src.position[u] * scale, src.position[v] * scale);
        }
        out.faces.push_back(g);
    }
    *this = std::move(out);
    return *this;
}

void ShapeMesh::Triangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const Vec3 n = Unit(Cross(Sub(b, a), Sub(c, a)));
    // Corners get texture coordinates (0, 0), (1, 0) and (1, 1); a degenerate triangle gets the
    // zero normal.
    faces.push_back({Push(*this, a, n, 0, 0), Push(*this, b, n, 1, 0), Push(*this, c, n, 1, 1)});
}

void ShapeMesh::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const std::array<float, 4>& uv)
{
    Vec3 n = Unit(Cross(Sub(b, a), Sub(c, a)));
    // If a, b and c are collinear or coincide the first normal is zero, so the normal comes from
    // a, c and d instead.
    if (Dot(n, n) < 0.5f)
        n = Unit(Cross(Sub(c, a), Sub(d, a)));
    // uv is {u0, v0, u1, v1}: a takes (u0, v0), b (u1, v0), c (u1, v1), d (u0, v1); a and c are
    // shared by the two triangles.
    const std::int32_t i = Push(*this, a, n, uv[0], uv[1]), j = Push(*this, b, n, uv[2], uv[1]),
                       k = Push(*this, c, n, uv[2], uv[3]), l = Push(*this, d, n, uv[0], uv[3]);
    faces.push_back({i, j, k});
    faces.push_back({i, k, l});
}

// ---- Solids ----

ShapeMesh Block(const Vec3& size, const Vec3& centre)
{
    ShapeMesh s;
    const float x = size[0] * 0.5f, y = size[1] * 0.5f, z = size[2] * 0.5f;
    // c[0] to c[3] go round the -z face and c[4] to c[7] repeat them at +z; each Quad names its
    // corners counter-clockwise from outside, giving 24 vertices and 12 faces.
    const Vec3 c[8] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                       {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    s.Quad(c[0], c[3], c[2], c[1]); // -z
    s.Quad(c[4], c[5], c[6], c[7]); // +z
    s.Quad(c[0], c[1], c[5], c[4]); // -y
    s.Quad(c[2], c[3], c[7], c[6]); // +y
    s.Quad(c[0], c[4], c[7], c[3]); // -x
    s.Quad(c[1], c[2], c[6], c[5]); // +x
    return s.Move(centre);
}

ShapeMesh BevelBlock(const Vec3& size, float bevel, int upAxis, const Vec3& centre)
{
    const auto p = std::size_t((upAxis + 1) % 3), q = std::size_t((upAxis + 2) % 3);
    const float hp = size[p] * 0.5f, hq = size[q] * 0.5f;
    // The cut is a fraction of the smaller half-side, clamped to 0.95 so the straight parts keep
    // some length: 2 by 4 across with bevel 0.5 gives halves 1 and 2 and a cut of 0.5.
    const float b = std::min(hp, hq) * std::clamp(bevel, 0.0f, 0.95f);
    // The eight corners run counter-clockwise from the -q side; with bevel 0 neighbouring corners
    // coincide and Extrude skips their zero-length walls.
    const std::vector<std::array<float, 2>> outline = {{-hp + b, -hq}, {hp - b, -hq}, {hp, -hq + b}, {hp, hq - b},
                                                       {hp - b, hq},   {-hp + b, hq}, {-hp, hq - b}, {-hp, -hq + b}};
    return Extrude(outline, size[std::size_t(upAxis)], upAxis, centre);
}

namespace {

// A round solid along the axis from radius0 at -length/2 to radius1 at +length/2, its side smooth
// (the normals lean by the slope) with u running uTurns times round and v along, and flat caps
// (none of radius 0) when asked.
ShapeMesh Round(float radius0, float radius1, float length, int axis, int sides, float uTurns, bool caps)
{
    ShapeMesh s;
    sides = std::max(sides, 3);
    const float h = length * 0.5f;
    // The slope tilts the side normals: radii 1 and 0 over length 2 give slope 0.5, so each normal
    // starts as (0.5, cos, sin) along the axis and its two followers. The 1e-6 floor keeps a zero
    // length from dividing by zero.
    const float slope = (radius0 - radius1) / std::max(length, 1e-6f);
    const auto angle = [sides](int i) { return kTwoPi * float(i) / float(sides); };
    for (int i = 0; i < sides; ++i) {
        const float t0 = angle(i), t1 = angle(i + 1);
        const Vec3 n0 = Unit(OnAxes(axis, slope, std::cos(t0), std::sin(t0)));
        const Vec3 n1 = Unit(OnAxes(axis, slope, std::cos(t1), std::sin(t1)));
        // Each side strip has its own four corners, so u reaches exactly uTurns at the last seam
        // instead of wrapping back to 0.
        const float u0 = uTurns * float(i) / float(sides), u1 = uTurns * float(i + 1) / float(sides);
        const std::int32_t a = Push(s, OnAxes(axis, -h, radius0 * std::cos(t0), radius0 * std::sin(t0)), n0, u0, 0);
        const std::int32_t b = Push(s, OnAxes(axis, -h, radius0 * std::cos(t1), radius0 * std::sin(t1)), n1, u1, 0);
        const std::int32_t c = Push(s, OnAxes(axis, h, radius1 * std::cos(t1), radius1 * std::sin(t1)), n1, u1, 1);
        const std::int32_t d = Push(s, OnAxes(axis, h, radius1 * std::cos(t0), radius1 * std::sin(t0)), n0, u0, 1);
        s.faces.push_back({a, b, c});
        // A zero top radius puts c and d on the apex, so the second triangle would be empty.
        if (radius1 > 0.0f)
            s.faces.push_back({a, c, d});
    }
    for (const float side : {-1.0f, 1.0f}) {
        const float r = side < 0 ? radius0 : radius1;
        // Caps are skipped when not asked or when their radius is zero or less.
        if (!caps || r <= 0.0f)
            continue;
        const Vec3 n = OnAxes(axis, side, 0, 0);
        // The centre vertex and rim corners map the disc onto the unit texture square around (0.5,
        // 0.5).
        const std::int32_t middle = Push(s, OnAxes(axis, side * h, 0, 0), n, 0.5f, 0.5f);
        for (int i = 0; i < sides; ++i) {
            const float t0 = angle(i), t1 = angle(i + 1);
            const std::int32_t a = Push(s, OnAxes(axis, side * h, r * std::cos(t0), r * std::sin(t0)), n,
                                        0.5f + 0.5f * std::cos(t0), 0.5f + 0.5f * std::sin(t0));
            const std::int32_t b = Push(s, OnAxes(axis, side * h, r * std::cos(t1), r * std::sin(t1)), n,
                                        0.5f + 0.5f * std::cos(t1), 0.5f + 0.5f * std::sin(t1));
            // The bottom cap lists its corners in the other order so it faces -axis.
            if (side > 0)
                s.faces.push_back({middle, a, b});
            else
                s.faces.push_back({middle, b, a});
        }
    }
    return s;
}

} // namespace

ShapeMesh Cylinder(float radius, float length, int axis, int sides, const Vec3& centre, float uTurns, bool caps)
{
    return Round(radius, radius, length, axis, sides, uTurns, caps).Move(centre);
}

ShapeMesh Cone(float radius0, float radius1, float length, int axis, int sides, const Vec3& centre)
{
    return Round(radius0, radius1, length, axis, sides, 1.0f, true).Move(centre);
}

ShapeMesh Tube(float outer, float inner, float length, int axis, int sides, const Vec3& centre)
{
    // Both walls are built uncapped at the origin; the joined result is moved once at the end.
    ShapeMesh s = Cylinder(outer, length, axis, sides, {0, 0, 0}, 1.0f, false);
    ShapeMesh in = Cylinder(inner, length, axis, sides, {0, 0, 0}, 1.0f, false);
    // The inner wall faces the hole: its faces and normals turn round.
    for (ShapeVertex& v : in.vertices)
        v.normal = Mul(v.normal, -1.0f);
    // Swapping two corners reverses the winding, matching the flipped normals.
    for (ShapeFace& f : in.faces)
        std::swap(f[1], f[2]);
    s.Append(in);
    const float h = length * 0.5f;
    // Flat rings close each end: per segment a quad from the inner to the outer radius, wound to
    // face +axis at +h and -axis at -h.
    for (const float side : {-1.0f, 1.0f}) {
        const Vec3 n = OnAxes(axis, side, 0, 0);
        for (int i = 0; i < sides; ++i) {
            const float t0 = kTwoPi * float(i) / float(sides), t1 = kTwoPi * float(i + 1) / float(sides);
            const Vec3 a = OnAxes(axis, side * h, inner * std::cos(t0), inner * std::sin(t0));
            const Vec3 b = OnAxes(axis, side * h, outer * std::cos(t0), outer * std::sin(t0));
            const Vec3 c = OnAxes(axis, side * h, outer * std::cos(t1), outer * std::sin(t1));
            const Vec3 d = OnAxes(axis, side * h, inner * std::cos(t1), inner * std::sin(t1));
            const std::int32_t ia = Push(s, a, n, 0, 0), ib = Push(s, b, n, 1, 0), ic = Push(s, c, n, 1, 1),
                               id = Push(s, d, n, 0, 1);
            if (side > 0) {
                s.faces.push_back({ia, ib, ic});
                s.faces.push_back({ia, ic, id});
            } else {
                s.faces.push_back({ia, ic, ib});
                s.faces.push_back({ia, id, ic});
            }
        }
    }
    return s.Move(centre);
}

ShapeMesh Ball(float radius, int rings, int segments, const Vec3& centre)
{
    ShapeMesh s;
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    const auto at = [&](int ring, int segment) {
        const float polar = 3.14159265f * float(ring) / float(rings);
        const float azimuth = kTwoPi * float(segment) / float(segments);
        // Ring 0 sits at the -z pole and the last ring at +z; the unit direction is both the
        // normal and, times the radius, the position.
        return Vec3{std::sin(polar) * std::cos(azimuth), std::sin(polar) * std::sin(azimuth), -std::cos(polar)};
    };
    for (int r = 0; r < rings; ++r)
        for (int g = 0; g < segments; ++g) {
            const Vec3 a = at(r, g), b = at(r, g + 1), c = at(r + 1, g + 1), d = at(r + 1, g);
            const float u0 = float(g) / float(segments), u1 = float(g + 1) / float(segments);
            const float v0 = float(r) / float(rings), v1 = float(r + 1) / float(rings);
            const std::int32_t ia = Push(s, Mul(a, radius), a, u0, v0), ib = Push(s, Mul(b, radius), b, u1, v0),
                               ic = Push(s, Mul(c, radius), c, u1, v1), id = Push(s, Mul(d, radius), d, u0, v1);
            // On the first ring a and b both lie on the pole, and on the last ring c and d do, so
            // the triangle that would be empty there is left out.
            if (r > 0)
                s.faces.push_back({ia, ib, ic});
            if (r + 1 < rings)
                s.faces.push_back({ia, ic, id});
        }
    return s.Move(centre);
}

ShapeMesh Wedge(const Vec3& size, float frontHeight, const Vec3& centre)
{
    const float hx = size[0] * 0.5f, hz = size[2] * 0.5f;
    // front is the z height at +x: size z 2 with frontHeight 0.25 gives hz = 1 and front = -0.5.
    const float front = -hz + std::clamp(frontHeight, 0.0f, 1.0f) * size[2];
    // The profile in the plane of z and x (Extrude about y).
    std::vector<std::array<float, 2>> outline = {{-hz, -hx}, {-hz, hx}};
    // A front at the bottom drops that point, leaving a triangular profile.
    if (front > -hz + 1e-4f)
        outline.push_back({front, hx});
    outline.push_back({hz, -hx});
    return Extrude(outline, size[1], 1, centre);
}

ShapeMesh Extrude(const std::vector<std::array<float, 2>>& outline, float thickness, int axis, const Vec3& centre)
{
    ShapeMesh s;
    if (outline.size() < 3)
        return s;
    std::vector<std::array<float, 2>> p = outline;
    // A clockwise outline is reversed so Triangulate gets the counter-clockwise order it needs.
    if (SignedArea(p) < 0.0f)
        std::reverse(p.begin(), p.end());
    const float h = thickness * 0.5f;
    const auto triangles = Triangulate(p);
    for (const float side : {-1.0f, 1.0f}) {
        const Vec3 n = OnAxes(axis, side, 0, 0);
        std::vector<std::int32_t> corner;
        // Each cap has its own copy of the corners, with the normal along the axis and texture
        // coordinates equal to the outline's metres.
        for (const auto& q : p)
            corner.push_back(Push(s, OnAxes(axis, side * h, q[0], q[1]), n, q[0], q[1]));
        for (const auto& t : triangles) {
            // The -axis cap swaps each triangle's last two corners so it faces outwards.
            if (side > 0)
                s.faces.push_back({corner[std::size_t(t[0])], corner[std::size_t(t[1])], corner[std::size_t(t[2])]});
            else
                s.faces.push_back({corner[std::size_t(t[0])], corner[std::size_t(t[2])], corner[std::size_t(t[1])]});
        }
    }
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        // Edges shorter than 1e-6 get no wall, such as the repeated corners of an unbevelled
        // BevelBlock.
        if (std::hypot(b[0] - a[0], b[1] - a[1]) < 1e-6f)
            continue;
        // Each wall is a Quad from edge a-b at -h up to +h, with its own flat normal.
        s.Quad(OnAxes(axis, -h, a[0], a[1]), OnAxes(axis, -h, b[0], b[1]), OnAxes(axis, h, b[0], b[1]),
               OnAxes(axis, h, a[0], a[1]));
    }
    return s.Move(centre);
}

namespace {

// A part laid from one point to another is built along x at the origin, then turned so x runs
// along the segment and moved to its middle; a vertical segment has no horizontal side to take.
struct Segment
{
    // length is the distance; along, across and up form the frame that Orient takes x, y and z
    // onto; middle is where the part is moved.
    float length;
    Vec3 along, across, up, middle;
};

Segment SegmentBetween(const Vec3& from, const Vec3& to)
{
    const Vec3 d = Sub(to, from);
    Segment s;
    s.length = std::sqrt(Dot(d, d));
    s.along = Unit(d);
    // z cross along is horizontal: for along (1, 0, 0) it gives across (0, 1, 0) and then up (0,
    // 0, 1).
    s.across = Unit(Cross({0, 0, 1}, s.along));
    // A vertical segment makes the cross product zero, so across falls back to y; along (0, 0, 1)
    // then gives up (-1, 0, 0).
    if (Dot(s.across, s.across) < 0.5f)
        s.across = {0, 1, 0};
    s.up = Cross(s.along, s.across);
    s.middle = Mul(Add(from, to), 0.5f);
    return s;
}

} // namespace

ShapeMesh Bar(const Vec3& from, const Vec3& to, float width, float height)
{
    const Segment s = SegmentBetween(from, to);
    // The block's x is the length, y the width and z the height before it is turned.
    return Block({s.length, width, height}).Orient(s.along, s.across, s.up).Move(s.middle);
}

ShapeMesh Pipe(const Vec3& from, const Vec3& to, float radius, int sides)
{
    const Segment s = SegmentBetween(from, to);
    return Cylinder(radius, s.length, 0, sides).Orient(s.along, s.across, s.up).Move(s.middle);
}

ShapeMesh Belt(float x0, float x1, float radius, float z, float width, float thickness, float pitch, float y)
{
    // The belt's inner line round the two wheels, with the outward normal at each point.
    struct Station
    {
        float x, z, nx, nz;
    };
    // Stations start at the top of wheel x0, run round wheel x1 from angle pi/2 to -pi/2, then
    // round wheel x0 from -pi/2 to -3pi/2, ending on the starting point; the straight runs fall
    // between the arcs.
    std::vector<Station> path;
    constexpr int kArc = 8;
    path.push_back({x0, z + radius, 0, 1});
    for (int i = 0; i <= kArc; ++i) {
        const float t = 1.5707963f - 3.14159265f * float(i) / float(kArc);
        path.push_back({x1 + radius * std::cos(t), z + radius * std::sin(t), std::cos(t), std::sin(t)});
    }
    for (int i = 0; i <= kArc; ++i) {
        const float t = -1.5707963f - 3.14159265f * float(i) / float(kArc);
        path.push_back({x0 + radius * std::cos(t), z + radius * std::sin(t), std::cos(t), std::sin(t)});
    }
    ShapeMesh s;
    const float w = width * 0.5f;
    float along = 0.0f;
    // One band per pair of neighbouring stations, each with its own outside, inside and two edge
    // faces.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const Station &a = path[i], &b = path[i + 1];
        const float step = std::hypot(b.x - a.x, b.z - a.z);
        // Coincident stations, for example when x0 equals x1, add nothing.
        if (step < 1e-6f)
            continue;
        // v counts pitches travelled along the inner line: after 0.3 m with pitch 0.15, v reaches
        // 2.
        const float v0 = along / pitch, v1 = (along + step) / pitch;
        along += step;
        const Vec3 ai{a.x, y, a.z}, bi{b.x, y, b.z};
        // The outer surface lies thickness out along each station's normal.
        const Vec3 ao{a.x + a.nx * thickness, y, a.z + a.nz * thickness},
            bo{b.x + b.nx * thickness, y, b.z + b.nz * thickness};
        const Vec3 na{a.nx, 0, a.nz}, nb{b.nx, 0, b.nz};
        const auto side = [&](const Vec3& p, float dy) { return Vec3{p[0], p[1] + dy, p[2]}; };
        // Outside, with the lugs' texture: u across, v along.
        {
            const std::int32_t i0 = Push(s, side(ao, -w), na, 0, v0), i1 = Push(s, side(bo, -w), nb, 0, v1),
                               i2 = Push(s, side(bo, w), nb, 1, v1), i3 = Push(s, side(ao, w), na, 1, v0);
            s.faces.push_back({i0, i1, i2});
            s.faces.push_back({i0, i2, i3});
        }
        // Inside, facing the wheels.
        {
            const Vec3 ma = Mul(na, -1.0f), mb = Mul(nb, -1.0f);
            const std::int32_t i0 = Push(s, side(ai, -w), ma, 0, v0), i1 = Push(s, side(bi, -w), mb, 0, v1),
                               i2 = Push(s, side(bi, w), mb, 1, v1), i3 = Push(s, side(ai, w), ma, 1, v0);
            // Listed in the other order from the outside quad so it faces the wheels.
            s.faces.push_back({i0, i2, i1});
            s.faces.push_back({i0, i3, i2});
        }
        // The two edges.
        s.Quad(side(ai, w), side(ao, w), side(bo, w), side(bi, w), {0, v0, 0.1f, v1});
        // Both edges take u from 0 to 0.1 of the texture, with the same v as the band.
        s.Quad(side(ai, -w), side(bi, -w), side(bo, -w), side(ao, -w), {0, v0, 0.1f, v1});
    }
    return s;
}

// ---- Into a model ----

QM_GeoObject& AddShape(ModelBuilder& m, const std::string& name, const ShapeMesh& shape, std::int32_t material,
                       const Vec3& position, const char* parent)
{
    // Positions go to AddMesh; normals and texture coordinates are filled into the mesh
    // afterwards, indexed the same way as the vertices.
    std::vector<Vec3> vertices;
    vertices.reserve(shape.vertices.size());
    for (const ShapeVertex& v : shape.vertices)
        vertices.push_back(v.position);
    // The file keeps each face as A, C, B of its outward corners.
    std::vector<std::array<std::int32_t, 3>> stored;
    stored.reserve(shape.faces.size());
    for (const ShapeFace& f : shape.faces)
        stored.push_back({f[0], f[2], f[1]});
    QM_GeoObject& geo = m.AddMesh(name, vertices, stored, position);
    if (parent)
        geo.parent = parent;
    QM_Mesh& mesh = geo.mesh;
    mesh.materialRef = material;
    // One texture vertex per shape vertex, with w 0, so texture faces can reuse the stored vertex
    // indices.
    for (const ShapeVertex& v : shape.vertices)
        mesh.tverts.push_back({v.u, v.v, 0.0f});
    for (const auto& f : stored) {
        mesh.tfaces.push_back({f[0], f[1], f[2]});
        const ShapeVertex &a = shape.vertices[std::size_t(f[0])], &b = shape.vertices[std::size_t(f[1])],
                          &c = shape.vertices[std::size_t(f[2])];
        const Vec3 n = Unit(Cross(Sub(b.position, a.position), Sub(c.position, a.position)));
        // The stored winding turns inwards: the face's normal is the other way round.
        const Vec3 out = Mul(n, -1.0f);
        const auto point = [](const Vec3& v) { return QM_Point3{v[0], v[1], v[2]}; };
        // Each normals entry holds the face normal followed by the three corner normals in stored
        // corner order.
        mesh.normals.push_back({point(out), point(a.normal), point(b.normal), point(c.normal)});
    }
    return geo;
}

} // namespace content

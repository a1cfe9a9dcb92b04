#pragma once
// Display shapes for the generated models: solids whose faces are turned outwards, each corner with
// its own normal (flat where faces meet at an edge, smooth round a cylinder) and texture
// coordinate, built in metres, moved and turned into place, joined, and written into a model as one
// geometry object. They are what the player sees; the physics keeps reading the plain boxes and
// prisms the bodies collide as, so a richer look never changes how a machine or a prop behaves.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/ModelBuilder.h"

namespace content {

struct ShapeVertex
{
    Vec3 position{};
    Vec3 normal{};
    float u = 0.0f, v = 0.0f;
};

// Corners of a face counter-clockwise seen from outside (right-hand rule: the normal points out).
using ShapeFace = std::array<std::int32_t, 3>;

class ShapeMesh
{
public:
    std::vector<ShapeVertex> vertices;
    std::vector<ShapeFace> faces;

    bool Empty() const { return faces.empty(); }
    ShapeMesh& Append(const ShapeMesh& other);
    ShapeMesh& Move(const Vec3& by);
    // Stretches along the three axes (each above 0); the normals follow.
    ShapeMesh& Scale(const Vec3& by);
    // Turns about an axis (0 x, 1 y, 2 z) through the origin by the angle, right-handed.
    ShapeMesh& Turn(int axis, float radians);
    // Takes the shape's x, y and z onto the three given directions (an orthonormal, right-handed
    // set): a shape authored along x is laid along another direction.
    ShapeMesh& Orient(const Vec3& xAxis, const Vec3& yAxis, const Vec3& zAxis);
    // Texture coordinates projected along each face's dominant axis, scale repeats per metre, so a
    // material's noise lies evenly on every face.
    ShapeMesh& Project(float scale);
    // Corners and a face: a flat triangle or quad (a, b, c, d counter-clockwise from outside)
    // whose corners all carry the face's normal, with the texture coordinates given.
    void Triangle(const Vec3& a, const Vec3& b, const Vec3& c);
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
              const std::array<float, 4>& uv = {0.0f, 0.0f, 1.0f, 1.0f});
};

// A box of the size centred on the point.
ShapeMesh Block(const Vec3& size, const Vec3& centre = {0, 0, 0});
// A box whose vertical edges are cut off by the bevel (a fraction of the smaller side across):
// bonnets, cabs and counterweights that are not sharp bricks.
ShapeMesh BevelBlock(const Vec3& size, float bevel, int upAxis, const Vec3& centre = {0, 0, 0});
// A cylinder of the radius and full length along the axis (0 x, 1 y, 2 z), centred on the point,
// with smooth sides of the given number of faces and flat caps. Its side's u runs once round
// (times uTurns), v along its length from 0 to 1.
ShapeMesh Cylinder(float radius, float length, int axis, int sides, const Vec3& centre = {0, 0, 0}, float uTurns = 1.0f,
                   bool caps = true);
// A cylinder narrowing from the first radius at -length/2 to the second at +length/2 (the second
// may be 0: a cone).
ShapeMesh Cone(float radius0, float radius1, float length, int axis, int sides, const Vec3& centre = {0, 0, 0});
// A ring of the outer and inner radius: a wheel's rim, a hook's eye.
ShapeMesh Tube(float outer, float inner, float length, int axis, int sides, const Vec3& centre = {0, 0, 0});
// A ball of the radius (rings from pole to pole, segments round), smooth.
ShapeMesh Ball(float radius, int rings, int segments, const Vec3& centre = {0, 0, 0});
// A box centred on its point whose top slopes down towards +x, keeping frontHeight (a fraction of
// the height) there: windscreens, bonnets.
ShapeMesh Wedge(const Vec3& size, float frontHeight, const Vec3& centre = {0, 0, 0});
// A flat outline (a simple polygon of points in the plane of the two axes after the given one, in
// cyclic order: for axis 1 the points are (z, x)) extruded over the thickness along the axis,
// centred on the point. Side faces are flat.
ShapeMesh Extrude(const std::vector<std::array<float, 2>>& outline, float thickness, int axis,
                  const Vec3& centre = {0, 0, 0});
// A box beam of the cross-section (width across, height up) from one point to another; across is
// horizontal, up is square to both.
ShapeMesh Bar(const Vec3& from, const Vec3& to, float width, float height);
// A round pipe from one point to another.
ShapeMesh Pipe(const Vec3& from, const Vec3& to, float radius, int sides);
// A track's belt round two end wheels of the radius whose axles lie along y at x0 and x1 (x0 < x1),
// at height z, of the width across and the thickness outwards: u runs across, v along the belt, one
// unit per the pitch in metres, so a texture of lugs moves round as v scrolls.
ShapeMesh Belt(float x0, float x1, float radius, float z, float width, float thickness, float pitch, float y = 0.0f);

// Writes the shape as a geometry object whose node stands at the position (the shape's coordinates
// are relative to it), with its normals and texture coordinates, drawn with the material.
QM_GeoObject& AddShape(ModelBuilder& m, const std::string& name, const ShapeMesh& shape, std::int32_t material,
                       const Vec3& position = {0, 0, 0}, const char* parent = nullptr);

} // namespace content

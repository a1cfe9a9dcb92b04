// The world's models. Scenery is authored y up with its origin where it stands on the ground,
// unless a model says otherwise; every body's own primitive is also its display mesh, so the
// collision and the picture cannot drift apart.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>

#include "tools/content/ContentFiles.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/ShapeKit.h"
#include "tools/content/WorldParts.h"

namespace content::world {

namespace {

using BodyParams = ModelBuilder::BodyParams;

// A material colour as the model stores it: red in the lowest byte.
constexpr std::uint32_t Colour(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return 0xFF000000u | std::uint32_t{b} << 16 | std::uint32_t{g} << 8 | r;
}

BodyParams Params(float mass, std::uint32_t colour, const Vec3& position = {0, 0, 0})
{
    BodyParams p;
    p.mass = mass;
    p.colour = colour;
    p.position = position;
    return p;
}

// Turns every face of a convex solid outwards, whatever order its corners were listed in.
void Orient(Solid& solid)
{
    Vec3 centre{};
    for (const Vec3& v : solid.vertices)
        for (int k = 0; k < 3; ++k)
            centre[std::size_t(k)] += v[std::size_t(k)] / static_cast<float>(solid.vertices.size());
    for (auto& f : solid.faces) {
        const Vec3 &a = solid.vertices[std::size_t(f[0])], &b = solid.vertices[std::size_t(f[1])],
                   &c = solid.vertices[std::size_t(f[2])];
        const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        const double out[3] = {(a[0] + b[0] + c[0]) / 3.0 - centre[0], (a[1] + b[1] + c[1]) / 3.0 - centre[1],
                               (a[2] + b[2] + c[2]) / 3.0 - centre[2]};
        if (n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0)
            std::swap(f[1], f[2]);
    }
}

Solid Moved(Solid solid, const Vec3& by)
{
    for (Vec3& v : solid.vertices)
        for (int k = 0; k < 3; ++k)
            v[std::size_t(k)] += by[std::size_t(k)];
    return solid;
}

// A box-bottomed solid narrowing to a smaller top: cones, arrow heads.
Solid Frustum(float bottomHalf, float topHalf, float height)
{
    Solid s;
    for (const float y : {0.0f, height}) {
        const float h = y == 0.0f ? bottomHalf : topHalf;
        for (const auto& [x, z] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}})
            s.vertices.push_back({x, y, z});
    }
    s.faces = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        s.faces.push_back({i, j, 4 + j});
        s.faces.push_back({i, 4 + j, 4 + i});
    }
    Orient(s);
    return s;
}

// Points on the six half-axes, each at its own distance: an irregular convex lump.
Solid Lump(const std::array<float, 6>& reach)
{
    Solid s;
    s.vertices = {{reach[0], 0, 0},  {-reach[1], 0, 0}, {0, reach[2], 0},
                  {0, -reach[3], 0}, {0, 0, reach[4]},  {0, 0, -reach[5]}};
    for (int x = 0; x < 2; ++x)
        for (int y = 2; y < 4; ++y)
            for (int z = 4; z < 6; ++z)
                s.faces.push_back({x, y, z});
    Orient(s);
    return s;
}

void AccuracyPoints(ModelBuilder& m, float halfX, float top, float halfZ)
{
    const std::pair<float, float> corners[4] = {{-halfX, -halfZ}, {halfX, -halfZ}, {halfX, halfZ}, {-halfX, halfZ}};
    for (int i = 0; i < 4; ++i)
        m.AddAttachmentPoint("accuracypoint" + std::to_string(i + 1), {corners[i].first, top, corners[i].second});
}

// ---- Level models ----

// One wall of the jobsite's edge, centred on its origin across and along its length (z): the level
// measures it, stands it with its inner face on an edge and repeats it along longer edges and over
// higher ground. 4 m thick, so a load dropped just past the edge lands on top of it; 50 m tall from
// 20 m below its origin, which stands at the ground's lowest edge height.
void Barrier(ModelBuilder& m, const WorldOptions&)
{
    m.AddBoxBody("world_barrier", {4.0f, 50.0f, 512.0f}, Params(0.0f, Colour(90, 90, 90)), {0, 5, 0});
}

void Cone(ModelBuilder& m, const WorldOptions&)
{
    const Solid cone = Frustum(0.2f, 0.04f, 0.7f);
    m.AddConvexBody("cone", cone.vertices, cone.faces, Params(3.0f, Colour(240, 110, 20)));
}

QM_HavokRigidBody& Box(ModelBuilder& m, const char* name, const Vec3& size, float mass, std::uint32_t colour)
{
    return m.AddBoxBody(name, size, Params(mass, colour), {0, size[1] * 0.5f, 0});
}

// What makes a load one the hook crane lifts, the same on every one of them: the point "HookPoint"
// it hangs from, at the middle of its top, and a hidden phantom "hook_catch" over its top, from
// just below it to a little above, which the hook's own phantom reaches as soon as the hook block
// comes down onto the load. top is the height of the load's top over its body's origin (the
// model's origin, where every prop's body stands) and sizeX by sizeZ the top's extent; a load
// restyled or resized calls this again with its new top.
void Liftable(ModelBuilder& m, QM_HavokRigidBody& body, float top, float sizeX, float sizeZ)
{
    constexpr float below = 0.05f, above = 0.25f, inset = 0.1f;
    m.AddBoxPrimitive(body, "hook_catch",
                      {std::max(sizeX - inset, inset), below + above, std::max(sizeZ - inset, inset)},
                      {0, top + (above - below) * 0.5f, 0}, true);
    m.AddAttachmentPoint("HookPoint", {0, top, 0});
}

void LiftableBox(ModelBuilder& m, const char* name, const Vec3& size, float mass, std::uint32_t colour)
{
    Liftable(m, Box(m, name, size, mass, colour), size[1], size[0], size[2]);
}

// A load on a block pallet, lifted by the crane's hook or carried on forks: nine blocks a tenth of
// a metre square, in three rows of three (under both edges and the middle, each way), hold the rest
// of the load 0.14 m off the ground, so a lowered fork's tines (a few centimetres up, a quarter of a
// metre either side of its middle) go in between them from any side. The load above, its deck with
// it, is the body's own box and carries all but a kilogram a block of the mass.
constexpr float kPalletHeight = 0.14f, kPalletBlock = 0.1f, kPalletBlockMass = 1.0f;

void PalletLoad(ModelBuilder& m, const std::string& name, const Vec3& size, float mass, std::uint32_t colour)
{
    QM_HavokRigidBody& body =
        m.AddBoxBody(name, {size[0], size[1] - kPalletHeight, size[2]}, Params(mass - 9 * kPalletBlockMass, colour),
                     {0, (size[1] + kPalletHeight) * 0.5f, 0});
    int n = 0;
    for (const float x : {-1.0f, 0.0f, 1.0f})
        for (const float z : {-1.0f, 0.0f, 1.0f})
            m.AddBoxPrimitive(
                 body, name + "_block" + std::to_string(++n), {kPalletBlock, kPalletHeight, kPalletBlock},
                 {x * (size[0] - kPalletBlock) * 0.5f, kPalletHeight * 0.5f, z * (size[2] - kPalletBlock) * 0.5f})
                .mass = kPalletBlockMass;
    Liftable(m, body, size[1], size[0], size[2]);
}

void Log(ModelBuilder& m, const char* name, float radius, float length, float mass)
{
    const Solid log = Moved(Prism(8, radius, length, 0), {0, radius, 0});
    Liftable(m, m.AddConvexBody(name, log.vertices, log.faces, Params(mass, Colour(110, 80, 50))), 2.0f * radius,
             length, 2.0f * radius);
}

void TreeBox(ModelBuilder& m, const WorldOptions&)
{
    m.AddBoxBody("tree_box", {0.6f, 4.0f, 0.6f}, Params(0.0f, Colour(80, 60, 40)), {0, 2, 0});
}

// Shown only: an arrow along +z about a metre long, centred on its origin. Its head is two thin
// triangular fins crossed on the shaft, one flat and one upright, so from the side, from above and
// from below it reads as an arrow, and seen end-on it is a thin cross on the shaft's end rather
// than a solid block.
void Arrow(ModelBuilder& m, const WorldOptions&)
{
    m.SetOwnMaterial(m.AddFacetedBox("arrow_shaft", {0.12f, 0.12f, 0.6f}, {0, 0, 0}, {0, 0, -0.2f}),
                     Colour(250, 210, 30));
    // Each fin's base lies across z = 0.1, 0.5 wide, and its tip on the axis at z = 0.5.
    for (const bool upright : {false, true}) {
        Solid fin;
        for (const float t : {-0.025f, 0.025f}) {
            const Vec3 corners[3] = {{-0.25f, t, 0.1f}, {0.25f, t, 0.1f}, {0.0f, t, 0.5f}};
            for (const Vec3& c : corners)
                fin.vertices.push_back(upright ? Vec3{c[1], c[0], c[2]} : c);
        }
        fin.faces = {{0, 1, 2}, {3, 4, 5}, {0, 1, 4}, {0, 4, 3}, {1, 2, 5}, {1, 5, 4}, {2, 0, 3}, {2, 3, 5}};
        Orient(fin);
        QM_GeoObject& geo = m.AddSolidMesh(upright ? "arrow_fin" : "arrow_head", fin.vertices, fin.faces);
        ModelBuilder::SetFlatNormals(geo);
        m.SetOwnMaterial(geo, Colour(230, 40, 30));
    }
}

// Shown only: a thin stick standing 2 m tall on its origin.
void DigStick(ModelBuilder& m, const WorldOptions&)
{
    m.SetOwnMaterial(m.AddFacetedBox("dig_stick", {0.05f, 2.0f, 0.05f}, {0, 0, 0}, {0, 1, 0}), Colour(240, 120, 20));
}

// A fixed funnel on four legs. Its chute mouth, 4.5 m above the ground so a dump truck drives
// under it, stands 1 m off the model's vertical axis in x; a hidden phantom "dirtzone" fills the
// space under the chute.
void Hopper(ModelBuilder& m, const WorldOptions&)
{
    constexpr float cx = 1.0f, mouth = 4.5f, rim = 7.5f, inner = 0.8f, outer = 3.0f, wall = 0.15f;
    const std::uint32_t steel = Colour(200, 170, 40);
    // The body's own primitive is the beam along the north rim; the body stands at the model's
    // origin, so its primitives' places are model positions.
    QM_HavokRigidBody& body = m.AddBoxBody("large_hopper", {2 * outer + 0.4f, 0.2f, 0.2f}, Params(0.0f, steel),
                                           {cx, rim + 0.1f, -outer - 0.1f});
    for (int i = 0; i < 4; ++i) {
        const float x = cx + (i % 2 == 0 ? -1.0f : 1.0f) * (outer - 0.1f);
        const float z = (i < 2 ? -1.0f : 1.0f) * (outer - 0.1f);
        m.AddBoxPrimitive(body, "leg" + std::to_string(i + 1), {0.3f, rim, 0.3f}, {x, rim * 0.5f, z});
    }
    // Each wall is the slab between the mouth's edge and the rim's edge on one side, thickened
    // outwards and as much longer at both ends, so neighbouring walls meet on the corner's
    // diagonal and the funnel is closed all round; its vertices are relative to the wall's own
    // node.
    const struct
    {
        const char* name;
        float dx, dz; // outward direction
    } sides[] = {{"wall_north", 0, -1}, {"wall_south", 0, 1}, {"wall_west", -1, 0}, {"wall_east", 1, 0}};
    for (const auto& side : sides) {
        const float ax = -side.dz, az = side.dx; // along the edge
        Solid slab;
        for (const float thick : {0.0f, wall})
            for (const auto& [reach, y] : {std::pair{inner, mouth}, {outer, rim}})
                for (const float end : {-1.0f, 1.0f})
                    slab.vertices.push_back({side.dx * (reach + thick) + ax * end * (reach + thick), y,
                                             side.dz * (reach + thick) + az * end * (reach + thick)});
        // Corners: 0..3 the inner face (mouth -, mouth +, rim -, rim +), 4..7 the outer face.
        slab.faces = {{0, 1, 3}, {0, 3, 2}, {4, 7, 5}, {4, 6, 7}, {0, 4, 5}, {0, 5, 1},
                      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
        Orient(slab);
        const Vec3 centre{cx + side.dx * (inner + outer) * 0.5f, (mouth + rim) * 0.5f,
                          side.dz * (inner + outer) * 0.5f};
        for (Vec3& v : slab.vertices)
            v = {v[0] - centre[0] + cx, v[1] - centre[1], v[2] - centre[2]};
        m.AddConvexPrimitive(body, side.name, slab.vertices, slab.faces, centre);
    }
    m.AddBoxPrimitive(body, "dirtzone", {2.4f, 3.6f, 2.4f}, {cx, 2.6f, 0.0f}, true);
    // Painted steel throughout, its yellow in the texture.
    const std::int32_t paint = m.AddTexturedMaterial("hopper_paint.bmp", Colour(235, 235, 235));
    for (const char* part :
         {"large_hopper", "leg1", "leg2", "leg3", "leg4", "wall_north", "wall_south", "wall_west", "wall_east"})
        if (QM_GeoObject* geo = m.FindGeo(part))
            m.SetMaterial(*geo, paint, 0.5f);
    // The pour starts 5 m above this point: a metre under the rim, inside the funnel.
    m.AddAttachmentPoint("hopper_point", {cx, rim - 1.0f - 5.0f, 0.0f});
}

// ---- Dirt ----

void DirtValidator(ModelBuilder& m, const WorldOptions&)
{
    m.AddBoxBody("dirt_validator", {0.3f, 0.3f, 0.3f}, Params(5.0f, Colour(120, 85, 50)));
}

void DirtClump(ModelBuilder& m, int number)
{
    std::array<float, 6> reach{};
    for (int k = 0; k < 6; ++k)
        reach[std::size_t(k)] = 0.15f + 0.1f * static_cast<float>(ContentHash(0xD1A7u, number, k) % 1001) / 1000.0f;
    const Solid lump = Lump(reach);
    const float mass = 20.0f + 20.0f * static_cast<float>(ContentHash(0xD1A7u, number, 6) % 1001) / 1000.0f;
    BodyParams params = Params(mass, Colour(220 + 4 * number, 215, 210));
    params.texture = "soil.bmp";
    m.AddConvexBody("dirtmodel_" + std::to_string(number), lump.vertices, lump.faces, params);
}

// ---- Building pieces (the walls and supports are content::BrickWall and content::SupportPost) ----

// A 4 m wall's ends are 2 m either side of the floor's middle; an end wall stands on the middle of
// its end panels, the long walls running on half a metre past it like piers, so a ball run through
// a long wall's end panel runs into the end wall too.
constexpr float kEndWallX = 1.5f;

void Floor(ModelBuilder& m, const WorldOptions&)
{
    constexpr float half = 3.0f, thick = 0.2f;
    BodyParams slab = Params(800.0f, Colour(235, 235, 230));
    slab.texture = "concrete.bmp";
    m.AddBoxBody("floor_slab", {2 * half, thick, 2 * half}, slab, {0, thick * 0.5f, 0});
    // North is the map's top (-z), east +x.
    m.AddAttachmentPoint("center", {0, thick, 0});
    m.AddAttachmentPoint("north", {0, thick, -half});
    m.AddAttachmentPoint("south", {0, thick, half});
    m.AddAttachmentPoint("east", {half, thick, 0});
    m.AddAttachmentPoint("west", {-half, thick, 0});
    // Where an end wall stands between 4 m walls on the north and south points, half a metre in
    // from their ends.
    m.AddAttachmentPoint("east_end", {kEndWallX, thick, 0});
    m.AddAttachmentPoint("west_end", {-kEndWallX, thick, 0});
}

// ---- What the props look like ----
// A prop shows shapes in place of its collision shape, which stays the box or prism the physics
// reads: shapes per material (texture and colour) in the body's frame, written as the body's
// display proxy "<body>_look" with the other materials hung under it.
class PropLook
{
public:
    PropLook(ModelBuilder& m, std::string body) : m_(m), body_(std::move(body)) {}
    PropLook(const PropLook&) = delete;
    PropLook& operator=(const PropLook&) = delete;
    ~PropLook()
    {
        QM_HavokRigidBody* body = m_.FindBody(body_);
        if (!body || parts_.empty())
            return;
        const std::string proxy = body_ + "_look";
        body->useDisplayProxy = 1;
        body->displayProxyName = proxy;
        for (std::size_t i = 0; i < parts_.size(); ++i) {
            const auto& [material, shape] = parts_[i];
            if (i == 0)
                AddShape(m_, proxy, shape, material);
            else
                AddShape(m_, body_ + "_look" + std::to_string(i), shape, material, {0, 0, 0}, proxy.c_str());
        }
    }

    // The shape's texture coordinates laid evenly, repeats per metre.
    void Add(const std::string& texture, std::uint32_t colour, ShapeMesh shape, float scale = 1.0f)
    {
        Shapes(texture, colour).Append(shape.Project(scale));
    }
    // Keeping the shape's own texture coordinates (a log's end rings).
    void AddMapped(const std::string& texture, std::uint32_t colour, const ShapeMesh& shape)
    {
        Shapes(texture, colour).Append(shape);
    }

private:
    ShapeMesh& Shapes(const std::string& texture, std::uint32_t colour)
    {
        const std::int32_t material = m_.AddTexturedMaterial(texture, colour);
        for (auto& [m, shape] : parts_)
            if (m == material)
                return shape;
        parts_.push_back({material, {}});
        return parts_.back().second;
    }

    ModelBuilder& m_;
    std::string body_;
    std::vector<std::pair<std::int32_t, ShapeMesh>> parts_;
};

// The blocks of a PalletLoad as they stand, and a deck of boards 4 cm thick on them under the load.
void Pallet(PropLook& look, float length, float width)
{
    for (const float x : {-1.0f, 0.0f, 1.0f})
        for (const float z : {-1.0f, 0.0f, 1.0f})
            look.Add(
                "crate_planks.bmp", Colour(214, 184, 140),
                Block({kPalletBlock, kPalletHeight, kPalletBlock},
                      {x * (length - kPalletBlock) * 0.5f, kPalletHeight * 0.5f, z * (width - kPalletBlock) * 0.5f}));
    for (int board = 0; board < 5; ++board)
        look.Add("crate_planks.bmp", Colour(226, 198, 150),
                 Block({length, 0.04f, width * 0.16f},
                       {0, kPalletHeight + 0.02f, (float(board) - 2.0f) * (width - width * 0.16f) * 0.25f}));
}

void DressCone(ModelBuilder& m)
{
    PropLook look(m, "cone");
    look.Add("rubber.bmp", Colour(120, 120, 120), Block({0.38f, 0.04f, 0.38f}, {0, 0.02f, 0}));
    look.Add("plastic.bmp", Colour(250, 104, 22), content::Cone(0.16f, 0.025f, 0.64f, 1, 16, {0, 0.36f, 0}));
    look.Add("plastic.bmp", Colour(250, 250, 250), content::Cone(0.104f, 0.079f, 0.12f, 1, 16, {0, 0.39f, 0}));
}

void DressPlywoodSkid(ModelBuilder& m)
{
    PropLook look(m, "plywood_skid");
    Pallet(look, 1.2f, 1.0f);
    look.Add("plywood.bmp", Colour(255, 255, 255), Block({1.18f, 0.12f, 0.98f}, {0, 0.24f, 0}));
}

void DressCrate(ModelBuilder& m)
{
    PropLook look(m, "wood_crate");
    look.Add("crate_planks.bmp", Colour(255, 255, 255), Block({0.96f, 0.96f, 0.96f}, {0, 0.5f, 0}));
    // Battens along its twelve edges.
    const std::uint32_t batten = Colour(170, 126, 84);
    for (const float a : {-0.46f, 0.46f})
        for (const float b : {-0.46f, 0.46f}) {
            look.Add("crate_planks.bmp", batten, Block({1.0f, 0.08f, 0.08f}, {0, 0.5f + a, b}));
            look.Add("crate_planks.bmp", batten, Block({0.08f, 1.0f, 0.08f}, {a, 0.5f, b}));
            look.Add("crate_planks.bmp", batten, Block({0.08f, 0.08f, 1.0f}, {a, 0.5f + b, 0}));
        }
}

void DressAcUnit(ModelBuilder& m)
{
    PropLook look(m, "ac_unit");
    const std::uint32_t casing = Colour(206, 210, 214), dark = Colour(80, 82, 86);
    look.Add("painted_metal.bmp", casing, Block({1.0f, 0.93f, 0.8f}, {0, 0.51f, 0}));
    for (const float z : {-0.33f, 0.33f})
        look.Add("painted_metal.bmp", dark, Block({1.0f, 0.05f, 0.1f}, {0, 0.025f, z}));
    look.Add("painted_metal.bmp", dark, Cylinder(0.33f, 0.02f, 1, 20, {0, 0.98f, 0}));
    look.Add("painted_metal.bmp", Colour(50, 50, 52), Tube(0.35f, 0.31f, 0.04f, 1, 20, {0, 0.99f, 0}));
    for (int i = 0; i < 6; ++i)
        look.Add("painted_metal.bmp", Colour(130, 134, 138),
                 Block({0.86f, 0.03f, 0.02f}, {0, 0.18f + 0.12f * float(i), 0.405f}));
}

void DressLog(ModelBuilder& m, const char* name, float radius, float length)
{
    PropLook look(m, name);
    look.Add("bark.bmp", Colour(255, 255, 255), Cylinder(radius, length - 0.02f, 0, 12, {0, radius, 0}), 2.0f);
    for (const float x : {-1.0f, 1.0f})
        look.AddMapped("log_end.bmp", Colour(255, 255, 255),
                       Cylinder(radius * 0.97f, 0.02f, 0, 12, {x * (length * 0.5f - 0.01f), radius, 0}));
}

// A flat trailer 8 m long: a plank deck on a painted frame, two axles of paired tyres at the back
// and landing legs at the front.
void DressTrailer(ModelBuilder& m)
{
    PropLook look(m, "flatbed_trailer");
    const std::uint32_t frame = Colour(64, 76, 98), dark = Colour(60, 60, 62);
    look.Add("crate_planks.bmp", Colour(210, 180, 140), Block({8.0f, 0.1f, 2.5f}, {0, 1.15f, 0}));
    for (const float z : {-1.18f, 1.18f})
        look.Add("painted_metal.bmp", frame, Block({8.0f, 0.28f, 0.14f}, {0, 0.96f, z}));
    for (const float z : {-0.5f, 0.5f})
        look.Add("painted_metal.bmp", dark, Block({8.0f, 0.36f, 0.2f}, {0, 0.92f, z}));
    for (const float x : {-2.4f, -3.4f})
        for (const float z : {-0.95f, 0.95f}) {
            look.Add("rubber.bmp", Colour(255, 255, 255), Cylinder(0.45f, 0.45f, 2, 18, {x, 0.45f, z}));
            look.Add("painted_metal.bmp", Colour(180, 182, 186), Cylinder(0.27f, 0.47f, 2, 12, {x, 0.45f, z}));
        }
    for (const float z : {-0.6f, 0.6f}) {
        look.Add("painted_metal.bmp", dark, Block({0.12f, 0.85f, 0.12f}, {2.6f, 0.45f, z}));
        look.Add("painted_metal.bmp", dark, Block({0.3f, 0.04f, 0.3f}, {2.6f, 0.02f, z}));
    }
    for (const float z : {-1.0f, 1.0f})
        look.Add("plastic.bmp", Colour(200, 30, 24), Block({0.04f, 0.12f, 0.25f}, {-4.0f, 0.95f, z}));
}

void DressBrickSkid(ModelBuilder& m)
{
    PropLook look(m, "brick_skid_v2");
    Pallet(look, 1.2f, 1.0f);
    look.Add("brick.bmp", Colour(255, 255, 255), Block({1.16f, 0.82f, 0.96f}, {0, 0.59f, 0}));
    for (const float x : {-0.3f, 0.3f})
        look.Add("plastic.bmp", Colour(40, 40, 44), Block({0.04f, 0.84f, 0.98f}, {x, 0.59f, 0}));
}

// A blue plastic booth with a pale roof, a door with its handle and a vent pipe.
void DressPotty(ModelBuilder& m)
{
    PropLook look(m, "porta_potty");
    const std::uint32_t blue = Colour(40, 110, 200), pale = Colour(232, 234, 238);
    look.Add("plastic.bmp", Colour(80, 82, 86), Block({1.2f, 0.06f, 1.2f}, {0, 0.03f, 0}));
    look.Add("plastic.bmp", blue, Block({1.14f, 2.04f, 1.14f}, {0, 1.08f, 0}));
    look.Add("plastic.bmp", pale, Block({1.24f, 0.12f, 1.24f}, {0, 2.16f, 0}));
    look.Add("plastic.bmp", pale, content::Cone(0.5f, 0.2f, 0.08f, 1, 16, {0, 2.26f, 0}));
    look.Add("plastic.bmp", Colour(30, 84, 160), Block({0.8f, 1.86f, 0.03f}, {0, 1.0f, 0.585f}));
    look.Add("painted_metal.bmp", Colour(190, 190, 190), Block({0.06f, 0.16f, 0.05f}, {0.3f, 1.05f, 0.61f}));
    look.Add("plastic.bmp", Colour(50, 50, 54), Cylinder(0.05f, 0.3f, 1, 8, {0.4f, 2.3f, -0.4f}));
}

struct Dress
{
    const char* path;
    void (*dress)(ModelBuilder&);
};

const Dress kDresses[] = {
    {"Resources/Levels/Models/cone1.qmf", DressCone},
    {"Resources/Levels/Models/plywood_skid.qmf", DressPlywoodSkid},
    {"Resources/Levels/Models/wood_crate.qmf", DressCrate},
    {"Resources/Levels/Models/ac_unit.qmf", DressAcUnit},
    {"Resources/Levels/Models/log1.qmf", [](ModelBuilder& m) { DressLog(m, "log1", 0.2f, 3.0f); }},
    {"Resources/Levels/Models/log2.qmf", [](ModelBuilder& m) { DressLog(m, "log2", 0.25f, 4.0f); }},
    {"Resources/Levels/Models/log3.qmf", [](ModelBuilder& m) { DressLog(m, "log3", 0.3f, 5.0f); }},
    {"Resources/Levels/Models/flatbed_trailer.qmf", DressTrailer},
    {"Resources/Levels/Models/brick_skid_v2.qmf", DressBrickSkid},
    {"Resources/Levels/Models/porta_potty.qmf", DressPotty},
};

struct ModelFile
{
    std::string path;
    std::function<void(ModelBuilder&, const WorldOptions&)> build;
};

const std::vector<ModelFile>& Models()
{
    static const std::vector<ModelFile> models = [] {
        const std::string levels = "Resources/Levels/Models/";
        std::vector<ModelFile> list = {
            {levels + "world_barrier.qmf", Barrier},
            {levels + "cone1.qmf", Cone},
            {levels + "plywood_skid.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 PalletLoad(m, "plywood_skid", {1.2f, 0.3f, 1.0f}, 40.0f, Colour(200, 170, 110));
                 AccuracyPoints(m, 0.6f, 0.3f, 0.5f);
             }},
            {levels + "wood_crate.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 LiftableBox(m, "wood_crate", {1.0f, 1.0f, 1.0f}, 60.0f, Colour(170, 130, 80));
                 AccuracyPoints(m, 0.5f, 1.0f, 0.5f);
             }},
            {levels + "ac_unit.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 LiftableBox(m, "ac_unit", {1.0f, 1.0f, 0.8f}, 120.0f, Colour(190, 195, 200));
             }},
            {levels + "log1.qmf", [](ModelBuilder& m, const WorldOptions&) { Log(m, "log1", 0.2f, 3.0f, 100.0f); }},
            {levels + "log2.qmf", [](ModelBuilder& m, const WorldOptions&) { Log(m, "log2", 0.25f, 4.0f, 200.0f); }},
            {levels + "log3.qmf", [](ModelBuilder& m, const WorldOptions&) { Log(m, "log3", 0.3f, 5.0f, 350.0f); }},
            {levels + "flatbed_trailer.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 Box(m, "flatbed_trailer", {8.0f, 1.2f, 2.5f}, 3000.0f, Colour(60, 70, 90));
             }},
            {levels + "brick_skid_v2.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 PalletLoad(m, "brick_skid_v2", {1.2f, 1.0f, 1.0f}, 900.0f, Colour(170, 75, 45));
                 AccuracyPoints(m, 0.6f, 1.0f, 0.5f);
             }},
            {levels + "porta_potty.qmf",
             [](ModelBuilder& m, const WorldOptions&) {
                 Box(m, "porta_potty", {1.2f, 2.3f, 1.2f}, 150.0f, Colour(40, 110, 200));
             }},
            {levels + "tree_box.qmf", TreeBox},
            {levels + "arrow.qmf", Arrow},
            {levels + "dig_stick.qmf", DigStick},
            {levels + "large_hopper.qmf", Hopper},
            {"Resources/Dirt/DirtClump.qmf", DirtValidator},
        };
        for (int n = 1; n <= 9; ++n)
            list.push_back({"Resources/Dirt/dirtmodel_" + std::to_string(n) + ".qmf",
                            [n](ModelBuilder& m, const WorldOptions&) { DirtClump(m, n); }});
        const std::string buildings = "Resources/Levels/Buildings/";
        list.push_back({buildings + "floor.qmf", Floor});
        // A storey of brick, 4 m long and 3 m high: with a window either side, or a door and a
        // window; and a garden wall 2 m long and 1 m high.
        list.push_back({buildings + "wall_4x3.qmf", [](ModelBuilder& m, const WorldOptions&) {
                            BrickWall(m, 4, 3, BrickPanels({{0, 1}, {3, 1}}));
                        }});
        list.push_back({buildings + "wall_4x3_door.qmf", [](ModelBuilder& m, const WorldOptions&) {
                            BrickWall(m, 4, 3, BrickPanels({{1, 0}, {1, 1}, {3, 1}}));
                        }});
        // A house's end wall: one slab of brick the storey's height, as long as the inside of a
        // 6 m floor between two walls a quarter thick, breaking as one piece.
        list.push_back({buildings + "end_wall.qmf", [](ModelBuilder& m, const WorldOptions&) {
                            BrickWall(m, 1, 1, {5.75f, 3.0f, 0.25f, 2000.0f, "brick.bmp", {}});
                        }});
        list.push_back({buildings + "wall_2x1.qmf",
                        [](ModelBuilder& m, const WorldOptions&) { BrickWall(m, 2, 1, BrickPanels()); }});
        list.push_back({buildings + "support.qmf", [](ModelBuilder& m, const WorldOptions&) { SupportPost(m); }});
        return list;
    }();
    return models;
}

} // namespace

Solid Prism(int sides, float radius, float length, int axis)
{
    ModelBuilder scratch;
    const QM_GeoObject& geo = scratch.AddCylinder("prism", radius, length, axis, {0, 0, 0}, sides);
    Solid s;
    for (const QM_Point3& v : geo.mesh.vertices)
        s.vertices.push_back({v.x, v.y, v.z});
    for (const QM_Face& f : geo.mesh.faces)
        s.faces.push_back(ModelBuilder::OutwardCorners(f));
    return s;
}

const std::vector<std::string>& ModelFiles()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ModelFile& model : Models())
            out.push_back(model.path);
        return out;
    }();
    return names;
}

bool WriteModels(const std::string& folder, const WorldOptions& options)
{
    bool ok = true;
    for (const ModelFile& model : Models()) {
        ModelBuilder m;
        model.build(m, options);
        for (const Dress& dress : kDresses)
            if (model.path == dress.path)
                dress.dress(m);
        const std::string path = folder + "/" + model.path;
        if (!MakeParentFolder(path) || !m.Save(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

} // namespace content::world

namespace content {

// Pieces are one body each at its centre (translation-only node transforms), so neighbours share
// exactly coincident faces; every piece draws with a material named like its geometry object,
// which is how a piece finds its faces again.
WallPieces BrickPanels(std::vector<std::pair<int, int>> openings)
{
    return {1.0f, 1.0f, 0.25f, 300.0f, "brick.bmp", std::move(openings)};
}

void BrickWall(ModelBuilder& m, int across, int rows, const WallPieces& pieces)
{
    using world::Colour;
    const float w = pieces.width, h = pieces.height, d = pieces.depth;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < across; ++c) {
            if (std::find(pieces.openings.begin(), pieces.openings.end(), std::pair{c, r}) != pieces.openings.end())
                continue;
            const float x = (static_cast<float>(c) - static_cast<float>(across - 1) * 0.5f) * w;
            const std::uint8_t shade = static_cast<std::uint8_t>(ContentHash(0xB41Cu, c, r) % 24);
            ModelBuilder::BodyParams params =
                world::Params(pieces.mass, Colour(160 + shade, 70 + shade / 2, 44), {x, h * 0.5f + h * r, 0});
            if (!pieces.texture.empty()) {
                // The texture carries the bricks' colour; each piece is a shade apart.
                params.colour = Colour(231 + shade, 231 + shade, 231 + shade);
                params.texture = pieces.texture;
            }
            m.AddBoxBody("brick_" + std::to_string(c) + "_" + std::to_string(r), {w, h, d}, params);
        }
    m.AddAttachmentPoint("bottom", {0, 0, 0});
    m.AddAttachmentPoint("top", {0, h * rows, 0});
}

void SupportPost(ModelBuilder& m)
{
    ModelBuilder::BodyParams params = world::Params(60.0f, world::Colour(230, 225, 215));
    params.texture = "timber.bmp";
    QM_HavokRigidBody& post = m.AddBoxBody("support_post", {0.3f, 3.0f, 0.3f}, params, {0, 1.5f, 0});
    m.AddBoxPrimitive(post, "support_beam", {0.5f, 3.0f, 0.5f}, {0, 1.5f, 0}, true);
    m.AddAttachmentPoint("bottom", {0, 0, 0});
    m.AddAttachmentPoint("top", {0, 3.0f, 0});
}

} // namespace content

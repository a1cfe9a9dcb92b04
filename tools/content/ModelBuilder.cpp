/*
 * Builds a model file in memory and saves it. The builder owns a QM_File whose object list
 * receives meshes, constraint solvers, springs, dashpots, attachment points and lights. The file's
 * material list is created on first use. One rigid-body collection named "Bodies" is appended the
 * first time a body, disabled pair or solver needs it. Mesh helpers take faces counter-clockwise
 * from outside and store them with the second and third corners swapped. Bodies, constraints and
 * links refer to one another by name. Save and Bytes serialise the file; Take indexes it and hands
 * it over, after which the builder holds no file.
 */
#include "tools/content/ModelBuilder.h"

#include <algorithm>
#include <cmath>

#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Texture.h"
#include "model/QM_TextureList.h"

namespace content {

namespace {

// Copies a Vec3's three components into a fixed float[3] field of a record.
void Copy3(float out[3], const Vec3& v)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// The reference is taken before the move empties record. The object itself stays where it was
// allocated, so the reference lasts as long as the list keeps it.
template <class T> T& Append(QM_ObjectList& list, std::unique_ptr<T> record)
{
    T& ref = *record;
    list.Append(std::move(record));
    return ref;
}

// Setup shared by every constraint: name, an unrotated node transform at the origin, and body
// names. An empty body2 leaves that field unset rather than storing an empty name.
template <class T>
T& AddConstraint(QM_HavokConstraintSolver& solver, const std::string& name, const std::string& body1,
                 const std::string& body2)
{
    auto c = std::make_unique<T>();
    c->name = name;
    c->nodeTM = MakeNodeTM(name, {0, 0, 0});
    c->body1 = body1;
    if (!body2.empty())
        c->body2 = body2;
    return Append(solver.constraints, std::move(c));
}

// The same setup for links (springs, dashpots), which go into the object list rather than a
// solver. The caller fills the rest before appending.
template <class T>
std::unique_ptr<T> MakeLink(const std::string& name, const std::string& body1, const std::string& body2)
{
    auto link = std::make_unique<T>();
    link->name = name;
    link->nodeTM = MakeNodeTM(name, {0, 0, 0});
    link->body1 = body1;
    if (!body2.empty())
        link->body2 = body2;
    return link;
}

} // namespace

QM_NodeTM MakeNodeTM(const std::string& name, const Vec3& position, float angleAboutZ)
{
    QM_NodeTM tm;
    tm.name = name;
    // Rows are the images of the axes (points are row vectors).
    const float c = std::cos(angleAboutZ), s = std::sin(angleAboutZ);
    // At angle π/2, c = 0 and s = 1, so the x axis maps to (0, 1, 0) and the y axis to (-1, 0, 0).
    // At angle 0 the rows form the identity.
    const float rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            tm.rows[r][k] = rows[r][k];
    // The fourth row holds the translation.
    Copy3(tm.rows[3], position);
    return tm;
}

// The path goes to QM_File here, but Save and Bytes are what write. Installing the object list up
// front lets Objects() dereference it without a check.
ModelBuilder::ModelBuilder(const std::string& path) : file_(std::make_unique<QM_File>(path.c_str()))
{
    file_->SetObjectList(std::make_unique<QM_ObjectList>());
}

ModelBuilder::~ModelBuilder() = default;

// Valid only while the builder still holds its file, that is, before Take.
QM_ObjectList& ModelBuilder::Objects()
{
    return *file_->GetObjectList();
}

// Created once and appended to the object list; collection_ then points at the object owned by
// that list.
QM_HavokRBCollection& ModelBuilder::Collection()
{
    if (!collection_) {
        auto collection = std::make_unique<QM_HavokRBCollection>();
        collection->name = "Bodies";
        collection_ = &Append(Objects(), std::move(collection));
    }
    return *collection_;
}

// Searches only the collection's top-level bodies, not children made by AddChild. The first name
// match wins, and the result is null before any collection exists.
QM_HavokRigidBody* ModelBuilder::FindBody(const std::string& name)
{
    if (!collection_)
        return nullptr;
    for (int i = 0; i < collection_->bodies.GetCount(); ++i)
        if (QM_HavokRigidBody* body = collection_->bodies.GetBody(i); body && body->GetName() == name)
            return body;
    return nullptr;
}

// A linear scan of the object list; with duplicate names, the first mesh added wins.
QM_GeoObject* ModelBuilder::FindGeo(const std::string& name)
{
    for (const auto& member : Objects().Members())
        if (auto* geo = dynamic_cast<QM_GeoObject*>(member.get()); geo && geo->GetName() == name)
            return geo;
    return nullptr;
}

// Faces are stored exactly as given, each with 0 in its fourth field. Vertices are local to the
// node, which position places.
QM_GeoObject& ModelBuilder::AddMesh(const std::string& name, const std::vector<Vec3>& vertices,
                                    const std::vector<std::array<std::int32_t, 3>>& faces, const Vec3& position)
{
    auto geo = std::make_unique<QM_GeoObject>();
    geo->name = name;
    geo->nodeTM = MakeNodeTM(name, position);
    for (const Vec3& v : vertices)
        geo->mesh.vertices.push_back({v[0], v[1], v[2]});
    for (const auto& f : faces)
        geo->mesh.faces.push_back({f[0], f[1], f[2], 0});
    return Append(Objects(), std::move(geo));
}

// Swaps each face's second and third corners, so (0, 2, 1) is stored as (0, 1, 2). Read back in A,
// C, B order, the faces give the caller's outward winding again.
QM_GeoObject& ModelBuilder::AddSolidMesh(const std::string& name, const std::vector<Vec3>& vertices,
                                         const std::vector<std::array<std::int32_t, 3>>& faces, const Vec3& position)
{
    std::vector<std::array<std::int32_t, 3>> stored;
    stored.reserve(faces.size());
    for (const auto& f : faces)
        stored.push_back({f[0], f[2], f[1]});
    return AddMesh(name, vertices, stored, position);
}

// Undoes AddSolidMesh's swap, giving a stored face's corners in the caller's outward order.
std::array<std::int32_t, 3> ModelBuilder::OutwardCorners(const QM_Face& face)
{
    return {face.a, face.c, face.b};
}

// A box centred on its node. size holds full extents, so size (0.5, 0.25, 0.25) puts corners at
// ±0.25, ±0.125, ±0.125.
QM_GeoObject& ModelBuilder::AddBox(const std::string& name, const Vec3& size, const Vec3& position, const char* parent)
{
    const float x = size[0] * 0.5f, y = size[1] * 0.5f, z = size[2] * 0.5f;
    const std::vector<Vec3> corners = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                                       {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    // Turned outwards.
    const std::vector<std::array<std::int32_t, 3>> faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                            {0, 1, 5}, {0, 5, 4}, {3, 7, 6}, {3, 6, 2},
                                                            {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    // The parent name is set only when one is given; otherwise the field keeps its default.
    QM_GeoObject& geo = AddSolidMesh(name, corners, faces, position);
    if (parent)
        geo.parent = parent;
    return geo;
}

// A closed cylinder along axis 0, 1 or 2 (x, y or z), with fewer than three sides raised to three.
// For axis 1, a is 2 (z) and b is 0 (x).
QM_GeoObject& ModelBuilder::AddCylinder(const std::string& name, float radius, float length, int axis,
                                        const Vec3& position, int sides, const char* parent)
{
    sides = std::max(sides, 3);
    // Ring points in the plane of the two other axes, in the order that keeps the faces turned
    // outwards whatever the axis.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const float half = length * 0.5f;
    std::vector<Vec3> vertices;
    // Vertices 0 to sides-1 form the ring at -half; sides to 2·sides-1 form the ring at +half.
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k < sides; ++k) {
            const double angle = 2.0 * M_PI * k / sides;
            Vec3 v{};
            v[std::size_t(axis)] = end == 0 ? -half : half;
            v[std::size_t(a)] = radius * static_cast<float>(std::cos(angle));
            v[std::size_t(b)] = radius * static_cast<float>(std::sin(angle));
            vertices.push_back(v);
        }
    std::vector<std::array<std::int32_t, 3>> faces;
    for (int k = 0; k < sides; ++k) {
        const int next = (k + 1) % sides;
        // Each side quad between ring points k and next becomes two triangles.
        faces.push_back({k, next, sides + next});
        faces.push_back({k, sides + next, sides + k});
    }
    // The two caps as fans.
    for (int k = 1; k + 1 < sides; ++k) {
        faces.push_back({0, k + 1, k});
        faces.push_back({sides, sides + k, sides + k + 1});
    }
    QM_GeoObject& geo = AddSolidMesh(name, vertices, faces, position);
    if (parent)
        geo.parent = parent;
    return geo;
}

QM_GeoObject& ModelBuilder::AddWedge(const std::string& name, const Vec3& size, float frontHeight, const Vec3& position,
                                     const char* parent)
{
    const float x = size[0] * 0.5f, y = size[1] * 0.5f, z = size[2] * 0.5f;
    // The +x end's corners reach only to z = front, a fraction frontHeight of the depth. With
    // depth 1 and frontHeight 0.5, front is 0.
    const float front = -z + size[2] * std::clamp(frontHeight, 0.0f, 1.0f);
    std::vector<Vec3> vertices;
    std::vector<std::array<std::int32_t, 3>> faces;
    // This branch is taken when front sits at -z, for example with frontHeight 0. The +x end then
    // has no depth, so the eight box corners collapse to six.
    if (front <= -z) {
        // A triangular prism: the top edge at the back, the front a sharp edge on the floor.
        vertices = {{-x, -y, -z}, {x, -y, -z}, {-x, -y, z}, {-x, y, -z}, {x, y, -z}, {-x, y, z}};
        faces = {{0, 3, 4}, {0, 4, 1}, {0, 1, 2}, {3, 5, 4}, {0, 2, 5}, {0, 5, 3}, {1, 4, 5}, {1, 5, 2}};
    } else {
        vertices = {{-x, -y, -z}, {x, -y, -z},    {x, y, -z},    {-x, y, -z},
                    {-x, -y, z},  {x, -y, front}, {x, y, front}, {-x, y, z}};
        faces = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                 {3, 7, 6}, {3, 6, 2}, {0, 4, 7}, {0, 7, 3}, {1, 2, 6}, {1, 6, 5}};
    }
    QM_GeoObject& geo = AddSolidMesh(name, vertices, faces, position);
    if (parent)
        geo.parent = parent;
    return geo;
}

// Always appends a new material, with no reuse. Both refNo and the returned reference are its
// index, the list's count before the append. The single texture is a diffuse bitmap (mapKind 1)
// with tiling 1.
std::int32_t ModelBuilder::AppendBitmapMaterial(const std::string& name, const std::string& bitmap,
                                                std::uint32_t ambient, std::uint32_t diffuse)
{
    if (!file_->GetMaterialList())
        file_->SetMaterialList(std::make_unique<QM_MaterialList>());
    QM_MaterialList& list = *file_->GetMaterialList();
    auto material = std::make_unique<QM_Material>();
    material->name = name;
    material->materialClass = "Standard";
    material->ambient = ambient;
    material->diffuse = diffuse;
    material->refNo = list.GetCount();
    auto map = std::make_unique<QM_Texture>();
    map->name = "diffuse";
    map->mapClass = "Bitmap";
    map->bitmap = bitmap;
    map->amount = 1.0f;
    map->mapKind = 1; // diffuse
    map->uTiling = map->vTiling = 1.0f;
    material->maps->Append(std::move(map));
    const std::int32_t ref = list.GetCount();
    list.Append(std::move(material));
    return ref;
}

// Uses the same colour for ambient and diffuse.
std::int32_t ModelBuilder::AddTexturedMaterial(const std::string& bitmap, std::uint32_t diffuse)
{
    return AddTexturedMaterial(bitmap, diffuse, diffuse);
}

// Returns the first existing material whose first texture has this bitmap and whose colours match.
// Otherwise it appends one named after the bitmap. Repeated calls therefore share a material.
std::int32_t ModelBuilder::AddTexturedMaterial(const std::string& bitmap, std::uint32_t diffuse, std::uint32_t ambient)
{
    if (!file_->GetMaterialList())
        file_->SetMaterialList(std::make_unique<QM_MaterialList>());
    QM_MaterialList& list = *file_->GetMaterialList();
    for (int i = 0; i < list.GetCount(); ++i) {
        const QM_Material* m = list.GetMaterial(i);
        const QM_Texture* map = m ? m->GetTexture(0) : nullptr;
        if (map && map->bitmap.value_or("") == bitmap && m->diffuse == diffuse && m->ambient == ambient)
            return i;
    }
    return AppendBitmapMaterial(bitmap, bitmap, ambient, diffuse);
}

// Projects each face onto the plane of its dominant normal axis. Each face gets three texture
// vertices of its own, so there are three per face. A face lying in a y plane maps to (x·scale,
// z·scale).
void ModelBuilder::SetMaterial(QM_GeoObject& geo, std::int32_t material, float scale)
{
    QM_Mesh& mesh = geo.mesh;
    mesh.materialRef = material;
    mesh.tverts.clear();
    mesh.tfaces.clear();
    for (const QM_Face& f : mesh.faces) {
        const QM_Point3& p0 = mesh.vertices[std::size_t(f.a)];
        const QM_Point3& p1 = mesh.vertices[std::size_t(f.b)];
        const QM_Point3& p2 = mesh.vertices[std::size_t(f.c)];
        const float e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const float e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        // The absolute cross product is used because only the largest component's axis matters,
        // not which way the face points.
        const float n[3] = {std::fabs(e1[1] * e2[2] - e1[2] * e2[1]), std::fabs(e1[2] * e2[0] - e1[0] * e2[2]),
                            std::fabs(e1[0] * e2[1] - e1[1] * e2[0])};
        // Ties go to the lower axis: x before y, y before z.
        const int major = n[0] >= n[1] && n[0] >= n[2] ? 0 : n[1] >= n[2] ? 1 : 2;
        const int u = major == 0 ? 1 : 0, v = major == 2 ? 1 : 2;
        const std::int32_t first = static_cast<std::int32_t>(mesh.tverts.size());
        for (const QM_Point3* p : {&p0, &p1, &p2}) {
            const float c[3] = {p->x, p->y, p->z};
            mesh.tverts.push_back({c[u] * scale, c[v] * scale, 0.0f});
        }
        mesh.tfaces.push_back({first, first + 1, first + 2});
    }
}

// Appends a new material named after the mesh, with ambient 0 and white diffuse. It does not reuse
// one.
void ModelBuilder::SetTexture(QM_GeoObject& geo, const std::string& bitmap)
{
    geo.mesh.materialRef = AppendBitmapMaterial(geo.GetName(), bitmap, 0, 0xFFFFFFFF);
    // One texture vertex per vertex, so the map has coordinates to draw with.
    geo.mesh.tverts.clear();
    geo.mesh.tfaces.clear();
    for (const QM_Point3& v : geo.mesh.vertices)
        geo.mesh.tverts.push_back({v.x, v.y, 0});
    for (const QM_Face& f : geo.mesh.faces)
        geo.mesh.tfaces.push_back({f.a, f.b, f.c});
}

// A box with four vertices and two triangles per side: 24 vertices and 12 faces. This gives each
// side its own normals rather than shared corners. centre shifts the box within its node, and
// position places the node.
QM_GeoObject& ModelBuilder::AddFacetedBox(const std::string& name, const Vec3& size, const Vec3& position,
                                          const Vec3& centre)
{
    std::vector<Vec3> vertices;
    std::vector<std::array<std::int32_t, 3>> faces;
    std::vector<QM_FaceNormals> normals;
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {1.0f, -1.0f}) {
            // u, v and the axis are cyclic, so corners in (u, v) order run counter-clockwise seen
            // from +axis; the face on the negative side takes them the other way round.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            const auto first = static_cast<std::int32_t>(vertices.size());
            for (int k = 0; k < 4; ++k) {
                // On the negative side the corners run 3, 2, 1, 0, which reverses the winding so
                // that face also turns outwards.
                const int c = sign > 0 ? k : 3 - k;
                Vec3 p{};
                // With axis 0, sign +1, size x 0.5 and centre 0, the face lies at x = 0.25.
                p[std::size_t(axis)] = centre[std::size_t(axis)] + sign * size[std::size_t(axis)] * 0.5f;
                p[std::size_t(u)] = centre[std::size_t(u)] + corners[c][0] * size[std::size_t(u)] * 0.5f;
                p[std::size_t(v)] = centre[std::size_t(v)] + corners[c][1] * size[std::size_t(v)] * 0.5f;
                vertices.push_back(p);
            }
            faces.push_back({first, first + 1, first + 2});
            faces.push_back({first, first + 2, first + 3});
            QM_Point3 n{0, 0, 0};
            (axis == 0 ? n.x : axis == 1 ? n.y : n.z) = sign;
            normals.push_back({n, n, n, n});
            normals.push_back({n, n, n, n});
        }
    // AddSolidMesh keeps the face order, so the i-th normal set still belongs to the i-th face.
    QM_GeoObject& geo = AddSolidMesh(name, vertices, faces, position);
    geo.mesh.normals.assign(normals.begin(), normals.end());
    return geo;
}

// A horizontal quad at y = 0 in its node, facing +y. Both triangles' normal entries are set
// straight up.
QM_GeoObject& ModelBuilder::AddQuad(const std::string& name, float sizeX, float sizeZ, const Vec3& position)
{
    const float x = sizeX * 0.5f, z = sizeZ * 0.5f;
    // Turned up.
    QM_GeoObject& geo =
        AddSolidMesh(name, {{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}}, {{0, 1, 2}, {0, 2, 3}}, position);
    const QM_Point3 up{0, 1, 0};
    geo.mesh.normals.assign(2, {up, up, up, up});
    return geo;
}

void ModelBuilder::SetFlatNormals(QM_GeoObject& geo)
{
    QM_Mesh& mesh = geo.mesh;
    mesh.normals.clear();
    for (const QM_Face& f : mesh.faces) {
        // The compiled order A, C, B: the side the renderer shows.
        const QM_Point3& p0 = mesh.vertices[std::size_t(f.a)];
        const QM_Point3& p1 = mesh.vertices[std::size_t(f.c)];
        const QM_Point3& p2 = mesh.vertices[std::size_t(f.b)];
        const double e1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const double e2[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
        // For AddQuad's triangle (-x,0,-z), (-x,0,z), (x,0,z), stored as a=0, b=2, c=1: e1 = (0,
        // 0, 2z), e2 = (2x, 0, 2z), and n = (0, 4xz, 0). That points up, matching AddQuad's own
        // normals.
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& c : n)
            c = length > 0.0 ? c / length : 0.0;
        const QM_Point3 normal{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
        mesh.normals.push_back({normal, normal, normal, normal});
    }
}

std::int32_t ModelBuilder::SetOwnMaterial(QM_GeoObject& geo, std::uint32_t diffuse, const std::string& bitmap,
                                          float scale)
{
    // With a bitmap, a new textured material is named after the mesh and the mesh gets planar
    // coordinates through SetMaterial. Without one, a plain colour material is made and the
    // texture coordinates are left untouched. Each call appends a new material.
    if (!bitmap.empty()) {
        const std::int32_t ref = AppendBitmapMaterial(geo.GetName(), bitmap, diffuse, diffuse);
        SetMaterial(geo, ref, scale);
        return ref;
    }
    if (!file_->GetMaterialList())
        file_->SetMaterialList(std::make_unique<QM_MaterialList>());
    QM_MaterialList& list = *file_->GetMaterialList();
    auto material = std::make_unique<QM_Material>();
    material->name = geo.GetName();
    material->materialClass = "Standard";
    material->ambient = diffuse;
    material->diffuse = diffuse;
    material->refNo = list.GetCount();
    const std::int32_t ref = list.GetCount();
    list.Append(std::move(material));
    geo.mesh.materialRef = ref;
    return ref;
}

// Bodies start with elasticity 0.2 and friction 0.5. They go into the collection, which is created
// if there is none yet.
QM_HavokRigidBody& ModelBuilder::AddBody(const std::string& name, float mass, const Vec3& position)
{
    auto body = std::make_unique<QM_HavokRigidBody>();
    body->name = name;
    body->mass = mass;
    body->elasticity = 0.2f;
    body->friction = 0.5f;
    body->simulationGeometry = 2;
    body->nodeTM = MakeNodeTM(name, position);
    return Append(Collection().bodies, std::move(body));
}

// A child takes its parent's mass. childCount is kept equal to the list's count after every
// append.
QM_HavokRigidBody& ModelBuilder::AddChild(QM_HavokRigidBody& parent, const std::string& name)
{
    auto body = std::make_unique<QM_HavokRigidBody>();
    body->name = name;
    body->mass = parent.mass;
    body->simulationGeometry = 2;
    body->nodeTM = MakeNodeTM(name, {0, 0, 0});
    QM_HavokRigidBody& child = Append(parent.children, std::move(body));
    parent.childCount = parent.children.GetCount();
    return child;
}

// A child body with collisions disabled, given mass 1 under a body with mass and mass 0 under a
// massless one.
QM_HavokRigidBody& ModelBuilder::AddPhantom(QM_HavokRigidBody& parent, const std::string& name, bool hidden)
{
    QM_HavokRigidBody& child = AddChild(parent, name);
    child.disableCollisions = 1;
    child.mass = parent.mass > 0.0f ? 1.0f : 0.0f;
    if (hidden) {
        // A display proxy of no name shows nothing; the primitive keeps its own geometry.
        child.useDisplayProxy = 1;
        child.displayProxyName.reset();
    }
    return child;
}

// The mesh is named like the body and gets its material first. SetUpPrimitive later finds that
// material by the body's name to colour the body's primitives.
QM_HavokRigidBody& ModelBuilder::AddBoxBody(const std::string& name, const Vec3& size, const BodyParams& params,
                                            const Vec3& centre)
{
    QM_GeoObject& geo = AddFacetedBox(name, size, params.position, centre);
    SetOwnMaterial(geo, params.colour, params.texture);
    return SetUpBody(name, params);
}

// Normals are worked out from the stored winding, so they face the side the caller's
// counter-clockwise order shows.
QM_HavokRigidBody& ModelBuilder::AddConvexBody(const std::string& name, const std::vector<Vec3>& vertices,
                                               const std::vector<std::array<std::int32_t, 3>>& faces,
                                               const BodyParams& params)
{
    QM_GeoObject& geo = AddSolidMesh(name, vertices, faces, params.position);
    SetFlatNormals(geo);
    SetOwnMaterial(geo, params.colour, params.texture);
    return SetUpBody(name, params);
}

// Overwrites AddBody's default elasticity and friction with the params. pinned sets unyielding to
// 1.
QM_HavokRigidBody& ModelBuilder::SetUpBody(const std::string& name, const BodyParams& params)
{
    QM_HavokRigidBody& body = AddBody(name, params.mass, params.position);
    body.elasticity = params.elasticity;
    body.friction = params.friction;
    body.unyielding = params.pinned ? 1 : 0;
    return body;
}

QM_HavokRigidBody& ModelBuilder::AddBoxPrimitive(QM_HavokRigidBody& body, const std::string& name, const Vec3& size,
                                                 const Vec3& localPosition, bool phantom)
{
    QM_GeoObject& geo = AddFacetedBox(name, size, localPosition);
    return SetUpPrimitive(body, geo, phantom);
}

QM_HavokRigidBody& ModelBuilder::AddConvexPrimitive(QM_HavokRigidBody& body, const std::string& name,
                                                    const std::vector<Vec3>& vertices,
                                                    const std::vector<std::array<std::int32_t, 3>>& faces,
                                                    const Vec3& localPosition, bool phantom)
{
    QM_GeoObject& geo = AddSolidMesh(name, vertices, faces, localPosition);
    SetFlatNormals(geo);
    return SetUpPrimitive(body, geo, phantom);
}

// A phantom gets no material, only a collision-free child. Otherwise the colour comes from a
// material named like the body; the loop does not stop, so the last match wins, with 0xFF6888A0
// when none matches. The primitive then gets a new material and a child body, both named after its
// mesh.
QM_HavokRigidBody& ModelBuilder::SetUpPrimitive(QM_HavokRigidBody& body, QM_GeoObject& geo, bool phantom)
{
    if (phantom)
        return AddPhantom(body, geo.GetName());
    // Drawn in its body's colour, with a material named like it.
    std::uint32_t colour = 0xFF6888A0;
    if (const QM_MaterialList* list = file_->GetMaterialList())
        for (int i = 0; i < list->GetCount(); ++i)
            if (const QM_Material* m = list->GetMaterial(i); m && m->name.value_or("") == body.GetName())
                colour = m->diffuse;
    SetOwnMaterial(geo, colour);
    return AddChild(body, geo.GetName());
}

// A massless body with geometryType 1. Its node transform is rebuilt with the rotation about Z,
// replacing AddBody's unrotated one.
QM_HavokRigidBody& ModelBuilder::AddPlane(const std::string& name, const Vec3& position, float angleAboutZ)
{
    QM_HavokRigidBody& body = AddBody(name, 0.0f, position);
    body.geometryType = 1;
    body.nodeTM = MakeNodeTM(name, position, angleAboutZ);
    return body;
}

void ModelBuilder::AddDisabledPair(const std::string& body1, const std::string& body2)
{
    auto pair = std::make_unique<QM_HavokCollisionPair>();
    pair->body1 = body1;
    pair->body2 = body2;
    // Calling Collection() here guarantees collection_ is set before the next line dereferences
    // it. The stored count then follows the list.
    Collection().disabledPairs.Append(std::move(pair));
    collection_->disabledPairCount = collection_->disabledPairs.GetCount();
}

QM_HavokConstraintSolver& ModelBuilder::AddSolver(const std::string& name, float threshold)
{
    auto solver = std::make_unique<QM_HavokConstraintSolver>();
    solver->name = name;
    solver->threshold = threshold;
    // Naming the collection creates it if needed, so it always comes before the solver in the
    // object list.
    solver->rbCollectionName = Collection().GetName();
    return Append(Objects(), std::move(solver));
}

QM_HavokHingeConstraint& ModelBuilder::AddHinge(QM_HavokConstraintSolver& solver, const std::string& name,
                                                const std::string& body1, const std::string& body2, const Vec3& point,
                                                const Vec3& axis)
{
    auto& c = AddConstraint<QM_HavokHingeConstraint>(solver, name, body1, body2);
    Copy3(c.point, point);
    Copy3(c.spinAxis, axis);
    return c;
}

QM_HavokWheelConstraint& ModelBuilder::AddWheel(QM_HavokConstraintSolver& solver, const std::string& name,
                                                const std::string& body1, const std::string& body2, const Vec3& point,
                                                const Vec3& spinAxis, const Vec3& suspensionAxis)
{
    auto& c = AddConstraint<QM_HavokWheelConstraint>(solver, name, body1, body2);
    Copy3(c.point, point);
    Copy3(c.spinAxis, spinAxis);
    Copy3(c.suspensionAxis, suspensionAxis);
    // Wheels get fixed suspension limits of ±0.1.
    c.suspensionLimits[0] = -0.1f;
    c.suspensionLimits[1] = 0.1f;
    return c;
}

QM_HavokPtToPt& ModelBuilder::AddPointToPoint(QM_HavokConstraintSolver& solver, const std::string& name,
                                              const std::string& body1, const std::string& body2, const Vec3& point1,
                                              const Vec3& point2)
{
    auto& c = AddConstraint<QM_HavokPtToPt>(solver, name, body1, body2);
    Copy3(c.point1, point1);
    Copy3(c.point2, point2);
    return c;
}

QM_HavokLimitedPtToPt& ModelBuilder::AddLimitedPoint(QM_HavokConstraintSolver& solver, const std::string& name,
                                                     const std::string& body1, const std::string& body2,
                                                     const Vec3& end1, const Vec3& end2)
{
    auto& c = AddConstraint<QM_HavokLimitedPtToPt>(solver, name, body1, body2);
    // Both end transforms get identity rotations; their fourth rows take the end points.
    for (int r = 0; r < 3; ++r)
        c.endTransform1[r][r] = c.endTransform2[r][r] = 1.0f;
    Copy3(c.endTransform1[3], end1);
    Copy3(c.endTransform2[3], end2);
    return c;
}

QM_HavokRagdoll& ModelBuilder::AddRagdoll(QM_HavokConstraintSolver& solver, const std::string& name,
                                          const std::string& body1, const std::string& body2, const Vec3& point,
                                          const Vec3& twistAxis, const Vec3& planeAxis)
{
    auto& c = AddConstraint<QM_HavokRagdoll>(solver, name, body1, body2);
    Copy3(c.point, point);
    Copy3(c.twistAxis, twistAxis);
    Copy3(c.planeAxis, planeAxis);
    // Fixed limits: twist ±0.5, cone upper 0.7, plane ±0.3. The cone's lower limit keeps its
    // default.
    c.twistLimits[0] = -0.5f;
    c.twistLimits[1] = 0.5f;
    c.coneLimits[1] = 0.7f;
    c.planeLimits[0] = -0.3f;
    c.planeLimits[1] = 0.3f;
    return c;
}

QM_HavokPrismaticConstraint& ModelBuilder::AddPrismatic(QM_HavokConstraintSolver& solver, const std::string& name,
                                                        const std::string& body1, const std::string& body2,
                                                        const Vec3& axis, float limit1, float limit2)
{
    auto& c = AddConstraint<QM_HavokPrismaticConstraint>(solver, name, body1, body2);
    // Unlike the other constraints, a prismatic one also records its solver's name.
    c.constraintSolverName = solver.GetName();
    Copy3(c.slideVector, axis);
    c.slideLimits[0] = limit1;
    c.slideLimits[1] = limit2;
    return c;
}

QM_HavokSpring& ModelBuilder::AddSpring(const std::string& name, const std::string& body1, const std::string& body2,
                                        const Vec3& point1, const Vec3& point2, float restLength, float strength,
                                        float damping, std::uint8_t type)
{
    auto spring = MakeLink<QM_HavokSpring>(name, body1, body2);
    Copy3(spring->point1, point1);
    Copy3(spring->point2, point2);
    spring->restLength = restLength;
    // The strength argument is stored in the spring's restitution field.
    spring->restitution = strength;
    spring->damping = damping;
    spring->springType = type;
    return Append(Objects(), std::move(spring));
}

QM_HavokLinearDashpot& ModelBuilder::AddLinearDashpot(const std::string& name, const std::string& body1,
                                                      const std::string& body2, const Vec3& point1, const Vec3& point2,
                                                      float strength, float damping)
{
    auto dashpot = MakeLink<QM_HavokLinearDashpot>(name, body1, body2);
    // The first of the four stored values is not a coordinate.
    for (int i = 0; i < 3; ++i) {
        // Coordinates go into slots 1 to 3 of each four-value point.
        dashpot->point1[i + 1] = point1[std::size_t(i)];
        dashpot->point2[i + 1] = point2[std::size_t(i)];
    }
    dashpot->strength = strength;
    dashpot->damping = damping;
    return Append(Objects(), std::move(dashpot));
}

QM_HavokAngularDashpot& ModelBuilder::AddAngularDashpot(const std::string& name, const std::string& body1,
                                                        const std::string& body2, const std::array<float, 4>& rotation,
                                                        float strength, float damping)
{
    auto dashpot = MakeLink<QM_HavokAngularDashpot>(name, body1, body2);
    // The four rotation values are copied in the order given.
    for (int i = 0; i < 4; ++i)
        dashpot->quaternion[i] = rotation[std::size_t(i)];
    dashpot->strength = strength;
    dashpot->damping = damping;
    return Append(Objects(), std::move(dashpot));
}

QM_AttachmentPt& ModelBuilder::AddAttachmentPoint(const std::string& name, const Vec3& position, const char* userData)
{
    auto point = std::make_unique<QM_AttachmentPt>();
    point->name = name;
    point->nodeTM = MakeNodeTM(name, position);
    // User data is stored only when given; otherwise the field stays unset.
    if (userData)
        point->userData = userData;
    return Append(Objects(), std::move(point));
}

QM_Light& ModelBuilder::AddLight(const std::string& name, const Vec3& position, std::uint32_t color)
{
    auto light = std::make_unique<QM_Light>();
    light->name = name;
    light->nodeTM = MakeNodeTM(name, position);
    // Lights are type 0 with intensity 1 and an attenuation end of 20.
    light->lightType = 0;
    light->color = color;
    light->intensity = 1.0f;
    light->attenuationEnd = 20.0f;
    return Append(Objects(), std::move(light));
}

bool ModelBuilder::Save(const std::string& path)
{
    // Writes to the path given here; the constructor's path plays no part.
    return file_->Save(path.c_str());
}

std::vector<std::uint8_t> ModelBuilder::Bytes()
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeBinary);
    // A failed save returns an empty vector.
    if (!file_->Save(&s))
        return {};
    return s.Buffer();
}

std::unique_ptr<QM_File> ModelBuilder::Take()
{
    // The index is built before handing the file over. collection_ is cleared because it points
    // into the file. After this the builder holds no file, so only its destruction is left to it.
    file_->BuildIndex();
    collection_ = nullptr;
    return std::move(file_);
}

} // namespace content

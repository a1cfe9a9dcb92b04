/*
 * Builds whole model files in memory and moves them to and from bytes. Small local helpers give
 * records a name and a node transform made from a seed, and the ModelFixtures builders fill in the
 * rest. MakeGoldenModel and MakeGridModel hand a scene, a material list and an object list to the
 * file, then index it last. ReadModelBytes and SaveToBytes run a binary stream through the file's
 * own Read and Save, one for each direction.
 */
#include "tests/support/model/ModelFileFixtures.h"

#include <cmath>

#include "tests/support/model/ModelFixtures.h"

namespace bftest {

namespace {

// point1 counts up from seed and point2 is its negation, so seed 2 gives point1 {2, 3, 4} and
// point2 {-2, -3, -4}. The other values are the same for every spring, so only name, seed and type
// tell springs apart.
std::unique_ptr<QM_HavokSpring> MakeSpring(const char* name, std::uint8_t type, float seed)
{
    auto s = MakeLink<QM_HavokSpring>(name, seed);
    for (int i = 0; i < 3; ++i) {
        s->point1[i] = seed + float(i);
        s->point2[i] = -seed - float(i);
    }
    s->restitution = 0.5f;
    s->restLength = 1.25f;
    s->damping = 0.125f;
    s->springType = type;
    return s;
}

// The shared start for records that need only a name and a node transform; different seeds give
// different matrices.
template <typename T> std::unique_ptr<T> MakeNamed(const char* name, float seed)
{
    auto r = std::make_unique<T>();
    r->name = name;
    r->nodeTM = MakeNodeTM(name, seed);
    return r;
}

} // namespace

std::unique_ptr<QM_AttachmentPt> MakeAttachmentPoint(const char* name, const char* userData)
{
    auto a = MakeNamed<QM_AttachmentPt>(name, 8);
    // With null user data the field keeps its default, which is how HookPoint below is made
    // without any.
    if (userData)
        a->userData = userData;
    return a;
}

std::unique_ptr<QM_File> MakeGoldenModel()
{
    auto file = std::make_unique<QM_File>("Resources/Golden/Golden.qmf");
    file->SetScene(std::make_unique<QM_Scene>(MakeScene()));

    // body has depth 1 and so brings two sub-materials, body.a and body.b; glass has none.
    auto materials = std::make_unique<QM_MaterialList>();
    materials->Append(MakeMaterial("body", 1));
    materials->Append(MakeMaterial("glass", 0));
    file->SetMaterialList(std::move(materials));

    auto list = std::make_unique<QM_ObjectList>();
    list->Append(MakeGeoObject("chassis", nullptr));
    // boom names chassis as its parent, making one parent-child pair.
    list->Append(MakeGeoObject("boom", "chassis"));

    // The hull uses the one-triangle mesh, so it takes exactly one normals entry of four vectors,
    // all pointing up z.
    auto hull = MakeNamed<QM_CollisionMesh>("hull", 9);
    hull->mesh = MakeTriangleMesh();
    hull->mesh.normals = {{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}};
    list->Append(std::move(hull));
    AppendCollisionShapes(*list);

    auto sim = std::make_unique<QM_HavokSimulation>();
    sim->name = "world";
    sim->gravity[2] = -9.8f;
    sim->includeDrag = 1;
    sim->includeDeactivator = 1;
    sim->numCollisionPairs = 2;
    list->Append(std::move(sim));
    list->Append(MakeCollection());
    list->Append(MakeSolver());

    // The points run 0 to 3 and 0.5 to 3.5, so point2 is point1 shifted by 0.5 in every component.
    auto linear = MakeLink<QM_HavokLinearDashpot>("damper", 14);
    linear->strength = 5;
    linear->damping = 0.5f;
    linear->allowInterpenetrations = 1;
    for (int i = 0; i < 4; ++i) {
        linear->point1[i] = float(i);
        linear->point2[i] = float(i) + 0.5f;
    }
    list->Append(std::move(linear));
    // Springs of types 0, 1 and 2 get seeds 1, 2 and 3, so their points differ as well.
    list->Append(MakeSpring("compression", 0, 1));
    auto angular = MakeLink<QM_HavokAngularDashpot>("twister", 15);
    angular->strength = 2;
    angular->damping = 0.25f;
    for (int i = 0; i < 4; ++i)
        angular->quaternion[i] = 0.5f;
    list->Append(std::move(angular));
    list->Append(MakeSpring("extension", 1, 2));
    list->Append(MakeSpring("both", 2, 3));

    auto tag = MakeNamed<QM_DataTag>("spawn", 16);
    // User data lines end in CR LF, the same form as the attachment points below.
    tag->userData = "kind=start\r\n";
    list->Append(std::move(tag));

    list->Append(MakeAttachmentPoint("att-point1", "type=N W\r\nset=1 2 3\r\n"));
    list->Append(MakeAttachmentPoint("att-point2", "type=SP WF\r\nsize=7\r\n"));
    list->Append(MakeAttachmentPoint("att-point3", "size=9\r\n"));
    list->Append(MakeAttachmentPoint("HookPoint", nullptr));

    auto lamp = MakeLight(true);
    list->Append(std::move(lamp));
    // The second light starts as the targetless lamp and is then given its own name, transform,
    // type and colour, so the two lights do not share a name.
    auto sun = MakeLight(false);
    sun->name = "sun";
    sun->nodeTM = MakeNodeTM("sun", 17);
    sun->lightType = 2;
    sun->color = 0xFF;
    list->Append(std::move(sun));
    list->Append(MakeCamera(true));

    file->SetObjectList(std::move(list));
    // Indexing runs after the object list is in the file, when every record above has been
    // appended.
    file->BuildIndex();
    return file;
}

std::unique_ptr<QM_File> MakeGridModel(int objects, int cols, int rows)
{
    auto file = std::make_unique<QM_File>("grid.qmf");
    auto list = std::make_unique<QM_ObjectList>();
    // Each row holds cols + 1 vertices, so at(i, j) is the flat index of corner (i, j); with cols
    // 2, at(1, 1) is 1 * 3 + 1 = 4.
    const int across = cols + 1;
    auto at = [across](int i, int j) { return j * across + i; };
    for (int o = 0; o < objects; ++o) {
        auto geo = std::make_unique<QM_GeoObject>();
        geo->name = "grid" + std::to_string(o);
        geo->nodeTM = MakeNodeTM(geo->GetName(), 0);
        QM_Mesh& m = geo->mesh;
        std::vector<QM_Point3> vertexNormals;
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= cols; ++i) {
                const float x = float(i), y = float(j);
                // The phase of the height field shifts with the object number o, so the objects of
                // one model differ.
                const float z = 0.5f * std::sin(0.3f * x + float(o)) * std::cos(0.2f * y);
                m.vertices.push_back({x, y, z});
                // The surface's normal: (-dz/dx, -dz/dy, 1), normalised.
                const float dx = 0.15f * std::cos(0.3f * x + float(o)) * std::cos(0.2f * y);
                // dx and dy are the partial derivatives of z above: 0.5 * 0.3 = 0.15 for x, and
                // 0.5 * 0.2 with the sign from cos' = -sin for y.
                const float dy = -0.1f * std::sin(0.3f * x + float(o)) * std::sin(0.2f * y);
                const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
                vertexNormals.push_back({-dx / len, -dy / len, 1.0f / len});
                // u and v run from 0 to 1 across the grid; the channel uses them swapped, and the
                // colour vertex uses them as its first two parts.
                const float u = x / float(cols), v = y / float(rows);
                m.tverts.push_back({u, v, 0});
                m.channelTVerts.push_back({v, u, 0});
                m.cverts.push_back({u, v, 0.5f});
            }
        }
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < cols; ++i) {
                // Each quad splits along its diagonal from (i, j) to (i + 1, j + 1) into two
                // triangles. With cols 2 and rows 1 that is four faces over six vertices.
                const int quad[2][3] = {{at(i, j), at(i + 1, j), at(i + 1, j + 1)},
                                        {at(i, j), at(i + 1, j + 1), at(i, j + 1)}};
                for (const auto& t : quad) {
                    m.faces.push_back({t[0], t[1], t[2], 0});
                    // Texture, colour and channel faces reuse the geometry indices, because every
                    // per-vertex array was filled in the same grid order.
                    m.tfaces.push_back({t[0], t[1], t[2]});
                    m.cfaces.push_back({t[0], t[1], t[2]});
                    m.channelTFaces.push_back({t[0], t[1], t[2]});
                    m.normals.push_back({{0, 0, 1},
                                         vertexNormals[std::size_t(t[0])],
                                         vertexNormals[std::size_t(t[1])],
                                         vertexNormals[std::size_t(t[2])]});
                }
            }
        }
        // The single channel entry records the channel vertex and channel face counts as built
        // above.
        m.channels = {{0, 2, static_cast<std::int32_t>(m.channelTVerts.size()), 0,
                       static_cast<std::int32_t>(m.channelTFaces.size()), 0}};
        // Called only once cverts and cfaces are complete.
        m.DerivePackedColors();
        list->Append(std::move(geo));
    }
    file->SetObjectList(std::move(list));
    file->BuildIndex();
    return file;
}

void ReadModelBytes(std::span<const std::uint8_t> bytes, QM_File& file, std::size_t window)
{
    QM_Stream in;
    // Zero keeps the stream's own window.
    if (window != 0)
        in.SetWindowBytes(window);
    in.OpenMemory(bytes, QM_Stream::kModeBinary);
    in.ReadBinaryHeader();
    // No step is checked for failure; the mesh compile runs on whatever Read left in the file.
    file.Read(&in);
    file.CompileMeshes();
}

std::vector<std::uint8_t> SaveToBytes(QM_File& file)
{
    QM_Stream s;
    s.OpenMemoryWrite(QM_Stream::kModeBinary);
    // A failed Save gives an empty vector, so callers detect failure by its size.
    if (!file.Save(&s))
        return {};
    return s.Buffer();
}

} // namespace bftest

// The builder's shapes are closed solids with every face turned outwards (so collision hulls and
// back-face culling both work), and a textured material gives every face corner a coordinate.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Texture.h"
#include "tests/support/TempDir.h"
#include "tools/content/ModelBuilder.h"

namespace {

using content::ModelBuilder;

struct ShapeCase
{
    const char* name;
    std::function<QM_GeoObject&(ModelBuilder&)> add;
    double volume;
    int faces;
};

// Volume by the divergence theorem over the triangles as the renderer draws them (the compiled
// corners): positive only when every triangle is shown from outside, (p1 - p0) x (p2 - p0)
// pointing out of the solid.
double DrawnVolume(const QM_Mesh& mesh)
{
    double volume = 0.0;
    for (std::size_t i = 0; i + 2 < mesh.compiledIndices.size(); i += 3) {
        const QM_Point3& a = mesh.compiledVertices[mesh.compiledIndices[i]].position;
        const QM_Point3& b = mesh.compiledVertices[mesh.compiledIndices[i + 1]].position;
        const QM_Point3& c = mesh.compiledVertices[mesh.compiledIndices[i + 2]].position;
        volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
    }
    return volume;
}

double PolygonArea(int sides, double radius)
{
    return 0.5 * sides * radius * radius * std::sin(2.0 * M_PI / sides);
}

const ShapeCase kShapes[] = {
    {"Box",
     [](ModelBuilder& m) -> QM_GeoObject& {
         return m.AddBox("s", {1, 2, 3});
     },
     6.0, 12},
    {"CylinderAlongX", [](ModelBuilder& m) -> QM_GeoObject& { return m.AddCylinder("s", 0.5f, 2.0f, 0); },
     PolygonArea(12, 0.5) * 2.0, 12 * 4 - 4},
    {"CylinderAlongY", [](ModelBuilder& m) -> QM_GeoObject& { return m.AddCylinder("s", 0.4f, 0.3f, 1, {}, 16); },
     PolygonArea(16, 0.4) * 0.3, 16 * 4 - 4},
    {"TriangularCylinderAlongZ",
     [](ModelBuilder& m) -> QM_GeoObject& { return m.AddCylinder("s", 1.0f, 1.0f, 2, {}, 2); }, PolygonArea(3, 1.0),
     3 * 4 - 4},
    {"SharpWedge",
     [](ModelBuilder& m) -> QM_GeoObject& {
         return m.AddWedge("s", {2, 1, 1});
     },
     1.0, 8},
    {"BluntWedge",
     [](ModelBuilder& m) -> QM_GeoObject& {
         return m.AddWedge("s", {2, 1, 1}, 0.5f);
     },
     1.5, 12},
    {"WedgeClampedToABox",
     [](ModelBuilder& m) -> QM_GeoObject& {
         return m.AddWedge("s", {2, 1, 1}, 3.0f);
     },
     2.0, 12},
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(ShapeTest, IsAClosedSolidTurnedOutwards)
{
    ModelBuilder m;
    GetParam().add(m);
    // Compiled as a loaded file is, into the triangles the renderer draws.
    bftest::TempDir dir;
    const std::string path = dir.Str() + "/shape.qmf";
    ASSERT_TRUE(m.Save(path));
    QM_File file(path.c_str());
    ASSERT_TRUE(file.Load(path.c_str()));
    ASSERT_NE(file.GetGeomObject(0), nullptr);
    const QM_Mesh& mesh = file.GetGeomObject(0)->mesh;
    EXPECT_EQ(mesh.NumFaces(), GetParam().faces);
    ASSERT_EQ(mesh.compiledIndices.size(), std::size_t(mesh.NumFaces()) * 3);
    EXPECT_NEAR(DrawnVolume(mesh), GetParam().volume, 1e-4);
    // Closed: every edge is walked once each way by the two faces that share it.
    std::map<std::pair<int, int>, int> edges;
    for (const QM_Face& f : mesh.faces) {
        const int v[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; ++k)
            ++edges[{v[k], v[(k + 1) % 3]}];
    }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeTest, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

TEST(ModelBuilderMaterial, TexturedMaterialsAreSharedPerBitmapAndMapEveryCorner)
{
    ModelBuilder m;
    const std::int32_t paint = m.AddTexturedMaterial("Paint.bmp");
    EXPECT_EQ(m.AddTexturedMaterial("Paint.bmp"), paint);
    const std::int32_t tinted = m.AddTexturedMaterial("Paint.bmp", 0xFF808080);
    EXPECT_NE(tinted, paint);
    QM_GeoObject& box = m.AddBox("box", {2, 4, 1}, {10, 0, 0});
    m.SetMaterial(box, paint, 0.5f);
    EXPECT_EQ(box.mesh.materialRef, paint);
    ASSERT_EQ(box.mesh.tfaces.size(), box.mesh.faces.size());
    ASSERT_EQ(box.mesh.tverts.size(), box.mesh.faces.size() * 3);
    // The top face (normal +z) is mapped from x and y, half a repeat per unit.
    const QM_Face& top = box.mesh.faces[2];
    const QM_TriIndex& mapped = box.mesh.tfaces[2];
    EXPECT_FLOAT_EQ(box.mesh.tverts[std::size_t(mapped.a)].x, box.mesh.vertices[std::size_t(top.a)].x * 0.5f);
    EXPECT_FLOAT_EQ(box.mesh.tverts[std::size_t(mapped.a)].y, box.mesh.vertices[std::size_t(top.a)].y * 0.5f);

    // Read back, the mesh compiles with its texture coordinates and the map sits at offset 0.
    bftest::TempDir dir;
    const std::string path = dir.Str() + "/shapes.qmf";
    ASSERT_TRUE(m.Save(path));
    QM_File file(path.c_str());
    ASSERT_TRUE(file.Load(path.c_str()));
    const QM_GeoObject* loaded = file.GetGeomObject(0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_GT(loaded->mesh.compiledCount, 0);
    EXPECT_FALSE(loaded->mesh.tverts.empty());
    const QM_Material* material = file.GetMaterialList()->GetMaterial(paint);
    ASSERT_NE(material, nullptr);
    const QM_Texture* map = material->GetTexture(0);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->bitmap.value_or(""), "Paint.bmp");
    EXPECT_EQ(map->uOffset, 0.0f);
    EXPECT_EQ(map->vOffset, 0.0f);
}

} // namespace

// Bodies made with their shapes load as the world builds them: the collision primitive, the display
// mesh and the body's place line up; phantom primitives collide with nothing and show nothing;
// faceted boxes keep a normal per face through the mesh compile; a model with no body puts nothing
// into the physics world.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/Subspace.h"
#include "render/scene/qw3DObject.h"
#include "services/base/qwDiagnostics.h"
#include "tests/physics/ObjectTestUtil.h"

namespace {

using content::ModelBuilder;
using content::Vec3;

QM_Point3 Cross(const QM_Point3& a, const QM_Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

QM_Point3 Minus(const QM_Point3& a, const QM_Point3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const QM_Point3& a, const QM_Point3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

TEST(ModelBuilderFacetedBox, FourVerticesPerFaceEachWithItsOutwardAxisNormal)
{
    ModelBuilder m;
    const QM_GeoObject& geo = m.AddFacetedBox("brick", {0.5f, 0.25f, 0.25f}, {3, 0, 0}, {0, 0.125f, 0});
    const QM_Mesh& mesh = geo.mesh;
    ASSERT_EQ(mesh.NumVertices(), 24);
    ASSERT_EQ(mesh.NumFaces(), 12);
    ASSERT_EQ(mesh.normals.size(), 12u);
    double volume = 0;
    int axisCount[3] = {};
    for (std::size_t f = 0; f < mesh.faces.size(); ++f) {
        const QM_Face& face = mesh.faces[f];
        const QM_Point3 &a = mesh.vertices[std::size_t(face.a)], &b = mesh.vertices[std::size_t(face.b)],
                        &c = mesh.vertices[std::size_t(face.c)];
        const QM_FaceNormals& n = mesh.normals[f];
        // A unit axis, the same at the face and its corners, and on the side the face is shown
        // from: the compiled corners A, C, B.
        EXPECT_FLOAT_EQ(Dot(n.face, n.face), 1.0f) << f;
        EXPECT_GT(Dot(Cross(Minus(c, a), Minus(b, a)), n.face), 0.0f) << f;
        for (const QM_Point3* corner : {&n.a, &n.b, &n.c})
            EXPECT_EQ(Dot(*corner, n.face), 1.0f) << f;
        for (int k = 0; k < 3; ++k)
            axisCount[k] += (&n.face.x)[k] != 0.0f;
        // The face lies on the box's surface: every corner on the plane of its normal.
        const float centre[3] = {0, 0.125f, 0}, half[3] = {0.25f, 0.125f, 0.125f};
        for (int k = 0; k < 3; ++k)
            if (const float s = (&n.face.x)[k]; s != 0.0f) {
                for (const QM_Point3* p : {&a, &b, &c})
                    EXPECT_FLOAT_EQ((&p->x)[k], centre[k] + s * half[k]) << f;
            }
        volume += Dot(a, Cross(c, b)) / 6.0;
    }
    EXPECT_NEAR(volume, 0.5 * 0.25 * 0.25, 1e-6);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(axisCount[k], 4) << k;
    EXPECT_FLOAT_EQ(geo.nodeTM.rows[3][0], 3.0f);
}

TEST(ModelBuilderFacetedBox, FlatNormalsFollowTheWindingOfAnyMesh)
{
    ModelBuilder m;
    // Stored as given: (B - A) x (C - A) points up, so the compiled A, C, B is shown from below.
    QM_GeoObject& geo = m.AddMesh("tri", {{0, 0, 0}, {2, 0, 0}, {0, 0, -3}}, {{0, 1, 2}});
    ModelBuilder::SetFlatNormals(geo);
    ASSERT_EQ(geo.mesh.normals.size(), 1u);
    EXPECT_FLOAT_EQ(geo.mesh.normals[0].face.y, -1.0f);
    EXPECT_FLOAT_EQ(geo.mesh.normals[0].b.y, -1.0f);
    // Given turned outwards, the same corners are stored the other way round and face up.
    QM_GeoObject& solid = m.AddSolidMesh("up", {{0, 0, 0}, {2, 0, 0}, {0, 0, -3}}, {{0, 1, 2}});
    EXPECT_EQ(ModelBuilder::OutwardCorners(solid.mesh.faces[0]), (std::array<std::int32_t, 3>{0, 1, 2}));
    ModelBuilder::SetFlatNormals(solid);
    EXPECT_FLOAT_EQ(solid.mesh.normals[0].face.y, 1.0f);
}

using BuiltBodyTest = ObjectTest;

// A prop-like body: a box with its origin at its bottom, a solid lid primitive and a phantom zone.
TEST_F(BuiltBodyTest, PrimitivesDisplayAndPlaceLineUp)
{
    ModelBuilder m;
    ModelBuilder::BodyParams params;
    params.mass = 40.0f;
    params.position = {5, 1, -2};
    params.elasticity = 0.1f;
    params.friction = 0.9f;
    params.pinned = true;
    QM_HavokRigidBody& body = m.AddBoxBody("skid", {1.2f, 0.3f, 1.0f}, params, {0, 0.15f, 0});
    m.AddBoxPrimitive(body, "lid", {1.2f, 0.1f, 1.0f}, {0, 0.35f, 0});
    m.AddBoxPrimitive(body, "zone", {1.0f, 1.0f, 1.0f}, {0, 1.0f, 0}, true);
    qw::DiagnosticsCapture messages;
    auto object = Build(m);
    EXPECT_EQ(messages.output, "");

    ASSERT_EQ(object->GetBodyCount(), 1);
    const PhysicsBody& built = *object->GetBody(0);
    EXPECT_EQ(built.GetName(), "skid");
    const kit::RigidBody& rigid = *built.GetRigidBody();
    EXPECT_NEAR(rigid.GetFriction(), 0.9f, 1e-6f);
    EXPECT_NEAR(rigid.GetElasticity(), 0.1f, 1e-6f);
    EXPECT_TRUE(rigid.IsPinned());
    EXPECT_FALSE(rigid.IsFixed());

    ASSERT_EQ(built.GetPrimitives().size(), 3u);
    const char* names[] = {"skid", "lid", "zone"};
    const bool phantom[] = {false, false, true};
    for (std::size_t i = 0; i < 3; ++i) {
        const PhysicsPrim& prim = *built.GetPrimitives()[i];
        EXPECT_EQ(prim.GetName(), names[i]);
        EXPECT_EQ(prim.GetPrimitive()->IsPhantom(), phantom[i]) << names[i];
        // Only the solid primitives are shown.
        EXPECT_EQ(prim.GetDisplayObject() != nullptr, !phantom[i]) << names[i];
    }
    EXPECT_EQ(object->FindPrimitive("zone"), built.GetPrimitives()[2]->GetPrimitive());
    EXPECT_FALSE(rigid.IsPhantomBody());

    // The solid primitives fill 1.2 x 0.4 x 1.0 from the body's origin up; the phantom adds to
    // the bounds but not to the solid shape, so compare only where it does not reach.
    const kit::Aabb box = rigid.GetAabb();
    EXPECT_NEAR(box.min.x, 5 - 0.6f, 0.05f);
    EXPECT_NEAR(box.max.x, 5 + 0.6f, 0.05f);
    EXPECT_NEAR(box.min.y, 1.0f, 0.05f);
    EXPECT_NEAR(box.min.z, -2 - 0.5f, 0.05f);
    EXPECT_NEAR(box.max.z, -2 + 0.5f, 0.05f);

    // Each shown geometry object draws with a material of its own name.
    const QM_File& file = *object->GetModelFile();
    for (const char* name : {"skid", "lid"}) {
        const QM_GeoObject* geo = nullptr;
        for (const QM_GeoObject* g : file.GeoObjects())
            if (g && g->GetName() == std::string(name))
                geo = g;
        ASSERT_NE(geo, nullptr) << name;
        const QM_Material* material = file.GetMaterialList()->GetMaterial(geo->mesh.materialRef);
        ASSERT_NE(material, nullptr) << name;
        EXPECT_EQ(material->name.value_or(""), name);
        // The mesh compile keeps one vertex per face corner: 24 for a box.
        EXPECT_EQ(geo->mesh.compiledVertices.size(), 24u) << name;
    }
}

// A phantom on a fixed body stays fixed; on a moving one it weighs next to nothing.
TEST_F(BuiltBodyTest, PhantomsAddNoWeightWorthCounting)
{
    ModelBuilder m;
    ModelBuilder::BodyParams fixed;
    QM_HavokRigidBody& hopper = m.AddBoxBody("frame", {1, 1, 1}, fixed);
    EXPECT_EQ(m.AddPhantom(hopper, "frame").mass, 0.0f);
    ModelBuilder::BodyParams moving;
    moving.mass = 30.0f;
    moving.position = {3, 0, 0};
    QM_HavokRigidBody& clump = m.AddBoxBody("clump", {1, 1, 1}, moving);
    m.AddBoxPrimitive(clump, "pocket", {0.5f, 0.5f, 0.5f}, {0, 1, 0}, true);
    auto object = Build(m);
    object->Update(0.0f);
    EXPECT_TRUE(object->FindBody("frame")->GetRigidBody()->IsFixed());
    EXPECT_NEAR(object->FindBody("clump")->GetRigidBody()->GetMass(), 31.0f, 1e-3f);
}

TEST_F(BuiltBodyTest, AModelWithoutBodiesIsShownOnlyAndAddsNothingToTheWorld)
{
    ModelBuilder m;
    m.SetOwnMaterial(m.AddFacetedBox("shaft", {0.05f, 2, 0.05f}, {0, 0, 0}, {0, 1, 0}), 0xFF2020C0);
    m.SetOwnMaterial(m.AddQuad("label", 0.4f, 0.2f, {0, 2, 0}), 0xFFFFFFFF);
    const std::size_t before = physics->GetActiveSubspace()->GetBodies().size();
    auto object = Build(m);
    ASSERT_NE(object->GetModelFile(), nullptr);
    EXPECT_EQ(object->GetModelFile()->GetRBCollection(), nullptr);
    EXPECT_EQ(object->GetBodyCount(), 0);
    EXPECT_EQ(physics->GetActiveSubspace()->GetBodies().size(), before);
    EXPECT_EQ(object->GetModelFile()->GeoObjects().size(), 2u);
}

} // namespace

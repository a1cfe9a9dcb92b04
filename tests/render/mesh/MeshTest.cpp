// Meshes read from model files and built in code, drawn on the null device.

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Mesh.h"
#include "render/pools/qwBufferPools.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"
#include "services/base/qwDiagnostics.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/ImageWriters.h"

namespace fs = std::filesystem;
using namespace bftest;

namespace {

// Each test builds its meshes through Created, which retains them; TearDown releases them and only
// then runs the base teardown, so the meshes let go while the manager and device they were made
// with still exist.
class MeshTest : public NullGraphicsTest
{
protected:
    void SetUp() override
    {
        // Start must succeed first; a failed ASSERT in SetUp returns before the folder is made,
        // and gtest then skips the test body.
        ASSERT_TRUE(Start());
        // The folder name carries the process id, so separate test processes do not share files.
        // Tests in one process reuse the name, and TearDown removes the whole folder after each
        // test.
        dir = fs::temp_directory_path() / ("bf_mesh_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The fixture holds one reference per mesh from Created, so one Release each balances it.
        // Meshes from LoadMesh are not in this list.
        for (qwMesh* m : meshes)
            m->Release();
        meshes.clear();
        NullGraphicsTest::TearDown();
        // The files go last, after the graphics teardown.
        fs::remove_all(dir);
    }

    // Writes the file and makes a created mesh of it by name.
    qwMesh* MeshOf(std::vector<std::unique_ptr<QM_Object>> geos,
                   std::vector<std::unique_ptr<QM_Material>> materials, const char* file = "panel.qmf")
    {
        // SaveAndLoad is only checked here and its returned file is dropped. The mesh reads the
        // saved file again from its path. EXPECT rather than ASSERT lets a failed save still build
        // a mesh, which then comes out empty.
        const fs::path path = dir / file;
        EXPECT_TRUE(SaveAndLoad(path, std::move(geos), std::move(materials)));
        return Created(new qwMesh(path.string()));
    }
    // With default options this is the "Panel" quad of half-size 20 with one material.
    qwMesh* QuadMesh(const QuadOptions& q = {}, const MaterialOptions& m = {})
    {
        std::vector<std::unique_ptr<QM_Object>> geos;
        geos.push_back(MakeQuad(q));
        std::vector<std::unique_ptr<QM_Material>> mats;
        mats.push_back(MakeQuadMaterial(m));
        return MeshOf(std::move(geos), std::move(mats));
    }
    // CreateTree builds the parts and children of the file's tree (see the tree test). The pointer
    // is kept so TearDown can release it.
    qwMesh* Created(qwMesh* mesh)
    {
        mesh->Retain();
        mesh->CreateTree();
        meshes.push_back(mesh);
        return mesh;
    }
    // This counts every draw in the device log since the last ClearLog, so tests clear the log
    // right before the render they measure.
    std::size_t Draws() const { return Lines(gfx::Op::DrawIndexedPrimitive).size(); }
    qwBufferPools& Pools() { return manager->GetBufferPools(); }

    fs::path dir;
    std::vector<qwMesh*> meshes;
};

TEST_F(MeshTest, QuadLoadsIntoOneSubsetWithReadableCopiesAndBounds)
{
    qwMesh* mesh = QuadMesh();
    ASSERT_EQ(mesh->GetSubsetCount(), 1);
    EXPECT_EQ(mesh->GetName(), "Panel");
    // By the format table below, vertex colours add 0x040 and a second texture set turns 0x100
    // into 0x200. The default quad has neither, so it gets 0x112.
    EXPECT_EQ(mesh->GetVertexFormat(), 0x112u);
    const qwMeshSubset* s = mesh->GetSubset(0);
    EXPECT_EQ(s->name, "Panel");
    EXPECT_EQ(s->GetVertexCount(), 4);
    EXPECT_EQ(s->GetIndexCount(), 6);
    EXPECT_EQ(s->GetTriangleCount(), 2);
    // Opaque subsets keep separate source copies from their drawing buffers. The transparent test
    // later expects the two handles to be equal.
    EXPECT_NE(s->sourceVertexHandle, s->vertexHandle);
    EXPECT_NE(s->sourceIndexHandle, s->indexHandle);
    EXPECT_EQ(Pools().GetVertexFormat(s->vertexHandle), 0x112u);
    EXPECT_FLOAT_EQ(s->boundCentre.y, 60.0f);
    // The corners sit at (±20, 60 ± 20), so the distance from the centre (0, 60) to any corner is
    // sqrt(20² + 20²) = 20√2 ≈ 28.28.
    EXPECT_NEAR(s->boundRadius, 20.0f * std::sqrt(2.0f), 1e-4);
    // This fixture never writes panel.bmp into the folder, so the stage exists but holds no
    // texture.
    ASSERT_EQ(s->material.GetStageCount(), 1u); // the texture file is missing: a stage without texture
    EXPECT_EQ(mesh->GetSubset(0)->material.GetStage(0)->texture, nullptr);
    // Both an index past the end and a negative index return null, not a subset.
    EXPECT_EQ(mesh->GetSubset(1), nullptr);
    EXPECT_EQ(mesh->GetSubset(-1), nullptr);
}

TEST_F(MeshTest, RenderDrawsEachSubsetAsAnIndexedList)
{
    qwMesh* mesh = QuadMesh();
    qwRenderContext ctx{Device(), manager.get()};
    ClearLog();
    mesh->Render(ctx);
    const auto draws = Lines(gfx::Op::DrawIndexedPrimitive);
    ASSERT_EQ(draws.size(), 1u);
    // The one draw's log line must contain a 0 followed by the subset's vertex count of 4.
    EXPECT_NE(draws[0].find(" 0 4 "), std::string::npos) << draws[0];
}

// One row of the format table: whether the quad has colours, whether it has a second texture
// channel, and the format expected for that pair.
struct FormatCase
{
    bool colors, second;
    std::uint32_t fvf;
};

class MeshFormatTest : public MeshTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(MeshFormatTest, VertexFormatFollowsTheMeshBlocks)
{
    QuadOptions q;
    q.colors = GetParam().colors;
    q.secondChannel = GetParam().second;
    EXPECT_EQ(QuadMesh(q)->GetVertexFormat(), GetParam().fvf);
}

INSTANTIATE_TEST_SUITE_P(Formats, MeshFormatTest,
                         ::testing::Values(FormatCase{false, false, 0x112}, FormatCase{true, false, 0x152},
                                           FormatCase{false, true, 0x212}, FormatCase{true, true, 0x252}));

// The three faces have ids 0, 1 and 5 against 2 sub-materials. Face 0 forms the first group. Id 1
// is the last group, and 5 is past the sub-materials, so it falls into the last group too. That
// gives one triangle and then two. Subset names count from 1.
TEST_F(MeshTest, SubMaterialsGroupFacesWithHighIdsInTheLast)
{
    QuadOptions q;
    q.name = "Box";
    q.faceIds = {0, 1, 5};
    MaterialOptions m;
    m.subMaterials = 2;
    qwMesh* mesh = QuadMesh(q, m);
    ASSERT_EQ(mesh->GetSubsetCount(), 2);
    EXPECT_EQ(mesh->GetSubset(0)->name, "Box submaterial 1");
    EXPECT_EQ(mesh->GetSubset(0)->GetTriangleCount(), 1);
    EXPECT_EQ(mesh->GetSubset(1)->name, "Box submaterial 2");
    EXPECT_EQ(mesh->GetSubset(1)->GetTriangleCount(), 2);

    // Faces of one group, whether by their id or by ids past the sub-materials, make one subset
    // numbered by the subsets already made.
    for (const std::vector<int>& ids : {std::vector<int>{1, 1}, std::vector<int>{7, 9}}) {
        // With {1, 1} both faces share id 1 but form the only subset, so it is named "submaterial
        // 1", not 2. With {7, 9} both fall into the last group, with the same result.
        q.faceIds = ids;
        mesh = QuadMesh(q, m);
        ASSERT_EQ(mesh->GetSubsetCount(), 1);
        EXPECT_EQ(mesh->GetSubset(0)->name, "Box submaterial 1");
        EXPECT_EQ(mesh->GetSubset(0)->GetTriangleCount(), 2);
    }
    // An empty face list yields no subsets at all rather than an empty one.
    q.faceIds = {};
    EXPECT_EQ(QuadMesh(q, m)->GetSubsetCount(), 0) << "no faces";
}

TEST_F(MeshTest, BadReferencesLeaveTheMeshEmptyWithADiagnostic)
{
    struct Case
    {
        QuadOptions quad;
        const char* message;
    };
    QuadOptions noMaterial, pastMaterials, negativeId;
    // A material reference of -1 means the object has no material. Its expected message is the
    // empty string, which find always locates, so that case checks only that the mesh is empty.
    noMaterial.materialRef = -1;
    // The file holds a single material (index 0), so reference 3 is past the end and the
    // diagnostic names it.
    pastMaterials.materialRef = 3;
    negativeId.faceIds = {-1, -1};
    for (const Case& c : {Case{noMaterial, ""}, Case{pastMaterials, "material 3"}}) {
        qw::DiagnosticsCapture capture;
        EXPECT_EQ(QuadMesh(c.quad)->GetSubsetCount(), 0);
        EXPECT_NE(capture.output.find(c.message), std::string::npos) << capture.output;
    }
    // Without sub-materials every face belongs to the one group, whatever its id.
    EXPECT_EQ(QuadMesh(negativeId)->GetSubsetCount(), 1);
    MaterialOptions subs;
    subs.subMaterials = 2;
    qw::DiagnosticsCapture capture;
    // Once there are sub-materials the id picks the group, so a negative id refuses the object and
    // produces a diagnostic.
    EXPECT_EQ(QuadMesh(negativeId, subs)->GetSubsetCount(), 0);
    EXPECT_NE(capture.output.find("negative material id"), std::string::npos) << capture.output;
}

TEST_F(MeshTest, MissingFileIsReportedWithoutBlockingAndStaysEmpty)
{
    qw::DiagnosticsCapture capture;
    const std::string name = (dir / "absent.qmf").string();
    // A missing file still yields a non-null, empty mesh registered under its name, so later
    // lookups find the same object. The message box is captured, not shown.
    qwMesh* mesh = manager->LoadMesh(name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSubsetCount(), 0);
    EXPECT_EQ(manager->FindMesh(name), mesh);
    ASSERT_EQ(capture.boxes.size(), 1u);
    EXPECT_EQ(capture.boxes[0].text, "Failed to load mesh " + name);
    EXPECT_EQ(capture.boxes[0].caption, "QMF Viewer");
}

TEST_F(MeshTest, FileTreePutsTopLevelObjectsInPartsAndParentedOnesInChildren)
{
    std::vector<std::unique_ptr<QM_Object>> geos;
    // Three top-level objects: the first becomes the mesh itself and the other two become its
    // parts. The fourth names "root" as its parent and so becomes a child.
    for (const char* n : {"root", "second", "third"}) {
        QuadOptions q;
        q.name = n;
        geos.push_back(MakeQuad(q));
    }
    QuadOptions child;
    child.name = "child";
    child.parent = "root";
    geos.push_back(MakeQuad(child));
    std::vector<std::unique_ptr<QM_Material>> mats;
    mats.push_back(MakeQuadMaterial());
    qwMesh* mesh = MeshOf(std::move(geos), std::move(mats), "tree.qmf");
    EXPECT_EQ(mesh->GetName(), "root");
    ASSERT_EQ(mesh->GetPartCount(), 2u);
    ASSERT_EQ(mesh->GetChildCount(), 1u);
    EXPECT_EQ(mesh->GetChild(0)->GetName(), "child");

    qwUpdateContext update;
    qwRenderContext ctx{Device(), manager.get()};
    // The tree is updated before it is rendered, as in the other tree and ray tests.
    mesh->UpdateTree(update);
    ClearLog();
    mesh->RenderTree(ctx);
    // The four draws are the root, its two parts and the child, each one quad subset.
    EXPECT_EQ(Draws(), 4u);
    // With the mesh's render flag cleared, the same tree draws two subsets instead of four.
    mesh->SetRenderFlag(false);
    ClearLog();
    mesh->RenderTree(ctx);
    EXPECT_EQ(Draws(), 2u);
}

TEST_F(MeshTest, CodeBuiltMeshGetsSeparateRawAllocationsAndBoundsFromItsVertices)
{
    // A mesh built in code with no file. Each subset gets its own raw vertex and index allocation,
    // named "RAW", and its bounds come from the vertices set later.
    qwMesh* mesh = Created(new qwMesh(0x002, 1, 3, 2));
    ASSERT_EQ(mesh->GetSubsetCount(), 2);
    const qwMeshSubset* a = mesh->GetSubset(0);
    const qwMeshSubset* b = mesh->GetSubset(1);
    EXPECT_EQ(a->name, "RAW");
    EXPECT_EQ(b->name, "RAW");
    EXPECT_NE(a->vertexHandle, b->vertexHandle);
    EXPECT_NE(a->indexHandle, b->indexHandle);
    EXPECT_EQ(a->GetVertexCount(), b->GetVertexCount());
    EXPECT_EQ(a->GetIndexCount(), 3);

    // Three identical positions have no spread, so the bounding radius is exactly 0.
    const float same[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    mesh->SetSubsetVertices(same, 0);
    EXPECT_EQ(a->boundRadius, 0.0f);
    // The corners (0,0,0), (2,0,0) and (0,2,0) spread apart, so the radius becomes positive.
    const float tri[9] = {0, 0, 0, 2, 0, 0, 0, 2, 0};
    mesh->SetSubsetVertices(tri, 1);
    EXPECT_GT(b->boundRadius, 0.0f);
    // Subset 7 does not exist, and neither do subset -1 for indices below; these calls must return
    // without touching anything.
    mesh->SetSubsetVertices(tri, 7); // out of range: nothing happens
    const std::uint16_t idx[3] = {0, 1, 2};
    mesh->SetSubsetIndices(idx, 0);
    mesh->SetSubsetIndices(idx, -1);
}

TEST_F(MeshTest, RayThroughTheQuadHitsOnlyFromTheFrontUnlessTwoSided)
{
    // cull 1 is one-sided and cull 0 is two-sided. The front ray starts at z = -100 and travels
    // +z, reaching the plane z = 0 at t = 100. The back ray comes from +100 and hits only when
    // culling is off.
    for (int cull : {1, 0}) {
        QuadOptions q;
        q.backfaceCull = cull;
        qwMesh* mesh = QuadMesh(q);
        qwUpdateContext update;
        mesh->UpdateTree(update);
        // Hits accumulate in the query's hit list, which starts empty.
        qwRayQuery front{{0, 60, -100}, {0, 0, 1}, {}};
        mesh->RayQuery(front);
        qwRayQuery back{{0, 60, 100}, {0, 0, -1}, {}};
        mesh->RayQuery(back);
        ASSERT_FALSE(front.hits.empty()) << cull;
        EXPECT_NEAR(front.hits[0]->t, 100.0f, 1e-3);
        EXPECT_EQ(front.hits[0]->owner, mesh);
        EXPECT_EQ(front.hits[0]->subset, "Panel");
        EXPECT_NEAR(front.hits[0]->point.y, 60.0f, 1e-3);
        EXPECT_EQ(back.hits.empty(), cull == 1) << cull;
    }
    // Off the shared diagonal, (5, 50) lies in the first face only. The compiled corners run
    // bottom left, top right, bottom right: (25, 10) from the first = 0.25 (40, 40) + 0.375 (40, 0).
    qwMesh* mesh = QuadMesh();
    qwUpdateContext update;
    mesh->UpdateTree(update);
    qwRayQuery query{{5, 50, -100}, {0, 0, 1}, {}};
    mesh->RayQuery(query);
    // Exactly one hit, because (5, 50) lies inside only one of the two triangles.
    ASSERT_EQ(query.hits.size(), 1u);
    const qwRayHit& hit = *query.hits[0];
    EXPECT_NEAR(hit.t, 100.0f, 1e-3);
    EXPECT_NEAR(hit.u, 0.25f, 1e-5);
    EXPECT_NEAR(hit.v, 0.375f, 1e-5);
    EXPECT_NEAR(hit.point.x, 5.0f, 1e-4);
    // The front face's normal points toward -z, the side the front ray starts from.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5);
}

} // namespace

namespace {

// One material case. "what" names it, and its letters and digits become the test name. "edit"
// changes the written file material, "check" inspects the built subset material, and "quad" sets
// the vertex blocks.
struct MaterialCase
{
    const char* what;
    std::function<void(QM_Material&)> edit;
    std::function<void(qwMaterial&)> check;
    QuadOptions quad = {};
};

QuadOptions ColoredQuad(int shadeVerts)
{
    QuadOptions q;
    q.colors = true;
    q.shadeVerts = shadeVerts;
    return q;
}

QuadOptions TwoChannelQuad()
{
    QuadOptions q;
    q.secondChannel = true;
    return q;
}

// The file's map list is replaced with a single diffuse map (kind 1) read from the given channel.
void UseMapChannel(QM_Material& m, int channel)
{
    m.maps.reset(new QM_TextureList);
    auto map = MakeMap(1, "tex.bmp");
    map->mapChannel = channel;
    m.maps->Append(std::move(map));
}

class MeshMaterialTest : public MeshTest, public ::testing::WithParamInterface<MaterialCase>
{
};

TEST_P(MeshMaterialTest, MaterialKeysSetUpTheSubset)
{
    MaterialOptions m;
    m.edit = GetParam().edit;
    // The case's edit runs last on the written material, after the default diffuse map is in
    // place.
    qwMesh* mesh = QuadMesh(GetParam().quad, m);
    ASSERT_EQ(mesh->GetSubsetCount(), 1) << GetParam().what;
    GetParam().check(mesh->GetSubset(0)->material);
}

// xpType 1 gives blend mode 0 and xpType 3 gives blend mode 1. An opacity map makes the subset
// blended and sorted. With its colour map enabled it stays blended but unsorted.
INSTANTIATE_TEST_SUITE_P(
    Keys, MeshMaterialTest,
    ::testing::Values(
        MaterialCase{"filter", [](QM_Material& m) { m.xpType = 1; },
                     [](qwMaterial& m) { EXPECT_EQ(m.blendMode, 0); }},
        MaterialCase{"additive", [](QM_Material& m) { m.xpType = 3; },
                     [](qwMaterial& m) { EXPECT_EQ(m.blendMode, 1); }},
        MaterialCase{"opacity map", [](QM_Material& m) { m.maps->Append(MakeMap(6, "a.bmp")); },
                     [](qwMaterial& m) {
                         EXPECT_TRUE(m.blend);
                         EXPECT_TRUE(m.sorted);
                     }},
        MaterialCase{"cut-out",
                     [](QM_Material& m) {
                         auto map = MakeMap(6, "a.bmp");
                         map->colorMapEnable = 1;
                         m.maps->Append(std::move(map));
                     },
                     [](qwMaterial& m) {
                         EXPECT_TRUE(m.blend);
                         EXPECT_FALSE(m.sorted);
                     }},
        MaterialCase{"transparency", [](QM_Material& m) { m.transparency = 0.5f; },
                     [](qwMaterial& m) {
                         EXPECT_FLOAT_EQ(m.GetDeviceMaterial().diffuse.a, 0.5f);
                         EXPECT_TRUE(m.blend && m.sorted);
                     }},
        MaterialCase{"shine",
                     [](QM_Material& m) {
                         // The power is the shine times 100: 0.3 gives 30. The white specular
                         // colour is scaled by the shine strength, so 1.0 × 0.5 gives a red of
                         // 0.5.
                         m.shine = 0.3f;
                         m.shineStrength = 0.5f;
                         m.specular = 0xFFFFFFFF;
                     },
                     [](qwMaterial& m) {
                         EXPECT_FLOAT_EQ(m.GetDeviceMaterial().power, 30.0f);
                         EXPECT_FLOAT_EQ(m.GetDeviceMaterial().specular.r, 0.5f);
                     }},
        MaterialCase{"extra stages",
                     [](QM_Material& m) {
                         // Added after the diffuse map, the self-illumination and reflection maps
                         // take stages 1 and 2 in that order.
                         m.maps->Append(MakeMap(5, "glow.bmp"));
                         m.maps->Append(MakeMap(9, "env.bmp"));
                     },
                     [](qwMaterial& m) {
                         ASSERT_EQ(m.GetStageCount(), 3u);
                         EXPECT_EQ(m.GetStage(1)->kind, 1);
                         EXPECT_EQ(m.GetStage(2)->kind, 2);
                     }},
        MaterialCase{"channel 0 clamps to set 0", [](QM_Material& m) { UseMapChannel(m, 0); },
                     [](qwMaterial& m) {
                         ASSERT_EQ(m.GetStageCount(), 1u);
                         EXPECT_EQ(m.GetStage(0)->texCoordSet, 0);
                     }},
        MaterialCase{"channel 2 reads set 1", [](QM_Material& m) { UseMapChannel(m, 2); },
                     [](qwMaterial& m) {
                         ASSERT_EQ(m.GetStageCount(), 1u);
                         EXPECT_EQ(m.GetStage(0)->texCoordSet, 1);
                     },
                     TwoChannelQuad()},
        MaterialCase{"channel 2 without a second set", [](QM_Material& m) { UseMapChannel(m, 2); },
                     [](qwMaterial& m) {
                         ASSERT_EQ(m.GetStageCount(), 1u);
                         EXPECT_EQ(m.GetStage(0)->texCoordSet, 0);
                     }},
        MaterialCase{"unshaded vertex colours", nullptr,
                     [](qwMaterial& m) {
                         EXPECT_TRUE(m.ambientFromVertexColor);
                         EXPECT_FALSE(m.lighting);
                     },
                     ColoredQuad(0)},
        MaterialCase{"shaded vertex colours", nullptr,
                     [](qwMaterial& m) {
                         EXPECT_FALSE(m.ambientFromVertexColor);
                         EXPECT_TRUE(m.lighting);
                     },
                     ColoredQuad(1)}),
    [](const auto& info) {
        std::string name;
        // Only letters and digits are kept, so "channel 0 clamps to set 0" becomes
        // "channel0clampstoset0".
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(MeshTest, BlendedSortedSubsetsGoToTheTransparentQueueUnlessDrawnInPlace)
{
    MaterialOptions m;
    m.edit = [](QM_Material& mat) { mat.transparency = 0.5f; };
    // A transparency of 0.5 makes the subset blended and sorted, which sends it to the manager's
    // transparent queue instead of drawing it.
    qwMesh* mesh = QuadMesh({}, m);
    mesh->SetSortKey(7);
    mesh->SetWorldMatrix(math::Translation(1, 2, 3));
    qwRenderContext ctx{Device(), manager.get()};
    ClearLog();
    mesh->Render(ctx);
    ASSERT_EQ(manager->GetTransparentSubsetCount(), 1u);
    EXPECT_EQ(Draws(), 0u);
    const auto& queued = manager->GetTransparentSubsets()[0];
    // The translation (1, 2, 3) sits in the matrix's bottom row, so m[3][1] holds the y of 2. The
    // queue's priority comes from the sort key of 7.
    EXPECT_EQ(queued.world.m[3][1], 2.0f);
    EXPECT_EQ(queued.priority, 7);
    EXPECT_FALSE(queued.strip);
    EXPECT_EQ(queued.triangleCount, 2u);
    EXPECT_EQ(queued.vertexCount, 4u);
    EXPECT_EQ(queued.material, &mesh->GetSubset(0)->material);
    // Transparent subsets read from their drawing buffers.
    EXPECT_EQ(mesh->GetSubset(0)->sourceVertexHandle, mesh->GetSubset(0)->vertexHandle);
    // With drawInPlace set, the second render draws at once. The queue still holds only the first
    // entry, because nothing new is added and nothing clears it here.
    mesh->GetSubset(0)->material.drawInPlace = true;
    mesh->Render(ctx);
    EXPECT_EQ(manager->GetTransparentSubsetCount(), 1u);
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(MeshTest, ClonedIndicesAreDrawnOnlyByTheirSubset)
{
    qwMesh* mesh = QuadMesh();
    // A copy of the subset starts with no private index buffer (handle 0) until CloneIndexBuffer
    // makes one. DrawnIndexHandle then returns the private handle.
    qwMeshSubset copy(*mesh->GetSubset(0));
    EXPECT_EQ(copy.privateIndexHandle, 0u);
    ASSERT_TRUE(copy.CloneIndexBuffer());
    EXPECT_NE(copy.DrawnIndexHandle(), mesh->GetSubset(0)->indexHandle);
    EXPECT_EQ(mesh->GetSubset(0)->DrawnIndexHandle(), mesh->GetSubset(0)->indexHandle);
    // Changing the private copy leaves the shared indices the mesh's other users draw.
    std::uint8_t* mine = Pools().LockIndices(copy.privateIndexHandle);
    ASSERT_NE(mine, nullptr);
    // 12 bytes are the six 16-bit indices, all zeroed in the private copy.
    std::memset(mine, 0, 12);
    Pools().UnlockIndices(copy.privateIndexHandle);
    std::uint16_t shared[6] = {};
    std::memcpy(shared, Pools().LockIndices(mesh->GetSubset(0)->indexHandle), sizeof shared);
    Pools().UnlockIndices(mesh->GetSubset(0)->indexHandle);
    // The shared buffer still holds the quad's real indices. Its second index is not 0, so any
    // zeroing there would show.
    EXPECT_NE(shared[1], 0);
}

TEST_F(MeshTest, RefusedAllocationLeavesTheSubsetOutWithADiagnostic)
{
    for (gfx::ResourceKind kind : {gfx::ResourceKind::VertexBuffer, gfx::ResourceKind::IndexBuffer}) {
        // Buffer creation of each kind is refused in turn. The load must drop the subset with a
        // diagnostic, and the refusal is switched off again before the next kind.
        Device()->GetTestControl()->FailCreate(kind);
        qw::DiagnosticsCapture capture;
        EXPECT_EQ(QuadMesh()->GetSubsetCount(), 0);
        EXPECT_NE(capture.output.find("could not be stored"), std::string::npos) << capture.output;
        Device()->GetTestControl()->FailCreate(kind, false);
    }
    // With both refusals cleared, the same quad loads its one subset again.
    EXPECT_EQ(QuadMesh()->GetSubsetCount(), 1);
}

} // namespace

namespace {

TEST_F(MeshTest, FrustumTestScalesTheSphereAndNeverRejectsAPointSubset)
{
    // Identity view and projection: the visible box is x and y in [-1, 1], z in [0, 1].
    Device()->SetTransform(gfx::ts::Projection, math::Identity());
    Device()->SetTransform(gfx::ts::View, math::Identity());
    manager->ComputeFrustumPlanes();
    qwMesh* mesh = Created(new qwMesh(0x002, 1, 3, 1));
    // The triangle spans 0.1 in x, so its radius is at least 0.05. Scaled by 10 that becomes at
    // least 0.5, which brings the sphere's near edge to 0.8 or less, inside the box. An unscaled
    // 0.05 would stop at 1.25.
    const float small[9] = {0.2f, 0, 0.05f, 0.3f, 0, 0.05f, 0.25f, 0.05f, 0.05f};
    mesh->SetSubsetVertices(small, 0);
    const std::uint16_t idx[3] = {0, 1, 2};
    mesh->SetSubsetIndices(idx, 0);
    // Scaled by 10 the centre lands at x = 1.3: the unscaled radius would miss the box.
    const math::Matrix world = math::Scaling(10, 10, 10) * math::Translation(-1.2f, -0.25f, 0);
    ClearLog();
    mesh->DrawSubset(Device(), *mesh->GetSubset(0), world);
    EXPECT_EQ(Draws(), 1u);

    // A point subset at (5, 5) lies outside the box with radius 0. It is still drawn, because a
    // zero radius is never rejected by the frustum test.
    const float point[9] = {5, 5, 0.5f, 5, 5, 0.5f, 5, 5, 0.5f};
    qwMesh* dot = Created(new qwMesh(0x002, 1, 3, 1));
    dot->SetSubsetVertices(point, 0);
    dot->SetSubsetIndices(idx, 0);
    EXPECT_EQ(dot->GetSubset(0)->boundRadius, 0.0f);
    ClearLog();
    dot->DrawSubset(Device(), *dot->GetSubset(0), math::Identity());
    EXPECT_EQ(Draws(), 1u);
}

} // namespace

namespace {

TEST_F(MeshTest, TextureNamesStartWithTheGraphicsFolder)
{
    // Both files exist, so each stage holds the texture of the name it asked for.
    std::vector<std::uint8_t> bmp = MakeBmp({.width = 1, .height = 1, .pixels = {1, 2, 3}});
    // The same one-pixel bitmap is written both under Graphics and at the top level, so either
    // folder setting finds its file.
    fs::create_directories(dir / "Graphics");
    for (const fs::path& p : {dir / "Graphics" / "tex.bmp", dir / "tex.bmp"})
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                                 static_cast<std::streamsize>(bmp.size()));
    ScopedCurrentDir cwd(dir);
    // The folder setting is global, so the destructor puts back "Graphics" even when an ASSERT
    // leaves the test early.
    struct Restore
    {
        ~Restore() { qwGraphicsManager::SetGraphicsFolder("Graphics"); }
    } restore;
    for (const char* folder : {"Graphics", ""}) {
        qwGraphicsManager::SetGraphicsFolder(folder);
        qwMesh* mesh = QuadMesh({}, {.diffuseMap = "tex.bmp"});
        ASSERT_EQ(mesh->GetSubsetCount(), 1);
        const qwTexture* texture = mesh->GetSubset(0)->material.GetTexture(0);
        ASSERT_NE(texture, nullptr) << folder;
        // A non-empty folder prefixes the name with a backslash, giving "Graphics\\tex.bmp". An
        // empty folder leaves the bare name.
        EXPECT_EQ(texture->GetName(), *folder ? "Graphics\\tex.bmp" : "tex.bmp");
    }
}

TEST_F(MeshTest, CompiledIndicesThatDoNotFitRefuseTheObjectWithADiagnostic)
{
    std::vector<std::unique_ptr<QM_Object>> geos;
    geos.push_back(MakeQuad({}));
    std::vector<std::unique_ptr<QM_Material>> mats;
    mats.push_back(MakeQuadMaterial());
    std::unique_ptr<QM_File> file = SaveAndLoad(dir / "bad.qmf", std::move(geos), std::move(mats));
    ASSERT_TRUE(file);
    // The compiled indices of the loaded file are damaged in memory, and meshes are built straight
    // from that file object, not from disk.
    QM_Mesh& compiled = file->GeoObjects()[0]->mesh;
    ASSERT_EQ(compiled.compiledIndices.size(), 6u);
    const std::vector<std::uint16_t> good = compiled.compiledIndices;
    struct Case
    {
        const char* what;
        std::function<void(std::vector<std::uint16_t>&)> damage;
        const char* message;
    };
    // Index 4000 points far past the quad's four compiled vertices. Dropping one index leaves 5,
    // which no longer matches 2 faces × 3.
    for (const Case& c : {Case{"past the vertices", [](auto& i) { i[4] = 4000; }, "past the compiled vertices"},
                          Case{"short", [](auto& i) { i.pop_back(); }, "does not match the faces"}}) {
        // The good indices are restored before each case, so each case carries only its own
        // damage.
        compiled.compiledIndices = good;
        c.damage(compiled.compiledIndices);
        qw::DiagnosticsCapture capture;
        qwMesh* mesh = Created(new qwMesh(file.get(), 0));
        EXPECT_EQ(mesh->GetSubsetCount(), 0) << c.what;
        EXPECT_NE(capture.output.find(c.message), std::string::npos) << capture.output;
    }
    for (qwMesh* m : meshes)
        m->Release();
    meshes.clear(); // before the file they read goes
}

TEST_F(MeshTest, RootWithoutMaterialDrawsNothingWhileItsPartsDraw)
{
    std::vector<std::unique_ptr<QM_Object>> geos;
    QuadOptions root;
    root.name = "root";
    // The root has no material, so it has no subsets of its own. Its two parts each keep the
    // file's one material.
    root.materialRef = -1;
    geos.push_back(MakeQuad(root));
    for (const char* n : {"left", "right"}) {
        QuadOptions part;
        part.name = n;
        geos.push_back(MakeQuad(part));
    }
    std::vector<std::unique_ptr<QM_Material>> mats;
    mats.push_back(MakeQuadMaterial());
    qwMesh* mesh = MeshOf(std::move(geos), std::move(mats), "parts.qmf");
    EXPECT_EQ(mesh->GetSubsetCount(), 0);
    ASSERT_EQ(mesh->GetPartCount(), 2u);
    qwUpdateContext update;
    qwRenderContext ctx{Device(), manager.get()};
    mesh->UpdateTree(update);
    ClearLog();
    mesh->RenderTree(ctx);
    // Only the two parts draw; the root adds nothing.
    EXPECT_EQ(Draws(), 2u);
}

} // namespace

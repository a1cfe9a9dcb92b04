// Models of meshes, dynamic models and the mesh cache, on the null device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "model/QM_File.h"
#include "render/mesh/MeshManager.h"
#include "render/pools/qwBufferPools.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"

namespace fs = std::filesystem;
using namespace bftest;

namespace {

class ModelTest : public NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        // The directory name carries the process id, so separate runs of the test binary each
        // write and delete their own folder.
        dir = fs::temp_directory_path() / ("bf_model_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::vector<std::unique_ptr<QM_Object>> geos;
        geos.push_back(MakeQuad({}));
        std::vector<std::unique_ptr<QM_Material>> mats;
        mats.push_back(MakeQuadMaterial());
        // The panel file holds one quad and its material; it is written to disk and read back, and
        // stays loaded for the whole test as the key every cache lookup uses.
        file = SaveAndLoad(dir / "panel.qmf", std::move(geos), std::move(mats));
        ASSERT_TRUE(file);
    }
    void TearDown() override
    {
        // Order matters here: the test's references go first, then the cache's meshes, then the
        // graphics base, and the directory last.
        for (qw3DObject* o : held)
            o->Release();
        held.clear();
        cache.Clear();
        NullGraphicsTest::TearDown();
        fs::remove_all(dir);
    }
    // Every object a test creates goes through Hold: it takes a reference, builds the object's
    // tree and records the object so TearDown can release it.
    template <class T> T* Hold(T* object)
    {
        object->Retain();
        object->CreateTree();
        held.push_back(object);
        return object;
    }
    // Counts the live allocations across every vertex and index pool. Tests compare it before and
    // after a step to tell whether a mesh was built or a private copy was freed.
    std::size_t Allocations()
    {
        std::size_t n = 0;
        for (const auto& [id, pool] : manager->GetBufferPools().VertexPools().Pools())
            n += pool.allocations.size();
        for (const auto& [id, pool] : manager->GetBufferPools().IndexPools().Pools())
            n += pool.allocations.size();
        return n;
    }

    fs::path dir;
    std::unique_ptr<QM_File> file;
    MeshManager cache;
    std::vector<qw3DObject*> held;
};

TEST_F(ModelTest, CacheBuildsOneMeshPerKeyAndModelsShareItsAllocations)
{
    // The first model from the cache builds the mesh; the count taken after it is the baseline
    // that every later model of the same key must not raise.
    qwModel* a = Hold(cache.GetMesh(file.get(), 0));
    const std::size_t afterFirst = Allocations();
    qwModel* b = Hold(cache.GetMesh(file.get(), 0));
    EXPECT_NE(a, b);
    // Two calls give two distinct models that point at one cached mesh.
    EXPECT_EQ(a->GetMesh(), b->GetMesh());
    EXPECT_EQ(cache.GetCachedCount(), 1u);
    EXPECT_EQ(a->GetName(), "Panel Instance");
    ASSERT_EQ(a->GetSubsetCount(), 1);
    // The subset handles match, so the models draw from the same pool allocations rather than
    // copies.
    EXPECT_EQ(a->GetSubset(0)->vertexHandle, b->GetSubset(0)->vertexHandle);
    EXPECT_EQ(a->GetSubset(0)->indexHandle, b->GetSubset(0)->indexHandle);
    // An index past the subset count answers null rather than failing.
    EXPECT_EQ(a->GetSubset(1), nullptr);
    // A hundred more models of the same key add no allocations, which the check below confirms
    // against the baseline.
    for (int i = 0; i < 100; ++i)
        Hold(cache.GetMesh(file.get(), 0));
    EXPECT_EQ(Allocations(), afterFirst);

    // A geometry object that is not in the file still caches its empty mesh.
    ASSERT_EQ(file->GetGeomObjectCount(), 1);
    EXPECT_NE(file->GetGeomObject(0), nullptr);
    EXPECT_EQ(file->GetGeomObject(5), nullptr);
    EXPECT_EQ(file->GetGeomObject(-1), nullptr);
    // Object 5 does not exist in the file, yet the cache still returns a model with no subsets and
    // stores that key, raising the cached count to 2.
    qwModel* empty = Hold(cache.GetMesh(file.get(), 5));
    EXPECT_EQ(empty->GetSubsetCount(), 0);
    EXPECT_EQ(cache.GetCachedCount(), 2u);
    EXPECT_EQ(Hold(cache.GetMesh(file.get(), 5))->GetMesh(), empty->GetMesh());
    // Only the address is kept, to tell a rebuilt mesh from the old one after Clear.
    qwMesh* first = a->GetMesh();
    cache.Clear();
    // After Clear, the same file and index build a new mesh instead of returning the earlier one.
    qwModel* c = Hold(cache.GetMesh(file.get(), 0));
    EXPECT_NE(c->GetMesh(), first);
}

TEST_F(ModelTest, ModelDrawsAndAnswersRaysAsItself)
{
    qwModel* model = Hold(cache.GetMesh(file.get(), 0));
    // The quad is moved to z = 50. The ray starts at z = -100 along +z, so it should hit at t =
    // 150.
    model->SetPosition({0, 0, 50});
    qwUpdateContext update;
    // Updating the tree before drawing and querying lets both see the moved position.
    model->UpdateTree(update);
    qwRenderContext ctx{Device(), manager.get()};
    // Clearing the log first means only this render's calls are counted; one subset gives one
    // indexed draw.
    ClearLog();
    model->RenderTree(ctx);
    EXPECT_EQ(Lines(gfx::Op::DrawIndexedPrimitive).size(), 1u);
    qwRayQuery query{{5, 50, -100}, {0, 0, 1}, {}}; // off the shared diagonal
    model->RayQueryTree(query);
    ASSERT_EQ(query.hits.size(), 1u);
    EXPECT_NEAR(query.hits[0]->t, 150.0f, 1e-3);
    // The hit reports the model itself as its owner, not the shared mesh.
    EXPECT_EQ(query.hits[0]->owner, model);
}

TEST_F(ModelTest, EmptyMeshNameGivesAnEmptyModelName)
{
    auto* mesh = new qwMesh();
    // A mesh built empty carries no name, and the model's name follows it as an empty string.
    qwModel* model = Hold(new qwModel(mesh));
    EXPECT_EQ(model->GetName(), "");
}

TEST_F(ModelTest, DynamicModelScrollsItsFirstTextureSetFromTheSources)
{
    qwModel* plain = Hold(cache.GetMesh(file.get(), 0));
    // The dynamic model is constructed from the cached plain model.
    qwDynamicModel* model = Hold(new qwDynamicModel(*plain));
    qwMeshSubset* s = model->GetSubset(0);
    ASSERT_NE(s, nullptr);
    qwBufferPools& pools = manager->GetBufferPools();
    // Reads the first texture coordinate pair of one vertex. Vertices are 32 bytes apart and the
    // pair starts 24 bytes in, so vertex 1 is read from bytes 56 to 63, between a lock and an
    // unlock.
    auto uvOf = [&](std::uint32_t handle, int vertex) {
        const std::uint8_t* v = pools.LockVertices(handle);
        float t[2] = {};
        std::memcpy(t, v + vertex * 32 + 24, sizeof t);
        pools.UnlockVertices(handle);
        return std::make_pair(t[0], t[1]);
    };
    // The source copy holds the unscrolled coordinates that every update starts from.
    const auto source = uvOf(s->sourceVertexHandle, 1);
    qwUpdateContext update;
    model->Update(update); // zero offset: untouched
    EXPECT_EQ(uvOf(s->vertexHandle, 1), source);
    // With U offset 0.25 the first update moves U by 0.25 and V by 0.001. A second update leaves U
    // where it was, because the offset is applied to the source rather than added again, and
    // brings V to 0.002.
    s->material.textureOffsetU = 0.25f;
    model->Update(update);
    EXPECT_FLOAT_EQ(uvOf(s->vertexHandle, 1).first, source.first + 0.25f);
    EXPECT_FLOAT_EQ(uvOf(s->vertexHandle, 1).second, source.second + 0.001f);
    model->Update(update);
    EXPECT_FLOAT_EQ(uvOf(s->vertexHandle, 1).second, source.second + 0.002f);
    // The other instance keeps its own material.
    EXPECT_EQ(plain->GetSubset(0)->material.textureOffsetV, 0.0f);
}

TEST_F(ModelTest, DynamicModelsOfOneMeshScrollTheirOwnVertices)
{
    qwModel* plain = Hold(cache.GetMesh(file.get(), 0));
    // Two dynamic models made from the same plain model.
    qwDynamicModel* left = Hold(new qwDynamicModel(*plain));
    qwDynamicModel* right = Hold(new qwDynamicModel(*plain));
    qwMeshSubset* l = left->GetSubset(0);
    qwMeshSubset* r = right->GetSubset(0);
    ASSERT_TRUE(l && r);
    // Each dynamic model writes its own vertex allocation, distinct from the plain model's and
    // from the other's, while all three read one shared source.
    EXPECT_NE(l->vertexHandle, plain->GetSubset(0)->vertexHandle);
    EXPECT_NE(l->vertexHandle, r->vertexHandle);
    EXPECT_EQ(l->sourceVertexHandle, plain->GetSubset(0)->sourceVertexHandle);
    qwBufferPools& pools = manager->GetBufferPools();
    auto uvOf = [&](std::uint32_t handle) {
        const std::uint8_t* v = pools.LockVertices(handle);
        float t[2] = {};
        // Reads vertex 1: 32 bytes in, then 24 more to its texture coordinates.
        std::memcpy(t, v + 32 + 24, sizeof t);
        pools.UnlockVertices(handle);
        return std::make_pair(t[0], t[1]);
    };
    const auto source = uvOf(plain->GetSubset(0)->vertexHandle);
    l->material.textureOffsetU = 0.25f;
    r->material.textureOffsetU = 0.5f;
    qwUpdateContext update;
    // After three updates each, V has advanced by 0.003 on both models, while U stays at each
    // model's own offset.
    for (int i = 0; i < 3; ++i) {
        left->Update(update);
        right->Update(update);
    }
    EXPECT_FLOAT_EQ(uvOf(l->vertexHandle).first, source.first + 0.25f);
    EXPECT_FLOAT_EQ(uvOf(l->vertexHandle).second, source.second + 0.003f);
    EXPECT_FLOAT_EQ(uvOf(r->vertexHandle).first, source.first + 0.5f);
    // The plain model's vertices stay as they were loaded.
    EXPECT_EQ(uvOf(plain->GetSubset(0)->vertexHandle), source);

    // The private copies go back to the pools with their models.
    const std::size_t before = Allocations();
    // The model is dropped from the held list so TearDown does not release it a second time. Its
    // release frees exactly one allocation, its private vertex copy.
    held.erase(std::find(held.begin(), held.end(), right));
    right->Release();
    EXPECT_EQ(Allocations(), before - 1);
}

} // namespace

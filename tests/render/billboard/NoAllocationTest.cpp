// After a warm-up, a frame of a running emitter (without trails), a trail fed every frame and 50
// billboards, or of a jobsite-like scene root of 100 models, makes no heap allocation: the objects write into their own
// buffers and the graphics manager's lists keep their capacity. Every operator new of the process is counted while the
// frames run; BF_TRACE_ALLOC=1 prints the call stack of each one.

#include <gtest/gtest.h>

#include <cmath>

#include "render/billboard/qwBillboard.h"
#include "render/pools/qwBufferPools.h"
#include "render/effects/qwEffectBatch.h"
#include "render/mesh/qwModel.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/mesh/qwScene.h"
#include "tests/render/manager/GraphicsTestHelpers.h"
#include "tests/render/mesh/MeshFixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/heap/HeapCounter.h"

namespace {

int* volatile g_escaped = nullptr;

// The counter itself: an allocation that escapes is seen.
TEST(HeapCounter, CountsEveryOperatorNew)
{
    bftest::HeapCounter::Start();
    g_escaped = new int(7);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 1u);
    delete g_escaped;
}

class NoAllocationTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Log().SetEnabled(false); // the call record formats text
    }

    // One frame: the update and the draw of every root, then the transparent pass.
    void Frame(float t)
    {
        trail->AddPoint({10.0f * std::sin(clock), clock, 0.0f});
        clock += t;
        manager->UpdateScene(t);
        manager->Render();
    }

    qwEffectBatch* trail = nullptr;
    float clock = 0.0f;
};

TEST_F(NoAllocationTest, FramesAfterTheWarmUpAllocateNothing)
{
    qwParticleEmitterParams params;
    params.emissionRate = 40.0f;
    auto* emitter = new qwParticleEmitter(std::string(), &params);
    manager->AddObject(emitter);
    qwEffectBatchParams trailParams;
    trailParams.secondWidth = 4.0f; // both passes
    trail = new qwEffectBatch(trailParams);
    manager->AddObject(trail);
    for (int i = 0; i < 50; ++i) {
        auto* b = new qwBillboard;
        b->SetPosition({static_cast<float>(i % 10) * 5.0f, static_cast<float>(i / 10) * 5.0f, 20.0f});
        manager->AddObject(b);
    }
    manager->RestoreDeviceObjects();

    constexpr float kFrame = 1.0f / 30.0f;
    for (int i = 0; i < 120; ++i) // the pool fills and every list reaches its size
        Frame(kFrame);
    ASSERT_GT(emitter->GetParticleCount(), 10);
    ASSERT_EQ(trail->GetPointCount(), trailParams.maxPoints);
    ASSERT_GE(qwGraphicsManager::GetTrianglesDrawn(), 100u);           // the billboards, and the trail
    ASSERT_GT(qwGraphicsManager::GetTransparentTrianglesDrawn(), 20u); // the particles

    bftest::HeapCounter::Start();
    for (int i = 0; i < 100; ++i)
        Frame(kFrame);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    EXPECT_GT(emitter->GetParticleCount(), 10);
}

TEST_F(NoAllocationTest, FramesOfASceneOfModelsAllocateNothing)
{
    bftest::TempDir dir;
    std::vector<std::unique_ptr<QM_Object>> objects;
    objects.push_back(bftest::MakeQuad({}));
    std::vector<std::unique_ptr<QM_Material>> materials;
    materials.push_back(bftest::MakeQuadMaterial({""}));
    const std::string path = (dir.Path() / "panel.qmf").string();
    ASSERT_TRUE(bftest::SaveAndLoad(path, std::move(objects), std::move(materials)));
    qwMesh* mesh = manager->LoadMesh(path);
    ASSERT_NE(mesh, nullptr);
    auto* scene = new qwScene();
    for (int i = 0; i < 100; ++i) {
        auto* model = new qwModel(mesh);
        // A wall in front of the camera, every quad inside the view.
        model->SetPosition(
            {(static_cast<float>(i % 10) - 4.5f) * 40.0f, 0.0f, 400.0f + static_cast<float>(i / 10) * 40.0f});
        model->SetSortKey(i % 3); // equal keys among them
        scene->AddObject(model);
    }
    manager->AddObject(scene);
    trail = new qwEffectBatch(qwEffectBatchParams{});
    manager->AddObject(trail);

    constexpr float kFrame = 1.0f / 30.0f;
    for (int i = 0; i < 10; ++i)
        Frame(kFrame);
    ASSERT_GE(qwGraphicsManager::GetTrianglesDrawn(), 200u); // every model drew its quad

    bftest::HeapCounter::Start();
    for (int i = 0; i < 100; ++i)
        Frame(kFrame);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

// The GUI rebuilds its quads every frame: each quad's new vertices and indices are allocated and
// the old ones freed. The freed space is taken again, so the pools neither grow nor allocate.
TEST_F(NoAllocationTest, AGuiRebuildingItsQuadsEveryFrameReusesThePools)
{
    constexpr int kQuads = 300;
    constexpr std::uint32_t kGuiFormat = 0x144, kSystemMem = 2;
    std::vector<std::uint32_t> vertices(kQuads, 0), indices(kQuads, 0);
    const auto frame = [&] {
        for (int q = 0; q < kQuads; ++q) {
            const std::uint32_t v = manager->AllocVertices(4, kGuiFormat, kSystemMem);
            const std::uint32_t i = manager->AllocIndices(6, kSystemMem);
            ASSERT_NE(v, 0u);
            ASSERT_NE(i, 0u);
            manager->FreeVertices(vertices[q]);
            manager->FreeIndices(indices[q]);
            vertices[q] = v;
            indices[q] = i;
        }
    };
    for (int f = 0; f < 40; ++f) // past the frame that uses up the index pool's first free range
        frame();
    auto& pools = manager->GetBufferPools();
    const std::size_t vertexPools = pools.VertexPools().Pools().size();
    const std::size_t indexPools = pools.IndexPools().Pools().size();

    bftest::HeapCounter::Start();
    for (int f = 0; f < 1000; ++f)
        frame();
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    EXPECT_EQ(pools.VertexPools().Pools().size(), vertexPools);
    EXPECT_EQ(pools.IndexPools().Pools().size(), indexPools);
    for (int q = 0; q < kQuads; ++q) {
        manager->FreeVertices(vertices[q]);
        manager->FreeIndices(indices[q]);
    }
}

} // namespace

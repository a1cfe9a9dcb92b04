// After a warm-up, a frame of a running emitter (without trails), a trail fed every frame and 50
// billboards makes no heap allocation: the objects write into their own buffers and the graphics
// manager's lists keep their capacity. Every operator new of the process is counted while the
// frames run; BF_TRACE_ALLOC=1 prints the call stack of each one.

#include <gtest/gtest.h>

#include <cmath>

#include "render/qwBillboard.h"
#include "render/qwEffectBatch.h"
#include "render/qwParticleEmitter.h"
#include "tests/render/GraphicsTestHelpers.h"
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

} // namespace

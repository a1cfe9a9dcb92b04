// A trail fed a point every frame and a bolt laid out again every frame: after the warm-up their
// updates and draws take nothing from the heap (the points live in a ring that stops growing at
// the maximum point count, the pass's vertices in a scratch list sized once).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "render/effects/qwEffectBolt.h"
#include "tests/render/effects/EffectTestHelpers.h"

namespace {

std::atomic<std::size_t> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using efftest::EffectTest;

TEST_F(EffectTest, FramesAfterTheWarmUpAllocateNothing)
{
    qwEffectBatchParams params;
    params.secondWidth = 3.0f;
    params.merge = true;
    params.colorFade = true;
    params.fadeTime = 2.0f;
    auto* trail = Add(new qwEffectBatch(params));
    qwEffectBoltParams boltParams;
    boltParams.end = {0, 100, 0};
    boltParams.interval = 0.0f;
    boltParams.intervalSpread = 0.0f;
    auto* bolt = Add(new qwEffectBolt(boltParams));
    Log().SetEnabled(false);
    qwUpdateContext update;
    update.frameTime = 0.05f;
    qwRenderContext& render = *manager->GetRenderContext();
    auto frame = [&](int i) {
        // A winding path, so merging both moves the newest point and adds points.
        trail->AddPoint({static_cast<float>((i * 7) % 23), static_cast<float>(i) * 3.0f, 0.0f});
        trail->Update(update);
        bolt->Update(update);
        trail->Render(render);
        bolt->Render(render);
    };
    for (int i = 0; i < 30; ++i)
        frame(i);
    const std::size_t before = g_allocations.load();
    ASSERT_GT(before, 0u); // the counter sees the program's allocations
    for (int i = 30; i < 130; ++i)
        frame(i);
    EXPECT_EQ(g_allocations.load() - before, 0u);
    EXPECT_GT(trail->GetPointCount(), 2u);
    EXPECT_EQ(bolt->GetPointCount(), 6u);
}

} // namespace

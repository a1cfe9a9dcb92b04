// A trail fed a point every frame and a bolt laid out again every frame: after the warm-up their
// updates and draws take nothing from the heap (the points live in a ring that stops growing at
// the maximum point count, the pass's vertices in a scratch list sized once).

#include <gtest/gtest.h>

#include "render/effects/qwEffectBolt.h"
#include "tests/render/effects/EffectTestHelpers.h"
#include "tests/support/heap/HeapCounter.h"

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
    bftest::HeapCounter::Start();
    for (int i = 0; i < 30; ++i)
        frame(i);
    ASSERT_GT(bftest::HeapCounter::Stop(), 0u); // the counter sees the warm-up's allocations
    bftest::HeapCounter::Start();
    for (int i = 30; i < 130; ++i)
        frame(i);
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
    EXPECT_GT(trail->GetPointCount(), 2u);
    EXPECT_EQ(bolt->GetPointCount(), 6u);
}

} // namespace

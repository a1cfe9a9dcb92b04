// A running emitter allocates nothing per frame once it is warm: particles come from the pool, the
// quads go into the buffers made at creation and the transparent queue keeps its capacity.

#include <gtest/gtest.h>

#include "tests/render/particles/ParticleTestFixture.h"
#include "tests/support/heap/HeapCounter.h"

namespace {

using bftest::ParticleTest;

TEST_F(ParticleTest, ARunningEmitterAllocatesNothingPerFrame)
{
    qwParticleEmitterParams p;
    p.emissionRate = 60.0f; // particles are born and die every frame
    p.life = 1.0f;
    p.lifeSpread = 0.0f; // a steady count: the warm-up sees the largest frame
    p.textureMode = 1;
    p.textureList = {"a.tga", "b.tga"};
    p.collide = true;
    p.hitCallback = [](const qwVector3&, const qwVector3&, const qwVector3&, void*) {};
    qwParticleEmitter* e = Add(p);
    e->SetCollisionCallback([](qwVector3& h, qwVector3& n, const qwVector3&, const qwVector3& to, void*&) {
        h = to;
        n = {0.0f, 1.0f, 0.0f};
        return to.y < -5.0f;
    });
    qwRenderContext& ctx = *manager->GetRenderContext();
    Device()->GetTestControl()->Log().SetEnabled(false);
    auto frame = [&] {
        e->Update(1.0f / 30.0f);
        e->Render(ctx);
        manager->RenderTransparentTriangles();
    };
    for (int i = 0; i < 60; ++i)
        frame();
    ASSERT_GT(e->GetParticleCount(), 20);
    bftest::HeapCounter::Start();
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(bftest::HeapCounter::Stop(), 0u);
}

} // namespace

// A running emitter allocates nothing per frame once it is warm: particles come from the pool, the
// quads go into the buffers made at creation and the transparent queue keeps its capacity.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/render/particles/ParticleTestFixture.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BF_COUNT_WITH_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BF_COUNT_WITH_SANITIZER_HOOKS 1
#endif

#ifdef BF_COUNT_WITH_SANITIZER_HOOKS
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_allocations{0};

void Count()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

#ifdef BF_COUNT_WITH_SANITIZER_HOOKS
// The sanitizer owns the allocation functions; its hook sees every allocation.
namespace {
void OnMalloc(const volatile void*, std::size_t)
{
    Count();
}
void OnFree(const volatile void*) {}
const int g_hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace
#else
void* operator new(std::size_t size)
{
    Count();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
#endif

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
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i)
        frame();
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0u);
}

} // namespace

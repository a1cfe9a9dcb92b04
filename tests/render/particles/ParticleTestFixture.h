#pragma once
// Particle emitters on the recording null device: a manager, emitters put in its render list, the
// transparent records they queue and the vertices they wrote.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/particles/qwParticleEmitter.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTextureCache.h"
#include "render/pools/qwVertexBuffer.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/textures/qwTexture.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace bftest {

struct ParticleVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// Parameters that keep particles where they are born for as long as a test runs.
inline qwParticleEmitterParams StillParams()
{
    qwParticleEmitterParams p;
    p.emissionRate = 0.0f;
    p.velocity = {0.0f, 0.0f, 0.0f};
    p.velocitySpread = {0.0f, 0.0f, 0.0f};
    p.acceleration = {0.0f, 0.0f, 0.0f};
    p.life = 100.0f;
    p.lifeSpread = 0.0f;
    p.startColorSpread = {0.0f, 0.0f, 0.0f, 0.0f};
    return p;
}

class ParticleTest : public NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        Device()->SetTransform(gfx::ts::View, math::Identity());
    }
    void TearDown() override
    {
        qwParticleEmitter::SetDefaultCollisionCallback({});
        manager.reset();
        qwTextureCache::ReleaseAll();
        qwImageList::ReleaseAll();
        NullGraphicsTest::TearDown();
    }

    // An emitter in the render list (created there); the list holds it.
    qwParticleEmitter* Add(const qwParticleEmitterParams& params, const std::string& texture = {})
    {
        auto* e = new qwParticleEmitter(texture, &params);
        manager->AddObject(e);
        return e;
    }
    void RenderOne(qwParticleEmitter& e) { e.Render(*manager->GetRenderContext()); }

    // A vertex buffer lock the device saw: where it starts and how much it takes, in vertices.
    struct VertexLock
    {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t flags = 0;
    };
    // The vertex buffer locks since the log was last cleared, reads by the tests left out.
    std::vector<VertexLock> VertexLocks() const
    {
        std::vector<VertexLock> locks;
        for (const std::string& line : Lines(gfx::Op::Lock)) {
            unsigned offset = 0, size = 0, flags = 0;
            if (std::sscanf(line.c_str(), "Lock vb%*u %u %u %x", &offset, &size, &flags) == 3 &&
                !(flags & gfx::lock::ReadOnly))
                locks.push_back({offset / 24, size / 24, flags});
        }
        return locks;
    }
    // The vertex the last draw's quads start at: each draw writes behind the one before.
    std::uint32_t LastFirstVertex() const
    {
        const std::vector<VertexLock> locks = VertexLocks();
        return locks.empty() ? 0 : locks.back().first;
    }

    std::vector<ParticleVertex> Vertices(qwParticleEmitter& e, std::uint32_t first, std::uint32_t count)
    {
        std::vector<ParticleVertex> out(count);
        gfx::VertexBuffer* vb = e.GetVertexBuffer()->GetD3DBuffer();
        std::uint8_t* data = nullptr;
        if (gfx::Succeeded(vb->Lock(first * 24, count * 24, &data, gfx::lock::ReadOnly)) && data) {
            std::memcpy(out.data(), data, count * sizeof(ParticleVertex));
            vb->Unlock();
        }
        return out;
    }
};

} // namespace bftest

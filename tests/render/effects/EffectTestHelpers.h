#pragma once
// What the trail and bolt tests share: a null device with a manager, a view set on the device,
// one draw of a trail with the strips it drew, and the vertices read back from its buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/math/Matrix.h"
#include "render/billboard/qwBillboardVertexBuffer.h"
#include "render/effects/qwEffectBatch.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/render/manager/GraphicsTestHelpers.h"

namespace efftest {

using Vertex = qwEffectBatch::Vertex;

struct Strip
{
    std::uint32_t first = 0;
    std::uint32_t triangles = 0;
    gfx::Result result = gfx::Ok;
};

inline qwVector3 PositionOf(const Vertex& v)
{
    return {v.x, v.y, v.z};
}

inline std::uint32_t AlphaOf(const Vertex& v)
{
    return v.color >> 24;
}

inline bool Near(const qwVector3& a, const qwVector3& b, float tolerance = 1e-3f)
{
    return (a - b).Length() <= tolerance;
}

class EffectTest : public bftest::NullGraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Start());
        SetView(math::Identity());
    }

    void SetView(const math::Matrix& view) { Device()->SetTransform(gfx::ts::View, view); }

    // Into the render list, which creates it, and through one update without time so its world
    // matrix is set.
    template <class T> T* Add(T* object)
    {
        manager->AddObject(object);
        manager->UpdateScene(0.0f);
        return object;
    }

    static void Step(qwEffectBatch& batch, float seconds)
    {
        qwUpdateContext ctx;
        ctx.frameTime = seconds;
        batch.Update(ctx);
    }

    // One draw with a fresh log; the strips it drew.
    std::vector<Strip> Draw(qwEffectBatch& batch)
    {
        ClearLog();
        batch.Render(*manager->GetRenderContext());
        std::vector<Strip> strips;
        for (const gfx::CallRecord& r : Log().Records()) {
            if (r.op != gfx::Op::DrawPrimitive)
                continue;
            EXPECT_EQ(r.text.rfind("DrawPrimitive TriangleStrip ", 0), 0u) << r.text;
            Strip s;
            std::sscanf(r.text.c_str(), "DrawPrimitive TriangleStrip %u %u", &s.first, &s.triangles);
            s.result = r.result;
            strips.push_back(s);
        }
        return strips;
    }

    // The vertices a strip drew (triangles + 3 of them: the strip leaves its last triangle out).
    static std::vector<Vertex> StripVertices(qwEffectBatch& batch, const Strip& strip)
    {
        return ReadVertices(batch, strip.first, strip.triangles + 3);
    }

    static std::vector<Vertex> ReadVertices(qwEffectBatch& batch, std::uint32_t first, std::uint32_t count)
    {
        std::vector<Vertex> out(count);
        gfx::VertexBuffer* vb = batch.GetVertexBuffer() ? batch.GetVertexBuffer()->GetD3DBuffer() : nullptr;
        std::uint8_t* data = nullptr;
        if (!vb || gfx::Failed(vb->Lock(first * sizeof(Vertex), count * sizeof(Vertex), &data, gfx::lock::ReadOnly)) ||
            !data) {
            ADD_FAILURE() << "vertices " << first << " + " << count << " cannot be read";
            return {};
        }
        std::memcpy(out.data(), data, count * sizeof(Vertex));
        vb->Unlock();
        return out;
    }
};

} // namespace efftest

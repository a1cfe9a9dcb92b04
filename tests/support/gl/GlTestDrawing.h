#pragma once
// Small things the headless GL tests draw through the graphics manager: a view in clip space, a
// texture of four coloured rows, a node that draws its own vertices as a triangle list through
// its material, and a frame read back.

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "render/frame/qwMaterial.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTexture.h"

namespace bftest {

// No camera and identity view and projection: positions are clip coordinates, with z from 0 (near)
// to 1 (far).
inline void DrawInClipSpace(qwGraphicsManager& manager)
{
    manager.SetCamera(nullptr, false);
    manager.GetDevice()->SetTransform(gfx::ts::View, math::Identity());
    manager.GetDevice()->SetTransform(gfx::ts::Projection, math::Identity());
}

// Draws one frame of the manager's scene and reads back its top-left width x height pixels: BGR,
// top row first.
inline std::vector<std::uint8_t> RenderAndReadBack(qwGraphicsManager& manager, int width, int height)
{
    manager.UpdateScene(0.01f);
    EXPECT_EQ(manager.Render(), gfx::Ok);
    std::vector<std::uint8_t> bgr;
    EXPECT_EQ(manager.GetDevice()->ReadBackBuffer({0, 0, width, height}, bgr), gfx::Ok);
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    EXPECT_EQ(bgr.size(), bytes);
    bgr.resize(bytes);
    return bgr;
}

// A one-level 4 x 4 texture whose row y is rows[y] (0xAARRGGBB), for a material's stage.
inline qwTexture* RowTexture(gfx::Device* device, const std::array<std::uint32_t, 4>& rows)
{
    auto* texture = new qwTexture;
    if (!texture->Create(4, 4, device, gfx::Format::A8R8G8B8, 1, 0, gfx::Pool::Managed)) {
        delete texture;
        return nullptr;
    }
    gfx::LockedRect locked;
    if (gfx::Succeeded(texture->LockRect(0, &locked, nullptr, 0))) {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &rows[y], 4);
        texture->UnlockRect(0);
    }
    return texture;
}

// Draws its vertices (floats, one format) as a triangle list through its material, with an
// identity world matrix.
class GeometryObject : public qw3DObject
{
public:
    GeometryObject(std::uint32_t format, std::uint32_t stride, std::vector<float> vertices)
        : format_(format), stride_(stride), vertices_(std::move(vertices))
    {
    }
    bool Render(qwRenderContext& ctx) override
    {
        material.Apply(*ctx.manager);
        ctx.device->SetTransform(gfx::ts::World, math::Identity());
        ctx.manager->SetVertexShader(format_);
        const auto bytes = static_cast<std::uint32_t>(vertices_.size() * sizeof(float));
        gfx::VertexBuffer* vb = nullptr;
        if (gfx::Failed(
                ctx.device->CreateVertexBuffer(bytes, gfx::usage::WriteOnly, format_, gfx::Pool::SystemMem, &vb)))
            return true;
        std::uint8_t* p = nullptr;
        if (gfx::Succeeded(vb->Lock(0, 0, &p, 0))) {
            std::memcpy(p, vertices_.data(), bytes);
            vb->Unlock();
        }
        ctx.device->SetStreamSource(0, vb, stride_);
        ctx.device->DrawPrimitive(gfx::PrimitiveType::TriangleList, 0, bytes / stride_ / 3);
        ctx.device->SetStreamSource(0, nullptr, 0);
        vb->Release();
        return true;
    }
    qwMaterial material;

private:
    std::uint32_t format_, stride_;
    std::vector<float> vertices_;
};

} // namespace bftest

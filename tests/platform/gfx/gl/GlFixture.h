/*
 * Test fixture that gives each GL test a device with a chosen back-buffer size. It then tears the
 * device down in a fixed order, so that a leaked reference or a pending GL error fails the test.
 * Open must run before any helper and Close after all of them; SetUp and TearDown do this for the
 * default 64x64 size. In between, vertices built by RhwQuad or FullQuad are uploaded and drawn by
 * Draw, and textures made through MakeTexture are collected in kept. Pixel and Frame read the
 * result back, and Near compares colours with a tolerance.
 */
#pragma once
// A GL device over the headless EGL context (64x64 unless a test asks otherwise), with helpers that
// draw from a vertex array and read pixels back. A context that cannot be made fails the test; it
// skips only under BRICKFALL_SKIP_GL=1.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gl/GlBackend.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "services/base/qwDiagnostics.h"

namespace gltest {

using Rgb = std::array<int, 3>;

using bftest::SkipGl;

// Pre-transformed vertices (the GUI's formats).
struct RhwColor
{
    float x, y, z, rhw;
    std::uint32_t color;
};
struct RhwColorTex
{
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
struct RhwColorTex2
{
    float x, y, z, rhw;
    std::uint32_t color;
    float u0, v0, u1, v1;
};
// Transformed vertices.
struct XyzColor
{
    float x, y, z;
    std::uint32_t color;
};
struct XyzNormal
{
    float x, y, z, nx, ny, nz;
};
struct XyzNormalTex
{
    float x, y, z, nx, ny, nz, u, v;
};

inline constexpr std::uint32_t FvfRhwColor = 0x44;
inline constexpr std::uint32_t FvfRhwColorTex = 0x144;
inline constexpr std::uint32_t FvfRhwColorTex2 = 0x244;
inline constexpr std::uint32_t FvfXyzColor = 0x42;
inline constexpr std::uint32_t FvfXyzNormal = 0x12;
inline constexpr std::uint32_t FvfXyzNormalTex = 0x112;

// A screen rectangle as two triangles of pre-transformed vertices covering pixels x0..x1-1 by
// y0..y1-1 (corners half a pixel out, as the GUI places its quads).
inline std::vector<RhwColorTex> RhwQuad(int x0, int y0, int x1, int y1, std::uint32_t color, float z = 1.0f)
{
    // Example: x0=2, x1=5 gives l=1.5 and r=4.5, so the edges fall between pixel centres and
    // pixels 2, 3 and 4 are covered.
    const float l = x0 - 0.5f, t = y0 - 0.5f, r = x1 - 0.5f, b = y1 - 0.5f;
    const RhwColorTex a{l, t, z, 1, color, 0, 0}, bq{r, t, z, 1, color, 1, 0}, c{r, b, z, 1, color, 1, 1},
        d{l, b, z, 1, color, 0, 1};
    // Both triangles share the diagonal a-c; u and v run from 0 to 1 across the rectangle.
    return {a, bq, c, a, c, d};
}

// A quad over the whole clip square at depth z, two triangles facing -z (seen from the origin).
template <class V> std::vector<V> FullQuad(V corner, float z = 0.5f)
{
    // Each corner starts as a copy of the caller's vertex, so colour, normal and texture fields
    // carry over and only x, y and z are overwritten; V must have those three members.
    V a = corner, b = corner, c = corner, d = corner;
    a.x = -1, a.y = 1;
    b.x = 1, b.y = 1;
    c.x = 1, c.y = -1;
    d.x = -1, d.y = -1;
    a.z = b.z = c.z = d.z = z;
    return {a, b, c, a, c, d};
}

class GlDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override { Open(64, 64); }
    void TearDown() override { Close(); }

    // Open overwrites factory and device without releasing them, so a test that reopens at another
    // size must call Close first.
    void Open(std::uint32_t w, std::uint32_t h)
    {
        if (SkipGl()) {
            GTEST_SKIP() << "BRICKFALL_SKIP_GL=1: the GL tests are switched off";
        }
        // Collects diagnostics output during creation so a failed CreateDevice can report why.
        qw::DiagnosticsCapture capture;
        factory = gfx::gl::CreateHeadlessFactory();
        ASSERT_NE(factory, nullptr);
        params = {};
        params.backBufferWidth = w;
        params.backBufferHeight = h;
        params.backBufferFormat = gfx::Format::X8R8G8B8;
        params.backBufferCount = 1;
        params.windowed = true;
        params.autoDepthStencil = true;
        params.depthFormat = gfx::Format::D24X8;
        const gfx::Result r =
            factory->CreateDevice(0, gfx::DevType::Hal, &host, gfx::create::HardwareVP, params, &device);
        // Fatal assertions here only return from Open; when Open runs from SetUp, gtest then skips
        // the test body.
        ASSERT_EQ(r, gfx::Ok) << "no headless OpenGL device: " << capture.output;
        ASSERT_NE(device, nullptr);
        control = device->GetTestControl();
    }

    void Close()
    {
        if (device) {
            // GL errors left unread at the end fail the test even when every draw reported Ok.
            EXPECT_EQ(gfx::gl::TakeGlErrors(), 0u);
            // Unbinds the stream, indices and every texture stage so the device holds no
            // references of its own before the final count check.
            device->SetStreamSource(0, nullptr, 0);
            device->SetIndices(nullptr, 0);
            for (std::uint32_t s = 0; s < gfx::MaxTextureStages; ++s) {
                device->SetTexture(s, nullptr);
            }
            // Kept textures are released before the device, because the device's Release is
            // expected to drop its count to exactly zero.
            for (gfx::Texture* t : kept) {
                t->Release();
            }
            kept.clear();
            EXPECT_EQ(device->Release(), 0u) << "a test left a resource alive";
            device = nullptr;
        }
        if (factory) {
            factory->Release();
            factory = nullptr;
        }
    }

    void ClearAll(std::uint32_t argb = 0xFF000000u)
    {
        ASSERT_EQ(device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, argb, 1.0f, 0), gfx::Ok);
    }

    // Draws the vertices from a fresh SystemMem buffer.
    template <class V>
    void Draw(std::uint32_t fvf, const std::vector<V>& vertices,
              gfx::PrimitiveType type = gfx::PrimitiveType::TriangleList)
    {
        const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(V));
        gfx::VertexBuffer* vb = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(bytes, gfx::usage::WriteOnly, fvf, gfx::Pool::SystemMem, &vb), gfx::Ok);
        std::uint8_t* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), gfx::Ok);
        std::memcpy(p, vertices.data(), bytes);
        vb->Unlock();
        device->SetVertexShader(fvf);
        device->SetStreamSource(0, vb, sizeof(V));
        const auto n = static_cast<std::uint32_t>(vertices.size());
        // Example: 6 TriangleList vertices give 2 primitives, 4 LineList vertices give 2, and any
        // other type (strips, fans) of 4 vertices gives 2.
        const std::uint32_t prims = type == gfx::PrimitiveType::TriangleList ? n / 3
                                    : type == gfx::PrimitiveType::LineList   ? n / 2
                                                                             : n - 2;
        EXPECT_EQ(device->DrawPrimitive(type, 0, prims), gfx::Ok);
        // Unbinding before Release lets the buffer go at once and leaves no stream bound for Close
        // to find.
        device->SetStreamSource(0, nullptr, 0);
        vb->Release();
    }

    // A texture the fixture releases when the test ends.
    gfx::Texture* MakeTexture(std::uint32_t w, std::uint32_t h, std::uint32_t levels, gfx::Format format)
    {
        gfx::Texture* t = nullptr;
        // Only a texture that was actually created is added to kept; on failure the caller gets
        // null and nothing is tracked.
        EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, gfx::Pool::Managed, &t), gfx::Ok);
        if (t) {
            kept.push_back(t);
        }
        return t;
    }

    // A texture of the given texels (0xAARRGGBB, rows from the top) in A8R8G8B8, released when the
    // test ends.
    gfx::Texture* MakeTexture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& argb)
    {
        gfx::Texture* t = MakeTexture(w, h, 1, gfx::Format::A8R8G8B8);
        if (t) {
            Fill(t, 0, argb);
        }
        return t;
    }

    // A texture of the given texels bound on stage 0, lighting off: the usual start of a texture test.
    gfx::Texture* BindTexture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& argb)
    {
        gfx::Texture* t = MakeTexture(w, h, argb);
        device->SetRenderState(gfx::rs::Lighting, 0);
        device->SetTexture(0, t);
        return t;
    }

    // Copies desc.width*4 bytes per row but advances the destination by lr.pitch, which can be
    // wider than a row; argb must hold at least width*height texels for that level.
    static void Fill(gfx::Texture* t, std::uint32_t level, const std::vector<std::uint32_t>& argb)
    {
        gfx::SurfaceDesc desc;
        ASSERT_EQ(t->GetLevelDesc(level, &desc), gfx::Ok);
        gfx::LockedRect lr;
        ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), gfx::Ok);
        for (std::uint32_t y = 0; y < desc.height; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(lr.bits) + static_cast<std::size_t>(y) * lr.pitch,
                        argb.data() + static_cast<std::size_t>(y) * desc.width, desc.width * 4);
        }
        t->UnlockRect(level);
    }

    // ReadBackBuffer yields bytes in BGR order, which are swapped here to RGB; a readback of the
    // wrong size returns -1 in every channel so that any Near check against it fails.
    Rgb Pixel(int x, int y)
    {
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->ReadBackBuffer({x, y, x + 1, y + 1}, bgr), gfx::Ok);
        if (bgr.size() != 3) {
            return {-1, -1, -1};
        }
        return {bgr[2], bgr[1], bgr[0]};
    }

    // Reads the whole back buffer at the size passed to Open, as raw BGR bytes.
    std::vector<std::uint8_t> Frame()
    {
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->ReadBackBuffer({0, 0, static_cast<std::int32_t>(params.backBufferWidth),
                                          static_cast<std::int32_t>(params.backBufferHeight)},
                                         bgr),
                  gfx::Ok);
        return bgr;
    }

    // Unlit, untextured, no depth: flat vertex colours straight to the pixels.
    void FlatState()
    {
        device->SetRenderState(gfx::rs::Lighting, 0);
        // With culling off, quads draw whichever way they are wound.
        device->SetRenderState(gfx::rs::CullMode, gfx::cull::None);
        // Stage 0 passes the diffuse colour and alpha through unchanged, so a pixel shows the
        // vertex colour exactly.
        device->SetTextureStageState(0, gfx::tss::ColorOp, gfx::top::SelectArg1);
        device->SetTextureStageState(0, gfx::tss::ColorArg1, gfx::ta::Diffuse);
        device->SetTextureStageState(0, gfx::tss::AlphaOp, gfx::top::SelectArg1);
        device->SetTextureStageState(0, gfx::tss::AlphaArg1, gfx::ta::Diffuse);
    }

    // The host stays 64x64 whatever size Open asks for the back buffer.
    gfx::gl::HeadlessWindowHost host{64, 64};
    gfx::Factory* factory = nullptr;
    gfx::Device* device = nullptr;
    // Obtained from the device in Open and valid only until Close releases it.
    gfx::TestControl* control = nullptr;
    gfx::PresentParams params;
    std::vector<gfx::Texture*> kept; // released by Close
};

// For use in EXPECT_TRUE: each channel may differ by up to tolerance inclusive; for example, got
// 128 against want 125 passes at tolerance 3 and fails at 2. The failure message lists both
// triples.
inline ::testing::AssertionResult Near(const Rgb& got, const Rgb& want, int tolerance)
{
    for (int i = 0; i < 3; ++i) {
        if (std::abs(got[i] - want[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << got[0] << ", " << got[1] << ", " << got[2] << "), want (" << want[0] << ", " << want[1]
                   << ", " << want[2] << ") +-" << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace gltest

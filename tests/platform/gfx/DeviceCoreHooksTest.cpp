// A backend derived from the device core sees draws, uploads and destruction through its hooks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/null/NullDevice.h"

using namespace gfx;

namespace {

// Overrides the core's hooks to write each one as a text line in events, in call order, so the
// test can compare the whole sequence at once.
class HookedDevice final : public null::DeviceCore
{
public:
    using DeviceCore::DeviceCore;

    std::vector<std::string> events;

protected:
    void OnDraw(const null::DrawInfo& d) override
    {
        events.push_back("draw " + std::to_string(d.vertexCount) + " stride " + std::to_string(d.stride) +
                         (d.indexed ? " indexed" : ""));
    }
    void OnClear(const Rect& area, std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override
    {
        events.push_back("clear " + std::to_string(area.right - area.left));
        // Passes on to the core so the colour buffer is still filled; the ColorBuffer check after
        // the clear depends on it.
        DeviceCore::OnClear(area, flags, argb, z, stencil);
    }

public:
    void OnBufferUnlocked(null::BufferCore& b, std::uint32_t begin, std::uint32_t end, bool discarded) override
    {
        events.push_back("upload " + b.Name() + " " + std::to_string(begin) + ".." + std::to_string(end) +
                         (discarded ? " discarded" : ""));
    }
    void OnTextureUnlocked(null::NullTexture& t, std::uint32_t level) override
    {
        events.push_back("upload " + t.Name() + " level " + std::to_string(level));
    }
    void OnResourceDestroyed(null::ResourceCore& r) override { events.push_back("destroy " + r.Name()); }
};

TEST(DeviceCoreHooks, BackendSeesDrawsUploadsAndDestruction)
{
    Caps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = 256;
    PresentParams pp;
    pp.backBufferWidth = 32;
    pp.backBufferHeight = 16;
    // Allocated with new because the device is reference-counted; the final Release must return 0.
    auto* dev = new HookedDevice(nullptr, 0, caps, create::SoftwareVP, nullptr, pp);

    VertexBuffer* vb = nullptr;
    ASSERT_EQ(dev->CreateVertexBuffer(24 * 6, usage::Dynamic, 0x142, Pool::Default, &vb), Ok);
    std::uint8_t* p = nullptr;
    // Nested locks are merged into one upload, from the lowest begin to the highest end: 24..72
    // and 96..120 become 24..120 on the outer Unlock.
    vb->Lock(24, 48, &p, lock::NoOverwrite);
    vb->Lock(96, 24, &p, lock::NoOverwrite); // nested: one upload covering both
    vb->Unlock();
    vb->Unlock();
    vb->Lock(0, 24, &p, lock::Discard); // a discard filled with garbage uploads the whole buffer
    vb->Unlock();
    vb->Lock(0, 24, &p, lock::ReadOnly); // nothing written, nothing to upload
    vb->Unlock();
    dev->SetDiscardFill(false);
    // With the fill off, the nested discard and no-overwrite locks give one upload, 48..120, still
    // flagged as discarded.
    vb->Lock(48, 24, &p, lock::Discard); // without the fill only the written bytes changed
    vb->Lock(96, 24, &p, lock::NoOverwrite);
    vb->Unlock();
    vb->Unlock();
    vb->Lock(0, 24, &p, lock::NoOverwrite); // the discard is told once
    vb->Unlock();

    Texture* t = nullptr;
    // Resource names appear to carry a counter shared across kinds: this buffer is vb1 and the
    // texture made after it is tex2.
    ASSERT_EQ(dev->CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, &t), Ok);
    LockedRect lr;
    t->LockRect(1, &lr, nullptr, 0);
    t->UnlockRect(1);

    dev->SetVertexShader(0x142);
    dev->SetStreamSource(0, vb, 24);
    // Four strip triangles need 4 + 2 = 6 vertices, which is the vertex count the draw hook
    // reports.
    dev->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 4);
    // With no rectangles the clear covers the whole 32-pixel-wide back buffer. Index 5 lies in its
    // first row, so that pixel takes the clear colour.
    dev->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0);
    EXPECT_EQ(dev->ColorBuffer()[5], 0xFF00FF00u);
    EXPECT_EQ(dev->VertexFormat(), 0x142u);
    dev->SetRenderState(rs::FogStart, FloatBits(12.5f));
    // FloatBits and BitsFloat carry a float through the 32-bit render-state value unchanged.
    EXPECT_EQ(BitsFloat(dev->RenderStateValue(rs::FogStart)), 12.5f);

    // Unbinding first drops the stream's reference, so releasing the buffer destroys it now and
    // "destroy vb1" comes before "destroy tex2".
    dev->SetStreamSource(0, nullptr, 0);
    vb->Release();
    t->Release();
    EXPECT_EQ(dev->events,
              (std::vector<std::string>{"upload vb1 24..120", "upload vb1 0..144 discarded",
                                        "upload vb1 48..120 discarded", "upload vb1 0..24", "upload tex2 level 1",
                                        "draw 6 stride 24", "clear 32", "destroy vb1", "destroy tex2"}));
    EXPECT_EQ(dev->Release(), 0u);
}

} // namespace

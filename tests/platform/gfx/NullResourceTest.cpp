/*
 * Exercises resources made by the null device through the NullDeviceTest fixture. It covers
 * vertex-buffer locks with discard and no-overwrite flags, lock bounds, descriptors and the lock
 * log, plus texture mip chains, pitch and sub-rectangle locks. It also covers back-buffer clears
 * read back as bytes, resizing through Reset, and the FVF layout and vertex-count helpers. Byte
 * patterns written and then read back show which lock modes keep contents and which fill them with
 * DeviceCore::GarbageByte.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gfx/null/NullDevice.h"
#include "tests/platform/gfx/NullDeviceFixture.h"

using namespace gfx;

namespace {

// True when all n bytes at p equal v, and also true for n of zero.
bool AllBytes(const std::uint8_t* p, std::size_t n, std::uint8_t v)
{
    return std::all_of(p, p + n, [v](std::uint8_t b) { return b == v; });
}

TEST_F(NullDeviceTest, DiscardAndNoOverwriteLocks)
{
    VertexBuffer* vb = MakeVb(256, Pool::Default, 0x142, usage::WriteOnly | usage::Dynamic);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), Ok);
    EXPECT_TRUE(AllBytes(p, 256, 0)); // new buffers hold zeros
    std::fill(p, p + 256, std::uint8_t{0x11});
    EXPECT_EQ(vb->Unlock(), Ok);
    EXPECT_EQ(vb->Unlock(), Ok); // a second Unlock does nothing

    // NoOverwrite hands back the existing contents, so the 0x11 fill is still there.
    ASSERT_EQ(vb->Lock(0, 64, &p, lock::NoOverwrite), Ok);
    EXPECT_TRUE(AllBytes(p, 64, 0x11));
    vb->Unlock();

    // While discard fill is on, a discard lock fills the buffer with GarbageByte before handing it
    // out.
    ASSERT_EQ(vb->Lock(0, 64, &p, lock::Discard), Ok);
    EXPECT_TRUE(AllBytes(p, 64, null::DeviceCore::GarbageByte));
    std::fill(p, p + 64, std::uint8_t{0x22});
    vb->Unlock();

    // Appending after a discard keeps what was written since.
    ASSERT_EQ(vb->Lock(64, 64, &p, lock::NoOverwrite), Ok);
    // The discard filled all 256 bytes, so everything past the 64 rewritten ones still holds
    // garbage.
    EXPECT_TRUE(AllBytes(p, 64, null::DeviceCore::GarbageByte));
    vb->Unlock();
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(vb->Lock(0, 0, &p, lock::NoOverwrite | lock::ReadOnly), Ok);
    EXPECT_TRUE(AllBytes(p, 64, 0x22));
    EXPECT_TRUE(AllBytes(p + 64, 192, null::DeviceCore::GarbageByte));
    vb->Unlock();

    // 200 + 57 = 257 passes the 256-byte end by one, so the lock fails and clears p; 0 + 256 ends
    // exactly at the end and is allowed.
    EXPECT_EQ(vb->Lock(200, 57, &p, 0), InvalidCall);
    EXPECT_EQ(p, nullptr);
    // An offset equal to the buffer size is refused even with a size of 0.
    EXPECT_EQ(vb->Lock(256, 0, &p, 0), InvalidCall);
    EXPECT_EQ(vb->Lock(0, 256, &p, 0), Ok);
    vb->Unlock();

    // With discard fill off, a discard lock returns the old bytes unchanged.
    control->SetDiscardFill(false);
    ASSERT_EQ(vb->Lock(0, 0, &p, lock::Discard), Ok);
    EXPECT_TRUE(AllBytes(p, 64, 0x22));
    vb->Unlock();

    VertexBufferDesc desc;
    ASSERT_EQ(vb->GetDesc(&desc), Ok);
    EXPECT_EQ(desc.size, 256u);
    EXPECT_EQ(desc.fvf, 0x142u);
    // The stored usage equals the WriteOnly and Dynamic flags the buffer was created with.
    EXPECT_EQ(desc.usage, 0x208u);
    EXPECT_EQ(desc.pool, Pool::Default);
    EXPECT_EQ(vb->Release(), 0u);
}

TEST_F(NullDeviceTest, LocksAreLogged)
{
    VertexBuffer* vb = MakeVb(64);
    std::uint8_t* p = nullptr;
    log->Clear();
    vb->Lock(0, 32, &p, lock::Discard | lock::NoSysLock);
    vb->Unlock();
    vb->Release();
    // Each log line names the buffer and its arguments: Lock gives the offset, the size and the
    // hex OR of the flags, and Release gives the count left.
    EXPECT_EQ(log->Lines(), (std::vector<std::string>{"Lock vb1 0 32 0x2800", "Unlock vb1", "Release vb1 0"}));
}

TEST_F(NullDeviceTest, TextureLevelsAndPitch)
{
    Texture* t = nullptr;
    // Zero levels asks for a full chain: 256 halves to 1 in eight steps, giving 9 levels, with the
    // height held at 1 once it gets there.
    ASSERT_EQ(device->CreateTexture(256, 64, 0, 0, Format::A8R8G8B8, Pool::Managed, &t), Ok);
    EXPECT_EQ(t->GetLevelCount(), 9u);
    SurfaceDesc d;
    ASSERT_EQ(t->GetLevelDesc(8, &d), Ok);
    EXPECT_EQ(d.width, 1u);
    EXPECT_EQ(d.height, 1u);
    EXPECT_EQ(t->GetLevelDesc(9, &d), InvalidCall);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), Ok);
    // Rows are padded past 256 * 4 = 1024 bytes to a multiple of 16, so callers must step by pitch
    // and not by width times 4.
    EXPECT_NE(lr.pitch, 256 * 4);
    EXPECT_GE(lr.pitch, 256 * 4);
    EXPECT_EQ(lr.pitch % 16, 0);
    // Every byte of all 64 rows is zero, padding included.
    EXPECT_TRUE(AllBytes(static_cast<std::uint8_t*>(lr.bits), static_cast<std::size_t>(lr.pitch) * 64, 0));
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), InvalidCall); // already locked
    EXPECT_EQ(t->UnlockRect(0), Ok);
    EXPECT_EQ(t->UnlockRect(0), Ok);
    t->Release();

    ASSERT_EQ(device->CreateTexture(256, 64, 7, 0, Format::R5G6B5, Pool::Managed, &t), Ok);
    EXPECT_EQ(t->GetLevelCount(), 7u);
    ASSERT_EQ(t->GetLevelDesc(6, &d), Ok);
    // With 7 levels the last is level 6: 256 >> 6 = 4 wide and 64 >> 6 = 1 high.
    EXPECT_EQ(d.width, 4u);
    EXPECT_EQ(d.height, 1u);
    EXPECT_EQ(d.format, Format::R5G6B5);

    // A rectangle lock points at the rectangle's first pixel.
    LockedRect whole, part;
    ASSERT_EQ(t->LockRect(1, &whole, nullptr, 0), Ok);
    t->UnlockRect(1);
    const Rect rc{3, 2, 10, 5};
    ASSERT_EQ(t->LockRect(1, &part, &rc, lock::NoSysLock), Ok);
    EXPECT_EQ(part.pitch, whole.pitch);
    // Level 1 is 128 x 32 at 2 bytes per R5G6B5 pixel, and the rectangle starts 2 rows down and 3
    // pixels in, so the pointer moves by 2 pitches plus 6 bytes.
    EXPECT_EQ(static_cast<std::uint8_t*>(part.bits) - static_cast<std::uint8_t*>(whole.bits), 2 * whole.pitch + 3 * 2);
    t->UnlockRect(1);
    t->Release();
}

TEST_F(NullDeviceTest, ClearFillsTheBackBufferThatReadBackReturns)
{
    // Read-back gives 3 bytes per pixel in blue, green, red order, so 0xFF333333 reads as 0x33
    // across all 800 x 600 pixels.
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target | clear::ZBuffer, 0xFF333333u, 1.0f, 0), Ok);
    std::vector<std::uint8_t> px;
    ASSERT_EQ(device->ReadBackBuffer({0, 0, 800, 600}, px), Ok);
    ASSERT_EQ(px.size(), 800u * 600u * 3u);
    EXPECT_TRUE(AllBytes(px.data(), px.size(), 0x33));

    const Rect rc{10, 20, 12, 21};
    // The right and bottom edges are exclusive, so only x 10 and 11 on row 20 change. Reading x 9
    // to 12 gives an untouched pixel, two pixels of 0x30 0x20 0x10, then another untouched pixel.
    ASSERT_EQ(device->Clear(1, &rc, clear::Target, 0xFF102030u, 1.0f, 0), Ok);
    ASSERT_EQ(device->ReadBackBuffer({9, 20, 13, 21}, px), Ok);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{0x33, 0x33, 0x33, 0x30, 0x20, 0x10, 0x30, 0x20, 0x10, 0x33, 0x33, 0x33}));

    // A clear outside the viewport leaves those pixels alone.
    device->SetViewport({0, 0, 100, 100, 0, 1});
    const Rect far{200, 200, 210, 210};
    // Clears are clipped to the 100 x 100 viewport, so this black clear changes nothing.
    device->Clear(1, &far, clear::Target, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(device->ReadBackBuffer({200, 200, 201, 201}, px), Ok);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{0x33, 0x33, 0x33}));
}

TEST_F(NullDeviceTest, ResetResizesTheBackBuffer)
{
    params.backBufferWidth = 320;
    params.backBufferHeight = 200;
    ASSERT_EQ(device->Reset(params), Ok);
    std::vector<std::uint8_t> px;
    EXPECT_EQ(device->ReadBackBuffer({0, 0, 320, 200}, px), Ok);
    // One column past the new 320 width is refused.
    EXPECT_EQ(device->ReadBackBuffer({0, 0, 321, 200}, px), InvalidCall);
}

// Expected stride and byte offsets for one FVF, where -1 marks an element the format lacks.
struct FvfCase
{
    std::uint32_t fvf;
    std::uint32_t stride;
    std::int32_t normal, diffuse, specular, tex0, tex1;
};

class FvfLayoutTest : public ::testing::TestWithParam<FvfCase>
{
};

TEST_P(FvfLayoutTest, StrideAndOffsets)
{
    const FvfCase& c = GetParam();
    const FvfLayoutInfo l = FvfLayout(c.fvf);
    EXPECT_TRUE(l.valid);
    EXPECT_EQ(l.stride, c.stride);
    EXPECT_EQ(l.position, 0);
    EXPECT_EQ(l.normal, c.normal);
    EXPECT_EQ(l.diffuse, c.diffuse);
    EXPECT_EQ(l.specular, c.specular);
    EXPECT_EQ(l.tex[0], c.tex0);
    EXPECT_EQ(l.tex[1], c.tex1);
}

// Offsets run back to back; for 0x252 they are normal at 12, diffuse at 12 + 12 = 24, first
// texture at 24 + 4 = 28 and second at 28 + 8 = 36, with stride 36 + 8 = 44.
INSTANTIATE_TEST_SUITE_P(
    Gfx, FvfLayoutTest,
    ::testing::Values(FvfCase{0x002, 12, -1, -1, -1, -1, -1}, FvfCase{0x102, 20, -1, -1, -1, 12, -1},
                      FvfCase{0x142, 24, -1, 12, -1, 16, -1}, FvfCase{0x144, 28, -1, 16, -1, 20, -1},
                      FvfCase{0x042, 16, -1, 12, -1, -1, -1}, FvfCase{0x112, 32, 12, -1, -1, 24, -1},
                      FvfCase{0x252, 44, 12, 24, -1, 28, 36}, FvfCase{0x0C2, 20, -1, 12, 16, -1, -1}));

TEST(FvfLayout, RefusesFormatsWithoutPosition)
{
    EXPECT_FALSE(FvfLayout(0).valid);
    EXPECT_FALSE(FvfLayout(0x140).valid);
    EXPECT_FALSE(FvfLayout(0x902).valid); // nine texture sets
    // A strip of 2 triangles needs 2 + 2 = 4 vertices, a line list needs 2 per line (4048 x 2 =
    // 8096), and zero primitives need none.
    EXPECT_EQ(VertexCountFor(PrimitiveType::TriangleStrip, 2), 4u);
    EXPECT_EQ(VertexCountFor(PrimitiveType::LineList, 4048), 8096u);
    EXPECT_EQ(VertexCountFor(PrimitiveType::TriangleList, 0), 0u);
}

} // namespace

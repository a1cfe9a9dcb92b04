// The GL factory's adapter, caps and format tables, and device behaviour around frames: loss and
// reset, read-back after present, buffers refilled between draws, indexed draws, bad calls.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/gfx/gl/GlFixture.h"

using namespace gfx;
using namespace gltest;

namespace {

TEST_F(GlDeviceTest, FactoryDescribesTheContext)
{
    ASSERT_EQ(factory->GetAdapterCount(), 1u);
    AdapterIdentifier id;
    ASSERT_EQ(factory->GetAdapterIdentifier(0, AdapterIdentifierNoWhql, &id), Ok);
    EXPECT_EQ(id.description.rfind("OpenGL ", 0), 0u) << id.description;
    EXPECT_GT(id.description.size(), 7u);

    Caps caps;
    ASSERT_EQ(factory->GetDeviceCaps(0, DevType::Hal, &caps), Ok);
    EXPECT_TRUE(caps.devCaps & caps::DevHwTransformAndLight);
    EXPECT_TRUE(caps.devCaps & caps::DevPureDevice);
    EXPECT_TRUE(caps.vertexProcessingCaps & caps::VtxDirectionalLights);
    EXPECT_TRUE(caps.caps2 & caps::Caps2CanRenderWindowed);
    EXPECT_EQ(caps.textureCaps & (caps::TexPow2 | caps::TexSquareOnly), 0u);
    EXPECT_GE(caps.maxTextureWidth, 2048u);
    EXPECT_EQ(caps.maxTextureHeight, caps.maxTextureWidth);
    EXPECT_GE(caps.maxActiveLights, 8u);

    // Headless, the modes are the null device's default list.
    EXPECT_EQ(factory->GetAdapterModeCount(0), 10u);
    DisplayMode desktop;
    ASSERT_EQ(factory->GetAdapterDisplayMode(0, &desktop), Ok);
    EXPECT_EQ(desktop.format, Format::X8R8G8B8);
}

TEST_F(GlDeviceTest, FormatTables)
{
    const Format color[] = {Format::A8R8G8B8, Format::X8R8G8B8, Format::R5G6B5,
                            Format::X1R5G5B5, Format::A1R5G5B5, Format::A4R4G4B4};
    for (Format display : {Format::X8R8G8B8, Format::R5G6B5, Format::X1R5G5B5}) {
        for (Format back : color) {
            EXPECT_EQ(factory->CheckDeviceType(0, DevType::Hal, display, back, true), Ok)
                << FormatName(display) << " " << FormatName(back);
        }
        for (Format t : color) {
            EXPECT_EQ(factory->CheckDeviceFormat(0, DevType::Hal, display, 0, ResourceType::Texture, t), Ok);
        }
        EXPECT_EQ(factory->CheckDeviceFormat(0, DevType::Hal, display, 0, ResourceType::Texture, Format::R8G8B8),
                  NotAvailable);
        for (Format depth : {Format::D24X8, Format::D24S8}) {
            EXPECT_EQ(
                factory->CheckDeviceFormat(0, DevType::Hal, display, usage::DepthStencil, ResourceType::Surface, depth),
                Ok);
            EXPECT_EQ(factory->CheckDepthStencilMatch(0, DevType::Hal, display, display, depth), Ok);
        }
        for (Format depth : {Format::D16, Format::D15S1, Format::D24X4S4, Format::D32}) {
            EXPECT_EQ(
                factory->CheckDeviceFormat(0, DevType::Hal, display, usage::DepthStencil, ResourceType::Surface, depth),
                NotAvailable)
                << FormatName(depth);
        }
    }
}

TEST_F(GlDeviceTest, CreationRulesAreTheSharedOnes)
{
    PresentParams p = params;
    Device* other = nullptr;
    EXPECT_EQ(factory->CreateDevice(0, DevType::Hal, &host, create::HardwareVP | create::SoftwareVP, p, &other),
              InvalidCall);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(factory->CreateDevice(1, DevType::Hal, &host, create::HardwareVP, p, &other), InvalidCall);
    // A windowed 0 x 0 back buffer takes the window's client size.
    p.backBufferWidth = p.backBufferHeight = 0;
    host.SetPos(0, 0, 40, 30);
    ASSERT_EQ(factory->CreateDevice(0, DevType::Hal, &host, create::HardwareVP, p, &other), Ok);
    EXPECT_EQ(p.backBufferWidth, 40u);
    EXPECT_EQ(p.backBufferHeight, 30u);
    other->Release();
}

TEST(GlFactoryTest, NoContextFailsCreateDeviceWithADiagnostic)
{
    if (SkipGl()) {
        GTEST_SKIP() << "BRICKFALL_SKIP_GL=1: the GL tests are switched off";
    }
    qw::DiagnosticsCapture capture;
    Factory* factory = gl::CreateWindowFactory(nullptr); // no window: no context
    ASSERT_NE(factory, nullptr);
    AdapterIdentifier id;
    ASSERT_EQ(factory->GetAdapterIdentifier(0, 0, &id), Ok);
    EXPECT_EQ(id.description, "OpenGL ");
    gl::HeadlessWindowHost host;
    PresentParams p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 64;
    Device* device = nullptr;
    EXPECT_EQ(factory->CreateDevice(0, DevType::Hal, &host, create::HardwareVP, p, &device), NotAvailable);
    EXPECT_EQ(device, nullptr);
    EXPECT_NE(capture.output.find("no OpenGL context"), std::string::npos) << capture.output;
    factory->Release();
}

TEST_F(GlDeviceTest, TwoDevicesTakeTurns)
{
    // A second device on its own context, and a third on this device's context.
    Factory* second = gl::CreateHeadlessFactory();
    ASSERT_NE(second, nullptr);
    PresentParams p = params;
    Device* other = nullptr;
    ASSERT_EQ(second->CreateDevice(0, DevType::Hal, &host, create::HardwareVP, p, &other), Ok);
    Device* third = nullptr;
    p = params;
    ASSERT_EQ(factory->CreateDevice(0, DevType::Hal, &host, create::HardwareVP, p, &third), Ok);
    const auto pixelOf = [](Device* d) {
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(d->ReadBackBuffer({5, 5, 6, 6}, bgr), Ok);
        return bgr.size() == 3 ? Rgb{bgr[2], bgr[1], bgr[0]} : Rgb{-1, -1, -1};
    };
    FlatState();
    ClearAll(0xFF0000FFu);
    ASSERT_EQ(other->Clear(0, nullptr, clear::Target, 0xFF00FF00u, 1.0f, 0), Ok);
    ASSERT_EQ(third->Clear(0, nullptr, clear::Target, 0xFFFF0000u, 1.0f, 0), Ok);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 8, 8, 0xFFFFFFFFu));
    EXPECT_EQ(pixelOf(device), (Rgb{255, 255, 255}));
    EXPECT_EQ(pixelOf(other), (Rgb{0, 255, 0}));
    EXPECT_EQ(pixelOf(third), (Rgb{255, 0, 0}));
    EXPECT_EQ(third->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    second->Release();
    Draw(FvfRhwColorTex, RhwQuad(8, 0, 16, 8, 0xFF000000u));
    EXPECT_EQ(Pixel(10, 5), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel(5, 5), (Rgb{255, 255, 255}));
}

TEST_F(GlDeviceTest, ReadBackAfterPresentGivesThePresentedFrame)
{
    FlatState();
    ClearAll(0xFF333333u);
    Draw(FvfRhwColorTex, RhwQuad(0, 0, 8, 8, 0xFFFF0000u));
    ASSERT_EQ(device->Present(), Ok);
    EXPECT_EQ(Pixel(4, 4), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(40, 40), (Rgb{51, 51, 51}));
}

TEST_F(GlDeviceTest, ResetResizesTheBackBuffer)
{
    PresentParams p = params;
    p.backBufferWidth = 1024;
    p.backBufferHeight = 768;
    ASSERT_EQ(device->Reset(p), Ok);
    params = p;
    Viewport v;
    ASSERT_EQ(device->GetViewport(&v), Ok);
    EXPECT_EQ(v.width, 1024u);
    EXPECT_EQ(v.height, 768u);
    ClearAll(0xFF102030u);
    FlatState();
    Draw(FvfRhwColorTex, RhwQuad(1020, 760, 1024, 768, 0xFFFFFFFFu));
    const std::vector<std::uint8_t> frame = Frame();
    ASSERT_EQ(frame.size(), 1024u * 768u * 3u);
    EXPECT_EQ(Pixel(0, 0), (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(Pixel(1023, 767), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel(1019, 767), (Rgb{0x10, 0x20, 0x30}));
    // A transformed triangle over the whole clip square reaches the far corner of the new size.
    Draw(FvfXyzColor,
         std::vector<XyzColor>{{-1, 1, 0.5f, 0xFF00FF00u}, {1, 1, 0.5f, 0xFF00FF00u}, {1, -1, 0.5f, 0xFF00FF00u}});
    EXPECT_EQ(Pixel(1022, 1), (Rgb{0, 255, 0}));
}

TEST_F(GlDeviceTest, DiscardRefilledBufferDrawsItsOwnDataEachTime)
{
    FlatState();
    VertexBuffer* vb = nullptr;
    const auto quad = RhwQuad(0, 0, 32, 64, 0xFFFF0000u);
    const auto bytes = static_cast<std::uint32_t>(quad.size() * sizeof(RhwColorTex));
    ASSERT_EQ(device->CreateVertexBuffer(bytes, usage::Dynamic | usage::WriteOnly, FvfRhwColorTex, Pool::Default, &vb),
              Ok);
    device->SetVertexShader(FvfRhwColorTex);
    device->SetStreamSource(0, vb, sizeof(RhwColorTex));
    ClearAll();
    for (const auto& q : {RhwQuad(0, 0, 32, 64, 0xFFFF0000u), RhwQuad(32, 0, 64, 64, 0xFF0000FFu)}) {
        std::uint8_t* p = nullptr;
        ASSERT_EQ(vb->Lock(0, 0, &p, lock::Discard), Ok);
        std::memcpy(p, q.data(), bytes);
        vb->Unlock();
        ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), Ok);
    }
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 0, 255}));
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

// Eight pre-transformed vertices: a 32 x 64 quad at x 0 in one colour, then one at x 32 in another.
std::vector<RhwColor> TwoQuads(std::uint32_t left, std::uint32_t right)
{
    std::vector<RhwColor> v;
    for (auto [x0, color] : {std::pair{0, left}, std::pair{32, right}}) {
        const float l = x0 - 0.5f, r = x0 + 32 - 0.5f, t = -0.5f, b = 63.5f;
        v.insert(v.end(),
                 {{l, t, 0.5f, 1, color}, {r, t, 0.5f, 1, color}, {r, b, 0.5f, 1, color}, {l, b, 0.5f, 1, color}});
    }
    return v;
}

TEST_F(GlDeviceTest, IndexedDrawReadsFromTheBaseVertex)
{
    FlatState();
    // Vertices 0..3 are a red quad on the left, 4..7 a green one on the right; the indices name
    // 0..3 and the base vertex 4 moves the draw onto the green one.
    const std::vector<RhwColor> v = TwoQuads(0xFFFF0000u, 0xFF00FF00u);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(static_cast<std::uint32_t>(v.size() * sizeof(RhwColor)), 0, FvfRhwColor,
                                         Pool::Managed, &vb),
              Ok);
    std::uint8_t* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), Ok);
    std::memcpy(p, v.data(), v.size() * sizeof(RhwColor));
    vb->Unlock();
    IndexBuffer* ib = nullptr;
    const std::uint16_t idx[] = {9, 9, 0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device->CreateIndexBuffer(sizeof idx, 0, Format::Index16, Pool::Managed, &ib), Ok);
    ASSERT_EQ(ib->Lock(0, 0, &p, 0), Ok);
    std::memcpy(p, idx, sizeof idx);
    ib->Unlock();
    device->SetVertexShader(FvfRhwColor);
    device->SetStreamSource(0, vb, sizeof(RhwColor));
    ClearAll();
    device->SetIndices(ib, 4);
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 2, 2), Ok);
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(16, 32), (Rgb{0, 0, 0}));
    device->SetIndices(ib, 0);
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 2, 2), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    // An index outside the declared range is refused and draws nothing.
    ClearAll();
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), InvalidCall);
    EXPECT_EQ(Pixel(16, 32), (Rgb{0, 0, 0}));
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    ib->Release();
    vb->Release();
}

// A managed vertex buffer holding `v`, with `extraBytes` unused bytes behind it.
VertexBuffer* KeptVertices(Device* device, const std::vector<RhwColor>& v, std::uint32_t extraBytes = 0)
{
    VertexBuffer* vb = nullptr;
    const auto bytes = static_cast<std::uint32_t>(v.size() * sizeof(RhwColor)) + extraBytes;
    EXPECT_EQ(device->CreateVertexBuffer(bytes, 0, FvfRhwColor, Pool::Managed, &vb), Ok);
    std::uint8_t* p = nullptr;
    if (vb && vb->Lock(0, 0, &p, 0) == Ok) {
        std::memcpy(p, v.data(), v.size() * sizeof(RhwColor));
        vb->Unlock();
    }
    return vb;
}

// A managed index buffer holding `indices`.
IndexBuffer* KeptIndices(Device* device, const std::vector<std::uint16_t>& indices)
{
    IndexBuffer* ib = nullptr;
    const auto bytes = static_cast<std::uint32_t>(indices.size() * 2);
    EXPECT_EQ(device->CreateIndexBuffer(bytes, 0, Format::Index16, Pool::Managed, &ib), Ok);
    std::uint8_t* p = nullptr;
    if (ib && ib->Lock(0, 0, &p, 0) == Ok) {
        std::memcpy(p, indices.data(), bytes);
        ib->Unlock();
    }
    return ib;
}

// Buffers that are not dynamic are drawn from copies the GL keeps: a part rewritten after a draw
// must reach the next draw, and a buffer made after another was released (the GL may give it the
// same name) must draw its own vertices.
TEST_F(GlDeviceTest, KeptBuffersDrawTheirLatestContents)
{
    FlatState();
    IndexBuffer* ib = KeptIndices(device, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    ASSERT_NE(ib, nullptr);
    std::uint8_t* p = nullptr;
    device->SetVertexShader(FvfRhwColor);
    device->SetIndices(ib, 0);

    VertexBuffer* vb = KeptVertices(device, TwoQuads(0xFFFF0000u, 0xFF00FF00u));
    device->SetStreamSource(0, vb, sizeof(RhwColor));
    ClearAll();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 255, 0}));
    // The right quad's vertices only, turned blue.
    const auto blue = TwoQuads(0xFFFF0000u, 0xFF0000FFu);
    ASSERT_EQ(vb->Lock(4 * sizeof(RhwColor), 4 * sizeof(RhwColor), &p, 0), Ok);
    std::memcpy(p, blue.data() + 4, 4 * sizeof(RhwColor));
    vb->Unlock();
    ClearAll();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 0, 255}));

    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    VertexBuffer* other = KeptVertices(device, TwoQuads(0xFFFFFFFFu, 0xFFFFFF00u));
    device->SetStreamSource(0, other, sizeof(RhwColor));
    ClearAll();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{255, 255, 0}));
    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    other->Release();
    ib->Release();
}

// A kept buffer written many times between two draws goes up once, as the one range covering the
// writes, and only when it is next drawn from; the draw shows the last writes.
TEST_F(GlDeviceTest, BufferWrittenManyTimesBetweenDrawsGoesUpOnce)
{
    FlatState();
    IndexBuffer* ib = KeptIndices(device, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    ASSERT_NE(ib, nullptr);
    device->SetVertexShader(FvfRhwColor);
    device->SetIndices(ib, 0);
    VertexBuffer* vb = KeptVertices(device, TwoQuads(0xFFFF0000u, 0xFF00FF00u));
    device->SetStreamSource(0, vb, sizeof(RhwColor));
    ClearAll();
    const std::uint64_t start = gfx::gl::UploadedBufferBytes();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    const std::uint64_t afterFirstDraw = gfx::gl::UploadedBufferBytes();
    EXPECT_GE(afterFirstDraw - start, 8 * sizeof(RhwColor));

    // Each quad's first vertex rewritten, again and again: the left one last magenta, the right white.
    std::uint8_t* p = nullptr;
    const std::uint32_t colours[] = {0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu};
    for (int round = 0; round < 5; ++round)
        for (int quad = 0; quad < 2; ++quad) {
            auto v = TwoQuads(colours[round % 3], 0xFFFFFFFFu);
            const std::uint32_t first = quad * 4;
            ASSERT_EQ(vb->Lock(first * sizeof(RhwColor), 4 * sizeof(RhwColor), &p, 0), Ok);
            std::memcpy(p, v.data() + first, 4 * sizeof(RhwColor));
            vb->Unlock();
        }
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), afterFirstDraw);
    ClearAll();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 255}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{255, 255, 255}));
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), afterFirstDraw + 8 * sizeof(RhwColor));
    // Nothing written: nothing sent.
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), afterFirstDraw + 8 * sizeof(RhwColor));

    // Indices rewritten twice: the left quad's triangles now draw the right quad; sent at the draw.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ib->Lock(0, 6 * 2, &p, 0), Ok);
        const std::uint16_t right[6] = {4, 5, 6, 4, 6, 7};
        std::memcpy(p, right, sizeof right);
        ib->Unlock();
    }
    ClearAll();
    ASSERT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 8, 0, 4), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{0, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{255, 255, 255}));
    EXPECT_EQ(gfx::gl::UploadedBufferBytes(), afterFirstDraw + 8 * sizeof(RhwColor) + 12);

    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
    ib->Release();
}

// A dynamic buffer streams through a GL buffer of its own: an append sends only the bytes written,
// and a discard sends only what was written after it, while a draw made before the discard still
// shows what it drew (its bytes are not overwritten under it).
TEST_F(GlDeviceTest, DynamicBufferSendsOnlyWhatEachLockWrote)
{
    FlatState();
    device->SetVertexShader(FvfRhwColor);
    constexpr std::uint32_t quad = 4 * sizeof(RhwColor);
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(4 * quad, usage::WriteOnly | usage::Dynamic, FvfRhwColor, Pool::Default, &vb),
              Ok);
    device->SetStreamSource(0, vb, sizeof(RhwColor));
    const auto write = [&](std::uint32_t at, const RhwColor* v, std::uint32_t flags) {
        std::uint8_t* p = nullptr;
        ASSERT_EQ(vb->Lock(at, quad, &p, flags), Ok);
        std::memcpy(p, v, quad);
        vb->Unlock();
    };
    const auto red = TwoQuads(0xFFFF0000u, 0xFF00FF00u);  // left red, right green
    const auto blue = TwoQuads(0xFF0000FFu, 0xFFFFFFFFu); // left blue, right white
    write(0, red.data(), lock::Discard);
    ClearAll();
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2), Ok); // made whole on first draw
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));

    const std::uint64_t before = gfx::gl::UploadedBufferBytes();
    write(quad, red.data() + 4, lock::NoOverwrite); // the green quad appended
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 4, 2), Ok);
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 255, 0}));
    EXPECT_EQ(gfx::gl::UploadedBufferBytes() - before, quad);

    // Discarded and refilled at the front with a blue quad where the red one was drawn: the red
    // and green pixels drawn before stay, the blue quad draws over the right half.
    std::vector<RhwColor> right(blue.begin(), blue.begin() + 4);
    for (RhwColor& v : right)
        v.x += 32;
    ClearAll();
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2), Ok);
    write(0, right.data(), lock::Discard);
    ASSERT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 0, 2), Ok);
    EXPECT_EQ(Pixel(16, 32), (Rgb{255, 0, 0}));
    EXPECT_EQ(Pixel(48, 32), (Rgb{0, 0, 255}));
    EXPECT_EQ(gfx::gl::UploadedBufferBytes() - before, 2 * quad);

    device->SetStreamSource(0, nullptr, 0);
    vb->Release();
}

// Kept vertex buffers of one vertex size share GL buffers: each buffer's draws, indexed or not,
// read its own vertices however the draws alternate, a freed buffer's place is taken by the next
// without its old contents showing, a buffer updated in place shows the update, one whose size is
// no whole number of vertices draws right, and one too big to share has a GL buffer of its own.
TEST_F(GlDeviceTest, VertexBuffersSharingAGlBufferDrawTheirOwnVertices)
{
    FlatState();
    IndexBuffer* ib = KeptIndices(device, {0, 1, 2, 0, 2, 3});
    ASSERT_NE(ib, nullptr);
    std::uint8_t* p = nullptr;
    device->SetVertexShader(FvfRhwColor);

    // Left and right quads of each buffer in its own pair of colours, behind a one-vertex buffer.
    VertexBuffer* lead = KeptVertices(device, {RhwColor{0, 0, 0.5f, 1, 0xFF000000u}});
    VertexBuffer* a = KeptVertices(device, TwoQuads(0xFFFF0000u, 0xFF00FF00u));
    VertexBuffer* b = KeptVertices(device, TwoQuads(0xFF0000FFu, 0xFFFFFF00u), 7);
    // Draws the left quad of `vb` indexed (base vertex 0) and its right quad as a plain list from
    // vertex 4, and reads both.
    auto check = [&](VertexBuffer* vb, std::uint32_t stride, Rgb left, Rgb right) {
        ClearAll();
        device->SetStreamSource(0, vb, stride);
        device->SetIndices(ib, 0);
        EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), Ok);
        EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, 4, 2), Ok);
        EXPECT_EQ(Pixel(16, 32), left);
        EXPECT_EQ(Pixel(48, 32), right);
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, white{255, 255, 255};
    ClearAll();
    device->SetStreamSource(0, lead, sizeof(RhwColor));
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::PointList, 0, 1), Ok);
    for (int round = 0; round < 2; ++round) {
        check(a, sizeof(RhwColor), red, green);
        check(b, sizeof(RhwColor), blue, yellow);
    }
    // The right quad from b's base vertex 4 between two draws from a.
    ClearAll();
    device->SetStreamSource(0, a, sizeof(RhwColor));
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), Ok);
    device->SetStreamSource(0, b, sizeof(RhwColor));
    device->SetIndices(ib, 4);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), Ok);
    EXPECT_EQ(Pixel(16, 32), red);
    EXPECT_EQ(Pixel(48, 32), yellow);

    // a freed: the next buffer takes its place and shows only its own vertices.
    device->SetStreamSource(0, nullptr, 0);
    a->Release();
    VertexBuffer* c = KeptVertices(device, TwoQuads(0xFFFFFFFFu, 0xFF0000FFu));
    check(c, sizeof(RhwColor), white, blue);
    check(b, sizeof(RhwColor), blue, yellow);
    // b's right quad rewritten in place.
    const auto recoloured = TwoQuads(0xFF0000FFu, 0xFFFFFFFFu);
    ASSERT_EQ(b->Lock(4 * sizeof(RhwColor), 4 * sizeof(RhwColor), &p, 0), Ok);
    std::memcpy(p, recoloured.data() + 4, 4 * sizeof(RhwColor));
    b->Unlock();
    check(b, sizeof(RhwColor), blue, white);
    check(c, sizeof(RhwColor), white, blue);

    // Bigger than a shared GL buffer.
    std::vector<RhwColor> many(300000, RhwColor{0, 0, 0.5f, 1, 0xFF000000u});
    const auto quad = TwoQuads(0xFFFFFF00u, 0xFFFFFFFFu);
    std::copy(quad.begin(), quad.end(), many.end() - 8);
    VertexBuffer* big = KeptVertices(device, many);
    ClearAll();
    device->SetStreamSource(0, big, sizeof(RhwColor));
    device->SetIndices(ib, static_cast<std::uint32_t>(many.size() - 8));
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), Ok);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleFan, static_cast<std::uint32_t>(many.size() - 4), 2), Ok);
    EXPECT_EQ(Pixel(16, 32), yellow);
    EXPECT_EQ(Pixel(48, 32), white);
    check(c, sizeof(RhwColor), white, blue);

    device->SetIndices(nullptr, 0);
    device->SetStreamSource(0, nullptr, 0);
    for (VertexBuffer* vb : {lead, b, c, big})
        vb->Release();
    ib->Release();
}

TEST_F(GlDeviceTest, LineListsAndTriangleStripsDraw)
{
    FlatState();
    ClearAll();
    Draw(FvfRhwColor, std::vector<RhwColor>{{2, 10, 0.5f, 1, 0xFFFFFFFFu}, {60, 10, 0.5f, 1, 0xFFFFFFFFu}},
         PrimitiveType::LineList);
    EXPECT_EQ(Pixel(30, 10), (Rgb{255, 255, 255}));
    EXPECT_EQ(Pixel(30, 12), (Rgb{0, 0, 0}));
    // Four vertices in strip order make the square 20..39 x 20..39.
    Draw(FvfRhwColor,
         std::vector<RhwColor>{{19.5f, 19.5f, 0.5f, 1, 0xFF00FF00u},
                               {39.5f, 19.5f, 0.5f, 1, 0xFF00FF00u},
                               {19.5f, 39.5f, 0.5f, 1, 0xFF00FF00u},
                               {39.5f, 39.5f, 0.5f, 1, 0xFF00FF00u}},
         PrimitiveType::TriangleStrip);
    EXPECT_EQ(Pixel(20, 20), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(39, 39), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(40, 39), (Rgb{0, 0, 0}));
}

// A frame built directly on the device: a lit, textured list from a Managed buffer, a second list
// from a Default-pool dynamic buffer and a pre-transformed quad.
class GlLostDeviceTest : public GlDeviceTest
{
protected:
    void MakeDefaultPool()
    {
        const std::vector<XyzColor> tri{
            {0.1f, 0.9f, 0.4f, 0xFF00FF00u}, {0.9f, 0.9f, 0.4f, 0xFF00FF00u}, {0.9f, 0.1f, 0.4f, 0xFF00FF00u}};
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(XyzColor) * 3, usage::Dynamic | usage::WriteOnly, FvfXyzColor,
                                             Pool::Default, &dynamic),
                  Ok);
        std::uint8_t* p = nullptr;
        ASSERT_EQ(dynamic->Lock(0, 0, &p, lock::Discard), Ok);
        std::memcpy(p, tri.data(), sizeof(XyzColor) * 3);
        dynamic->Unlock();
    }

    void MakeManaged()
    {
        texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
        const std::vector<XyzNormalTex> tri{{-0.9f, 0.9f, 0.5f, 0, 0, -1, 0, 0},
                                            {0.0f, 0.9f, 0.5f, 0, 0, -1, 1, 0},
                                            {-0.9f, -0.9f, 0.5f, 0, 0, -1, 0, 1}};
        ASSERT_EQ(device->CreateVertexBuffer(sizeof(XyzNormalTex) * 3, 0, FvfXyzNormalTex, Pool::Managed, &managed),
                  Ok);
        std::uint8_t* p = nullptr;
        ASSERT_EQ(managed->Lock(0, 0, &p, 0), Ok);
        std::memcpy(p, tri.data(), sizeof(XyzNormalTex) * 3);
        managed->Unlock();
    }

    std::vector<std::uint8_t> Render()
    {
        device->SetRenderState(rs::CullMode, cull::None);
        Light l;
        l.type = LightType::Directional;
        l.diffuse = {0.8f, 0.8f, 0.8f, 1};
        l.direction = {0.3f, 0.0f, 1.0f};
        device->SetLight(0, l);
        device->LightEnable(0, true);
        Material m;
        m.diffuse = {1, 1, 1, 1};
        m.ambient = {1, 1, 1, 1};
        device->SetMaterial(m);
        device->SetRenderState(rs::Ambient, 0xFF202020u);
        ClearAll(0xFF000040u);
        device->BeginScene();
        device->SetRenderState(rs::Lighting, 1);
        device->SetTexture(0, texture);
        device->SetVertexShader(FvfXyzNormalTex);
        device->SetStreamSource(0, managed, sizeof(XyzNormalTex));
        device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
        device->SetTexture(0, nullptr);
        device->SetRenderState(rs::Lighting, 0);
        device->SetVertexShader(FvfXyzColor);
        device->SetStreamSource(0, dynamic, sizeof(XyzColor));
        device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
        device->SetStreamSource(0, nullptr, 0);
        Draw(FvfRhwColorTex, RhwQuad(40, 40, 60, 60, 0xFFFFFF00u));
        device->EndScene();
        EXPECT_EQ(device->Present(), Ok);
        return Frame();
    }

    void TearDown() override
    {
        for (VertexBuffer* vb : {dynamic, managed}) {
            if (vb) {
                vb->Release();
            }
        }
        dynamic = managed = nullptr;
        GlDeviceTest::TearDown();
    }

    VertexBuffer* dynamic = nullptr;
    VertexBuffer* managed = nullptr;
    Texture* texture = nullptr; // the fixture's
};

TEST_F(GlLostDeviceTest, FrameAfterResetMatchesFrameBefore)
{
    MakeManaged();
    MakeDefaultPool();
    const std::vector<std::uint8_t> before = Render();
    // Something of each part shows.
    EXPECT_NE(Pixel(10, 20), (Rgb{0, 0, 0x40}));
    EXPECT_EQ(Pixel(50, 15), (Rgb{0, 255, 0}));
    EXPECT_EQ(Pixel(50, 50), (Rgb{255, 255, 0}));

    control->SimulateLoss();
    EXPECT_EQ(device->Present(), DeviceLost);
    EXPECT_EQ(device->Reset(params), DeviceLost);
    control->AllowReset();
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset);
    EXPECT_EQ(device->Reset(params), InvalidCall); // the Default-pool buffer still lives
    dynamic->Release();
    dynamic = nullptr;
    ASSERT_EQ(device->Reset(params), Ok);
    MakeDefaultPool();
    const std::vector<std::uint8_t> after = Render();
    EXPECT_TRUE(before == after) << "the frame after the reset differs";
}

} // namespace

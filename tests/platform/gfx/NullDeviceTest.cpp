/*
 * Tests the null graphics device through the NullDeviceTest fixture. The device's TestControl
 * simulates device loss, failed resets, refused render states and failed resource creation. The
 * CallLog records every call as text with its result. Each test starts from an 800x600 device, and
 * TearDown requires the device's final Release to return 0. Covered here are lost-device and reset
 * rules, the default state tables that Reset restores, how bindings hold references, draw
 * counting, and a table of bad calls that must each fail with InvalidCall and appear in the log
 * exactly once.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/gfx/NullDeviceFixture.h"

using namespace gfx;
using Lines = std::vector<std::string>;

namespace {

// The log writes states as numbers, not names: ZWriteEnable appears as 14, LastPixel as 16 and
// AmbientMaterialSource as 147.
TEST_F(NullDeviceTest, CallLogRecordsRenderStatesInOrder)
{
    log->Clear();
    device->SetRenderState(rs::ZWriteEnable, 0);
    device->SetTexture(0, nullptr);
    device->SetRenderState(rs::LastPixel, 0);
    device->SetRenderState(rs::AmbientMaterialSource, mcs::Color1);
    // Lines with an operation keeps only records of that kind; Lines without one keeps every
    // record in call order, and an unbound texture prints as "-".
    EXPECT_EQ(log->Lines(Op::SetRenderState),
              (Lines{"SetRenderState 14 0", "SetRenderState 16 0", "SetRenderState 147 1"}));
    EXPECT_EQ(log->Lines(),
              (Lines{"SetRenderState 14 0", "SetTexture 0 -", "SetRenderState 16 0", "SetRenderState 147 1"}));
    EXPECT_EQ(log->Count(Op::SetTexture), 1u);

    log->SetEnabled(false);
    device->SetRenderState(rs::Lighting, 0);
    // While the log is disabled the Lighting call is not recorded, so the four earlier records
    // remain.
    EXPECT_EQ(log->Records().size(), 4u);
    log->SetEnabled(true);
    log->Clear();
    EXPECT_TRUE(log->Records().empty());

    // After five Ambient calls (state 139) with a capacity of 4, the oldest records are gone and
    // Lines gives only the values 2, 3 and 4.
    log->SetCapacity(4);
    for (std::uint32_t i = 0; i < 5; ++i) {
        device->SetRenderState(rs::Ambient, i);
    }
    EXPECT_EQ(log->Lines(), (Lines{"SetRenderState 139 2", "SetRenderState 139 3", "SetRenderState 139 4"}));
}

TEST_F(NullDeviceTest, LossResetCycle)
{
    EXPECT_EQ(device->TestCooperativeLevel(), Ok);
    control->SimulateLoss();
    // The raw codes are written out in full. The first is reported while the device is lost; after
    // AllowReset a different code is reported, and then Reset succeeds.
    EXPECT_EQ(device->TestCooperativeLevel(), static_cast<Result>(0x88760868u));
    EXPECT_EQ(device->Present(), DeviceLost);
    // Reset fails with DeviceLost until the control allows it.
    EXPECT_EQ(device->Reset(params), DeviceLost); // not yet resettable

    // While lost, clears and draws succeed without effect; state and creation work as usual.
    EXPECT_EQ(device->Clear(0, nullptr, clear::Target, 0xFFFFFFFFu, 1.0f, 0), Ok);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), Ok);
    // Draws on a lost device return Ok but are not counted.
    EXPECT_EQ(control->DrawCalls(), 0u);
    EXPECT_EQ(device->SetRenderState(rs::Lighting, 0), Ok);
    VertexBuffer* vb = MakeVb(64);
    ASSERT_NE(vb, nullptr);
    std::uint8_t* p = nullptr;
    EXPECT_EQ(vb->Lock(0, 0, &p, 0), Ok);
    vb->Unlock();

    control->AllowReset();
    EXPECT_EQ(device->TestCooperativeLevel(), static_cast<Result>(0x88760869u));
    EXPECT_EQ(device->Present(), DeviceLost);
    // Present still reports loss until Reset has run.
    EXPECT_EQ(device->Reset(params), Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), Ok);
    EXPECT_EQ(device->Present(), Ok);
    vb->Release();
}

// The back buffer reads black before anything is drawn, and again after every reset, of the same
// size or another, whatever was cleared into it before.
TEST_F(NullDeviceTest, BackBufferIsBlackAtTheStartAndAfterEveryReset)
{
    // Reads the 2x2 block in the bottom-right corner of a w by h back buffer as 12 bytes of BGR.
    const auto corner = [&](std::int32_t w, std::int32_t h) {
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->ReadBackBuffer({w - 2, h - 2, w, h}, bgr), Ok);
        return bgr;
    };
    const std::vector<std::uint8_t> black(2 * 2 * 3, 0);
    // Clearing with 0xFF204060 stores red 0x20, green 0x40 and blue 0x60, which read back in BGR
    // order as 60 40 20.
    const std::vector<std::uint8_t> cleared{0x60, 0x40, 0x20, 0x60, 0x40, 0x20, 0x60, 0x40, 0x20, 0x60, 0x40, 0x20};
    EXPECT_EQ(corner(800, 600), black);
    // The first pass resets to the same 800x600 size and the second to 640x480; each clear is read
    // at the size in force before the reset.
    for (const auto& [w, h] : {std::pair{800, 600}, std::pair{640, 480}}) {
        ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF204060u, 1.0f, 0), Ok);
        EXPECT_EQ(corner(static_cast<std::int32_t>(params.backBufferWidth),
                         static_cast<std::int32_t>(params.backBufferHeight)),
                  cleared);
        params.backBufferWidth = static_cast<std::uint32_t>(w);
        params.backBufferHeight = static_cast<std::uint32_t>(h);
        ASSERT_EQ(device->Reset(params), Ok);
        EXPECT_EQ(corner(w, h), black) << w << "x" << h;
    }
}

// Finish waits for what was handed over and adds nothing: the back buffer reads as it was
// cleared, nothing is presented, and the log names the wait.
TEST_F(NullDeviceTest, FinishLeavesTheFrameAsItWasDrawn)
{
    ASSERT_EQ(device->Clear(0, nullptr, clear::Target, 0xFF204060u, 1.0f, 0), Ok);
    // Clears the log first, so only Finish and the read-back can appear after it, and no Present.
    device->GetTestControl()->Log().Clear();
    device->Finish();
    std::vector<std::uint8_t> bgr;
    ASSERT_EQ(device->ReadBackBuffer({10, 10, 11, 11}, bgr), Ok);
    EXPECT_EQ(bgr, (std::vector<std::uint8_t>{0x60, 0x40, 0x20}));
    EXPECT_EQ(device->GetTestControl()->Log().Lines(), (Lines{"Finish", "ReadBackBuffer 10 10 11 11"}));
}

TEST_F(NullDeviceTest, ResetRefusedWhileDefaultPoolResourceLives)
{
    VertexBuffer* leaked = MakeVb(64, Pool::Default);
    VertexBuffer* managed = MakeVb(64, Pool::Managed);
    EXPECT_EQ(control->LiveResources(Pool::Default), 1u);
    // Any live Default-pool resource blocks Reset; the refusal is logged as the last record and
    // leaves the device waiting for a reset.
    EXPECT_EQ(device->Reset(params), InvalidCall);
    EXPECT_EQ(log->Records().back().result, InvalidCall);
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset);

    // After a failed reset nothing is drawn.
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, managed, 24);
    // Draws after a failed reset return Ok but are not counted.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::PointList, 0, 1), Ok);
    EXPECT_EQ(control->DrawCalls(), 0u);

    EXPECT_EQ(leaked->Release(), 0u);
    EXPECT_EQ(control->LiveResources(Pool::Default), 0u);
    EXPECT_EQ(device->Reset(params), Ok);
    EXPECT_EQ(device->TestCooperativeLevel(), Ok);

    // A Default-pool buffer held only by the device's binding is dropped by the reset, not a leak.
    VertexBuffer* bound = MakeVb(64, Pool::Default);
    device->SetStreamSource(0, bound, 24);
    // After this Release only the stream binding holds the buffer; Reset drops that binding along
    // with the buffer.
    bound->Release();
    EXPECT_EQ(control->LiveResources(Pool::Default), 1u);
    EXPECT_EQ(device->Reset(params), Ok);
    EXPECT_EQ(control->LiveResources(Pool::Default), 0u);

    // Managed resources survive and stay usable.
    std::uint8_t* p = nullptr;
    EXPECT_EQ(managed->Lock(0, 24, &p, 0), Ok);
    managed->Unlock();
    managed->Release();
}

TEST_F(NullDeviceTest, FailedResetsAndRefusedStates)
{
    // The failure is one-shot: the next Reset succeeds.
    control->FailNextReset();
    EXPECT_EQ(device->Reset(params), Fail);
    EXPECT_EQ(device->TestCooperativeLevel(), DeviceNotReset);
    EXPECT_EQ(device->Reset(params), Ok);

    control->RefuseRenderState(rs::FogEnable);
    EXPECT_EQ(device->SetRenderState(rs::FogEnable, 1), Fail);
    EXPECT_EQ(log->Records().back().text, "SetRenderState 28 1");
    EXPECT_EQ(log->Records().back().result, Fail);
    // v starts at 9 so the test can see that the read wrote the default 0, proving the refused set
    // left no trace.
    std::uint32_t v = 9;
    device->GetRenderState(rs::FogEnable, &v);
    EXPECT_EQ(v, 0u);
    // A refusal covers only the state named; FogColor in the same family is still accepted.
    EXPECT_EQ(device->SetRenderState(rs::FogColor, 1), Ok);
    control->RefuseRenderState(rs::FogEnable, false);
    EXPECT_EQ(device->SetRenderState(rs::FogEnable, 1), Ok);

    for (ResourceKind kind : {ResourceKind::Texture, ResourceKind::VertexBuffer, ResourceKind::IndexBuffer}) {
        control->FailCreate(kind);
    }
    // The non-null sentinels show that a failed create writes nullptr into its out pointer.
    Texture* t = reinterpret_cast<Texture*>(1);
    VertexBuffer* vb = reinterpret_cast<VertexBuffer*>(1);
    IndexBuffer* ib = reinterpret_cast<IndexBuffer*>(1);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), OutOfMemory);
    EXPECT_EQ(device->CreateVertexBuffer(64, 0, 0, Pool::Managed, &vb), OutOfMemory);
    EXPECT_EQ(device->CreateIndexBuffer(64, 0, Format::Index16, Pool::Managed, &ib), OutOfMemory);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(vb, nullptr);
    EXPECT_EQ(ib, nullptr);
    // Only texture creation is restored here; the other two kinds stay failing, which does not
    // matter because the test ends.
    control->FailCreate(ResourceKind::Texture, false);
    EXPECT_EQ(device->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, &t), Ok);
    t->Release();
}

TEST_F(NullDeviceTest, ResetRestoresTheStartState)
{
    // Every render state and every stage state is set to a value that is not a default, so a state
    // that Reset skipped would show up below.
    for (std::uint32_t s = 0; s < rs::Count; ++s) {
        device->SetRenderState(s, 0x5A5A);
    }
    for (std::uint32_t stage = 0; stage < MaxTextureStages; ++stage) {
        for (std::uint32_t t = 0; t < tss::Count; ++t) {
            device->SetTextureStageState(stage, t, 0x77);
        }
    }
    Texture* tex = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &tex), Ok);
    VertexBuffer* vb = MakeVb(96);
    IndexBuffer* ib = MakeIb({0, 1, 2});
    device->SetTexture(3, tex);
    device->SetStreamSource(0, vb, 24);
    device->SetIndices(ib, 5);
    device->SetTransform(ts::World, math::Translation(1, 2, 3));
    device->SetVertexShader(0x142);
    device->LightEnable(2, true);
    device->SetViewport({10, 10, 100, 100, 0.0f, 1.0f});

    params.backBufferWidth = 640;
    params.backBufferHeight = 480;
    ASSERT_EQ(device->Reset(params), Ok);

    for (std::uint32_t s = 0; s < rs::Count; ++s) {
        std::uint32_t v = 0;
        ASSERT_EQ(device->GetRenderState(s, &v), Ok);
        // Reset restores each state to the value that DefaultRenderState gives for it.
        EXPECT_EQ(v, DefaultRenderState(s)) << "render state " << s;
    }
    for (std::uint32_t stage = 0; stage < MaxTextureStages; ++stage) {
        for (std::uint32_t t = 0; t < tss::Count; ++t) {
            std::uint32_t v = 0;
            ASSERT_EQ(device->GetTextureStageState(stage, t, &v), Ok);
            EXPECT_EQ(v, DefaultTextureStageState(stage, t)) << "stage " << stage << " state " << t;
        }
    }
    // Each binding query starts from a non-null or nonzero value, so the test can see that Reset
    // cleared the binding and not just left it alone.
    Texture* boundTex = tex;
    device->GetTexture(3, &boundTex);
    EXPECT_EQ(boundTex, nullptr);
    VertexBuffer* boundVb = vb;
    std::uint32_t stride = 9;
    device->GetStreamSource(0, &boundVb, &stride);
    EXPECT_EQ(boundVb, nullptr);
    EXPECT_EQ(stride, 0u);
    IndexBuffer* boundIb = ib;
    std::uint32_t base = 9;
    device->GetIndices(&boundIb, &base);
    EXPECT_EQ(boundIb, nullptr);
    Matrix world;
    device->GetTransform(ts::World, &world);
    EXPECT_TRUE(math::IsIdentity(world));
    bool enabled = true;
    // Light 2 was only enabled, never set; after Reset it no longer exists, so the query is
    // refused.
    EXPECT_EQ(device->GetLightEnable(2, &enabled), InvalidCall);
    Viewport vp;
    device->GetViewport(&vp);
    // The viewport follows the new 640x480 back buffer.
    EXPECT_EQ(vp, (Viewport{0, 0, 640, 480, 0.0f, 1.0f}));
    // Reset dropped the bindings' references, so each of these Releases removes the last one.
    EXPECT_EQ(tex->Release(), 0u);
    EXPECT_EQ(vb->Release(), 0u);
    EXPECT_EQ(ib->Release(), 0u);
}

TEST(DefaultStates, TheStartTables)
{
    // Each pair gives a state number and the default it must have. The entries with value 0 cover
    // states that start at 0, including 255, the highest accepted state, and 0.
    const std::pair<std::uint32_t, std::uint32_t> renderStates[] = {{7, 1},
                                                                    {8, 3},
                                                                    {9, 2},
                                                                    {14, 1},
                                                                    {16, 1},
                                                                    {19, 2},
                                                                    {20, 1},
                                                                    {22, 3},
                                                                    {23, 4},
                                                                    {25, 8},
                                                                    {53, 1},
                                                                    {56, 8},
                                                                    {58, 0xFFFFFFFFu},
                                                                    {59, 0xFFFFFFFFu},
                                                                    {136, 1},
                                                                    {137, 1},
                                                                    {141, 1},
                                                                    {142, 1},
                                                                    {145, 1},
                                                                    {146, 2},
                                                                    {147, 2},
                                                                    {154, 1},
                                                                    {155, 1},
                                                                    {158, 1},
                                                                    {161, 1},
                                                                    {162, 0xFFFFFFFFu},
                                                                    {171, 1},
                                                                    {27, 0},
                                                                    {28, 0},
                                                                    {15, 0},
                                                                    {139, 0},
                                                                    {140, 0},
                                                                    {255, 0},
                                                                    {0, 0}};
    for (auto [state, value] : renderStates) {
        EXPECT_EQ(DefaultRenderState(state), value) << state;
    }
    // Stage 0 differs from the other stages in ColorOp and AlphaOp, and TexCoordIndex defaults to
    // the stage's own number.
    EXPECT_EQ(DefaultTextureStageState(0, tss::ColorOp), 4u);
    EXPECT_EQ(DefaultTextureStageState(1, tss::ColorOp), 1u);
    EXPECT_EQ(DefaultTextureStageState(0, tss::AlphaOp), 2u);
    EXPECT_EQ(DefaultTextureStageState(7, tss::AlphaOp), 1u);
    EXPECT_EQ(DefaultTextureStageState(5, tss::TexCoordIndex), 5u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::AddressW), 1u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::MipFilter), 0u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::MaxAnisotropy), 1u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::ResultArg), 1u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::ColorArg1), 2u);
    EXPECT_EQ(DefaultTextureStageState(2, tss::AlphaArg2), 1u);
}

// ---- Bad input: each call is refused with InvalidCall and logged.

struct BadCall
{
    const char* name;
    // The call receives both the device and the fixture, so cases that build resources can use the
    // fixture's helpers.
    std::function<Result(Device*, NullDeviceTest&)> call;
};

// The using declarations make the protected helpers public, so the table's free lambdas and
// WithBoundTriangle can call them after a static_cast.
class NullDeviceBadInput : public NullDeviceTest, public ::testing::WithParamInterface<BadCall>
{
public:
    // Exposes the fixture helpers to the table.
    using NullDeviceTest::MakeIb;
    using NullDeviceTest::MakeVb;
};

TEST_P(NullDeviceBadInput, IsInvalidCallAndLogged)
{
    log->Clear();
    const Result r = GetParam().call(device, *this);
    EXPECT_EQ(r, InvalidCall);
    // The refused call is in the log with its result (set-up calls around it succeed).
    const auto refused = std::count_if(log->Records().begin(), log->Records().end(),
                                       [](const CallRecord& rec) { return rec.result == InvalidCall; });
    // Exactly one record may carry InvalidCall, so any set-up call that also failed would break
    // the test.
    EXPECT_EQ(refused, 1);
}

// A triangle list over 3 vertices of 24 bytes with indices 0, 1, 2 bound, ready to be broken.
struct Bound
{
    VertexBuffer* vb;
    IndexBuffer* ib;
};

// Binds a 72-byte buffer holding three 24-byte vertices and the given indices at base 0, then runs
// draw. It releases its own references afterwards, leaving only the bindings, which TearDown
// drops.
template <class F> Result WithBoundTriangle(Device* d, NullDeviceTest& t, std::vector<std::uint16_t> indices, F&& draw)
{
    auto& fx = static_cast<NullDeviceBadInput&>(t);
    VertexBuffer* vb = fx.MakeVb(72);
    IndexBuffer* ib = fx.MakeIb(indices);
    d->SetVertexShader(0x142);
    d->SetStreamSource(0, vb, 24);
    d->SetIndices(ib, 0);
    const Result r = draw(d);
    vb->Release();
    ib->Release();
    return r;
}

const BadCall kBadCalls[] = {
    {"StageStateStage8", [](Device* d, NullDeviceTest&) { return d->SetTextureStageState(8, tss::ColorOp, 1); }},
    {"StageStateType32", [](Device* d, NullDeviceTest&) { return d->SetTextureStageState(0, 32, 1); }},
    {"TextureStage8", [](Device* d, NullDeviceTest&) { return d->SetTexture(8, nullptr); }},
    {"RenderState256", [](Device* d, NullDeviceTest&) { return d->SetRenderState(256, 1); }},
    {"LightIndex65536", [](Device* d, NullDeviceTest&) { return d->SetLight(65536, Light{}); }},
    {"LightEnable65536", [](Device* d, NullDeviceTest&) { return d->LightEnable(65536, true); }},
    {"TransformNumber512", [](Device* d, NullDeviceTest&) { return d->SetTransform(512, math::Identity()); }},
    {"VertexBufferAbove256MiB",
     [](Device* d, NullDeviceTest&) {
         VertexBuffer* vb = nullptr;
         // 256 MiB plus one byte, the smallest size over the limit.
         return d->CreateVertexBuffer((256u << 20) + 1, 0, 0, Pool::Managed, &vb);
     }},
    {"IndexBuffer32Bit",
     [](Device* d, NullDeviceTest&) {
         IndexBuffer* ib = nullptr;
         // A texture format passed as an index format must be refused.
         return d->CreateIndexBuffer(64, 0, Format::A8R8G8B8, Pool::Managed, &ib);
     }},
    {"TextureWiderThanCaps",
     [](Device* d, NullDeviceTest&) {
         Caps caps;
         d->GetDeviceCaps(&caps);
         Texture* t = nullptr;
         return d->CreateTexture(caps.maxTextureWidth + 1, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, &t);
     }},
    {"TextureTooManyLevels",
     [](Device* d, NullDeviceTest&) {
         Texture* t = nullptr;
         // A 16x16 texture has five levels (16, 8, 4, 2, 1), so asking for 6 is one too many.
         return d->CreateTexture(16, 16, 6, 0, Format::A8R8G8B8, Pool::Managed, &t);
     }},
    {"LockPastTheEnd",
     [](Device*, NullDeviceTest& t) {
         VertexBuffer* vb = static_cast<NullDeviceBadInput&>(t).MakeVb(64);
         std::uint8_t* p = nullptr;
         // Offset 48 plus 32 bytes reaches 80, past the end of the 64-byte buffer.
         const Result r = vb->Lock(48, 32, &p, 0);
         vb->Release();
         return r;
     }},
    {"LockRectMissingLevel",
     [](Device* d, NullDeviceTest&) {
         Texture* t = nullptr;
         d->CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, &t);
         LockedRect lr;
         // The texture has levels 0 and 1 only.
         const Result r = t->LockRect(2, &lr, nullptr, 0);
         t->Release();
         return r;
     }},
    {"LockRectOutside",
     [](Device* d, NullDeviceTest&) {
         Texture* t = nullptr;
         d->CreateTexture(8, 8, 2, 0, Format::A8R8G8B8, Pool::Managed, &t);
         LockedRect lr;
         const Rect rc{2, 2, 6, 6}; // level 1 is 4x4
         const Result r = t->LockRect(1, &lr, &rc, 0);
         t->Release();
         return r;
     }},
    {"DrawWithoutStream",
     [](Device* d, NullDeviceTest&) {
         d->SetVertexShader(0x142);
         // No stream source is bound on the fresh device, so the draw has no vertices to read.
         return d->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
     }},
    {"StrideDiffersFromFormat",
     [](Device* d, NullDeviceTest& t) {
         return WithBoundTriangle(d, t, {0, 1, 2}, [](Device* d) {
             // The bound stride of 24 matches 0x142 but not 0x102.
             d->SetVertexShader(0x102);
             return d->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
         });
     }},
    {"DrawPastTheBuffer",
     [](Device* d, NullDeviceTest& t) {
         return WithBoundTriangle(d, t, {0, 1, 2},
                                  [](Device* d) { return d->DrawPrimitive(PrimitiveType::TriangleList, 1, 1); });
     }},
    {"IndexOutsideDeclaredRange",
     [](Device* d, NullDeviceTest& t) {
         return WithBoundTriangle(d, t, {0, 1, 2}, [](Device* d) {
             // The call declares vertices 0 to 1, but the indices use vertex 2.
             return d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 2, 0, 1);
         });
     }},
    {"IndexPastTheVertexBuffer",
     [](Device* d, NullDeviceTest& t) {
         return WithBoundTriangle(d, t, {0, 1, 3}, [](Device* d) {
             // The declared range 0 to 3 covers index 3, but the vertex buffer holds only three
             // vertices.
             return d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 1);
         });
     }},
    {"IndicesPastTheIndexBuffer",
     [](Device* d, NullDeviceTest& t) {
         return WithBoundTriangle(d, t, {0, 1, 2}, [](Device* d) {
             // Starting at index 1, one triangle needs indices 1 to 3, but the index buffer holds
             // only three, 0 to 2.
             return d->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 3, 1, 1);
         });
     }},
    {"ReadBackOutsideTheBackBuffer",
     [](Device* d, NullDeviceTest&) {
         std::vector<std::uint8_t> px;
         // 801 pixels is one more than the back buffer's width.
         return d->ReadBackBuffer({0, 0, 801, 10}, px);
     }},
    {"ClearRectsWithoutArray",
     [](Device* d, NullDeviceTest&) { return d->Clear(2, nullptr, clear::Target, 0, 1.0f, 0); }},
};

INSTANTIATE_TEST_SUITE_P(Gfx, NullDeviceBadInput, ::testing::ValuesIn(kBadCalls),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NullDeviceTest, DrawsCountAndBindingsHoldReferences)
{
    VertexBuffer* vb = MakeVb(24 * 4);
    IndexBuffer* ib = MakeIb({0, 1, 2, 2, 1, 3});
    device->SetVertexShader(0x142);
    device->SetStreamSource(0, vb, 24);
    device->SetIndices(ib, 0);
    // The bindings hold their own references, so these Releases return 1 and both resources stay
    // alive.
    EXPECT_EQ(vb->Release(), 1u); // the binding keeps it
    EXPECT_EQ(ib->Release(), 1u);
    EXPECT_EQ(control->LiveResources(Pool::Managed), 2u);

    log->Clear();
    EXPECT_EQ(device->BeginScene(), Ok);
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2), Ok);
    EXPECT_EQ(device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 4, 0, 2), Ok);
    // A draw of zero primitives returns Ok but adds neither a call nor primitives.
    EXPECT_EQ(device->DrawPrimitive(PrimitiveType::LineList, 0, 0), Ok); // nothing to draw
    EXPECT_EQ(device->EndScene(), Ok);
    // A second EndScene without a BeginScene is refused, but it is still logged.
    EXPECT_EQ(device->EndScene(), InvalidCall);
    EXPECT_EQ(control->DrawCalls(), 2u);
    // Two strip triangles plus two list triangles make 4 primitives over 2 counted draws.
    EXPECT_EQ(control->Primitives(), 4u);
    EXPECT_EQ(log->Lines(),
              (Lines{"BeginScene", "DrawPrimitive TriangleStrip 0 2", "DrawIndexedPrimitive TriangleList 0 4 0 2",
                     "DrawPrimitive LineList 0 0", "EndScene", "EndScene"}));

    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    // Unbinding drops the last references, so both managed resources are destroyed.
    EXPECT_EQ(control->LiveResources(Pool::Managed), 0u);
}

TEST_F(NullDeviceTest, ReleaseReportsLiveResources)
{
    Texture* a = nullptr;
    Texture* b = nullptr;
    device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &a);
    device->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Default, &b);
    // Each live resource holds the device, so Release reports the 2 references the textures still
    // keep.
    EXPECT_EQ(device->Release(), 2u);
    a->Release();
    // The last resource takes the device with it; the fixture must not release it again.
    b->Release();
    device = nullptr;
}

TEST_F(NullDeviceTest, TransformsLightsMaterialAndViewport)
{
    const Matrix view = math::LookAtLH({0, 60, -100}, {0, 60, 0}, {0, 1, 0});
    EXPECT_EQ(device->SetTransform(ts::View, view), Ok);
    Matrix back;
    EXPECT_EQ(device->GetTransform(ts::View, &back), Ok);
    // The view matrix comes back exactly equal, not just approximately.
    EXPECT_EQ(back, view);
    log->Clear();
    device->SetTransform(ts::World, math::Identity());
    // World is logged as transform 256, and an identity matrix is printed as the word "identity".
    EXPECT_EQ(log->Lines(), (Lines{"SetTransform 256 identity"}));

    Light light;
    light.type = LightType::Directional;
    light.direction = {0, -1, 0};
    light.diffuse = {1, 0.5f, 0.25f, 1};
    EXPECT_EQ(device->SetLight(70000 % 65536, light), Ok);
    Light got;
    EXPECT_EQ(device->GetLight(70000 % 65536, &got), Ok);
    EXPECT_EQ(got.diffuse, light.diffuse);
    // Light 3 was never set, so reading it is refused.
    EXPECT_EQ(device->GetLight(3, &got), InvalidCall);
    EXPECT_EQ(device->LightEnable(3, true), Ok); // a light never set becomes the default light
    bool on = false;
    EXPECT_EQ(device->GetLightEnable(3, &on), Ok);
    EXPECT_TRUE(on);

    Material m;
    m.diffuse = {0.5f, 0.5f, 0.5f, 1};
    m.power = 8;
    device->SetMaterial(m);
    Material mb;
    device->GetMaterial(&mb);
    EXPECT_EQ(mb.diffuse, m.diffuse);
    EXPECT_EQ(mb.power, 8.0f);

    Viewport vp;
    device->GetViewport(&vp);
    EXPECT_EQ(vp, (Viewport{0, 0, 800, 600, 0.0f, 1.0f}));
    // 700 + 200 reaches 900, past the 800-pixel width, while 100 + 200 and 50 + 100 both fit
    // within 800x600.
    EXPECT_EQ(device->SetViewport({700, 0, 200, 100, 0, 1}), InvalidCall);
    EXPECT_EQ(device->SetViewport({100, 50, 200, 100, 0, 1}), Ok);

    Caps caps;
    device->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.maxActiveLights, 8u);
}

} // namespace

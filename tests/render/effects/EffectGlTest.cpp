// A trail on the headless OpenGL device: the strip there and back covers both sides of the points
// in the trail's colour, as wide as the half-width says, and the second pass blends over it; steady
// frames send only the strips they draw.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/effects/qwEffectBatch.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr float kFovY = 1.0f;
constexpr float kDistance = 100.0f;

class EffectGl : public bftest::HeadlessGlTest
{
protected:
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(manager.Initialize(&host, nullptr, nullptr, false));
    }
    void TearDown() override
    {
        if (batch)
            batch->Release();
        HeadlessGlTest::TearDown();
    }

    // A vertical trail 100 units ahead of the camera: newest at the top, 80 units long.
    void MakeTrail(const qwEffectBatchParams& params)
    {
        batch = new qwEffectBatch(params);
        batch->Retain();
        batch->CreateTree();
        batch->SetWorldMatrix(math::Identity());
        batch->AddPoint({0, -40, kDistance});
        batch->AddPoint({0, 0, kDistance});
        batch->AddPoint({0, 40, kDistance});
    }

    std::vector<std::uint8_t> Frame()
    {
        gfx::Device* device = manager.GetDevice();
        device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        device->SetTransform(gfx::ts::Projection,
                             math::PerspectiveFovLH(kFovY, float(kWidth) / float(kHeight), 1.0f, 1000.0f));
        device->SetTransform(gfx::ts::View, math::Identity());
        qwRenderContext ctx{device, &manager};
        batch->Render(ctx);
        device->EndScene();
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->ReadBackBuffer({0, 0, kWidth, kHeight}, bgr), gfx::Ok);
        return bgr;
    }
    static std::array<int, 3> Rgb(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3;
        return {bgr[at + 2], bgr[at + 1], bgr[at]};
    }
    // Pixels per world unit at the trail's distance.
    static float PixelsPerUnit() { return (kHeight / 2.0f) / (kDistance * std::tan(kFovY / 2.0f)); }

    qwGraphicsManager manager;
    qwEffectBatch* batch = nullptr;
};

TEST_F(EffectGl, TheRibbonCoversBothSidesOfItsPointsInItsColour)
{
    MakeTrail({});
    Frame(); // measures the ribbon the widths are taken over
    const std::vector<std::uint8_t> bgr = Frame();
    ASSERT_FLOAT_EQ(batch->GetMeasuredLength(), 80.0f);
    // The middle point is at the centre of the screen, 40 units from the newest point.
    const int halfPixels = static_cast<int>(batch->WidthAt(40.0f, 0) * PixelsPerUnit());
    ASSERT_GT(halfPixels, 8);
    const int cx = kWidth / 2, cy = kHeight / 2;
    const std::array<int, 3> yellow{255, 255, 0}, clear{0, 0, 0};
    for (int side : {-1, 1}) {
        EXPECT_EQ(Rgb(bgr, cx + side * (halfPixels - 3), cy), yellow) << side;
        EXPECT_EQ(Rgb(bgr, cx + side * (halfPixels + 3), cy), clear) << side;
    }
    // Nothing past the oldest point or above the newest.
    EXPECT_EQ(Rgb(bgr, cx, cy + static_cast<int>(45 * PixelsPerUnit())), clear);
    EXPECT_EQ(Rgb(bgr, cx, cy - static_cast<int>(45 * PixelsPerUnit())), clear);
}

TEST_F(EffectGl, TheSecondPassBlendsOverTheMiddle)
{
    qwEffectBatchParams params;
    params.secondWidth = 4.0f; // white at half alpha
    MakeTrail(params);
    Frame();
    const std::vector<std::uint8_t> bgr = Frame();
    const int cx = kWidth / 2, cy = kHeight / 2;
    const std::array<int, 3> centre = Rgb(bgr, cx - 1, cy);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 255);
    EXPECT_NEAR(centre[2], 128, 2);
    // Outside the narrow pass only the wide one shows.
    const int outside = static_cast<int>(batch->WidthAt(40.0f, 1) * PixelsPerUnit()) + 3;
    EXPECT_EQ(Rgb(bgr, cx - outside, cy), (std::array<int, 3>{255, 255, 0}));
}

// Each frame sends the trail's strips alone, behind the last frame's until the buffer is full and
// then at its front again, and the picture stays the same all the while.
TEST_F(EffectGl, SteadyFramesSendOnlyTheStripsAndShowTheSameRibbon)
{
    qwEffectBatchParams params;
    params.secondWidth = 4.0f;
    MakeTrail(params);
    Frame(); // measures the ribbon the widths are taken over
    const std::vector<std::uint8_t> first = Frame();
    // Three points and the taper pair, there and back, in each pass.
    const std::uint64_t stripBytes = 2u * 16u * sizeof(qwEffectBatch::Vertex);
    for (int frame = 1; frame <= 12; ++frame) { // past the buffer's end several times
        const std::uint64_t before = gfx::gl::UploadedBufferBytes();
        const std::vector<std::uint8_t> now = Frame();
        const std::uint64_t sent = gfx::gl::UploadedBufferBytes() - before;
        EXPECT_EQ(sent, stripBytes) << frame << ": the buffer holds "
                                    << batch->GetBufferCapacity() * sizeof(qwEffectBatch::Vertex);
        ASSERT_EQ(now.size(), first.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < now.size(); ++i)
            differing += now[i] != first[i];
        EXPECT_EQ(differing, 0u) << frame;
    }
}

} // namespace

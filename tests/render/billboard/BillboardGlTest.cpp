// Billboards on the headless OpenGL device: a rotation-only billboard keeps its pixel however the
// camera moves, a pixel-sized one keeps its pixel size at any distance, and texels with alpha 0
// are cut while the rest is tinted by the billboard's colour.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "render/billboard/qwBillboard.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/billboard/qwRotationOnlyBillboard.h"
#include "render/scene/qwSceneContexts.h"
#include "render/textures/qwTextureCache.h"
#include "render/textures/qwTexturePage.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/HeadlessGlTest.h"
#include "tests/support/render/ImageWriters.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::uint32_t kClear = 0xFF000000u;

struct Box
{
    int left = kWidth, top = kHeight, right = -1, bottom = -1; // inclusive
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    float CentreX() const { return (left + right) / 2.0f; }
    float CentreY() const { return (top + bottom) / 2.0f; }
};

class BillboardGl : public bftest::HeadlessGlTest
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
        for (qwBillboard* b : made)
            b->Release();
        made.clear();
        qwTextureCache::ReleaseAll();
        qwImageList::ReleaseAll();
        DestroyTexturePages();
        HeadlessGlTest::TearDown();
    }

    // A 32-bit TGA of size x size texels: opaque white, with a border of alpha 0 (and green, so a
    // border that showed would be seen) border texels wide.
    std::string WriteTexture(const std::string& name, int size, int border)
    {
        bftest::TgaSpec spec;
        spec.width = spec.height = static_cast<std::uint16_t>(size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool inside = x >= border && y >= border && x < size - border && y < size - border;
                const std::array<std::uint8_t, 4> bgra = inside ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                                                                : std::array<std::uint8_t, 4>{0, 255, 0, 0};
                spec.pixels.insert(spec.pixels.end(), bgra.begin(), bgra.end());
            }
        const auto bytes = bftest::MakeTga(spec);
        const std::string path = (dir.Path() / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    template <class T = qwBillboard> T* Make(const qwVector3& p, const std::string& texture)
    {
        T* b = new T;
        b->Retain();
        b->CreateTree();
        b->SetWorldMatrix(math::Translation(p));
        EXPECT_NE(b->SetTexture(texture, true), nullptr);
        made.push_back(b);
        return b;
    }
    // One frame with this view drawing the billboard; the back buffer as top-down BGR rows.
    std::vector<std::uint8_t> Frame(qwBillboard& b, const math::Matrix& view)
    {
        gfx::Device* device = manager.GetDevice();
        device->Clear(0, nullptr, gfx::clear::Target | gfx::clear::ZBuffer, kClear, 1.0f, 0);
        device->BeginScene();
        device->SetTransform(gfx::ts::Projection, math::PerspectiveFovLH(1.0f, 4.0f / 3.0f, 1.0f, 5000.0f));
        device->SetTransform(gfx::ts::View, view);
        qwRenderContext ctx{device, &manager};
        b.Render(ctx);
        math::Matrix after;
        device->GetTransform(gfx::ts::View, &after);
        EXPECT_EQ(after, view) << "the full view is set again after the draw";
        device->EndScene();
        std::vector<std::uint8_t> bgr;
        EXPECT_EQ(device->ReadBackBuffer({0, 0, kWidth, kHeight}, bgr), gfx::Ok);
        EXPECT_EQ(bgr.size(), std::size_t(kWidth) * kHeight * 3);
        return bgr;
    }
    static std::array<int, 3> Rgb(const std::vector<std::uint8_t>& bgr, int x, int y)
    {
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3;
        return {bgr[at + 2], bgr[at + 1], bgr[at]};
    }
    // The box around every pixel that is not the clear colour.
    static Box Covered(const std::vector<std::uint8_t>& bgr)
    {
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Rgb(bgr, x, y) != std::array<int, 3>{0, 0, 0}) {
                    box.left = std::min(box.left, x);
                    box.right = std::max(box.right, x);
                    box.top = std::min(box.top, y);
                    box.bottom = std::max(box.bottom, y);
                }
        return box;
    }

    qwGraphicsManager manager;
    bftest::TempDir dir;
    std::vector<qwBillboard*> made;
};

TEST_F(BillboardGl, RotationOnlyBillboardKeepsItsPixelWhereverTheCameraIs)
{
    auto* b = Make<qwRotationOnlyBillboard>({0, 100, 0}, WriteTexture("flare.tga", 16, 0));
    b->SetScale(0.5f); // 8 units at 100 units' distance
    const qwVector3 direction = math::Normalize({0.2f, 1.0f, 0.1f});
    const qwVector3 up{0, 0, 1};
    Box boxes[2];
    const qwVector3 eyes[2] = {{0, 0, 0}, {500, 20, -300}};
    for (int i = 0; i < 2; ++i) {
        boxes[i] = Covered(Frame(*b, math::LookAtLH(eyes[i], eyes[i] + direction, up)));
        ASSERT_FALSE(boxes[i].Empty()) << i;
    }
    EXPECT_NEAR(boxes[1].CentreX(), boxes[0].CentreX(), 1.0f);
    EXPECT_NEAR(boxes[1].CentreY(), boxes[0].CentreY(), 1.0f);
    EXPECT_NEAR(boxes[1].Width(), boxes[0].Width(), 1);
    // Off the centre of the screen, so the place is the billboard's, not the view axis's.
    EXPECT_GT(std::abs(boxes[0].CentreX() - kWidth / 2.0f), 20.0f);

    // A plain billboard at the same place is not there for the moved camera.
    qwBillboard* plain = Make({0, 100, 0}, WriteTexture("plain.tga", 16, 0));
    plain->SetScale(0.5f);
    EXPECT_TRUE(Covered(Frame(*plain, math::LookAtLH(eyes[1], eyes[1] + direction, up))).Empty());
}

TEST_F(BillboardGl, PixelSizeCoversThatManyPixelsAtAnyDistance)
{
    qwBillboard* b = Make({0, 0, 0}, WriteTexture("icon.tga", 16, 0));
    b->SetPixelSize(32, 16);
    for (float distance : {50.0f, 500.0f}) {
        const Box box = Covered(Frame(*b, math::LookAtLH({0, 0, -distance}, {0, 0, 0}, {0, 1, 0})));
        ASSERT_FALSE(box.Empty()) << distance;
        EXPECT_NEAR(box.Width(), 32, 1) << distance;
        EXPECT_NEAR(box.Height(), 16, 1) << distance;
        EXPECT_NEAR(box.CentreX(), kWidth / 2.0f, 1.0f) << distance;
    }
}

TEST_F(BillboardGl, AlphaZeroBorderIsCutAndTheMiddleIsTinted)
{
    // 16 texels with a border of 4 over 64 pixels: the middle covers the central 32 pixels.
    qwBillboard* b = Make({0, 0, 0}, WriteTexture("tree.tga", 16, 4));
    b->SetPixelSize(64, 64);
    b->SetColor(qwColor(1.0f, 0.5f, 0.0f, 1.0f));
    const std::vector<std::uint8_t> frame = Frame(*b, math::LookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
    const Box box = Covered(frame);
    ASSERT_FALSE(box.Empty());
    EXPECT_NEAR(box.Width(), 32, 3);
    EXPECT_NEAR(box.Height(), 32, 3);
    const std::array<int, 3> middle = Rgb(frame, kWidth / 2, kHeight / 2);
    EXPECT_EQ(middle[0], 255);
    EXPECT_NEAR(middle[1], 128, 2);
    EXPECT_EQ(middle[2], 0);
    // Inside the quad but in the border: nothing drawn.
    EXPECT_EQ(Rgb(frame, kWidth / 2 - 26, kHeight / 2), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(Rgb(frame, kWidth / 2, kHeight / 2 + 26), (std::array<int, 3>{0, 0, 0}));
}

} // namespace

// The publisher splash as the player sees it: the first frame the application draws on the OpenGL
// device, read back, shows the picture's colours where the picture has them, in the middle of the
// 800 x 600 screen, with the clear colour around it.

#include "platform/gfx/gl/GlBackend.h"
#include "tests/app/AppHarness.h"
#include "tests/support/render/ImageWriters.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace bftest {
namespace {

constexpr int kSide = 512;
constexpr int kLeft = (800 - kSide) / 2, kTop = (600 - kSide) / 2;

// Blue, green and red of a texel: three gradients that cross, so a channel out of place, a row or
// a column shifted by more than a pixel, or a picture turned over shows; neighbours differ by at
// most one step, so the renderer's filtering does not.
std::array<int, 3> Texel(int x, int y)
{
    return {x / 2, y / 2, 255 - (x + y) / 4};
}

class SplashPicture : public AppHarness
{
protected:
    void SetUp() override
    {
        AppHarness::SetUp();
        UseNullDevice(false);
        gfx::gl::InstallHeadless();
    }
};

TEST_F(SplashPicture, FirstFrameShowsThePublisherSplash)
{
    BmpSpec bmp{.width = kSide, .height = kSide};
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c : Texel(x, y))
                bmp.pixels.push_back(static_cast<std::uint8_t>(c));
    dir.Write("UI/Penmark_splash.bmp", MakeBmp(bmp));

    // The first splash frame is on the device when the phase after it ends.
    std::vector<std::uint8_t> frame;
    app->SetPhaseHook([&](const char* phase) {
        if (std::string(phase) == "splash and fonts") {
            EXPECT_EQ(qwGraphicsManager::GetInstance()->GetDevice()->ReadBackBuffer({0, 0, 800, 600}, frame), gfx::Ok);
        }
    });
    InitApp();
    app->SetPhaseHook({});
    ASSERT_EQ(frame.size(), 800u * 600u * 3u);

    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = frame.data() + (static_cast<std::size_t>(y) * 800 + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    int wrong = 0;
    for (int y = 1; y + 1 < kSide; ++y) {
        for (int x = 1; x + 1 < kSide; ++x) {
            const std::array<int, 3> got = pixel(kLeft + x, kTop + y), want = Texel(x, y);
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(got[c] - want[c]) <= 2;
            if (!near && ++wrong <= 5)
                ADD_FAILURE() << "texel " << x << ", " << y << " shows as " << got[0] << " " << got[1] << " " << got[2]
                              << ", stored " << want[0] << " " << want[1] << " " << want[2];
        }
    }
    EXPECT_EQ(wrong, 0) << "texels that do not show as stored";
    // The picture covers exactly its pixels in the middle: black just outside each edge, picture
    // just inside it.
    const std::array<int, 3> black{0, 0, 0};
    for (const auto& [x, y] : {std::pair{kLeft - 1, 300}, std::pair{kLeft + kSide, 300}, std::pair{400, kTop - 1},
                              std::pair{400, kTop + kSide}, std::pair{0, 0}, std::pair{799, 599}})
        EXPECT_EQ(pixel(x, y), black) << "outside the picture at " << x << ", " << y;
    for (const auto& [x, y] : {std::pair{kLeft, 300}, std::pair{kLeft + kSide - 1, 300}, std::pair{400, kTop},
                              std::pair{400, kTop + kSide - 1}})
        EXPECT_NE(pixel(x, y), black) << "inside the picture at " << x << ", " << y;
}

} // namespace
} // namespace bftest

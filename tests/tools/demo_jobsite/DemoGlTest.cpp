// The demo jobsite drawn on the headless OpenGL device for its first 30 frames, one screenshot of
// the last: sky at the top, ground at the bottom, neither the clear colour, and a picture of many
// colours rather than a flat fill.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "tests/support/RunTool.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
using Rgb = std::array<int, 3>;

TEST(DemoGl, TheScreenshotShowsSkyOverGround)
{
    bftest::TempDir dir;
    const std::string base = (dir.Path() / "demo").string();
    const bftest::ToolRun run = bftest::RunTool(
        "BF_DEMO_JOBSITE", {"--content", std::getenv("BF_GAME_DIR"), "--gl", "--frames", "30", "--screenshot", base},
        bftest::ToolErrors::Merge);
    ASSERT_EQ(run.status, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    const std::string bmp = bftest::ReadFileText(base + ".bmp");
    ASSERT_EQ(bmp.size(), 54u + std::size_t(kWidth) * 3 * kHeight);
    // Rows from the bottom, blue first.
    const auto pixel = [&bmp](int x, int y) {
        const std::size_t at = 54 + std::size_t(kHeight - 1 - y) * kWidth * 3 + std::size_t(x) * 3;
        return Rgb{std::uint8_t(bmp[at + 2]), std::uint8_t(bmp[at + 1]), std::uint8_t(bmp[at])};
    };
    const Rgb clear{0, 0, 0};
    const Rgb sky = pixel(kWidth / 2, 2);
    const Rgb ground = pixel(kWidth / 2, kHeight - 3);
    EXPECT_NE(sky, clear);
    EXPECT_NE(ground, clear);
    EXPECT_GT(sky[2], sky[0]) << "the sky is bluer than it is red";
    int apart = 0;
    for (int c = 0; c < 3; ++c)
        apart = std::max(apart, std::abs(sky[std::size_t(c)] - ground[std::size_t(c)]));
    EXPECT_GE(apart, 30) << "ground and sky look alike";

    std::set<Rgb> colours;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            colours.insert(pixel(kWidth * (2 * i + 1) / 32, kHeight * (2 * j + 1) / 32));
    EXPECT_GE(colours.size(), 8u);
}

} // namespace

#pragma once
// Base of the tests that draw on the headless OpenGL device. A context that cannot be made fails
// the test; it skips only under BRICKFALL_SKIP_GL=1, so a broken GL set-up cannot pass silently.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"

namespace bftest {

inline bool SkipGl()
{
    const char* skip = std::getenv("BRICKFALL_SKIP_GL");
    return skip && std::strcmp(skip, "1") == 0;
}

class HeadlessGlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SkipGl())
            GTEST_SKIP() << "BRICKFALL_SKIP_GL=1: the GL tests are switched off";
        gfx::gl::InstallHeadless();
    }
    void TearDown() override { gfx::InstallBackend({}); }

    // Red, green and blue of pixel (x, y) in a top-down BGR read-back of the given width.
    static std::array<int, 3> PixelRgb(const std::vector<std::uint8_t>& bgr, int x, int y, int width = 800)
    {
        const std::size_t at =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {bgr[at + 2], bgr[at + 1], bgr[at]};
    }

    gfx::gl::HeadlessWindowHost host;
};

} // namespace bftest

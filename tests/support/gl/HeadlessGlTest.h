#pragma once
// Base of the tests that draw on the headless OpenGL device. A context that cannot be made fails
// the test; it skips only under BRICKFALL_SKIP_GL=1, so a broken GL set-up cannot pass silently.

#include <cstdlib>
#include <cstring>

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

    gfx::gl::HeadlessWindowHost host;
};

} // namespace bftest

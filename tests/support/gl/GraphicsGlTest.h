#pragma once
// Base of the tests that draw through the graphics manager on the headless OpenGL device: a scratch
// folder as the working folder, and a manager in a mode of eight bits a channel so that texture and
// material colours read back as they were written.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl/HeadlessGlTest.h"

namespace bftest {

class GraphicsGlTest : public HeadlessGlTest
{
protected:
    static constexpr int kFrameWidth = 800, kFrameHeight = 600;

    // A test's own set-up goes on only when this returns with no fatal failure and no skip.
    void SetUp() override
    {
        HeadlessGlTest::SetUp();
        if (IsSkipped())
            return;
        cwd = std::make_unique<ScopedCurrentDir>(dir.Path());
        qwGraphicsManager::Settings settings;
        settings.BitsPerPixel = 32;
        manager = std::make_unique<qwGraphicsManager>();
        ASSERT_TRUE(manager->Initialize(&host, nullptr, &settings, false));
    }
    void TearDown() override
    {
        manager.reset();
        cwd.reset();
        HeadlessGlTest::TearDown();
    }
    bool SetUpStopped() const { return IsSkipped() || HasFatalFailure(); }

    // The scene's update, one draw and the whole frame read back.
    std::vector<std::uint8_t> RenderFrame()
    {
        manager->UpdateScene(0.01f);
        EXPECT_EQ(manager->Render(), gfx::Ok);
        std::vector<std::uint8_t> frame;
        EXPECT_EQ(manager->GetDevice()->ReadBackBuffer({0, 0, kFrameWidth, kFrameHeight}, frame), gfx::Ok);
        return frame;
    }

    TempDir dir;
    std::unique_ptr<ScopedCurrentDir> cwd;
    std::unique_ptr<qwGraphicsManager> manager;
};

} // namespace bftest

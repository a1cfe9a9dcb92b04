#pragma once
// Shared pieces of the graphics manager tests: a window host with a frame around its client area,
// a recording font registry, a light, and a fixture that installs a null device profile.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/manager/qwGraphicsManager.h"

namespace bftest {

// A window whose outer rectangle is its client area plus a frame of the given insets.
class FramedWindowHost : public gfx::WindowHost
{
public:
    FramedWindowHost(int left = 0, int top = 0, int right = 0, int bottom = 0)
        : l_(left), t_(top), r_(right), b_(bottom)
    {
    }
    void SetStyle(std::uint32_t s) override { styles.push_back(s); }
    void SetPos(int x, int y, int w, int h) override { positions.push_back({x, y, w, h}); }
    gfx::Rect GetClientRect() override
    {
        if (positions.empty())
            return {0, 0, 800, 600};
        const gfx::Rect& p = positions.back();
        return {0, 0, std::max(0, p.right - l_ - r_), std::max(0, p.bottom - t_ - b_)};
    }
    gfx::Rect GetDesktopRect() override { return desktop; }

    gfx::Rect desktop{0, 0, 1920, 1080};
    std::vector<std::uint32_t> styles;
    std::vector<gfx::Rect> positions; // x, y, width, height in left, top, right, bottom

private:
    int l_, t_, r_, b_;
};

class RecordingFontHost : public qwFontHost
{
public:
    bool LoadFont(const std::string& file, const std::string& name, int flags) override
    {
        calls.push_back("LoadFont " + file + "|" + name + "|" + std::to_string(flags));
        return true;
    }
    bool MakeFont(const std::string& face, int size, const std::string& name) override
    {
        calls.push_back("MakeFont " + face + "|" + std::to_string(size) + "|" + name);
        return true;
    }
    std::vector<std::string> calls;
};

class TestLight final : public qwLightSource
{
public:
    const gfx::Light& GetLightRecord() const override { return light; }
    gfx::Light light;
};

// Each test gets a null backend over a profile and a fresh manager.
class NullGraphicsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        manager.reset();
        gfx::InstallBackend({});
    }

    // Installs the profile and starts a manager with the settings (no file).
    bool Start(gfx::null::Profile profile, qwGraphicsManager::Settings settings = {})
    {
        gfx::null::Install(std::move(profile));
        manager = std::make_unique<qwGraphicsManager>();
        manager->SetFontHost(&fonts);
        return manager->Initialize(&window, nullptr, &settings, false);
    }
    bool Start(gfx::null::NamedProfile which = gfx::null::NamedProfile::Default, qwGraphicsManager::Settings s = {})
    {
        return Start(gfx::null::MakeProfile(which), s);
    }

    gfx::Device* Device() const { return manager->GetDevice(); }
    gfx::CallLog& Log() const { return Device()->GetTestControl()->Log(); }
    // The log's lines of one operation since the last ClearLog.
    std::vector<std::string> Lines(gfx::Op op) const { return Log().Lines(op); }
    void ClearLog() const { Log().Clear(); }

    FramedWindowHost window;
    RecordingFontHost fonts;
    std::unique_ptr<qwGraphicsManager> manager;
};

} // namespace bftest

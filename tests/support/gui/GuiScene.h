#pragma once
// A running GUI for tests: a graphics manager over the null device (800 x 600), or over the device
// the caller installed, with the application's fonts ("System" and its kin through the registry's
// font host), a GUI manager, windows built from layout text and added as the game adds them, and
// whole frames (scene update and render). It exposes the device's call log and the vertices the
// glyphs wrote, and tears everything down in the renderer's order.

#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/gl/HeadlessGlTest.h"

class guiManager;
class guiWindow;

namespace bftest {

// One written GUI vertex; u and v stay 0 for lines.
struct GuiVertex
{
    float x = 0, y = 0, z = 0, rhw = 0;
    std::uint32_t argb = 0;
    float u = 0, v = 0;
    bool operator==(const GuiVertex&) const = default;
};

class GuiScene
{
public:
    GuiScene();
    ~GuiScene();
    GuiScene(const GuiScene&) = delete;
    GuiScene& operator=(const GuiScene&) = delete;

    // Installs the null backend and starts the renderer.
    bool StartNull();
    // Starts the renderer on the backend already installed (the headless GL device), with a back
    // buffer of the size given.
    bool StartOn(gfx::WindowHost& host, std::uint32_t width = 800, std::uint32_t height = 600);
    // Takes everything down; the destructor calls it too.
    void Stop();

    qwGraphicsManager& Graphics() { return *graphics_; }
    guiManager& Gui() { return *gui_; }
    gfx::Device* Device() const { return graphics_ ? graphics_->GetDevice() : nullptr; }
    gfx::CallLog& Log() const { return Device()->GetTestControl()->Log(); }

    // A window read from a whole text layout ("T 1.11" and a "[Window]" record), added; null (and
    // a test failure) when the text is no window.
    guiWindow* AddWindowText(const std::string& text);
    void AddWindow(guiWindow* window);
    // Scene update and render, n times.
    void RunFrames(int n = 1, float frameTime = 0.01f);

    // The vertices of an allocation of the GUI's formats (screen position and colour, with or
    // without one texture set).
    std::vector<GuiVertex> Vertices(std::uint32_t handle, std::uint32_t count);
    std::vector<std::uint16_t> Indices(std::uint32_t handle, std::uint32_t count);

private:
    bool Start(gfx::WindowHost& host, std::uint32_t width = 800, std::uint32_t height = 600);

    std::unique_ptr<gfx::WindowHost> nullHost_;
    std::unique_ptr<guiManager> gui_;
    std::unique_ptr<qwGraphicsManager> graphics_;
    bool ownsBackend_ = false;
};

// A GUI running on the headless OpenGL device with a black clear colour.
class GuiGlTest : public HeadlessGlTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // One frame, read back whole (800 x 600, BGR, top row first).
    std::vector<std::uint8_t> Frame();

    GuiScene scene;

private:
    std::uint32_t savedClear_ = 0;
};

// The same with one full-screen window, added, to hang glyphs on.
class GuiGlWindowTest : public GuiGlTest
{
protected:
    void SetUp() override;
    guiWindow* window = nullptr; // owned by its host
};

} // namespace bftest

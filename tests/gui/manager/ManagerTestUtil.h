#pragma once
// A running GUI with its manager initialised, windows of recording widgets, and input sent the
// way the application sends it.

#include "gui/manager/guiManager.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "gui/windows/guiWindowHost.h"
#include "tests/support/gui/GuiInput.h"
#include "tests/support/gui/GuiScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace managertest {

// A widget that takes every message and keeps what it got.
class Probe : public guiPlaceholder
{
public:
    Probe() : guiPlaceholder(guiCoord(0, 0), guiCoord(1, 1, 1)) {}
    bool OnMouseMove(const gui::MouseData& data) override
    {
        moves.push_back(data);
        return true;
    }
    bool OnMouseButton(int button, const gui::MouseData& data) override
    {
        presses.push_back(button);
        return true;
    }
    bool OnMouseRelease(int button, const gui::MouseData&) override
    {
        releases.push_back(button);
        return true;
    }
    bool OnKey(const guiMsgKey& key) override
    {
        keys.push_back(key.code);
        return true;
    }
    std::vector<gui::MouseData> moves;
    std::vector<int> presses;
    std::vector<int> releases;
    std::vector<int> keys;
};

// A window that counts its OnShow calls.
class ShowCounter : public guiWindow
{
public:
    ShowCounter(std::string name, int x, int y, int w, int h)
        : guiWindow(std::move(name), guiCoord(static_cast<float>(x), static_cast<float>(y)),
                    guiCoord(static_cast<float>(w), static_cast<float>(h)), 9)
    {
    }
    void OnShow() override { ++shows; }
    int shows = 0;
};

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.StartNull());
        scene.Gui().Initialize();
    }

    guiManager& Gui() { return scene.Gui(); }

    // A listed window with one probe over all of it, updated once.
    ShowCounter* AddProbeWindow(const std::string& name, int x, int y, int w, int h, Probe** probe = nullptr)
    {
        auto* window = new ShowCounter(name, x, y, w, h);
        auto* p = new Probe();
        p->SetName(name + " probe");
        window->AddChild(p);
        scene.AddWindow(window);
        scene.RunFrames(1);
        if (probe)
            *probe = p;
        return window;
    }
    static std::int32_t SortKey(const guiWindow* window) { return window->GetHost()->GetSortKey(); }

    bftest::GuiScene scene;
    bftest::GuiInput input{scene};
};

} // namespace managertest

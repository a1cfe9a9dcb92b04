// What the GUI manager's mouse dispatch costs per frame: its Update with a mouse move and a click
// (press and release) over 20 listed visible windows of 50 placeholders each, the pointer over the
// back-most window so every window is asked. It is set against the renderer's scene update of the
// same windows (their update passes), in the same run, on the null device; the program ends with
// the ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/RatioReporter.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiPlaceholder.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "tests/support/render/NullGraphics.h"

namespace {

constexpr int Windows = 20, Placeholders = 50;

// A GUI manager with the windows on the process's null-device renderer.
struct Rig
{
    qwGraphicsManager* graphics = nullptr;
    guiManager* gui = nullptr;
    guiWindow* back = nullptr; // owned by its host

    bool Start()
    {
        graphics = bftest::NullGraphicsManager();
        if (!graphics->GetDevice())
            return false;
        graphics->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        gui = new guiManager();
        gui->Initialize();
        // Overlapping windows of a 10 x 5 grid of placeholders each, shifted a little each.
        for (int w = 0; w < Windows; ++w) {
            auto* window = new guiWindow("window " + std::to_string(w), guiCoord(float(w * 10), float(w * 10)),
                                         guiCoord(500, 250), 9);
            for (int i = 0; i < Placeholders; ++i) {
                auto* p = new guiPlaceholder(guiCoord(float(i % 10) * 50, float(i / 10) * 50), guiCoord(48, 48));
                window->AddChild(p);
            }
            gui->AddWindow(window);
            if (w == 0)
                back = window;
        }
        graphics->UpdateScene(0.01f);
        // The pointer over the back-most window only.
        gui->SetCursorPos(5, 5);
        return gui->GetWindows().size() == Windows;
    }
};

Rig g_rig;

void Dispatch(benchmark::State& state)
{
    float dx = 1.0f;
    for (auto _ : state) {
        guiMsgMouse message;
        message.data.AddMotion(dx, 0.0f, 0.0f);
        message.data.SetButton(0, true);
        g_rig.gui->OnMouse(message);
        guiMsgMouse release;
        release.data.SetButton(0, false);
        g_rig.gui->OnMouse(release);
        g_rig.gui->Update(0.01f);
        dx = -dx;
    }
}

void SceneUpdate(benchmark::State& state)
{
    for (auto _ : state)
        g_rig.graphics->UpdateScene(0.01f);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    if (!g_rig.Start()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    // Both sides must see the same windows: the dispatch reaches the back-most one.
    g_rig.gui->SetActiveWindow(nullptr);
    {
        guiMsgMouse message;
        message.data.SetButton(0, true);
        g_rig.gui->OnMouse(message);
        g_rig.gui->Update(0.0f);
    }
    if (g_rig.gui->GetActiveWindow() != g_rig.back) {
        std::fprintf(stderr, "the click did not reach the back-most window\n");
        return 1;
    }
    benchmark::RegisterBenchmark("null/Dispatch", Dispatch);
    benchmark::RegisterBenchmark("null/SceneUpdate", SceneUpdate);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("gui_dispatch: manager update with move and click / scene update", "null/Dispatch",
                        "null/SceneUpdate", 1.0);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

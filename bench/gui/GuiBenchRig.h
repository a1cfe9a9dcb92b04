#pragma once
// The running GUI of the GUI benchmarks: a renderer on the installed backend with the
// application's fonts and its call log off, a GUI manager and one full-screen window, taken down
// in the renderer's order.

#include <cstdio>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"

#include "gui/core/guiUpdateContext.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexturePage.h"

namespace bfbench {

// An 800 x 600 window for the null device.
class BenchWindow final : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

struct GuiBenchRig
{
    qwGraphicsManager* graphics = nullptr;
    guiManager* gui = nullptr;
    guiWindow* window = nullptr; // owned by its host

    bool StartGui(gfx::WindowHost& host)
    {
        gui::UpdateContext::Get().Reset();
        gui = new guiManager();
        graphics = new qwGraphicsManager();
        graphics->SetFontHost(GetFontRegistryHost());
        qwGraphicsManager::Settings settings;
        if (!graphics->Initialize(&host, nullptr, &settings, false) || !graphics->GetDevice())
            return false;
        graphics->GetDevice()->GetTestControl()->Log().SetEnabled(false);
        window = new guiWindow("bench", guiCoord(0, 0), guiCoord(800, 600), 9);
        gui->AddWindow(window);
        return true;
    }
    void StopGui()
    {
        if (graphics) {
            std::vector<qw3DObject*> roots;
            for (const auto& [id, object] : graphics->GetRenderList())
                roots.push_back(object);
            for (qw3DObject* root : roots)
                graphics->RemoveObject(root);
            ReleaseFontsAndTextures();
            DestroyTexturePages();
        }
        delete graphics;
        delete gui;
        graphics = nullptr;
        gui = nullptr;
        window = nullptr;
        gui::UpdateContext::Get().Reset();
    }
    // The window's update pass and draw.
    void Frame()
    {
        gui::RunWindowPass(*window, 0.01f);
        window->Draw();
    }
};

// The main of a null-device benchmark that ends with ratios: the running GUI, a check that the
// compared cases do equal work, the cases, the GUI taken down, then the ratios.
inline int RunRatioBenchmarks(int argc, char** argv, GuiBenchRig& rig, gfx::WindowHost& host, bool (*sameWork)(),
                              void (*registerCases)(), const std::function<void(const RatioReporter&)>& ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!rig.StartGui(host) || !sameWork()) {
        std::fprintf(stderr, "null device: set-up failed\n");
        return 1;
    }
    registerCases();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    rig.StopGui();
    gfx::InstallBackend({});
    ratios(reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bfbench

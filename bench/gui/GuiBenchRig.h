#pragma once
// The running GUI of the GUI benchmarks: a renderer on the installed backend with the
// application's fonts and its call log off, a GUI manager and one full-screen window, taken down
// in the renderer's order.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/RatioReporter.h"
#include "gui/core/guiUpdateContext.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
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

// True when two pieces of work draw the same calls and primitives on the rig's device; otherwise
// a line on stderr says what each drew.
inline bool SameWork(GuiBenchRig& rig, const char* aName, const std::function<void()>& a, const char* bName,
                     const std::function<void()>& b)
{
    gfx::TestControl* control = rig.graphics->GetDevice()->GetTestControl();
    const auto measure = [control](const std::function<void()>& work) {
        const std::uint64_t calls = control->DrawCalls(), prims = control->Primitives();
        work();
        return std::pair{control->DrawCalls() - calls, control->Primitives() - prims};
    };
    const auto [aCalls, aPrims] = measure(a);
    const auto [bCalls, bPrims] = measure(b);
    if (aCalls == bCalls && aPrims == bPrims)
        return true;
    std::fprintf(stderr, "unequal work: %s %llu calls %llu primitives, %s %llu calls %llu primitives\n", aName,
                 static_cast<unsigned long long>(aCalls), static_cast<unsigned long long>(aPrims), bName,
                 static_cast<unsigned long long>(bCalls), static_cast<unsigned long long>(bPrims));
    return false;
}

// The four cases of a frame benchmark under device + "/": the GUI's frame steady and dirtied
// (kind + "Steady", kind + "Dirty") and the baseline's draw as it is and rewritten ("DirectSteady",
// "DirectDirty"), in the order the ratios pair them.
inline void RegisterFrameCases(const std::string& device, const std::string& kind, std::function<void()> steady,
                               std::function<void()> dirty, std::function<void()> direct,
                               std::function<void()> directDirty)
{
    const auto add = [&device](const std::string& name, std::function<void()> work) {
        benchmark::RegisterBenchmark((device + "/" + name).c_str(), [work](benchmark::State& state) {
            for (auto _ : state)
                work();
        });
    };
    add(kind + "Steady", std::move(steady));
    add("DirectSteady", direct);
    add(kind + "Dirty", std::move(dirty));
    add("DirectDirty", std::move(directDirty));
}

// Runs the cases register names ("null/..." then "gl/...") on the null device and then on the
// headless OpenGL device, each after start (false: set-up failed) and before stop. False when the
// null device could not be set up; a missing OpenGL device only leaves its cases out.
inline bool RunOnNullAndGl(const std::function<bool(gfx::WindowHost&)>& start, const std::function<void()>& stop,
                           const std::function<void(const std::string&)>& registerCases, RatioReporter& reporter)
{
    BenchWindow nullHost;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!start(nullHost)) {
        std::fprintf(stderr, "null device: set-up failed\n");
        stop();
        gfx::InstallBackend({});
        return false;
    }
    registerCases("null");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    stop();
    gfx::InstallBackend({});

    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost glHost;
    if (start(glHost)) {
        registerCases("gl");
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        std::fprintf(stderr, "no headless OpenGL device: its cases are left out\n");
    }
    stop();
    gfx::InstallBackend({});
    return true;
}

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

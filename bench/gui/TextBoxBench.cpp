// What typing costs: a window of 200 other glyphs (150 images, 40 texts, 10 lines) and a focused
// 40-character text box on the null device (call log off). A frame (update pass and draw) in which
// one character was typed into the box is set against a steady frame of the same window in the
// same run; only the box and its inner text are laid out again, so the two should stay close.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/support/RatioReporter.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/textures/qwTexturePage.h"

namespace {

constexpr int Images = 150, Texts = 40, LineCount = 10, BoxLength = 40;

class BenchWindow final : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

struct Rig
{
    qwGraphicsManager* graphics = nullptr;
    guiManager* gui = nullptr;
    guiWindow* window = nullptr; // owned by its host
    guiTextBox* box = nullptr;   // a child of the window
    std::string before;          // the box's text before the typed character

    bool Start(gfx::WindowHost& host)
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
        for (int i = 0; i < Images; ++i) {
            guiImageParams p;
            p._Position = guiCoord(float(i % 20) * 40, float(i / 20) * 40);
            p._Size = guiCoord(32, 32);
            window->AddChild(new guiImage(p));
        }
        for (int i = 0; i < Texts; ++i) {
            guiTextParams p;
            p._Text = "twenty characters...";
            p._Position = guiCoord(float(i % 5) * 160, 340 + float(i / 5) * 16);
            window->AddChild(new guiText(p));
        }
        for (int i = 0; i < LineCount; ++i) {
            auto* lines = new guiLines(1, 1.0f);
            lines->AddSegment(guiCoord(0, 481 + float(i)), guiCoord(800, 481 + float(i)));
            window->AddChild(lines);
        }
        box = new guiTextBox(guiCoord(20, 520), guiCoord(600, 30));
        window->AddChild(box);
        // A steady caret: every frame draws the same.
        box->SetBlinkRate(0.0f);
        before = std::string(BoxLength - 1, 'x');
        box->SetText(before + "x", BoxLength);
        window->SetFocus(box);
        Frame();
        Frame();
        return true;
    }
    void Stop()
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
        gui::UpdateContext::Get().Reset();
    }
    void Frame()
    {
        gui::RunWindowPass(*window, 0.01f);
        window->Draw();
    }
    // The box back at 39 characters, then one typed: 40 again, laid out in the frame.
    void TypedFrame()
    {
        box->SetText(before, BoxLength - 1);
        window->OnKey(guiMsgKey('y', false, false, false, false));
        Frame();
    }
};

BenchWindow g_host;
Rig g_rig;

void Steady(benchmark::State& state)
{
    for (auto _ : state)
        g_rig.Frame();
}

void Typed(benchmark::State& state)
{
    for (auto _ : state)
        g_rig.TypedFrame();
}

// Both frames must draw the same calls and primitives, and the typed one must have taken the key.
bool SameWork()
{
    gfx::TestControl* control = g_rig.graphics->GetDevice()->GetTestControl();
    const auto calls = control->DrawCalls(), prims = control->Primitives();
    g_rig.Frame();
    const auto steadyCalls = control->DrawCalls() - calls, steadyPrims = control->Primitives() - prims;
    g_rig.TypedFrame();
    const auto typedCalls = control->DrawCalls() - calls - steadyCalls;
    const auto typedPrims = control->Primitives() - prims - steadyPrims;
    const bool typed = g_rig.box->GetText() == g_rig.before + "y";
    if (!typed || steadyCalls != typedCalls || steadyPrims != typedPrims) {
        std::fprintf(stderr, "unequal work: steady %llu calls %llu primitives, typed %llu calls %llu primitives%s\n",
                     static_cast<unsigned long long>(steadyCalls), static_cast<unsigned long long>(steadyPrims),
                     static_cast<unsigned long long>(typedCalls), static_cast<unsigned long long>(typedPrims),
                     typed ? "" : ", the key was not taken");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!g_rig.Start(g_host) || !SameWork()) {
        std::fprintf(stderr, "null device: set-up failed\n");
        return 1;
    }
    benchmark::RegisterBenchmark("null/Steady", Steady);
    benchmark::RegisterBenchmark("null/Typed", Typed);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_rig.Stop();
    gfx::InstallBackend({});
    reporter.PrintRatio("null, one character typed / steady", "null/Typed", "null/Steady", 1.5);
    benchmark::Shutdown();
    return 0;
}

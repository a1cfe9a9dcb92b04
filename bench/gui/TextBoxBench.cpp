// What typing costs: a window of 200 other glyphs (150 images, 40 texts, 10 lines) and a focused
// 40-character text box on the null device (call log off). A frame (update pass and draw) in which
// one character was typed into the box is set against a steady frame of the same window in the
// same run; only the box and its inner text are laid out again, so the two should stay close.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/widgets/guiTextBox.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"

namespace {

constexpr int Images = 150, Texts = 40, LineCount = 10, BoxLength = 40;

// The running GUI with the window's glyphs and the box.
struct Rig : bfbench::GuiBenchRig
{
    guiTextBox* box = nullptr; // a child of the window
    std::string before;        // the box's text before the typed character

    bool Start(gfx::WindowHost& host)
    {
        if (!StartGui(host))
            return false;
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
    // The box back at 39 characters, then one typed: 40 again, laid out in the frame.
    void TypedFrame()
    {
        box->SetText(before, BoxLength - 1);
        window->OnKey(guiMsgKey('y', false, false, false, false));
        Frame();
    }
};

bfbench::BenchWindow g_host;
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
    g_rig.StopGui();
    gfx::InstallBackend({});
    reporter.PrintRatio("null, one character typed / steady", "null/Typed", "null/Steady", 1.5);
    benchmark::Shutdown();
    return bfbench::ExitStatus();
}

// What a GUI window costs per frame: the update pass and the draw of a window of 200 images, 50
// texts of 20 characters and 20 lines, with nothing dirty and with everything dirty, on the null
// device (call log off) and on the headless OpenGL device. Each is set against drawing the same
// quads (read back from the glyphs after the first frame, with their materials) straight from
// allocations made once (written once for the steady case, rewritten every frame for the dirty
// one), in paired repetitions in the same run; the program ends with the median ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/gui/GuiBenchRig.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/windows/guiWindow.h"
#include "services/base/IRefCountable.h"

namespace {

constexpr int Images = 200, Texts = 50, TextLength = 20, LineCount = 20;

// The running GUI with the window's glyphs, and the baseline's pieces, for one device.
struct Rig : bfbench::GuiBenchRig
{
    bfbench::DrawnCopy direct;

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
        // Five columns of texts, the last ending inside the window: a character past its edge is
        // clipped away and would leave the window less to draw than the baseline.
        const std::string text(TextLength, 'x');
        const qwRefPtr<guiText> probe(new guiText(guiTextParams{}));
        const gui::Rect extent = probe->Measure(text);
        const float step = std::min(160.0f, float(800 - (extent.right - extent.left)) / 4);
        for (int i = 0; i < Texts; ++i) {
            guiTextParams p;
            p._Text = text;
            p._Position = guiCoord(float(i % 5) * step, 420 + float(i / 5) * 16);
            window->AddChild(new guiText(p));
        }
        for (int i = 0; i < LineCount; ++i) {
            auto* lines = new guiLines(1, 1.0f);
            lines->AddSegment(guiCoord(0, 401 + float(i)), guiCoord(800, 401 + float(i)));
            window->AddChild(lines);
        }
        Frame();
        // The baseline: the quads the first frame drew, with their materials.
        return direct.Record([this] { Frame(); }, *window);
    }
    void Stop()
    {
        direct.Clear();
        StopGui();
    }
};

Rig g_rig;
bfbench::FrameComparisons g_comparisons;

void Dirty()
{
    g_rig.window->SetDirty(true);
    g_rig.Frame();
}

void Compare(const std::string& device)
{
    g_comparisons.Run(
        g_rig, device, "window", [] { g_rig.Frame(); }, [] { g_rig.direct.Draw(); }, Dirty,
        [] { g_rig.direct.WriteAndDraw(); });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const auto start = [](gfx::WindowHost& host) { return g_rig.Start(host); };
    const auto same = [] {
        return bfbench::SameFrameWork(
            g_rig, "window", [] { g_rig.Frame(); }, Dirty, g_rig.direct);
    };
    const bool ran = bfbench::RunOnNullAndGl(
        "the window frame and its direct copy", start, same, [] { g_rig.Stop(); }, Compare);
    // What was measured before a failed check is still shown; the exit status tells.
    g_comparisons.Print();
    benchmark::Shutdown();
    return ran ? bfbench::ExitStatus() : 1;
}

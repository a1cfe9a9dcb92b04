// What a GUI window costs per frame: the update pass and the draw of a window of 200 images, 50
// texts of 20 characters and 20 lines, with nothing dirty and with everything dirty, on the null
// device (call log off) and on the headless OpenGL device. Each is set against drawing the same
// quads straight from allocations made once (written once for the steady case, rewritten every
// frame for the dirty one), in the same run; the program ends with the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/core/guiUpdateContext.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/fonts/qwFont.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/frame/qwMaterial.h"
#include "render/textures/qwTexturePage.h"
#include "services/base/IRefCountable.h"
#include "render/pools/qwVertexBuffer.h"

namespace {

constexpr int Images = 200, Texts = 50, TextLength = 20, LineCount = 20;

// One drawn piece of the baseline: its storage, its material and its counts.
struct Piece
{
    std::unique_ptr<guiVertexStorage> storage;
    qwMaterial material;
    std::uint32_t quads = 1;
};

// The running GUI with the window's glyphs, and the baseline's pieces, for one device.
struct Rig : bfbench::GuiBenchRig
{
    std::vector<Piece> pieces;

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
        // The baseline: the same quads in storage allocated once.
        for (int i = 0; i < Images + Texts + LineCount; ++i) {
            Piece piece;
            const bool line = i >= Images + Texts;
            piece.quads = i >= Images && !line ? TextLength : 1;
            piece.storage = std::make_unique<guiVertexStorage>(line ? guiVertexStorage::kLinesFormat
                                                                    : guiVertexStorage::kQuadFormat);
            piece.storage->Resize(4 * piece.quads, 6 * piece.quads);
            piece.storage->Allocate();
            piece.material.lighting = piece.material.depthTest = piece.material.depthWrite = false;
            piece.material.blend = i >= Images && !line;
            pieces.push_back(std::move(piece));
        }
        WritePieces();
        return true;
    }
    void Stop()
    {
        pieces.clear();
        StopGui();
    }
    void WritePieces()
    {
        for (Piece& p : pieces) {
            qwVertexBuffer* v = p.storage->BeginVertices();
            qwIndexBuffer* ix = p.storage->BeginIndices();
            if (!v || !ix)
                continue;
            const bool textured = p.storage->GetFormat() == guiVertexStorage::kQuadFormat;
            for (std::uint32_t q = 0; q < p.quads; ++q) {
                for (int k = 0; k < 4; ++k) {
                    v->SetColor(0xFFFFFFFFu);
                    if (textured)
                        v->AddTexCoord(float(k & 1), float(k >> 1));
                    v->AddVertex(float(q * 8 + (k & 1) * 8), float((k >> 1) * 8), 1.0f, 1.0f);
                }
                for (const std::uint16_t n : {0, 1, 2, 0, 3, 1})
                    ix->AddIndex(static_cast<std::uint16_t>(4 * q + n));
            }
            p.storage->EndVertices();
            p.storage->EndIndices();
        }
    }
    void DrawPieces()
    {
        for (const Piece& p : pieces)
            p.storage->DrawIndexed(p.material, 4 * p.quads, 2 * p.quads,
                                   p.storage->GetFormat() == guiVertexStorage::kLinesFormat);
    }
};

bfbench::BenchWindow g_host;
Rig g_rig;

void WindowSteady(benchmark::State& state)
{
    for (auto _ : state)
        g_rig.Frame();
}

void WindowDirty(benchmark::State& state)
{
    for (auto _ : state) {
        g_rig.window->SetDirty(true);
        g_rig.Frame();
    }
}

void DirectSteady(benchmark::State& state)
{
    for (auto _ : state)
        g_rig.DrawPieces();
}

void DirectDirty(benchmark::State& state)
{
    for (auto _ : state) {
        g_rig.WritePieces();
        g_rig.DrawPieces();
    }
}

void Register(const std::string& device)
{
    benchmark::RegisterBenchmark((device + "/WindowSteady").c_str(), WindowSteady);
    benchmark::RegisterBenchmark((device + "/DirectSteady").c_str(), DirectSteady);
    benchmark::RegisterBenchmark((device + "/WindowDirty").c_str(), WindowDirty);
    benchmark::RegisterBenchmark((device + "/DirectDirty").c_str(), DirectDirty);
}

// The window and the baseline must draw the same number of calls and primitives.
bool SameWork()
{
    gfx::TestControl* control = g_rig.graphics->GetDevice()->GetTestControl();
    const auto calls = control->DrawCalls(), prims = control->Primitives();
    g_rig.Frame();
    const auto windowCalls = control->DrawCalls() - calls, windowPrims = control->Primitives() - prims;
    g_rig.DrawPieces();
    const auto directCalls = control->DrawCalls() - calls - windowCalls;
    const auto directPrims = control->Primitives() - prims - windowPrims;
    if (windowCalls != directCalls || windowPrims != directPrims) {
        std::fprintf(stderr, "unequal work: window %llu calls %llu primitives, direct %llu calls %llu primitives\n",
                     static_cast<unsigned long long>(windowCalls), static_cast<unsigned long long>(windowPrims),
                     static_cast<unsigned long long>(directCalls), static_cast<unsigned long long>(directPrims));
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
    Register("null");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
    g_rig.Stop();
    gfx::InstallBackend({});

    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost glHost;
    if (g_rig.Start(glHost)) {
        Register("gl");
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        std::fprintf(stderr, "no headless OpenGL device: its cases are left out\n");
    }
    g_rig.Stop();
    gfx::InstallBackend({});

    reporter.PrintRatio("null, nothing dirty: window / direct", "null/WindowSteady", "null/DirectSteady", 3.0);
    reporter.PrintRatio("null, all dirty: window / direct", "null/WindowDirty", "null/DirectDirty", 6.0);
    reporter.PrintRatio("gl, nothing dirty: window / direct", "gl/WindowSteady", "gl/DirectSteady", 1.5);
    if (const double ratio = reporter.Ratio("gl/WindowDirty", "gl/DirectDirty"); ratio > 0)
        std::printf("gl, all dirty: window / direct: %.3f\n", ratio);
    benchmark::Shutdown();
    return 0;
}

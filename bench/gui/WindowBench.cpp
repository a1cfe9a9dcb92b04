// What a GUI window costs per frame: the update pass and the draw of a window of 200 images, 50
// texts of 20 characters and 20 lines, with nothing dirty and with everything dirty, on the null
// device (call log off) and on the headless OpenGL device. Each is set against drawing the same
// quads (read back from the glyphs after the first frame, with their materials) straight from
// allocations made once (written once for the steady case, rewritten every frame for the dirty
// one), in the same run; the program ends with the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

// One corner of a drawn quad as the glyphs write it: screen position, colour and (for quads that
// are not lines) the texture coordinate.
struct Corner
{
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// One drawn piece of the baseline: a glyph's drawn quads and its material, in its own storage.
struct Piece
{
    std::unique_ptr<guiVertexStorage> storage;
    qwMaterial material;
    std::uint32_t quads = 0;
    bool lines = false;
    std::vector<Corner> corners;
    std::vector<std::uint16_t> indices;
    const guiVertexStorage* source = nullptr; // the glyph's storage
};

// The first bytes of an allocation, read through a lock.
std::vector<std::uint8_t> BytesOf(std::uint32_t handle, bool vertices, std::size_t bytes)
{
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const std::uint8_t* at = vertices ? graphics->LockVertices(handle) : graphics->LockIndices(handle);
    if (!at)
        return {};
    std::vector<std::uint8_t> out(at, at + bytes);
    vertices ? graphics->UnlockVertices(handle) : graphics->UnlockIndices(handle);
    return out;
}

// The quads a glyph drew, read back from its storage, with its material: the baseline covers the
// same pixels with the same textures and blending.
Piece CopyOf(const guiVertexStorage& from, const qwMaterial& material, std::uint32_t quads, bool lines)
{
    Piece piece;
    piece.source = &from;
    piece.material = material;
    piece.quads = quads;
    piece.lines = lines;
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const qwVertexBuffer* buffer = graphics->GetVertexBuffer(from.GetVertexHandle());
    const std::uint32_t stride = buffer ? buffer->GetStride() : 0;
    if (const std::uint8_t* v = graphics->LockVertices(from.GetVertexHandle())) {
        piece.corners.resize(4 * quads);
        for (std::uint32_t k = 0; k < 4 * quads; ++k) {
            Corner& c = piece.corners[k];
            const std::uint8_t* at = v + std::size_t(k) * stride;
            std::memcpy(&c.x, at, 16);
            std::memcpy(&c.color, at + 16, 4);
            if (!lines)
                std::memcpy(&c.u, at + 20, 8);
        }
        graphics->UnlockVertices(from.GetVertexHandle());
    }
    if (const std::uint8_t* ix = graphics->LockIndices(from.GetIndexHandle())) {
        piece.indices.resize(6 * quads);
        std::memcpy(piece.indices.data(), ix, piece.indices.size() * 2);
        graphics->UnlockIndices(from.GetIndexHandle());
    }
    piece.storage = std::make_unique<guiVertexStorage>(from.GetFormat());
    piece.storage->Resize(4 * quads, 6 * quads);
    piece.storage->Allocate();
    return piece;
}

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
        // The baseline: each glyph's quads as the first frame drew them, in storage allocated once.
        for (std::size_t i = 0; i < window->GetChildCount(); ++i) {
            guiGlyph* glyph = window->guiGlyph::GetChild(i);
            if (const auto* image = dynamic_cast<const guiImage*>(glyph))
                pieces.push_back(CopyOf(image->GetStorage(), image->GetMaterial(), 1, false));
            else if (const auto* text = dynamic_cast<const guiText*>(glyph))
                pieces.push_back(CopyOf(text->GetStorage(), text->GetMaterial(),
                                        static_cast<std::uint32_t>(text->GetQuadCount()), false));
            else if (const auto* lines = dynamic_cast<const guiLines*>(glyph))
                pieces.push_back(CopyOf(*lines, lines->GetMaterial(),
                                        static_cast<std::uint32_t>(lines->GetSegmentsWritten()), true));
        }
        WritePieces();
        return true;
    }
    void Stop()
    {
        pieces.clear();
        StopGui();
    }
    // Through the same writers the glyphs use.
    void WritePieces()
    {
        for (Piece& p : pieces) {
            qwVertexBuffer* v = p.storage->BeginVertices();
            qwIndexBuffer* ix = p.storage->BeginIndices();
            if (!v || !ix)
                continue;
            for (const Corner& c : p.corners) {
                v->SetColor(c.color);
                if (!p.lines)
                    v->AddTexCoord(c.u, c.v);
                v->AddVertex(c.x, c.y, c.z, c.rhw);
            }
            for (const std::uint16_t n : p.indices)
                ix->AddIndex(n);
            p.storage->EndVertices();
            p.storage->EndIndices();
        }
    }
    void DrawPieces()
    {
        for (const Piece& p : pieces)
            p.storage->DrawIndexed(p.material, 4 * p.quads, 2 * p.quads, p.lines);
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
    // Five repetitions each: the ratios take each case's least disturbed one.
    benchmark::RegisterBenchmark((device + "/WindowSteady").c_str(), WindowSteady)->Repetitions(5);
    benchmark::RegisterBenchmark((device + "/DirectSteady").c_str(), DirectSteady)->Repetitions(5);
    benchmark::RegisterBenchmark((device + "/WindowDirty").c_str(), WindowDirty)->Repetitions(5);
    benchmark::RegisterBenchmark((device + "/DirectDirty").c_str(), DirectDirty)->Repetitions(5);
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
    // And from the same vertices and indices.
    for (const Piece& p : g_rig.pieces) {
        const std::size_t stride = p.lines ? 20 : 28;
        if (BytesOf(p.source->GetVertexHandle(), true, 4 * p.quads * stride) !=
                BytesOf(p.storage->GetVertexHandle(), true, 4 * p.quads * stride) ||
            BytesOf(p.source->GetIndexHandle(), false, 12 * p.quads) !=
                BytesOf(p.storage->GetIndexHandle(), false, 12 * p.quads)) {
            std::fprintf(stderr, "unequal work: a piece of the baseline differs from its glyph's quads\n");
            return false;
        }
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
        // The software rasteriser's first frames cost several times its later ones, whichever
        // case draws them: they are spent before the first case.
        for (int i = 0; i < 200; ++i) {
            g_rig.Frame();
            g_rig.DrawPieces();
        }
        Register("gl");
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        std::fprintf(stderr, "no headless OpenGL device: its cases are left out\n");
    }
    g_rig.Stop();
    gfx::InstallBackend({});

    reporter.PrintRatio("null, nothing dirty: window / direct", "null/WindowSteady/repeats:5",
                        "null/DirectSteady/repeats:5", 3.0);
    reporter.PrintRatio("null, all dirty: window / direct", "null/WindowDirty/repeats:5", "null/DirectDirty/repeats:5",
                        6.0);
    reporter.PrintRatio("gl, nothing dirty: window / direct", "gl/WindowSteady/repeats:5", "gl/DirectSteady/repeats:5",
                        1.5);
    if (const double ratio = reporter.Ratio("gl/WindowDirty/repeats:5", "gl/DirectDirty/repeats:5"); ratio > 0)
        std::printf("gl, all dirty: window / direct: %.3f\n", ratio);
    benchmark::Shutdown();
    return 0;
}

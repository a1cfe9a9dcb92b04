#pragma once
// The running GUI of the GUI benchmarks: a renderer on the installed backend with the
// application's fonts and its call log off, a GUI manager and one full-screen window, taken down
// in the renderer's order; the frame benchmarks' baseline (a copy of what a GUI frame drew) and
// their paired timing on the null and the headless OpenGL device.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/PairedRuns.h"
#include "bench/support/RatioReporter.h"
#include "gui/drawing/guiImage.h"
#include "gui/drawing/guiLines.h"
#include "gui/drawing/guiText.h"
#include "gui/drawing/guiVertexStorage.h"
#include "gui/core/guiUpdateContext.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "render/fonts/qwFont.h"
#include "render/frame/qwMaterial.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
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
    // Waits until the device has drawn everything sent, as the end of a frame does: reading a
    // pixel back needs the drawing done (the OpenGL device's rasterisers work later, in other
    // threads, and would bill one side's pixels to whichever side happens to wait for them).
    void Finish() { graphics->GetDevice()->ReadBackBuffer({0, 0, 1, 1}, readBack); }

    std::vector<std::uint8_t> readBack;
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

// One draw of a GUI frame, copied: the quads the glyph drew, read back from its storage, with its
// material, in storage of the copy's own.
struct DrawnPiece
{
    const guiVertexStorage* source = nullptr; // the glyph's storage when the copy was taken
    std::string name;                         // the glyph's kind and place, for a failed check
    std::unique_ptr<guiVertexStorage> storage;
    qwMaterial material;
    std::uint32_t vertices = 0;
    std::uint32_t triangles = 0;
    bool noLastPixel = false;
    bool textured = false;
    std::vector<float> positions; // x, y, z, rhw per vertex
    std::vector<std::uint32_t> colors;
    std::vector<float> texCoords; // u, v per vertex when textured
    std::vector<std::uint16_t> indices;
};

// The first bytes of a pooled allocation, read through a lock.
inline std::vector<std::uint8_t> PooledBytes(std::uint32_t handle, bool vertices, std::size_t bytes)
{
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const std::uint8_t* at = vertices ? graphics->LockVertices(handle) : graphics->LockIndices(handle);
    if (!at)
        return {};
    std::vector<std::uint8_t> out(at, at + bytes);
    vertices ? graphics->UnlockVertices(handle) : graphics->UnlockIndices(handle);
    return out;
}

// The baseline of the GUI frame benchmarks: every draw one GUI frame made, whichever glyph made it,
// read back with its material into storage allocated once, and drawn again in the same order
// through the same writers and draw helper, with no GUI around it.
class DrawnCopy
{
public:
    // Copies every draw the frame makes, each named after the glyph of the window's draw list
    // that drew it; false when it drew nothing.
    bool Record(const std::function<void()>& frame, const guiWindow& window)
    {
        pieces.clear();
        guiVertexStorage::SetDrawObserver(&DrawnCopy::Observe, &pieces);
        frame();
        guiVertexStorage::SetDrawObserver(nullptr, nullptr);
        for (DrawnPiece& piece : pieces) {
            ReadBack(piece);
            piece.name = NameOf(window, *piece.source);
        }
        Write();
        return !pieces.empty();
    }
    // Writes every piece's vertices and indices again, as the glyphs write theirs.
    void Write()
    {
        for (DrawnPiece& p : pieces) {
            qwVertexBuffer* v = p.storage->BeginVertices();
            qwIndexBuffer* ix = p.storage->BeginIndices();
            if (!v || !ix)
                continue;
            for (std::uint32_t k = 0; k < p.vertices; ++k) {
                v->SetColor(p.colors[k]);
                if (p.textured)
                    v->AddTexCoord(p.texCoords[2 * k], p.texCoords[2 * k + 1]);
                v->AddVertex(p.positions[4 * k], p.positions[4 * k + 1], p.positions[4 * k + 2],
                             p.positions[4 * k + 3]);
            }
            for (const std::uint16_t n : p.indices)
                ix->AddIndex(n);
            p.storage->EndVertices();
            p.storage->EndIndices();
        }
    }
    void Draw() const
    {
        for (const DrawnPiece& p : pieces)
            p.storage->DrawIndexed(p.material, p.vertices, p.triangles, p.noLastPixel);
    }
    // True when the frame draws as many pieces as the copy holds, each from the bytes of its
    // piece; otherwise a line on stderr naming the first piece that differs. The storages are
    // those the frame draws from now: a glyph may have been made again since the copy was taken.
    bool SameBytesAs(const std::function<void()>& frame) const
    {
        std::vector<DrawnPiece> now;
        guiVertexStorage::SetDrawObserver(&DrawnCopy::Observe, &now);
        frame();
        guiVertexStorage::SetDrawObserver(nullptr, nullptr);
        if (now.size() != pieces.size()) {
            std::fprintf(stderr, "unequal work: the frame drew %zu pieces, the baseline holds %zu\n", now.size(),
                         pieces.size());
            return false;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const DrawnPiece& p = pieces[i];
            const guiVertexStorage& source = *now[i].source;
            const std::size_t stride = p.textured ? 28 : 20;
            if (now[i].vertices != p.vertices || now[i].triangles != p.triangles ||
                PooledBytes(source.GetVertexHandle(), true, p.vertices * stride) !=
                    PooledBytes(p.storage->GetVertexHandle(), true, p.vertices * stride) ||
                PooledBytes(source.GetIndexHandle(), false, 6 * p.triangles) !=
                    PooledBytes(p.storage->GetIndexHandle(), false, 6 * p.triangles)) {
                std::fprintf(stderr,
                             "unequal work: piece %zu of the baseline, %s (%u vertices, %u triangles), differs "
                             "from what its glyph draws\n",
                             i, p.name.c_str(), p.vertices, p.triangles);
                return false;
            }
        }
        return true;
    }
    // The dirty baseline's frame: every piece written again, then drawn.
    void WriteAndDraw()
    {
        Write();
        Draw();
    }
    void Clear() { pieces.clear(); }

    std::vector<DrawnPiece> pieces;

private:
    // The storage's glyph among those the window drew: its kind and name, then those of its
    // ancestors up to the window, such as: [Text] in [ListBox] "players".
    static std::string NameOf(const guiWindow& window, const guiVertexStorage& storage)
    {
        const auto owns = [&storage](guiGlyph* glyph) {
            if (auto* text = static_cast<guiText*>(gui::DynamicCast(glyph, guiText::TypeRecord())))
                return &text->GetStorage() == &storage;
            if (auto* image = static_cast<guiImage*>(gui::DynamicCast(glyph, guiImage::TypeRecord())))
                return &image->GetStorage() == &storage;
            if (auto* lines = static_cast<guiLines*>(gui::DynamicCast(glyph, guiLines::TypeRecord())))
                return static_cast<const guiVertexStorage*>(lines) == &storage;
            return false;
        };
        for (guiGlyph* glyph : window.GetDrawList()) {
            if (!glyph || !owns(glyph))
                continue;
            std::string name;
            for (const guiGlyph* g = glyph; g && g != &window; g = g->GetParent()) {
                if (!name.empty())
                    name += " in ";
                name += g->GetTypeName();
                if (!g->GetName().empty())
                    name += " \"" + g->GetName() + "\"";
            }
            return name;
        }
        return "a glyph outside the window's draw list";
    }
    static void Observe(void* context, const guiVertexStorage& storage, const qwMaterial& material,
                        std::uint32_t vertices, std::uint32_t triangles, bool noLastPixel)
    {
        DrawnPiece piece;
        piece.source = &storage;
        piece.material = material;
        piece.vertices = vertices;
        piece.triangles = triangles;
        piece.noLastPixel = noLastPixel;
        piece.textured = (storage.GetFormat() & gfx::fvf::Tex1) != 0;
        static_cast<std::vector<DrawnPiece>*>(context)->push_back(std::move(piece));
    }
    // The drawn vertices and indices as the glyph's storage holds them, and storage of the piece's
    // own as large.
    static void ReadBack(DrawnPiece& piece)
    {
        qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
        const guiVertexStorage& from = *piece.source;
        const qwVertexBuffer* buffer = graphics->GetVertexBuffer(from.GetVertexHandle());
        const std::uint32_t stride = buffer ? buffer->GetStride() : 0;
        if (const std::uint8_t* v = graphics->LockVertices(from.GetVertexHandle())) {
            piece.positions.resize(4 * std::size_t(piece.vertices));
            piece.colors.resize(piece.vertices);
            piece.texCoords.resize(piece.textured ? 2 * std::size_t(piece.vertices) : 0);
            for (std::uint32_t k = 0; k < piece.vertices; ++k) {
                const std::uint8_t* at = v + std::size_t(k) * stride;
                std::memcpy(&piece.positions[4 * k], at, 16);
                std::memcpy(&piece.colors[k], at + 16, 4);
                if (piece.textured)
                    std::memcpy(&piece.texCoords[2 * k], at + 20, 8);
            }
            graphics->UnlockVertices(from.GetVertexHandle());
        }
        if (const std::uint8_t* ix = graphics->LockIndices(from.GetIndexHandle())) {
            piece.indices.resize(3 * std::size_t(piece.triangles));
            std::memcpy(piece.indices.data(), ix, piece.indices.size() * 2);
            graphics->UnlockIndices(from.GetIndexHandle());
        }
        piece.storage = std::make_unique<guiVertexStorage>(from.GetFormat());
        piece.storage->Resize(piece.vertices, 3 * piece.triangles);
        piece.storage->Allocate();
    }
};

// True when a GUI frame and its copy draw the same calls and primitives from the same bytes, both
// steady and after the frame dirtied everything and the copy rewrote its pieces.
inline bool SameFrameWork(GuiBenchRig& rig, const char* what, const std::function<void()>& steady,
                          const std::function<void()>& dirty, DrawnCopy& direct)
{
    const std::string dirtied = std::string("dirtied ") + what;
    return SameWork(rig, what, steady, "direct", [&direct] { direct.Draw(); }) && direct.SameBytesAs(steady) &&
           SameWork(rig, dirtied.c_str(), dirty, "rewritten direct", [&direct] { direct.WriteAndDraw(); }) &&
           direct.SameBytesAs(dirty);
}

// One repetition of a fill of n against ten fills of n / 10: two rounds, in the order swapped from
// round to round and from repetition to repetition. fill(count, time) fills count and adds its
// time; whole and tenths get the two rounds' totals.
inline void FillRounds(int repetition, int n, const std::function<void(int, double&)>& fill, double& whole,
                       double& tenths)
{
    whole = tenths = 0;
    for (int round = 0; round < 2; ++round) {
        const auto one = [&] { fill(n, whole); };
        const auto ten = [&] {
            for (int i = 0; i < 10; ++i)
                fill(n / 10, tenths);
        };
        if ((repetition + round) % 2 == 0) {
            one();
            ten();
        } else {
            ten();
            one();
        }
    }
}

// A GUI frame against its baseline in paired repetitions: each repetition times a block of frames
// of each side twice, in swapped order, on the real and the processor clock, so that whatever else
// the shared machine does falls on both sides alike; the report is the median of the repetitions'
// ratios.
struct FramePair
{
    std::string label;
    double target = -1;     // for the ratio on the judged clock; negative for none
    bool judgeReal = false; // the real clock (a GL driver's rasterisers are other threads)
    PairedRuns real{PairedRuns::Clock::Real};
    PairedRuns processor{PairedRuns::Clock::Processor};

    // Each repetition's blocks of both sides must draw as many calls and primitives.
    void Time(GuiBenchRig& rig, int repetitions, int frames, const std::function<void()>& gui,
              const std::function<void()>& direct)
    {
        const char* check = "the GUI's frames and the direct copy's drew as many calls and primitives";
        real.SetCheck(check);
        processor.SetCheck(check);
        gfx::TestControl* control = rig.graphics->GetDevice()->GetTestControl();
        for (int r = 0; r < repetitions; ++r) {
            double realGui = 0, realDirect = 0, cpuGui = 0, cpuDirect = 0;
            std::uint64_t drawnGui[2] = {0, 0}, drawnDirect[2] = {0, 0};
            const auto block = [&](const std::function<void()>& work, double& realTotal, double& cpuTotal,
                                   std::uint64_t(&drawn)[2]) {
                const std::uint64_t calls = control->DrawCalls(), prims = control->Primitives();
                const double r0 = real.Now(), p0 = processor.Now();
                for (int i = 0; i < frames; ++i)
                    work();
                realTotal += real.Now() - r0;
                cpuTotal += processor.Now() - p0;
                drawn[0] += control->DrawCalls() - calls;
                drawn[1] += control->Primitives() - prims;
            };
            for (int round = 0; round < 2; ++round) {
                if ((r + round) % 2 == 0) {
                    block(gui, realGui, cpuGui, drawnGui);
                    block(direct, realDirect, cpuDirect, drawnDirect);
                } else {
                    block(direct, realDirect, cpuDirect, drawnDirect);
                    block(gui, realGui, cpuGui, drawnGui);
                }
            }
            const bool same = drawnGui[0] == drawnDirect[0] && drawnGui[1] == drawnDirect[1] && drawnGui[0] > 0;
            real.Record(realGui / (2 * frames), realDirect / (2 * frames), same);
            processor.Record(cpuGui / (2 * frames), cpuDirect / (2 * frames), same);
        }
    }
    void Print() const
    {
        const std::string realLabel = label + ", real", cpuLabel = label + ", processor";
        real.Print(realLabel.c_str(), judgeReal ? target : -1, PairedRuns::Unit::Micro);
        processor.Print(cpuLabel.c_str(), judgeReal ? -1 : target, PairedRuns::Unit::Micro);
    }
};

// A GUI frame benchmark's comparisons on each device it ran on: the GUI's frame steady and after
// everything was dirtied, each against its baseline (drawn as it is, or rewritten and drawn), with
// the targets of every GUI frame benchmark: nothing dirty <= 3 on the null device and <= 1.5 on
// OpenGL, everything dirty <= 6 on the null device.
struct FrameComparisons
{
    int repetitions = 15;
    int framesPerBlock = 50;
    int warmUpNull = 20, warmUpGl = 200;

    // A smoke run's few frames: every step runs and every check is made, no figure means much.
    void Smoke()
    {
        repetitions = 2;
        framesPerBlock = 3;
        warmUpNull = warmUpGl = 3;
    }

    // Warm-up frames of both sides first; on OpenGL every timed frame is finished before the next,
    // so each side waits for its own pixels.
    void Run(GuiBenchRig& rig, const std::string& device, const std::string& what, const std::function<void()>& steady,
             const std::function<void()>& direct, const std::function<void()>& dirty,
             const std::function<void()>& directDirty)
    {
        const bool gl = device == "gl";
        // The software rasteriser's first frames cost several times its later ones, whichever
        // side draws them.
        for (int i = 0; i < (gl ? warmUpGl : warmUpNull); ++i) {
            steady();
            direct();
        }
        const auto finished = [&rig, gl](const std::function<void()>& work) {
            return gl ? std::function<void()>([&rig, &work] {
                work();
                rig.Finish();
            })
                      : work;
        };
        FramePair& still = pairs.emplace_back();
        still.label = device + ", nothing dirty: " + what + " / direct";
        still.target = gl ? 1.5 : 3.0;
        still.judgeReal = gl;
        still.Time(rig, repetitions, framesPerBlock, finished(steady), finished(direct));
        FramePair& moved = pairs.emplace_back();
        moved.label = device + ", all dirty: " + what + " / direct";
        moved.target = gl ? -1 : 6.0;
        moved.judgeReal = gl;
        moved.Time(rig, repetitions, framesPerBlock, finished(dirty), finished(directDirty));
    }
    void Print() const
    {
        for (const FramePair& pair : pairs)
            pair.Print();
    }

    std::vector<FramePair> pairs;
};

// Runs a comparison on the null device and then on the headless OpenGL device, each after start
// (false: set-up failed) and the equal-work check same, and before stop; run gets the device's
// name. False when the null device could not be set up or when either device's pair did unequal
// work (a line on stderr names the device and the pair); a missing OpenGL device only leaves its
// comparisons out, unless it is required.
inline bool RunOnNullAndGl(const char* pair, const std::function<bool(gfx::WindowHost&)>& start,
                           const std::function<bool()>& same, const std::function<void()>& stop,
                           const std::function<void(const std::string&)>& run, bool requireGl = false)
{
    const auto checked = [&](const char* device) {
        if (same())
            return true;
        std::fprintf(stderr, "%s device: %s did unequal work, no ratios\n", device, pair);
        return false;
    };
    BenchWindow nullHost;
    gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
    if (!start(nullHost)) {
        std::fprintf(stderr, "null device: set-up failed\n");
        stop();
        gfx::InstallBackend({});
        return false;
    }
    bool equal = checked("null");
    if (equal)
        run("null");
    stop();
    gfx::InstallBackend({});
    if (!equal)
        return false;

    gfx::gl::InstallHeadless();
    gfx::gl::HeadlessWindowHost glHost;
    if (start(glHost)) {
        equal = checked("gl");
        if (equal)
            run("gl");
    } else {
        std::fprintf(stderr, "no headless OpenGL device: its comparisons are left out\n");
        equal = !requireGl;
    }
    stop();
    gfx::InstallBackend({});
    return equal;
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

// What the gallery costs per frame: the update pass and the draw of the filled gallery window
// (one instance of every kind), with nothing dirty and after a resize has dirtied everything, on
// the null device (call log off) and on the headless OpenGL device. Each is set against drawing as
// many pieces of as many triangles straight from allocations made once (written once for the
// steady case, rewritten every frame for the dirty one), in the same run; the program ends with
// the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/gui/GuiBenchRig.h"
#include "bench/support/RatioReporter.h"
#include "gui/drawing/guiVertexStorage.h"
#include "gui/layout/guiLayout.h"
#include "platform/gfx/gl/GlBackend.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/frame/qwMaterial.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
#include "services/files/qwFileManager.h"
#include "tests/support/gui/Gallery.h"

namespace {

// One drawn piece of the baseline: its storage, its material and its triangles.
struct Piece
{
    std::unique_ptr<guiVertexStorage> storage;
    qwMaterial material;
    std::uint32_t triangles = 2;
};

struct Rig : bfbench::GuiBenchRig
{
    guiWindow* gallery = nullptr; // owned by its host
    std::vector<Piece> pieces;

    bool Start(gfx::WindowHost& host)
    {
        if (!StartGui(host))
            return false;
        gui->Initialize();
        std::vector<std::uint8_t> bytes;
        const std::string file = std::string(BF_GALLERY_LAYOUT_DIR) + "/gallery.qwb";
        if (!gui::ReadLayoutFile(file, bytes))
            return false;
        gui::LayoutResult result = gui::ReadLayout(bytes, file);
        gallery = static_cast<guiWindow*>(gui::DynamicCast(result.root, guiWindow::TypeRecord()));
        if (!result.ok || !gallery)
            return false;
        bftest::FillGallery(*gallery);
        gui->AddWindow(gallery);
        // The rig's own empty window stays out of the way: the gallery is the measured one.
        window->SetVisible(false);
        window = gallery;
        for (int i = 0; i < 3; ++i)
            Frame();
        return MakePieces();
    }
    void Stop()
    {
        pieces.clear();
        StopGui();
        gallery = nullptr;
    }
    // As many pieces as the gallery makes draw calls, with as many triangles in all.
    bool MakePieces()
    {
        gfx::TestControl* control = graphics->GetDevice()->GetTestControl();
        const auto calls = control->DrawCalls(), prims = control->Primitives();
        Frame();
        const std::uint64_t n = control->DrawCalls() - calls, triangles = control->Primitives() - prims;
        if (n == 0)
            return false;
        for (std::uint64_t i = 0; i < n; ++i) {
            Piece piece;
            piece.triangles = static_cast<std::uint32_t>(triangles / n + (i == 0 ? triangles % n : 0));
            const std::uint32_t quads = (piece.triangles + 1) / 2;
            piece.storage = std::make_unique<guiVertexStorage>(guiVertexStorage::kQuadFormat);
            piece.storage->Resize(4 * quads, 6 * quads);
            piece.storage->Allocate();
            piece.material.lighting = piece.material.depthTest = piece.material.depthWrite = false;
            pieces.push_back(std::move(piece));
        }
        WritePieces();
        return true;
    }
    void WritePieces()
    {
        for (Piece& p : pieces) {
            qwVertexBuffer* v = p.storage->BeginVertices();
            qwIndexBuffer* ix = p.storage->BeginIndices();
            if (!v || !ix)
                continue;
            const std::uint32_t quads = (p.triangles + 1) / 2;
            for (std::uint32_t q = 0; q < quads; ++q) {
                for (int k = 0; k < 4; ++k) {
                    v->SetColor(0xFFFFFFFFu);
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
            p.storage->DrawIndexed(p.material, 4 * ((p.triangles + 1) / 2), p.triangles);
    }
};

Rig g_rig;

void Register(const std::string& device)
{
    bfbench::RegisterFrameCases(
        device, "Gallery", [] { g_rig.Frame(); },
        [] {
            // A resize dirties every glyph of the window.
            g_rig.gallery->SetSize(guiCoord(800, 600));
            g_rig.gallery->SetDirty(true);
            g_rig.Frame();
        },
        [] { g_rig.DrawPieces(); },
        [] {
            g_rig.WritePieces();
            g_rig.DrawPieces();
        });
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bfbench::RatioReporter reporter;
    qwFileManager* files = qwFileManager::GetInstance();
    files->AddSearchPath(BF_GALLERY_DATA_DIR);
    files->AddSearchPath(std::string(BF_GALLERY_DATA_DIR) + "/UI");
    files->AddSearchPath(BF_GALLERY_LAYOUT_DIR);

    const auto start = [](gfx::WindowHost& host) {
        return g_rig.Start(host) && bfbench::SameWork(
                                        g_rig, "gallery", [] { g_rig.Frame(); }, "direct", [] { g_rig.DrawPieces(); });
    };
    if (!bfbench::RunOnNullAndGl(
            start, [] { g_rig.Stop(); }, Register, reporter)) {
        delete files;
        return 1;
    }

    reporter.PrintRatio("null, nothing dirty: gallery / direct", "null/GallerySteady", "null/DirectSteady", 3.0);
    reporter.PrintRatio("null, all dirty: gallery / direct", "null/GalleryDirty", "null/DirectDirty", 6.0);
    reporter.PrintRatio("gl, nothing dirty: gallery / direct", "gl/GallerySteady", "gl/DirectSteady", 1.5);
    if (const double ratio = reporter.Ratio("gl/GalleryDirty", "gl/DirectDirty"); ratio > 0)
        std::printf("gl, all dirty: gallery / direct: %.3f\n", ratio);
    delete files;
    benchmark::Shutdown();
    return 0;
}

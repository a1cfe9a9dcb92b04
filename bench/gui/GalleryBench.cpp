// What the gallery costs per frame: the update pass and the draw of the filled gallery window (one
// instance of every kind), with nothing dirty and after a resize has dirtied everything, on the
// null device (call log off) and on the headless OpenGL device. Each is set against drawing what
// the gallery drew (every draw of its first frame read back with its material) straight from
// allocations made once (written once for the steady case, rewritten every frame for the dirty
// one), in paired repetitions in the same run; the program ends with the median ratios.
//   bench_gui_gallery [--smoke]
// --smoke runs a few frames of every case and fails without the headless OpenGL device: CTest runs
// it so that both devices' equal-work checks and timing loops are known to run.

#include <cstdio>
#include <string>
#include <vector>

#include "bench/gui/GuiBenchRig.h"
#include "gui/layout/guiLayout.h"
#include "services/files/qwFileManager.h"
#include "tests/support/gui/Gallery.h"

namespace {

struct Rig : bfbench::GuiBenchRig
{
    guiWindow* gallery = nullptr; // owned by its host
    bfbench::DrawnCopy direct;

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
        return direct.Record([this] { Frame(); }, *window);
    }
    void Stop()
    {
        direct.Clear();
        StopGui();
        gallery = nullptr;
    }
    void Dirty()
    {
        // Every glyph of the window marked dirty, as a resize leaves it (the size itself stays).
        gallery->SetSize(guiCoord(800, 600));
        gallery->SetDirty(true);
        Frame();
    }
};

Rig g_rig;
bfbench::FrameComparisons g_comparisons;
std::size_t g_draws = 0;

void Compare(const std::string& device)
{
    g_draws = g_rig.direct.pieces.size();
    g_comparisons.Run(
        g_rig, device, "gallery", [] { g_rig.Frame(); }, [] { g_rig.direct.Draw(); }, [] { g_rig.Dirty(); },
        [] { g_rig.direct.WriteAndDraw(); });
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
    if (smoke) {
        g_comparisons.Smoke();
        std::printf("smoke run: a few frames of each case, the figures mean nothing\n");
    }
    qwFileManager* files = qwFileManager::GetInstance();
    files->AddSearchPath(BF_GALLERY_DATA_DIR);
    files->AddSearchPath(std::string(BF_GALLERY_DATA_DIR) + "/UI");
    files->AddSearchPath(BF_GALLERY_LAYOUT_DIR);

    const auto start = [](gfx::WindowHost& host) { return g_rig.Start(host); };
    const auto same = [] {
        return bfbench::SameFrameWork(
            g_rig, "gallery", [] { g_rig.Frame(); }, [] { g_rig.Dirty(); }, g_rig.direct);
    };
    const bool ran = bfbench::RunOnNullAndGl(
        "the gallery frame and its direct copy", start, same, [] { g_rig.Stop(); }, Compare, smoke);
    // What was measured before a failed check is still shown; the exit status tells.
    if (g_draws > 0)
        std::printf("%zu draws a frame\n", g_draws);
    g_comparisons.Print();
    delete files;
    return ran ? bfbench::ExitStatus() : 1;
}

// Model files through the mesh loader on the null device: the reader, the mesh compile, then a
// mesh of every geometry object with its subsets in the buffer pools, a model of each, and a
// ray through them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "model/QM_File.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/null/NullFactory.h"
#include "render/qwGraphicsManager.h"
#include "render/qwMesh.h"
#include "render/qwModel.h"
#include "render/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"

namespace {

class FixedWindow : public gfx::WindowHost
{
public:
    void SetStyle(std::uint32_t) override {}
    void SetPos(int, int, int, int) override {}
    gfx::Rect GetClientRect() override { return {0, 0, 800, 600}; }
    gfx::Rect GetDesktopRect() override { return {0, 0, 1920, 1080}; }
};

class NoFonts : public qwFontHost
{
public:
    bool LoadFont(const std::string&, const std::string&, int) override { return true; }
    bool MakeFont(const std::string&, int, const std::string&) override { return true; }
};

qwGraphicsManager* Manager()
{
    static FixedWindow window;
    static NoFonts fonts;
    static qwGraphicsManager* manager = [] {
        gfx::null::Install(gfx::null::MakeProfile(gfx::null::NamedProfile::Default));
        auto* m = new qwGraphicsManager();
        m->SetFontHost(&fonts);
        qwGraphicsManager::Settings settings;
        m->Initialize(&window, nullptr, &settings, false);
        return m;
    }();
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qwGraphicsManager* gm = Manager();
    qw::DiagnosticsCapture quiet;
    QM_Stream in;
    in.OpenMemory(std::span<const std::uint8_t>(data, size), QM_Stream::kModeBinary);
    in.ReadBinaryHeader();
    QM_File file;
    file.Read(&in);
    file.CompileMeshes();
    qwRenderContext ctx{gm->GetDevice(), gm};
    const std::size_t count = std::min<std::size_t>(file.GeoObjects().size(), 16);
    for (std::size_t i = 0; i < count; ++i) {
        auto* mesh = new qwMesh(&file, static_cast<std::int32_t>(i));
        mesh->Retain();
        mesh->CreateTree();
        auto* model = new qwModel(mesh);
        model->Retain();
        model->CreateTree();
        model->RenderTree(ctx);
        qwRayQuery query{{0, 0, -100}, {0, 0, 1}, {}};
        model->RayQueryTree(query);
        model->Release();
        mesh->Release();
    }
    return 0;
}

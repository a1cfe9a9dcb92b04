// Model files through the mesh loader on the null device: the reader, the mesh compile, then a
// mesh of every geometry object with its subsets in the buffer pools, a model of each, and a
// ray through them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "model/QM_File.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/model/ModelFileFixtures.h"
#include "tests/support/render/NullGraphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qwGraphicsManager* gm = bftest::NullGraphicsManager();
    qw::DiagnosticsCapture quiet;
    QM_File file;
    bftest::ReadModelBytes(std::span<const std::uint8_t>(data, size), file);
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

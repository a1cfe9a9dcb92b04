#include "render/billboard/qwRotationOnlyMesh.h"

#include "render/billboard/qwRotationOnlyView.h"
#include "render/scene/qwSceneContexts.h"

bool qwRotationOnlyMesh::Render(qwRenderContext& ctx)
{
    const qwRotationOnlyView view(ctx.device);
    qwMesh::Render(ctx);
    return true;
}

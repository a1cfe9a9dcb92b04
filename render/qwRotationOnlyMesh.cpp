/*
 * Draws the mesh while a qwRotationOnlyView on the device is in scope; always returns true.
 */
#include "render/qwRotationOnlyMesh.h"

#include "render/qwRotationOnlyView.h"
#include "render/qwSceneContexts.h"

bool qwRotationOnlyMesh::Render(qwRenderContext& ctx)
{
    const qwRotationOnlyView view(ctx.device);
    qwMesh::Render(ctx);
    return true;
}

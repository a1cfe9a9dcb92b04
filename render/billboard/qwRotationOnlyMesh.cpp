/*
 * Draws the mesh under a scoped rotation-only view, with the manager culling against the
 * rotation-only frustum during the draw and switched back to the view frustum afterwards.
 */
#include "render/billboard/qwRotationOnlyMesh.h"

#include "render/billboard/qwRotationOnlyView.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"

bool qwRotationOnlyMesh::Render(qwRenderContext& ctx)
{
    const qwRotationOnlyView view(ctx.device);
    qwGraphicsManager* gm = ctx.manager;
    if (gm)
        gm->UseRotationOnlyFrustum();
    qwMesh::Render(ctx);
    if (gm)
        gm->UseViewFrustum();
    return true;
}

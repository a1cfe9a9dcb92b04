/*
 * Draws the billboard while a scoped rotation-only view holds the view without translation; the
 * full view returns when that guard ends with the call.
 */
#include "render/billboard/qwRotationOnlyBillboard.h"

#include "render/billboard/qwRotationOnlyView.h"
#include "render/scene/qwSceneContexts.h"

qwRotationOnlyBillboard::~qwRotationOnlyBillboard() = default;

bool qwRotationOnlyBillboard::Render(qwRenderContext& ctx)
{
    const qwRotationOnlyView view(ctx.device);
    qwBillboard::Render(ctx);
    return true;
}

/*
 * Draws the billboard while a qwRotationOnlyView built on the device is in scope; the base result
 * is ignored.
 */
#include "render/qwRotationOnlyBillboard.h"

#include "render/qwRotationOnlyView.h"
#include "render/qwSceneContexts.h"

qwRotationOnlyBillboard::~qwRotationOnlyBillboard() = default;

bool qwRotationOnlyBillboard::Render(qwRenderContext& ctx)
{
    const qwRotationOnlyView view(ctx.device);
    qwBillboard::Render(ctx);
    return true;
}

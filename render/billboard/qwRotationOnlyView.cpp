/*
 * Scope guard: the constructor flushes pending batched draws, saves the device's view and sets a
 * copy without translation; the destructor flushes again and restores the saved view.
 */
#include "render/billboard/qwRotationOnlyView.h"

#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"

qwRotationOnlyView::qwRotationOnlyView(gfx::Device* device) : device_(device)
{
    // With no device nothing is saved, and the destructor does nothing either.
    if (!device_)
        return;
    // Draws waiting to be merged were placed under the whole view.
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
        gm->FlushDrawBatch();
    device_->GetTransform(gfx::ts::View, &saved_);
    math::Matrix view = saved_;
    // Clearing the first three entries of row 3 removes the view's translation and leaves its
    // rotation.
    view.m[3][0] = 0.0f;
    view.m[3][1] = 0.0f;
    view.m[3][2] = 0.0f;
    device_->SetTransform(gfx::ts::View, view);
}

qwRotationOnlyView::~qwRotationOnlyView()
{
    if (!device_)
        return;
    // Draws batched under the rotation-only view must go out before the full view returns.
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
        gm->FlushDrawBatch();
    device_->SetTransform(gfx::ts::View, saved_);
}

#include "render/billboard/qwRotationOnlyView.h"

#include "platform/gfx/Device.h"

qwRotationOnlyView::qwRotationOnlyView(gfx::Device* device) : device_(device)
{
    if (!device_)
        return;
    device_->GetTransform(gfx::ts::View, &saved_);
    math::Matrix view = saved_;
    view.m[3][0] = 0.0f;
    view.m[3][1] = 0.0f;
    view.m[3][2] = 0.0f;
    device_->SetTransform(gfx::ts::View, view);
}

qwRotationOnlyView::~qwRotationOnlyView()
{
    if (device_)
        device_->SetTransform(gfx::ts::View, saved_);
}

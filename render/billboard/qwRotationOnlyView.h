#pragma once
// Draws with the translation of the view removed, so that what is drawn moves with the camera
// and appears infinitely far away (the sky's cloud planes, the sun and its flares). The full view
// is set back when the scope ends.

#include "render/math/Matrix.h"

namespace gfx {
class Device;
}

class qwRotationOnlyView
{
public:
    explicit qwRotationOnlyView(gfx::Device* device);
    ~qwRotationOnlyView();
    qwRotationOnlyView(const qwRotationOnlyView&) = delete;
    qwRotationOnlyView& operator=(const qwRotationOnlyView&) = delete;

private:
    gfx::Device* device_; // not owned
    math::Matrix saved_;
};

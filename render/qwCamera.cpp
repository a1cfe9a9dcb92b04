/*
 * Keeps the camera's view and projection matrices. Reset sets the start values and rebuilds the
 * projection. RebuildProjection fills the perspective matrix from the field of view, aspect and
 * clip distances, then raises the changed flag. Unproject turns a screen point into an eye-space
 * point and carries it into the world through the inverse of the view.
 */
#include "render/qwCamera.h"

#include <cmath>
#include <numbers>

#include "platform/gfx/Device.h"
#include "render/qwGraphicsManager.h"

namespace {
const qwVector3 kBasePosition{0.0f, 60.0f, -100.0f};
}

qwCamera::qwCamera()
{
    Reset();
}

void qwCamera::Reset()
{
    fieldOfView = std::numbers::pi_v<float> / 4.0f;
    aspect = 4.0f / 3.0f;
    nearDistance = 0.25f;
    farDistance = 2000.0f;
    viewportWidth = 800.0f;
    viewportHeight = 600.0f;
    position_ = kBasePosition;
    view_ = math::LookAtLH(position_, position_ + qwVector3{0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    RebuildProjection();
}

void qwCamera::RebuildProjection()
{
    // k is cot(fov/2): for pi/4 it is about 2.414, so with aspect 4/3 m[0][0] is about 1.81.
    const float k = std::cos(fieldOfView / 2.0f) / std::sin(fieldOfView / 2.0f);
    // With clip distances 0.25 and 2000, m33 is 2000/1999.75, about 1.000125, and m[3][2] is about
    // -0.25003, so depth runs from 0 at the near plane to 1 at the far plane.
    const float m33 = farDistance / (farDistance - nearDistance);
    projection_ = math::Matrix{};
    projection_.m[0][0] = k / aspect;
    projection_.m[1][1] = k;
    projection_.m[2][2] = m33;
    projection_.m[2][3] = 1.0f;
    projection_.m[3][2] = -nearDistance * m33;
    depthTerm_ = projection_.m[3][2];
    projectionChanged_ = true;
}

void qwCamera::Unproject(qwVector3& out, const qwVector3& screen)
{
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance()) {
        if (gfx::Device* device = graphics->GetDevice()) {
            gfx::Viewport vp;
            // A zero-sized viewport would divide by zero below; the last good size stays.
            if (gfx::Succeeded(device->GetViewport(&vp)) && vp.width > 0 && vp.height > 0) {
                viewportWidth = static_cast<float>(vp.width);
                viewportHeight = static_cast<float>(vp.height);
            }
        }
    }
    const float w = viewportWidth;
    const float h = viewportHeight;
    const float viewAspect = w / h;
    // Depth is linear between the clip distances here: z 0.5 gives 0.25 + 1999.75 * 0.5 =
    // 1000.125.
    const float depth = nearDistance + (farDistance - nearDistance) * screen.z;
    const float t = std::tan(fieldOfView / 2.0f);
    // At x = w/2 the horizontal term is 0, on the view axis; x = 0 gives -depth*t*viewAspect, the
    // left edge, and y = 0 gives +depth*t, the top.
    const qwVector3 eye{depth * t * (screen.x / (w / 2.0f) - 1.0f) * viewAspect,
                        depth * t * (1.0f - screen.y / (h / 2.0f)), depth};
    math::Matrix inverse;
    // The view's inverse carries the eye-space point back into world space.
    math::Inverse(view_, inverse);
    out = math::TransformCoord(eye, inverse);
}

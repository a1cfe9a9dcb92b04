// The manager's small services every drawing piece uses: state caches, ambient light and the
// frame's lights, fog, the frustum tests, screen/world conversions and screenshots.

#include <algorithm>
#include <cmath>

#include "platform/gfx/Device.h"
#include "render/frame/qwDrawBatch.h"
#include "render/images/qwBmpWriter.h"
#include "render/scene/qwCamera.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/base/SafeFile.h"
#include "services/base/qwPath.h"

// ---------------------------------------------------------------- caches

void qwGraphicsManager::ResetStateCaches()
{
    // Every cached render state starts at the device default, so after a reset the inline setters
    // compare against what the device actually holds rather than against stale values.
    for (std::uint32_t s = 0; s < RenderStateCacheSize; ++s)
        renderStates_[s] = gfx::DefaultRenderState(s);
    for (std::uint32_t stage = 0; stage < CachedStages; ++stage) {
        for (std::uint32_t t = 0; t < StageStateCacheSize; ++t)
            stageStates_[stage][t] = gfx::DefaultTextureStageState(stage, t);
        // A reset unbinds every texture, so no stage may believe one is still bound.
        textures_[stage] = nullptr;
    }
}

// States beyond the cache read back as 0, which cannot be told apart from a cached value of 0.
std::uint32_t qwGraphicsManager::GetCachedRenderState(std::uint32_t state) const
{
    return state < RenderStateCacheSize ? renderStates_[state] : 0;
}

namespace {

// The other half of every cache (the inline setters skip a value already current): a value is
// remembered only once the device took it, so a refused or unsent value goes out again next time.
// slot is null for numbers the cache does not cover.
template <class T, class Send> bool SendCached(T* slot, T value, gfx::Device* device, Send send)
{
    // A missing device counts as a failure, and on any failure the slot keeps its old value.
    if (!device || gfx::Failed(send(*device)))
        return false;
    if (slot)
        *slot = value;
    return true;
}

} // namespace

bool qwGraphicsManager::SendRenderState(std::uint32_t state, std::uint32_t value)
{
    // The flush comes first on every path, even when there is no device or the send then fails, so
    // queued draws are dealt with before the state can change.
    FlushDrawBatch();
    return SendCached(state < RenderStateCacheSize ? &renderStates_[state] : nullptr, value, device_,
                      [&](gfx::Device& d) { return d.SetRenderState(state, value); });
}

bool qwGraphicsManager::SendTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value)
{
    FlushDrawBatch();
    // A state is cached only when both the stage and the type fall inside the cache; anything else
    // is still sent but never remembered.
    const bool cached = stage < CachedStages && type < StageStateCacheSize;
    return SendCached(cached ? &stageStates_[stage][type] : nullptr, value, device_,
                      [&](gfx::Device& d) { return d.SetTextureStageState(stage, type, value); });
}

bool qwGraphicsManager::SendTexture(std::uint32_t stage, gfx::Texture* texture)
{
    FlushDrawBatch();
    // Stages at or past CachedStages are sent to the device but not remembered.
    return SendCached(stage < CachedStages ? &textures_[stage] : nullptr, texture, device_,
                      [&](gfx::Device& d) { return d.SetTexture(stage, texture); });
}

void qwGraphicsManager::OnTextureDestroyed(gfx::Texture* texture)
{
    // Clearing every stage that still points at the destroyed texture stops a later texture
    // created at the same address from being taken as already bound and skipped by the inline
    // setter.
    for (gfx::Texture*& t : textures_)
        if (t == texture)
            t = nullptr;
}

bool qwGraphicsManager::SetVertexShader(std::uint32_t fvf)
{
    // This goes straight to the device, with no flush and no cache, unlike the Send methods above.
    return device_ && gfx::Succeeded(device_->SetVertexShader(fvf));
}

bool qwGraphicsManager::SetZEnable(bool on)
{
    // This goes through the cached setter, so enabling an already enabled depth test sends
    // nothing.
    return SetRenderState(gfx::rs::ZEnable, on ? 1u : 0u);
}

// ---------------------------------------------------------------- lights and fog

std::uint32_t qwGraphicsManager::PackColor(float r, float g, float b, float a)
{
    // Each channel is clamped to 0..1 and rounded to the nearest of 0..255; for r 1, g 0.5, b 0, a
    // 1 the result is 0xFFFF8000, since 0.5 gives 128.
    auto channel = [](float v) {
        // NaN goes to 0 with the clamp's comparisons written this way round.
        const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return static_cast<std::uint32_t>(c * 255.0f + 0.5f);
    };
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void qwGraphicsManager::SetAmbientLight(float r, float g, float b, float a)
{
    // The unclamped floats are kept here, while the device receives only the clamped, packed
    // colour.
    ambient_[0] = r;
    ambient_[1] = g;
    ambient_[2] = b;
    ambient_[3] = a;
    SetRenderState(gfx::rs::Ambient, PackColor(r, g, b, a));
}

void qwGraphicsManager::ApplyLights()
{
    if (!device_)
        return;
    FlushDrawBatch();
    // Every slot from 0 to maxActiveLights_ - 1 is rewritten on each call: the first lights in
    // lights_ are set and enabled and the remaining slots disabled, so a light from an earlier
    // call does not stay on. Lights beyond the limit are ignored, and device results are not
    // checked.
    for (std::uint32_t i = 0; i < maxActiveLights_; ++i) {
        if (i < lights_.size()) {
            device_->SetLight(i, lights_[i]->GetLightRecord());
            device_->LightEnable(i, true);
        } else {
            device_->LightEnable(i, false);
        }
    }
}

void qwGraphicsManager::SetFog(bool on)
{
    // An unchanged setting returns before the flush. fogOn_ is updated before the device check, so
    // it records the request even when there is no device.
    if (on == fogOn_)
        return;
    FlushDrawBatch();
    fogOn_ = on;
    if (!device_)
        return;
    if (!on) {
        device_->SetRenderState(gfx::rs::FogEnable, 0);
        return;
    }
    // Without a camera both distances are 0.
    const float nearDistance = camera_ ? camera_->nearDistance : 0.0f;
    const float farDistance = camera_ ? camera_->farDistance : 0.0f;
    // These calls go straight to the device, not through the render-state cache. Fog runs linearly
    // per vertex from the near distance to five times the far distance, so near 1 and far 1000
    // give 1 to 5000; density is written as 0.
    device_->SetRenderState(gfx::rs::FogEnable, 1);
    device_->SetRenderState(gfx::rs::FogColor, fogColor_);
    device_->SetRenderState(gfx::rs::FogStart, gfx::FloatBits(nearDistance));
    device_->SetRenderState(gfx::rs::FogEnd, gfx::FloatBits(5.0f * farDistance));
    device_->SetRenderState(gfx::rs::FogDensity, gfx::FloatBits(0.0f));
    device_->SetRenderState(gfx::rs::FogTableMode, gfx::fog::None);
    device_->SetRenderState(gfx::rs::FogVertexMode, gfx::fog::Linear);
    device_->SetRenderState(gfx::rs::RangeFogEnable, 0);
}

// ---------------------------------------------------------------- frustum

void qwGraphicsManager::PlanesFrom(const math::Matrix& m, FrustumSet& out)
{
    // The planes come from the columns of the combined row-vector matrix: each one is column 4
    // plus or minus column 1, 2 or 3, and it keeps points whose clip x, y or z lies on the inner
    // side of plus or minus w.
    auto column = [&m](int j) { return math::Plane{m.m[0][j], m.m[1][j], m.m[2][j], m.m[3][j]}; };
    auto add = [](const math::Plane& a, const math::Plane& b, float sign) {
        return math::Plane{a.a + sign * b.a, a.b + sign * b.b, a.c + sign * b.c, a.d + sign * b.d};
    };
    const math::Plane c1 = column(0), c2 = column(1), c3 = column(2), c4 = column(3);
    const math::Plane raw[6] = {add(c4, c1, -1.0f), add(c4, c1, 1.0f),  add(c4, c2, 1.0f),
                                add(c4, c2, -1.0f), add(c4, c3, -1.0f), add(c4, c3, 1.0f)};
    // Normalising makes each plane's value a signed distance, which the sphere test compares with
    // a radius; a plane with a zero-length normal is left raw.
    for (int i = 0; i < 6; ++i) {
        const math::Plane& p = raw[i];
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        out.planes[i] = length > 0.0f ? math::Plane{p.a / length, p.b / length, p.c / length, p.d / length} : p;
    }
}

void qwGraphicsManager::ComputeFrustumPlanes()
{
    if (!device_)
        return;
    // The identity stands in for any transform the device fails to return, since those results are
    // not checked.
    math::Matrix projection = math::Identity(), view = math::Identity();
    device_->GetTransform(gfx::ts::Projection, &projection);
    device_->GetTransform(gfx::ts::View, &view);
    PlanesFrom(math::Multiply(view, projection), viewPlanes_);
    // With the translation removed, the second set describes the same view from the origin, so it
    // tests points given relative to the camera position.
    math::SetTranslation(view, {0.0f, 0.0f, 0.0f});
    PlanesFrom(math::Multiply(view, projection), rotationPlanes_);
    // After every recompute the full view frustum becomes the active set, replacing any earlier
    // UseRotationOnlyFrustum.
    UseViewFrustum();
}

void qwGraphicsManager::UseViewFrustum()
{
    std::copy(std::begin(viewPlanes_.planes), std::end(viewPlanes_.planes), activePlanes_);
}

void qwGraphicsManager::UseRotationOnlyFrustum()
{
    std::copy(std::begin(rotationPlanes_.planes), std::end(rotationPlanes_.planes), activePlanes_);
}

bool qwGraphicsManager::IsPointVisible(float x, float y, float z) const
{
    // A point must lie strictly on the inner side of all six planes; a point exactly on a plane,
    // or one giving a NaN result, fails.
    for (const math::Plane& p : activePlanes_)
        if (!(p.a * x + p.b * y + p.c * z + p.d > 0.0f))
            return false;
    return true;
}

bool qwGraphicsManager::IsSphereVisible(float x, float y, float z, float radius, float* distance) const
{
    // A radius of 0 or less returns visible at once, without testing and without writing distance.
    if (radius <= 0.0f)
        return true;
    float d = 0.0f;
    // A sphere is culled only when its centre is at least radius behind some plane: d = -3 with
    // radius 2 gives -3 <= -2, so it is culled, while d = -1 keeps it.
    for (const math::Plane& p : activePlanes_) {
        d = p.a * x + p.b * y + p.c * z + p.d;
        if (d <= -radius)
            return false;
    }
    // distance receives the signed distance to the last plane of the active set.
    if (distance)
        *distance = d;
    return true;
}

bool qwGraphicsManager::IsSphereVisible(const qwVector3& centre, float radius, float* distance) const
{
    return IsSphereVisible(centre.x, centre.y, centre.z, radius, distance);
}

// ---------------------------------------------------------------- screen and world

bool qwGraphicsManager::GetViewportSize(std::uint32_t& width, std::uint32_t& height) const
{
    gfx::Viewport vp;
    if (!device_ || gfx::Failed(device_->GetViewport(&vp)))
        return false;
    width = vp.width;
    height = vp.height;
    return true;
}

namespace {

bool DeviceView(gfx::Device* device, bool rotationOnly, gfx::Viewport& vp, math::Matrix& projection, math::Matrix& view)
{
    // Any failing query makes the whole call fail, and by then the outputs may already be partly
    // written.
    if (!device || gfx::Failed(device->GetViewport(&vp)) ||
        gfx::Failed(device->GetTransform(gfx::ts::Projection, &projection)) ||
        gfx::Failed(device->GetTransform(gfx::ts::View, &view)))
        return false;
    if (rotationOnly)
        math::SetTranslation(view, {0.0f, 0.0f, 0.0f});
    return true;
}

} // namespace

bool qwGraphicsManager::ProjectToScreen(qwVector3& out, const qwVector3& point, bool rotationOnly) const
{
    gfx::Viewport vp;
    math::Matrix projection, view;
    if (!DeviceView(device_, rotationOnly, vp, projection, view))
        return false;
    // The identity world matrix means point is taken in world space.
    out = math::Project(point, vp, projection, view, math::Identity());
    return true;
}

bool qwGraphicsManager::UnprojectFromScreen(qwVector3& out, const qwVector3& point, bool rotationOnly) const
{
    gfx::Viewport vp;
    math::Matrix projection, view;
    if (!DeviceView(device_, rotationOnly, vp, projection, view))
        return false;
    out = math::Unproject(point, vp, projection, view, math::Identity());
    return true;
}

bool qwGraphicsManager::ScreenToWorldRay(float x, float y, qwVector3& origin, qwVector3& direction) const
{
    if (!camera_)
        return false;
    qwVector3 point;
    // The screen point is unprojected at depth 0, and the ray runs from the camera position
    // through that point; if the two coincide, Normalize yields a zero direction.
    camera_->Unproject(point, {x, y, 0.0f});
    origin = camera_->GetPosition();
    direction = math::Normalize(point - origin);
    return true;
}

// ---------------------------------------------------------------- screenshots

std::string qwGraphicsManager::NextScreenshotName(const std::string& baseName)
{
    std::string name = baseName + ".bmp";
    std::string found;
    // Tries base.bmp, then base_1.bmp, base_2.bmp and so on, and returns the first name that
    // FindPath does not find.
    for (unsigned n = 1; qw::FindPath(name, found); ++n)
        name = baseName + "_" + std::to_string(n) + ".bmp";
    return name;
}

bool qwGraphicsManager::SaveScreenshot(gfx::WindowHost*, const std::string& baseName)
{
    if (baseName.empty() || !device_)
        return false;
    // The whole back buffer is read, sized from the presentation parameters rather than from the
    // viewport.
    const gfx::Rect area{0, 0, static_cast<std::int32_t>(presentParams_.backBufferWidth),
                         static_cast<std::int32_t>(presentParams_.backBufferHeight)};
    std::vector<std::uint8_t> pixels;
    if (gfx::Failed(device_->ReadBackBuffer(area, pixels)))
        return false;
    const std::vector<std::uint8_t> bmp =
        qw::EncodeBmp24(presentParams_.backBufferWidth, presentParams_.backBufferHeight, pixels);
    // An empty encoding counts as failure.
    if (bmp.empty())
        return false;
    // Written under a temporary name and renamed to the free name, so a failed write leaves
    // nothing behind and an existing screenshot is never overwritten.
    qw::SafeFile file;
    return file.Open(NextScreenshotName(baseName), qw::SafeFile::Mode::NoReplace) &&
           file.Write(bmp.data(), bmp.size()) && file.Commit();
}

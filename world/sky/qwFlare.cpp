#include "world/sky/qwFlare.h"

#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwSceneContexts.h"

qwFlareHolder::qwFlareHolder()
{
    SetName("FlareHolder");
    SetSortKey(kSortKey);
    SetNoFog(true);
}

qwFlareHolder::~qwFlareHolder() = default;

void qwFlareHolder::AddLayer(qwFlareLayer* layer)
{
    if (layer && AddChild(layer))
        layers_.push_back(layer);
}

void qwFlareHolder::Fade(float dt)
{
    if (brightness_ == target_)
        return;
    brightness_ += (target_ - brightness_) * dt * 6.0f;
    for (qwFlareLayer* layer : layers_)
        layer->SetColor(qwColor(brightness_, brightness_, brightness_, 1.0f));
}

bool qwFlareHolder::Render(qwRenderContext& ctx)
{
    qwGraphicsManager* gm = ctx.manager;
    if (!sun_ || !gm)
        return true;
    const bool shown = brightness_ > 0.0f;
    // The sun stands in the rotation-only frame (it is drawn with the view's translation removed),
    // so it is tested and projected in that frame; the full view's planes are put back for whatever
    // draws after the flares.
    gm->UseRotationOnlyFrustum();
    const qwVector3 sun = sun_->GetPosition();
    qwVector3 screen;
    std::uint32_t w = 0, h = 0;
    if (gm->IsPointVisible(sun.x, sun.y, sun.z) && gm->ProjectPoint(screen, sun, true) && gm->GetViewportSize(w, h)) {
        target_ = 1.0f;
        const float cx = float(w) * 0.5f, cy = float(h) * 0.5f;
        // The offset of the sun from the centre: a layer at position p stands at offset / p. With
        // the sun on the centre the offset is zero and every layer stays on the sun.
        const float ex = screen.x - cx, ey = screen.y - cy;
        const qwColor tint(brightness_, brightness_, brightness_, 1.0f);
        for (qwFlareLayer* layer : layers_) {
            const float p = layer->GetFlarePosition();
            qwVector3 world;
            if (!shown || p == 0.0f || !gm->UnprojectPoint(world, {ex / p + cx, ey / p + cy, screen.z}, true)) {
                layer->SetVisible(false);
                continue;
            }
            layer->SetVisible(true);
            layer->SetPosition(world);
            // The frame's update has already run: the layer draws from this frame's place.
            layer->SetWorldMatrix(math::Multiply(layer->GetLocalMatrix(), GetWorldMatrix()));
            layer->SetColor(tint);
        }
    } else {
        target_ = 0.0f;
    }
    gm->UseViewFrustum();
    return qwRotationOnlyBillboard::Render(ctx);
}

/*
 * Builds the sun from a time of day: a rotation-only billboard placed far off along the reverse of
 * the light's direction, carrying a light as its child, and, on demand, a flare holder placed in
 * the level's scene. Setup must run before AddFlareLayer, which makes the holder with the first
 * layer. Update fades the holder each frame. The destructor detaches the holder from the sun and
 * from the scene it joined before releasing everything.
 */
#include "world/sky/qwSun.h"

#include <cmath>

#include "platform/physics/Types.h"
#include "render/billboard/qwRotationOnlyBillboard.h"
#include "render/frame/qwLight.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwScene.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwFlare.h"
#include "world/sky/qwSkyBox.h"

namespace {

// A rotation-only billboard of the texture, scaled, blended by the mode, unlit and drawn over
// everything without fog. A texture that does not load leaves it without a texture stage.
void DressBillboard(qwRotationOnlyBillboard& billboard, const std::string& texture, float scale, int blendMode)
{
    // A failed load clears the stages instead of keeping whatever the billboard had before.
    if (!billboard.SetTexture(texture, true))
        billboard.GetMaterial().ClearTextureStages();
    billboard.SetScale(scale);
    billboard.SetZEnable(false);
    billboard.SetZWriteEnable(false);
    billboard.GetMaterial().blend = true;
    billboard.GetMaterial().blendMode = blendMode;
    billboard.SetNoFog(true);
}

} // namespace

qwSun::qwSun() = default;

qwSun::~qwSun()
{
    if (holder_) {
        // The holder may live on in the scene's list, so its sun is cleared first and it stops
        // reading the released billboard.
        holder_->SetSun(nullptr);
        if (holderScene_)
            holderScene_->RemoveObject(holder_);
        holder_->Release();
    }
    if (holderScene_)
        holderScene_->Release();
    if (billboard_)
        billboard_->Release();
}

qw3DObject* qwSun::GetModel() const
{
    return billboard_;
}

void qwSun::Update(float dt)
{
    if (holder_)
        holder_->Fade(dt);
}

bool qwSun::Setup(float timeOfDay, const std::string& texture, float size, float r, float g, float b)
{
    if (billboard_ || !kit::IsFinite({timeOfDay, size, r, g, b}))
        return false;
    timeOfDay_ = timeOfDay;
    // Example: a time of day of 0.25 gives angle 0 and direction (-1, 0, 0), so the billboard sits
    // at +kDistance on x. A time of 0.5 gives direction (0, -1, 0), so the sun stands straight
    // overhead.
    const float a = (timeOfDay - 0.25f) * 6.2831853f;
    direction_ = qwVector3(-std::cos(a), -std::sin(a), 0.0f);

    auto* billboard = new qwRotationOnlyBillboard();
    billboard->Retain();
    billboard->SetName("Sun");
    DressBillboard(*billboard, texture, size, 0);
    billboard->SetPosition(direction_ * -kDistance);
    billboard->SetSortKey(kSortKey);
    light_ = new qwLight(3, qwVector3(0.0f, 0.0f, 0.0f), direction_);
    billboard->AddChild(light_);
    billboard_ = billboard;

    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
        gm->SetAmbientLight(r, g, b, 1.0f);
    return true;
}

qwFlareLayer* qwSun::AddFlareLayer(qwLevel& level, const std::string& texture, float position, float size)
{
    if (!billboard_ || !kit::IsFinite({position, size}))
        return nullptr;
    if (!holder_) {
        qwScene* scene = level.Scene().Root();
        if (!scene)
            return nullptr;
        holder_ = new qwFlareHolder();
        holder_->Retain();
        holder_->SetSun(billboard_);
        scene->AddObject(holder_);
        // The scene is retained so that the destructor can still remove the holder from it.
        holderScene_ = scene;
        holderScene_->Retain();
    }
    auto* layer = new qwFlareLayer(position);
    DressBillboard(*layer, texture, size * kFlareScale, 1);
    // The holder skips layers at position 0 when it places them; hiding the layer here keeps it
    // unseen before the first render as well.
    if (position == 0.0f)
        layer->SetVisible(false);
    holder_->AddLayer(layer);
    return layer;
}

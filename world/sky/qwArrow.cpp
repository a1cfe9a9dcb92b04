#include "world/sky/qwArrow.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "physics/PhysicalObject.h"
#include "platform/physics/Types.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/mesh/qwModel.h"
#include "render/scene/qwCamera.h"
#include "render/scene/qwSceneContexts.h"
#include "world/sky/ShownObject.h"

namespace {

constexpr float kPi = 3.14159265f;

// The settings of one mode on the node, every model subset under it and every node below.
void ApplySettings(qw3DObject& node, bool inWorld)
{
    node.SetSortKey(qwArrow::kSortKey);
    if (node.IsModel()) {
        auto& model = static_cast<qwModel&>(node);
        for (std::int32_t i = 0; i < model.GetSubsetCount(); ++i) {
            qwMaterial& material = model.GetSubset(i)->material;
            material.depthTest = inWorld;
            material.drawInPlace = !inWorld;
            material.depthWrite = inWorld;
        }
    }
    for (std::uint32_t i = 0; i < node.GetChildCount(); ++i)
        ApplySettings(*node.GetChild(i), inWorld);
    for (std::uint32_t i = 0; i < node.GetPartCount(); ++i)
        ApplySettings(*node.GetPart(i), inWorld);
}

// An angle in degrees, raised into [0, 360).
float Degrees(float radians)
{
    const float degrees = radians * qwArrow::kDegrees;
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

} // namespace

qwArrow::qwArrow()
{
    SetSortKey(kSortKey);
    object_ = BuildShownObject(kModel);
    model_ = HangShownModel(*this, *object_, "Arrow", false);
    ApplyModeSettings();
}

// The picture goes with the child list; the object it was built from after it.
qwArrow::~qwArrow() = default;

void qwArrow::SetMode(int mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    if (mode_ == kHelpArrow && model_)
        model_->SetPose(target_, math::QuaternionIdentity());
    ApplyModeSettings();
}

void qwArrow::ApplyModeSettings()
{
    if (model_)
        ApplySettings(*model_, mode_ == kHelpArrow);
}

void qwArrow::SetTarget(float x, float y, float z)
{
    if (!kit::IsFinite({x, y, z}))
        return;
    target_ = qwVector3(x, y, z);
    visible_ = true;
    if (mode_ == kHelpArrow && model_)
        model_->SetPosition(target_);
}

void qwArrow::SetLifetime(float seconds)
{
    spin_ = 0.0f;
    timeLeft_ = seconds;
    if (seconds <= 0.0f)
        stays_ = true;
}

bool qwArrow::Update(qwUpdateContext& ctx)
{
    if (!model_)
        return true;
    model_->SetVisible(visible_);
    if (mode_ == kHudArrow)
        UpdateHud();
    else if (mode_ == kHelpArrow)
        UpdateHelp(ctx.frameTime);
    return true;
}

void qwArrow::UpdateHud()
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    qwCamera* camera = graphics ? graphics->GetCamera() : nullptr;
    if (!camera)
        return;
    // The placed and scripted views have no HUD.
    const int cameraMode = camera->GetMode();
    if (cameraMode >= 3 && cameraMode <= 6) {
        model_->SetVisible(false);
        return;
    }
    float distance = cameraMode == qwCamera::Cab ? kCabHudDistance : kHudDistance;
    // The point lies a tenth of the view below its top edge; at the distance d the view reaches
    // 0.2 * d * tan(fov / 2) above it. Far enough out, with a fifth to spare, the arrow is never cut
    // off however it turns, and it keeps the same size on the screen with any field of view.
    const float halfView = std::tan(camera->fieldOfView * 0.5f);
    if (std::isfinite(halfView) && halfView > 0.0f)
        distance = std::max(distance, kHudReach / (0.2f * 0.8f * halfView) + kHudReach);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!graphics->GetViewportSize(width, height)) {
        width = static_cast<std::uint32_t>(camera->viewportWidth);
        height = static_cast<std::uint32_t>(camera->viewportHeight);
    }
    qwVector3 origin;
    qwVector3 direction;
    if (!graphics->ScreenToWorldRay(std::trunc(static_cast<float>(width) * hudPointX_),
                                    std::trunc(static_cast<float>(height) * kHudPointY), origin, direction))
        return;

    const qwVector3 to = target_ - camera->GetPosition();
    if (to.x == 0.0f && to.z == 0.0f) {
        yaw_ = 0.0f;
        pitch_ = to.y > 0.0f ? 90.0f : 270.0f;
    } else {
        // Both angles come from ratios, so the direction need not be unit length.
        yaw_ = Degrees(std::atan2(to.x, to.z));
        pitch_ = Degrees(std::atan2(to.y, std::sqrt(to.x * to.x + to.z * to.z)));
    }
    const math::Quaternion turn =
        math::QuaternionRotationYawPitchRoll(yaw_ * kPi / 180.0f, -pitch_ * kPi / 180.0f, 0.0f);
    model_->SetPose(origin + direction.Scale(distance), turn);
}

void qwArrow::SetHudPointX(float share)
{
    if (std::isfinite(share))
        hudPointX_ = std::clamp(share, 0.0f, 1.0f);
}

void qwArrow::UpdateHelp(float dt)
{
    timeLeft_ -= dt;
    spin_ += dt * kSpinSpeed;
    // The time is looked at only once a turn, so an arrow always ends facing the way it started.
    if (spin_ > kFullTurn) {
        spin_ -= kFullTurn;
        if (timeLeft_ < 0.0f && !stays_) {
            visible_ = false;
            model_->SetVisible(false);
            return;
        }
    }
    const qwVector3 at = target_ + qwVector3(0.0f, kBob * std::sin(spin_), 0.0f);
    model_->SetPose(at, math::QuaternionRotationYawPitchRoll(spin_, 0.0f, 0.0f));
}

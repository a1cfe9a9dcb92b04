// The level's HUD arrow, help arrows and depth gauge: the operations the scripts and the in-game
// display drive them with. All of them hang under the level's scene root, which holds them.

#include <algorithm>
#include <cmath>

#include "render/mesh/qwScene.h"
#include "world/level/qwLevel.h"
#include "world/sky/qwArrow.h"
#include "world/sky/qwDepthGuage.h"

void qwLevel::CreateHUDArrow()
{
    if (!sceneRoot_)
        return;
    arrow_ = new qwArrow();
    AddToScene(arrow_);
}

void qwLevel::SetHUDArrowTarget(float x, float y, float z)
{
    if (!arrow_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    static_cast<qw3DObject*>(arrow_)->SetVisible(true);
    arrow_->SetVisible(true);
    arrow_->SetTarget(x, y, z);
}

void qwLevel::HideHUDArrow()
{
    if (!arrow_)
        return;
    arrow_->SetVisible(false);
    static_cast<qw3DObject*>(arrow_)->SetVisible(false);
}

void qwLevel::SetHelpArrowPosition(int id, float x, float y, float z, float seconds)
{
    if (destroyed_ || !sceneRoot_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) ||
        !std::isfinite(seconds))
        return;
    auto it = std::find_if(helpArrows_.begin(), helpArrows_.end(), [id](const qwArrow* a) { return a->GetId() == id; });
    qwArrow* arrow = it != helpArrows_.end() ? *it : nullptr;
    if (!arrow) {
        arrow = new qwArrow();
        helpArrows_.push_back(arrow);
        arrow->SetId(id);
        arrow->SetMode(qwArrow::kHelpArrow);
        AddToScene(arrow);
    }
    arrow->SetLifetime(seconds);
    arrow->SetTarget(x, y, z);
}

void qwLevel::KillHelpArrow(int id)
{
    auto it = std::find_if(helpArrows_.begin(), helpArrows_.end(), [id](const qwArrow* a) { return a->GetId() == id; });
    if (it == helpArrows_.end())
        return;
    qwArrow* arrow = *it;
    helpArrows_.erase(it);
    // The scene root's reference may be the last one.
    RemoveFromScene(arrow);
}

void qwLevel::AddDepthGuage()
{
    if (destroyed_ || !sceneRoot_ || depthGauge_)
        return;
    depthGauge_ = new qwDepthGuage();
    AddToScene(depthGauge_);
}

void qwLevel::RemoveDepthGuage()
{
    if (!depthGauge_)
        return;
    qwDepthGuage* gauge = depthGauge_;
    depthGauge_ = nullptr;
    // A label left up would stay on the display with nothing to move it.
    gauge->Hide();
    RemoveFromScene(gauge);
}

// The level's HUD arrow, help arrows and depth gauge: the operations the scripts and the in-game
// display drive them with. All of them hang under the level's scene root, which holds them.

#include <algorithm>
#include <cmath>

#include "render/mesh/qwScene.h"
#include "world/level/qwLevel.h"
#include "world/sky/LevelSky.h"
#include "world/sky/qwArrow.h"
#include "world/sky/qwDepthGuage.h"

void LevelSky::CreateHUDArrow()
{
    if (!level_.Scene().Root())
        return;
    arrow_ = new qwArrow();
    level_.AddToScene(arrow_);
}

void LevelSky::SetHUDArrowTarget(float x, float y, float z)
{
    if (!arrow_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return;
    static_cast<qw3DObject*>(arrow_)->SetVisible(true);
    arrow_->SetVisible(true);
    arrow_->SetTarget(x, y, z);
}

void LevelSky::HideHUDArrow()
{
    if (!arrow_)
        return;
    arrow_->SetVisible(false);
    static_cast<qw3DObject*>(arrow_)->SetVisible(false);
}

void LevelSky::SetHelpArrowPosition(int id, float x, float y, float z, float seconds)
{
    if (level_.IsDestroyed() || !level_.Scene().Root() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) ||
        !std::isfinite(seconds))
        return;
    auto it = std::find_if(helpArrows_.begin(), helpArrows_.end(), [id](const qwArrow* a) { return a->GetId() == id; });
    qwArrow* arrow = it != helpArrows_.end() ? *it : nullptr;
    if (!arrow) {
        arrow = new qwArrow();
        helpArrows_.push_back(arrow);
        arrow->SetId(id);
        arrow->SetMode(qwArrow::kHelpArrow);
        level_.AddToScene(arrow);
    }
    arrow->SetLifetime(seconds);
    arrow->SetTarget(x, y, z);
}

void LevelSky::KillHelpArrow(int id)
{
    auto it = std::find_if(helpArrows_.begin(), helpArrows_.end(), [id](const qwArrow* a) { return a->GetId() == id; });
    if (it == helpArrows_.end())
        return;
    qwArrow* arrow = *it;
    helpArrows_.erase(it);
    // The scene root's reference may be the last one.
    level_.RemoveFromScene(arrow);
}

void LevelSky::AddDepthGuage()
{
    if (level_.IsDestroyed() || !level_.Scene().Root() || depthGauge_)
        return;
    depthGauge_ = new qwDepthGuage(level_);
    level_.AddToScene(depthGauge_);
}

void LevelSky::RemoveDepthGuage()
{
    if (!depthGauge_)
        return;
    qwDepthGuage* gauge = depthGauge_;
    depthGauge_ = nullptr;
    // A label left up would stay on the display with nothing to move it.
    gauge->Hide();
    level_.RemoveFromScene(gauge);
}

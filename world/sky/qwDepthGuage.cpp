#include "world/sky/qwDepthGuage.h"

#include <algorithm>
#include <cstdio>

#include "physics/PhysicalObject.h"
#include "render/manager/qwGraphicsManager.h"
#include "world/base/IHudWindow.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/sky/ShownObject.h"
#include "world/terrain/qwTerrain.h"

qwDepthGuage::qwDepthGuage(const qwLevel& level) : level_(level)
{
    object_ = BuildShownObject(kModel);
    stick_ = HangShownModel(*this, *object_, "Stick", false);
}

qwDepthGuage::~qwDepthGuage() = default;

IHudTextBox* qwDepthGuage::Label(IHudWindow* hud)
{
    if (hud != labelWindow_) {
        labelWindow_ = hud;
        label_ = hud ? hud->FindTextBox("depth") : nullptr;
    }
    return label_;
}

bool qwDepthGuage::Update(qwUpdateContext&)
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const WorldPoint mouse = WorldEnvironment::Get().App().MousePosition();
    qwVector3 origin;
    qwVector3 direction;
    if (!graphics ||
        !graphics->ScreenToWorldRay(static_cast<float>(mouse.x), static_cast<float>(mouse.y), origin, direction))
        return true;
    qwTerrain* terrain = level_.Terrain().Built();
    if (!terrain)
        return true;

    qwVector3 hit;
    qwVector3 normal;
    IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud();
    if (!terrain->IntersectSegment(origin, origin + direction.Scale(kReach), hit, normal)) {
        if (stick_)
            stick_->SetVisible(false);
        if (IHudTextBox* label = hud ? Label(hud) : nullptr)
            label->Hide();
        return true;
    }
    if (stick_)
        stick_->SetPosition(hit);
    if (!hud)
        return true;
    if (stick_)
        stick_->SetVisible(true);
    IHudTextBox* label = Label(hud);
    if (!label)
        return true;
    label->SetPosition(mouse.x + kLabelDx, mouse.y + kLabelDy);
    label->Show();
    label->BringToFront();
    const float depth = std::max(0.0f, terrain->GetInitialHeight(hit.x, hit.z) - hit.y);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(depth));
    label->SetText(text);
    return true;
}

void qwDepthGuage::Hide()
{
    if (stick_)
        stick_->SetVisible(false);
    if (IHudWindow* hud = WorldEnvironment::Get().Jobsite().Hud())
        if (IHudTextBox* label = Label(hud))
            label->Hide();
}

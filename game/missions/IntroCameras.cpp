/*
 * Keeps the intro fly-throughs in two parallel lists: pairs for the teardown, and bare animations
 * for readers. Each pair holds one reference on the animation and one on its root, and clearing
 * takes each animation off its root and drops both references.
 */
#include "game/missions/IntroCameras.h"

#include "game/missions/MissionManager.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qw3DObject.h"
#include "render/scene/qwCameraAnimation.h"

namespace game {
namespace {

struct Entry
{
    qwCameraAnimation* animation;
    qw3DObject* root;
};
std::vector<Entry> g_entries;
std::vector<qwCameraAnimation*> g_animations;

} // namespace

bool KeepIntroAnimation(qwCameraAnimation* animation, qw3DObject* root)
{
    // The animation is retained before AddChild and released again when the root refuses it, so a
    // failure keeps no reference.
    animation->Retain();
    if (!root->AddChild(animation)) {
        animation->Release();
        return false;
    }
    root->Retain();
    g_entries.push_back({animation, root});
    g_animations.push_back(animation);
    return true;
}

const std::vector<qwCameraAnimation*>& GetCameraAnimations()
{
    return g_animations;
}

void ClearCameraAnimations()
{
    std::vector<Entry> entries;
    // The lists are emptied first, so a call made during the removals finds nothing left to take
    // off.
    entries.swap(g_entries);
    g_animations.clear();
    for (Entry& entry : entries) {
        entry.root->RemoveChild(entry.animation);
        entry.animation->Release();
        entry.root->Release();
    }
}

void EndIntro()
{
    ClearCameraAnimations();
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        graphics->ResetCamera();
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->IntroComplete();
}

} // namespace game

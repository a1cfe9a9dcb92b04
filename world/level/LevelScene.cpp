/*
 * Builds the level's root scene with an alpha sorter under it, and moves the root in and out of
 * the graphics manager's list. The constructor takes one reference on the root, and SetShown takes
 * a second on the first showing only. Reset gives back whichever of these were taken and clears
 * the root. After that, Add, Remove and SetShown do nothing and AddBillboard answers null.
 */
#include "world/level/LevelScene.h"

#include "platform/physics/Types.h"
#include "render/billboard/qwBillboard.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwScene.h"
#include "render/scene/qw3DAlphaSorter.h"

LevelScene::LevelScene()
{
    root_ = new qwScene();
    root_->Retain();
    // The sorter hangs under the root, so the root's Clear in Reset takes it away too.
    sorter_ = new qw3DAlphaSorter();
    root_->AddObject(sorter_);
}

LevelScene::~LevelScene()
{
    Reset();
}

void LevelScene::Add(qw3DObject* object)
{
    if (object && root_)
        root_->AddObject(object);
}

void LevelScene::Remove(qw3DObject* object)
{
    if (object && root_)
        root_->RemoveObject(object);
}

void LevelScene::SetShown(bool shown)
{
    // Asking for the state already held does nothing, so the root is never added to the renderer
    // twice or removed when it is not in.
    if (!root_ || shown == shown_)
        return;
    qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    if (shown) {
        if (graphics)
            graphics->AddObject(root_);
        // Only the first showing retains, so showing, hiding and showing again takes no third
        // reference.
        if (!rootRetained_) {
            root_->Retain();
            rootRetained_ = true;
        }
    } else if (graphics) {
        graphics->RemoveObject(root_);
    }
    shown_ = shown;
}

qwBillboard* LevelScene::AddBillboard(const std::string& texture, float scale, const qwVector3& position)
{
    if (!sorter_ || !kit::IsFinite(scale) || !kit::IsFinite(position))
        return nullptr;
    auto* billboard = new qwBillboard();
    billboard->SetTexture(texture, false);
    billboard->SetScale(scale);
    billboard->SetPosition(position);
    billboard->SetVisible(true);
    billboard->GetMaterial().blend = true;
    // A billboard the sorter refuses is released here and the caller gets null.
    if (!sorter_->AddObject(billboard)) {
        billboard->Release();
        return nullptr;
    }
    return billboard;
}

void LevelScene::Reset()
{
    if (!root_)
        return;
    // Only a shown root is in the renderer's list; SetShown(false) has already taken it out
    // otherwise.
    if (shown_)
        if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
            graphics->RemoveObject(root_);
    shown_ = false;
    // Nulled before the Clear, so Sorter() never hands out the sorter once the root drops it.
    sorter_ = nullptr;
    root_->Clear();
    qwScene* root = root_;
    root_ = nullptr;
    const bool retained = rootRetained_;
    rootRetained_ = false;
    // When the showing's release brings the count to 0 the scene is gone, and the second release
    // is skipped. Otherwise the constructor's reference goes too. Example: shown once means two
    // releases; never shown means one.
    if (retained && root->Release() == 0)
        root = nullptr;
    if (root)
        root->Release();
}

#pragma once
// The world's camera and sound as the game runs them: the renderer's camera and the sound manager,
// each doing nothing while its singleton is absent. The world uses these until something else is
// put in their place.

#include "world/base/IWorldCamera.h"
#include "world/base/IWorldSound.h"

class RendererCamera final : public IWorldCamera
{
public:
    void SetMode(int mode) override;
    void SetMoveSpeed(float x, float y, float z) override;
    void SetTurnSpeed(float x, float y, float z) override;
    void SetTargetSmoothing(bool on) override;
    void SetPositionSmoothing(bool on) override;
    void SetTargetDelay(bool on, int frames) override;
    void CancelHold() override;
    void Snap() override;
    bool GetPosition(qwVector3& position) override;
    bool GetFrontAndUp(qwVector3& front, qwVector3& up) override;
};

class ManagerSound final : public IWorldSound
{
public:
    void PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position) override;
    // Six voices of each, so a sound can start again before the last of it ended.
    void Preload(const std::string& file, bool positional) override;
    bool Is3DSoundEnabled() override;
    void SetListenerPosition(const qwVector3& position) override;
    void SetListenerOrientation(const qwVector3& front, const qwVector3& up) override;
};

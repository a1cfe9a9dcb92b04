#pragma once
// The camera operations the level manager runs. The renderer's camera fills it by default
// (RendererCamera); tests put a recorder in its place. This base does nothing and answers false.

#include "render/math/qwVector3.h"

class IWorldCamera
{
public:
    virtual ~IWorldCamera() = default;
    // Switches to the camera mode (the renderer's numbering).
    virtual void SetMode(int mode) {}
    // How fast the camera follows its target along each axis.
    virtual void SetMoveSpeed(float x, float y, float z) {}
    // How fast the camera turns toward its target about each axis.
    virtual void SetTurnSpeed(float x, float y, float z) {}
    // Whether the camera's aim eases toward its target.
    virtual void SetTargetSmoothing(bool on) {}
    // Whether the camera's place eases toward its goal.
    virtual void SetPositionSmoothing(bool on) {}
    // Whether the aim trails the target, by that many frames.
    virtual void SetTargetDelay(bool on, int frames) {}
    // Ends a hold at once: the hold time becomes 0.
    virtual void CancelHold() {}
    // The next camera update jumps to its place without smoothing.
    virtual void Snap() {}
    // The camera's place; false without a camera.
    virtual bool GetPosition(qwVector3& position) { return false; }
    // The camera's view and up directions; false without a camera.
    virtual bool GetFrontAndUp(qwVector3& front, qwVector3& up) { return false; }
};

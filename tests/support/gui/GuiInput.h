#pragma once
// Mouse input for GUI tests, through the manager's own entry points as the application sends it:
// a motion or button message to OnMouse, then the manager's Update and a whole frame (scene update
// and render), so the next dispatch sees this frame's hit rectangles.

#include "gui/manager/guiManager.h"
#include "tests/support/gui/GuiScene.h"

namespace bftest {

class GuiInput
{
public:
    explicit GuiInput(GuiScene& scene) : scene_(scene) {}

    // Motion from the cursor's position to (x, y), one frame.
    void MoveTo(int x, int y, float frameTime = 0.01f)
    {
        const gui::Point at = scene_.Gui().GetCursorPos();
        guiMsgMouse message;
        message.data.AddMotion(static_cast<float>(x - at.x), static_cast<float>(y - at.y), 0.0f);
        scene_.Gui().OnMouse(message);
        Frame(frameTime);
    }
    // The wheel rolled where the cursor stands: a notch is 120, positive away from the player.
    void Wheel(float motion, float frameTime = 0.01f)
    {
        guiMsgMouse message;
        message.data.AddMotion(0.0f, 0.0f, motion);
        scene_.Gui().OnMouse(message);
        Frame(frameTime);
    }
    void Press(int button = 0, float frameTime = 0.01f) { Button(button, true, frameTime); }
    void Release(int button = 0, float frameTime = 0.01f) { Button(button, false, frameTime); }
    // MoveTo, press and release of the first button, one frame each.
    void Click(int x, int y)
    {
        MoveTo(x, y);
        Press();
        Release();
    }
    void Frame(float frameTime = 0.01f)
    {
        scene_.Gui().Update(frameTime);
        scene_.RunFrames(1, frameTime);
    }

private:
    void Button(int button, bool down, float frameTime)
    {
        guiMsgMouse message;
        message.data.SetButton(button, down);
        scene_.Gui().OnMouse(message);
        Frame(frameTime);
    }

    GuiScene& scene_;
};

} // namespace bftest

#pragma once
// Shows or closes a window at a moment: the manager's faded window switch exchanges its windows
// with these while the screen is black, and screens queue named ones.

#include "gui/actions/guiAction.h"

class guiWindow;

class guiWindowAction : public guiAction
{
public:
    explicit guiWindowAction(guiWindow* target);

    // The first update after time closes the window with result (and every later one until the
    // action ends).
    void SetClose(std::int32_t result, float time);
    // The first update after time shows the window (OnShow, active).
    void SetShow(float time);

    void Update(float seconds) override;
    // A time that was not set counts as 0.
    bool IsFinished() const override { return m_Elapsed > m_CloseTime && m_Elapsed > m_ShowTime; }
    void ForgetTargets() override;

private:
    guiWindow* m_TargetWindow = nullptr; // not counted
    float m_CloseTime = 0.0f;
    std::int32_t m_CloseResult = 0;
    float m_ShowTime = 0.0f;
};

/*
 * Drives a guiWindowAction: after the base adds the frame time, Update asks the GUI manager to
 * close and then show the target window once each moment has passed. With no manager instance the
 * time still counts, but nothing is done that frame.
 */
#include "gui/actions/guiWindowAction.h"

#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"

guiWindowAction::guiWindowAction(guiWindow* target) : guiAction(target), m_TargetWindow(target) {}

void guiWindowAction::SetClose(std::int32_t result, float time)
{
    m_CloseResult = result;
    m_CloseTime = time;
    m_Flags |= kCloseWindow;
}

void guiWindowAction::SetShow(float time)
{
    m_ShowTime = time;
    m_Flags |= kShowWindow;
}

void guiWindowAction::Update(float seconds)
{
    guiAction::Update(seconds);
    guiManager* manager = guiManager::GetInstance();
    if (!manager)
        return;
    // Each step checks the target again: closing or showing runs screen code that may destroy it.
    if ((m_Flags & kCloseWindow) && m_Elapsed > m_CloseTime && m_TargetWindow)
        manager->CloseWindow(m_TargetWindow, m_CloseResult);
    // Runs after the close step, so with both parts set and both times passed the window is closed
    // and then shown in the same update.
    if ((m_Flags & kShowWindow) && m_Elapsed > m_ShowTime && m_TargetWindow)
        manager->ShowWindow(m_TargetWindow);
}

void guiWindowAction::ForgetTargets()
{
    guiAction::ForgetTargets();
    m_TargetWindow = nullptr;
}

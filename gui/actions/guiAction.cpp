/*
 * Runs a guiAction each frame: the base first adds the frame's seconds to the elapsed time, then
 * each part whose flag is set acts on the target against that time. IsFinished checks the same
 * times and counts a part that was never set up as done.
 */
#include "gui/actions/guiAction.h"

#include "gui/core/guiGlyph.h"

void guiAction::SetVisibility(bool visible, float time)
{
    m_Visible = visible;
    m_VisibilityTime = time;
    m_Flags |= kVisibility;
}

void guiAction::SetMove(const float (&from)[2], const float (&to)[2], std::int32_t relative, float start,
                        float duration)
{
    m_MoveFrom[0] = from[0];
    m_MoveFrom[1] = from[1];
    m_MoveTo[0] = to[0];
    m_MoveTo[1] = to[1];
    m_MoveRelative = relative;
    m_MoveStart = start;
    m_MoveDuration = duration;
    // The ramps run on the action's own clock: with start 1, duration 2 and x from 0 to 100, x is
    // 50 at elapsed 2 and holds at 100 after 3.
    m_RampX = guiTimeRamp(start, start + duration, from[0], to[0]);
    m_RampY = guiTimeRamp(start, start + duration, from[1], to[1]);
    m_Flags |= kMove;
}

void guiAction::Update(float seconds)
{
    guiActionBase::Update(seconds);
    if ((m_Flags & kVisibility) && m_Elapsed > m_VisibilityTime && m_Target)
        m_Target->SetVisible(m_Visible);
    if ((m_Flags & kMove) && m_Elapsed >= m_MoveStart && m_Target)
        m_Target->SetPosition(
            guiCoord(m_RampX.Evaluate(m_Elapsed), m_MoveRelative, m_RampY.Evaluate(m_Elapsed), m_MoveRelative));
}

bool guiAction::IsFinished() const
{
    const bool moved = !(m_Flags & kMove) || m_MoveStart + m_MoveDuration < m_Elapsed;
    const bool shown = !(m_Flags & kVisibility) || m_Elapsed > m_VisibilityTime;
    return moved && shown;
}

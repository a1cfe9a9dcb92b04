/*
 * Finds the pages a job reaches and forwards to them. The display is looked up afresh on each
 * call, and each call does nothing when its target is absent.
 */
#include "game/missions/MissionPages.h"

#include "game/base/GameEnvironment.h"
#include "game/base/IGameWindow.h"

namespace game {

IGameWindow* MissionPages::Display()
{
    Environment& environment = Environment::Get();
    // Null when the environment has no display, so callers such as ShowObjective must test it.
    return environment.HasDisplay() ? &environment.Display() : nullptr;
}

void MissionPages::ShowResult(const User::MissionScore& record, const std::string& comments, float damages)
{
    if (m_ResultPage)
        m_ResultPage->ShowResult(record, comments, damages);
}

void MissionPages::RefreshHelp()
{
    if (m_HelpRefresh)
        m_HelpRefresh();
}

void MissionPages::ShowObjective(int index)
{
    if (IGameWindow* hud = Display())
        hud->ShowObjective(index);
}

} // namespace game

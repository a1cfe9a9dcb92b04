#pragma once
// The pages a running job reaches from the mission manager: the in-game display (the level
// manager's game window, when it is a game display), the page that shows a scored job, and the
// help window's list of objectives. Held by the mission manager; the screens hand in the result
// page and the help refresh at start-up, and both outlive it or are handed back as null.

#include "game/players/User.h"

#include <functional>
#include <string>

namespace game {

class IGameWindow;
class IMissionResultPage;

class MissionPages
{
public:
    // The display: the level manager's game window, when it is a game display.
    static IGameWindow* Display();

    void SetResultPage(IMissionResultPage* page) { m_ResultPage = page; }
    // Nothing without a result page.
    void ShowResult(const User::MissionScore& record, const std::string& comments, float damages);
    // Refreshes the help window's objectives while it exists.
    void SetHelpRefresh(std::function<void()> refresh) { m_HelpRefresh = std::move(refresh); }
    void RefreshHelp();
    // The display's tip box shows that objective.
    static void ShowObjective(int index);

private:
    IMissionResultPage* m_ResultPage = nullptr; // not owned
    std::function<void()> m_HelpRefresh;
};

} // namespace game

#include "game/display/DisplayScreens.h"

#include "game/display/GameWindow.h"
#include "game/display/HelpWindow.h"
#include "game/display/MissionCompleteWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "game/missions/MissionManager.h"

namespace game {

void RegisterDisplayScreens()
{
    RegisterScreen(GameWindow::kName, [] { return new GameWindow(); });
    RegisterScreen(QuitPopup::kName, [] { return new QuitPopup(); });
    RegisterScreen(MissionCompleteWindow::kName, [] { return new MissionCompleteWindow(); });
    RegisterScreen(HelpWindow::kName, [] { return new HelpWindow(); });
    // The result page lives as long as the process; the manager only points at it.
    static ResultPage resultPage;
    if (MissionManager* missions = MissionManager::GetInstance()) {
        missions->Pages().SetResultPage(&resultPage);
        // A done objective greys in the help window's list, open or not.
        missions->Pages().SetHelpRefresh([] {
            if (HelpWindow* help = HelpWindow::Find())
                help->FillObjectives();
        });
    }
}

} // namespace game

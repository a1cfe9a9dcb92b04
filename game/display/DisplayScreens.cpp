#include "game/display/DisplayScreens.h"

#include "game/display/GameWindow.h"
#include "game/menu/ScreenRegistry.h"

namespace game {

void RegisterDisplayScreens()
{
    RegisterScreen(GameWindow::kName, [] { return new GameWindow(); });
    RegisterScreen(QuitPopup::kName, [] { return new QuitPopup(); });
}

} // namespace game

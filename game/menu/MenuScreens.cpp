#include "game/menu/MenuScreens.h"

#include "game/menu/CreditsWindow.h"
#include "game/menu/OptionsWindow.h"
#include "game/menu/ScreenRegistry.h"

namespace game {

void RegisterMenuScreens()
{
    RegisterScreen(OptionsWindow::kName, [] { return new OptionsWindow(); });
    RegisterScreen(CreditsWindow::kName, [] { return new CreditsWindow(); });
}

} // namespace game

#include "game/menu/MenuScreens.h"

#include "game/menu/CreditsWindow.h"
#include "game/menu/OptionsWindow.h"
#include "game/menu/ScreenRegistry.h"

namespace game {

void RegisterMenuScreens()
{
    RegisterScreen(OptionsWindow::kName, [] { return new OptionsWindow(); });
    // Without its layout there is no credits page (the layout manager has said why), and the
    // menu's credits entry does nothing rather than show an empty page.
    RegisterScreen(CreditsWindow::kName, []() -> guiWindow* {
        auto* credits = new CreditsWindow();
        if (credits->HasFrame())
            return credits;
        delete credits;
        return nullptr;
    });
}

} // namespace game

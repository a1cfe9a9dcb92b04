#include "game/menu/MenuScreens.h"

#include "game/base/GameEnvironment.h"
#include "game/menu/CreditsWindow.h"
#include "game/menu/OptionsWindow.h"
#include "game/menu/ScreenRegistry.h"
#include "gui/manager/guiManager.h"

namespace game {

namespace {

// The box's one OK button.
constexpr int kLayoutFailureButtons = 1;

} // namespace

void RegisterMenuScreens()
{
    // A screen whose layout cannot be read has lost its buttons, the way out among them: the
    // player is told the file in the built-in box and the game ends in order. The layout reader
    // has named the file in the log.
    if (guiManager* gui = guiManager::GetInstance())
        gui->SetLayoutFailureHandler([](const std::string&, const std::string& failure) {
            if (guiManager* manager = guiManager::GetInstance())
                manager->MessageBox("This screen could not be built: " + failure + ".\n\nBrickfall will close.",
                                    "Brickfall", kLayoutFailureButtons);
            Environment::Get().App().SetQuit(true);
        });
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

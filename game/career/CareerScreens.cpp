/*
 * Registers the three career pages with the screen registry under each class's kName, and keeps
 * the single display hook that ShowGameDisplay forwards to.
 */
#include "game/career/CareerScreens.h"

#include "game/career/CareerStatusWindow.h"
#include "game/career/ChoosePlayerWindow.h"
#include "game/career/ContractWindow.h"
#include "game/menu/ScreenRegistry.h"

namespace game {
namespace {

ShowDisplayHook& DisplayHook()
{
    static ShowDisplayHook hook;
    return hook;
}

} // namespace

void RegisterCareerScreens()
{
    RegisterScreen(ChoosePlayerWindow::kName, [] { return new ChoosePlayerWindow(); });
    RegisterScreen(CareerStatusWindow::kName, [] { return new CareerStatusWindow(); });
    RegisterScreen(ContractWindow::kName, [] { return new ContractWindow(); });
}

void SetShowGameDisplay(ShowDisplayHook hook)
{
    DisplayHook() = std::move(hook);
}

void ShowGameDisplay(guiWindow& display, bool show)
{
    // An empty hook, either never set or cleared with an empty function, makes the call do
    // nothing.
    if (const ShowDisplayHook& hook = DisplayHook())
        hook(display, show);
}

} // namespace game

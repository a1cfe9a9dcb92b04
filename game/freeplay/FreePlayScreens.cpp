/*
 * Registers the jobsite and vehicle selection pages in the screen registry, each built by its
 * factory when first requested.
 */
#include "game/freeplay/FreePlayScreens.h"

#include "game/freeplay/SelectJobsiteWindow.h"
#include "game/freeplay/SelectVehicleWindow.h"
#include "game/menu/ScreenRegistry.h"

namespace game {

void RegisterFreePlayScreens()
{
    RegisterScreen(SelectJobsiteWindow::kName, [] { return new SelectJobsiteWindow(); });
    RegisterScreen(SelectVehicleWindow::kName, [] { return new SelectVehicleWindow(); });
}

} // namespace game

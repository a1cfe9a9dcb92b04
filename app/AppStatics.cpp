// The program's static objects, all in this one file so their order is the order below: the
// managers first, the application object last. The exit code destroys them in reverse, the
// application object first.

#include "app/Brickfall.h"
#include "app/StaticManagers.h"

namespace {

StaticManagers g_managers;
Brickfall g_brickfall;

} // namespace

const guiPoint g_MainPagePosition{0.2568f, 0.302f, true, true};
const guiPoint g_MainPageSize{0.752f, 0.6836f, true, true};

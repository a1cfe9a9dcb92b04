// The program's static objects, all in this one file so their order is the order below: the
// application object and the managers (StaticObjects keeps their order), then the main menu's
// page.

#include "app/StaticManagers.h"

namespace {

StaticObjects<> g_statics;

} // namespace

const guiCoord g_MainPagePosition{0.2568f, 0.302f, 1};
const guiCoord g_MainPageSize{0.752f, 0.6836f, 1};

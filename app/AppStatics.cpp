// The program's static objects, all in this one file so their order is the order below: the
// application object and the managers (StaticObjects keeps their order).

#include "app/StaticManagers.h"

namespace {

StaticObjects<> g_statics;

} // namespace

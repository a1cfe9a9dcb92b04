#include "game/AppHooks.h"

namespace game {
namespace {

AppHooks g_defaultHooks;
AppHooks* g_hooks = nullptr; // the application's, while it lives

} // namespace

void SetAppHooks(AppHooks* hooks)
{
    g_hooks = hooks;
}

AppHooks& GetAppHooks()
{
    return g_hooks ? *g_hooks : g_defaultHooks;
}

} // namespace game

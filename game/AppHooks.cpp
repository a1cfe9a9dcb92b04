#include "game/AppHooks.h"

namespace game {
namespace {

AppHooks g_defaultHooks;
AppHooks* g_hooks = nullptr; // the application's, while it lives

} // namespace

const qw::ControlBindings::List& AppHooks::GetControls() const
{
    static const qw::ControlBindings::List none;
    return none;
}

const std::vector<Resolution>& AppHooks::GetAllowedModes() const
{
    static const std::vector<Resolution> none;
    return none;
}

void SetAppHooks(AppHooks* hooks)
{
    g_hooks = hooks;
}

AppHooks& GetAppHooks()
{
    return g_hooks ? *g_hooks : g_defaultHooks;
}

} // namespace game

#include "game/base/AppHooks.h"

#include <algorithm>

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

std::vector<std::string> ControlCategories()
{
    static const std::string kHidden = "CraneSpecialCow";
    std::vector<std::string> categories;
    for (const auto& control : GetAppHooks().GetControls())
        if (control && control->vehicle != kHidden &&
            std::find(categories.begin(), categories.end(), control->vehicle) == categories.end())
            categories.push_back(control->vehicle);
    return categories;
}

} // namespace game

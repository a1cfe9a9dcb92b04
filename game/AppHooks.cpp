#include "game/base/AppHooks.h"

#include "game/base/GameEnvironment.h"

#include <algorithm>

namespace game {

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

std::vector<std::string> ControlCategories()
{
    static const std::string kHidden = "CraneSpecialCow";
    std::vector<std::string> categories;
    for (const auto& control : Environment::Get().App().GetControls())
        if (control && control->vehicle != kHidden &&
            std::find(categories.begin(), categories.end(), control->vehicle) == categories.end())
            categories.push_back(control->vehicle);
    return categories;
}

} // namespace game

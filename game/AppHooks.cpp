/*
 * Gives the application interface's default answers and turns the installed control bindings into
 * the menus' vehicle categories and back. ControlCategories and ControlSection both walk the
 * environment's current bindings through MachineName, so a category is the menu name of some
 * binding's vehicle, and ControlSection maps it back to the first vehicle with that name.
 */
#include "game/base/AppHooks.h"

#include "game/base/GameEnvironment.h"

#include <algorithm>

namespace game {

const qw::ControlBindings::List& AppHooks::GetControls() const
{
    // A function-local static, so the returned reference stays valid after the call returns.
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
    for (const auto& control : Environment::Get().App().GetControls()) {
        if (!control || control->vehicle == kHidden)
            continue;
        const std::string name = MachineName(control->vehicle);
        // The linear search keeps first-seen order, and two DumpTruck bindings give a single "Dump
        // Truck".
        if (std::find(categories.begin(), categories.end(), name) == categories.end())
            categories.push_back(name);
    }
    return categories;
}

std::string ControlSection(const std::string& category)
{
    // With no bindings installed the loop finds nothing and the category comes back unchanged.
    for (const auto& control : Environment::Get().App().GetControls())
        if (control && MachineName(control->vehicle) == category)
            return control->vehicle;
    return category;
}

std::string MachineName(const std::string& className)
{
    static const std::pair<const char*, const char*> kNames[] = {
        {"DumpTruck", "Dump Truck"},
        {"FrontEndLoaderScoop", "Loader (Scoop)"},
        {"FrontEndLoaderFork", "Loader (Fork)"},
        {"CraneHook", "Crane (Hook)"},
        {"CraneWreckingBall", "Crane (Ball)"},
    };
    for (const auto& [kind, name] : kNames)
        if (className == kind)
            return name;
    return className;
}

} // namespace game

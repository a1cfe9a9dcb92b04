#include "game/menu/ScreenRegistry.h"

#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"

#include <map>

namespace game {
namespace {

std::map<std::string, ScreenFactory, std::less<>>& Factories()
{
    static std::map<std::string, ScreenFactory, std::less<>> factories;
    return factories;
}

} // namespace

void RegisterScreen(const std::string& name, ScreenFactory factory)
{
    if (factory)
        Factories()[name] = std::move(factory);
    else
        Factories().erase(name);
}

bool IsScreenRegistered(std::string_view name)
{
    return Factories().find(name) != Factories().end();
}

void ClearScreens()
{
    Factories().clear();
}

guiWindow* FindOrCreateScreen(std::string_view name)
{
    const auto it = Factories().find(name);
    static const ScreenFactory none;
    return FindOrCreateScreen(name, it != Factories().end() ? it->second : none);
}

guiWindow* FindOrCreateScreen(std::string_view name, const ScreenFactory& factory)
{
    guiManager* gui = guiManager::GetInstance();
    if (!gui)
        return nullptr;
    if (guiWindow* window = gui->FindWindow(name))
        return window;
    guiWindow* window = factory ? factory() : nullptr;
    if (!window)
        return nullptr;
    // A layout that names its window otherwise (or a missing one) must not make a new screen at
    // every visit: the lookup name is the window's name.
    window->SetName(std::string(name));
    gui->AddWindow(window, true);
    gui->CloseWindow(window, 1);
    return window;
}

void PreloadScreens()
{
    for (const char* name : kPreloadedScreens)
        if (IsScreenRegistered(name))
            FindOrCreateScreen(name);
}

} // namespace game

/*
 * Keeps the single environment and its do-nothing fallbacks, and hands the in-game display to the
 * level manager and the environment in one step, so installing and removing keep the two in step.
 */
#include "game/base/GameEnvironment.h"

#include "world/level/qwLevelMgr.h"

namespace game {

Environment& Environment::Get()
{
    static Environment environment;
    return environment;
}

AppHooks& Environment::App() const
{
    static AppHooks none;
    // Built on first use, so an empty slot answers the same base object on every call.
    return app_ ? *app_ : none;
}

IGameWindow& Environment::Display() const
{
    // The interface keeps its destructor from callers; this one is never destroyed through it.
    struct NoDisplay final : IGameWindow
    {
    };
    static NoDisplay none;
    return display_ ? *display_ : none;
}

MenuSound& Environment::Sound() const
{
    static MenuSound soundManager;
    return sound_ ? *sound_ : soundManager;
}

void SetGameDisplay(qwLevelMgr* levels, IGameWindow* display)
{
    if (levels)
        levels->SetGameWindow(display);
    Environment::Get().SetDisplay(display);
}

void ForgetGameDisplay(const IGameWindow* display)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (levels && levels->GetGameWindow() == display)
        levels->SetGameWindow(nullptr);
    Environment& environment = Environment::Get();
    // Only a slot that still holds this display is emptied, so a display installed since is kept.
    // HasDisplay is checked first because Display() answers the do-nothing window when the slot is
    // empty.
    if (environment.HasDisplay() && &environment.Display() == display)
        environment.SetDisplay(nullptr);
}

} // namespace game

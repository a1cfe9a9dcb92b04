#pragma once
// The one object through which the game reaches what lies above it and, through its world part,
// through which the world does: the application fills both at start-up (Brickfall) and empties
// them as it goes. The in-game display is put in by the screen that starts a job, together with
// the level manager's game window (SetGameDisplay), and taken out as it goes. Nothing filled in is
// owned. Unfilled, the application is AppHooks' do-nothing base and the display IGameWindow's, so
// the game code runs the same without an application (tests, tools). Single-threaded.

#include "game/base/AppHooks.h"
#include "game/base/IGameWindow.h"
#include "game/base/MenuSound.h"
#include "world/base/WorldEnvironment.h"

class qwLevelMgr;

namespace game {

class Environment
{
public:
    // The one environment.
    static Environment& Get();

    // The world's part: the scripts, the mission, the application, the camera and the sounds as
    // the world reaches them.
    WorldEnvironment& World() const { return WorldEnvironment::Get(); }
    // The application as the game flow asks it.
    AppHooks& App() const;

    // The in-game display of the job being played, as the missions drive it.
    IGameWindow& Display() const;
    // Whether a display is in (the missions skip their display work without one).
    bool HasDisplay() const { return display_ != nullptr; }
    // The sounds and music of the screens; unfilled, the sound manager's (MenuSound's base).
    MenuSound& Sound() const;

    // Each puts its slot in (null puts the do-nothing base back).
    void SetApp(AppHooks* app) { app_ = app; }
    void SetDisplay(IGameWindow* display) { display_ = display; }
    void SetSound(MenuSound* sound) { sound_ = sound; }

private:
    AppHooks* app_ = nullptr;
    IGameWindow* display_ = nullptr;
    MenuSound* sound_ = nullptr;
};

// Hands the display to the level manager (when there is one) as its game window, so the world sees
// its IHudWindow part, and to the environment's display slot, so the missions see the rest; null
// empties both.
void SetGameDisplay(qwLevelMgr* levels, IGameWindow* display);
// Empties the level manager's game window and the display slot where either still holds the display.
void ForgetGameDisplay(const IGameWindow* display);

} // namespace game

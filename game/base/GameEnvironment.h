#pragma once
// The one object through which the game reaches what lies above it and, through its world part,
// through which the world does: the application fills both at start-up (Brickfall) and empties
// them as it goes. Nothing filled in is owned. Unfilled, the application is AppHooks' do-nothing
// base, so the game code runs the same without an application (tests, tools). Single-threaded.

#include "game/base/AppHooks.h"
#include "world/base/WorldEnvironment.h"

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

    // Puts the application in (null puts the do-nothing base back).
    void SetApp(AppHooks* app) { app_ = app; }

private:
    AppHooks* app_ = nullptr;
};

} // namespace game

#pragma once
// The world's calls to what lies above it (the scripting engine, the missions, the in-game display,
// the application) and to the services tests replace (the camera, the sounds). The world includes
// nothing of the higher libraries: each of them binds its hooks here at start-up. An unbound hook
// does nothing and answers its empty value; the camera and sound hooks answer with the renderer's
// camera and the sound manager until something else is bound. Single-threaded, like the world.

#include "world/base/IHudWindow.h"
#include "world/base/IWorldCamera.h"
#include "world/base/IWorldSound.h"

#include <functional>
#include <string>

// A point on the screen, in pixels from the top-left corner.
struct WorldPoint
{
    int x = 0;
    int y = 0;
};

class WorldHooks
{
public:
    using RunStringHook = std::function<bool(const std::string& text)>;
    // (module, function, argument format, the one int argument) -> whether the call ran.
    using CallFunctionHook =
        std::function<bool(const std::string& module, const std::string& function, const std::string& format, int)>;
    using ActionHook = std::function<void()>;
    using IntHook = std::function<int()>;
    using PointHook = std::function<WorldPoint()>;

    // ---- Scripts ----
    static void BindScripts(RunStringHook runString, CallFunctionHook callFunction);
    static bool RunString(const std::string& text);
    static bool CallFunction(const std::string& module, const std::string& function, const std::string& format,
                             int argument);

    // ---- Missions ----
    static void BindMission(ActionHook clearMission, ActionHook screwUp);
    static void ClearMission();
    static void ScrewUp();

    // ---- Application ----
    // One turn of the loading tire, with a frame drawn.
    static void BindSpin(ActionHook spin);
    static void Spin();
    // The player's graphic detail setting; 0 (the lowest) unbound.
    static void BindGraphicDetail(IntHook graphicDetail);
    static int GraphicDetail();
    // Where the GUI's cursor is (the depth gauge follows it); (0, 0) unbound.
    static void BindMousePosition(PointHook mousePosition);
    static WorldPoint MousePosition();

    // ---- Services tests replace (null puts the default back; not owned) ----
    static void BindCamera(IWorldCamera* camera);
    static IWorldCamera& Camera();
    static void BindSound(IWorldSound* sound);
    static IWorldSound& Sound();
    static void PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position)
    {
        Sound().PlayOnce(file, volume, positional, position);
    }

    // Unbinds every hook.
    static void UnbindAll();
};

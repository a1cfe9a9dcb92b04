#pragma once
// The world's calls to what lies above it (the scripting engine, the missions, the in-game display,
// the application) and to the services tests replace (the camera, the sounds). The world includes
// nothing of the higher libraries: each of them binds its hooks here at start-up. An unbound hook
// does nothing and answers its empty value; the camera and sound hooks answer with the renderer's
// camera and the sound manager until something else is bound. Single-threaded, like the world.

#include "render/math/qwVector3.h"

#include <functional>
#include <string>

// A text box of the in-game display, as the world uses it (the depth gauge's readout).
class IHudTextBox
{
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The box's top-left corner in screen pixels.
    virtual void SetPosition(int x, int y) = 0;
    virtual void BringToFront() = 0;
    virtual void SetText(const std::string& text) = 0;

protected:
    ~IHudTextBox() = default;
};

// The in-game display, as the world sees it; the level manager holds it without owning it.
class IHudWindow
{
public:
    // The index of the vehicle the player drives.
    virtual int GetCurrentVehicle() = 0;
    // The display's text box of that name, or null.
    virtual IHudTextBox* FindTextBox(const std::string& name) = 0;

protected:
    ~IHudWindow() = default;
};

// The camera operations the level manager runs. The default one forwards to the renderer's camera
// and does nothing without a renderer.
class IWorldCamera
{
public:
    virtual ~IWorldCamera() = default;
    virtual void SetMode(int mode);
    virtual void SetMoveSpeed(float x, float y, float z);
    virtual void SetTurnSpeed(float x, float y, float z);
    virtual void SetTargetSmoothing(bool on);
    virtual void SetPositionSmoothing(bool on);
    virtual void SetTargetDelay(bool on, int frames);
    // Ends a hold at once: the hold time becomes 0.
    virtual void CancelHold();
    // The next camera update jumps to its place without smoothing.
    virtual void Snap();
    // False without a camera.
    virtual bool GetPosition(qwVector3& position);
    virtual bool GetFrontAndUp(qwVector3& front, qwVector3& up);
};

// The sound operations of the world. The default one plays through the sound manager and does
// nothing without one.
class IWorldSound
{
public:
    virtual ~IWorldSound() = default;
    // Plays the file once at the volume (hundredths of a decibel, 0 = full), placed at the position
    // when positional.
    virtual void PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position);
    // Gets the file ready to be played once, placed or not, as the jobsite loads.
    virtual void Preload(const std::string& file, bool positional);
    virtual bool Is3DSoundEnabled();
    virtual void SetListenerPosition(const qwVector3& position);
    virtual void SetListenerOrientation(const qwVector3& front, const qwVector3& up);
};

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

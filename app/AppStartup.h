#pragma once
// The application's start-up and what it makes. AppSingletons are the heap singletons the
// application owns between Init and Shutdown (Brickfall holds them; its frame uses them). AppStartup
// is Brickfall's Init: it runs the start-up's phases in their fixed order, each ending with its
// phase report under its name (the start-up benchmark and the tests time and read those names),
// fills the singletons as it goes, then waits out the publisher splash. Brickfall holds one and runs
// it once; the named operations a phase uses (MountArchives, ReadConfig, CompileLevelScripts,
// PreloadWindows...) stay the application's own.

#include "app/ServicesFwd.h"

#include <memory>

class AppConsole;
class AppSplash;
class Brickfall;

// Made by the start-up, phase by phase; released in one fixed order.
struct AppSingletons
{
    std::unique_ptr<qwGraphicsManager> graphics;
    qwInputManager* input = nullptr; // the input singleton, deleted by Release
    qwAudioDevice* audio = nullptr;  // the audio singleton, deleted by Release
    qwFileManager* files = nullptr;  // the file singleton, deleted by Release
    std::unique_ptr<Physics> physics;

    // Deletes each that exists, in this order: file manager, audio device, input manager, graphics
    // manager (whose destructor writes its configuration section once more), physics world.
    void Release();
};

class AppStartup
{
public:
    // The parts belong to the application, which outlives this object.
    AppStartup(Brickfall& app, AppSingletons& singletons, AppSplash& splash, AppConsole& console);

    // Whether the graphics device keeps its record of every call (on by default, for the tests
    // that read it). The game switches it off: the record would grow with every frame drawn.
    void SetDeviceCallLog(bool on) { deviceCallLog_ = on; }

    // The whole start-up; false only when the renderer could not start (nothing made so far is
    // released: the application's shut-down or destructor does that).
    bool Run();

    // Removes what a kill during a save left behind: the temporaries of the settings, controls and
    // players files and of the next screenshot.
    static void RemoveSaveTemporaries();

private:
    // The phases in their order; each ends with its report under its name.
    bool InitRenderer();
    void InitSplashAndFonts();
    void InitSoundDevice();
    void InitInput();
    void InitManagers();
    void InitSettings();
    void InitGui();
    void InitInterpreter();
    void InitScripts();
    void InitPhysics();
    void InitWindows();
    void InitPreload();
    void WaitForSplash();
    void EndPhase(const char* phase) const;

    Brickfall& app_;
    AppSingletons& singletons_;
    AppSplash& splash_;
    AppConsole& console_;
    bool deviceCallLog_ = true;
};

#pragma once
// The one application object. Built statically before the managers (it talks to them only from
// Init on), so that they can find it while they are built; the entry point runs its Init once and
// its Frame whenever no window message waits. It owns the heap singletons
// (graphics manager, input manager, audio device, file manager, physics world) between Init and
// Shutdown, holds the settings of its section of "Brickfall.cfg", the offered display resolutions,
// the control bindings and the start-up splash sequence.

#include "app/qwApp.h"
#include "game/base/AppHooks.h"
#include "render/math/qwVector3.h"
#include "world/base/IWorldApp.h"
#include "services/control/ControlBindings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qw {
struct BrickfallSettings;
}
namespace gfx {
class WindowHost;
}

class Brickfall : public qwApp, public game::AppHooks, public IWorldApp
{
public:
    // One binding of a vehicle section's control name to a physical input.
    using Control = qw::Control;

    // A display resolution as the options screen offers it, and a display mode of the device.
    using Resolution = game::Resolution;
    using DisplayMode = game::DisplayMode;

    Brickfall();
    ~Brickfall() override;

    static Brickfall* GetInstance() { return static_cast<Brickfall*>(qwApp::GetInstance()); }

    bool Init(const char* commandLine) override;
    bool Frame() override;
    bool Render() override;
    bool OnKey(int code, bool special, bool shift, bool alt, bool ctrl) override;
    bool OnMouse(int actionId, bool pressed, int value, int userIndex) override;
    bool Shutdown() override;
    void PrintLine(const std::string& text) override;
    // A close noted inside a nested loop stops the script call running under it.
    void OnShutdownRequested() override;

    // The reduced frame the GUI's modal loop runs: no level, mission, voice-over or particle
    // update, and no window messages.
    bool ModalFrame();
    // One frame outside the main loop, to show progress: GUI, scene, render.
    bool RenderLoadingFrame() override;
    void ShowLoadingTire() override;
    void SpinLoadingTire() override;
    void HideLoadingTire() override;

    // ---- What the world asks ----
    void Spin() override { SpinLoadingTire(); }
    int GraphicDetail() override { return graphicDetail_; }
    // The GUI's cursor; the top-left corner without a GUI.
    WorldPoint MousePosition() override;

    // Told the name of each start-up phase as Init finishes it, and "Main Window" once ShowIntro
    // has shown the menu (the start-up benchmark times them); nothing by default.
    using PhaseHook = std::function<void(const char* phase)>;
    void SetPhaseHook(PhaseHook hook) { phaseHook_ = std::move(hook); }
    // Asked before a frame is drawn: false leaves it undrawn (the input replay thins drawing out to
    // play faster); every frame is drawn without one.
    using DrawGate = std::function<bool()>;
    void SetDrawGate(DrawGate gate) { drawGate_ = std::move(gate); }

    void AdvanceSplash(float dt);
    void ShowSplashImage(const std::string& image, int width, int height);
    void ShowIntro();
    int GetSplashStage() const { return splashStage_; }

    void SetSoundVolume(int volume) override;
    int GetSoundVolume() const override { return soundVolume_; }
    void SetMusicVolume(int volume) override;
    int GetMusicVolume() const override { return musicVolume_; }
    void ApplyVolumes();
    void SetGraphicDetail(int detail) override;
    int GetGraphicDetail() const override { return graphicDetail_; }
    void SetInterfaceMusicMuted(bool muted) override { interfaceMusicMuted_ = muted; }
    bool IsInterfaceMusicMuted() const override { return interfaceMusicMuted_; }
    // The camera letter the in-game display starts with ("DefaultCam"); 'q' until the settings say
    // otherwise.
    char GetDefaultCamera() const override { return defaultCam_; }
    void SetDefaultCamera(char camera) override { defaultCam_ = camera; }
    bool GetConsole() const override { return console_; }
    void SetConsole(bool console) { console_ = console; }
    void SetQuit(bool quit) override { quit_ = quit; }
    void SetShowFPS(bool show) override { showFps_ = show; }
    float GetFPS() const override;

    // The eighteen offered modes: each size from 640 x 480 to 1600 x 1200 at 16, 24 and 32 bits.
    const std::vector<Resolution>& GetAllowedModes() const override { return resolutions_; }
    Resolution DescribeDisplayMode(const DisplayMode& mode) const override;

    bool SetMissionPaused(bool paused);
    void ClearConsole() override;
    bool PrintScriptOutput(const std::string& text);
    bool PrintScriptError(const std::string& text);

    bool ReadConfig(const std::string& path);
    bool WriteConfig(const std::string& path);
    void SaveSettings();

    // The control bindings (they live in their own object; these forward to it).
    void LoadControls(const std::string& path);
    bool SaveControls(const std::string& path);
    void AddDefaultControl(const std::string& vehicle, const std::string& name, const qw::Input& input);
    void AddDefaultControls();
    void SetControl(const std::string& vehicle, const std::string& name, const qw::Input& input) override;
    qw::Input GetControl(const std::string& vehicle, const std::string& name) const;
    // Every binding, in stored order.
    const qw::ControlBindings::List& GetControls() const override;

    window::Window* GetWindowHandle() const { return GetWindow(); }
    // The device layer's view of the window the renderer draws into (not owned; it must outlive
    // the renderer).
    void SetGraphicsWindow(gfx::WindowHost* host) { graphicsWindow_ = host; }
    gfx::WindowHost* GetGraphicsWindow() const override { return graphicsWindow_; }
    // Whether the graphics device keeps its record of every call (on by default, for the tests
    // that read it). The game switches it off: the record would grow with every frame drawn.
    void SetDeviceCallLog(bool on) { deviceCallLog_ = on; }
    // The splash image and the loading tire while they are shown, else null.
    qwBillboard* GetSplashBillboard() const { return splashBillboard_; }
    qwBillboard* GetLoadingTire() const { return loadingTire_; }
    DebugWindow* GetDebugConsole() const { return debugConsole_; }

    // Deletes the heap singletons in order: file manager, audio device, input manager, graphics
    // manager, physics world. Shutdown does it; after a failed start-up the entry point does, before
    // the platform goes.
    void ReleaseSingletons();

    // Removes what a kill during a save left behind: the temporaries of the settings, controls and
    // players files and of the next screenshot.
    static void RemoveSaveTemporaries();

private:
    void MountArchives();
    void ListResolutions();
    void CompileLevelScripts();
    void CompileMissionScripts();
    void CompileScripts(const char* folder, const char* package);
    void PreloadWindows();
    void SplashStep();
    void EnterSplashStage(int stage);
    void RemoveFromScene(qwBillboard*& billboard);
    qw::BrickfallSettings CurrentSettings() const;

    // The start-up's phases in their order; each ends with EndPhase under its name.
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

    // Frames per second over the last second or so, counted apart for the main and the modal
    // loop so a modal window's frames do not mix into the game's.
    struct FrameRate
    {
        int frames = 0;
        float seconds = 0.0f;
    };
    void UpdateFps(FrameRate& rate, float dt);

    char defaultCam_ = 'q';
    int soundVolume_ = 0;
    int musicVolume_ = 0;
    bool interfaceMusicMuted_ = false;
    std::unique_ptr<qwGraphicsManager> graphicsManager_;
    gfx::WindowHost* graphicsWindow_ = nullptr;
    bool deviceCallLog_ = true;
    qwInputManager* inputManager_ = nullptr; // the input singleton, deleted by Shutdown
    qwAudioDevice* audioDevice_ = nullptr;   // the audio singleton, deleted by Shutdown
    qwFileManager* fileManager_ = nullptr;   // the file singleton, deleted by Shutdown
    int splashStage_ = 0;
    float splashClock_ = 0.0f;
    qwBillboard* splashBillboard_ = nullptr; // held by the render list while shown
    int graphicDetail_ = 2;
    bool quit_ = false;
    DebugWindow* debugConsole_ = nullptr; // owned by the GUI manager
    qwBillboard* loadingTire_ = nullptr;  // held by the render list while shown
    qwVector3 tireAngles_;                // yaw, pitch, roll in radians
    std::unique_ptr<Physics> physics_;
    bool showFps_ = false;
    float fps_ = 0.0f;
    FrameRate mainRate_;
    FrameRate modalRate_;
    bool console_ = true;
    std::vector<Resolution> resolutions_;
    std::unique_ptr<ControlBindings> controls_;

    // Settings are written at shut-down only when start-up got as far as reading them, so a
    // failed start-up never overwrites the player's files with defaults.
    bool settingsRead_ = false;
    bool shutDown_ = false;
    // Init's time without its final splash wait, and whether the "Startup:" line was written.
    double startupSeconds_ = 0.0;
    bool startupReported_ = false;
    PhaseHook phaseHook_;
    DrawGate drawGate_;
    void EndPhase(const char* phase)
    {
        if (phaseHook_)
            phaseHook_(phase);
    }
};

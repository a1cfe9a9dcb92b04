#pragma once
// The one application object. Built statically before the managers (it talks to them only from
// Init on), so that they can find it while they are built; the entry point runs its Init once and
// its Frame whenever no window message waits. It owns the heap singletons
// (graphics manager, input manager, audio device, file manager, physics world) between Init and
// Shutdown. Its topics are parts it holds, each in its own file: the settings and bindings
// (AppSettings), the splash, start-up report and loading tire (AppSplash), the debug console
// with its frames-per-second readout (AppConsole), and the start-up's phases that Init runs and
// the singletons they make (AppStartup); the operations the game names stay here as one-line
// forwarders.

#include "app/AppConsole.h"
#include "app/AppSettings.h"
#include "app/AppSplash.h"
#include "app/AppStartup.h"
#include "app/qwApp.h"
#include "game/base/AppHooks.h"
#include "game/menu/DisplayModes.h"
#include "services/control/ControlBindings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gfx {
class WindowHost;
}

class Brickfall : public qwApp, public game::AppHooks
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

    // Where F11 puts its pictures: the base name a number is added to.
    static constexpr const char* kScreenshotBase = "ScreenShots\\screenshot";

    // The start-up's phases (AppStartup); false when the renderer could not start.
    bool Init(const char* commandLine) override { return startup_.Run(); }
    bool Frame() override;
    bool Render() override;
    bool OnKey(int code, bool special, bool shift, bool alt, bool ctrl) override;
    bool OnMouse(int actionId, bool pressed, int value, int userIndex) override;
    bool Shutdown() override;
    void PrintLine(const std::string& text) override;
    // A close noted inside a nested loop stops the script call running under it.
    void OnShutdownRequested() override;
    // Saves the settings, controls and players as the shut-down would, for a process that is about
    // to end without it (a script call stuck in C when the game was asked to close). Runs on the
    // script watchdog's thread while the game thread waits; does nothing once the shut-down has begun
    // its own saves (which empty the players list).
    void SaveBeforeForcedEnd();

    // The reduced frame the GUI's modal loop runs: no level, mission, voice-over or particle
    // update, and no window messages.
    bool ModalFrame();
    // One frame outside the main loop, to show progress: GUI, scene, render.
    bool RenderLoadingFrame() override;
    void ShowLoadingTire() override { splash_.ShowLoadingTire(); }
    void SpinLoadingTire() override { splash_.SpinLoadingTire(); }
    void HideLoadingTire() override { splash_.HideLoadingTire(); }

    // ---- What the world asks ----
    // The GUI's cursor; the top-left corner without a GUI.
    WorldPoint MousePosition() override;

    // Told the name of each start-up phase as Init finishes it, and "Main Window" once ShowIntro
    // has shown the menu (the start-up benchmark times them); nothing by default.
    void SetPhaseHook(AppSplash::PhaseHook hook) { splash_.SetPhaseHook(std::move(hook)); }
    // Asked before a frame is drawn: false leaves it undrawn (the input replay thins drawing out to
    // play faster); every frame is drawn without one.
    using DrawGate = std::function<bool()>;
    void SetDrawGate(DrawGate gate) { drawGate_ = std::move(gate); }

    // The parts the application is built from, by topic.
    AppSettings& Settings() { return settings_; }
    const AppSplash& Splash() const { return splash_; }
    const AppConsole& Console() const { return console_; }

    void AdvanceSplash(float dt) { splash_.Advance(dt); }
    void ShowSplashImage(const std::string& image, int width, int height) { splash_.ShowImage(image, width, height); }
    void ShowIntro() { splash_.ShowIntro(); }

    void SetSoundVolume(int volume) override { settings_.SetSoundVolume(volume); }
    int GetSoundVolume() const override { return settings_.GetSoundVolume(); }
    void SetMusicVolume(int volume) override { settings_.SetMusicVolume(volume); }
    int GetMusicVolume() const override { return settings_.GetMusicVolume(); }
    void ApplyVolumes() { settings_.ApplyVolumes(); }
    void SetGraphicDetail(int detail) override { settings_.SetGraphicDetail(detail, singletons_.graphics.get()); }
    int GetGraphicDetail() const override { return settings_.GetGraphicDetail(); }
    void SetInterfaceMusicMuted(bool muted) override { settings_.SetInterfaceMusicMuted(muted); }
    bool IsInterfaceMusicMuted() const override { return settings_.IsInterfaceMusicMuted(); }
    // The camera letter the in-game display starts with ("DefaultCam"); 'q' until the settings say
    // otherwise.
    char GetDefaultCamera() const override { return settings_.GetDefaultCamera(); }
    void SetDefaultCamera(char camera) override { settings_.SetDefaultCamera(camera); }
    bool GetConsole() const override { return settings_.GetConsole(); }
    void SetQuit(bool quit) override { quit_ = quit; }
    void SetShowFPS(bool show) override { console_.SetShowFPS(show); }
    float GetFPS() const override { return console_.GetFPS(); }

    // The eighteen offered modes: each size from 640 x 480 to 1600 x 1200 at 16, 24 and 32 bits.
    const std::vector<Resolution>& GetAllowedModes() const override { return settings_.GetAllowedModes(); }
    Resolution DescribeDisplayMode(const DisplayMode& mode) const override { return game::DescribeDisplayMode(mode); }

    bool SetMissionPaused(bool paused);
    void ClearConsole() override { console_.Clear(); }
    bool PrintScriptOutput(const std::string& text) { return console_.PrintScriptOutput(text, GetConsole()); }
    bool PrintScriptError(const std::string& text) { return console_.PrintScriptError(text, GetConsole()); }

    bool ReadConfig(const std::string& path) { return settings_.ReadConfig(path); }
    bool WriteConfig(const std::string& path) { return settings_.WriteConfig(path); }
    void SaveSettings() { settings_.SaveSettings(singletons_.input, singletons_.graphics.get()); }

    // The control bindings (they live in their own object; these forward to it).
    void LoadControls(const std::string& path) { settings_.Controls().LoadControls(path); }
    bool SaveControls(const std::string& path) { return settings_.Controls().SaveControls(path); }
    void AddDefaultControl(const std::string& vehicle, const std::string& name, const qw::Input& input)
    {
        settings_.Controls().AddDefaultControl(vehicle, name, input);
    }
    void AddDefaultControls() { settings_.Controls().AddDefaultControls(); }
    void SetControl(const std::string& vehicle, const std::string& name, const qw::Input& input) override
    {
        settings_.Controls().SetControl(vehicle, name, input);
    }
    qw::Input GetControl(const std::string& vehicle, const std::string& name) const
    {
        return settings_.Controls().GetControl(vehicle, name);
    }
    // Every binding, in stored order.
    const qw::ControlBindings::List& GetControls() const override { return settings_.Controls().GetControls(); }

    window::Window* GetWindowHandle() const { return GetWindow(); }
    // The device layer's view of the window the renderer draws into (not owned; it must outlive
    // the renderer).
    void SetGraphicsWindow(gfx::WindowHost* host) { graphicsWindow_ = host; }
    gfx::WindowHost* GetGraphicsWindow() const override { return graphicsWindow_; }
    // Whether the graphics device keeps its record of every call (AppStartup says why it can be off).
    void SetDeviceCallLog(bool on) { startup_.SetDeviceCallLog(on); }

    // Deletes the heap singletons in order: file manager, audio device, input manager, graphics
    // manager, physics world. Shutdown does it; after a failed start-up the entry point does, before
    // the platform goes.
    void ReleaseSingletons();

private:
    // The start-up's own steps, which its phases run.
    friend class AppStartup;
    void MountArchives();
    void ListResolutions() { settings_.ListResolutions(); }
    void CompileLevelScripts();
    void CompileMissionScripts();
    void PreloadWindows();

    AppSingletons singletons_;
    gfx::WindowHost* graphicsWindow_ = nullptr;
    bool quit_ = false;
    bool shutDown_ = false;
    // Whoever saves the files first (the shut-down, or SaveBeforeForcedEnd on the watchdog's thread)
    // sets filesSaved_ under the lock; the other then writes nothing.
    std::mutex saveLock_;
    bool filesSaved_ = false;
    DrawGate drawGate_;
    AppSettings settings_;
    AppSplash splash_{*this, singletons_.graphics};
    AppConsole console_;
    AppStartup startup_{*this, singletons_, splash_, console_};
};

#pragma once
// The in-game display drawn over the jobsite while a job runs: the elapsed-time clock with the
// career's colour warnings and "Times up!", the scripts' countdown, the message box, tips and
// objectives, three display modes, the intro and pause states, Esc with its quit popup, the
// radio-in that ends a job, and the function keys. One instance lives for the rest of the process
// once the first job built it; the level manager holds it as its game window.
//
// Every widget is looked up by name when the window is built; a layout without one of them loses
// only what that widget serves. Each topic is a part the window holds and forwards to: the cameras
// (GameWindowCamera), the vehicle, tool and radio panels (GameWindowPanels), the message and tip
// boxes (GameWindowMessages) and the clocks (GameWindowTiming); the window keeps the display modes,
// the pause and intro states and the keys. The operations the missions, scripts and job starts call
// stay here, a line each; what a topic only shows (its state, its helpers) is read from its part.
// Single-threaded.

#include "game/display/GameWindowCamera.h"
#include "game/display/GameWindowMessages.h"
#include "game/display/GameWindowPanels.h"
#include "game/display/GameWindowTiming.h"
#include "game/base/IGameWindow.h"
#include "gui/windows/guiWindow.h"
#include "world/base/IWorldJobsite.h"

#include <array>
#include <map>
#include <string>

class guiGroup;
class guiTextBox;

namespace game {

class GameWindow : public guiWindow, public IGameWindow
{
public:
    static constexpr const char* kName = "Game Window";
    static constexpr const char* kLayout = "Hud/gamewindow.qwb";
    // Game modes of the level manager.
    static constexpr int kTraining = IWorldJobsite::kTraining;
    static constexpr int kFreePlay = IWorldJobsite::kFreePlay;
    static constexpr int kCareer = IWorldJobsite::kCareer;

    explicit GameWindow(const std::string& layoutFile = kLayout);
    ~GameWindow() override;

    // True prepares the display for a job; false closes it and leaves the jobsite.
    bool Show(bool show);
    bool Update(gui::UpdateContext& context) override;
    bool OnKey(const guiMsgKey& key) override;
    bool OnMouseMove(const gui::MouseData& data) override;

    // ---- What the world and the missions reach ----
    int GetCurrentVehicle() override;
    IHudTextBox* FindTextBox(const std::string& name) override { return m_Messages.FindTextBox(name); }
    void SetMissionDetail(const MissionDetail& detail) override { m_Timing.SetMissionDetail(detail); }
    void SetIntroPlaying(bool playing) override;
    void SetPaused(bool paused, bool refresh) override;
    void ShowMessage(bool show, const std::string& text) override { m_Messages.ShowMessage(show, text); }
    void ShowObjective(int index) override { m_Messages.ShowObjective(index); }
    void ShowTip(const std::string& text) override { m_Messages.ShowTip(text); }
    void ResetClock() override { m_Timing.ResetClock(); }
    float GetClock() override { return m_Timing.GetClock(); }
    void SetTimeRemaining(float seconds) override { m_Timing.SetTimeRemaining(seconds); }
    float GetTimeRemaining() override { return m_Timing.GetTimeRemaining(); }
    void ShowTimer(bool show) override { m_Timing.ShowTimer(show); }
    void EnableSwitchVehicle(bool enabled) override { m_Panels.EnableSwitchVehicle(enabled); }
    void SetAvailableVehicles(const std::map<int, std::string>& vehicles) override
    {
        m_Panels.SetAvailableVehicles(vehicles);
    }
    void EnableSwitchTool(bool enabled) override { m_Panels.EnableSwitchTool(enabled); }
    void SetAvailableTools(const std::map<std::string, std::string>& tools) override
    {
        m_Panels.SetAvailableTools(tools);
    }
    void DisableEscape(bool disabled, float delay) override { m_Timing.DisableEscape(disabled, delay); }
    void ArmEndCountdown(float seconds) override { m_Timing.ArmEndCountdown(seconds); }
    void SetupVehicleCamera() override { m_Camera.SetupVehicle(); }
    int RestoreCamera() override { return m_Camera.Restore(); }

    // ---- The display's own operations ----
    void ShowTipBox(bool show) { m_Messages.ShowTipBox(show); }
    bool IsTipBoxShown() const { return m_Messages.IsTipBoxShown(); }
    // 0 full display, 1 and 2 reduced; 3 the next mode for the game mode.
    void SetHudMode(int mode);
    int GetHudMode() const { return m_HudMode; }
    bool RadioIn() { return m_Messages.RadioIn(); }
    void SetReturnWindow(guiWindow* window) { m_ReturnWindow = window; }
    void SetVehicleIndex(int index) { m_Panels.SetVehicleIndex(index); }

    // ---- Cameras ----
    void LeaveCamera() { m_Camera.Leave(); }
    void StaticCamera() { m_Camera.Static(); }
    void WatchCamera() { m_Camera.Watch(); }
    void InteriorCamera() { m_Camera.Interior(); }
    void FreeCamera() { m_Camera.Free(); }
    void RestoreStaticCamera() { m_Camera.RestoreStatic(); }
    void RestoreWatchCamera() { m_Camera.RestoreWatch(); }
    bool OnOrbitButton() { return m_Camera.OnOrbitButton(); }
    bool OnStaticButton() { return m_Camera.OnStaticButton(); }
    bool OnWatchButton() { return m_Camera.OnWatchButton(); }
    bool OnInteriorButton() { return m_Camera.OnInteriorButton(); }
    bool OnFreeButton() { return m_Camera.OnFreeButton(); }

    // ---- Vehicle, tool and music radio panels ----
    void ShowVehicleLabel() { m_Panels.ShowVehicleLabel(); }
    void ShowToolLabel() { m_Panels.ShowToolLabel(); }
    bool OnVehicleDown() { return m_Panels.OnVehicleDown(); }
    bool OnVehicleUp() { return m_Panels.OnVehicleUp(); }
    bool OnToolDown() { return m_Panels.OnToolDown(); }
    bool OnToolUp() { return m_Panels.OnToolUp(); }
    void SwitchVehicle(int number) { m_Panels.SwitchVehicle(number); }
    void SwitchTool(const std::string& className) { m_Panels.SwitchTool(className); }
    bool OnRadioSwitch() { return m_Panels.OnRadioSwitch(); }
    bool OnMusicDown() { return m_Panels.OnMusicDown(); }
    bool OnMusicUp() { return m_Panels.OnMusicUp(); }
    // changed: a preset box was chosen.
    bool RefreshRadio(bool changed) { return m_Panels.RefreshRadio(changed); }

    bool IsPaused() const { return m_Paused; }
    bool IsIntroPlaying() const { return m_IntroPlaying; }
    // Where Show(true) puts the four panels on a W x H screen, in pixels: "switch vehicle group",
    // "camera group", "time remaining group", "time group".
    static std::array<guiCoord, 4> PanelPositions(float width, float height);

    // Each topic's state is read from its part: the cameras' keys and views, the vehicle and tool
    // labels and the radio, the clocks and their thresholds, the radio-in's voices.
    const GameWindowCamera& Camera() const { return m_Camera; }
    const GameWindowPanels& Panels() const { return m_Panels; }
    const GameWindowTiming& Timing() const { return m_Timing; }
    const GameWindowMessages& Messages() const { return m_Messages; }

    // "Game Window" when it is listed.
    static GameWindow* Find();

private:
    // Show(true): the panels, clocks and radio made ready for a new job.
    void PrepareForJob();
    // Show(false): back to the menus, the jobsite left.
    void Close();
    // The HUD arrow's point moved left of the camera panel where the panel reaches it, and the
    // tip box moved below the arrow's reach, at the screen's size.
    void KeepArrowClear();
    // The room kept between the arrow's reach and a panel, in pixels.
    static constexpr float kArrowMargin = 4.0f;

    // The parts keep references to the window: they are built after its layout and never move.
    GameWindowMessages m_Messages{*this};
    GameWindowTiming m_Timing{*this, m_Messages};
    GameWindowCamera m_Camera{*this};
    GameWindowPanels m_Panels{*this};
    guiGroup* m_PressEsc = nullptr;
    guiGroup* m_PausedLabel = nullptr;
    guiGroup* m_CameraGroup = nullptr;
    guiGroup* m_TipsGroup = nullptr;
    guiCoord m_TipsAt;                   // where the layout puts the tip box
    guiWindow* m_ReturnWindow = nullptr; // listed, owned by its host
    bool m_Paused = true;
    bool m_IntroPlaying = false;
    int m_HudMode = 0;
};

// The popup Esc opens during a job: "yes" closes it with 4 and "no" with 8, the message box's
// answers. Its question keeps the layout's text, but for a career job, where leaving fails it.
class QuitPopup : public guiWindow
{
public:
    static constexpr const char* kName = "Quit Popup";
    static constexpr const char* kLayout = "Hud\\quit_popup.qwb";
    static constexpr const char* kCareerQuestion = "Leave and fail this job?";
    static constexpr int kYes = 4;
    static constexpr int kNo = 8;

    explicit QuitPopup(const std::string& layoutFile = kLayout);
    ~QuitPopup() override;

    // Asks the career's question, or the layout's for the other game modes.
    void AskFor(bool career);

private:
    guiTextBox* m_Question = nullptr;
    std::string m_LayoutQuestion;
};

// The level manager's game mode, 0 without one.
int CurrentGameMode();

} // namespace game

#pragma once
// The in-game display drawn over the jobsite while a job runs: the elapsed-time clock with the
// career's colour warnings and "Times up!", the scripts' countdown, the message box, tips and
// objectives, three display modes, the intro and pause states, Esc with its quit popup, the
// radio-in that ends a job, and the function keys. One instance lives for the rest of the process
// once the first job built it; the level manager holds it as its game window.
//
// Every widget is looked up by name when the window is built; a layout without one of them loses
// only what that widget serves. The camera panel and keys (GameWindowCamera.cpp) and the vehicle,
// tool and music radio panels (GameWindowPanels.cpp) work on the same state. Single-threaded.

#include "game/missions/IGameWindow.h"
#include "gui/windows/guiWindow.h"
#include "render/math/qwVector3.h"

#include <array>
#include <map>
#include <memory>
#include <string>

class guiButton;
class guiCheckBox;
class guiGroup;
class guiOptionGroup;
class guiTextBox;
class qw3DObject;
class qwLevel;
class qwVehicle;

namespace game {

class GameWindow : public guiWindow, public IGameWindow
{
public:
    static constexpr const char* kName = "Game Window";
    static constexpr const char* kLayout = "Hud/gamewindow.qwb";
    static constexpr const char* kTimesUp = "Times up!";
    // Seconds the message box, a tip and the radio-in's exchange last.
    static constexpr float kMessageSeconds = 2.0f;
    static constexpr float kTipSeconds = 5.0f;
    static constexpr int kMaxTipLines = 8;
    static constexpr float kRadioInSeconds = 4.0f;
    // Game modes of the level manager.
    static constexpr int kTraining = 1;
    static constexpr int kFreePlay = 2;
    static constexpr int kCareer = 3;
    // Keys of the cameras as the last choice and the DefaultCam setting remember them; 'q' names none.
    static constexpr char kOrbitKey = 'r';
    static constexpr char kStaticKey = 's';
    static constexpr char kWatchKey = 't';
    static constexpr char kInteriorKey = 'u';
    static constexpr char kFreeKey = 'w';
    static constexpr int kOrbitPresets = 6;
    // The special vehicle's number among the free-play labels, and what it plays when it comes out.
    static constexpr int kSpecialVehicle = 8;
    static constexpr const char* kSpecialSound = "Sounds/Special/special_start.wav";

    // One orbit view: the camera's offset (x, y, distance) and rotation angles.
    struct OrbitPreset
    {
        qwVector3 offset;
        qwVector3 rotation;
    };

    explicit GameWindow(const std::string& layoutFile = kLayout);
    ~GameWindow() override;

    // True prepares the display for a job; false closes it and leaves the jobsite.
    bool Show(bool show);
    bool Update(gui::UpdateContext& context) override;
    bool OnKey(const guiMsgKey& key) override;
    bool OnMouseMove(const gui::MouseData& data) override;

    // ---- What the world and the missions reach ----
    int GetCurrentVehicle() override;
    IHudTextBox* FindTextBox(const std::string& name) override;
    void SetMissionDetail(const MissionDetail& detail) override;
    void SetIntroPlaying(bool playing) override;
    void SetPaused(bool paused, bool refresh) override;
    void ShowMessage(bool show, const std::string& text) override;
    void ShowObjective(int index) override;
    void ShowTip(const std::string& text) override;
    void ResetClock() override { m_Clock = 0.0f; }
    float GetClock() override { return m_Clock; }
    void SetTimeRemaining(float seconds) override { m_TimeRemaining = seconds; }
    float GetTimeRemaining() override { return m_TimeRemaining; }
    void ShowTimer(bool show) override;
    void EnableSwitchVehicle(bool enabled) override;
    void SetAvailableVehicles(const std::map<int, std::string>& vehicles) override;
    void EnableSwitchTool(bool enabled) override;
    void SetAvailableTools(const std::map<std::string, std::string>& tools) override;
    void DisableEscape(bool disabled, float delay) override;
    void ArmEndCountdown(float seconds) override;
    void SetupVehicleCamera() override;
    int RestoreCamera() override;

    // ---- The display's own operations ----
    void ShowTipBox(bool show);
    // Makes the tip box as tall as its wrapped text, at most kMaxTipLines lines.
    void FitTipBox();
    // 0 full display, 1 and 2 reduced; 3 the next mode for the game mode.
    void SetHudMode(int mode);
    int GetHudMode() const { return m_HudMode; }
    // The player's call and the supervisor's answer; the job ends once they are over.
    bool RadioIn();
    void SetReturnWindow(guiWindow* window) { m_ReturnWindow = window; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    int GetVehicleIndex() const { return m_VehicleIndex; }

    // ---- Cameras ----
    // The cab interior leaves the scene; the free camera's place and the orbit view are kept.
    void LeaveCamera();
    void StaticCamera();
    void WatchCamera();
    void InteriorCamera();
    void FreeCamera();
    void RestoreStaticCamera();
    void RestoreWatchCamera();
    bool OnOrbitButton();
    bool OnStaticButton();
    bool OnWatchButton();
    bool OnInteriorButton();
    bool OnFreeButton();
    const OrbitPreset& GetOrbitPreset(int index) const { return m_OrbitPresets.at(index); }
    int GetOrbitPresetIndex() const { return m_OrbitPresetIndex; }
    const qwVector3& GetFreeCameraPosition() const { return m_FreeCameraPosition; }
    const qwVector3& GetFreeCameraRotation() const { return m_FreeCameraRotation; }
    bool IsFreeCameraActive() const { return m_FreeCameraActive; }
    // The preset number of a vehicle class, or -1 for a class without one.
    static int OrbitPresetOf(const std::string& className);

    // ---- Vehicle, tool and music radio panels ----
    void ShowVehicleLabel();
    void ShowToolLabel();
    bool OnVehicleDown();
    bool OnVehicleUp();
    bool OnToolDown();
    bool OnToolUp();
    void SwitchVehicle(int number);
    void SwitchTool(const std::string& className);
    // Shift+Alt+C in free play.
    void SpecialVehicle();
    bool OnRadioSwitch();
    bool OnMusicDown();
    bool OnMusicUp();
    // changed: a preset box was chosen.
    bool RefreshRadio(bool changed);
    const std::map<int, std::string>& GetVehicleLabels() const { return m_VehicleLabels; }
    const std::map<std::string, std::string>& GetToolLabels() const { return m_ToolLabels; }
    int GetStationPreset() const { return m_StationPreset; }
    // The free-play labels: vehicle class names by kind number.
    static const std::map<int, std::string>& FreePlayVehicles();

    bool IsPaused() const { return m_Paused; }
    bool IsIntroPlaying() const { return m_IntroPlaying; }
    bool IsEscapeDisabled() const { return m_EscapeDisabled; }
    char GetLastCameraKey() const { return m_LastCameraKey; }
    // The career clock's thresholds in seconds: grey, red, times up.
    std::array<float, 3> GetClockThresholds() const { return {m_GreyTime, m_RedTime, m_TimesUpTime}; }
    const std::string& GetRadioInFile(bool supervisor, int index) const;

    // hh:mm:ss of whole seconds; the hours take as many digits as they need.
    static std::string ClockText(float seconds);
    // Where Show(true) puts the four panels on a W x H screen, in pixels: "switch vehicle group",
    // "camera group", "time remaining group", "time group".
    static std::array<guiCoord, 4> PanelPositions(float width, float height);
    // The one-second accumulator that paces the clock texts, shared by every display of the process.
    static float& RefreshAccumulator();

    // "Game Window" when it is listed.
    static GameWindow* Find();

private:
    class HudTextBox;

    void UpdateClockText();
    void UpdateTimerText();
    void OpenQuitPopup();
    void OpenHelp();
    bool IsShown(guiGlyph* glyph) const;
    void SetShown(guiGlyph* glyph, bool visible);
    void SetShownByName(const char* name, bool visible);
    int GameMode() const;
    void BindPanels();
    void SetFirstCameraPlaces();
    // The vehicle the player drives (the level's vehicle at GetCurrentVehicle), or null.
    qwVehicle* VehicleInUse();
    // What the camera follows of a vehicle: the render object of its "body_sim"; null without.
    static qw3DObject* FollowedObject(qwVehicle* vehicle);
    // Only the vehicle in use takes keys and joystick input.
    void HandControlsTo(qwVehicle* inUse);
    // The depth gauge on for the excavator, off for everything else.
    static void FollowDepthGauge(qwLevel& level, const std::string& className);

    // Widgets of the layout; any may be missing.
    guiGroup* m_SwitchVehicleGroup = nullptr;
    guiTextBox* m_VehicleText = nullptr;
    guiButton* m_VehicleUp = nullptr;
    guiButton* m_VehicleDown = nullptr;
    guiTextBox* m_ToolText = nullptr;
    guiButton* m_ToolDown = nullptr;
    guiButton* m_ToolUp = nullptr;
    guiGroup* m_MusicRadioGroup = nullptr;
    guiOptionGroup* m_MusicStations = nullptr;
    guiCheckBox* m_MusicOnOff = nullptr;
    guiTextBox* m_Frequency = nullptr;
    guiGroup* m_CameraGroup = nullptr;
    guiTextBox* m_CameraText = nullptr;
    guiGroup* m_GetStartedGroup = nullptr;
    guiTextBox* m_GetStartedText = nullptr;
    guiGroup* m_TimeGroup = nullptr;
    guiTextBox* m_Time = nullptr;
    guiGroup* m_TimeRemainingGroup = nullptr;
    guiTextBox* m_TimeRemainingText = nullptr;
    guiTextBox* m_Tips = nullptr;
    guiTextBox* m_Depth = nullptr;
    guiGroup* m_PressEsc = nullptr;
    guiGroup* m_PausedLabel = nullptr;
    std::unique_ptr<HudTextBox> m_DepthBox;

    guiWindow* m_ReturnWindow = nullptr; // listed, owned by its host
    float m_MessageTime = 0.0f;
    float m_Clock = 0.0f;
    float m_TimeRemaining = 0.0f;
    bool m_FailAtMessageEnd = false;
    float m_TimesUpTime = 0.0f;
    float m_RedTime = 0.0f;
    float m_GreyTime = 0.0f;
    bool m_GreyShown = false;
    bool m_RedShown = false;
    float m_EndCountdown = 0.0f;
    bool m_EndArmed = false;
    float m_TipTime = 0.0f;
    bool m_Paused = true;
    bool m_IntroPlaying = false;
    bool m_EscapeDisabled = false;
    bool m_EscapePending = false;
    float m_EscapeDelay = 0.0f;
    int m_VehicleIndex = 0;
    char m_LastCameraKey = 'q';
    bool m_FreeCameraActive = false;
    int m_HudMode = 0;
    int m_StationPreset = 1;
    std::map<int, std::string> m_VehicleLabels;
    std::map<std::string, std::string> m_ToolLabels;
    std::array<OrbitPreset, kOrbitPresets> m_OrbitPresets;
    int m_OrbitPresetIndex = 0;
    qwVector3 m_FreeCameraRotation{0.4f, 0.8f, 0.0f};
    qwVector3 m_FreeCameraPosition{0.0f, 50.0f, 0.0f};
    std::array<std::string, 3> m_PlayerRadioIn;
    std::array<std::string, 3> m_SupervisorRadioIn;
};

// The popup Esc opens during a job: "yes" closes it with 4 and "no" with 8, the message box's
// answers; its question keeps the layout's text.
class QuitPopup : public guiWindow
{
public:
    static constexpr const char* kName = "Quit Popup";
    static constexpr const char* kLayout = "Hud\\quit_popup.qwb";
    static constexpr int kYes = 4;
    static constexpr int kNo = 8;

    explicit QuitPopup(const std::string& layoutFile = kLayout);
    ~QuitPopup() override;

private:
    guiTextBox* m_Question = nullptr;
};

} // namespace game

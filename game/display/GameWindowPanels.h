#pragma once
// The in-game display's vehicle and tool panel and its music radio: the labels the scripts (or free
// play) offer, switching the vehicle in use or its tool, the special vehicle, and the radio's
// stations with their preset boxes. Held by the GameWindow, whose "switch vehicle group" and
// "music radio group" it serves; a switch hands the camera back through the window.

#include "gui/core/guiCoord.h"

#include <map>
#include <string>

class guiButton;
class guiCheckBox;
class guiGroup;
class guiOptionGroup;
class guiTextBox;
class qwLevel;
class qwVehicle;

namespace game {

class GameWindow;

class GameWindowPanels
{
public:
    // The special vehicle's number among the free-play labels, and what it plays when it comes out.
    static constexpr int kSpecialVehicle = 8;
    static constexpr const char* kSpecialSound = "Sounds/Special/special_start.wav";

    // Binds the panels of the window's layout and lets the radio take up its switch's state; the
    // window outlives its parts.
    explicit GameWindowPanels(GameWindow& window);
    GameWindowPanels(const GameWindowPanels&) = delete;
    GameWindowPanels& operator=(const GameWindowPanels&) = delete;

    void EnableSwitchVehicle(bool enabled);
    void ShowVehicleLabel();
    void SetAvailableVehicles(const std::map<int, std::string>& vehicles);
    void EnableSwitchTool(bool enabled);
    void ShowToolLabel();
    void SetAvailableTools(const std::map<std::string, std::string>& tools);
    bool OnVehicleDown();
    bool OnVehicleUp();
    bool OnToolDown();
    bool OnToolUp();
    void SwitchVehicle(int number);
    void SwitchTool(const std::string& className);
    void SpecialVehicle();

    bool OnRadioSwitch();
    bool OnMusicDown();
    bool OnMusicUp();
    // changed: a preset box was chosen.
    bool RefreshRadio(bool changed);
    // The radio's music stops with the pause and resumes after it, when the radio is on.
    void PauseMusic(bool paused);

    // The vehicle panel and the radio in the reduced display modes.
    void ShowPanels(bool show);
    void PlaceVehiclePanel(const guiCoord& at);

    int GetVehicleIndex() const { return m_VehicleIndex; }
    void SetVehicleIndex(int index) { m_VehicleIndex = index; }
    // The index of the vehicle in use in the level's list: free play's jobsite holds its one
    // machine at 0, a job's the one at the vehicle index.
    int CurrentVehicle() const;
    // The vehicle the player drives (the level's vehicle at CurrentVehicle), or null.
    qwVehicle* VehicleInUse() const;
    const std::map<int, std::string>& GetVehicleLabels() const { return m_VehicleLabels; }
    const std::map<std::string, std::string>& GetToolLabels() const { return m_ToolLabels; }
    int GetStationPreset() const { return m_StationPreset; }

    // The free-play labels: vehicle class names by kind number.
    static const std::map<int, std::string>& FreePlayVehicles();
    // Only the vehicle in use takes keys and joystick input.
    static void HandControlsTo(qwVehicle* inUse);

private:
    // The depth gauge on for the excavator, off for everything else.
    static void FollowDepthGauge(qwLevel& level, const std::string& className);
    // The free-play switch: the jobsite's one vehicle is replaced by a machine of the new kind.
    void ReplaceFreePlayVehicle(qwLevel& level, int number);
    // One step through the vehicle labels, down forward and up back, both wrapping: down wraps to
    // the first entry on the sedan or the cow, up steps past them. The label changes only when
    // the machine does.
    void StepVehicle(bool down);
    bool IsMusicOn() const;

    GameWindow& m_Window;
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
    int m_VehicleIndex = 0;
    int m_StationPreset = 1;
    bool m_ToolSwitchEnabled = false; // the job lets the player swap tools
    std::map<int, std::string> m_VehicleLabels;
    std::map<std::string, std::string> m_ToolLabels;
};

} // namespace game

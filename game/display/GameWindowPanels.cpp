/*
 * Runs the vehicle and tool switch panel and the music radio over widgets looked up by name in the
 * GameWindow's layout. Vehicle labels map a number to a class name, tool labels a class name to
 * shown text; the arrow handlers step from the shown entry and switch to the key they land on. A
 * job's switch hands controls, brakes and cab interiors between vehicles in the level; free play
 * and tool swaps remove a vehicle and add one of the new class. Labels must be set before the
 * arrows do anything, and each completed switch restores the window's camera.
 */
#include "game/display/GameWindowPanels.h"

#include "game/base/AppHooks.h"
#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"

#include "game/base/GameEnvironment.h"
#include "game/missions/MissionManager.h"
#include "gui/widgets/guiButton.h"
#include "gui/widgets/guiCheckBox.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiOptionGroup.h"
#include "gui/widgets/guiTextBox.h"
#include "physics/PhysicsBody.h"
#include "platform/physics/RigidBody.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/scene/qwCamera.h"
#include "services/sound/StationManager.h"
#include "vehicles/base/qwVehicle.h"
#include "vehicles/base/qwVehicleFactory.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

#include <iterator>

namespace game {
namespace {

// The preset boxes are named "station 1" through "station 5", so every loop over them runs 1 to
// kStationBoxes inclusive.
constexpr int kStationBoxes = 5;

// Skips a null pointer, so a button that was never bound is left alone.
void Enable(guiButton* button, bool enable)
{
    if (button)
        button->Enable(enable);
}

// True only when the graphics manager and its camera both exist and the camera is in Cab mode; the
// switches use it to decide whether a cab interior belongs in the scene.
bool InCabView()
{
    const qwGraphicsManager* graphics = qwGraphicsManager::GetInstance();
    const qwCamera* camera = graphics ? graphics->GetCamera() : nullptr;
    return camera && camera->GetMode() == qwCamera::Cab;
}

void ReportSwitchedVehicles(int index)
{
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SwitchedVehicles(index);
}

std::string StationBoxName(int preset)
{
    return "station " + std::to_string(preset);
}

} // namespace

// Built once on first use. StepVehicle never lands on Sedan (7) or Cow (8); key 8 is
// kSpecialVehicle, reached through SpecialVehicle.
const std::map<int, std::string>& GameWindowPanels::FreePlayVehicles()
{
    static const std::map<int, std::string> vehicles = {
        {0, "DumpTruck"},
        {1, "Excavator"},
        {2, "Bulldozer"},
        {3, "FrontEndLoaderScoop"},
        {4, "FrontEndLoaderFork"},
        {5, "CraneHook"},
        {6, "CraneWreckingBall"},
        {7, "Sedan"},
        {8, "Cow"},
    };
    return vehicles;
}

GameWindowPanels::GameWindowPanels(GameWindow& window) : m_Window(window)
{
    window.GetChild("switch vehicle group", m_SwitchVehicleGroup);
    window.GetChild("vehicle text", m_VehicleText);
    window.GetChild("vehicle up", m_VehicleUp);
    window.GetChild("vehicle down", m_VehicleDown);
    window.GetChild("tool text", m_ToolText);
    window.GetChild("tool down", m_ToolDown);
    window.GetChild("tool up", m_ToolUp);
    window.GetChild("music radio group", m_MusicRadioGroup);
    window.GetChild("music stations", m_MusicStations);
    window.GetChild("music on/off", m_MusicOnOff);
    window.GetChild("frequency", m_Frequency);
    // A name with no button gets no handler; the click's int argument and the handler's bool
    // result are both dropped.
    auto bind = [this, &window](const char* name, bool (GameWindowPanels::*handler)()) {
        guiButton* button = nullptr;
        if (window.GetChild(name, button))
            button->SetClickHandler([this, handler](int) { (this->*handler)(); });
    };
    bind("vehicle down", &GameWindowPanels::OnVehicleDown);
    bind("vehicle up", &GameWindowPanels::OnVehicleUp);
    bind("tool down", &GameWindowPanels::OnToolDown);
    bind("tool up", &GameWindowPanels::OnToolUp);
    bind("music down", &GameWindowPanels::OnMusicDown);
    bind("music up", &GameWindowPanels::OnMusicUp);
    // Choosing a preset box raises a value change, which runs RefreshRadio with changed set.
    if (m_MusicStations)
        m_MusicStations->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED,
                                         [this](const guiWidgetEvent&) { return RefreshRadio(true); });
    if (m_MusicOnOff)
        m_MusicOnOff->AddEventHandler(guiWidgetEvent::EVENT_VALUE_CHANGED,
                                      [this](const guiWidgetEvent&) { return OnRadioSwitch(); });
    // The music panel takes up the layout's state of the switch.
    OnRadioSwitch();
}

void GameWindowPanels::ShowPanels(bool show)
{
    SetShown(m_SwitchVehicleGroup, show);
    SetShown(m_MusicRadioGroup, show);
}

void GameWindowPanels::PlaceVehiclePanel(const guiCoord& at)
{
    if (m_SwitchVehicleGroup)
        m_SwitchVehicleGroup->SetPosition(at);
}

// ---- Labels ----

int GameWindowPanels::CurrentVehicle() const
{
    // In free play m_VehicleIndex holds the kind number from FreePlayVehicles
    // (ReplaceFreePlayVehicle sets it), not a level index, hence the fixed 0.
    return CurrentGameMode() == GameWindow::kFreePlay ? 0 : m_VehicleIndex;
}

qwVehicle* GameWindowPanels::VehicleInUse() const
{
    const qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? levels->GetVehicleInUse(&m_Window) : nullptr;
}

void GameWindowPanels::EnableSwitchVehicle(bool enabled)
{
    // Free play refills its labels each time switching is enabled, replacing any set before; a
    // job's labels come only from SetAvailableVehicles.
    if (enabled && CurrentGameMode() == GameWindow::kFreePlay)
        m_VehicleLabels = FreePlayVehicles();
    SetText(m_VehicleText, "");
    Enable(m_VehicleUp, enabled);
    Enable(m_VehicleDown, enabled);
    if (enabled)
        ShowVehicleLabel();
}

void GameWindowPanels::ShowVehicleLabel()
{
    // Looked up, not inserted: an empty label would become a switch target.
    const auto found = m_VehicleLabels.find(m_VehicleIndex);
    SetText(m_VehicleText, found != m_VehicleLabels.end() ? MachineName(found->second) : std::string());
}

void GameWindowPanels::SetAvailableVehicles(const std::map<int, std::string>& vehicles)
{
    m_VehicleLabels = vehicles;
    ShowVehicleLabel();
}

void GameWindowPanels::EnableSwitchTool(bool enabled)
{
    // Kept so ShowToolLabel can enable the arrows only when switching is allowed and the current
    // vehicle has tools.
    m_ToolSwitchEnabled = enabled;
    SetText(m_ToolText, "");
    Enable(m_ToolUp, enabled);
    Enable(m_ToolDown, enabled);
    if (enabled)
        ShowToolLabel();
}

void GameWindowPanels::ShowToolLabel()
{
    // The index as it stands, in free play too.
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    const qwVehicle* vehicle = levels ? levels->GetVehicle(m_VehicleIndex) : nullptr;
    // With no vehicle at the index, the text and arrows keep whatever EnableSwitchTool or an
    // earlier call left.
    if (!vehicle)
        return;
    // A machine without tools shows none, and its arrows would swap another machine's.
    const auto found = m_ToolLabels.find(vehicle->GetName());
    const bool hasTools = found != m_ToolLabels.end();
    SetText(m_ToolText, hasTools ? found->second : std::string());
    Enable(m_ToolUp, m_ToolSwitchEnabled && hasTools);
    Enable(m_ToolDown, m_ToolSwitchEnabled && hasTools);
}

void GameWindowPanels::SetAvailableTools(const std::map<std::string, std::string>& tools)
{
    m_ToolLabels = tools;
    ShowToolLabel();
}

// ---- Vehicles ----

bool GameWindowPanels::OnVehicleDown()
{
    StepVehicle(true);
    return true;
}

bool GameWindowPanels::OnVehicleUp()
{
    StepVehicle(false);
    return true;
}

// With the free-play labels: down from 6 reaches 7 (Sedan) and wraps to 0; up from 0 wraps to 8
// (Cow), then 7 (Sedan), landing on 6. Down from 8 hits the end and wraps to 0. An index that is
// not a label key moves nothing.
void GameWindowPanels::StepVehicle(bool down)
{
    // The shown text, not the index, decides whether anything changed: if the landed entry's name
    // equals it, no switch is tried.
    const std::string old = TextOf(m_VehicleText);
    auto at = m_VehicleLabels.find(m_VehicleIndex);
    if (at != m_VehicleLabels.end()) {
        if (down) {
            if (++at == m_VehicleLabels.end())
                at = m_VehicleLabels.begin();
            if (at->second == "Sedan" || at->second == "Cow")
                at = m_VehicleLabels.begin();
        } else {
            // Every backward step wraps from the first entry to the last, so none leaves the labels.
            auto back = [this](std::map<int, std::string>::iterator it) {
                return it == m_VehicleLabels.begin() ? std::prev(m_VehicleLabels.end()) : std::prev(it);
            };
            at = back(at);
            if (at->second == "Cow")
                at = back(at);
            if (at->second == "Sedan")
                at = back(at);
        }
        const int number = at->first;
        const std::string name = MachineName(at->second);
        if (name != old) {
            SetText(m_VehicleText, name);
            SwitchVehicle(number);
            // A refused switch leaves the label of the vehicle still in use.
            if (m_VehicleIndex != number)
                ShowVehicleLabel();
        }
    }
    // Reported on every click, even when the index did not change.
    ReportSwitchedVehicles(m_VehicleIndex);
}

void GameWindowPanels::HandControlsTo(qwVehicle* inUse)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr;
    if (!level)
        return;
    // With a null inUse every vehicle ends with its controls disabled.
    for (qwVehicle* vehicle : level->Vehicles().List())
        if (vehicle != inUse)
            vehicle->SetControlsEnabled(false);
    if (inUse)
        inUse->SetControlsEnabled(true);
}

void GameWindowPanels::FollowDepthGauge(qwLevel& level, const std::string& className)
{
    // The match is on the exact class name.
    if (className == "Excavator")
        level.AddDepthGuage();
    else
        level.RemoveDepthGuage();
}

void GameWindowPanels::SwitchVehicle(int number)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr;
    // Returning with m_VehicleIndex unchanged is how StepVehicle tells that the switch was
    // refused.
    if (number == m_VehicleIndex || !level)
        return;
    if (CurrentGameMode() == GameWindow::kFreePlay) {
        ReplaceFreePlayVehicle(*level, number);
        return;
    }
    qwVehicle* old = level->GetVehicle(m_VehicleIndex);
    qwVehicle* vehicle = level->GetVehicle(number);
    // The index moves even when either vehicle is missing; HandControlsTo below then enables only
    // the new one, or disables all if it is null.
    m_VehicleIndex = number;
    if (old && vehicle) {
        old->SetControlsEnabled(false);
        // The machine left behind is braked and the new one released, so only the driven machine
        // can roll.
        old->SetParkingBrake(true, 0);
        vehicle->SetControlsEnabled(true);
        vehicle->SetParkingBrake(false, 0);
        const std::string& className = vehicle->GetName();
        // The tool label follows the machine in use, emptied for a machine without tools.
        ShowToolLabel();
        FollowDepthGauge(*level, className);
        // The new cab is added before the old one is removed, so the scene always holds one when
        // in cab view.
        if (InCabView()) {
            level->AddToScene(vehicle->GetInterior());
            level->RemoveFromScene(old->GetInterior());
        }
    }
    HandControlsTo(vehicle);
    m_Window.RestoreCamera();
}

// number is a free-play kind number; one with no label gives an empty class name, which still goes
// to the factory check.
void GameWindowPanels::ReplaceFreePlayVehicle(qwLevel& level, int number)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    const auto label = m_VehicleLabels.find(number);
    const std::string className = label != m_VehicleLabels.end() ? label->second : std::string();
    // A class the factory does not know leaves the jobsite's vehicle where it is.
    if (!levels || !qwVehicleFactory::GetInstance().IsRegistered(className))
        return;
    // The old cab must not stay behind in the scene once its machine is gone.
    qwVehicle* old = level.GetVehicle(0);
    if (old)
        level.RemoveFromScene(old->GetInterior());
    level.RemoveVehicle(old);
    float x = 0.0f, z = 0.0f;
    levels->GetStartPoint(x, z);
    qwVehicle* vehicle = levels->AddVehicle(className, x, z, levels->GetStartRotation(), -1);
    // The kind number is stored even if AddVehicle returned null.
    m_VehicleIndex = number;
    FollowDepthGauge(level, className);
    if (vehicle && InCabView())
        level.AddToScene(vehicle->GetInterior());
    HandControlsTo(vehicle);
    m_Window.RestoreCamera();
}

// In free play this replaces the machine with kind 8; in a job 8 is used as a level index. The
// sound and the "Cow" label follow whether or not the switch happened, and the label bypasses
// MachineName.
void GameWindowPanels::SpecialVehicle()
{
    SwitchVehicle(kSpecialVehicle);
    Environment::Get().Sound().PlayOnce(kSpecialSound);
    SetText(m_VehicleText, "Cow");
}

// ---- Tools ----

bool GameWindowPanels::OnToolDown()
{
    // Finds the first entry whose text matches the shown label and moves to the next, wrapping;
    // the key is a class name, passed to SwitchTool. A two-entry map steps from either to the
    // other; a one-entry map lands on itself and switches nothing; unmatched text does nothing.
    const std::string old = TextOf(m_ToolText);
    for (auto at = m_ToolLabels.begin(); at != m_ToolLabels.end(); ++at) {
        if (at->second != old)
            continue;
        if (++at == m_ToolLabels.end())
            at = m_ToolLabels.begin();
        if (at->second != old) {
            SetText(m_ToolText, at->second);
            SwitchTool(at->first);
        }
        break;
    }
    return true;
}

// The same search as OnToolDown, stepping back and wrapping from the first entry to the last.
bool GameWindowPanels::OnToolUp()
{
    const std::string old = TextOf(m_ToolText);
    for (auto at = m_ToolLabels.begin(); at != m_ToolLabels.end(); ++at) {
        if (at->second != old)
            continue;
        at = at == m_ToolLabels.begin() ? std::prev(m_ToolLabels.end()) : std::prev(at);
        if (at->second != old) {
            SetText(m_ToolText, at->second);
            SwitchTool(at->first);
        }
        break;
    }
    return true;
}

// Replaces the vehicle at the index with one of className at the same x and z and the rotation of
// its "body_sim" body, keeping the index. Both lookups happen before anything is removed, so a
// miss leaves the vehicle as it was.
void GameWindowPanels::SwitchTool(const std::string& className)
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    qwLevel* level = levels ? levels->GetCurrentLevel() : nullptr;
    // Without a vehicle at the index there is no pose to hand over: nothing happens.
    qwVehicle* vehicle = level ? level->GetVehicle(m_VehicleIndex) : nullptr;
    if (!vehicle)
        return;
    const qwVector3 position = vehicle->GetPosition();
    const PhysicsBody* body = vehicle->FindBody("body_sim");
    if (!body)
        return;
    const qwQuaternion rotation = body->GetTransform().rotation;
    level->RemoveFromScene(vehicle->GetInterior());
    level->RemoveVehicle(vehicle);
    HandControlsTo(levels->AddVehicle(className, position.x, position.z, rotation, m_VehicleIndex));
    if (MissionManager* missions = MissionManager::GetInstance())
        missions->SwitchedTools(m_VehicleIndex);
    m_Window.RestoreCamera();
}

// ---- The music radio ----

bool GameWindowPanels::IsMusicOn() const
{
    // A missing on/off box reads as off, which makes RefreshRadio and PauseMusic do nothing.
    return m_MusicOnOff && m_MusicOnOff->IsChecked();
}

void GameWindowPanels::PauseMusic(bool paused)
{
    if (!IsMusicOn())
        return;
    if (paused)
        Environment::Get().Sound().StopMusic();
    else
        Environment::Get().Sound().ResumeMusic();
}

bool GameWindowPanels::OnRadioSwitch()
{
    // Null when there is no option group, or when the named child does not yield a check box.
    auto box = [this](int preset) -> guiCheckBox* {
        return m_MusicStations ? static_cast<guiCheckBox*>(gui::DynamicCast(
                                     m_MusicStations->FindByName(StationBoxName(preset)), guiCheckBox::TypeRecord()))
                               : nullptr;
    };
    if (IsMusicOn()) {
        // The station plays before the boxes are enabled again, so the remembered preset shows.
        RefreshRadio(false);
        for (int i = 1; i <= kStationBoxes; ++i)
            if (guiCheckBox* station = box(i)) {
                station->Enable(true);
                if (i == m_StationPreset)
                    station->SetChecked(true, true);
            }
        return true;
    }
    // Off: stops the music, clears the frequency and remembers the checked box, the
    // highest-numbered if several, or 0 if none. Box 3 checked here comes back checked when the
    // radio is switched on.
    Environment::Get().Sound().StopMusic();
    SetText(m_Frequency, "");
    m_StationPreset = 0;
    for (int i = 1; i <= kStationBoxes; ++i)
        if (guiCheckBox* station = box(i)) {
            if (station->IsChecked())
                m_StationPreset = i;
            station->Enable(false);
        }
    return true;
}

// Down steps the station manager to its next station, up to its previous; either way RefreshRadio
// plays it and selects its preset box.
bool GameWindowPanels::OnMusicDown()
{
    if (StationManager* stations = StationManager::GetInstance())
        stations->NextStation();
    RefreshRadio(false);
    return true;
}

bool GameWindowPanels::OnMusicUp()
{
    if (StationManager* stations = StationManager::GetInstance())
        stations->PreviousStation();
    RefreshRadio(false);
    return true;
}

// Changed: "station 2" selected maps back to preset 2, which is selected and played; a selection
// matching no box plays nothing new. Otherwise the current station plays and its preset's box is
// selected, or the selection cleared when GetPreset gives 0 or less. The frequency is refreshed
// either way.
bool GameWindowPanels::RefreshRadio(bool changed)
{
    if (!IsMusicOn())
        return true;
    StationManager* stations = StationManager::GetInstance();
    // Without stations the radio stays silent rather than playing an empty folder.
    auto playCurrent = [stations] {
        if (stations && !stations->GetCurrentDirectory().empty())
            Environment::Get().Sound().PlayMusic(stations->GetCurrentDirectory());
    };
    if (changed) {
        const std::string chosen = m_MusicStations ? m_MusicStations->GetSelection() : std::string();
        for (int preset = 1; preset <= kStationBoxes; ++preset)
            if (chosen == StationBoxName(preset)) {
                if (stations)
                    stations->SelectPreset(preset);
                playCurrent();
                break;
            }
    } else {
        playCurrent();
        const int preset = stations ? stations->GetPreset(stations->GetCurrentDirectory()) : 0;
        if (m_MusicStations)
            m_MusicStations->SetSelection(preset > 0 ? StationBoxName(preset) : std::string(), false);
    }
    SetText(m_Frequency, stations ? stations->GetCurrentFrequency() : std::string());
    return true;
}

} // namespace game

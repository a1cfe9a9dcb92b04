#pragma once
// The page that chooses the vehicle and starts a job outside the career: in free play the chosen
// jobsite built by its level script with the chosen vehicle on its start point and no mission, in
// training the chosen vehicle's training mission. The same page serves both; showing it switches
// its form by the level manager's game mode. One instance, built at start-up and owned by the GUI
// manager; it keeps its choice and jobsite between visits.

#include "game/missions/MissionDetail.h"
#include "gui/windows/guiWindow.h"
#include "world/level/qwLevelMgr.h"

#include <optional>
#include <string>

class guiOptionGroup;

namespace game {

class GameWindow;

class SelectVehicleWindow : public guiWindow
{
public:
    static constexpr const char* kName = "Select Vehicle Window";
    static constexpr const char* kLayout = "common\\select_vehicle.qwb";
    static constexpr const char* kNoTraining = "No training mission is available for this vehicle.";
    static constexpr const char* kNotStarted = "The job could not be started.";
    // The mission whose pass by any player offers the sedan in free play.
    static constexpr int kSedanMission = 10;

    explicit SelectVehicleWindow(const std::string& layoutFile = kLayout);
    ~SelectVehicleWindow() override;

    void SetJobsite(const qwLevelMgr::LevelDetail& jobsite) { m_Jobsite = jobsite; }
    // Training hides the way back, the sub-options and the sedan (a chosen sedan becomes the dump
    // truck); free play shows them, the sedan only once some player passed its mission.
    void OnShow() override;
    // The class and training index of the groups' choice.
    bool VehicleSelected();
    // Starts the job behind the loading tire. False when it did not start: free play without a
    // jobsite from the scripts does nothing at all; a training mission missing for the vehicle, or
    // a script that fails or builds no jobsite, says so and brings the menu back with this page.
    bool Begin();
    void BackToJobsites();

    const std::string& GetVehicleClass() const { return m_VehicleClass; }
    int GetTrainingIndex() const { return m_TrainingIndex; }
    const std::optional<qwLevelMgr::LevelDetail>& GetJobsite() const { return m_Jobsite; }
    const MissionDetail& GetTrainingMission() const { return m_TrainingMission; }

    // Where the vehicle class stands in the display's free-play vehicle list; -1 for a class the
    // pages never choose.
    static int FreePlayVehicleIndex(const std::string& vehicleClass);

private:
    // Empty when the job runs, else what to tell the player.
    std::string StartFreePlay(GameWindow& display);
    std::string StartTraining(GameWindow& display);
    bool FailStart(const std::string& message);

    std::string m_VehicleClass = "DumpTruck";
    int m_TrainingIndex = 0;
    std::optional<qwLevelMgr::LevelDetail> m_Jobsite; // empty until the jobsite page sets one
    MissionDetail m_TrainingMission;
    guiOptionGroup* m_Vehicles = nullptr;
    guiOptionGroup* m_LoaderOptions = nullptr;
    guiOptionGroup* m_CraneOptions = nullptr;
};

} // namespace game

#pragma once
// The mission manager: the missions the scripts offer, the running mission (shared with the
// script object that made it), a copy of its contract, the mistake counter with the supervisor's
// voice-overs, the reputation and contract bonuses the contract page sets, and the pause.
//
// Order of a job: CreateMission (the script builds the jobsite and hands over its mission with
// setMission), the display is shown, StartIntro, the script's introComplete (IntroComplete), ticks
// every frame through Update, then MissionComplete scores the job (ComputeScore), records it for
// the current player and hands it to the result page. Leaving the jobsite clears the mission.
//
// Built as a static manager after the user manager; while it lives it answers the world's mission
// hooks (ClearMission, ScrewUp). It holds the supervisor's voice with the job's mistake count
// (SupervisorVoice) and the pages a job reaches: the display, the result page and the help window
// (MissionPages). A mission replaced or cleared from inside one of its own script calls stays alive
// until that call returns. Single-threaded.

#include "game/missions/MissionDetail.h"
#include "game/missions/MissionPages.h"
#include "game/missions/Scoring.h"
#include "game/missions/SupervisorVoice.h"
#include "game/players/User.h"
#include "services/base/qwSingleton.h"
#include "world/base/IWorldJobsite.h"
#include "world/base/IWorldMission.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PhysicalObject;

namespace game {

class Mission;

class MissionManager : public qwSingleton<MissionManager>, public IWorldMission
{
public:
    using MissionDetail = game::MissionDetail;
    static constexpr const char* kCommentsHeader = "<text color .925 .6666 .1333 1>Comments:\n</text>";
    static constexpr const char* kGetToWork = "Get to work!";
    // Said when a script call of the running mission had to be stopped.
    static constexpr const char* kNotContinued = "The job could not be continued.";
    // Game modes of the level manager.
    static constexpr int kTrainingMode = IWorldJobsite::kTraining;
    static constexpr int kCareerMode = IWorldJobsite::kCareer;

    MissionManager();
    ~MissionManager() override;
    MissionManager(const MissionManager&) = delete;
    MissionManager& operator=(const MissionManager&) = delete;

    // ---- The missions on offer ----
    // Runs the scripts' "Missions.enumAvailable()" into an emptied list.
    std::vector<MissionDetail>& EnumAvailable();
    void AddMissionDetail(const MissionDetail& detail);
    // Whether a listed mission has that place in the career (missionNumber).
    bool IsAvailable(int missionNumber);
    const std::vector<MissionDetail>& GetAvailable() const { return m_Available; }

    // ---- The running mission ----
    // The mission becomes the running one; the one before is let go (its zones unwatched).
    void SetMission(std::shared_ptr<Mission> mission);
    Mission* GetMission() const { return m_Running.get(); }
    // Runs "Missions.createMission(id)" and takes the contract. True when the call returned without
    // raising, a level is current, it could be built (its ground and machines) and the script set a
    // mission; otherwise what the script left is cleared.
    bool CreateMission(const MissionDetail& detail);
    // Why the last CreateMission failed when a file of its jobsite could not be built ("The jobsite
    // could not be built: <file>: <cause>."); empty otherwise.
    const std::string& GetStartFailure() const { return m_StartFailure; }
    // What a box says when the job could not start: the jobsite's fault when it had one, else the
    // message with the script's error under it.
    std::string DescribeStartFailure(const std::string& message) const;
    const MissionDetail& GetCurrentDetail() const { return m_Detail; }
    void StartIntro();
    // The display leaves its intro and takes the vehicle camera; in the career it says "Get to
    // work!", which starts its clocks; elsewhere its clocks start at once.
    void IntroComplete();
    // A DoIntro that raised: the intro is ended at the next update, from black.
    void OnIntroFailed() { m_IntroFailed = true; }
    // Ends the intro now, whatever its script does, and brings the picture back from black: the
    // player pressed Esc and the script's DoIntro(0) left the intro playing.
    void EndIntroNow();
    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    void Update(float seconds);
    void SwitchedVehicles(int index);
    void SwitchedTools(int index);
    void ObjectiveComplete(int index, bool done);
    bool IsObjectiveComplete(int index) const;
    // Counts a mistake of the job; the supervisor comments on some.
    void ScrewUp() override;
    // Ends the job once per mission: scores it, records a pass for the current player and shows
    // the result page. In training nothing is scored; the display's end countdown is armed with 0 s.
    // A job that ends before it is done says how on its result page.
    void MissionComplete(bool success, JobEnd end = JobEnd::Finished);
    bool HasEnded() const { return m_Ended; }
    // Runs "Missions.clearMission()" and lets the mission go, when one runs.
    void ClearMission() override;
    // Lets the mission go without asking the scripts (the interpreter is going).
    void ReleaseMission();

    void SetReputationBonus(int bonus) { m_ReputationBonus = bonus; }
    int GetReputationBonus() const { return m_ReputationBonus; }
    void SetContractBonus(int bonus) { m_ContractBonus = bonus; }
    int GetContractBonus() const { return m_ContractBonus; }

    // Fills the record (id, scores, bonus, money, passed) and appends the comments; the damages
    // charged. Nothing without the display or a running mission.
    float ComputeScore(std::string& comments, User::MissionScore& record, JobEnd end = JobEnd::Finished);

    // A zone watch's event for the mission with that serial (nothing once it stopped running).
    void DispatchZoneEvent(std::uint64_t serial, PhysicalObject* object, int zoneId, int direction);

    // ---- The parts ----
    MissionPages& Pages() { return m_Pages; }
    const SupervisorVoice& Supervisor() const { return m_Supervisor; }

private:
    // The running mission's script was stopped: the job fails, and the player is told why.
    void EndStoppedJob(Mission& mission);
    void Release(std::shared_ptr<Mission> mission);

    std::vector<MissionDetail> m_Available;
    std::string m_StartFailure;
    // When the last CreateMission failed because a script raised: the error in two lines (its
    // first line, then its file and line); empty otherwise.
    std::string m_StartScriptError;
    // The script errors reported before the running job started: a stopped job names its own.
    std::uint64_t m_ErrorsAtStart = 0;
    std::shared_ptr<Mission> m_Running;
    MissionDetail m_Detail;
    SupervisorVoice m_Supervisor;
    int m_ReputationBonus = 0;
    int m_ContractBonus = 0;
    bool m_Paused = false;
    bool m_Ended = false;
    bool m_IntroFailed = false;
    int m_MissionsSet = 0; // counts SetMission calls, so CreateMission sees whether the script set one
    MissionPages m_Pages;
};

} // namespace game

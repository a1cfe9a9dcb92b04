#include "game/missions/MissionManager.h"

#include "game/base/IGameWindow.h"
#include "game/missions/IntroCameras.h"
#include "game/missions/Mission.h"
#include "game/missions/Scoring.h"
#include "game/players/UserManager.h"
#include "game/scripting/qwScriptingEngine.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "physics/Physics.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace game {

namespace {

// How long the screen takes to come back from black after an intro that failed.
constexpr float kRecoveryFade = 1.0f;

qwScriptingEngine* Scripts()
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    return engine && engine->IsRunning() ? engine : nullptr;
}

} // namespace

MissionManager::MissionManager()
{
    WorldEnvironment::Get().SetMission(this);
}

MissionManager::~MissionManager()
{
    if (&WorldEnvironment::Get().Mission() == this)
        WorldEnvironment::Get().SetMission(nullptr);
    Release(std::move(m_Running));
}

// ---- The missions on offer ----

std::vector<MissionDetail>& MissionManager::EnumAvailable()
{
    m_Available.clear();
    if (qwScriptingEngine* engine = Scripts())
        engine->RunString("Missions.enumAvailable()\n");
    return m_Available;
}

void MissionManager::AddMissionDetail(const MissionDetail& detail)
{
    m_Available.push_back(detail);
}

bool MissionManager::IsAvailable(int missionNumber)
{
    for (const MissionDetail& detail : EnumAvailable())
        if (detail.missionNumber == missionNumber)
            return true;
    return false;
}

// ---- The running mission ----

void MissionManager::SetMission(std::shared_ptr<Mission> mission)
{
    std::shared_ptr<Mission> previous = std::move(m_Running);
    m_Running = std::move(mission);
    if (m_Running)
        m_Running->SetReleased(false); // a mission may be set again after it was let go
    m_Ended = false;
    ++m_MissionsSet;
    if (previous != m_Running)
        Release(std::move(previous));
}

void MissionManager::Release(std::shared_ptr<Mission> mission)
{
    if (!mission)
        return;
    mission->SetReleased();
    mission->ClearZones();
    mission->ReportRepeatedScriptErrors();
    // The last reference may be the script object's: it goes here, or when the script call that
    // let it go returns.
    mission.reset();
}

bool MissionManager::CreateMission(const MissionDetail& detail)
{
    const int before = m_MissionsSet;
    m_StartFailure.clear();
    m_StartScriptError.clear();
    // A build that raised, even after it set its level and mission, left a job half made: its
    // objectives, zones or machines may be missing, and nobody could win it.
    bool built = false;
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance())
        levels->StartJobAfresh();
    if (qwScriptingEngine* engine = Scripts()) {
        const std::uint64_t errors = engine->GetReportedErrorCount();
        built = static_cast<bool>(engine->CallFunction("Missions", "createMission", "(i)", detail.id));
        if (engine->GetReportedErrorCount() != errors)
            m_StartScriptError = engine->GetLastErrorSummary();
    }
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    const bool levelMade = levels && levels->GetCurrentLevel();
    if (levelMade)
        m_StartFailure = levels->GetCurrentLevel()->GetBuildFaultMessage();
    if (!built || !levelMade || !m_Running || m_MissionsSet == before || !m_StartFailure.empty()) {
        ClearMission();
        if (levelMade)
            levels->Reset();
        return false;
    }
    levels->FinishLoading();
    if (qwScriptingEngine* engine = Scripts())
        m_ErrorsAtStart = engine->GetReportedErrorCount();
    m_Detail = detail;
    if (IGameWindow* hud = MissionPages::Display())
        hud->SetMissionDetail(m_Detail);
    m_Supervisor.ResetMistakes();
    return true;
}

std::string MissionManager::DescribeStartFailure(const std::string& message) const
{
    if (!m_StartFailure.empty())
        return m_StartFailure;
    return m_StartScriptError.empty() ? message : message + "\n\n" + m_StartScriptError;
}

void MissionManager::StartIntro()
{
    if (std::shared_ptr<Mission> mission = m_Running)
        mission->DoIntro(1);
    if (IGameWindow* hud = MissionPages::Display()) {
        hud->SetIntroPlaying(true);
        hud->SetPaused(true, false);
    }
}

void MissionManager::IntroComplete()
{
    IGameWindow* hud = MissionPages::Display();
    if (!hud)
        return;
    hud->SetIntroPlaying(false);
    hud->SetupVehicleCamera();
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    // The intro held the display's clocks; the career's "Get to work!" lets them go, and a job
    // without it lets them go here, or a countdown it shows would never move.
    if (levels && levels->GetGameMode() == kCareerMode)
        hud->ShowMessage(true, kGetToWork);
    else
        hud->SetPaused(false, true);
}

void MissionManager::EndIntroNow()
{
    m_IntroFailed = false;
    game::EndIntro();
    if (guiManager* gui = guiManager::GetInstance())
        gui->FadeFromBlack(kRecoveryFade, 0.0f);
}

void MissionManager::SetPaused(bool paused)
{
    if (Physics* physics = Physics::GetInstance())
        physics->SetEnabled(!paused);
    m_Paused = paused;
    if (IGameWindow* hud = MissionPages::Display())
        hud->SetPaused(paused, true);
}

void MissionManager::Update(float seconds)
{
    // The job start has blacked the screen out by now: end the intro the script could not.
    if (m_IntroFailed)
        EndIntroNow();
    if (m_Paused)
        return;
    // Held for the update: the mission may be replaced from inside its own tick.
    if (std::shared_ptr<Mission> mission = m_Running) {
        mission->Update(seconds);
        if (mission->IsStopped() && mission == m_Running && !m_Ended)
            EndStoppedJob(*mission);
    }
}

void MissionManager::EndStoppedJob(Mission& mission)
{
    // Closing the game stopped it: the shut-down follows, and there is nobody to tell.
    if (mission.IsStoppedByClosing())
        return;
    // The stopped call's error says what ran and where it was stopped.
    std::string text = kNotContinued;
    if (qwScriptingEngine* engine = Scripts();
        engine && engine->GetReportedErrorCount() != m_ErrorsAtStart && !engine->GetLastErrorSummary().empty())
        text += "\n\n" + engine->GetLastErrorSummary();
    if (guiManager* gui = guiManager::GetInstance())
        if (guiWindow* menu = gui->FindWindow("Main Window"))
            menu->PostMessageBox(text, "Brickfall");
    MissionComplete(false, JobEnd::Stopped);
}

void MissionManager::SwitchedVehicles(int index)
{
    if (std::shared_ptr<Mission> mission = m_Running)
        mission->SwitchedVehicles(index);
}

void MissionManager::SwitchedTools(int index)
{
    if (std::shared_ptr<Mission> mission = m_Running)
        mission->SwitchedTools(index);
}

void MissionManager::ObjectiveComplete(int index, bool done)
{
    if (std::shared_ptr<Mission> mission = m_Running)
        mission->SetObjectiveComplete(index, done);
    m_Supervisor.Praise();
}

bool MissionManager::IsObjectiveComplete(int index) const
{
    return m_Running && m_Running->IsObjectiveComplete(index);
}

void MissionManager::ScrewUp()
{
    m_Supervisor.CountMistake();
}

void MissionManager::MissionComplete(bool success, JobEnd end)
{
    if (m_Ended)
        return;
    m_Ended = true;
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (levels && levels->GetGameMode() == kTrainingMode) {
        // Training is never scored: the display closes at its next update.
        if (IGameWindow* hud = MissionPages::Display())
            hud->ArmEndCountdown(0.0f);
        return;
    }
    User::MissionScore record;
    std::string comments = kCommentsHeader;
    float damages = 0.0f;
    if (m_Running) {
        record.passed = success;
        record.id = m_Running->missionID;
        damages = ComputeScore(comments, record, end);
        if (record.passed)
            if (UserManager* users = UserManager::GetInstance())
                users->RecordScore(record);
    }
    m_Pages.ShowResult(record, comments, damages);
}

float MissionManager::ComputeScore(std::string& comments, User::MissionScore& record, JobEnd end)
{
    IGameWindow* hud = MissionPages::Display();
    if (!hud || !m_Running)
        return 0.0f;
    ScoreInputs inputs;
    inputs.detail = m_Detail;
    const UserManager* users = UserManager::GetInstance();
    inputs.difficulty = users ? users->GetDifficulty() : 0;
    inputs.clock = hud->GetClock();
    inputs.reputationBonus = m_ReputationBonus;
    inputs.contractBonus = m_ContractBonus;
    inputs.success = record.passed;
    inputs.objectivesDone = m_Running->AllObjectivesComplete();
    inputs.end = end;
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance()) {
        for (qwLevel* level : levels->GetLoadedLevels())
            if (level && !level->IsDestroyed())
                inputs.levels.push_back(MeasureLevel(*level));
        // A job whose level was never listed as loaded is scored on the current one.
        if (inputs.levels.empty() && levels->GetCurrentLevel())
            inputs.levels.push_back(MeasureLevel(*levels->GetCurrentLevel()));
    }
    const ScoreResult result = ScoreJob(inputs);
    record.id = m_Running->missionID;
    record.passed = result.passed;
    record.speed = result.speed;
    record.safety = result.safety;
    record.accuracy = result.accuracy;
    record.total = User::Total(record);
    record.bonus = result.bonus;
    record.money = result.money;
    comments += result.comments;
    return result.damages;
}

void MissionManager::ClearMission()
{
    if (!m_Running)
        return;
    if (qwScriptingEngine* engine = Scripts())
        engine->RunString("Missions.clearMission()\n");
    Release(std::move(m_Running));
}

void MissionManager::ReleaseMission()
{
    Release(std::move(m_Running));
}

// ---- Zone watches ----

void MissionManager::DispatchZoneEvent(std::uint64_t serial, PhysicalObject* object, int zoneId, int direction)
{
    std::shared_ptr<Mission> mission = m_Running;
    if (mission && mission->GetSerial() == serial && !mission->IsReleased())
        mission->ZoneEvent(object, zoneId, direction);
}

} // namespace game

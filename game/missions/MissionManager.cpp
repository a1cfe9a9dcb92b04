#include "game/missions/MissionManager.h"

#include "game/missions/IGameWindow.h"
#include "game/missions/IntroCameras.h"
#include "game/missions/Mission.h"
#include "game/missions/Scoring.h"
#include "game/players/UserManager.h"
#include "game/scripting/qwScriptingEngine.h"
#include "gui/manager/guiManager.h"
#include "gui/windows/guiWindow.h"
#include "physics/Physics.h"
#include "services/base/qwRandom.h"
#include "world/level/WorldHooks.h"
#include "world/level/qwLevel.h"
#include "world/level/qwLevelMgr.h"

namespace game {

namespace {

constexpr int kPraise = 0;
// The tables of the 1st, 4th, 7th and 10th mistake.
constexpr int kFirstMistake = 1;
// How long the screen takes to come back from black after an intro that failed.
constexpr float kRecoveryFade = 1.0f;

std::vector<std::string> VoiceOverTable(const std::string& folder, int count)
{
    std::vector<std::string> files;
    for (int n = 1; n <= count; ++n)
        files.push_back("Sounds/Voiceovers/SupervisorComments/" + folder + "/" + folder + "-" + std::to_string(n) +
                        ".wav");
    return files;
}

qwScriptingEngine* Scripts()
{
    qwScriptingEngine* engine = qwScriptingEngine::GetInstance();
    return engine && engine->IsRunning() ? engine : nullptr;
}

} // namespace

MissionManager::MissionManager()
{
    voiceOvers_[kPraise] = VoiceOverTable("Praise1", 11);
    voiceOvers_[1] = VoiceOverTable("Screwup1", 11);
    voiceOvers_[2] = VoiceOverTable("Screwup4", 9);
    voiceOvers_[3] = VoiceOverTable("Screwup7", 7);
    voiceOvers_[4] = VoiceOverTable("Screwup10", 6);
    WorldHooks::BindMission([this] { ClearMission(); }, [this] { ScrewUp(); });
}

MissionManager::~MissionManager()
{
    WorldHooks::BindMission({}, {});
    Release(std::move(running_));
}

IGameWindow* MissionManager::GetGameWindow()
{
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    return levels ? dynamic_cast<IGameWindow*>(levels->GetGameWindow()) : nullptr;
}

// ---- The missions on offer ----

std::vector<MissionDetail>& MissionManager::EnumAvailable()
{
    available_.clear();
    if (qwScriptingEngine* engine = Scripts())
        engine->RunString("Missions.enumAvailable()\n");
    return available_;
}

void MissionManager::AddMissionDetail(const MissionDetail& detail)
{
    available_.push_back(detail);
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
    std::shared_ptr<Mission> previous = std::move(running_);
    running_ = std::move(mission);
    if (running_)
        running_->SetReleased(false); // a mission may be set again after it was let go
    ended_ = false;
    ++missionsSet_;
    if (previous != running_)
        Release(std::move(previous));
}

void MissionManager::Release(std::shared_ptr<Mission> mission)
{
    if (!mission)
        return;
    mission->SetReleased();
    mission->ClearZones();
    // The last reference may be the script object's: it goes here, or when the script call that
    // let it go returns.
    mission.reset();
}

bool MissionManager::CreateMission(const MissionDetail& detail)
{
    const int before = missionsSet_;
    startFailure_.clear();
    if (qwScriptingEngine* engine = Scripts())
        engine->CallFunction("Missions", "createMission", "(i)", detail.id);
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    const bool levelMade = levels && levels->GetCurrentLevel();
    if (levelMade)
        startFailure_ = levels->GetCurrentLevel()->GetBuildFaultMessage();
    if (!levelMade || !running_ || missionsSet_ == before || !startFailure_.empty()) {
        ClearMission();
        if (levelMade)
            levels->Reset();
        return false;
    }
    levels->FinishLoading();
    detail_ = detail;
    if (IGameWindow* hud = GetGameWindow())
        hud->SetMissionDetail(detail_);
    mistakes_ = 0;
    return true;
}

void MissionManager::StartIntro()
{
    if (std::shared_ptr<Mission> mission = running_)
        mission->DoIntro(1);
    if (IGameWindow* hud = GetGameWindow()) {
        hud->SetIntroPlaying(true);
        hud->SetPaused(true, false);
    }
}

void MissionManager::IntroComplete()
{
    IGameWindow* hud = GetGameWindow();
    if (!hud)
        return;
    hud->SetIntroPlaying(false);
    hud->SetupVehicleCamera();
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (levels && levels->GetGameMode() == kCareerMode)
        hud->ShowMessage(true, kGetToWork);
}

void MissionManager::SetPaused(bool paused)
{
    if (Physics* physics = Physics::GetInstance())
        physics->SetEnabled(!paused);
    paused_ = paused;
    if (IGameWindow* hud = GetGameWindow())
        hud->SetPaused(paused, true);
}

void MissionManager::Update(float seconds)
{
    if (introFailed_) {
        // The job start has blacked the screen out by now: end the intro the script could not and
        // bring the picture back.
        introFailed_ = false;
        game::EndIntro();
        if (guiManager* gui = guiManager::GetInstance())
            gui->FadeFromBlack(kRecoveryFade, 0.0f);
    }
    if (paused_)
        return;
    // Held for the update: the mission may be replaced from inside its own tick.
    if (std::shared_ptr<Mission> mission = running_) {
        mission->Update(seconds);
        if (mission->IsStopped() && mission == running_ && !ended_)
            EndStoppedJob(*mission);
    }
}

void MissionManager::EndStoppedJob(Mission& mission)
{
    // Closing the game stopped it: the shut-down follows, and there is nobody to tell.
    if (mission.IsStoppedByClosing())
        return;
    if (guiManager* gui = guiManager::GetInstance())
        if (guiWindow* menu = gui->FindWindow("Main Window"))
            menu->PostMessageBox(kNotContinued, "Brickfall");
    MissionComplete(false);
}

void MissionManager::SwitchedVehicles(int index)
{
    if (std::shared_ptr<Mission> mission = running_)
        mission->SwitchedVehicles(index);
}

void MissionManager::SwitchedTools(int index)
{
    if (std::shared_ptr<Mission> mission = running_)
        mission->SwitchedTools(index);
}

void MissionManager::ObjectiveComplete(int index, bool done)
{
    if (std::shared_ptr<Mission> mission = running_)
        mission->SetObjectiveComplete(index, done);
    PlayVoiceOver(kPraise);
}

bool MissionManager::IsObjectiveComplete(int index) const
{
    return running_ && running_->IsObjectiveComplete(index);
}

void MissionManager::ScrewUp()
{
    const int before = mistakes_++;
    if (before == 0 || before == 3 || before == 6 || before == 9)
        PlayVoiceOver(kFirstMistake + before / 3);
}

void MissionManager::PlayVoiceOver(int table)
{
    const std::vector<std::string>& files = voiceOvers_[table];
    WorldHooks::PlayOnce(files[RandomInt(static_cast<int>(files.size()))], 0, false, qwVector3(0.0f, 0.0f, 0.0f));
}

void MissionManager::MissionComplete(bool success)
{
    if (ended_)
        return;
    ended_ = true;
    qwLevelMgr* levels = qwLevelMgr::GetInstance();
    if (levels && levels->GetGameMode() == kTrainingMode) {
        // Training is never scored: the display closes at its next update.
        if (IGameWindow* hud = GetGameWindow())
            hud->ArmEndCountdown(0.0f);
        return;
    }
    User::MissionScore record;
    std::string comments = kCommentsHeader;
    float damages = 0.0f;
    if (running_) {
        record.passed = success;
        record.id = running_->missionID;
        damages = ComputeScore(comments, record);
        if (record.passed)
            if (UserManager* users = UserManager::GetInstance())
                users->RecordScore(record);
    }
    if (resultPage_)
        resultPage_->ShowResult(record, comments, damages);
}

float MissionManager::ComputeScore(std::string& comments, User::MissionScore& record)
{
    IGameWindow* hud = GetGameWindow();
    if (!hud || !running_)
        return 0.0f;
    ScoreInputs inputs;
    inputs.detail = detail_;
    const UserManager* users = UserManager::GetInstance();
    inputs.difficulty = users ? users->GetDifficulty() : 0;
    inputs.clock = hud->GetClock();
    inputs.reputationBonus = reputationBonus_;
    inputs.contractBonus = contractBonus_;
    inputs.success = record.passed;
    if (qwLevelMgr* levels = qwLevelMgr::GetInstance()) {
        for (qwLevel* level : levels->GetLoadedLevels())
            if (level && !level->IsDestroyed())
                inputs.levels.push_back(MeasureLevel(*level));
        // A job whose level was never listed as loaded is scored on the current one.
        if (inputs.levels.empty() && levels->GetCurrentLevel())
            inputs.levels.push_back(MeasureLevel(*levels->GetCurrentLevel()));
    }
    const ScoreResult result = ScoreJob(inputs);
    record.id = running_->missionID;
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
    if (!running_)
        return;
    if (qwScriptingEngine* engine = Scripts())
        engine->RunString("Missions.clearMission()\n");
    Release(std::move(running_));
}

void MissionManager::ReleaseMission()
{
    Release(std::move(running_));
}

// ---- Pages and hooks ----

void MissionManager::RefreshHelp()
{
    if (helpRefresh_)
        helpRefresh_();
}

void MissionManager::ShowObjectiveOnDisplay(int index)
{
    if (IGameWindow* hud = GetGameWindow())
        hud->ShowObjective(index);
}

void MissionManager::DispatchZoneEvent(std::uint64_t serial, PhysicalObject* object, int zoneId, int direction)
{
    std::shared_ptr<Mission> mission = running_;
    if (mission && mission->GetSerial() == serial && !mission->IsReleased())
        mission->ZoneEvent(object, zoneId, direction);
}

} // namespace game

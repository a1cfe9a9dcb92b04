#pragma once
// The in-game display as the missions drive it, and the two other pages a finished job reaches:
// the result page and the help window's objective list. The display itself is a GUI window of the
// game's screens; it is handed to the level manager as that manager's game window, so the world
// sees its IHudWindow part and the missions find the rest here (GetGameWindow). Nothing is owned
// through these interfaces. Single-threaded.

#include "game/missions/MissionDetail.h"
#include "game/players/User.h"
#include "world/level/WorldHooks.h"

#include <map>
#include <string>

namespace game {

class IGameWindow : public IHudWindow
{
public:
    // The contract of the job being started.
    virtual void SetMissionDetail(const MissionDetail& detail) = 0;
    virtual void SetIntroPlaying(bool playing) = 0;
    // Paused stops the display's clock; refresh also updates what it shows of the pause.
    virtual void SetPaused(bool paused, bool refresh) = 0;
    // A message in the display's message box; show false hides it.
    virtual void ShowMessage(bool show, const std::string& text) = 0;
    // The text of the mission's objective with that index in the tip box.
    virtual void ShowObjective(int index) = 0;
    virtual void ShowTip(const std::string& text) = 0;

    // ---- Clocks ----
    virtual void ResetClock() = 0;
    // Elapsed seconds of the job.
    virtual float GetClock() = 0;
    virtual void SetTimeRemaining(float seconds) = 0;
    virtual float GetTimeRemaining() = 0;
    virtual void ShowTimer(bool show) = 0;

    // ---- Vehicles and tools ----
    virtual void EnableSwitchVehicle(bool enabled) = 0;
    virtual void SetAvailableVehicles(const std::map<int, std::string>& vehicles) = 0;
    virtual void EnableSwitchTool(bool enabled) = 0;
    virtual void SetAvailableTools(const std::map<std::string, std::string>& tools) = 0;
    // Esc off or on, at once (delay 0) or after the delay in seconds.
    virtual void DisableEscape(bool disabled, float delay) = 0;

    // ---- End and cameras ----
    // The job ends at the display's update once the seconds have passed.
    virtual void ArmEndCountdown(float seconds) = 0;
    virtual void SetupVehicleCamera() = 0;
    // Back to the camera chosen before the intro or an animation; the camera mode it restored.
    virtual int RestoreCamera() = 0;

protected:
    ~IGameWindow() = default;
};

// The page that shows a scored job: the record, the supervisor's comments in the text markup, and
// the damages the money was charged.
class IMissionResultPage
{
public:
    virtual void ShowResult(const User::MissionScore& record, const std::string& comments, float damages) = 0;

protected:
    ~IMissionResultPage() = default;
};

} // namespace game

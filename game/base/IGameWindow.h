#pragma once
// The in-game display as the missions drive it, and the two other pages a finished job reaches:
// the result page and the help window's objective list. The display itself is a GUI window of the
// game's screens; it is handed to the level manager as that manager's game window, so the world
// sees its IHudWindow part and the missions find the rest here (MissionPages::Display).
// Nothing is owned through these interfaces; unfilled, each call does nothing and answers its empty
// value. Single-threaded.

#include "game/base/MissionScore.h"
#include "world/base/IHudWindow.h"

#include <map>
#include <string>

namespace game {

struct MissionDetail;

class IGameWindow : public IHudWindow
{
public:
    // The contract of the job being started.
    virtual void SetMissionDetail(const MissionDetail& detail) {}
    // Whether the job's intro sequence is playing.
    virtual void SetIntroPlaying(bool playing) {}
    // Paused stops the display's clock; refresh also updates what it shows of the pause.
    virtual void SetPaused(bool paused, bool refresh) {}
    // A message in the display's message box; show false hides it.
    virtual void ShowMessage(bool show, const std::string& text) {}
    // The text of the mission's objective with that index in the tip box.
    virtual void ShowObjective(int index) {}
    // The text in the tip box.
    virtual void ShowTip(const std::string& text) {}

    // ---- Clocks ----
    // The job's clock back to 0.
    virtual void ResetClock() {}
    // Elapsed seconds of the job.
    virtual float GetClock() { return 0.0f; }
    // The seconds the job has left, counting down from now.
    virtual void SetTimeRemaining(float seconds) {}
    // The seconds the job has left.
    virtual float GetTimeRemaining() { return 0.0f; }
    // Whether the countdown shows.
    virtual void ShowTimer(bool show) {}

    // ---- Vehicles and tools ----
    // Whether the player may change vehicles.
    virtual void EnableSwitchVehicle(bool enabled) {}
    // The vehicles the player may change to, by index with their names.
    virtual void SetAvailableVehicles(const std::map<int, std::string>& vehicles) {}
    // Whether the player may change the vehicle's tool.
    virtual void EnableSwitchTool(bool enabled) {}
    // The tools the player may change to, by name with their labels.
    virtual void SetAvailableTools(const std::map<std::string, std::string>& tools) {}
    // Esc off or on, at once (delay 0) or after the delay in seconds.
    virtual void DisableEscape(bool disabled, float delay) {}

    // ---- End and cameras ----
    // The job ends at the display's update once the seconds have passed.
    virtual void ArmEndCountdown(float seconds) {}
    // The camera that follows the player's vehicle.
    virtual void SetupVehicleCamera() {}
    // Back to the camera chosen before the intro or an animation; the camera mode it restored.
    virtual int RestoreCamera() { return 0; }

protected:
    ~IGameWindow() = default;
};

// The page that shows a scored job: the record, the supervisor's comments in the text markup, and
// the damages the money was charged.
class IMissionResultPage
{
public:
    // Shows the record with the comments and the damages charged.
    virtual void ShowResult(const MissionScore& record, const std::string& comments, float damages) {}

protected:
    ~IMissionResultPage() = default;
};

} // namespace game

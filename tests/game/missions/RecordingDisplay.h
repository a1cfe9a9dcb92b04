/*
 * Implements the game window for mission tests by recording calls instead of drawing. Each action
 * method appends one text line to log, made of its name and its arguments, with booleans written
 * as 1 or 0. GetClock, GetTimeRemaining and FindTextBox append nothing. A test sets clock,
 * remaining and currentVehicle to steer what the missions read, then inspects log, detail,
 * vehicles and tools. RecordingResultPage keeps every result it is handed, in order, in shown.
 */
#pragma once
// The in-game display as a recording: every call the missions make becomes one line of the log,
// in call order; the clocks and the current vehicle answer from fields the test sets.

#include "game/base/IGameWindow.h"
#include "game/missions/MissionDetail.h"
#include "game/players/User.h"

#include <algorithm>
#include <string>
#include <vector>

using game::IGameWindow;
using game::IMissionResultPage;
using game::MissionDetail;
using game::User;

namespace bftest {

class RecordingDisplay : public IGameWindow
{
public:
    // The query is logged before it answers, so Count("GetCurrentVehicle") tells how often a
    // mission asked.
    int GetCurrentVehicle() override
    {
        Line("GetCurrentVehicle");
        return currentVehicle;
    }
    // No name ever finds a text box, and the lookup leaves no line in the log.
    IHudTextBox* FindTextBox(const std::string&) override { return nullptr; }
    void SetMissionDetail(const MissionDetail& d) override
    {
        detail = d;
        Line("SetMissionDetail " + std::to_string(d.id));
    }
    void SetIntroPlaying(bool playing) override { Line("SetIntroPlaying " + Bit(playing)); }
    void SetPaused(bool paused, bool refresh) override { Line("SetPaused " + Bit(paused) + " " + Bit(refresh)); }
    void ShowMessage(bool show, const std::string& text) override { Line("ShowMessage " + Bit(show) + " " + text); }
    void ShowObjective(int index) override { Line("ShowObjective " + std::to_string(index)); }
    void ShowTip(const std::string& text) override { Line("ShowTip " + text); }
    void ResetClock() override { Line("ResetClock"); }
    float GetClock() override { return clock; }
    // The value is kept only in remaining for GetTimeRemaining; the logged line leaves it out, so
    // tests check the field.
    void SetTimeRemaining(float seconds) override
    {
        remaining = seconds;
        Line("SetTimeRemaining");
    }
    float GetTimeRemaining() override { return remaining; }
    void ShowTimer(bool show) override { Line("ShowTimer " + Bit(show)); }
    void EnableSwitchVehicle(bool enabled) override { Line("EnableSwitchVehicle " + Bit(enabled)); }
    void SetAvailableVehicles(const std::map<int, std::string>& v) override
    {
        vehicles = v;
        Line("SetAvailableVehicles");
    }
    void EnableSwitchTool(bool enabled) override { Line("EnableSwitchTool " + Bit(enabled)); }
    void SetAvailableTools(const std::map<std::string, std::string>& t) override
    {
        tools = t;
        Line("SetAvailableTools");
    }
    // Only the flag reaches the log; delay is dropped.
    void DisableEscape(bool disabled, float delay) override { Line("DisableEscape " + Bit(disabled)); }
    // The seconds are truncated toward zero, so 4.9 logs "ArmEndCountdown 4".
    void ArmEndCountdown(float seconds) override { Line("ArmEndCountdown " + std::to_string(int(seconds))); }
    void SetupVehicleCamera() override { Line("SetupVehicleCamera"); }
    // Returns 2 on every call.
    int RestoreCamera() override
    {
        Line("RestoreCamera");
        return 2;
    }

    // Matches whole lines only: "SetPaused 1" is not counted for a logged "SetPaused 1 0".
    int Count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }

    std::vector<std::string> log;
    MissionDetail detail;
    std::map<int, std::string> vehicles;
    std::map<std::string, std::string> tools;
    int currentVehicle = 0;
    float clock = 0.0f;
    float remaining = 0.0f;

private:
    // Writes booleans as 1 or 0 so that expected lines can be spelled out as plain strings.
    static std::string Bit(bool b) { return b ? "1" : "0"; }
    void Line(std::string line) { log.push_back(std::move(line)); }
};

// The result page as a recording of the jobs it was shown.
class RecordingResultPage : public IMissionResultPage
{
public:
    // Holds one ShowResult call's arguments as copies, so they outlive the caller's values.
    struct Shown
    {
        User::MissionScore record;
        std::string comments;
        float damages;
    };
    void ShowResult(const User::MissionScore& record, const std::string& comments, float damages) override
    {
        shown.push_back({record, comments, damages});
    }
    std::vector<Shown> shown;
};

} // namespace bftest

#pragma once
// The in-game display's clocks: the elapsed-time clock with the career's grey and red warnings and
// its "Times up!", the scripts' countdown, the armed end of a job, and the delayed switch of Esc.
// Held by the GameWindow, whose "time group" and "time remaining group" it serves; a job's end
// closes the window (training) or completes the mission.

#include "game/missions/MissionDetail.h"
#include "gui/core/guiCoord.h"

#include <array>
#include <string>

class guiGroup;
class guiTextBox;

namespace game {

class GameWindow;
class GameWindowMessages;

class GameWindowTiming
{
public:
    // Binds the clock panels of the window's layout; the window and its messages outlive it.
    GameWindowTiming(GameWindow& window, GameWindowMessages& messages);
    GameWindowTiming(const GameWindowTiming&) = delete;
    GameWindowTiming& operator=(const GameWindowTiming&) = delete;

    // A paused display keeps its clocks; the texts follow once a second, the countdowns every frame.
    void Update(float dt, bool paused);
    // A new job's clocks: both panels hidden, the clock at zero, no warning shown; gold restarts the
    // career colours.
    void Restart(bool gold);
    // The career clock's thresholds for the user's difficulty.
    void SetMissionDetail(const MissionDetail& detail);

    // The clock and its text at zero.
    void ResetClock();
    float GetClock() const { return m_Clock; }
    void SetTimeRemaining(float seconds) { m_TimeRemaining = seconds; }
    float GetTimeRemaining() const { return m_TimeRemaining; }
    void ShowTimer(bool show);
    void ShowClock(bool show);
    void PlacePanels(const guiCoord& timeRemaining, const guiCoord& time);

    void ArmEndCountdown(float seconds);
    void DisableEscape(bool disabled, float delay);
    bool IsEscapeDisabled() const { return m_EscapeDisabled; }
    // The career clock's thresholds in seconds: grey, red, times up.
    std::array<float, 3> GetClockThresholds() const { return {m_GreyTime, m_RedTime, m_TimesUpTime}; }

    // hh:mm:ss of whole seconds; the hours take as many digits as they need.
    static std::string ClockText(float seconds);
    // The one-second accumulator that paces the clock texts, shared by every display of the process.
    static float& RefreshAccumulator();

private:
    void UpdateClockText();
    void UpdateTimerText();
    void EndJob();

    GameWindow& m_Window;
    GameWindowMessages& m_Messages;
    guiGroup* m_TimeGroup = nullptr;
    guiTextBox* m_Time = nullptr;
    guiGroup* m_TimeRemainingGroup = nullptr;
    guiTextBox* m_TimeRemainingText = nullptr;
    float m_Clock = 0.0f;
    float m_TimeRemaining = 0.0f;
    float m_TimesUpTime = 0.0f;
    float m_RedTime = 0.0f;
    float m_GreyTime = 0.0f;
    bool m_GreyShown = false;
    bool m_RedShown = false;
    float m_EndCountdown = 0.0f;
    bool m_EndArmed = false;
    bool m_EscapeDisabled = false;
    bool m_EscapePending = false;
    float m_EscapeDelay = 0.0f;
};

} // namespace game

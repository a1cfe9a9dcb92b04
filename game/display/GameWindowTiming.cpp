/*
 * Keeps the in-game display's clocks in step with frame time. Update adds each unpaused frame to
 * the elapsed clock, to the scripts' countdown and to a one-second accumulator. When that
 * accumulator passes a second, Update rewrites the panel texts and, in the career, moves the
 * clock's colour warnings on. Two countdowns run on every frame, paused or not: an armed end that
 * finishes the job at zero, and a delay after which a pending Esc setting takes effect. The
 * thresholds are zero until SetMissionDetail sets them, so before that a career clock would warn
 * at once.
 */
#include "game/display/GameWindowTiming.h"

#include "game/base/WidgetSteps.h"
#include "game/display/GameWindow.h"
#include "game/display/GameWindowMessages.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/players/UserManager.h"
#include "gui/widgets/guiGroup.h"
#include "gui/widgets/guiTextBox.h"

#include <cstdio>

namespace game {
namespace {

const qwColor kGold(0.925f, 0.6666f, 0.1333f, 1.0f);
const qwColor kGrey(0.7f, 0.7f, 0.7f, 1.0f);
// A red light enough to read on the display's dark panels, as the gold and grey are.
const qwColor kRed(1.0f, 0.5f, 0.45f, 1.0f);

} // namespace

GameWindowTiming::GameWindowTiming(GameWindow& window, GameWindowMessages& messages)
    : m_Window(window), m_Messages(messages)
{
    window.GetChild("time group", m_TimeGroup);
    window.GetChild("time", m_Time);
    window.GetChild("time remaining group", m_TimeRemainingGroup);
    window.GetChild("time remaining", m_TimeRemainingText);
}

float& GameWindowTiming::RefreshAccumulator()
{
    static float accumulator = 0.0f;
    return accumulator;
}

std::string GameWindowTiming::ClockText(float seconds)
{
    // Fractions are dropped before the split, so 3725.9 seconds becomes 3725: one hour, (3725 -
    // 3600) / 60 = 2 minutes and 5 seconds, written 01:02:05.
    const long long t = static_cast<long long>(seconds);
    const long long hours = t / 3600;
    const long long minutes = (t - 3600 * hours) / 60;
    const long long secs = t - 3600 * hours - 60 * minutes;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", hours, minutes, secs);
    return text;
}

void GameWindowTiming::Update(float dt, bool paused)
{
    float& accumulator = RefreshAccumulator();
    if (!paused) {
        m_Clock += dt;
        accumulator += dt;
        // The scripts' countdown runs only while its panel is shown, so a hidden timer holds its
        // value.
        if (IsShown(m_TimeRemainingGroup))
            m_TimeRemaining -= dt;
    }
    // The accumulator is zeroed, not reduced by a second, so the fraction past the second is
    // dropped; while paused it does not grow, so the texts stay as they are.
    if (accumulator > 1.0f) {
        accumulator = 0.0f;
        UpdateClockText();
        if (IsShown(m_TimeRemainingGroup))
            UpdateTimerText();
    }
    // The end countdown and the Esc delay take the raw dt even while paused, so a paused job still
    // ends or switches Esc on schedule.
    if (m_EndArmed) {
        m_EndCountdown -= dt;
        if (m_EndCountdown <= 0.0f) {
            // Disarmed before EndJob so the job is ended once, not again on every later frame.
            m_EndArmed = false;
            EndJob();
        }
    }
    if (m_EscapeDelay > 0.0f) {
        m_EscapeDelay -= dt;
        if (m_EscapeDelay <= 0.0f) {
            m_EscapeDelay = 0.0f;
            // The value from the latest DisableEscape call lands here, which may differ from the
            // one pending when this delay began.
            m_EscapeDisabled = m_EscapePending;
        }
    }
}

void GameWindowTiming::EndJob()
{
    // Training only hides the display; any other mode reports the mission complete with whether
    // every objective was done, and does nothing without a manager or a mission.
    if (CurrentGameMode() == GameWindow::kTraining) {
        m_Window.Show(false);
        return;
    }
    MissionManager* missions = MissionManager::GetInstance();
    if (Mission* mission = missions ? missions->GetMission() : nullptr)
        missions->MissionComplete(mission->AllObjectivesComplete());
}

void GameWindowTiming::Restart(bool gold)
{
    // Without gold the clock keeps whatever colour it last had, including a grey or red warning.
    if (gold && m_Time)
        m_Time->SetColor(kGold);
    SetShown(m_TimeGroup, false);
    ResetClock();
    SetShown(m_TimeRemainingGroup, false);
    // Clearing both flags lets the grey and red warnings fire again for the new job.
    m_GreyShown = false;
    m_RedShown = false;
}

void GameWindowTiming::ResetClock()
{
    m_Clock = 0.0f;
    // The text follows the clock only once a second: a new job's clock must not show the last
    // job's time until then.
    SetText(m_Time, ClockText(m_Clock));
}

void GameWindowTiming::UpdateClockText()
{
    SetText(m_Time, ClockText(m_Clock));
    // Only the career colours the clock or calls time; other modes just show it.
    if (CurrentGameMode() != GameWindow::kCareer)
        return;
    // The else chain takes at most one step per refresh: grey first, red on a later refresh, and
    // the times-up message only when no colour change is due, asked for again on every refresh
    // past its threshold.
    if (!m_GreyShown && m_Clock > m_GreyTime) {
        if (m_Time)
            m_Time->SetColor(kGrey);
        m_GreyShown = true;
    } else if (!m_RedShown && m_Clock > m_RedTime) {
        if (m_Time)
            m_Time->SetColor(kRed);
        m_RedShown = true;
    } else if (m_Clock > m_TimesUpTime) {
        m_Messages.ShowTimesUp();
    }
}

void GameWindowTiming::UpdateTimerText()
{
    // Clamped so the text never shows a negative time; at zero the panel hides, which also stops
    // Update counting it down.
    if (m_TimeRemaining < 0.0f)
        m_TimeRemaining = 0.0f;
    SetText(m_TimeRemainingText, ClockText(m_TimeRemaining));
    if (m_TimeRemaining <= 0.0f)
        SetShown(m_TimeRemainingGroup, false);
}

void GameWindowTiming::SetMissionDetail(const MissionDetail& detail)
{
    const float p = detail.perfectspeed;
    const float w = detail.worstspeed;
    // Maps a score from 100 down to 0 linearly onto the perfect-to-worst time range: perfectspeed
    // 60, worstspeed 300 and a score of 75 give 60 + 25 × 0.01 × 240 = 120 seconds.
    auto at = [p, w](float score) { return p + (100.0f - score) * 0.01f * (w - p); };
    switch (UserManager::DifficultyInPlay()) {
    // Difficulty 0 puts grey at zero, so its grey warning comes on the first career refresh; any
    // value other than 0 or 1 takes the hard thresholds.
    case 0:
        m_GreyTime = 0.0f;
        m_RedTime = at(detail.easy_default);
        m_TimesUpTime = at(detail.easy_speedfail);
        break;
    case 1:
        m_GreyTime = at(detail.med_bonus);
        m_RedTime = at(detail.med_default);
        m_TimesUpTime = at(detail.med_speedfail);
        break;
    default:
        m_GreyTime = at(detail.hard_bonus);
        m_RedTime = at(detail.hard_default);
        m_TimesUpTime = at(detail.hard_speedfail);
        break;
    }
}

void GameWindowTiming::ShowTimer(bool show)
{
    SetShown(m_TimeRemainingGroup, show);
    // Showing refreshes the text at once instead of waiting for the next second.
    if (show)
        UpdateTimerText();
}

void GameWindowTiming::ShowClock(bool show)
{
    SetShown(m_TimeGroup, show);
}

void GameWindowTiming::PlacePanels(const guiCoord& timeRemaining, const guiCoord& time)
{
    if (m_TimeRemainingGroup)
        m_TimeRemainingGroup->SetPosition(timeRemaining);
    if (m_TimeGroup)
        m_TimeGroup->SetPosition(time);
}

void GameWindowTiming::ArmEndCountdown(float seconds)
{
    m_EndArmed = true;
    m_EndCountdown = seconds;
}

void GameWindowTiming::DisableEscape(bool disabled, float delay)
{
    m_EscapePending = disabled;
    // A zero delay applies the value now; otherwise it waits in m_EscapePending, and Update
    // applies it once a positive delay has counted down.
    if (delay == 0.0f)
        m_EscapeDisabled = disabled;
    else
        m_EscapeDelay = delay;
}

} // namespace game

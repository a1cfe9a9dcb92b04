#pragma once
// The replay's clock: how long the running step has taken in game seconds (its timeout counts
// them), and under "fast" the game's clock itself, a fixed step of game time a frame however long
// the frame took, with only some frames drawn. The replay owns it and advances it at every poll;
// once fast, the game's timer and its drawing read it until the replay gives them back.

#include "app/autopilot/AutopilotSteps.h"

#include <chrono>
#include <cstdint>

namespace autopilot {

class GameView;

class ReplayClock
{
public:
    using Clock = std::chrono::steady_clock;

    ReplayClock() : lastPoll_(Clock::now()) {}

    // One poll: under "fast" the game's clock a fixed step on and whether this frame is drawn;
    // the running step's time on by the game's clock.
    void Advance();
    // fast: from here on the frame's game time and the drawing interval are the step's. The first
    // time, the view's timer and drawing are given this clock, and the game is asked at the next
    // poll to start the same in every run.
    void StartFast(const Step& step, GameView& view);
    // Gives the view's timer and drawing their own back, once fast.
    void Release(GameView& view);
    bool Fast() const { return frameNanos_ > 0; }

    // Whether this frame is drawn: always, unless "fast" thins the drawing out.
    bool DrawsThisFrame() const { return drawThisFrame_; }
    // This poll's frame is drawn whatever the interval (a screenshot's).
    void DrawThisFrame() { drawThisFrame_ = true; }
    // Game seconds since the running step began.
    double StepTime() const { return stepTime_; }
    void StartStep() { stepTime_ = 0.0; }
    // Whether the game is to start the same in every run from this poll on; true once.
    bool TakeStartSameGame();

private:
    // The game clock of "fast": nanoseconds, a fixed step a poll.
    std::int64_t frameNanos_ = 0;
    std::int64_t gameNanos_ = 0;
    int drawEvery_ = 1;
    std::uint64_t frames_ = 0;
    bool drawThisFrame_ = true;
    bool startSameGame_ = false; // the next poll asks the game to start the same in every run
    double stepTime_ = 0.0;      // game seconds since the running step began
    Clock::time_point lastPoll_;
};

} // namespace autopilot

#include "app/autopilot/ReplayClock.h"

#include "app/autopilot/GameView.h"

#include <algorithm>
#include <cmath>

namespace autopilot {

void ReplayClock::Advance()
{
    const Clock::time_point now = Clock::now();
    if (frameNanos_ > 0) {
        // One fixed step of game time a frame, whatever the frame took; a frame in drawEvery_ is
        // drawn, and any frame a screenshot waits for.
        gameNanos_ += frameNanos_;
        stepTime_ += static_cast<double>(frameNanos_) * 1e-9;
        drawThisFrame_ = ++frames_ % static_cast<std::uint64_t>(drawEvery_) == 0;
    } else {
        stepTime_ += std::chrono::duration<double>(now - lastPoll_).count();
    }
    lastPoll_ = now;
}

void ReplayClock::StartFast(const Step& step, GameView& view)
{
    const bool running = frameNanos_ > 0;
    frameNanos_ = std::max<std::int64_t>(1, std::llround(step.value * 1e9));
    drawEvery_ = std::max(1, step.number);
    frames_ = 0;
    // Already fast: only the step and the drawing change, and the game's clock runs on from where
    // it stands (a clock that went back would look to the game like a fresh one).
    if (running)
        return;
    // The game's clock starts from zero here: the timer takes it as a fresh clock. What follows is
    // the same game in every run, from the next poll on (this frame still steps the world by the
    // real time it measured before its poll).
    gameNanos_ = 0;
    view.SetGameClock([this] { return gameNanos_; });
    view.SetDrawGate([this] { return drawThisFrame_; });
    startSameGame_ = true;
}

void ReplayClock::Release(GameView& view)
{
    if (frameNanos_ > 0) {
        view.SetGameClock({});
        view.SetDrawGate({});
    }
}

bool ReplayClock::TakeStartSameGame()
{
    const bool start = startSameGame_;
    startSameGame_ = false;
    return start;
}

} // namespace autopilot

#include "services/base/qwTimer.h"

#include <chrono>

namespace {

constexpr std::int64_t kTicksPerSecond = 1'000'000'000;

struct TimerState
{
    qw::TimerClock clock;
    bool stopped = false;
    std::int64_t stopTime = 0;
    std::int64_t baseTime = 0;
    std::int64_t lastElapsed = 0;
};

std::int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TimerState& Fresh(TimerState& s)
{
    std::int64_t now = s.clock ? s.clock() : SteadyNow();
    s.stopped = false;
    s.stopTime = 0;
    s.baseTime = now;
    s.lastElapsed = now;
    return s;
}

TimerState& State()
{
    static TimerState state = [] {
        TimerState s;
        Fresh(s);
        return s;
    }();
    return state;
}

double Seconds(std::int64_t ticks)
{
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

} // namespace

double Timer(int command)
{
    TimerState& s = State();
    const std::int64_t clockNow = s.clock ? s.clock() : SteadyNow();
    // While stopped, time stands at the stop time for everything but start and absolute time.
    const std::int64_t now = s.stopped ? s.stopTime : clockNow;
    switch (command) {
    case 0:
        s.baseTime = now;
        s.lastElapsed = now;
        return 0.0;
    case 1:
        // Starting a running timer must not move its base by the whole clock reading.
        if (s.stopped)
            s.baseTime += clockNow - s.stopTime;
        s.stopped = false;
        s.stopTime = 0;
        s.lastElapsed = clockNow;
        return 0.0;
    case 2:
        s.stopped = true;
        s.stopTime = now;
        s.lastElapsed = now;
        return 0.0;
    case 3:
        // Only a stopped clock is stepped by hand; a running one keeps running.
        if (s.stopped)
            s.stopTime += kTicksPerSecond / 10;
        return 0.0;
    case 4:
        return Seconds(clockNow);
    case 5:
        return Seconds(now - s.baseTime);
    case 6: {
        std::int64_t previous = s.lastElapsed;
        s.lastElapsed = now;
        return Seconds(now - previous);
    }
    default:
        return -1.0;
    }
}

namespace qw {

void SetTimerClock(TimerClock clock)
{
    TimerState& s = State();
    s.clock = std::move(clock);
    Fresh(s);
}

} // namespace qw

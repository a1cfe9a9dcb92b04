#pragma once
// The program's one clock: Timer(command) in seconds. The main loop reads the frame time with
// Timer(6); level loading times its steps with it.
//
//   0 reset        base := now, last := now                      -> 0
//   1 start        base += now - stop; running; last := now        -> 0
//   2 stop         stop := now; last := now                        -> 0
//   3 advance      stopped clock += 0.1 s (only while stopped)     -> 0
//   4 absolute     -                                               -> now (always the real clock)
//   5 app time     -                                               -> now - base
//   6 elapsed      last := now                                     -> now - previous last
//   other          -                                               -> -1
// While stopped, "now" is the stop time, except for commands 1 and 4.

#include <cstdint>
#include <functional>

double Timer(int command);

namespace qw {

// The clock behind Timer, in nanoseconds of any fixed origin. Installing a clock (tests) or an
// empty function (back to std::chrono::steady_clock) resets the timer state to running at now.
using TimerClock = std::function<std::int64_t()>;
void SetTimerClock(TimerClock clock);

} // namespace qw

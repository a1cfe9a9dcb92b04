/*
 * Points the timer clock at the member now_ while the object lives; an empty clock is installed on
 * destruction.
 */
#include "tests/support/FakeClock.h"

#include "services/base/qwTimer.h"

#include <cmath>

namespace bftest {

FakeClock::FakeClock(std::int64_t startNanoseconds) : now_(startNanoseconds)
{
    qw::SetTimerClock([this] { return now_; });
}

FakeClock::~FakeClock()
{
    qw::SetTimerClock({});
}

void FakeClock::Advance(double seconds)
{
    // Seconds are rounded to whole nanoseconds, so 0.5 adds 500,000,000.
    now_ += static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

} // namespace bftest

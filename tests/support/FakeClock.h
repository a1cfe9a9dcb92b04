#pragma once
// A hand-moved clock behind Timer (and anything else that takes qw::TimerClock) for the life of
// the object; the real clock comes back at the end.

#include <cstdint>

namespace bftest {

class FakeClock
{
public:
    // Installs the clock at startNanoseconds (the timer restarts there, running).
    explicit FakeClock(std::int64_t startNanoseconds = 1'000'000'000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Advance(double seconds);
    void AdvanceNanoseconds(std::int64_t ns) { now_ += ns; }
    std::int64_t Now() const { return now_; }

private:
    std::int64_t now_;
};

} // namespace bftest

#include "services/base/qwFrameTime.h"
#include "services/base/qwRandom.h"
#include "services/base/qwTimer.h"
#include "tests/support/FakeClock.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(Timer, ElapsedAndApplicationTimeFollowTheClock)
{
    bftest::FakeClock clock;
    Timer(0);
    clock.Advance(0.5);
    EXPECT_NEAR(Timer(6), 0.5, 1e-9);
    EXPECT_NEAR(Timer(6), 0.0, 1e-9); // twice in a row
    clock.Advance(0.25);
    EXPECT_NEAR(Timer(5), 0.75, 1e-9);
    Timer(0);
    clock.Advance(2.0);
    EXPECT_NEAR(Timer(6), 2.0, 1e-9) << "elapsed time since the reset";
    EXPECT_NEAR(Timer(4), clock.Now() * 1e-9, 1e-9);
    EXPECT_EQ(Timer(7), -1.0);
    EXPECT_EQ(Timer(-1), -1.0);
}

TEST(Timer, StoppedClockStandsStillAndAdvancesByTenths)
{
    bftest::FakeClock clock;
    Timer(0);
    clock.Advance(1.0);
    Timer(2); // stop
    const double appTime = Timer(5);
    EXPECT_NEAR(appTime, 1.0, 1e-9);
    clock.Advance(3.0);
    EXPECT_EQ(Timer(6), 0.0);
    EXPECT_EQ(Timer(6), 0.0);
    EXPECT_EQ(Timer(5), appTime);
    // Absolute time always reads the clock.
    EXPECT_NEAR(Timer(4), clock.Now() * 1e-9, 1e-9);

    Timer(3);
    EXPECT_NEAR(Timer(5), appTime + 0.1, 1e-9);
    EXPECT_NEAR(Timer(6), 0.1, 1e-9);

    // Start: the stopped span does not count as application time.
    Timer(1);
    clock.Advance(0.5);
    EXPECT_NEAR(Timer(5), appTime + 0.1 + 0.5, 1e-9) << "only the hand-moved tenth counts from the stopped span";
}

TEST(Timer, AdvanceAndStartLeaveARunningTimerRunning)
{
    bftest::FakeClock clock;
    Timer(0);
    clock.Advance(1.0);
    Timer(3);
    Timer(1);
    clock.Advance(1.0);
    EXPECT_NEAR(Timer(5), 2.0, 1e-9);
}

TEST(Random, LinearCongruentialSequence)
{
    SeedRandom(0);
    EXPECT_EQ(NextRandom(), 12345u);
    EXPECT_EQ(NextRandom(), 12345u * 1103515245u + 12345u);
}

// A job's build restarts the draws from the last seed, however many were drawn since; a new seed
// is what the next restart goes back to.
TEST(Random, RestartGoesBackToTheLastSeed)
{
    SeedRandom(7);
    const std::uint32_t first = NextRandom();
    for (int i = 0; i < 5; ++i)
        NextRandom();
    RestartRandom();
    EXPECT_EQ(NextRandom(), first);
    RestartRandom();
    EXPECT_EQ(NextRandom(), first);

    SeedRandom(0);
    NextRandom();
    RestartRandom();
    EXPECT_EQ(NextRandom(), 12345u);
}

// The seed whose first NextRandom() is value: seed * a + c = value, so seed = (value - c) * a^-1
// (mod 2^32).
std::uint32_t SeedGiving(std::uint32_t value)
{
    std::uint32_t inv = 1103515245u;
    for (int i = 0; i < 5; ++i)
        inv *= 2u - 1103515245u * inv;
    return (value - 12345u) * inv;
}

TEST(Random, UnitAndIntStayInRange)
{
    // The state whose next value is 0xFFFFFFFF gives the largest unit value: still below 1.
    SeedRandom(SeedGiving(0xFFFFFFFFu));
    double top = RandomUnit();
    EXPECT_LT(top, 1.0);
    EXPECT_GT(top, 0.999999);

    SeedRandom(42);
    for (int i = 0; i < 1000; ++i) {
        double u = RandomUnit();
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        EXPECT_EQ(RandomInt(1), 0);
        int r = RandomInt(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
        float f = RandomFloat(2.5f);
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 2.5f);
    }
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(-5), 0);
}

TEST(Random, FloatOfTheTopDrawStaysBelowMax)
{
    SeedRandom(2378021662u);
    EXPECT_LT(RandomFloat(1.0f), 1.0f);
}

class RandomFloatSweep : public testing::TestWithParam<float>
{
};

// The million seeds whose first draw is one of the highest generator values: every draw that could
// round up to max is among them.
TEST_P(RandomFloatSweep, NeverReturnsMax)
{
    const float max = GetParam();
    float highest = 0.0f;
    for (std::uint32_t k = 0; k < 1000000u; ++k) {
        SeedRandom(SeedGiving(0xFFFFFFFFu - k));
        const float f = RandomFloat(max);
        ASSERT_LT(f, max) << "draw " << k << " below the top";
        highest = std::max(highest, f);
    }
    EXPECT_EQ(highest, std::nextafter(max, 0.0f));
}

INSTANTIATE_TEST_SUITE_P(Maxima, RandomFloatSweep, testing::Values(1.0f, 100.0f, 0.5f));

// The lowest and the highest draws bound a centred value: the top draw must not round up onto the
// upper end.
TEST(Random, CenteredRangeIsHalfOpenAroundZero)
{
    for (const float range : {1.5f, 2.6f, 6.8f, 0.6f}) {
        SeedRandom(SeedGiving(0xFFFFFFFFu));
        const float top = RandomCentered(range);
        EXPECT_LT(top, range * 0.5f) << range;
        EXPECT_GT(top, range * 0.5f - 1e-6f * range) << range;
        SeedRandom(SeedGiving(0u));
        EXPECT_EQ(RandomCentered(range), -range * 0.5f) << range;
    }
    SeedRandom(7);
    for (int i = 0; i < 1000; ++i) {
        const float c = RandomCentered(1.5f);
        ASSERT_GE(c, -0.75f);
        ASSERT_LT(c, 0.75f);
    }
    // One draw of the generator, as RandomFloat takes it.
    SeedRandom(99);
    const float f = RandomFloat(2.0f);
    SeedRandom(99);
    EXPECT_FLOAT_EQ(RandomCentered(2.0f), f - 1.0f);
}

TEST(Random, RuntimeGeneratorStartsAt41)
{
    qw::ResetRuntimeRand();
    EXPECT_EQ(qw::RuntimeRand(), 41);
    EXPECT_EQ(qw::RuntimeRand(), 18467);
    EXPECT_EQ(qw::RuntimeRand(), 6334);
    for (int i = 0; i < 1000; ++i) {
        int v = qw::RuntimeRand();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, qw::RUNTIME_RAND_MAX);
    }
}

TEST(FrameTime, NanAndNegativeCountAsZero)
{
    EXPECT_EQ(qw::SafeFrameTime(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(qw::SafeFrameTime(-0.5f), 0.0f);
    EXPECT_EQ(qw::SafeFrameTime(0.02f), 0.02f);
    EXPECT_EQ(qw::SafeFrameTime(std::nan("")), 0.0);
}

} // namespace

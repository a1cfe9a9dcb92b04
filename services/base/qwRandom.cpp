#include "services/base/qwRandom.h"

#include <cmath>
#include <ctime>

namespace {

// Set to the time of day the first time anything asks; the application reseeds it in Init.
struct RandomSeeds
{
    std::uint32_t state = static_cast<std::uint32_t>(std::time(nullptr));
    std::uint32_t seed = state; // what RestartRandom goes back to
};

RandomSeeds& Seeds()
{
    static RandomSeeds seeds;
    return seeds;
}

std::uint32_t& RandomState()
{
    return Seeds().state;
}

std::uint32_t g_runtimeState = 1;

} // namespace

void SeedRandom(std::uint32_t seed)
{
    Seeds().state = seed;
    Seeds().seed = seed;
}

void RestartRandom()
{
    Seeds().state = Seeds().seed;
}

std::uint32_t NextRandom()
{
    std::uint32_t& s = RandomState();
    s = s * 1103515245u + 12345u;
    return s;
}

double RandomUnit()
{
    return static_cast<double>(NextRandom() & 0x7FFFFFFFu) / 2147483648.0;
}

float RandomFloat(float max)
{
    // The product is below max, but rounding it to float can land on max itself for the top
    // generator values; the value just below keeps the range half-open.
    const float value = static_cast<float>(RandomUnit() * max);
    return value == max && max != 0.0f ? std::nextafter(max, 0.0f) : value;
}

float RandomCentered(float range)
{
    const float half = range * 0.5f;
    const float value = static_cast<float>(RandomUnit() * range - static_cast<double>(half));
    // As in RandomFloat: the top generator values round onto the upper end, which stays out.
    return value >= half && range > 0.0f ? std::nextafter(half, 0.0f) : value;
}

int RandomInt(int n)
{
    if (n <= 0)
        return 0;
    int r = static_cast<int>(RandomUnit() * n);
    return r >= n ? n - 1 : r;
}

namespace qw {

int RuntimeRand()
{
    g_runtimeState = g_runtimeState * 214013u + 2531011u;
    return static_cast<int>((g_runtimeState >> 16) & 0x7FFFu);
}

void ResetRuntimeRand()
{
    g_runtimeState = 1;
}

} // namespace qw

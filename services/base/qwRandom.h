#pragma once
// The program's own random generator (a 32-bit linear congruential generator) and, separately, the
// 15-bit generator of the runtime library that a few places (debris, tree placement, the choice of
// a sound buffer) use and that is never seeded. Nothing in the program calls the C library's rand().

#include <cstdint>

void SeedRandom(std::uint32_t seed);
// Back to the state the last SeedRandom set (before any, the starting one): a job starts its draws
// from the same state whatever drew before it in the process.
void RestartRandom();
// state := state * 1103515245 + 12345 (mod 2^32); returns the new state.
std::uint32_t NextRandom();
// [0, 1), never 1.0.
double RandomUnit();
// [0, max).
float RandomFloat(float max);
// [-range/2, range/2): the same draw as RandomFloat, centred on 0.
float RandomCentered(float range);
// 0 .. n-1; 0 for n <= 0.
int RandomInt(int n);

namespace qw {

inline constexpr int RUNTIME_RAND_MAX = 32767;

// state := state * 214013 + 2531011 (32-bit); value := (state >> 16) & 0x7FFF. Starts at state 1.
int RuntimeRand();
// Back to the starting state (tests and the input replay; the game never seeds it).
void ResetRuntimeRand();

} // namespace qw

#pragma once
// Whether every comparison the benchmark printed had both sides run and doing equal work. A ratio
// that is missing or compares different work is a broken benchmark, not a slow one: the program
// says so on its line and ends with a failing status (a missed target is only reported).

namespace bfbench {

inline bool& ComparisonFailed()
{
    static bool failed = false;
    return failed;
}

// Notes a comparison that could not be made; the program's status then fails.
inline void NoteFailedComparison()
{
    ComparisonFailed() = true;
}

// What main returns: 1 once any comparison could not be made.
inline int ExitStatus()
{
    return ComparisonFailed() ? 1 : 0;
}

} // namespace bfbench

#pragma once
// Counts every heap allocation the calling thread makes (each operator new, whatever calls it)
// between Start and Stop, for the tests that show a steady frame allocates nothing. Linking this library
// replaces the global operator new and delete of the test program; with BF_TRACE_ALLOC=1 each
// counted allocation prints its call stack (symbolised under the sanitizers).

#include <cstddef>

namespace bftest {

class HeapCounter
{
public:
    // Allocations made while leftOut answers true are not counted (gfx::InDriverCall: those the
    // GL driver makes as it draws).
    static void Start(bool (*leftOut)() = nullptr);
    // The allocations since Start.
    static std::size_t Stop();
    // The largest single allocation counted since Start, for tests that show a wild length claim
    // is never taken at its word.
    static std::size_t Largest();
    // The heap bytes the program held above what it held at Start: at Stop (or now, if counting),
    // and at most in between. Blocks count at their usable size.
    static long long LiveBytes();
    static long long PeakBytes();
};

} // namespace bftest

// Seeds of the mission calls: a job played through its objectives to the end, the machine driven
// and stopped with frames between, zones pinned and locked, and calls with the wrong kinds.

#include "tests/support/SeedWriter.h"

#include <cstdint>
#include <vector>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    using Ops = std::vector<std::uint8_t>;
    // Each call: its number (0x80 for a frame after it), then one byte per argument.
    out.Add(Ops{4, 0, 3, 0, 1, 0x85, 3, 1, 1, 0x85, 1, 0x80 | 11});
    out.Add(
        Ops{27, 0, 1, 1, 0x80 | 27, 0, 1, 1, 0x80 | 28, 0, 1, 1, 29, 0, 1, 0x80 | 20, 0, 34, 0, 33, 0, 0x80 | 25, 0});
    out.Add(Ops{37, 1, 4, 1, 38, 1, 4, 1, 0x80 | 39, 1, 1, 1, 1, 4, 1, 0x80 | 43, 1, 0, 0, 0});
    out.Add(Ops{9, 4, 10, 1, 0x80 | 11, 14, 0, 16, 2, 17, 1, 5, 42, 0x80 | 41, 40, 2, 0x80 | 0, 1});
    out.Add(Ops{3, 7, 7, 3, 6, 6, 2, 19, 3, 6, 25, 2, 7, 7, 43, 7, 3, 2, 3, 0x80 | 1, 0x80 | 2});
    return out.Finish();
}

// Seeds of the level operations: a level made current and shown with objects and a vehicle,
// switched with and without deleting, dropped by its script, reset and deleted.
#include <cstdint>
#include <vector>

#include "tests/support/SeedWriter.h"

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    using Ops = std::vector<std::uint8_t>;
    // op, slot, arguments...
    out.Add(Ops{0, 0, 1 | 0x80, 0, 2, 0, 8, 10, 4 | 0x80, 0, 8, 8, 8, 10, 0});
    out.Add(Ops{0, 0, 0, 1, 0x80, 1, 10, 0, 2, 0, 3, 1, 0, 0, 7, 0, 10, 0});
    out.Add(Ops{0, 0, 4 | 0x80, 0, 9, 9, 10, 0x80 | 0, 2, 5, 0, 8, 9, 0, 8, 0});
    out.Add(Ops{0, 0, 0, 1, 0, 2, 12, 1, 7, 0, 10, 0, 11, 2, 8, 10, 0});
    return out.Finish();
}

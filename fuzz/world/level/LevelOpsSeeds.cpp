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
    // Dirt dropped over the level, stepped, picked up, cleared; the hopper put up and pouring.
    out.Add(Ops{0, 0,  13, 0,  0x41, 0x20, 0, 0,  0x41, 0xA0, 0, 0,  0x41, 0x20, 0, 0,  10, 0,  16, 0, 5, 17 | 0x80, 0,
                0, 10, 0,  14, 0,    15,   0, 20, 20,   1,    2, 10, 0,    10,   0, 10, 0,  16, 0,  7, 8, 0});
    out.Add(Ops{0, 0,    13,   1,    0x7F, 0xC0, 0,    0,    0, 0, 0, 0,  0,  0, 0,  0, 15 | 0x80,
                0, 0xFF, 0xC0, 0,    0,    9,    0x7F, 0x80, 0, 0, 1, 1,  12, 0, 13, 0, 0x41,
                0, 0,    0,    0x41, 0,    0,    0,    0x41, 0, 0, 0, 17, 0,  0, 10, 0});
    // Help arrows placed, moved and killed, the gauge added and removed, the HUD arrow pointed, and a
    // machine's interior hung in the scene before the machine goes.
    out.Add(Ops{0, 0,    18,   0, 9, 0, 0x41,     0x20, 0,    0, 9,         9,  11, 0x80 | 18, 0,         9,
                0, 0x41, 0x20, 0, 0, 9, 9,        0x40, 0x40, 0, 0,         18, 0,  10,        0,         0x41,
                0, 0,    0,    9, 9, 8, 18,       0,    9,    1, 0x80 | 18, 0,  8,  2,         0x80 | 18, 0,
                9, 3,    0x41, 0, 0, 0, 4 | 0x80, 0,    8,    8, 8,         18, 0,  8,         4,         5,
                0, 8,    18,   0, 8, 5, 18,       0,    8,    2, 9,         0});
    return out.Finish();
}

// Seeds of the input-device fuzzer: a few polls of each backend with keys, mouse records and
// joystick records of every kind.

#include "tests/support/SeedWriter.h"

#include <vector>

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // Scripted backend: two sticks, one user; a key press, an axis, a hat, a button, mouse motion,
    // then polls of 0.04 s.
    out.Add(std::vector<std::uint8_t>{0, 2,    1,                            // manager, 2 sticks, 1 user
                                      0, 30,   1,                            // key 30 down
                                      1, 30,   0x80,                         // key state
                                      4, 0,    0,    0,    50,   0,    0, 0, // axis 0 = 50
                                      4, 1,    2,    0,    0x28, 0x23, 0, 0, // POV 0 = 9000
                                      5, 0,    1,    3,    0x80, 0,    0, 0, // button 3
                                      3, 0,    5,    0,                      // mouse x +5
                                      3, 3,    1,                            // left button
                                      9, 0x0a, 0xd7, 0x23, 0x3d,             // Update(0.04)
                                      9, 0x0a, 0xd7, 0x23, 0x3d});
    // SDL backend: a key down, a mouse motion, a poll.
    out.Add(std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0});
    return out.Finish();
}

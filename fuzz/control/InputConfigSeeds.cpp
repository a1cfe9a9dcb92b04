// Seed corpus of the input-section fuzzer: configuration files with and around an input section.

#include "tests/support/control/ControlFixtures.h"

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string dir = argv[1];
    // Neighbouring sections that the input section has to sit among and leave untouched.
    const std::string app =
        bftest::ConfigSectionText("[Begin Brickfall Config]", {"GraphicDetail=1"}, "[End Brickfall Config]");
    const std::string graphics =
        bftest::ConfigSectionText("[Begin Graphics Config]", {"Width=800"}, "[End Graphics Config]");
    // Records in many shapes: no spaces, hex numbers of full width, an all-ones GUID with no
    // deadzone, ten numbers instead of eleven, a bad device name and deadzone, a leading space,
    // and device numbers from the top of int down to -1.
    const std::vector<std::string> records = {
        "device2=guid 1 2 3 4 5 6 7 8 9 a b; deadzone 250",
        "device0 = guid 1a2b 3c 4d 5e 6f 70 81 92 a3 b4 c5; deadzone 500",
        "device1 = guid ffffffff ffff ffff ff ff ff ff ff ff ff ff",
        "device3 = guid 1 2 3 4 5 6 7 8 9 a",
        "devicex = guid 1 2 3 4 5 6 7 8 9 a b; deadzone abc",
        " device4 = guid 1 0 0 0 0 0 0 0 0 0 0",
        "device2147483647 = guid 5 2 3 4 5 6 7 8 9 a b; deadzone 500",
        "device1023 = guid 6 2 3 4 5 6 7 8 9 a b",
        "device-1 = guid 7 2 3 4 5 6 7 8 9 a b",
    };
    // Seed 1 passes \r\n to the section builder and has no neighbours, seed 2 opens an input
    // section that never ends, seed 3 has no final newline, and seed 4 has no input section.
    const std::vector<std::string> seeds = {
        app + bftest::ConfigSectionText("[Begin Input Config]", records, "[End Input Config]") + graphics,
        bftest::ConfigSectionText("[Begin Input Config]", records, "[End Input Config]", "\r\n"),
        app + "[Begin Input Config]\n" + records[0] + "\n" + graphics,
        "[Begin Input Config]\n" + records[1] + "\n[End Input Config]",
        app + graphics,
        // The highest number a record may hold, and beyond: new joysticks must stay in range.
        bftest::ConfigSectionText("[Begin Input Config]", {records[6], records[7], records[8], records[1]},
                                  "[End Input Config]"),
    };
    // Seeds are named seed0, seed1 and so on in the folder given as the first argument; binary
    // mode keeps \r\n as written.
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(dir + "/seed" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}

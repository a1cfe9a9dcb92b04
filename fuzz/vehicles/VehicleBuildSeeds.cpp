// Seeds of the vehicle build fuzzer: the rig's file, one with each steering-relevant value pushed
// to an edge, and an empty file.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/vehicles/VehicleRig.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    const std::string rig = vehicle_test::WriteHkv(vehicle_test::DefaultValues());
    const std::pair<const char*, std::string> seeds[] = {
        {"rig.hkv", rig},
        {"six_wheels.hkv", rig + "[General]\nNumberOfWheels=6\n"},
        {"huge_count.hkv", rig + "[General]\nNumberOfWheels=1e9\n"},
        {"bad_axle.hkv", rig + "[Wheel]\nWheel1AttachedToAxle=1e30\nWheel2AttachedToAxle=nan\n"},
        {"bad_system.hkv", rig + "[Chassis]\nCoordinateSystem=13\n"},
        {"zero_radius.hkv", rig + "[Wheel]\nWheel1Radius=0\n"},
        {"stiff.hkv", rig + "[Suspension]\nWheel1Strength=1e30\nWheel2DampingCompression=-5\n"},
        {"empty.hkv", ""},
    };
    for (const auto& [name, text] : seeds) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out << text;
        if (!out)
            return 1;
    }
    return 0;
}

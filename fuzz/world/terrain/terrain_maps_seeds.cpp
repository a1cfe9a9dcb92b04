// Seeds of terrain_maps: good maps of several shapes and sizes, and maps and numbers a build must
// refuse.

#include <cmath>
#include <limits>
#include <string>

#include "fuzz/world/terrain/TerrainMapsInput.h"
#include "tests/support/SeedWriter.h"
#include "tests/support/render/ImageWriters.h"

namespace {

std::string Bytes(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

std::string Grey(int columns, int rows, int seed, int bits = 8)
{
    bftest::BmpSpec spec;
    spec.width = columns;
    spec.height = rows;
    spec.bits = std::uint16_t(bits);
    if (bits <= 8)
        for (int g = 0; g < (1 << bits); ++g)
            spec.extra.insert(spec.extra.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 0});
    const int rowBytes = (columns * bits + 7) / 8;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < rowBytes; ++c)
            spec.pixels.push_back(std::uint8_t((c * 37 + r * 11 + seed) * 13));
    return Bytes(bftest::MakeBmp(spec));
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    using terrain_fuzz::Input;
    auto add = [&](Input in) { out.Add(terrain_fuzz::Encode(in)); };
    // Good maps.
    add({.sizeX = 64,
         .relief = 10,
         .sizeZ = 64,
         .heightMap = Grey(33, 33, 1),
         .colourMap = Grey(32, 32, 2, 24),
         .forceMap = Grey(33, 33, 3)});
    add({.sizeX = 128,
         .relief = 20,
         .sizeZ = 64,
         .lit = false,
         .heightMap = Grey(65, 33, 4),
         .colourMap = Grey(16, 16, 5, 32)});
    add({.sizeX = 40,
         .relief = 0,
         .sizeZ = 90,
         .lodFlag = 0,
         .heightMap = Grey(34, 20, 6),
         .forceMap = Grey(70, 70, 7)});
    add({.sizeX = 3, .relief = 50, .sizeZ = 2, .heightMap = Grey(2, 3, 8), .colourMap = Grey(4, 4, 9, 24)});
    // Maps and numbers a build refuses.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    add({.sizeX = 64, .relief = -10, .sizeZ = 64, .heightMap = Grey(9, 9, 10)});
    add({.sizeX = nan, .relief = 10, .sizeZ = 64, .heightMap = Grey(9, 9, 11)});
    add({.sizeX = 1e6f, .relief = 1e6f, .sizeZ = 0, .heightMap = Grey(9, 9, 12)});
    add({.heightMap = Grey(9, 9, 13, 24)});
    add({.heightMap = Grey(9, 9, 14, 4)});
    add({.heightMap = Grey(1, 40, 15)});
    std::string truncated = Grey(33, 33, 16);
    truncated.resize(truncated.size() / 2);
    add({.heightMap = truncated, .colourMap = Grey(8, 8, 17, 8), .forceMap = Grey(33, 33, 18, 24)});
    return out.Finish();
}

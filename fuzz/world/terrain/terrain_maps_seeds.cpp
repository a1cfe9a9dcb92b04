// Seeds of terrain_maps: good maps of several shapes and sizes, sequences of digs, settles, zones
// and measures over them, and maps and numbers a build must refuse.

#include <cmath>
#include <limits>
#include <string>

#include "fuzz/world/terrain/TerrainMapsInput.h"
#include "tests/support/SeedWriter.h"
#include "tests/support/render/ImageWriters.h"

namespace {

// Copies the bytes unchanged into a string.
std::string Bytes(const std::vector<std::uint8_t>& v)
{
    return std::string(v.begin(), v.end());
}

// Builds a BMP of columns by rows at the given bits with a byte pattern set by seed, so two calls
// with different seeds give different maps.
std::string Grey(int columns, int rows, int seed, int bits = 8)
{
    bftest::BmpSpec spec;
    spec.width = columns;
    spec.height = rows;
    spec.bits = std::uint16_t(bits);
    // For 8 bits or fewer, a grey palette of 2^bits entries (g, g, g, 0) is added: 256 entries at
    // 8 bits, 16 at 4.
    if (bits <= 8)
        for (int g = 0; g < (1 << bits); ++g)
            spec.extra.insert(spec.extra.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 0});
    // Bytes per row round up, for example 33 columns at 8 bits give 33 bytes, 32 at 24 bits give
    // 96, and 9 at 4 bits give (36+7)/8 = 5.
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
    // Each seed goes through the shared Encode, so it has the layout Decode reads.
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
    // A tiny terrain: a 2 by 3 height map over 3 by 2 units.
    add({.sizeX = 3, .relief = 50, .sizeZ = 2, .heightMap = Grey(2, 3, 8), .colourMap = Grey(4, 4, 9, 24)});
    // Dug, settled, zoned and measured, with a dig map of the height map's size.
    using terrain_fuzz::Operation;
    // Encode pads values shorter than the op's float count with zeros and writes the point count
    // as points.size()/2.
    auto op = [](terrain_fuzz::Op code, std::vector<float> values, std::vector<float> points = {}) {
        Operation o;
        o.op = code;
        o.values = std::move(values);
        o.points = std::move(points);
        return o;
    };
    auto measure = [](std::int16_t column, std::int16_t row) {
        Operation o;
        o.op = terrain_fuzz::OpMeasure;
        o.column = column;
        o.row = row;
        return o;
    };
    // Settles with three points, with none and with huge bounds and five points; a dig zone that
    // reaches past the 64-unit terrain; a measure far outside the grid.
    std::vector<Operation> work = {
        op(terrain_fuzz::OpAddDigZone, {10, 10, 30, 20, 1.5f}),
        op(terrain_fuzz::OpAddDumpZone, {40, 40, 20, 50}),
        op(terrain_fuzz::OpDig, {12.3f, 0, 14.6f, 0.2f}),
        op(terrain_fuzz::OpDig, {31.9f, 0, 31.9f, 5.0f}),
        op(terrain_fuzz::OpDig, {63.5f, 0, 0.5f, 0.1f}),
        op(terrain_fuzz::OpSettle, {0.5f, 40, 40, 45, 44}, {41, 41, 44, 41, 44, 43}),
        op(terrain_fuzz::OpSettle, {3.0f, 60, 60, 90, 90}),
        op(terrain_fuzz::OpSettle, {1.0f, -1e9f, -1e9f, 1e9f, 1e9f}, {0, 0, 1, 0, 1, 1, 0, 1, 0.5f, 0.5f}),
        op(terrain_fuzz::OpAddDigZone, {-20, 50, 90, 80, 1.0f}),
        measure(20, 45),
        measure(-3, 400),
    };
    add({.sizeX = 64,
         .relief = 10,
         .sizeZ = 64,
         .heightMap = Grey(33, 33, 19),
         .digMap = Grey(33, 33, 20),
         .operations = work});
    // The same work on a wider 65 by 33 grid with a 24-bit dig map.
    add({.sizeX = 64,
         .relief = 30,
         .sizeZ = 32,
         .lit = false,
         .heightMap = Grey(65, 33, 21),
         .digMap = Grey(65, 33, 22, 24),
         .operations = work});
    const float inf = std::numeric_limits<float>::infinity();
    // Default sizes, with a dig map one column narrower than the 9 by 9 height map, and infinite
    // arguments.
    add({.heightMap = Grey(9, 9, 23),
         .digMap = Grey(8, 9, 24),
         .operations = {op(terrain_fuzz::OpDig, {inf, 0, 3, 1}), op(terrain_fuzz::OpDig, {3, 0, 3, -inf}),
                        op(terrain_fuzz::OpSettle, {inf, 0, 0, 8, 8}), op(terrain_fuzz::OpSettle, {1e30f, 8, 8, 0, 0}),
                        op(terrain_fuzz::OpAddDigZone, {0, 0, inf, 8, 1}),
                        op(terrain_fuzz::OpAddDumpZone, {0, 0, 8, 8}), measure(4, 4)}});
    // Maps and numbers a build refuses.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative relief.
    add({.sizeX = 64, .relief = -10, .sizeZ = 64, .heightMap = Grey(9, 9, 10)});
    add({.sizeX = nan, .relief = 10, .sizeZ = 64, .heightMap = Grey(9, 9, 11)});
    // A huge width and relief with zero depth.
    add({.sizeX = 1e6f, .relief = 1e6f, .sizeZ = 0, .heightMap = Grey(9, 9, 12)});
    add({.heightMap = Grey(9, 9, 13, 24)});
    // A 4-bit height map, with its 16-entry palette.
    add({.heightMap = Grey(9, 9, 14, 4)});
    // A height map one column wide.
    add({.heightMap = Grey(1, 40, 15)});
    std::string truncated = Grey(33, 33, 16);
    // Keeps only the first half of a 33 by 33 map's bytes.
    truncated.resize(truncated.size() / 2);
    add({.heightMap = truncated, .colourMap = Grey(8, 8, 17, 8), .forceMap = Grey(33, 33, 18, 24)});
    return out.Finish();
}

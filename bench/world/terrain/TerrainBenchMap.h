#pragma once
// The height maps the terrain benchmarks build from: gentle hills on a square of side x side
// pixels, written once per side into a scratch folder and reused.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/render/ImageWriters.h"

namespace bfbench {

inline std::string TerrainBenchMap(int side)
{
    static const std::filesystem::path folder = [] {
        auto p = std::filesystem::temp_directory_path() / "terrain_bench";
        std::filesystem::create_directories(p);
        return p;
    }();
    const std::filesystem::path path = folder / ("height" + std::to_string(side) + ".bmp");
    if (!std::filesystem::exists(path)) {
        bftest::BmpSpec spec;
        spec.width = spec.height = side;
        spec.bits = 8;
        for (int g = 0; g < 256; ++g)
            spec.extra.insert(spec.extra.end(), {std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), 0});
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                spec.pixels.push_back(std::uint8_t(128 + 100 * std::sin(c * 0.02) * std::cos(r * 0.015)));
        const auto bytes = bftest::MakeBmp(spec);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    return path.string();
}

} // namespace bfbench

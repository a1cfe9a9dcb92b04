#pragma once
// Reads the pictures the game tests look at: the game's screenshots and splash images (BMP, 24 or
// 32 bits, either row order) and X screen captures (binary PPM). Only what the checks need.

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace bftest {

struct Picture
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;          // as stored (BMP); 24 for PPM
    std::vector<std::uint8_t> rgb; // top row first, three bytes a pixel

    std::array<int, 3> At(int x, int y) const
    {
        const std::size_t i =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    std::array<int, 3> Centre() const { return At(width / 2, height / 2); }
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// False for anything but an uncompressed 24- or 32-bit BMP that holds all its pixels.
inline bool LoadBmp(const std::filesystem::path& path, Picture& picture)
{
    const std::vector<std::uint8_t> b = ReadFileBytes(path);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
    };
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M')
        return false;
    const std::uint32_t offset = u32(10);
    const auto width = static_cast<std::int32_t>(u32(18));
    const auto height = static_cast<std::int32_t>(u32(22));
    const int bits = b[28] | b[29] << 8;
    if (width <= 0 || width > 8192 || height == 0 || height > 8192 || height < -8192 || (bits != 24 && bits != 32) ||
        u32(30) != 0)
        return false;
    const int rows = height < 0 ? -height : height;
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bits / 8) + 3) & ~std::size_t(3);
    if (offset > b.size() || (b.size() - offset) / stride < static_cast<std::size_t>(rows))
        return false;
    picture.width = width;
    picture.height = rows;
    picture.bitsPerPixel = bits;
    picture.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows) * 3, 0);
    for (int y = 0; y < rows; ++y) {
        const int stored = height < 0 ? y : rows - 1 - y;
        const std::uint8_t* row = b.data() + offset + static_cast<std::size_t>(stored) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bits / 8);
            std::uint8_t* out = &picture.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                              static_cast<std::size_t>(x)) *
                                             3];
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
    return true;
}

// A binary PPM ("P6", maximum 255).
inline bool LoadPpm(const std::filesystem::path& path, Picture& picture)
{
    const std::vector<std::uint8_t> b = ReadFileBytes(path);
    std::size_t at = 0;
    auto field = [&]() -> long {
        while (at < b.size() && (std::isspace(b[at]) || b[at] == '#')) {
            if (b[at] == '#')
                while (at < b.size() && b[at] != '\n')
                    ++at;
            else
                ++at;
        }
        long value = -1;
        while (at < b.size() && b[at] >= '0' && b[at] <= '9' && value < 100000)
            value = (value < 0 ? 0 : value * 10) + (b[at++] - '0');
        return value;
    };
    if (b.size() < 2 || b[0] != 'P' || b[1] != '6')
        return false;
    at = 2;
    const long width = field(), height = field(), maximum = field();
    if (width <= 0 || height <= 0 || maximum != 255 || at >= b.size())
        return false;
    ++at; // the one blank after the maximum
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    if (b.size() - at < size)
        return false;
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.bitsPerPixel = 24;
    picture.rgb.assign(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + size));
    return true;
}

// Within tolerance on every channel.
inline bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 12)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

inline std::string Describe(const std::array<int, 3>& c)
{
    std::ostringstream s;
    s << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")";
    return s.str();
}

} // namespace bftest

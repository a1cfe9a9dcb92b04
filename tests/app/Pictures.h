#pragma once
// Reads the pictures the game tests look at: the game's screenshots and splash images (BMP, 24 or
// 32 bits, through the program's reader) and X screen captures (binary PPM). Only what the checks
// need.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/images/qwBmpImage.h"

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

// False for anything but an uncompressed 24- or 32-bit BMP that holds all its pixels; the
// program's own reader checks the file.
inline bool LoadBmp(const std::filesystem::path& path, Picture& picture)
{
    qwBmpImage image;
    if (!image.ReadFile(path.string()) || image.GetInfoHeader().compression != 0)
        return false;
    const std::uint32_t bits = image.GetBitsPerPixel();
    if (bits != 24 && bits != 32)
        return false;
    // The reader's rows are top-down and unpadded, blue first.
    const std::size_t count = std::size_t{image.GetWidth()} * image.GetHeight();
    const std::uint8_t* p = image.GetPixels();
    picture.width = static_cast<int>(image.GetWidth());
    picture.height = static_cast<int>(image.GetHeight());
    picture.bitsPerPixel = static_cast<int>(bits);
    picture.rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i, p += bits / 8) {
        picture.rgb[i * 3] = p[2];
        picture.rgb[i * 3 + 1] = p[1];
        picture.rgb[i * 3 + 2] = p[0];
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

// How many colours a picture shows (told apart by their 24 bits) and the share of its pixels the
// commonest one covers: the cheap check that catches a blank or single-colour screenshot.
struct ColourCensus
{
    std::size_t distinct = 0;
    double commonest = 0.0;
};

inline ColourCensus CountColours(const Picture& picture)
{
    std::map<int, std::size_t> counts;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::array<int, 3> rgb = picture.At(x, y);
            ++counts[(rgb[0] << 16) | (rgb[1] << 8) | rgb[2]];
        }
    std::size_t most = 0;
    for (const auto& [colour, n] : counts)
        most = std::max(most, n);
    const double pixels = static_cast<double>(picture.width) * picture.height;
    return {counts.size(), pixels > 0 ? static_cast<double>(most) / pixels : 1.0};
}

} // namespace bftest

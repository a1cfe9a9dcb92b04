/*
 * Implements the fixture writers. Shapes are composable functions of column and row: Bump and Pit
 * wrap an underlying shape and adjust its result. Levels samples a shape row by row into clamped
 * bytes, and HeightMap, PlacementMap and Texture lay out pixel bytes for the BMP or TGA encoders.
 * ContentHash is the only source of variation under Lattice, ValueNoise and Noise, so equal seeds
 * give equal files. Size checks come first, and a rejected size prints a line and returns false
 * without writing.
 */
#include "tools/content/WorldFixtures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "render/images/qwBmpWriter.h"
#include "tools/content/SoundWriter.h"

namespace content {

namespace {

std::uint8_t ClampLevel(int level)
{
    // Clamps before the cast, so 300 becomes 255 and -5 becomes 0 instead of wrapping around.
    return static_cast<std::uint8_t>(std::clamp(level, 0, 255));
}

} // namespace

std::uint32_t ContentHash(std::uint32_t seed, std::int32_t x, std::int32_t y)
{
    // Each input is multiplied by its own odd constant and the products are xored; the
    // shift-and-multiply rounds then spread every input bit over the whole result. Negative
    // coordinates wrap through the unsigned cast.
    std::uint32_t h =
        seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

// -1 .. 1 at a lattice point.
double Lattice(std::uint32_t seed, std::int32_t x, std::int32_t y)
{
    // Dividing by half of 2^32 - 1 maps a hash of 0 to -1 and 0xFFFFFFFF to +1.
    return static_cast<double>(ContentHash(seed, x, y)) / 2147483647.5 - 1.0;
}

bool EndsWithBmp(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string end = path.substr(path.size() - 4);
    // The unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".bmp";
}

} // namespace

Shape Flat(int level)
{
    return [level](int, int) { return level; };
}

Shape Ramp(int level, double perColumn, double perRow)
{
    // The sum of both rises is rounded once, not each term separately.
    return
        [=](int column, int row) { return level + static_cast<int>(std::lround(perColumn * column + perRow * row)); };
}

Shape Bump(Shape under, int centreColumn, int centreRow, int radius, int height)
{
    return [under = std::move(under), centreColumn, centreRow, radius, height](int column, int row) {
        const double d = std::hypot(column - centreColumn, row - centreRow);
        const int base = under(column, row);
        // A radius of 0 or less returns the underlying shape unchanged, and the division below is
        // never reached with a zero radius; at the rim, d equals the radius and the bump adds
        // nothing.
        if (radius <= 0 || d >= radius)
            return base;
        // A raised cosine: with height 10 and radius 8, d = 0 adds 10, d = 4 adds 10 x 0.5 x (1 +
        // cos(pi/2)) = 5, and d = 8 adds 0.
        return base + static_cast<int>(std::lround(height * 0.5 * (1.0 + std::cos(M_PI * d / radius))));
    };
}

Shape Pit(Shape under, int centreColumn, int centreRow, int radius, int depth)
{
    return [under = std::move(under), centreColumn, centreRow, radius, depth](int column, int row) {
        const long dc = column - centreColumn, dr = row - centreRow;
        const int base = under(column, row);
        // Compares squared distances, so no square root is taken; a pixel exactly on the radius
        // counts as inside the pit.
        return dc * dc + dr * dr <= long{radius} * radius ? base - depth : base;
    };
}

double Smooth(double t)
{
    // Smooth(0.5) = 0.5, and its slope is zero at both t = 0 and t = 1.
    return t * t * (3.0 - 2.0 * t);
}

double ValueNoise(std::uint32_t seed, double x, double y, int period)
{
    // Using floor rather than truncation keeps negative inputs in the right cell: x = -0.3 lies in
    // cell -1 with tx = Smooth(0.7).
    const double fx = std::floor(x), fy = std::floor(y);
    auto cx = static_cast<std::int64_t>(fx), cy = static_cast<std::int64_t>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const auto corner = [&](std::int64_t dx, std::int64_t dy) {
        std::int64_t lx = cx + dx, ly = cy + dy;
        if (period > 0) {
            // The double modulo wraps negative indices into 0..period - 1; for example, -1 with
            // period 4 becomes 3.
            lx = ((lx % period) + period) % period;
            ly = ((ly % period) + period) % period;
        }
        return Lattice(seed, static_cast<std::int32_t>(lx), static_cast<std::int32_t>(ly));
    };
    const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * tx;
    const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * tx;
    return top + (bottom - top) * ty;
}

Shape Noise(std::uint32_t seed, int level, int amplitude, int cell)
{
    // A cell below 1 is raised to 1, so the division never uses 0.
    cell = std::max(cell, 1);
    return [=](int column, int row) {
        const double n = ValueNoise(seed, static_cast<double>(column) / cell, static_cast<double>(row) / cell);
        return level + static_cast<int>(std::lround(amplitude * n));
    };
}

std::vector<std::uint8_t> Levels(int width, int height, const Shape& shape)
{
    std::vector<std::uint8_t> levels;
    // A size of zero or less gives an empty vector.
    if (width <= 0 || height <= 0)
        return levels;
    levels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            levels.push_back(ClampLevel(shape(column, row)));
    return levels;
}

bool HeightMap(const std::string& path, int width, int height, const Shape& shape)
{
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "cannot write %s: a map of %d x %d pixels\n", path.c_str(), width, height);
        return false;
    }
    return WriteBmpBytes(path, qw::EncodeBmp8(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                              Levels(width, height, shape)));
}

bool PlacementMap(const std::string& path, int width, int height, const std::vector<PlacementDot>& dots,
                  PlacementBits bits)
{
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "cannot write %s: a map of %d x %d pixels\n", path.c_str(), width, height);
        return false;
    }
    // One, three or four bytes per pixel for Grey8, Bgr24 and Bgra32.
    const std::size_t pixelBytes = bits == PlacementBits::Grey8 ? 1 : bits == PlacementBits::Bgr24 ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixelBytes,
                                     0);
    for (const PlacementDot& dot : dots) {
        // Dots off the map are skipped, and a later dot on the same pixel overwrites an earlier
        // one.
        if (dot.column < 0 || dot.row < 0 || dot.column >= width || dot.row >= height)
            continue;
        std::uint8_t* p =
            &pixels[(static_cast<std::size_t>(dot.row) * static_cast<std::size_t>(width) + dot.column) * pixelBytes];
        if (bits == PlacementBits::Grey8) {
            p[0] = dot.colour.r;
            continue;
        }
        // BGR byte order; under Bgra32 the background keeps alpha 0 and only the dots get 255.
        p[0] = dot.colour.b;
        p[1] = dot.colour.g;
        p[2] = dot.colour.r;
        if (bits == PlacementBits::Bgra32)
            p[3] = 255;
    }
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    switch (bits) {
    case PlacementBits::Grey8:
        return WriteBmpBytes(path, qw::EncodeBmp8(w, h, pixels));
    case PlacementBits::Bgra32:
        return WriteBmpBytes(path, qw::EncodeBmp32(w, h, pixels));
    case PlacementBits::Bgr24:
        // Bgr24 falls through to the final return, which handles any other value as well.
        break;
    }
    return WriteBmpBytes(path, qw::EncodeBmp24(w, h, pixels));
}

bool Texture(const std::string& path, int width, int height, const TexelFn& texel)
{
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) {
        std::fprintf(stderr, "cannot write %s: a texture of %d x %d pixels\n", path.c_str(), width, height);
        return false;
    }
    const bool bmp = EndsWithBmp(path);
    const std::size_t pixelBytes = bmp ? 3 : 4;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * pixelBytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = texel(x, y);
            // Blue first for both formats; the TGA path appends alpha after red.
            pixels.insert(pixels.end(), {c.b, c.g, c.r});
            if (!bmp)
                pixels.push_back(c.a);
        }
    if (bmp)
        return WriteBmpBytes(
            path, qw::EncodeBmp24(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels));
    return WriteTga32(path, width, height, std::move(pixels));
}

bool Wav(const std::string& path, double seconds, double hz)
{
    // The frame count is truncated: 0.5 s gives 11025 frames, and a negative duration gives none.
    const auto frames = static_cast<std::size_t>(std::max(0.0, seconds) * kSoundRate);
    // The fade is 220 frames but never more than half the tone, so a 100-frame tone fades in over
    // 50 frames and out over 50.
    const std::size_t fade = std::min<std::size_t>(frames / 2, kSoundRate / 100);
    std::vector<float> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // Ramps up as i / fade and down as (frames - 1 - i) / fade, capped at 1. fade is 0 only
        // when there are fewer than 2 frames. The 0.5 amplitude keeps the tone below the clipping
        // level.
        const double edge = fade == 0 ? 1.0 : std::min({1.0, double(i) / fade, double(frames - 1 - i) / fade});
        samples[i] = static_cast<float>(0.5 * edge * std::sin(2.0 * M_PI * hz * double(i) / kSoundRate));
    }
    return WriteSound(path, SoundFormat::Wav16, samples);
}

} // namespace content

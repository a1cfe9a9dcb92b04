#pragma once
// Small jobsite files made in test code: height, dig and force-LOD maps from a shape function,
// placement maps of coloured dots, textures from a colour function, and tones. The jobsite tests,
// the world content and the seed programs of the world fuzz targets build their files with these;
// models come from ModelBuilder. Every writer makes the folders above its path, replaces the file
// safely and answers false, with a line on standard error, when it could not.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/content/ContentCanvas.h"

namespace content {

// ---- Height maps ----
// A map level (0 to 255; clamped when written) of the pixel at a column and a row, row 0 being the
// top row of the image, which is the terrain's row 0 (its smallest z).
using Shape = std::function<int(int column, int row)>;

// One level everywhere.
Shape Flat(int level);
// A plane: level at column 0, row 0 plus the rises per column and per row, rounded to the nearest.
Shape Ramp(int level, double perColumn, double perRow = 0.0);
// The shape under, raised by a smooth round bump of the radius (pixels) rising to height levels
// at its centre and meeting the shape at its rim.
Shape Bump(Shape under, int centreColumn, int centreRow, int radius, int height);
// The shape under with a round pit of the radius: every pixel whose centre lies within it is
// exactly depth levels lower, a flat floor with a sharp rim.
Shape Pit(Shape under, int centreColumn, int centreRow, int radius, int depth);
// Smooth value noise around the level, at most amplitude levels off it, features about cell
// pixels across; the same seed gives the same map.
Shape Noise(std::uint32_t seed, int level = 128, int amplitude = 24, int cell = 16);

// A well-mixed 32-bit value of a seed and two integers: the content's one source of randomness.
std::uint32_t ContentHash(std::uint32_t seed, std::int32_t x, std::int32_t y);
// The smooth step 3t^2 - 2t^3 from 0 at t = 0 to 1 at t = 1, flat at both ends: the ease of
// value noise and of ground blending into a flat place.
double Smooth(double t);
// Smooth value noise, -1 to 1, with its lattice points at whole x and y; a period above 0 repeats
// it every period lattice cells in both directions (tileable textures). Integer hashing only, so
// every run gives the same values.
double ValueNoise(std::uint32_t seed, double x, double y, int period = 0);

// An 8-bit grey-palette BMP of width x height levels (the encoder keeps bare levels as indices).
bool HeightMap(const std::string& path, int width, int height, const Shape& shape);
// The levels the map would hold, rows from the top.
std::vector<std::uint8_t> Levels(int width, int height, const Shape& shape);

// ---- Placement maps ----
struct PlacementDot
{
    int column, row;
    Rgb colour;
};

enum class PlacementBits
{
    Bgr24,  // what the placement passes read
    Grey8,  // each dot's red byte as a level: one byte per pixel where three are read
    Bgra32, // four bytes per pixel, alpha 255 at the dots
};

// Black everywhere but the dots; a dot outside the map is left out.
bool PlacementMap(const std::string& path, int width, int height, const std::vector<PlacementDot>& dots,
                  PlacementBits bits = PlacementBits::Bgr24);

// ---- Textures ----
struct Rgba
{
    std::uint8_t r, g, b, a;
};
using TexelFn = std::function<Rgba(int x, int y)>;

// A path ending in ".bmp" (any case) gives a 24-bit BMP without the alpha; any other a 32-bit TGA
// with 8 alpha bits. Rows from the top.
bool Texture(const std::string& path, int width, int height, const TexelFn& texel);

// ---- Sounds ----
// A sine tone of the frequency as 16-bit PCM mono at kSoundRate, faded in and out over 10 ms so it
// starts and ends without a click.
bool Wav(const std::string& path, double seconds, double hz);

} // namespace content

#pragma once
// The maps of the four jobsites the game ships (the scripts under "Levels" build them): for each a
// folder "Resources/Levels/<Site>" with its height, dig, force-LOD, colour, prop placement and tree
// placement bitmaps. Written by make_content, the same bytes every run.
//
// Every jobsite is 256 m a side with a map pixel every 2 m. The vehicles start at (128, 48) facing
// +z, at the end of a strip (x 112 to 144, z 40 to 170) that is flat at the start height and holds
// nothing, kept free for the jobs' own zones and objects. The places the jobs rely on (the Quarry's
// dig and dump zones and hopper, the Old Town's buildings, the Lumber Yard's placement zone) are
// flat at the same height. Sky, ground detail and tree textures are the demo set's.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/WorldContent.h"

namespace content {

inline constexpr int kJobsiteMapSize = 129;
// The relief every jobsite terrain is built with: 255 map levels are this many metres.
inline constexpr double kJobsiteRelief = 16.0;
// The map level of the start point, the strip and every other flat place.
inline constexpr int kJobsiteFlatLevel = 96;
inline constexpr SiteRect kJobsiteStrip = {112, 40, 144, 170};
inline constexpr double kJobsiteStartX = 128.0, kJobsiteStartZ = 48.0;
// Every jobsite's colour map paints a band this many metres wide along all four edges in yellow and
// black stripes: the edge a machine stops at, which the barriers there do not show.
inline constexpr double kJobsiteEdgeBand = 6.0;

// The placement maps' colours, as the scripts assign them.
inline constexpr Rgb kPlywoodSkidColour = {255, 0, 0};
inline constexpr Rgb kCrateColour = {0, 255, 0};
inline constexpr Rgb kAcUnitColour = {0, 0, 255};
inline constexpr Rgb kLog1Colour = {255, 255, 0};
inline constexpr Rgb kLog2Colour = {255, 0, 255};
inline constexpr Rgb kLog3Colour = {0, 255, 255};
inline constexpr Rgb kTrailerColour = {255, 128, 0};
inline constexpr Rgb kBrickSkidColour = {128, 0, 255};
inline constexpr Rgb kPottyColour = {0, 128, 255};
inline constexpr Rgb kConeColour = {255, 255, 255};
inline constexpr Rgb kPineColour = {0, 128, 0};
inline constexpr Rgb kOakColour = {128, 64, 0};

// A prop or tree at a site position (metres).
struct PlacedAt
{
    double x, z;
    Rgb colour;
};

struct JobsiteMaps
{
    const char* folder; // under "Resources/Levels/"
    std::uint32_t seed;
    int amplitude;               // map levels the ground rolls above and below the flat level
    std::vector<SiteRect> flats; // flat at the flat level, the ground easing into them
    std::vector<SiteRect> digs;  // where the dig map lies kDigDepthLevels below the ground
    std::vector<SiteRect> paved; // grey in the colour map
    std::vector<SiteRect> dirt;  // brown in the colour map
    std::vector<PlacedAt> props, trees;
    Rgb grass;
};
// The four jobsites in id order: Training Yard, Quarry, Old Town, Lumber Yard.
const std::vector<JobsiteMaps>& ShippedJobsites();

// The map levels of a jobsite, rows from the top (z 0).
std::vector<std::uint8_t> JobsiteHeightLevels(const JobsiteMaps& site);
std::vector<std::uint8_t> JobsiteDigLevels(const JobsiteMaps& site);

// Every jobsite file, relative to the game folder with '/' separators, in writing order.
const std::vector<std::string>& JobsiteManifest();
// Writes them under the game folder; every file is tried, false with a line on standard error for
// each one that could not be written.
bool WriteJobsites(const std::string& gameFolder);

} // namespace content

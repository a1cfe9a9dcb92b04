#pragma once
// The jobsite world's data: every model, texture and sound the world code opens by fixed name, the
// maps and textures of one demo jobsite, and a small hostile set for the world's readers. Written
// by make_content into the game's data tree (the hostile set only into a folder of its own), the
// same bytes for the same options.
//
// The demo jobsite's layout is given in site units: the terrain's side is 256 units, whatever the
// map size; with the default extent of 256 m a unit is a metre. Maps run x along their columns and
// z along their rows, row 0 at the top of the image.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldFixtures.h"

namespace content {

struct WorldOptions
{
    std::int64_t seed = 1;
    int mapSize = 257;     // pixels a side of the demo's height, dig, force-LOD and placement maps
    double extent = 256.0; // metres a side of the demo terrain
};

// The map size and extent make_content accepts.
inline constexpr int kMinMapSize = 2;
inline constexpr int kMaxMapSize = 2049;
// An empty text when the options can be written, else what is wrong with them.
std::string CheckWorldOptions(const WorldOptions& options);

// The relief height the demo terrain is built with (metres from the lowest to the highest map
// level): one map level is kDemoRelief / 255 m of ground.
inline constexpr double kDemoRelief = 16.0;
inline constexpr double kSiteUnits = 256.0;
// How much lower the dig map lies than the ground inside the dig zone, in map levels.
inline constexpr int kDigDepthLevels = 40;

struct SiteRect
{
    double x0, z0, x1, z1; // site units
};
// How far a point lies outside a rectangle (0 on or inside it), in site units.
double DistanceTo(const SiteRect& r, double x, double z);
// Whether a point lies in a rectangle, its edges included.
bool Inside(const SiteRect& r, double x, double z);
// The pixels whose positions lie inside a rectangle, both ends included; empty when last < first.
struct PixelRect
{
    int column0, row0, column1, row1;
    bool Contains(int column, int row) const
    {
        return column >= column0 && column <= column1 && row >= row0 && row <= row1;
    }
};
PixelRect ToPixels(const SiteRect& rect, int mapSize);

struct DemoLayout
{
    int flatLevel = 100; // the map level of every flat area
    SiteRect pad;        // the building's pad
    SiteRect digArea;    // flat ground around the dig zone
    SiteRect digZone;    // dug out in the dig map
    SiteRect dumpArea;   // flat ground around the dump zone
    SiteRect dumpZone;   // where the dirt should go
    SiteRect parking;    // the strip where the ten machines stand
};
const DemoLayout& GetDemoLayout();

// The prop and tree kinds of the demo placement maps: the model or texture a colour stands for.
struct PlacedKind
{
    const char* file; // as the demo script passes it
    Rgb colour;
};
const std::vector<PlacedKind>& DemoPropKinds();
const std::vector<PlacedKind>& DemoTreeKinds();
// The dots of "props.bmp" (wide: "props_wide.bmp", 8 pixels wider and taller, the same places
// shifted by 4 plus a few dots beyond the terrain) and "trees.bmp" at the map size.
std::vector<PlacementDot> DemoPropDots(int mapSize, bool wide);
std::vector<PlacementDot> DemoTreeDots(int mapSize);

// The demo maps' levels, rows from the top.
std::vector<std::uint8_t> DemoHeightLevels(const WorldOptions& options);
std::vector<std::uint8_t> DemoDigLevels(const WorldOptions& options);

// Every world file, relative to the game folder with '/' separators, in writing order. The same
// list at every option.
const std::vector<std::string>& WorldManifest();

// Writes the world set under the game folder. Every file is tried, so one failure hides no other;
// false, with a line on standard error per file, when any could not be written.
bool WriteWorldContent(const std::string& gameFolder, const WorldOptions& options);

// ---- Building pieces (the files under "Resources/Levels/Buildings/") ----
// The pieces a wall is built of, and the cells it leaves open for doors and windows.
struct WallPieces
{
    float width = 0.5f, height = 0.25f, depth = 0.25f; // metres
    float mass = 15.0f;                                // kilograms
    std::string texture;                               // tiling once a metre; plain brick when empty
    std::vector<std::pair<int, int>> openings;         // (column, row) cells left out
};
// The shipped walls' pieces: brick panels a metre square and a quarter thick.
WallPieces BrickPanels(std::vector<std::pair<int, int>> openings = {});
// A wall of across x rows pieces, one body "brick_<column>_<row>" per piece at its centre (none in
// an opening), neighbours sharing exactly coincident faces, the bottom row standing on y = 0 and
// centred on x = 0; points "bottom" (0, 0, 0) and "top" (0, height x rows, 0).
void BrickWall(ModelBuilder& model, int across, int rows, const WallPieces& pieces = {});
// A 3 m post standing on y = 0 inside its phantom "support_beam"; points "bottom" and "top".
void SupportPost(ModelBuilder& model);

// The hostile set (maps of wrong sizes and depths, truncated and oddly packed images, building
// pieces with too many face normals or none), into the folder; the file names it writes.
const std::vector<std::string>& HostileManifest();
bool WriteHostileSet(const std::string& folder);

} // namespace content

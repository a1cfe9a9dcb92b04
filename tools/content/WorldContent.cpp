/*
 * Builds the demo jobsite's data from the options. The layout's rectangles, in site units, become
 * pixel rectangles through ToPixels, and site positions become single pixels through At.
 * DemoHeightLevels makes noise that eases flat into those rectangles, DemoDigLevels lowers the dig
 * zone from it, and world::WriteMaps writes the height, dig, force-LOD, colour and three placement
 * maps from them. WriteWorldContent rejects bad options before anything is written, then runs each
 * group writer even after a failure. The layout, the kind tables and the manifests are
 * function-local statics, built on first call and shared afterwards.
 */
#include "tools/content/WorldContent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "render/images/qwBmpWriter.h"
#include "tools/content/ContentFiles.h"
#include "tools/content/WorldParts.h"

namespace content {

namespace {

// Every 64-bit seed to a 32-bit one, the high half mixed in rather than dropped.
std::uint32_t Seed32(std::int64_t seed)
{
    const auto u = static_cast<std::uint64_t>(seed);
    // The low half becomes the hash's seed and the high half its first coordinate, so seeds that
    // differ only above bit 31 still give different results; a negative seed wraps through the
    // unsigned cast.
    return ContentHash(static_cast<std::uint32_t>(u), static_cast<std::int32_t>(u >> 32), 0x5EED);
}

// Site units per pixel step of a map of the size.
double UnitsPerPixel(int mapSize)
{
    // At the default 257 pixels a side this is 256 / 256 = 1 unit per pixel, with pixel 0 and
    // pixel mapSize - 1 on the terrain's two edges; CheckWorldOptions keeps mapSize at 2 or more,
    // so the divisor is never zero.
    return kSiteUnits / (mapSize - 1);
}

// Rounds a site position to the nearest pixel and then adds the shift to both axes. At size 129
// the step is 2, so (101, 50) gives column lround(50.5) = 51 and row 25, or (55, 29) with a shift
// of 4.
PlacementDot At(double x, double z, int mapSize, Rgb colour, int shift = 0)
{
    const double step = UnitsPerPixel(mapSize);
    return {static_cast<int>(std::lround(x / step)) + shift, static_cast<int>(std::lround(z / step)) + shift, colour};
}

// Callers pass size x size levels with rows from the top, so the result is one square 8-bit image.
bool WriteLevels(const std::string& path, int size, const std::vector<std::uint8_t>& levels)
{
    const auto side = static_cast<std::uint32_t>(size);
    return WriteBmpBytes(path, qw::EncodeBmp8(side, side, levels));
}

// The colour of the ground at a point: paved, gravelled or dug where the layout says, grass
// elsewhere, paler with height and browner with slope.
Rgb GroundColour(const DemoLayout& layout, double x, double z, double level, double slope, std::uint32_t jitter)
{
    // Blends each channel linearly; t is clamped, so values beyond 0..1 give a or b exactly.
    const auto mix = [](Rgb a, Rgb b, double t) {
        t = std::clamp(t, 0.0, 1.0);
        const auto c = [t](std::uint8_t u, std::uint8_t v) {
            return static_cast<std::uint8_t>(std::lround(u + (v - u) * t));
        };
        return Rgb{c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
    };
    Rgb base;
    // The rectangles are tested in this order and the first match wins, so the pad takes
    // precedence over parking, and parking over the zones.
    if (Inside(layout.pad, x, z))
        base = {160, 160, 155};
    else if (Inside(layout.parking, x, z))
        base = {125, 120, 110};
    else if (Inside(layout.digZone, x, z) || Inside(layout.dumpZone, x, z))
        base = {125, 88, 52};
    else
        base = mix(mix(Rgb{70, 105, 45}, Rgb{125, 152, 72}, (level - layout.flatLevel + 16) / 32.0), Rgb{130, 115, 90},
                   slope / 1.5);
    // Adds the same offset, -6 to +6, to all three channels, so the jitter changes brightness and
    // not hue; each channel is clamped to 0..255.
    const int d = static_cast<int>(jitter % 13) - 6;
    const auto j = [d](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + d, 0, 255)); };
    return {j(base.r), j(base.g), j(base.b)};
}

} // namespace

double DistanceTo(const SiteRect& r, double x, double z)
{
    // On each axis the largest of the three terms is the gap past the nearer edge, or 0 within the
    // span. For example, x = 90 against 44..84 gives dx = 6, and with z inside the span the
    // distance is 6.
    const double dx = std::max({r.x0 - x, 0.0, x - r.x1});
    const double dz = std::max({r.z0 - z, 0.0, z - r.z1});
    return std::hypot(dx, dz);
}

bool Inside(const SiteRect& r, double x, double z)
{
    return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
}

PixelRect ToPixels(const SiteRect& rect, int mapSize)
{
    // Taking the ceiling of the start and the floor of the end keeps only pixels whose positions
    // lie inside the rectangle. eps stops an edge that falls exactly on a pixel from losing that
    // pixel to rounding. At size 100 the step is about 2.586, so the pad's 44..84 becomes columns
    // 18..32.
    const double step = UnitsPerPixel(mapSize);
    constexpr double eps = 1e-9;
    return {static_cast<int>(std::ceil(rect.x0 / step - eps)), static_cast<int>(std::ceil(rect.z0 / step - eps)),
            static_cast<int>(std::floor(rect.x1 / step + eps)), static_cast<int>(std::floor(rect.z1 / step + eps))};
}

const DemoLayout& GetDemoLayout()
{
    // Built on first call. flatLevel keeps its default of 100, and each zone lies inside its area
    // with a 12-unit margin on every side.
    static const DemoLayout layout = [] {
        DemoLayout l;
        l.pad = {44, 44, 84, 84};
        l.digArea = {140, 40, 204, 104};
        l.digZone = {152, 52, 192, 92};
        l.dumpArea = {140, 120, 204, 176};
        l.dumpZone = {152, 132, 192, 164};
        l.parking = {40, 184, 130, 196};
        return l;
    }();
    return layout;
}

std::string CheckWorldOptions(const WorldOptions& options)
{
    // The map size is checked before the extent, and only the first problem is reported; a NaN
    // extent fails the isfinite test.
    if (options.mapSize < kMinMapSize || options.mapSize > kMaxMapSize)
        return "the map size must be " + std::to_string(kMinMapSize) + " to " + std::to_string(kMaxMapSize);
    // Sizes are stored as floats.
    if (!std::isfinite(options.extent) || options.extent <= 0.0 || options.extent > FLT_MAX)
        return "the extent must be a finite number of metres above 0";
    // An empty result means the options are acceptable; WriteWorldContent tests for exactly that.
    return {};
}

const std::vector<PlacedKind>& DemoPropKinds()
{
    // Each colour is the key a placement map's dot is matched by. DemoPropDots indexes its
    // position lists by the same k, so this order and that one must change together.
    static const std::vector<PlacedKind> kinds = {
        {"Resources/Levels/Models/plywood_skid.qmf", {255, 0, 0}},
        {"Resources/Levels/Models/wood_crate.qmf", {0, 255, 0}},
        {"Resources/Levels/Models/ac_unit.qmf", {0, 0, 255}},
        {"Resources/Levels/Models/log1.qmf", {255, 255, 0}},
        {"Resources/Levels/Models/log2.qmf", {255, 0, 255}},
        {"Resources/Levels/Models/log3.qmf", {0, 255, 255}},
        {"Resources/Levels/Models/flatbed_trailer.qmf", {255, 128, 0}},
        {"Resources/Levels/Models/brick_skid_v2.qmf", {128, 0, 255}},
        {"Resources/Levels/Models/porta_potty.qmf", {0, 128, 255}},
    };
    return kinds;
}

const std::vector<PlacedKind>& DemoTreeKinds()
{
    static const std::vector<PlacedKind> kinds = {
        {"Resources/Levels/Trees/pine.tga", {0, 128, 0}},
        {"Resources/Levels/Trees/oak.tga", {128, 64, 0}},
    };
    return kinds;
}

std::vector<PlacementDot> DemoPropDots(int mapSize, bool wide)
{
    // Site positions of each kind, in the order of DemoPropKinds.
    static const std::vector<std::vector<std::pair<double, double>>> places = {
        {{100, 50}, {100, 56}},
        {{100, 64}, {106, 64}},
        {{100, 74}},
        {{30, 120}},
        {{30, 126}},
        {{30, 132}},
        {{60, 150}},
        {{110, 40}, {116, 40}, {122, 40}},
        {{20, 180}, {20, 188}},
    };
    std::vector<PlacementDot> dots;
    // A shift of 4 puts the same places in the middle of the image that is 8 pixels wider, leaving
    // 4 spare pixels on each side.
    const int shift = wide ? 4 : 0;
    for (std::size_t k = 0; k < places.size(); ++k)
        for (const auto& [x, z] : places[k])
            dots.push_back(At(x, z, mapSize, DemoPropKinds()[k].colour, shift));
    if (wide) {
        // Beyond the terrain: the margin the wider image adds.
        dots.push_back({1, 1, DemoPropKinds()[0].colour});
        // With the shift, the last terrain pixel is mapSize + 3. This dot, like (1, 1) before the
        // shift, lies in the wide image's margin and off the terrain.
        dots.push_back({mapSize + 6, 2, DemoPropKinds()[2].colour});
    }
    return dots;
}

std::vector<PlacementDot> DemoTreeDots(int mapSize)
{
    // Trees are placed in site units, so they keep their ground positions at any map size. Pines
    // take the first tree kind's colour and oaks the second.
    static const std::pair<double, double> pines[] = {{10, 10},   {20, 230}, {240, 20},
                                                      {230, 240}, {120, 10}, {250, 120}};
    static const std::pair<double, double> oaks[] = {{10, 100}, {130, 240}, {245, 200}, {80, 120}, {215, 60}};
    std::vector<PlacementDot> dots;
    for (const auto& [x, z] : pines)
        dots.push_back(At(x, z, mapSize, DemoTreeKinds()[0].colour));
    for (const auto& [x, z] : oaks)
        dots.push_back(At(x, z, mapSize, DemoTreeKinds()[1].colour));
    return dots;
}

std::vector<std::uint8_t> DemoHeightLevels(const WorldOptions& options)
{
    const DemoLayout& layout = GetDemoLayout();
    const SiteRect flats[] = {layout.pad, layout.digArea, layout.dumpArea, layout.parking};
    PixelRect flatPixels[4];
    // The flats are converted to pixels once, outside the per-pixel function.
    for (int i = 0; i < 4; ++i)
        flatPixels[i] = ToPixels(flats[i], options.mapSize);
    const double step = UnitsPerPixel(options.mapSize);
    const std::uint32_t seed = Seed32(options.seed);
    // Gentle noise of 16 levels either way over features 64 units across, eased into the flat
    // areas over 32 units: at the default size no slope passes about 6 degrees.
    return Levels(options.mapSize, options.mapSize, [&](int column, int row) {
        // Pixels inside a flat's pixel rectangle get exactly flatLevel, untouched by noise or
        // rounding.
        for (const PixelRect& flat : flatPixels)
            if (flat.Contains(column, row))
                return layout.flatLevel;
        const double x = column * step, z = row * step;
        const double noise = layout.flatLevel + 16.0 * ValueNoise(seed, x / 64.0, z / 64.0);
        double weight = 0.0;
        for (const SiteRect& flat : flats)
            weight = std::max(weight, 1.0 - Smooth(std::min(DistanceTo(flat, x, z) / 32.0, 1.0)));
        return static_cast<int>(std::lround(noise + (layout.flatLevel - noise) * weight));
    });
}

std::vector<std::uint8_t> DemoDigLevels(const WorldOptions& options)
{
    std::vector<std::uint8_t> levels = DemoHeightLevels(options);
    const PixelRect zone = ToPixels(GetDemoLayout().digZone, options.mapSize);
    for (int row = 0; row < options.mapSize; ++row)
        for (int column = 0; column < options.mapSize; ++column)
            if (zone.Contains(column, row)) {
                // Indexes row by row from the top, the same order Levels fills the vector in; a
                // zone level of 100 becomes 60, and anything below 40 stops at 0.
                std::uint8_t& level = levels[std::size_t(row) * std::size_t(options.mapSize) + std::size_t(column)];
                level = static_cast<std::uint8_t>(std::max(0, level - kDigDepthLevels));
            }
    return levels;
}

namespace world {

const std::vector<std::string>& MapFiles()
{
    // Lists the maps in the order WriteMaps writes them.
    static const std::vector<std::string> names = {
        "Resources/Levels/Demo/height.bmp",    "Resources/Levels/Demo/dig.bmp",   "Resources/Levels/Demo/forcelod.bmp",
        "Resources/Levels/Demo/colour.bmp",    "Resources/Levels/Demo/props.bmp", "Resources/Levels/Demo/trees.bmp",
        "Resources/Levels/Demo/props_wide.bmp"};
    return names;
}

bool WriteMaps(const std::string& folder, const WorldOptions& options)
{
    const int size = options.mapSize;
    const std::string demo = folder + "/Resources/Levels/Demo/";
    // Kept after writing, because the colour map samples it.
    const std::vector<std::uint8_t> height = DemoHeightLevels(options);
    bool ok = WriteLevels(demo + "height.bmp", size, height);
    // The call comes before && ok, so each map is written even after an earlier failure.
    ok = WriteLevels(demo + "dig.bmp", size, DemoDigLevels(options)) && ok;

    // A few pixels over the dig zone ask for full detail there: its corners and its centre.
    const PixelRect zone = ToPixels(GetDemoLayout().digZone, size);
    std::vector<std::uint8_t> lod(std::size_t(size) * std::size_t(size), 0);
    for (const auto& [c, r] : {std::pair{zone.column0, zone.row0},
                               {zone.column1, zone.row0},
                               {zone.column0, zone.row1},
                               {zone.column1, zone.row1},
                               {(zone.column0 + zone.column1) / 2, (zone.row0 + zone.row1) / 2}})
        if (c >= 0 && r >= 0 && c < size && r < size)
            lod[std::size_t(r) * std::size_t(size) + std::size_t(c)] = 255;
    ok = WriteLevels(demo + "forcelod.bmp", size, lod) && ok;

    // The colour map samples the height map between its pixels.
    constexpr int colourSide = 1024;
    const DemoLayout& layout = GetDemoLayout();
    const auto levelAt = [&](int c, int r) {
        c = std::clamp(c, 0, size - 1);
        r = std::clamp(r, 0, size - 1);
        return static_cast<double>(height[std::size_t(r) * std::size_t(size) + std::size_t(c)]);
    };
    Canvas colour(colourSide, colourSide, {0, 0, 0});
    const std::uint32_t seed = Seed32(options.seed);
    // Maps colour pixels 0 and 1023 onto height pixels 0 and size - 1; at size 257 each colour
    // pixel moves about 0.25 of a height pixel.
    const double perPixel = static_cast<double>(size - 1) / (colourSide - 1);
    for (int v = 0; v < colourSide; ++v)
        for (int u = 0; u < colourSide; ++u) {
            const double fc = u * perPixel, fr = v * perPixel;
            // Truncation acts as floor here because fc and fr are never negative. levelAt clamps,
            // so reading c + 1 at the last column returns the last column again.
            const int c = static_cast<int>(fc), r = static_cast<int>(fr);
            const double tc = fc - c, tr = fr - r;
            const double top = levelAt(c, r) + (levelAt(c + 1, r) - levelAt(c, r)) * tc;
            const double bottom = levelAt(c, r + 1) + (levelAt(c + 1, r + 1) - levelAt(c, r + 1)) * tc;
            const double level = top + (bottom - top) * tr;
            // Levels per site unit, the steepest way.
            const double gx = (levelAt(c + 1, r) - levelAt(c - 1, r)) * 0.5 / UnitsPerPixel(size);
            const double gz = (levelAt(c, r + 1) - levelAt(c, r - 1)) * 0.5 / UnitsPerPixel(size);
            // The site position comes straight from the colour pixel, so the layout tests do not
            // depend on the map size.
            const double x = u * kSiteUnits / (colourSide - 1), z = v * kSiteUnits / (colourSide - 1);
            colour.FillRect(u, v, u + 1, v + 1,
                            GroundColour(layout, x, z, level, std::hypot(gx, gz), ContentHash(seed, u, v)));
        }
    ok = WriteBmp(demo + "colour.bmp", colour) && ok;

    ok = PlacementMap(demo + "props.bmp", size, size, DemoPropDots(size, false)) && ok;
    ok = PlacementMap(demo + "trees.bmp", size, size, DemoTreeDots(size)) && ok;
    // The wide map is 8 pixels larger than the map size on each axis to hold the shifted dots and
    // the margin dots.
    ok = PlacementMap(demo + "props_wide.bmp", size + 8, size + 8, DemoPropDots(size, true)) && ok;
    return ok;
}

} // namespace world

const std::vector<std::string>& WorldManifest()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        // Concatenates the groups in the order WriteWorldContent writes them: models, particles,
        // sounds, maps, textures.
        for (const auto* group : {&world::ModelFiles(), &world::ParticleFiles(), &world::SoundFiles(),
                                  &world::MapFiles(), &world::TextureFiles()})
            out.insert(out.end(), group->begin(), group->end());
        return out;
    }();
    return names;
}

bool WriteWorldContent(const std::string& gameFolder, const WorldOptions& options)
{
    // Invalid options stop the run here, before any file is written.
    if (const std::string problem = CheckWorldOptions(options); !problem.empty()) {
        std::fprintf(stderr, "cannot write the world content: %s\n", problem.c_str());
        return false;
    }
    // Every group is tried, so one failure does not hide another.
    bool ok = world::WriteModels(gameFolder, options);
    ok = world::WriteParticles(gameFolder) && ok;
    ok = world::WriteSounds(gameFolder) && ok;
    ok = world::WriteMaps(gameFolder, options) && ok;
    ok = world::WriteTextures(gameFolder) && ok;
    return ok;
}

} // namespace content

/*
 * Builds the map bitmaps of the four shipped jobsites. Each site is one JobsiteMaps value made by
 * a builder function; ShippedJobsites caches all four, and WriteSite turns one into six files. The
 * height levels are value noise eased toward the flat level near every flat rectangle. The dig map
 * lowers those levels inside the dig rectangles, and the force-LOD map marks each dig area's
 * corners and centre. The colour map is painted from the height levels plus the site's edge, dirt
 * and paved regions, and props and trees become placement dots. JobsiteManifest builds its paths
 * from kFiles, which holds the same file names in the same order WriteSite writes them.
 */
#include "tools/content/ContentJobsites.h"

#include <algorithm>
#include <cmath>

#include "render/images/qwBmpWriter.h"
#include "tools/content/ContentCanvas.h"

namespace content {

namespace {

// Pixel 0 and pixel kJobsiteMapSize - 1 lie on the two site edges, so the site spans 128 steps,
// not 129.
constexpr double kStep = kSiteUnits / (kJobsiteMapSize - 1); // metres per map pixel
// The colour map has its own resolution, four times finer than the height map; WriteColour samples
// the height map for each colour pixel.
constexpr int kColourSide = 512;
// The ground eases from its rolling shape into a flat place over this many metres.
constexpr double kEasing = 24.0;
// Around the strip the ground is flat a little wider, so nothing rolls right at its edge.
constexpr SiteRect kApron = {100, 28, 156, 182};
// The jobsite's edge band is painted in yellow and black stripes this wide (along the edge),
// running diagonally, so a driver sees where the ground ends before the machine stops against the
// undrawn barrier.
constexpr double kEdgeStripe = 2.0;
constexpr Rgb kEdgeYellow = {236, 188, 30}, kEdgeBlack = {36, 34, 32};

Rgb EdgeStripe(double x, double z)
{
    // Stripes run diagonally because x + z stays constant along a diagonal. For example, x + z = 1
    // gives floor(0.5) = 0, which is yellow, and x + z = 3 gives 1, which is black.
    return static_cast<long>(std::floor((x + z) / kEdgeStripe)) % 2 == 0 ? kEdgeYellow : kEdgeBlack;
}

bool InsideAny(const std::vector<SiteRect>& rects, double x, double z)
{
    return std::any_of(rects.begin(), rects.end(), [&](const SiteRect& r) { return Inside(r, x, z); });
}

// Clamps t first, so t = 1.3 returns b exactly and a negative t returns a.
Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto c = [t](std::uint8_t u, std::uint8_t v) {
        // The bytes are promoted to int, so v - u may be negative; with u = 200, v = 100 and t =
        // 0.25 the result is 175.
        return static_cast<std::uint8_t>(std::lround(u + (v - u) * t));
    };
    return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b)};
}

// Spaces count placements evenly from (x0, z0) by (dx, dz). A count of 1 with zero steps places a
// single item.
std::vector<PlacedAt> Row(Rgb colour, double x0, double z0, double dx, double dz, int count)
{
    std::vector<PlacedAt> out;
    for (int i = 0; i < count; ++i)
        out.push_back({x0 + dx * i, z0 + dz * i, colour});
    return out;
}

void Append(std::vector<PlacedAt>& to, const std::vector<PlacedAt>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

JobsiteMaps TrainingYard()
{
    // The aggregate follows the struct's field order: folder, seed 11, amplitude 10, then six
    // empty lists (flats, digs, paved, dirt, props, trees), then the grass colour.
    JobsiteMaps s{"TrainingYard", 11, 10, {}, {}, {}, {}, {}, {}, {92, 128, 56}};
    // A practice dirt patch west of the strip, a stack of skids and crates east of it.
    const SiteRect patch = {40, 72, 72, 104};
    // The flat {28, 60, 84, 116} surrounds the dig patch with a 12 m margin on every side, so the
    // ground is level before it reaches the patch.
    s.flats = {kApron, {28, 60, 84, 116}, {188, 56, 220, 92}};
    s.digs = {patch};
    s.dirt = {patch};
    s.paved = {kJobsiteStrip};
    // Cones line both sides of the strip.
    Append(s.props, Row(kConeColour, 108, 40, 0, 20, 7));
    Append(s.props, Row(kConeColour, 148, 40, 0, 20, 7));
    Append(s.props, Row(kPlywoodSkidColour, 198, 66, 8, 0, 2));
    Append(s.props, Row(kCrateColour, 198, 80, 8, 0, 2));
    for (const double x : {12.0, 244.0})
        Append(s.trees, Row(kPineColour, x, 12, 0, 57, 5));
    Append(s.trees, Row(kOakColour, 60, 244, 140, 0, 2));
    Append(s.trees, Row(kOakColour, 60, 12, 140, 0, 2));
    return s;
}

JobsiteMaps Quarry()
{
    JobsiteMaps s{"Quarry", 22, 28, {}, {}, {}, {}, {}, {}, {112, 118, 70}};
    const SiteRect dig = {60, 90, 90, 120}, dump = {166, 90, 196, 120};
    // The dump area takes in the hopper at (181, 150); the wash-house by the west edge.
    s.flats = {kApron, {48, 78, 102, 132}, {154, 78, 208, 162}, {30, 140, 56, 166}};
    s.digs = {dig};
    // The dirt covers the whole flat around the dig, not only the dig rectangle.
    s.dirt = {{48, 78, 102, 132}, dump};
    s.paved = {kJobsiteStrip, {168, 140, 194, 160}};
    Append(s.props, Row(kPottyColour, 40, 150, 0, 8, 2));
    Append(s.props, Row(kBrickSkidColour, 214, 180, 8, 0, 2));
    Append(s.trees, Row(kPineColour, 12, 20, 0, 55, 5));
    Append(s.trees, Row(kPineColour, 244, 20, 0, 55, 5));
    return s;
}

JobsiteMaps OldTown()
{
    JobsiteMaps s{"OldTown", 33, 14, {}, {}, {}, {}, {}, {}, {84, 132, 60}};
    const SiteRect west = {44, 94, 96, 146}, east = {164, 94, 216, 146}, street = {0, 178, 256, 194};
    // The street's flat is 4 m wider than the paved street on each side (z 174 to 198 against 178
    // to 194).
    s.flats = {kApron, west, east, {0, 174, 256, 198}};
    // The building plots are paved as well as flat.
    s.paved = {kJobsiteStrip, west, east, street};
    // Cones along the street, away from the strip.
    Append(s.props, Row(kConeColour, 20, 186, 30, 0, 3));
    Append(s.props, Row(kConeColour, 176, 186, 30, 0, 3));
    Append(s.props, Row(kPottyColour, 20, 160, 8, 0, 2));
    Append(s.props, Row(kBrickSkidColour, 226, 160, 8, 0, 2));
    Append(s.trees, Row(kOakColour, 20, 210, 30, 0, 3));
    Append(s.trees, Row(kOakColour, 176, 210, 30, 0, 3));
    Append(s.trees, Row(kPineColour, 12, 20, 232, 0, 2));
    Append(s.trees, Row(kPineColour, 12, 244, 232, 0, 2));
    return s;
}

JobsiteMaps LumberYard()
{
    JobsiteMaps s{"LumberYard", 44, 18, {}, {}, {}, {}, {}, {}, {70, 110, 48}};
    const SiteRect yard = {40, 70, 100, 160}, logs = {160, 60, 230, 160};
    s.flats = {kApron, yard, logs};
    s.paved = {kJobsiteStrip, yard};
    s.dirt = {logs};
    // The skids wait west of the placement zone (76 to 84, 96 to 104), which stays clear.
    Append(s.props, Row(kPlywoodSkidColour, 58, 92, 0, 8, 3));
    Append(s.props, Row(kCrateColour, 50, 130, 6, 0, 3));
    Append(s.props, Row(kAcUnitColour, 88, 140, 6, 0, 2));
    Append(s.props, Row(kLog1Colour, 176, 76, 0, 8, 2));
    Append(s.props, Row(kLog2Colour, 188, 76, 0, 8, 2));
    Append(s.props, Row(kLog3Colour, 200, 76, 0, 8, 2));
    // With zero steps and a count of 1, this is a single trailer.
    Append(s.props, Row(kTrailerColour, 204, 130, 0, 0, 1));
    // A wood lot on the far side, and oaks along the east edge.
    for (const double z : {196.0, 218.0, 240.0}) {
        Append(s.trees, Row(kPineColour, 14, z, 22, 0, 4));
        Append(s.trees, Row(kPineColour, 176, z, 22, 0, 4));
    }
    Append(s.trees, Row(kOakColour, 244, 16, 0, 20, 3));
    return s;
}

std::vector<PlacementDot> Dots(const std::vector<PlacedAt>& placed)
{
    // Rounds metres to the nearest map pixel. With the 2 m step, a cone at (108, 40) lands on
    // column 54, row 20.
    std::vector<PlacementDot> dots;
    for (const PlacedAt& p : placed)
        dots.push_back(
            {static_cast<int>(std::lround(p.x / kStep)), static_cast<int>(std::lround(p.z / kStep)), p.colour});
    return dots;
}

bool WriteLevels(const std::string& path, const std::vector<std::uint8_t>& levels)
{
    // Written as a single-channel 8-bit bitmap, 129 pixels a side.
    const auto side = static_cast<std::uint32_t>(kJobsiteMapSize);
    return WriteBmpBytes(path, qw::EncodeBmp8(side, side, levels));
}

std::string Folder(const JobsiteMaps& site)
{
    return std::string("Resources/Levels/") + site.folder + "/";
}

// WriteSite writes the same six files in this order, so the manifest matches the order of writing.
const char* const kFiles[] = {"height.bmp", "dig.bmp", "forcelod.bmp", "colour.bmp", "props.bmp", "trees.bmp"};

bool WriteColour(const std::string& path, const JobsiteMaps& site, const std::vector<std::uint8_t>& height)
{
    const int size = kJobsiteMapSize;
    // Clamping the coordinates makes the central differences at the map's borders reuse the edge
    // values instead of reading past the vector.
    const auto levelAt = [&](int c, int r) {
        c = std::clamp(c, 0, size - 1);
        r = std::clamp(r, 0, size - 1);
        return static_cast<double>(height[std::size_t(r) * std::size_t(size) + std::size_t(c)]);
    };
    Canvas colour(kColourSide, kColourSide, {0, 0, 0});
    // perPixel is 128 / 511, so colour pixel u lies over map column floor(u * perPixel). For
    // example, u = 511 maps to column 128 and u = 4 maps to column 1.
    const double perPixel = static_cast<double>(size - 1) / (kColourSide - 1);
    for (int v = 0; v < kColourSide; ++v)
        for (int u = 0; u < kColourSide; ++u) {
            // x and z run from 0 to kSiteUnits inclusive, so the first and last colour pixels sit
            // on the site edges.
            const double x = u * kSiteUnits / (kColourSide - 1), z = v * kSiteUnits / (kColourSide - 1);
            const int c = static_cast<int>(u * perPixel), r = static_cast<int>(v * perPixel);
            Rgb base;
            // The tests run in order of priority: the edge band beats dirt, dirt beats paved, and
            // grass is used only when none of them apply.
            if (const double edge = std::min({x, z, kSiteUnits - x, kSiteUnits - z}); edge < kJobsiteEdgeBand)
                base = EdgeStripe(x, z);
            else if (InsideAny(site.dirt, x, z))
                base = {125, 88, 52};
            else if (InsideAny(site.paved, x, z))
                base = {150, 146, 138};
            else {
                // A central difference over two map steps gives the slope in map levels per metre.
                const double gx = (levelAt(c + 1, r) - levelAt(c - 1, r)) * 0.5 / kStep;
                const double gz = (levelAt(c, r + 1) - levelAt(c, r - 1)) * 0.5 / kStep;
                // With amplitude 10 and level 106, rise is 10 / 21, about 0.48, so the grass moves
                // about 98% of the way to the lighter tone. A level of 86 moves it only about 2%.
                const double rise = (levelAt(c, r) - kJobsiteFlatLevel) / (2.0 * site.amplitude + 1.0);
                // Steeper ground turns browner; at a slope of 1.5 levels per metre or more, the
                // brown colour replaces the grass completely.
                base = Mix(Mix(site.grass, Rgb{140, 150, 90}, 0.5 + rise), Rgb{130, 115, 90}, std::hypot(gx, gz) / 1.5);
            }
            // Every pixel gets a brightness jitter from -6 to 6, keyed by the site's seed and the
            // pixel, and the same on every run.
            const int d = static_cast<int>(ContentHash(site.seed, u, v) % 13) - 6;
            const auto j = [d](std::uint8_t value) { return static_cast<std::uint8_t>(std::clamp(value + d, 0, 255)); };
            colour.FillRect(u, v, u + 1, v + 1, {j(base.r), j(base.g), j(base.b)});
        }
    return WriteBmp(path, colour);
}

bool WriteSite(const std::string& gameFolder, const JobsiteMaps& site)
{
    const std::string folder = gameFolder + "/" + Folder(site);
    const std::vector<std::uint8_t> height = JobsiteHeightLevels(site);
    // The height levels are computed once and reused for the colour map. JobsiteDigLevels computes
    // its own copy.
    bool ok = WriteLevels(folder + "height.bmp", height);
    ok = WriteLevels(folder + "dig.bmp", JobsiteDigLevels(site)) && ok;
    // Full detail asked for at the corners and centre of every dig area.
    std::vector<std::uint8_t> lod(height.size(), 0);
    for (const SiteRect& dig : site.digs) {
        const PixelRect p = ToPixels(dig, kJobsiteMapSize);
        // Uses the same pixel rectangle that JobsiteDigLevels lowers, so the marked corners lie on
        // the dug area's inclusive corners.
        for (const auto& [c, r] : {std::pair{p.column0, p.row0},
                                   {p.column1, p.row0},
                                   {p.column0, p.row1},
                                   {p.column1, p.row1},
                                   {(p.column0 + p.column1) / 2, (p.row0 + p.row1) / 2}})
            lod[std::size_t(r) * std::size_t(kJobsiteMapSize) + std::size_t(c)] = 255;
    }
    ok = WriteLevels(folder + "forcelod.bmp", lod) && ok;
    ok = WriteColour(folder + "colour.bmp", site, height) && ok;
    ok = PlacementMap(folder + "props.bmp", kJobsiteMapSize, kJobsiteMapSize, Dots(site.props)) && ok;
    ok = PlacementMap(folder + "trees.bmp", kJobsiteMapSize, kJobsiteMapSize, Dots(site.trees)) && ok;
    return ok;
}

} // namespace

const std::vector<JobsiteMaps>& ShippedJobsites()
{
    // The local static is built on the first call and shared by every later caller, including
    // JobsiteManifest. The order is the jobsite id order.
    static const std::vector<JobsiteMaps> sites = {TrainingYard(), Quarry(), OldTown(), LumberYard()};
    return sites;
}

std::vector<std::uint8_t> JobsiteHeightLevels(const JobsiteMaps& site)
{
    std::vector<PixelRect> flatPixels;
    for (const SiteRect& flat : site.flats)
        flatPixels.push_back(ToPixels(flat, kJobsiteMapSize));
    // A pixel inside any flat's pixel rectangle is exactly the flat level, with no noise added.
    return Levels(kJobsiteMapSize, kJobsiteMapSize, [&](int column, int row) {
        for (const PixelRect& flat : flatPixels)
            if (flat.Contains(column, row))
                return kJobsiteFlatLevel;
        const double x = column * kStep, z = row * kStep;
        const double noise = kJobsiteFlatLevel + site.amplitude * ValueNoise(site.seed, x / 64.0, z / 64.0);
        double weight = 0.0;
        for (const SiteRect& flat : site.flats)
            weight = std::max(weight, 1.0 - Smooth(std::min(DistanceTo(flat, x, z) / kEasing, 1.0)));
        // For example, noise 106 with weight 0.5 gives 106 + (96 - 106) * 0.5 = 101.
        return static_cast<int>(std::lround(noise + (kJobsiteFlatLevel - noise) * weight));
    });
}

std::vector<std::uint8_t> JobsiteDigLevels(const JobsiteMaps& site)
{
    std::vector<std::uint8_t> levels = JobsiteHeightLevels(site);
    for (const SiteRect& dig : site.digs) {
        const PixelRect p = ToPixels(dig, kJobsiteMapSize);
        for (int row = p.row0; row <= p.row1; ++row)
            for (int column = p.column0; column <= p.column1; ++column) {
                std::uint8_t& level = levels[std::size_t(row) * std::size_t(kJobsiteMapSize) + std::size_t(column)];
                // The subtraction is done in int and floored at 0, so a level shallower than
                // kDigDepthLevels becomes 0 instead of wrapping around.
                level = static_cast<std::uint8_t>(std::max(0, level - kDigDepthLevels));
            }
    }
    return levels;
}

const std::vector<std::string>& JobsiteManifest()
{
    // The list is built once, on first use, from the cached sites and kFiles.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const JobsiteMaps& site : ShippedJobsites())
            for (const char* file : kFiles)
                out.push_back(Folder(site) + file);
        return out;
    }();
    return names;
}

bool WriteJobsites(const std::string& gameFolder)
{
    bool ok = true;
    for (const JobsiteMaps& site : ShippedJobsites())
        ok = WriteSite(gameFolder, site) && ok;
    return ok;
}

} // namespace content

/*
 * Holds the dig and dump zones and an optional dig map, and measures them against the terrain's
 * heights. GetDigAllowance limits each dig by the map's floor. GetDumpAccuracy and GetDigZoneFill
 * compare the current heights with the initial copy that MakeInitialHeights provides when a zone
 * is added. Until that copy exists, both measures return 0.
 */
#include "world/terrain/qwTerrainZones.h"

#include <algorithm>
#include <cmath>

#include "render/images/qwBmpImage.h"
#include "world/terrain/qwDirtZones.h"
#include "world/terrain/qwTerrain.h"

namespace {

// trunc(v), clamped to lo..hi in double first, so a zone far outside the grid reads no sample.
int ClampedIndex(double v, int lo, int hi)
{
    // Clamping in double first keeps a huge v such as 1e12 out of the int conversion.
    return int(std::clamp(std::trunc(v), double(lo), double(hi)));
}

} // namespace

qwTerrainZones::qwTerrainZones(qwTerrain& terrain) : terrain_(terrain) {}

qwTerrainZones::~qwTerrainZones() = default;

void qwTerrainZones::AddDigZone(float x0, float z0, float x1, float z1, float depth)
{
    // Non-finite input adds nothing. The corners are stored sorted, so x0 <= x1 and z0 <= z1.
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1) || !std::isfinite(depth))
        return;
    terrain_.Heights().MakeInitialHeights();
    digZones_.push_back(
        std::make_unique<qwDigZone>(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1), depth));
}

void qwTerrainZones::AddDumpZone(float x0, float z0, float x1, float z1)
{
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1))
        return;
    terrain_.Heights().MakeInitialHeights();
    dumpZones_.push_back(
        std::make_unique<qwDumpZone>(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1)));
}

std::string qwTerrainZones::SetDigMap(const std::string& name)
{
    // Cleared first, so any failure below leaves no map and digging unlimited. The return value is
    // the reason text, empty on success.
    digFloors_.clear();
    if (!terrain_.IsBuilt())
        return {};
    qwBmpImage image;
    std::string cause = qwTerrain::ReadGroundMap(name, image, "a dig map");
    if (cause.empty())
        cause = terrain_.DescribeOtherSize(image);
    if (!cause.empty())
        return cause;
    // The height map's own formula: a pixel gives the lowest sample digging may reach.
    const float relief = terrain_.Grid().relief;
    // With relief 10, s = 16384, so k is about 64.25 and base is 16384. Pixel 0 then gives a floor
    // of 16384 and pixel 255 gives 32768.
    const float s = 32768.0f * relief / (relief + 10.0f);
    const float k = s / 255.0f;
    const int base = int(32768.0f - s);
    const std::uint8_t* pixels = image.GetPixels();
    digFloors_.resize(terrain_.Heights().GetHeights().size());
    for (std::size_t n = 0; n < digFloors_.size(); ++n)
        digFloors_[n] = static_cast<std::uint16_t>(int(float(pixels[n]) * k) + base);
    return {};
}

float qwTerrainZones::GetDigAllowance(int column, int row, float amount) const
{
    const qwTerrainGrid& grid = terrain_.Grid();
    if (!grid.Movable(column, row))
        return 0.0f;
    // Without a map, any requested amount is allowed on a movable sample.
    if (digFloors_.empty())
        return amount;
    const std::size_t n = grid.Index(column, row);
    const int allowed = int(terrain_.Heights().GetHeights()[n]) - int(digFloors_[n]);
    if (allowed <= 0)
        return 0.0f;
    // Height 20000 over a floor of 19900 at 0.01 metres per unit leaves 1 metre, so a request of 3
    // gets 1.
    return std::min(float(allowed) * terrain_.Grid().metresPerUnit, amount);
}

bool qwTerrainZones::IsInDumpZone(int column, int row) const
{
    // The measures place vertex (i, j) at i x sizeX / columns, not / (columns - 1).
    const float x = float(column) * terrain_.Grid().sizeX / float(terrain_.Grid().columns);
    const float z = float(row) * terrain_.Grid().sizeZ / float(terrain_.Grid().rows);
    // Bounds are inclusive. The first zone that holds the point decides.
    for (const auto& zone : dumpZones_)
        if (zone->x0 <= x && x <= zone->x1 && zone->z0 <= z && z <= zone->z1)
            return true;
    return false;
}

float qwTerrainZones::GetDumpAccuracy() const
{
    const std::vector<std::uint16_t>& heights = terrain_.Heights().GetHeights();
    const std::vector<std::uint16_t>& initial = terrain_.Heights().GetInitialHeights();
    if (initial.empty())
        return 0.0f;
    const int columns = terrain_.Grid().columns, rows = terrain_.Grid().rows;
    std::int64_t inside = 0, outside = 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const std::size_t n = terrain_.Grid().Index(i, j);
            // Lowered samples are ignored. The 64-bit sums keep large grids from overflowing.
            const int raised = int(heights[n]) - int(initial[n]);
            if (raised > 0)
                (IsInDumpZone(i, j) ? inside : outside) += raised;
        }
    if (inside + outside == 0)
        return 0.0f;
    // The share of raised units lying in dump zones, as a percentage: 300 inside and 100 outside
    // give 75.
    return float(double(inside) / double(inside + outside) * 100.0);
}

float qwTerrainZones::GetDigZoneArea() const
{
    float area = 0.0f;
    for (const auto& zone : digZones_)
        area += std::fabs((zone->z1 - zone->z0) * (zone->x1 - zone->x0));
    return area;
}

float qwTerrainZones::GetDigZoneFill() const
{
    const std::vector<std::uint16_t>& heights = terrain_.Heights().GetHeights();
    const std::vector<std::uint16_t>& initial = terrain_.Heights().GetInitialHeights();
    if (initial.empty())
        return 0.0f;
    const int columns = terrain_.Grid().columns, rows = terrain_.Grid().rows;
    const float sizeX = terrain_.Grid().sizeX, sizeZ = terrain_.Grid().sizeZ;
    const float metresPerUnit = terrain_.Grid().metresPerUnit;
    float total = 0.0f;
    for (const auto& zone : digZones_) {
        // Half-open sample ranges on each axis, clamped to the grid.
        const int c0 = ClampedIndex(double(zone->x0) * columns / sizeX, 0, columns);
        const int c1 = ClampedIndex(double(zone->x1) * columns / sizeX, 0, columns);
        const int r0 = ClampedIndex(double(zone->z0) * rows / sizeZ, 0, rows);
        const int r1 = ClampedIndex(double(zone->z1) * rows / sizeZ, 0, rows);
        float dug = 0.0f;
        for (int j = r0; j < r1; ++j)
            for (int i = c0; i < c1; ++i) {
                const std::size_t n = terrain_.Grid().Index(i, j);
                const int lowered = std::max(0, int(initial[n]) - int(heights[n]));
                // Each sample counts at most the zone's depth, so digging deeper adds nothing.
                dug += std::min(float(lowered) * metresPerUnit, zone->depth);
            }
        const int cells = std::max(0, c1 - c0) * std::max(0, r1 - r0);
        const float fill = cells > 0 && zone->depth > 0.0f ? dug / (zone->depth * float(cells)) : 0.0f;
        // A 10 x 10 m zone of depth 2 over 4 samples, dug 6 m in all after capping, is 0.75 full
        // and adds 75. A zero-depth zone adds 0.
        total += (zone->z1 - zone->z0) * (zone->x1 - zone->x0) * fill;
    }
    return total;
}

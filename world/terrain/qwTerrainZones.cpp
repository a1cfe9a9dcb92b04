// The targets a jobsite's script sets its terrain (dig zones, dump zones, the dig map) and the
// measures the mission scoring reads from them. The measures compare the live samples with the
// initial heights, copied when the first zone is added, so ground changed before counts as initial.

#include "world/terrain/qwTerrain.h"

#include <algorithm>
#include <cmath>

#include "render/images/qwBmpImage.h"
#include "services/base/qwDiagnostics.h"
#include "world/terrain/qwDirtZones.h"

namespace {

// trunc(v), clamped to lo..hi in double first, so a zone far outside the grid reads no sample.
int ClampedIndex(double v, int lo, int hi)
{
    return int(std::clamp(std::trunc(v), double(lo), double(hi)));
}

} // namespace

void qwTerrain::AddDigZone(float x0, float z0, float x1, float z1, float depth)
{
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1) || !std::isfinite(depth))
        return;
    MakeInitialHeights();
    digZones_.push_back(
        std::make_unique<qwDigZone>(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1), depth));
}

void qwTerrain::AddDumpZone(float x0, float z0, float x1, float z1)
{
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1))
        return;
    MakeInitialHeights();
    dumpZones_.push_back(
        std::make_unique<qwDumpZone>(std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1)));
}

void qwTerrain::SetDigMap(const std::string& name)
{
    digFloors_.clear();
    if (!built_)
        return;
    qwBmpImage image;
    if (!image.ReadFile(name) || !image.GetPixels() || image.GetBitsPerPixel() != 8 ||
        image.GetWidth() != std::uint32_t(columns_) || image.GetHeight() != std::uint32_t(rows_)) {
        qw::DebugPrintf("[qwTerrain::SetDigMap] : \"%s\" is no 8-bit image of %d x %d pixels: no dig map\n",
                        name.c_str(), columns_, rows_);
        return;
    }
    // The height map's own formula: a pixel gives the lowest sample digging may reach.
    const float s = 32768.0f * relief_ / (relief_ + 10.0f);
    const float k = s / 255.0f;
    const int base = int(32768.0f - s);
    const std::uint8_t* pixels = image.GetPixels();
    digFloors_.resize(heights_.size());
    for (std::size_t n = 0; n < digFloors_.size(); ++n)
        digFloors_[n] = static_cast<std::uint16_t>(int(float(pixels[n]) * k) + base);
}

bool qwTerrain::IsInDumpZone(int column, int row) const
{
    // The measures place vertex (i, j) at i x sizeX / columns, not / (columns - 1).
    const float x = float(column) * sizeX_ / float(columns_), z = float(row) * sizeZ_ / float(rows_);
    for (const auto& zone : dumpZones_)
        if (zone->x0 <= x && x <= zone->x1 && zone->z0 <= z && z <= zone->z1)
            return true;
    return false;
}

float qwTerrain::GetDumpAccuracy() const
{
    if (initialHeights_.empty())
        return 0.0f;
    std::int64_t inside = 0, outside = 0;
    for (int j = 0; j < rows_; ++j)
        for (int i = 0; i < columns_; ++i) {
            const std::size_t n = std::size_t(j) * std::size_t(columns_) + std::size_t(i);
            const int raised = int(heights_[n]) - int(initialHeights_[n]);
            if (raised > 0)
                (IsInDumpZone(i, j) ? inside : outside) += raised;
        }
    if (inside + outside == 0)
        return 0.0f;
    return float(double(inside) / double(inside + outside) * 100.0);
}

float qwTerrain::GetDigZoneArea() const
{
    float area = 0.0f;
    for (const auto& zone : digZones_)
        area += std::fabs((zone->z1 - zone->z0) * (zone->x1 - zone->x0));
    return area;
}

float qwTerrain::GetDigZoneFill() const
{
    if (initialHeights_.empty())
        return 0.0f;
    float total = 0.0f;
    for (const auto& zone : digZones_) {
        const int c0 = ClampedIndex(double(zone->x0) * columns_ / sizeX_, 0, columns_);
        const int c1 = ClampedIndex(double(zone->x1) * columns_ / sizeX_, 0, columns_);
        const int r0 = ClampedIndex(double(zone->z0) * rows_ / sizeZ_, 0, rows_);
        const int r1 = ClampedIndex(double(zone->z1) * rows_ / sizeZ_, 0, rows_);
        float dug = 0.0f;
        for (int j = r0; j < r1; ++j)
            for (int i = c0; i < c1; ++i) {
                const std::size_t n = std::size_t(j) * std::size_t(columns_) + std::size_t(i);
                const int lowered = std::max(0, int(initialHeights_[n]) - int(heights_[n]));
                dug += std::min(float(lowered) * metresPerUnit_, zone->depth);
            }
        const int cells = std::max(0, c1 - c0) * std::max(0, r1 - r0);
        const float fill = cells > 0 && zone->depth > 0.0f ? dug / (zone->depth * float(cells)) : 0.0f;
        total += (zone->z1 - zone->z0) * (zone->x1 - zone->x0) * fill;
    }
    return total;
}

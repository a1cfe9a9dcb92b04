/*
 * Turns an 8-bit height map into 16-bit samples from 10 m to about H + 10 m, answers heights by
 * the grid's two-triangle split and keeps a per-block upper bound for ceiling queries. SetSample
 * raises the bounds at once while they are fresh. Read and GetSamples mark them stale, so the next
 * GetCeiling rebuilds all of them.
 */
#include "world/terrain/qwTerrainHeights.h"

#include <algorithm>

qwTerrainHeights::qwTerrainHeights(const qwTerrainGrid& grid) : grid_(grid) {}

void qwTerrainHeights::Read(const std::uint8_t* pixels)
{
    const float H = grid_.relief;
    // With H = 90: s = 29491.2, k ≈ 115.65 and base = 3276. Pixel 0 gives 3276, about 10.0 m at
    // 100 / 32768 m a unit, and pixel 255 gives 29491 + 3276 = 32767.
    const float s = 32768.0f * H / (H + 10.0f);
    const float k = s / 255.0f;
    const int base = int(32768.0f - s);
    samples_.resize(std::size_t(grid_.columns) * std::size_t(grid_.rows));
    for (std::size_t n = 0; n < samples_.size(); ++n)
        samples_[n] = static_cast<std::uint16_t>(int(float(pixels[n]) * k) + base);
    boundsStale_ = true;
    ++writes_;
}

void qwTerrainHeights::SetSample(int i, int j, std::uint16_t sample)
{
    samples_[grid_.Index(i, j)] = sample;
    ++writes_;
    // Stale bounds may not be sized yet, and the next GetCeiling rebuilds them from every sample
    // anyway.
    if (!boundsStale_)
        RaiseBound(i, j);
}

std::uint16_t qwTerrainHeights::LowestBorderSample() const
{
    const int columns = grid_.columns, rows = grid_.rows;
    std::uint16_t lowest = 32768;
    for (int i = 0; i < columns; ++i)
        lowest = std::min({lowest, samples_[grid_.Index(i, 0)], samples_[grid_.Index(i, rows - 1)]});
    for (int j = 0; j < rows; ++j)
        lowest = std::min({lowest, samples_[grid_.Index(0, j)], samples_[grid_.Index(columns - 1, j)]});
    return lowest;
}

void qwTerrainHeights::MakeInitialHeights()
{
    // Only the first call copies, so later calls keep the heights from before any digging.
    if (initial_.empty())
        initial_ = samples_;
}

float qwTerrainHeights::HeightOn(const std::vector<std::uint16_t>& samples, float x, float z) const
{
    int i, j;
    float dx, dz;
    grid_.LocateCell(x, z, i, j, dx, dz);
    const float u = dx / grid_.cellX, v = dz / grid_.cellZ;
    const auto metres = [&](int ci, int cj) { return float(samples[grid_.Index(ci, cj)]) * grid_.metresPerUnit; };
    const float h00 = metres(i, j), h10 = metres(i + 1, j);
    const float h01 = metres(i, j + 1), h11 = metres(i + 1, j + 1);
    // On the diagonal u + v = 1 both formulas give u x h10 + (1 - u) x h01, so the two triangles
    // meet without a step.
    if (u + v < 1.0f)
        return h00 + u * (h10 - h00) + v * (h01 - h00);
    return h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
}

void qwTerrainHeights::RaiseBound(int i, int j) const
{
    constexpr int kCells = qwTerrainGrid::kQuadCells;
    const std::uint16_t sample = samples_[grid_.Index(i, j)];
    // A vertex on a block's edge is a corner of the cells on both sides.
    const int bi0 = std::max(i - 1, 0) / kCells, bi1 = std::min(i, grid_.columns - 2) / kCells;
    const int bj0 = std::max(j - 1, 0) / kCells, bj1 = std::min(j, grid_.rows - 2) / kCells;
    for (int bj = bj0; bj <= bj1; ++bj)
        for (int bi = bi0; bi <= bi1; ++bi) {
            std::uint16_t& bound = blockBounds_[std::size_t(bj) * std::size_t(blockColumns_) + std::size_t(bi)];
            bound = std::max(bound, sample);
        }
}

void qwTerrainHeights::ComputeBounds() const
{
    // 257 columns make 256 cells, and (257 - 2) / 32 + 1 = 8 blocks.
    blockColumns_ = (grid_.columns - 2) / qwTerrainGrid::kQuadCells + 1;
    const int blockRows = (grid_.rows - 2) / qwTerrainGrid::kQuadCells + 1;
    blockBounds_.assign(std::size_t(blockColumns_) * std::size_t(blockRows), 0);
    for (int j = 0; j < grid_.rows; ++j)
        for (int i = 0; i < grid_.columns; ++i)
            RaiseBound(i, j);
    boundsStale_ = false;
}

float qwTerrainHeights::GetCeiling(float minX, float minZ, float maxX, float maxZ) const
{
    if (boundsStale_)
        ComputeBounds();
    // The blocks of the cells a height query reads for the rectangle's corners, and those between.
    const auto block = [](float at, float cell, int vertices) {
        // The same clamp as LocateCell, so a rectangle reaching past the grid reads the edge
        // blocks; a minimum past its maximum leaves the loops empty and the answer 0.
        return std::clamp(int(std::clamp(at / cell, 0.0f, float(vertices))), 0, vertices - 2) /
               qwTerrainGrid::kQuadCells;
    };
    const int bi0 = block(minX, grid_.cellX, grid_.columns), bi1 = block(maxX, grid_.cellX, grid_.columns);
    const int bj0 = block(minZ, grid_.cellZ, grid_.rows), bj1 = block(maxZ, grid_.cellZ, grid_.rows);
    std::uint16_t highest = 0;
    for (int bj = bj0; bj <= bj1; ++bj)
        for (int bi = bi0; bi <= bi1; ++bi)
            highest = std::max(highest, blockBounds_[std::size_t(bj) * std::size_t(blockColumns_) + std::size_t(bi)]);
    return float(highest) * grid_.metresPerUnit;
}

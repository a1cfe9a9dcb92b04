#pragma once
// The terrain's height samples: one unsigned 16-bit sample per vertex, row-major, which the
// physics height field reads in place (so a dug cell is felt at the next step); the copy of them
// before any digging, made the first time a zone or a depth reading needs it; and per block of
// kQuadCells x kQuadCells cells an upper bound of its samples, so a caller can rule out a whole
// region before asking point by point. The terrain holds one (qwTerrain::Heights()).

#include <cstdint>
#include <vector>

#include "world/terrain/qwTerrainGrid.h"

class qwTerrainHeights
{
public:
    // Reads the grid of the terrain that holds it.
    explicit qwTerrainHeights(const qwTerrainGrid& grid);
    qwTerrainHeights(const qwTerrainHeights&) = delete;
    qwTerrainHeights& operator=(const qwTerrainHeights&) = delete;

    // One sample per pixel of an 8-bit height map of the grid's size: pixel 0 stands about 10 m
    // high, 255 about H + 10 m. Single precision as written: the same samples on every machine.
    void Read(const std::uint8_t* pixels);

    // The samples, row-major; digging writes them in place. Whoever takes them may write them:
    // the block bounds are worked out again at the next GetCeiling.
    std::uint16_t* GetSamples()
    {
        boundsStale_ = true;
        ++writes_;
        return samples_.data();
    }
    // Raised at every write to the samples, and at every hand-out of them for writing: the ground
    // body's field reads it to know when props asleep on it may have lost their ground.
    const std::uint64_t& Writes() const { return writes_; }
    const std::vector<std::uint16_t>& GetHeights() const { return samples_; }
    // Writes one sample and raises the bounds of the blocks that hold it.
    void SetSample(int i, int j, std::uint16_t sample);
    float SampleMetres(int i, int j) const { return float(samples_[grid_.Index(i, j)]) * grid_.metresPerUnit; }
    // The lowest sample on the four borders, at most 32768.
    std::uint16_t LowestBorderSample() const;

    // Absent (empty) until first needed.
    const std::vector<std::uint16_t>& GetInitialHeights() const { return initial_; }
    void MakeInitialHeights();

    // The height at a point inside the rectangle by the in-triangle rule, on the samples or on the
    // initial copy (which must exist).
    float HeightAt(float x, float z) const { return HeightOn(samples_, x, z); }
    float InitialHeightAt(float x, float z) const { return HeightOn(initial_, x, z); }
    // The highest sample of the blocks that the rectangle's cells touch, in metres; the rectangle
    // is clamped to the grid. A block's bound is raised with its samples and never lowered by
    // digging.
    float GetCeiling(float minX, float minZ, float maxX, float maxZ) const;

private:
    float HeightOn(const std::vector<std::uint16_t>& samples, float x, float z) const;
    // Raises the bound of every block that holds vertex (i, j) to its sample.
    void RaiseBound(int i, int j) const;
    void ComputeBounds() const;

    const qwTerrainGrid& grid_;
    std::vector<std::uint16_t> samples_;
    std::uint64_t writes_ = 0;
    std::vector<std::uint16_t> initial_;
    // Per block (row-major), the highest sample on it or its edge.
    mutable std::vector<std::uint16_t> blockBounds_;
    mutable bool boundsStale_ = true;
    mutable int blockColumns_ = 0;
};

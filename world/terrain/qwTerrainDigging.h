#pragma once
// Everything that changes the ground during play: a scooper's dig lowers one triangle of a cell, a
// settling clump raises the vertices around it, and both paint the overlay so worked ground shows.
// A change goes at once into the master vertices, the drawn quads that hold the vertex and the
// samples the physics height field reads in place. The terrain holds one and forwards its digging
// operations to it; it writes the terrain's samples and master vertices through their parts.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/math/qwVector3.h"
#include "world/terrain/qwTerrainGrid.h"

class qwTerrain;
class qwTerrainVertices;
struct qwVertexChange;

class qwTerrainDigging
{
public:
    explicit qwTerrainDigging(qwTerrain& terrain);
    qwTerrainDigging(const qwTerrainDigging&) = delete;
    qwTerrainDigging& operator=(const qwTerrainDigging&) = delete;

    // Lowers the ground at (x, z) by up to amount metres and paints the cell; answers what the
    // moving vertex actually dropped (for a flat triangle, the mean of the three drops), 0 when
    // nothing moved. y only places the scrape sound that every hundredth call plays.
    float Dig(float x, float y, float z, float amount);
    // Adds dy metres to the vertex (never below 0 m, never above the highest sample) and writes
    // its position, normal and sample everywhere they are kept. The last column and row never move.
    void MoveVertex(float dy, int column, int row);
    // Paints the six triangle corners of cell (column, row) by their nearness to (x, z).
    void PaintCell(float x, float z, int column, int row);
    // alpha = min(trunc(alpha + weight x 255), 255) on a movable vertex; its overlay quad is marked
    // painted and its ground quad forced to full detail.
    void PaintVertex(float weight, int column, int row);
    // Raises the vertices of the box from min to max (x and z) that lie outside the polygon and are
    // no corner of a kept cell, sharing amount between them, and paints around each. The box is
    // clamped to the grid first.
    void SettleDirt(float amount, const qwVector3& min, const qwVector3& max, const qwVector3* points, int count,
                    const std::vector<qwGridCell>& kept = {});
    // Applies the records in order; stops at a record whose quad cannot be drawn.
    void ApplyVertexChanges(const std::vector<qwVertexChange>& changes);

    // Whether (x, z) of the point lies inside the polygon's x and z with its edges' whole-metre
    // deltas; a polygon of fewer than 3 points contains nothing.
    static bool IsInsidePolygon(const qwVector3* points, int count, const qwVector3& point);
    // The process-wide count of Dig calls, which times the scrape sounds.
    static std::uint64_t GetDigCallCount();
    static void ResetDigCallCount();
    // "Sounds\dirt_scrape0.wav" .. "4": a dig plays one of them now and then.
    static const std::array<std::string, 5>& GetScrapeSounds();

private:
    // Calls fn(quad x, quad z, local column, local row) for every quad that holds vertex (i, j).
    template <class Fn> void ForEachQuadCopy(int i, int j, Fn fn) const;
    float MasterY(int i, int j) const;
    // Stores y (clamped to the samples' range) in both masters and the sample; with lighting the
    // vertex normal too. Answers the y stored.
    float SetVertexY(int i, int j, float y);
    std::uint8_t AddAlpha(int i, int j, float change);
    // The vertex's master vertices into every quad that holds it.
    void CopyToQuads(int i, int j, bool ground, bool overlay);

    qwTerrain& terrain_;
    const qwTerrainGrid& grid_;
    qwTerrainVertices& vertices_;
};

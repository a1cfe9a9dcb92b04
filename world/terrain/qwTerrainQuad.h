#pragma once
// One drawn patch of the terrain: 32 x 32 cells (33 x 33 vertices; neighbouring quads share their
// border vertices), a mesh with one subset per level of detail, each with its own index list. The
// finest level draws the quad's vertex buffer; on the ground each coarser level draws a buffer of
// its own that holds only the vertices it uses (every 2^L-th), so a draw far away hands the device
// a few dozen vertices instead of all 1,089. The render object owns two arrays of them, ground and
// overlay (the blended dirt layer); a quad at the grid's far edge may be partial, with fewer cells,
// one subset and an index list of its own.

#include <cstdint>
#include <vector>

#include "render/mesh/qwMesh.h"

class qwTerrain;

class qwTerrainQuad : public qwMesh
{
public:
    // Neighbour slots in the order the ring is built: left (qx - 1), right (qx + 1), next row
    // (qz + 1), previous row (qz - 1).
    enum Neighbour
    {
        Left = 0,
        Right = 1,
        Next = 2,
        Previous = 3,
    };

    // The quad of the terrain's layer whose first vertex is (column0, row0), of columns x rows
    // cells.
    qwTerrainQuad(qwTerrain& terrain, int layer, int column0, int row0, int columns, int rows);
    ~qwTerrainQuad() override;

    // Copies the quad's vertices from the terrain's master array (ground texture set 0 becomes the
    // local coordinates / 32) and builds its index lists: the level sets' copies for a full quad
    // of `levels` levels, its own list otherwise. False when the pools have no room.
    bool BuildGeometry(int levels);
    // Copies the master vertices of local columns c0..c1 and rows r0..r1 (inclusive) again.
    void RefreshVertices(int c0, int r0, int c1, int r1);

    // Stores the level; a change marks this quad and every neighbour dirty.
    void SetLOD(int level);
    // Rebuilds the ring of the current level's subset against the neighbours' levels.
    void Restitch();
    // Overlay quads: lays every overlay vertex on the ground quad's surface at this quad's level,
    // each coarse cell at the highest of its four ground corners.
    void FitOverlayToLOD(const qwTerrainQuad& ground);

    void SetNeighbour(int slot, qwTerrainQuad* quad) { neighbours_[slot] = quad; }
    qwTerrainQuad* GetNeighbour(int slot) const { return neighbours_[slot]; }
    int GetLOD() const { return lod_; }
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsForced() const { return forced_; }
    void SetForced(bool forced) { forced_ = forced; }
    bool IsVisibleNow() const { return visible_; }
    void SetVisibleNow(bool visible) { visible_ = visible; }
    bool IsPainted() const { return painted_; }
    void SetPainted(bool painted) { painted_ = painted; }
    bool IsFull() const { return full_; }
    int GetLevelCount() const { return levels_; }
    const qwVector3& GetCentre() const { return centre_; }
    float GetBoundRadius() const { return boundRadius_; }
    float GetViewDistance() const { return viewDistance_; }
    void SetViewDistance(float distance) { viewDistance_ = distance; }
    int GetCellColumns() const { return columns_; }
    int GetCellRows() const { return rows_; }
    // Vertices of a row of the quad's buffer.
    int RowLength() const { return columns_ + 1; }
    // The drawn indices of a subset (read back from its buffer) as indices of the quad's own
    // vertices (row x 33 + column), whichever buffer the subset draws.
    std::vector<std::uint16_t> ReadIndices(int subset) const;
    // The y of local vertex (column, row) in the quad's buffer.
    float ReadVertexY(int column, int row) const;
    // The bytes of local vertex (column, row) in the quad's buffer; empty outside the quad.
    std::vector<std::uint8_t> ReadVertex(int column, int row) const;

private:
    // A subset of the indices over the vertex buffer of the level (0: the quad's own).
    bool MakeSubset(const std::vector<std::uint16_t>& indices, int level = 0);
    void WriteIndices(qwMeshSubset& subset, const std::vector<std::uint16_t>& indices);
    // The level's own vertex buffer, made and filled; 0 when the level draws the quad's buffer.
    std::uint32_t MakeLevelVertices(int level);
    void RefreshLevelVertices(int level, int c0, int r0, int c1, int r1);
    // Turns quad-buffer indices into the level buffer's in place; false when one names a vertex
    // the level's buffer lacks.
    bool ToLevelIndices(std::vector<std::uint16_t>& indices, int level) const;

    qwTerrain& terrain_;
    int layer_;
    int column0_, row0_, columns_, rows_;
    std::uint32_t vertexHandle_ = 0; // one pool reference
    // Per level, the buffer of the vertices it uses (one pool reference each); 0 for the levels
    // that draw vertexHandle_.
    std::uint32_t levelVertices_[5] = {};
    qwTerrainQuad* neighbours_[4] = {};
    int lod_ = 0;
    int levels_ = 1;
    bool dirty_ = false;
    bool forced_ = false;
    bool visible_ = false;
    bool painted_ = false;
    bool full_ = false;
    qwVector3 centre_;
    float boundRadius_ = 0.0f;
    float viewDistance_ = 0.0f;
};

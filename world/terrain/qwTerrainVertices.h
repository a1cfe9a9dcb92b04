#pragma once
// The terrain's master vertex arrays, one vertex per sample, row-major, in a ground and an overlay
// layer. The drawn quads copy their vertices from here and digging writes single vertices here
// first, so nothing is rebuilt when the ground changes. The terrain holds one
// (qwTerrain::Vertices()), filled by qwTerrain::Build from its samples.

#include <cstdint>
#include <vector>

#include "render/math/qwVector3.h"
#include "world/terrain/qwTerrainGrid.h"

// Byte offsets of one vertex layout of the terrain; -1 for a part the layout lacks.
struct qwTerrainVertexLayout
{
    std::uint32_t fvf = 0;
    std::uint32_t stride = 0;
    int normal = -1;
    int colour = -1;
    int uv0 = -1;
    int uv1 = -1;

    static qwTerrainVertexLayout Ground(bool lit);
    static qwTerrainVertexLayout Overlay(bool lit);
};

class qwTerrainVertices
{
public:
    static constexpr int kGround = 0, kOverlay = 1;

    // Reads the grid and the samples of the terrain that holds it.
    qwTerrainVertices(const qwTerrainGrid& grid, const std::vector<std::uint16_t>& samples);
    qwTerrainVertices(const qwTerrainVertices&) = delete;
    qwTerrainVertices& operator=(const qwTerrainVertices&) = delete;

    // Lays out both layers for the grid's lighting and fills them from the samples, normals zero.
    void Fill();
    // Every vertex normal (ComputeVertexNormal) into both layers; lit layouts only.
    void ComputeNormals();
    // One vertex's normal computed again into both layers; lit layouts only.
    void UpdateNormal(int i, int j);
    // The height of vertex (i, j) as the ground layer holds it, and set in both layers.
    float GetY(int i, int j) const;
    void SetY(int i, int j, float y);

    const qwTerrainVertexLayout& GetLayout(int layer) const { return layouts_[layer]; }
    std::uint8_t* GetVertex(int i, int j, int layer)
    {
        return masters_[layer].data() + grid_.Index(i, j) * layouts_[layer].stride;
    }
    const std::uint8_t* GetVertex(int i, int j, int layer) const
    {
        return masters_[layer].data() + grid_.Index(i, j) * layouts_[layer].stride;
    }
    // The position of vertex (i, j) of a layer (from the samples before the layers are filled);
    // outside the grid the border vertex moved one step outward.
    qwVector3 GetVertexPosition(int i, int j, int layer) const;
    // The direction (yL - yR, 2 (cellX + cellZ), yD - yU) in the interior, normalised.
    qwVector3 ComputeVertexNormal(int i, int j) const;

private:
    const qwTerrainGrid& grid_;
    const std::vector<std::uint16_t>& samples_;
    qwTerrainVertexLayout layouts_[2];
    std::vector<std::uint8_t> masters_[2];
};

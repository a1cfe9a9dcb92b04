/*
 * Builds the terrain's master vertex arrays byte by byte, one ground and one overlay layer, each
 * in a lit or unlit layout. Fill must run first, because layouts_ and masters_ are empty until it
 * sets them. Fill writes positions and texture coordinates from the samples. ComputeNormals and
 * UpdateNormal then write normals found from neighbour positions. GetY and SetY edit heights in
 * place.
 */
#include "world/terrain/qwTerrainVertices.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

qwTerrainVertexLayout qwTerrainVertexLayout::Ground(bool lit)
{
    // position, [normal], texture set 0, texture set 1
    return lit ? qwTerrainVertexLayout{0x212, 40, 12, -1, 24, 32} : qwTerrainVertexLayout{0x202, 28, -1, -1, 12, 20};
}

qwTerrainVertexLayout qwTerrainVertexLayout::Overlay(bool lit)
{
    // position, [normal], diffuse, texture set 0
    return lit ? qwTerrainVertexLayout{0x152, 36, 12, 24, 28, -1} : qwTerrainVertexLayout{0x142, 24, -1, 12, 16, -1};
}

namespace {

void PutFloats(std::uint8_t* at, std::initializer_list<float> values)
{
    for (float v : values) {
        // memcpy writes each float without needing an aligned address in the byte array.
        std::memcpy(at, &v, sizeof v);
        at += sizeof v;
    }
}

qwVector3 ReadPosition(const std::uint8_t* vertex)
{
    float p[3];
    std::memcpy(p, vertex, sizeof p);
    return {p[0], p[1], p[2]};
}

} // namespace

qwTerrainVertices::qwTerrainVertices(const qwTerrainGrid& grid, const std::vector<std::uint16_t>& samples)
    : grid_(grid), samples_(samples)
{
}

void qwTerrainVertices::Fill()
{
    const bool lit = grid_.lit;
    layouts_[kGround] = qwTerrainVertexLayout::Ground(lit);
    layouts_[kOverlay] = qwTerrainVertexLayout::Overlay(lit);
    for (int layer : {kGround, kOverlay}) {
        const qwTerrainVertexLayout& l = layouts_[layer];
        // Zero-filled, so normals read as zero until they are computed.
        masters_[layer].assign(std::size_t(grid_.columns) * std::size_t(grid_.rows) * l.stride, 0);
        for (int j = 0; j < grid_.rows; ++j)
            for (int i = 0; i < grid_.columns; ++i) {
                std::uint8_t* v = GetVertex(i, j, layer);
                const float y = float(samples_[grid_.Index(i, j)]) * grid_.metresPerUnit;
                PutFloats(v, {float(i) * grid_.cellX, y, float(j) * grid_.cellZ});
                if (layer == kGround) {
                    // Texture set 0 repeats every quad. With 32-cell quads, column 40 gives 8 / 32
                    // = 0.25.
                    PutFloats(v + l.uv0, {float(i % qwTerrainGrid::kQuadCells) / 32.0f,
                                          float(j % qwTerrainGrid::kQuadCells) / 32.0f});
                    PutFloats(v + l.uv1, lit ? std::initializer_list<float>{float(i) / 12.0f, float(j) / 12.0f}
                                             : std::initializer_list<float>{float(i), float(j)});
                } else {
                    // White with zero alpha, so the overlay shows nothing until painted.
                    const std::uint32_t invisibleWhite = 0x00FFFFFFu;
                    std::memcpy(v + l.colour, &invisibleWhite, 4);
                    PutFloats(v + l.uv0, lit ? std::initializer_list<float>{float(i) / 16.0f, float(j) / 16.0f}
                                             : std::initializer_list<float>{float(i), float(j)});
                }
            }
    }
}

void qwTerrainVertices::ComputeNormals()
{
    for (int j = 0; j < grid_.rows; ++j)
        for (int i = 0; i < grid_.columns; ++i)
            UpdateNormal(i, j);
}

void qwTerrainVertices::UpdateNormal(int i, int j)
{
    const qwVector3 n = ComputeVertexNormal(i, j);
    for (int layer : {kGround, kOverlay})
        PutFloats(GetVertex(i, j, layer) + layouts_[layer].normal, {n.x, n.y, n.z});
}

// The height is the position's second float in both layouts.
float qwTerrainVertices::GetY(int i, int j) const
{
    float y;
    std::memcpy(&y, GetVertex(i, j, kGround) + 4, sizeof y);
    return y;
}

void qwTerrainVertices::SetY(int i, int j, float y)
{
    // Both layers get the height so the overlay follows the ground. Normals are left for
    // UpdateNormal.
    for (int layer : {kGround, kOverlay})
        PutFloats(GetVertex(i, j, layer) + 4, {y});
}

qwVector3 qwTerrainVertices::GetVertexPosition(int i, int j, int layer) const
{
    const int columns = grid_.columns, rows = grid_.rows;
    // Reads the clamped border vertex, so outside the grid y stays the border's height.
    const int ci = std::clamp(i, 0, std::max(columns - 1, 0)), cj = std::clamp(j, 0, std::max(rows - 1, 0));
    qwVector3 p;
    if (layer >= 0 && layer <= 1 && !masters_[layer].empty())
        p = ReadPosition(GetVertex(ci, cj, layer));
    else if (!samples_.empty())
        p = {float(ci) * grid_.cellX, float(samples_[grid_.Index(ci, cj)]) * grid_.metresPerUnit,
             float(cj) * grid_.cellZ};
    // Only x and z move outward. With 5 columns and sizeX 100, i = -1 gives x = -20 and i = 5
    // gives x = 125.
    if (i < 0)
        p.x = -grid_.sizeX / float(columns);
    else if (i >= columns)
        p.x = grid_.sizeX + grid_.sizeX / float(columns - 1);
    if (j < 0)
        p.z = -grid_.sizeZ / float(rows);
    else if (j >= rows)
        p.z = grid_.sizeZ + grid_.sizeZ / float(rows - 1);
    return p;
}

qwVector3 qwTerrainVertices::ComputeVertexNormal(int i, int j) const
{
    const qwVector3 p = GetVertexPosition(i, j, kGround);
    const qwVector3 eL = GetVertexPosition(i - 1, j, kGround) - p;
    const qwVector3 eR = GetVertexPosition(i + 1, j, kGround) - p;
    const qwVector3 eU = GetVertexPosition(i, j + 1, kGround) - p;
    const qwVector3 eD = GetVertexPosition(i, j - 1, kGround) - p;
    // Each edge turned a quarter turn to point upward; their average, normalised.
    qwVector3 n = qwVector3(eL.y, -eL.x, eL.z) + qwVector3(-eR.y, eR.x, eR.z) + qwVector3(eU.x, eU.z, -eU.y) +
                  qwVector3(eD.x, -eD.z, eD.y);
    n = n * 0.25f;
    n.Normalize();
    return n;
}

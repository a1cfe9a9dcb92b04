#pragma once
// The shape of a built terrain: its sizes, its vertex grid and how a sample becomes metres. Set
// once by qwTerrain::Build and read by every part of the terrain and by whoever lays things on the
// ground (qwTerrain::Grid()); a terrain not yet built answers the defaults below.
//
// Vertex (i, j) lies at x = i x cellX, z = j x cellZ; each cell splits along (i + 1, j)-(i, j + 1)
// into triangle A = (i, j), (i, j + 1), (i + 1, j) and triangle B = (i + 1, j), (i, j + 1),
// (i + 1, j + 1).

#include <algorithm>
#include <cstddef>

// A cell of the grid, named by its corner of the lowest column and row.
struct qwGridCell
{
    int column = 0;
    int row = 0;
};

struct qwTerrainGrid
{
    // Cells a side of one drawn quad, and of one block of the height bounds.
    static constexpr int kQuadCells = 32;

    float sizeX = 0.0f, sizeZ = 0.0f; // metres along x and z
    float relief = 0.0f;              // H: untouched ground lies between 10 m and H + 10 m
    int columns = 0, rows = 0;        // vertices along x and z, one per height-map pixel
    float cellX = 1.0f, cellZ = 1.0f;
    // A sample h stands h x (H + 10) / 32768 metres high.
    float metresPerUnit = 10.0f / 32768.0f;
    bool lit = true; // the vertex layouts carry normals
    int lodFlag = 3; // 0 builds the full-detail index set alone

    // The grid of a height map of columns x rows pixels laid over sizeX x sizeZ metres with relief H.
    static qwTerrainGrid Of(int columns, int rows, float sizeX, float H, float sizeZ, bool lit, int lodFlag)
    {
        qwTerrainGrid grid;
        grid.sizeX = sizeX;
        grid.sizeZ = sizeZ;
        grid.relief = H;
        grid.columns = columns;
        grid.rows = rows;
        grid.cellX = sizeX / float(columns - 1);
        grid.cellZ = sizeZ / float(rows - 1);
        grid.metresPerUnit = (H + 10.0f) / 32768.0f;
        grid.lit = lit;
        grid.lodFlag = lodFlag;
        return grid;
    }

    // The offset of vertex (i, j) in the row-major sample and vertex arrays.
    std::size_t Index(int i, int j) const { return std::size_t(j) * std::size_t(columns) + std::size_t(i); }
    bool Inside(float x, float z) const { return x >= 0.0f && z >= 0.0f && x <= sizeX && z <= sizeZ; }
    // The last column and row never move.
    bool Movable(int i, int j) const { return i >= 0 && j >= 0 && i < columns - 1 && j < rows - 1; }
    // The cell holding (x, z), clamped to the last cell at x = sizeX or z = sizeZ, and the offsets
    // inside it. The point must lie inside the rectangle.
    void LocateCell(float x, float z, int& i, int& j, float& dx, float& dz) const
    {
        i = std::clamp(int(x / cellX), 0, columns - 2);
        j = std::clamp(int(z / cellZ), 0, rows - 2);
        dx = x - float(i) * cellX;
        dz = z - float(j) * cellZ;
    }
    // The one in-triangle rule: offsets (dx, dz) inside a cell lie in triangle A when
    // dx / cellX + dz / cellZ < 1.
    bool InTriangleA(float dx, float dz) const { return dx / cellX + dz / cellZ < 1.0f; }
};

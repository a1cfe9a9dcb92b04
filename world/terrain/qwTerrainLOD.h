#pragma once
// The index lists of a terrain quad's five levels of detail. Level L uses every 2^L-th vertex of a
// quad of 32 x 32 cells (local vertex index row x 33 + column): its list holds first the interior
// cells of the level's grid, then the ring one level cell wide around them, which a quad rebuilds
// against its neighbours' levels so no crack opens between a fine and a coarse patch.
//
// The sets are process-wide: the first terrain that needs them builds them, a terrain's destructor
// frees them and the next terrain builds them again. The interior counts outlive the sets.

#include <cstdint>
#include <vector>

namespace terrain_lod {

constexpr int kLevels = 5;
constexpr int kSide = 33;
// Neighbour slots, in the order the ring is built.
enum Edge
{
    Left = 0,  // local column 0
    Right = 1, // column 32
    Next = 2,  // row 32
    Previous = 3,
};

// Builds the levels 0 .. levels - 1 that do not exist yet.
void Build(int levels);
void Free();
bool Exists(int level);
// The level's whole list; empty when it does not exist.
const std::vector<std::uint16_t>& Indices(int level);
// The number of interior indices of the level (kept after Free).
int InteriorCount(int level);

// Appends the ring of a quad at the level whose neighbours are at the given levels (-1: no
// neighbour), edge by edge; every triangle winds like the interior ones.
void AppendRing(std::vector<std::uint16_t>& out, int level, const int neighbourLevels[4]);
// Appends the two triangles of a cell spanning columns c0..c1 and rows r0..r1, split along the
// mesh's diagonal, in a grid of the given row length.
void AppendCell(std::vector<std::uint16_t>& out, int c0, int r0, int c1, int r1, int rowLength);

} // namespace terrain_lod

#include "world/terrain/qwTerrainLOD.h"

#include <algorithm>
#include <array>
#include <utility>

namespace terrain_lod {

namespace {

struct Sets
{
    std::array<std::vector<std::uint16_t>, kLevels> indices;
    std::array<bool, kLevels> exists{};
    std::array<int, kLevels> interior{};
};

Sets& TheSets()
{
    static Sets sets;
    return sets;
}

std::uint16_t Index(int column, int row)
{
    return static_cast<std::uint16_t>(row * kSide + column);
}

// The y of the normal of a triangle in (column, row) space, columns along x and rows along z.
int NormalY(int c0, int r0, int c1, int r1, int c2, int r2)
{
    return (r1 - r0) * (c2 - c0) - (c1 - c0) * (r2 - r0);
}

// A triangle of the ring; turned to wind like the interior when it does not.
void Put(std::vector<std::uint16_t>& out, std::pair<int, int> a, std::pair<int, int> b, std::pair<int, int> c)
{
    if (NormalY(a.first, a.second, b.first, b.second, c.first, c.second) < 0)
        std::swap(b, c);
    out.push_back(Index(a.first, a.second));
    out.push_back(Index(b.first, b.second));
    out.push_back(Index(c.first, c.second));
}

// One edge of the ring. The edge runs along `along` from 0 to 32 at the fixed coordinate `edge`;
// the inner line lies one level cell inside at `inner`. The first corner is the one at
// along = first (0 or 32); middle steps are anchored at their end nearer that corner.
void AppendEdge(std::vector<std::uint16_t>& out, int step, int coarse, bool alongColumns, int edge, int inner,
                int first)
{
    auto at = [alongColumns](int along, int across) {
        return alongColumns ? std::pair{along, across} : std::pair{across, along};
    };
    const int span = coarse * step; // edge length of one step
    const int dir = first == 0 ? 1 : -1;
    // An end step: anchored at the quad corner, its fan starts at the inner corner.
    auto endStep = [&](int corner) {
        const int d = corner == 0 ? 1 : -1;
        const auto anchor = at(corner, edge);
        int k = corner + d * step;
        for (int n = 0; n < coarse - 1; ++n, k += d * step)
            Put(out, anchor, at(k, inner), at(k + d * step, inner));
        Put(out, anchor, at(k, inner), at(corner + d * span, edge));
    };
    endStep(first);
    endStep(32 - first);
    // The middle steps, in order away from the first corner.
    const int steps = 32 / span;
    for (int s = 1; s + 1 < steps; ++s) {
        const int near = first + dir * s * span;
        const int far = near + dir * span;
        const auto anchor = at(near, edge);
        int k = near;
        for (int n = 0; n < coarse; ++n, k += dir * step)
            Put(out, anchor, at(k, inner), at(k + dir * step, inner));
        Put(out, anchor, at(far, inner), at(far, edge));
    }
}

} // namespace

void AppendCell(std::vector<std::uint16_t>& out, int c0, int r0, int c1, int r1, int rowLength)
{
    auto index = [rowLength](int c, int r) { return static_cast<std::uint16_t>(r * rowLength + c); };
    // A = (i, j), (i, j + 1), (i + 1, j); B = (i + 1, j), (i, j + 1), (i + 1, j + 1).
    out.insert(out.end(), {index(c0, r0), index(c0, r1), index(c1, r0)});
    out.insert(out.end(), {index(c1, r0), index(c0, r1), index(c1, r1)});
}

void AppendRing(std::vector<std::uint16_t>& out, int level, const int neighbourLevels[4])
{
    const int step = 1 << level;
    auto coarseness = [&](int edge) {
        const int n = neighbourLevels[edge];
        return n < 0 ? 1 : 1 << std::max(0, n - level);
    };
    // Left and right edges run along rows (first corner row 32), next and previous rows along
    // columns (first corner column 0).
    AppendEdge(out, step, coarseness(Left), false, 0, step, 32);
    AppendEdge(out, step, coarseness(Right), false, 32, 32 - step, 32);
    AppendEdge(out, step, coarseness(Next), true, 32, 32 - step, 0);
    AppendEdge(out, step, coarseness(Previous), true, 0, step, 0);
}

void Build(int levels)
{
    Sets& sets = TheSets();
    levels = std::clamp(levels, 1, kLevels);
    for (int level = 0; level < levels; ++level) {
        if (sets.exists[level])
            continue;
        const int step = 1 << level;
        const int cells = 32 >> level;
        std::vector<std::uint16_t>& list = sets.indices[level];
        list.clear();
        for (int cz = 1; cz + 1 < cells; ++cz)
            for (int cx = 1; cx + 1 < cells; ++cx)
                AppendCell(list, cx * step, cz * step, (cx + 1) * step, (cz + 1) * step, kSide);
        sets.interior[level] = static_cast<int>(list.size());
        const int same[4] = {level, level, level, level};
        AppendRing(list, level, same);
        sets.exists[level] = true;
    }
}

void Free()
{
    Sets& sets = TheSets();
    for (int level = 0; level < kLevels; ++level) {
        std::vector<std::uint16_t>().swap(sets.indices[level]);
        sets.exists[level] = false;
    }
}

bool Exists(int level)
{
    return level >= 0 && level < kLevels && TheSets().exists[level];
}

const std::vector<std::uint16_t>& Indices(int level)
{
    static const std::vector<std::uint16_t> none;
    return Exists(level) ? TheSets().indices[level] : none;
}

int InteriorCount(int level)
{
    return level >= 0 && level < kLevels ? TheSets().interior[level] : 0;
}

} // namespace terrain_lod

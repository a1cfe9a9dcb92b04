/*
 * Copies one patch of the terrain's vertex store, up to 32 x 32 cells on one layer, into a pooled
 * vertex buffer and builds an index subset per level of detail over it. A full ground quad may
 * give a level above 0 its own buffer of just that level's vertices, with indices remapped to it;
 * RefreshVertices keeps both kinds of buffer up to date. SetLOD marks the quad and its neighbours
 * dirty, and Restitch then rewrites the ring after the level's interior to match the neighbours.
 * Overlay quads take their heights from the ground through FitOverlayToLOD.
 */
#include "world/terrain/qwTerrainQuad.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwDrawBatch.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainLOD.h"

namespace {

// Reads the second float of a vertex, y after x; the bounds below take a vertex's first 12 bytes
// as x, y, z.
float ReadY(const std::uint8_t* vertex)
{
    float y;
    std::memcpy(&y, vertex + 4, sizeof y);
    return y;
}

void WriteY(std::uint8_t* vertex, float y)
{
    std::memcpy(vertex + 4, &y, sizeof y);
}

} // namespace

qwTerrainQuad::qwTerrainQuad(qwTerrain& terrain, int layer, int column0, int row0, int columns, int rows)
    : terrain_(terrain), layer_(layer), column0_(column0), row0_(row0), columns_(columns), rows_(rows)
{
    name_ = layer == qwTerrain::kGround ? "TerrainQuad" : "TerrainOverlayQuad";
    fvf_ = terrain.Vertices().GetLayout(layer).fvf;
    vertexCount_ = (columns + 1) * (rows + 1);
    // Only a quad of the full 32 x 32 cells uses the shared level lists; a smaller quad gets one
    // list of its own.
    full_ = columns == qwTerrain::kQuadCells && rows == qwTerrain::kQuadCells;
}

qwTerrainQuad::~qwTerrainQuad()
{
    // The subsets go first, before the quad's main buffer and its level buffers are handed back to
    // the pools.
    subsets_.clear();
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance()) {
        gm->GetBufferPools().FreeVertices(vertexHandle_);
        for (std::uint32_t handle : levelVertices_)
            gm->GetBufferPools().FreeVertices(handle);
    }
}

bool qwTerrainQuad::BuildGeometry(int levels)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return false;
    qwBufferPools& pools = gm->GetBufferPools();
    const qwTerrainVertexLayout& layout = terrain_.Vertices().GetLayout(layer_);
    vertexHandle_ =
        pools.AllocVertices(gm->GetDevice(), static_cast<std::uint32_t>(vertexCount_), fvf_, gfx::Pool::Managed);
    if (!vertexHandle_)
        return false;
    RefreshVertices(0, 0, columns_, rows_);

    // The bounding sphere of the quad's vertices, shared by every level.
    std::vector<std::uint8_t> positions(std::size_t(vertexCount_) * 12);
    // Each position is the first 12 bytes of a store vertex, placed at its row-major offset within
    // the quad.
    for (int r = 0; r <= rows_; ++r)
        for (int c = 0; c <= columns_; ++c)
            std::memcpy(positions.data() + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * 12,
                        terrain_.Vertices().GetVertex(column0_ + c, row0_ + r, layer_), 12);
    qwMeshSubset bounds;
    bounds.ComputeBounds(positions.data(), static_cast<std::uint32_t>(vertexCount_), 12);
    centre_ = bounds.boundCentre;
    boundRadius_ = bounds.boundRadius;
    (void)layout;

    // A full quad takes the shared lists, so terrain_lod::Build must have run for these levels. An
    // absent level's list is empty, and MakeSubset then fails, leaving the subsets made so far in
    // place.
    if (full_) {
        levels_ = std::clamp(levels, 1, terrain_lod::kLevels);
        for (int level = 0; level < levels_; ++level)
            if (!MakeSubset(terrain_lod::Indices(level), level))
                return false;
    } else {
        levels_ = 1;
        std::vector<std::uint16_t> own;
        own.reserve(std::size_t(columns_) * std::size_t(rows_) * 6);
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columns_; ++c)
                terrain_lod::AppendCell(own, c, r, c + 1, r + 1, RowLength());
        if (!MakeSubset(own))
            return false;
    }
    return true;
}

bool qwTerrainQuad::MakeSubset(const std::vector<std::uint16_t>& indices, int level)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || indices.empty())
        return false;
    qwBufferPools& pools = gm->GetBufferPools();
    auto subset = std::make_shared<qwMeshSubset>();
    subset->name = name_;
    subset->indexHandle =
        pools.AllocIndices(gm->GetDevice(), static_cast<std::uint32_t>(indices.size()), gfx::Pool::Managed);
    if (!subset->indexHandle)
        return false;
    // The copy is what gets remapped, so the shared list stays in the 33-wide grid.
    std::vector<std::uint16_t> own = indices;
    std::uint32_t vertices = vertexHandle_;
    std::int32_t span = vertexCount_;
    // Only full ground quads remap levels above 0. If the level buffer cannot be made, the
    // untouched list and the main buffer are used. At level 2, for example, side = 32 / 4 + 1 = 9,
    // giving a span of 81 vertices.
    if (level > 0 && full_ && layer_ == qwTerrain::kGround && ToLevelIndices(own, level)) {
        if (const std::uint32_t handle = MakeLevelVertices(level)) {
            vertices = handle;
            const int side = qwTerrain::kQuadCells / (1 << level) + 1;
            span = side * side;
        } else {
            own = indices;
        }
    }
    subset->vertexHandle = vertices;
    // Each subset holds its own reference to the buffer it draws from, whether the main one or a
    // level's.
    pools.RetainVertices(vertices);
    subset->vertexSpan = span;
    subset->indexCount = static_cast<std::int32_t>(own.size());
    subset->boundCentre = centre_;
    subset->boundRadius = boundRadius_;
    WriteIndices(*subset, own);
    // Every level's copy for merged drawing is taken as the ground is built: a patch that changes
    // level as a machine drives copies nothing then.
    gm->GetDrawBatch().PrepareSubset(*subset);
    subsets_.push_back(std::move(subset));
    return true;
}

bool qwTerrainQuad::ToLevelIndices(std::vector<std::uint16_t>& indices, int level) const
{
    const int step = 1 << level;
    const int side = qwTerrain::kQuadCells / step + 1;
    // Index 140 of the 33-wide grid is column 8, row 4; at level 2 (step 4, side 9) it becomes 1 x
    // 9 + 2 = 11. An index off the level's lattice, or past the grid, fails the list.
    for (std::uint16_t& index : indices) {
        const int c = index % terrain_lod::kSide, r = index / terrain_lod::kSide;
        if (c % step != 0 || r % step != 0 || r >= terrain_lod::kSide)
            return false;
        index = static_cast<std::uint16_t>((r / step) * side + c / step);
    }
    return true;
}

std::uint32_t qwTerrainQuad::MakeLevelVertices(int level)
{
    if (level <= 0 || level >= int(std::size(levelVertices_)))
        return 0;
    // Made once per level and kept. A failed allocation leaves the slot 0 and returns 0, so the
    // caller falls back to the main buffer.
    if (!levelVertices_[level]) {
        qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
        const int side = qwTerrain::kQuadCells / (1 << level) + 1;
        levelVertices_[level] = gm->GetBufferPools().AllocVertices(
            gm->GetDevice(), static_cast<std::uint32_t>(side * side), fvf_, gfx::Pool::Managed);
        if (levelVertices_[level])
            RefreshLevelVertices(level, 0, 0, columns_, rows_);
    }
    return levelVertices_[level];
}

void qwTerrainQuad::RefreshLevelVertices(int level, int c0, int r0, int c1, int r1)
{
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    std::uint8_t* to = pools.LockVertices(levelVertices_[level]);
    if (!to)
        return;
    const qwTerrainVertexLayout& layout = terrain_.Vertices().GetLayout(layer_);
    const int step = 1 << level;
    const int side = qwTerrain::kQuadCells / step + 1;
    // The start is rounded up to the level's lattice, so c0 = 5 at step 4 starts at 8; each vertex
    // lands at (r / step, c / step) in the level's grid.
    for (int r = (std::max(r0, 0) + step - 1) / step * step; r <= std::min(r1, rows_); r += step) {
        for (int c = (std::max(c0, 0) + step - 1) / step * step; c <= std::min(c1, columns_); c += step) {
            std::uint8_t* v = to + (std::size_t(r / step) * std::size_t(side) + std::size_t(c / step)) * layout.stride;
            std::memcpy(v, terrain_.Vertices().GetVertex(column0_ + c, row0_ + r, layer_), layout.stride);
            // These are the same tile coordinates as in the main buffer, so a coarse vertex
            // samples the colour tile where its full-detail twin does.
            const float uv[2] = {float(c) / 32.0f, float(r) / 32.0f};
            std::memcpy(v + layout.uv0, uv, sizeof uv);
        }
    }
    pools.UnlockVertices(levelVertices_[level]);
}

void qwTerrainQuad::WriteIndices(qwMeshSubset& subset, const std::vector<std::uint16_t>& indices)
{
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    if (std::uint8_t* to = pools.LockIndices(subset.indexHandle)) {
        std::memcpy(to, indices.data(), indices.size() * 2);
        pools.UnlockIndices(subset.indexHandle);
    }
    subset.primitiveCount = static_cast<std::int32_t>(indices.size() / 3);
}

void qwTerrainQuad::RefreshVertices(int c0, int r0, int c1, int r1)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !vertexHandle_)
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    std::uint8_t* to = pools.LockVertices(vertexHandle_);
    if (!to)
        return;
    const qwTerrainVertexLayout& layout = terrain_.Vertices().GetLayout(layer_);
    // The rectangle counts vertices, inclusive, clamped to the quad: c1 = columns_ is its last
    // column.
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, columns_), r1 = std::min(r1, rows_);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            std::uint8_t* v = to + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * layout.stride;
            std::memcpy(v, terrain_.Vertices().GetVertex(column0_ + c, row0_ + r, layer_), layout.stride);
            // The quad's own colour tile spans it.
            if (layer_ == qwTerrain::kGround) {
                // u and v run from 0 to 1 across a full quad's 32 cells; a smaller quad covers
                // only part of its tile.
                const float uv[2] = {float(c) / 32.0f, float(r) / 32.0f};
                std::memcpy(v + layout.uv0, uv, sizeof uv);
            }
        }
    }
    pools.UnlockVertices(vertexHandle_);
    // Each level buffer already made is brought up to date for the same rectangle.
    for (int level = 1; level < int(std::size(levelVertices_)); ++level)
        if (levelVertices_[level])
            RefreshLevelVertices(level, c0, r0, c1, r1);
}

void qwTerrainQuad::SetLOD(int level)
{
    if (level == lod_)
        return;
    // A neighbour's ring depends on this level, so both sides must be restitched.
    dirty_ = true;
    for (qwTerrainQuad* n : neighbours_)
        if (n)
            n->dirty_ = true;
    lod_ = level;
}

void qwTerrainQuad::Restitch()
{
    // Cleared first, so the flag is clear even when the method returns early below.
    dirty_ = false;
    qwMeshSubset* subset = GetSubset(lod_);
    if (!full_ || !subset || lod_ >= levels_)
        return;
    int levels[4];
    for (int s = 0; s < 4; ++s)
        levels[s] = neighbours_[s] ? neighbours_[s]->lod_ : -1;
    const int interior = terrain_lod::InteriorCount(lod_);
    // One list for every quad's ring, kept between stitches: the quads that change level while
    // driving grow none. The ring fits in the level's list after the interior: room for that at
    // once, not grown triangle by triangle.
    thread_local std::vector<std::uint16_t> ring;
    ring.clear();
    if (subset->indexCount > interior)
        ring.reserve(static_cast<std::size_t>(subset->indexCount - interior));
    terrain_lod::AppendRing(ring, lod_, levels);
    if (interior + static_cast<int>(ring.size()) > subset->indexCount)
        return; // never: a coarser neighbour only removes ring triangles
    // When the level draws from its own buffer, the ring is remapped as the interior was.
    if (levelVertices_[lod_] && !ToLevelIndices(ring, lod_))
        return; // never: the ring uses the level's vertices or coarser ones
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    if (std::uint8_t* to = pools.LockIndices(subset->indexHandle)) {
        // Only the ring after the interior is written. Indices past the new count stay in the
        // buffer, and primitiveCount decides how many are drawn.
        std::memcpy(to + std::size_t(interior) * 2, ring.data(), ring.size() * 2);
        pools.UnlockIndices(subset->indexHandle);
        subset->primitiveCount = (interior + static_cast<std::int32_t>(ring.size())) / 3;
    }
}

void qwTerrainQuad::FitOverlayToLOD(const qwTerrainQuad& ground)
{
    dirty_ = false;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !vertexHandle_)
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    std::uint8_t* to = pools.LockVertices(vertexHandle_);
    if (!to)
        return;
    const std::uint32_t stride = terrain_.Vertices().GetLayout(layer_).stride;
    auto overlay = [&](int c, int r) {
        return to + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * stride;
    };
    auto groundY = [&](int c, int r) {
        return ReadY(terrain_.Vertices().GetVertex(ground.column0_ + c, ground.row0_ + r, qwTerrain::kGround));
    };
    // A partial quad has one level only, so its overlay follows the ground vertex by vertex.
    const int step = full_ ? 1 << lod_ : 1;
    if (step == 1) {
        for (int r = 0; r <= rows_; ++r)
            for (int c = 0; c <= columns_; ++c)
                WriteY(overlay(c, r), groundY(c, r));
    } else {
        for (int r = 0; r < rows_; r += step)
            for (int c = 0; c < columns_; c += step) {
                // At a coarser level each level cell takes the highest of its four ground corners,
                // written over every vertex of the cell. A vertex on an edge that two cells share
                // keeps the value of the cell written later in row-major order.
                const float top = std::max(std::max(groundY(c, r), groundY(c + step, r)),
                                           std::max(groundY(c, r + step), groundY(c + step, r + step)));
                for (int rr = r; rr <= r + step; ++rr)
                    for (int cc = c; cc <= c + step; ++cc)
                        WriteY(overlay(cc, rr), top);
            }
    }
    pools.UnlockVertices(vertexHandle_);
}

std::vector<std::uint16_t> qwTerrainQuad::ReadIndices(int index) const
{
    std::vector<std::uint16_t> out;
    qwMeshSubset* subset = GetSubset(index);
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!subset || !gm)
        return out;
    qwBufferPools& pools = gm->GetBufferPools();
    // Only primitiveCount x 3 indices come back: the part drawn since the last stitch.
    if (const std::uint8_t* from = pools.LockIndices(subset->DrawnIndexHandle())) {
        out.resize(std::size_t(subset->primitiveCount) * 3);
        std::memcpy(out.data(), from, out.size() * 2);
        pools.UnlockIndices(subset->DrawnIndexHandle());
    }
    // A level with a buffer of its own counts its vertices in it: back to the quad's grid.
    if (index > 0 && index < int(std::size(levelVertices_)) && levelVertices_[index] &&
        subset->vertexHandle == levelVertices_[index]) {
        // This is the reverse of ToLevelIndices: at level 2 (side 9), index 11 is row 1, column 2,
        // back to 1 x 4 x 33 + 2 x 4 = 140.
        const int step = 1 << index;
        const int side = qwTerrain::kQuadCells / step + 1;
        for (std::uint16_t& i : out)
            i = static_cast<std::uint16_t>((i / side) * step * terrain_lod::kSide + (i % side) * step);
    }
    return out;
}

float qwTerrainQuad::ReadVertexY(int column, int row) const
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    // Out-of-range coordinates, no graphics manager and a failed lock all answer 0.
    if (!gm || column < 0 || row < 0 || column > columns_ || row > rows_)
        return 0.0f;
    qwBufferPools& pools = gm->GetBufferPools();
    float y = 0.0f;
    if (const std::uint8_t* from = pools.LockVertices(vertexHandle_)) {
        y = ReadY(from + (std::size_t(row) * std::size_t(RowLength()) + std::size_t(column)) *
                             terrain_.Vertices().GetLayout(layer_).stride);
        pools.UnlockVertices(vertexHandle_);
    }
    return y;
}

std::vector<std::uint8_t> qwTerrainQuad::ReadVertex(int column, int row) const
{
    std::vector<std::uint8_t> out;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    // Empty on a bad coordinate, no manager or a failed lock; otherwise one stride of bytes from
    // the main buffer, never a level buffer.
    if (!gm || column < 0 || row < 0 || column > columns_ || row > rows_)
        return out;
    qwBufferPools& pools = gm->GetBufferPools();
    const std::uint32_t stride = terrain_.Vertices().GetLayout(layer_).stride;
    if (const std::uint8_t* from = pools.LockVertices(vertexHandle_)) {
        const std::uint8_t* v = from + (std::size_t(row) * std::size_t(RowLength()) + std::size_t(column)) * stride;
        out.assign(v, v + stride);
        pools.UnlockVertices(vertexHandle_);
    }
    return out;
}

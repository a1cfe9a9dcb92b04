#include "world/terrain/qwTerrainQuad.h"

#include <algorithm>
#include <cstring>

#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"
#include "world/terrain/qwTerrain.h"
#include "world/terrain/qwTerrainLOD.h"

namespace {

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
    fvf_ = terrain.GetLayout(layer).fvf;
    vertexCount_ = (columns + 1) * (rows + 1);
    full_ = columns == qwTerrain::kQuadCells && rows == qwTerrain::kQuadCells;
}

qwTerrainQuad::~qwTerrainQuad()
{
    subsets_.clear();
    if (qwGraphicsManager* gm = qwGraphicsManager::GetInstance())
        gm->GetBufferPools().FreeVertices(vertexHandle_);
}

bool qwTerrainQuad::BuildGeometry(int levels)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return false;
    qwBufferPools& pools = gm->GetBufferPools();
    const qwTerrainVertexLayout& layout = terrain_.GetLayout(layer_);
    vertexHandle_ =
        pools.AllocVertices(gm->GetDevice(), static_cast<std::uint32_t>(vertexCount_), fvf_, gfx::Pool::Managed);
    if (!vertexHandle_)
        return false;
    RefreshVertices(0, 0, columns_, rows_);

    // The bounding sphere of the quad's vertices, shared by every level.
    std::vector<std::uint8_t> positions(std::size_t(vertexCount_) * 12);
    for (int r = 0; r <= rows_; ++r)
        for (int c = 0; c <= columns_; ++c)
            std::memcpy(positions.data() + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * 12,
                        terrain_.GetVertex(column0_ + c, row0_ + r, layer_), 12);
    qwMeshSubset bounds;
    bounds.ComputeBounds(positions.data(), static_cast<std::uint32_t>(vertexCount_), 12);
    centre_ = bounds.boundCentre;
    boundRadius_ = bounds.boundRadius;
    (void)layout;

    if (full_) {
        levels_ = std::clamp(levels, 1, terrain_lod::kLevels);
        for (int level = 0; level < levels_; ++level)
            if (!MakeSubset(terrain_lod::Indices(level)))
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

bool qwTerrainQuad::MakeSubset(const std::vector<std::uint16_t>& indices)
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
    subset->vertexHandle = vertexHandle_;
    pools.RetainVertices(vertexHandle_);
    subset->vertexSpan = vertexCount_;
    subset->indexCount = static_cast<std::int32_t>(indices.size());
    subset->boundCentre = centre_;
    subset->boundRadius = boundRadius_;
    WriteIndices(*subset, indices);
    subsets_.push_back(std::move(subset));
    return true;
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
    const qwTerrainVertexLayout& layout = terrain_.GetLayout(layer_);
    c0 = std::max(c0, 0), r0 = std::max(r0, 0);
    c1 = std::min(c1, columns_), r1 = std::min(r1, rows_);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            std::uint8_t* v = to + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * layout.stride;
            std::memcpy(v, terrain_.GetVertex(column0_ + c, row0_ + r, layer_), layout.stride);
            // The quad's own colour tile spans it.
            if (layer_ == qwTerrain::kGround) {
                const float uv[2] = {float(c) / 32.0f, float(r) / 32.0f};
                std::memcpy(v + layout.uv0, uv, sizeof uv);
            }
        }
    }
    pools.UnlockVertices(vertexHandle_);
}

void qwTerrainQuad::SetLOD(int level)
{
    if (level == lod_)
        return;
    dirty_ = true;
    for (qwTerrainQuad* n : neighbours_)
        if (n)
            n->dirty_ = true;
    lod_ = level;
}

void qwTerrainQuad::Restitch()
{
    dirty_ = false;
    qwMeshSubset* subset = GetSubset(lod_);
    if (!full_ || !subset || lod_ >= levels_)
        return;
    int levels[4];
    for (int s = 0; s < 4; ++s)
        levels[s] = neighbours_[s] ? neighbours_[s]->lod_ : -1;
    const int interior = terrain_lod::InteriorCount(lod_);
    scratch_.clear();
    terrain_lod::AppendRing(scratch_, lod_, levels);
    if (interior + static_cast<int>(scratch_.size()) > subset->indexCount)
        return; // never: a coarser neighbour only removes ring triangles
    qwBufferPools& pools = qwGraphicsManager::GetInstance()->GetBufferPools();
    if (std::uint8_t* to = pools.LockIndices(subset->indexHandle)) {
        std::memcpy(to + std::size_t(interior) * 2, scratch_.data(), scratch_.size() * 2);
        pools.UnlockIndices(subset->indexHandle);
        subset->primitiveCount = (interior + static_cast<std::int32_t>(scratch_.size())) / 3;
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
    const std::uint32_t stride = terrain_.GetLayout(layer_).stride;
    auto overlay = [&](int c, int r) {
        return to + (std::size_t(r) * std::size_t(RowLength()) + std::size_t(c)) * stride;
    };
    auto groundY = [&](int c, int r) {
        return ReadY(terrain_.GetVertex(ground.column0_ + c, ground.row0_ + r, qwTerrain::kGround));
    };
    const int step = full_ ? 1 << lod_ : 1;
    if (step == 1) {
        for (int r = 0; r <= rows_; ++r)
            for (int c = 0; c <= columns_; ++c)
                WriteY(overlay(c, r), groundY(c, r));
    } else {
        for (int r = 0; r < rows_; r += step)
            for (int c = 0; c < columns_; c += step) {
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
    if (const std::uint8_t* from = pools.LockIndices(subset->DrawnIndexHandle())) {
        out.resize(std::size_t(subset->primitiveCount) * 3);
        std::memcpy(out.data(), from, out.size() * 2);
        pools.UnlockIndices(subset->DrawnIndexHandle());
    }
    return out;
}

float qwTerrainQuad::ReadVertexY(int column, int row) const
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || column < 0 || row < 0 || column > columns_ || row > rows_)
        return 0.0f;
    qwBufferPools& pools = gm->GetBufferPools();
    float y = 0.0f;
    if (const std::uint8_t* from = pools.LockVertices(vertexHandle_)) {
        y = ReadY(from + (std::size_t(row) * std::size_t(RowLength()) + std::size_t(column)) *
                             terrain_.GetLayout(layer_).stride);
        pools.UnlockVertices(vertexHandle_);
    }
    return y;
}

std::vector<std::uint8_t> qwTerrainQuad::ReadVertex(int column, int row) const
{
    std::vector<std::uint8_t> out;
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || column < 0 || row < 0 || column > columns_ || row > rows_)
        return out;
    qwBufferPools& pools = gm->GetBufferPools();
    const std::uint32_t stride = terrain_.GetLayout(layer_).stride;
    if (const std::uint8_t* from = pools.LockVertices(vertexHandle_)) {
        const std::uint8_t* v = from + (std::size_t(row) * std::size_t(RowLength()) + std::size_t(column)) * stride;
        out.assign(v, v + stride);
        pools.UnlockVertices(vertexHandle_);
    }
    return out;
}

/*
 * Wraps one track's model node in a tread model, which shares the node's mesh. Once the subsets
 * exist, it records which ones carry a first texture set, so that SetTreadOffset shifts only
 * those.
 */
#include "vehicles/tracked/TankTreadModel.h"

#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"

namespace {

// The vertex format's bit of the first texture-coordinate set.
constexpr std::uint32_t kFirstTextureSet = 0x100;

} // namespace

TankTreadModel::TankTreadModel(const qwModel& node) : qwModel(node.GetMesh())
{
    // Copies the node's placement, so that the tread replaces it without moving.
    local_ = node.GetLocalMatrix();
    position_ = node.GetPosition();
    orientation_ = node.GetOrientation();
}

void TankTreadModel::OnCreate()
{
    qwModel::OnCreate();
    // Cleared first, so a second OnCreate does not list a subset twice.
    textured_.clear();
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    for (std::int32_t s = 0; s < GetSubsetCount(); ++s) {
        const qwMeshSubset& subset = *subsets_[std::size_t(s)];
        // A subset without a vertex handle is skipped.
        if (subset.vertexHandle && (pools.GetVertexFormat(subset.vertexHandle) & kFirstTextureSet))
            textured_.push_back(s);
    }
    // Reapplies the stored offset to the subsets just found.
    SetTreadOffset(offset_);
}

void TankTreadModel::SetTreadOffset(float offset)
{
    offset_ = offset;
    for (const std::int32_t s : textured_)
        subsets_[std::size_t(s)]->material.textureShiftV = offset;
}

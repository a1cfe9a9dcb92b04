/*
 * Copies a model node's placement into a dynamic model and shifts texture v on its textured
 * subsets by a tread offset. Subsets with no vertex buffer or no first texture set are left as
 * they are.
 */
#include "vehicles/TankTreadModel.h"

#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"

namespace {

// The vertex format's bit of the first texture-coordinate set.
constexpr std::uint32_t kFirstTextureSet = 0x100;

} // namespace

TankTreadModel::TankTreadModel(const qwModel& node) : qwDynamicModel(node)
{
    local_ = node.GetLocalMatrix();
    position_ = node.GetPosition();
    orientation_ = node.GetOrientation();
}

void TankTreadModel::SetTreadOffset(float offset)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    // Without a graphics manager no subset moves.
    if (!gm)
        return;
    for (const auto& subset : subsets_)
        if (subset->vertexHandle && (gm->GetBufferPools().GetVertexFormat(subset->vertexHandle) & kFirstTextureSet))
            OffsetTexCoords(*subset, nullptr, offset);
}

#include "vehicles/tracked/TankTreadModel.h"

#include <cstring>

#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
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

void TankTreadModel::OnCreate()
{
    qwDynamicModel::OnCreate();
    textured_.clear();
    sourceV_.clear();
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    for (std::int32_t s = 0; s < GetSubsetCount(); ++s) {
        qwMeshSubset& subset = *subsets_[std::size_t(s)];
        const std::uint32_t fvf = subset.vertexHandle ? pools.GetVertexFormat(subset.vertexHandle) : 0;
        const std::uint32_t stride = qwMesh::VertexSize(fvf);
        if (!(fvf & kFirstTextureSet) || stride == 0 || pools.GetVertexFormat(subset.sourceVertexHandle) != fvf)
            continue;
        std::uint8_t* from = nullptr;
        std::uint16_t* indices = nullptr;
        if (!subset.LockSourceBuffers(&from, &indices))
            continue;
        const Textured t{s, sourceV_.size(), subset.vertexSpan, stride, FirstTexCoordOffset(fvf)};
        for (std::int32_t i = 0; i < t.count; ++i) {
            float v;
            std::memcpy(&v, from + std::size_t(i) * stride + t.uv + 4, sizeof v);
            sourceV_.push_back(v);
        }
        subset.UnlockSourceBuffers();
        textured_.push_back(t);
    }
}

void TankTreadModel::SetTreadOffset(float offset)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm)
        return;
    for (const Textured& t : textured_) {
        const std::uint32_t handle = subsets_[std::size_t(t.subset)]->vertexHandle;
        std::uint8_t* to = gm->LockVertices(handle);
        if (!to)
            continue;
        for (std::int32_t i = 0; i < t.count; ++i) {
            const float v = sourceV_[t.first + std::size_t(i)] + offset;
            std::memcpy(to + std::size_t(i) * t.stride + t.uv + 4, &v, sizeof v);
        }
        gm->UnlockVertices(handle);
    }
}

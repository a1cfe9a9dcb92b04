/*
 * Builds placed instances of a mesh. A model takes a reference on its mesh and copies the mesh's
 * local matrix; once created, it also copies the mesh's subsets, then draws, ray-tests and bounds
 * those copies with its own world matrix. Construction mirrors the mesh's part and child meshes as
 * models of the same kind, so every model in a dynamic model's tree is dynamic too. The dynamic
 * kind gives each subset its own vertex copy in OnCreate. On each update it rewrites the first
 * texture coordinates of those copies from the source vertices plus the material's offsets.
 */
#include "render/mesh/qwModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "render/pools/qwBufferPools.h"
#include "render/frame/qwDrawBatch.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"

// Only parts and children whose class id is Mesh get a model; others are skipped. Each new model
// is built with the same template argument, so its own constructor mirrors its mesh in turn, down
// the whole tree.
template <class Model> void qwModel::MirrorTree()
{
    if (!mesh_)
        return;
    for (std::uint32_t i = 0; i < mesh_->GetPartCount(); ++i) {
        qw3DObject* part = mesh_->GetPart(i);
        if (part && part->GetClassId() == qw::classid::Mesh)
            AddPart(new Model(static_cast<qwMesh*>(part)));
    }
    for (std::uint32_t i = 0; i < mesh_->GetChildCount(); ++i) {
        qw3DObject* child = mesh_->GetChild(i);
        if (child && child->GetClassId() == qw::classid::Mesh)
            AddChild(new Model(static_cast<qwMesh*>(child)));
    }
}

qwModel::qwModel(qwMesh* mesh) : qwModel(mesh, true) {}

qwModel::qwModel(qwMesh* mesh, bool mirror) : mesh_(mesh)
{
    if (!mesh_)
        return;
    // This reference is the one the destructor releases; a null mesh takes none and leaves the
    // model empty.
    mesh_->Retain();
    // A mesh named "Rock" gives "Rock Instance"; an unnamed mesh leaves the model unnamed.
    name_ = mesh_->GetName().empty() ? std::string() : mesh_->GetName() + " Instance";
    local_ = mesh_->GetLocalMatrix();
    if (mirror)
        MirrorTree<qwModel>();
}

qwModel::~qwModel()
{
    subsets_.clear();
    if (mesh_)
        mesh_->Release();
}

void qwModel::OnCreate()
{
    // Without a mesh nothing is copied, so such a model draws and hits nothing.
    if (!mesh_)
        return;
    for (const auto& subset : mesh_->Subsets())
        subsets_.push_back(std::make_shared<qwMeshSubset>(*subset));
    // The copies the frame merges draws from are taken as the model is made, while the game loads,
    // not at its first draw.
    if (qwGraphicsManager* graphics = qwGraphicsManager::GetInstance())
        for (const auto& subset : subsets_)
            graphics->GetDrawBatch().PrepareSubset(*subset);
}

bool qwModel::Render(qwRenderContext& ctx)
{
    // Each copied subset is drawn with the model's world matrix; the result is true with or
    // without a mesh.
    if (mesh_)
        for (const auto& subset : subsets_)
            mesh_->DrawSubset(ctx.device, *subset, world_);
    return true;
}

bool qwModel::DrawBound(qwVector3& centre, float& radius) const
{
    centre = qwVector3();
    radius = 0.0f;
    // Any class derived from qwModel reports no bound (radius -1); this is the same type test
    // UpdatesEachFrame uses.
    if (typeid(*this) != typeid(qwModel)) {
        radius = -1.0f;
        return false;
    }
    if (!mesh_)
        return false;
    const math::Matrix& world = GetWorldMatrix();
    // As the mesh grows each subset's sphere by the world's largest axis scale.
    float scale = 0;
    // The scale is the longest of the matrix's first three rows: rows (2,0,0), (0,3,0), (0,0,1)
    // give 3, so a subset radius of 1.5 becomes 4.5 around its transformed centre.
    for (int r = 0; r < 3; ++r)
        scale = std::max(scale, std::sqrt(world.m[r][0] * world.m[r][0] + world.m[r][1] * world.m[r][1] +
                                          world.m[r][2] * world.m[r][2]));
    radius = -1.0f;
    for (const auto& subset : subsets_) {
        // A blended subset, or a radius that is zero, negative, NaN or infinite, ends the whole
        // bound with -1 rather than skipping that subset.
        if (subset->material.blend || !(subset->boundRadius > 0) || !std::isfinite(subset->boundRadius)) {
            radius = -1.0f;
            return false;
        }
        EncloseSphere(centre, radius, math::TransformCoord(subset->boundCentre, world), subset->boundRadius * scale);
    }
    // With no subsets the radius is still -1 here; it becomes 0 and the call returns false.
    if (radius < 0.0f)
        radius = 0.0f;
    // A sum of spheres that overflowed is reported as no bound.
    if (!std::isfinite(radius) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z))
        radius = -1.0f;
    return radius > 0.0f;
}

bool qwModel::UpdatesEachFrame() const
{
    // True for every derived class, false for a plain qwModel.
    return typeid(*this) != typeid(qwModel);
}

bool qwModel::RayQuery(qwRayQuery& query)
{
    if (!mesh_)
        return true;
    // Hits from every subset are gathered first, then stamped with this model as owner and moved
    // into the query; the return is true in every case.
    std::vector<std::shared_ptr<qwRayHit>> hits;
    for (const auto& subset : subsets_)
        mesh_->RayQuerySubset(*subset, query.origin, query.direction, world_, hits);
    for (auto& hit : hits) {
        hit->owner = this;
        query.hits.push_back(std::move(hit));
    }
    return true;
}

qwMeshSubset* qwModel::GetSubset(std::int32_t index) const
{
    // An index below zero or past the last subset gives nullptr.
    return index >= 0 && index < GetSubsetCount() ? subsets_[static_cast<std::size_t>(index)].get() : nullptr;
}

// The base is told not to mirror, so the part and child models become dynamic ones built here
// instead of plain models.
qwDynamicModel::qwDynamicModel(qwMesh* mesh) : qwModel(mesh, false)
{
    MirrorTree<qwDynamicModel>();
}

// Only the other model's mesh is used; its transform, name and subset copies are not taken over.
qwDynamicModel::qwDynamicModel(const qwModel& model) : qwDynamicModel(model.GetMesh()) {}

void qwDynamicModel::OnCreate()
{
    // The base call must come first because it fills subsets_, which the loop then clones; a clone
    // that fails is only reported, and that subset keeps drawing from the mesh's vertices.
    qwModel::OnCreate();
    for (const auto& subset : subsets_)
        if (subset->vertexHandle && !subset->CloneVertexBuffer())
            qw::DebugPrintf("Dynamic model %s: subset %s scrolls the mesh's shared vertices\n", GetName().c_str(),
                            subset->name.c_str());
}

// With the 0x010 and 0x040 bits both set this is 12 + 12 + 4 = 28; with neither it is 12.
std::uint32_t qwDynamicModel::FirstTexCoordOffset(std::uint32_t fvf)
{
    // The first texture set follows the position, the normal and the colour.
    return 12 + ((fvf & 0x010) ? 12 : 0) + ((fvf & 0x040) ? 4 : 0);
}

bool qwDynamicModel::Update(qwUpdateContext& ctx)
{
    for (const auto& subset : subsets_)
        ScrollSubset(*subset, ctx.frameTime);
    return true;
}

void qwDynamicModel::ScrollSubset(qwMeshSubset& subset, float)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !subset.vertexHandle)
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    const std::uint32_t fvf = pools.GetVertexFormat(subset.vertexHandle);
    qwMaterial& m = subset.material;
    // A format without any 0x300 bit, or a material whose two offsets are both zero, is left
    // untouched; once either offset is set, v grows on every call.
    if (!(fvf & 0x300) || (m.textureOffsetU == 0.0f && m.textureOffsetV == 0.0f))
        return;
    m.textureOffsetV += 0.001f;
    const std::uint32_t stride = qwMesh::VertexSize(fvf);
    const std::uint32_t uv = FirstTexCoordOffset(fvf);
    // The offset has already grown when this returns, so a zero stride or a source in another
    // format still advances it without touching any vertex.
    if (stride == 0 || pools.GetVertexFormat(subset.sourceVertexHandle) != fvf)
        return;
    std::uint8_t* to = pools.LockVertices(subset.vertexHandle);
    std::uint8_t* from = nullptr;
    std::uint16_t* indices = nullptr;
    const bool sources = subset.LockSourceBuffers(&from, &indices);
    if (to && sources) {
        // Only the eight bytes of u and v are written in each vertex, as the source's values plus
        // the offsets: source v 0.25 with offset 0.501 gives 0.751. memcpy moves the floats
        // without assuming the byte offset is aligned for float.
        for (std::int32_t i = 0; i < subset.vertexSpan; ++i) {
            float t[2];
            std::memcpy(t, from + static_cast<std::size_t>(i) * stride + uv, sizeof t);
            t[0] += m.textureOffsetU;
            t[1] += m.textureOffsetV;
            std::memcpy(to + static_cast<std::size_t>(i) * stride + uv, t, sizeof t);
        }
    }
    // Each side is unlocked only if its own lock worked.
    if (sources)
        subset.UnlockSourceBuffers();
    if (to)
        pools.UnlockVertices(subset.vertexHandle);
}

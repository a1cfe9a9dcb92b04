/*
 * Builds renderable meshes either from raw counts or from a model file's geometry objects, storing
 * vertices and indices in the graphics manager's buffer pools, then draws and ray-tests them. Load
 * picks the source: raw meshes allocate empty pool ranges per subset. File meshes load the file
 * when needed and pick a root geometry object. BuildFromGeoObject then splits its faces into one
 * subset per sub-material, each stored by BuildSubset. OnCreate builds meshes for the file's other
 * geometry objects and links them by parent name. Opaque subsets get a system-memory copy that ray
 * queries read. DrawSubset queues sorted transparent subsets to the manager and culls, batches or
 * draws the rest.
 */
#include "render/mesh/qwMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Material.h"
#include "model/QM_MaterialList.h"
#include "model/QM_Mesh.h"
#include "model/QM_Scene.h"
#include "model/QM_Texture.h"
#include "model/QM_TextureList.h"
#include "platform/gfx/Device.h"
#include "render/frame/qwDrawBatch.h"
#include "render/math/qwMath.h"
#include "render/pools/qwBufferPools.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/scene/qwSceneContexts.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Flags combined in fvf_. Bits 8 to 11 hold the number of texture coordinate sets, so kTex1 and
// kTex2 are the counts 1 and 2 in that field.
constexpr std::uint32_t kPosition = 0x002, kNormal = 0x010, kDiffuse = 0x040, kTex1 = 0x100, kTex2 = 0x200;
// Map kinds of the model file's material maps.
constexpr std::int32_t kMapDiffuse = 1, kMapSelfIllum = 5, kMapOpacity = 6, kMapReflect = 9;
// Material transparency types.
constexpr std::int32_t kXpFilter = 1, kXpAdditive = 3;

qwBufferPools* Pools()
{
    // Returns null when no manager exists, so callers test the pointer.
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? &gm->GetBufferPools() : nullptr;
}

std::uint32_t TexSets(std::uint32_t fvf)
{
    // Example: 0x252 gives 2 and 0x112 gives 1.
    return (fvf >> 8) & 0xF;
}

void ReadPosition(const std::uint8_t* vertex, qwVector3& out)
{
    float p[3];
    // memcpy reads the three floats whatever the alignment of the byte pointer. Position is the
    // first 12 bytes in every layout BuildSubset writes.
    std::memcpy(p, vertex, sizeof p);
    out = {p[0], p[1], p[2]};
}

// Fills a subset material from a model file material. True when the subset is drawn in the
// sorted transparent pass.
bool SetUpMaterial(qwMaterial& m, const QM_Material& src, const QM_Mesh& mesh, const QM_GeoObject& geo,
                   std::uint32_t fvf)
{
    bool transparent = false;
    // Culling is on only when the file's flag is exactly 1.
    m.cull = mesh.backfaceCull == 1;
    // Other transparency types leave blendMode as the material already had it.
    if (src.xpType == kXpFilter)
        m.blendMode = 0;
    else if (src.xpType == kXpAdditive)
        m.blendMode = 1;
    bool diffuseTexture = false;
    const std::int32_t sets = static_cast<std::int32_t>(TexSets(fvf));
    const int mapCount = src.maps ? src.maps->GetCount() : 0;
    for (int i = 0; i < mapCount; ++i) {
        const QM_Texture* map = src.GetTexture(i);
        if (!map)
            continue;
        // A map with no bitmap name, absent or empty, adds no stage. An opacity map still changes
        // blending without one.
        const bool hasBitmap = map->bitmap.has_value() && !map->bitmap->empty();
        std::int32_t kind = -1;
        if (map->mapKind == kMapDiffuse)
            kind = qwTextureStage::Modulate;
        else if (map->mapKind == kMapSelfIllum)
            kind = qwTextureStage::LightMap;
        else if (map->mapKind == kMapReflect)
            kind = qwTextureStage::Reflection;
        else if (map->mapKind == kMapOpacity) {
            // A colour-mapped opacity map is a cut-out drawn in place with alpha test.
            m.blend = true;
            // An opacity map that is not colour-mapped moves the subset to the sorted transparent
            // pass.
            if (map->colorMapEnable != 1) {
                m.sorted = true;
                transparent = true;
            }
            continue;
        }
        // Map kinds other than diffuse, self-illumination and reflection add nothing.
        if (kind < 0 || !hasBitmap)
            continue;
        // Channel 0 would give set -1: held inside the sets the vertices carry.
        const std::int32_t set = std::clamp(map->mapChannel - 1, 0, std::max(sets - 1, 0));
        m.AddTextureStageByName(qwGraphicsManager::GetGraphicsFolder() + *map->bitmap, 1, kind, set, false, false);
        if (kind == qwTextureStage::Modulate)
            diffuseTexture = true;
    }
    // A diffuse texture makes the base colour white; otherwise the file's diffuse colour is used.
    // Alpha always comes from transparency, so 0.25 gives 0.75.
    const std::array<float, 4> diffuse = diffuseTexture ? std::array<float, 4>{1, 1, 1, 1} : src.GetDiffuse();
    const float alpha = 1.0f - src.transparency;
    m.SetDiffuse(diffuse[0], diffuse[1], diffuse[2], alpha);
    // Example: shine 0.25 becomes power 25.
    m.SetPower(src.shine * 100.0f);
    const std::array<float, 4> spec = src.GetSpecular();
    const float k = src.shineStrength;
    // Every specular component, alpha included, is scaled by the shine strength.
    m.SetSpecular(spec[0] * k, spec[1] * k, spec[2] * k, spec[3] * k);
    if (fvf & kDiffuse) {
        // With vertex colours and shadeVerts not 1, vertex colour supplies ambient and lighting is
        // turned off. Without vertex colours, the file's ambient is used instead.
        if (geo.shadeVerts != 1) {
            m.ambientFromVertexColor = true;
            m.lighting = false;
        }
    } else {
        const std::array<float, 4> amb = src.GetAmbient();
        m.SetAmbient(amb[0], amb[1], amb[2], amb[3]);
    }
    // Any alpha below 1 forces blending and sorting, whatever the maps set.
    if (alpha < 1.0f) {
        m.blend = true;
        m.sorted = true;
        transparent = true;
    }
    return transparent;
}

// Why the compiled arrays cannot be built from, or "" when they can.
std::string CheckCompiled(const QM_Mesh& mesh)
{
    // Three indices per face, each inside the compiled vertices, is what lets BuildFromGeoObject
    // and BuildSubset index both arrays without further checks.
    if (mesh.compiledIndices.size() != static_cast<std::size_t>(mesh.NumFaces()) * 3)
        return "the compiled index count does not match the faces";
    for (std::uint16_t i : mesh.compiledIndices)
        if (i >= mesh.compiledVertices.size())
            return "a compiled index lies past the compiled vertices";
    return {};
}

} // namespace

// The raw source kind with no subsets.
qwMesh::qwMesh() : sourceKind_(1), subsetCount_(0) {}

// This mesh owns the file LoadFile later opens by this name.
qwMesh::qwMesh(const std::string& fileName) : fileName_(fileName), ownsFile_(true) {}

// The file is shared, not owned, and the destructor leaves it alone.
qwMesh::qwMesh(QM_File* file, std::int32_t geoIndex) : file_(file), geoIndex_(geoIndex) {}

// Load allocates subsetCount pairs of pool ranges of these sizes, three indices per triangle.
qwMesh::qwMesh(std::uint32_t fvf, std::int32_t triangleCount, std::int32_t vertexCount, std::int32_t subsetCount)
    : vertexCount_(vertexCount), indexCount_(triangleCount * 3), triangleCount_(triangleCount), sourceKind_(1),
      fvf_(fvf), subsetCount_(subsetCount)
{
    name_ = "RAW";
}

qwMesh::~qwMesh()
{
    // A shared file belongs to whoever passed it in.
    if (ownsFile_)
        delete file_;
    subsets_.clear();
}

std::uint32_t qwMesh::VertexSize(std::uint32_t fvf)
{
    // The stride is 12 for position, plus 12 for a normal, 4 for colour and 8 per texture set.
    // Example: 0x252 is 12+12+4+16 = 44.
    switch (fvf) {
    case 0x002: return 12;
    case 0x012: return 24;
    case 0x042: return 16;
    case 0x044: return 20;
    case 0x102: return 20;
    case 0x052: return 28;
    case 0x112: return 32;
    case 0x142: return 24;
    case 0x144: return 28;
    case 0x152: return 36;
    case 0x202: return 28;
    case 0x212: return 40;
    case 0x242: return 32;
    case 0x252: return 44;
    // Any other format gives 0. Load, BuildSubset, SetSubsetVertices and RayQuerySubset stop on
    // it, and DrawSubsetNow falls back to the pool's own size.
    default: return 0;
    }
}

void qwMesh::OnCreate()
{
    Load();
    // Load may have just set geoIndex_. Meshes built below are made from a file pointer and have
    // no file name, so their own OnCreate stops here and the building goes only one level deep.
    if (fileName_.empty() || geoIndex_ == -1 || !file_)
        return;
    const auto geos = file_->GeoObjects();
    std::vector<std::pair<const QM_GeoObject*, qwMesh*>> others;
    // Every other non-null geometry object gets its own mesh sharing file_.
    for (std::size_t i = 0; i < geos.size(); ++i) {
        if (static_cast<std::int32_t>(i) == geoIndex_ || !geos[i])
            continue;
        auto* mesh = new qwMesh(file_, static_cast<std::int32_t>(i));
        mesh->Retain(); // held by the temporary list
        mesh->CreateTree();
        others.emplace_back(geos[i], mesh);
    }
    // An object with no parent name becomes a part of this mesh. One naming this mesh becomes its
    // child. Otherwise it becomes the child of the first sibling with that name. A name that
    // matches nothing attaches it nowhere.
    for (auto& [geo, mesh] : others) {
        const std::string parent = geo->parent.value_or("");
        if (parent.empty()) {
            AddPart(mesh);
        } else if (parent == name_) {
            AddChild(mesh);
        } else {
            for (auto& [otherGeo, other] : others)
                if (other->GetName() == parent) {
                    other->AddChild(mesh);
                    break;
                }
        }
    }
    // Drops the reference the temporary list took.
    for (auto& entry : others)
        entry.second->Release();
}

std::int32_t qwMesh::Load()
{
    if (sourceKind_ == 1) {
        qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
        // An unknown format or a non-positive count builds no subsets.
        if (!gm || VertexSize(fvf_) == 0 || vertexCount_ <= 0 || indexCount_ <= 0)
            return 0;
        qwBufferPools& pools = gm->GetBufferPools();
        // Each subset gets its own ranges of the full counts. A subset whose allocation fails is
        // skipped, so the result can be below subsetCount_.
        for (std::int32_t s = 0; s < subsetCount_; ++s) {
            const std::uint32_t vb = pools.AllocVertices(gm->GetDevice(), vertexCount_, fvf_, gfx::Pool::Managed);
            const std::uint32_t ib = pools.AllocIndices(gm->GetDevice(), indexCount_, gfx::Pool::Managed);
            if (!vb || !ib) {
                qw::DebugPrintf("Mesh \"%s\": no pool room for subset %d\n", name_.c_str(), s);
                pools.FreeVertices(vb);
                pools.FreeIndices(ib);
                continue;
            }
            auto subset = std::make_shared<qwMeshSubset>();
            subset->name = "RAW";
            subset->vertexHandle = subset->sourceVertexHandle = vb;
            subset->indexHandle = subset->sourceIndexHandle = ib;
            // The subset holds each handle twice, as drawn and as source, so each is retained once
            // more.
            pools.RetainVertices(vb);
            pools.RetainIndices(ib);
            subset->vertexSpan = vertexCount_;
            subset->indexCount = indexCount_;
            subset->primitiveCount = triangleCount_;
            subsets_.push_back(std::move(subset));
        }
        return GetSubsetCount();
    }
    // A name but no file means the file is loaded now. A load failure gives 0.
    if (!file_ && !fileName_.empty() && !LoadFile())
        return 0;
    if (!file_)
        return 0;
    // With no index given, the first object with no parent name, missing or empty, becomes the
    // root. Without one the mesh stays empty.
    if (geoIndex_ == -1) {
        const auto geos = file_->GeoObjects();
        for (std::size_t i = 0; i < geos.size(); ++i)
            if (geos[i] && geos[i]->parent.value_or("").empty()) {
                geoIndex_ = static_cast<std::int32_t>(i);
                break;
            }
        if (geoIndex_ == -1)
            return 0;
    }
    BuildFromGeoObject(file_, geoIndex_);
    // The result may be 0, for example when the geometry object has no material.
    return GetSubsetCount();
}

bool qwMesh::LoadFile()
{
    if (ownsFile_)
        delete file_;
    // The new file is owned even if loading fails, so the destructor or the next LoadFile deletes
    // it.
    file_ = new QM_File(fileName_.c_str());
    ownsFile_ = true;
    // Both the load and the read check must pass; otherwise the user sees a message box.
    if (file_->Load(fileName_.c_str()) && file_->ReadOk())
        return true;
    qw::ShowMessageBox("Failed to load mesh " + fileName_, "QMF Viewer");
    return false;
}

void qwMesh::BuildFromGeoObject(QM_File* file, std::int32_t geoIndex)
{
    const QM_GeoObject* found = file ? file->GetGeomObject(geoIndex) : nullptr;
    if (!found)
        return;
    const QM_GeoObject& geo = *found;
    const QM_Mesh& mesh = geo.mesh;
    name_ = geo.GetName();
    math::Matrix local;
    // The node transform has three columns. The fourth column stays 0 from Matrix's zero start
    // apart from m[3][3], which gives an affine matrix with translation in the fourth row.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            local.m[r][c] = geo.nodeTM.rows[r][c];
    local.m[3][3] = 1.0f;
    SetLocalMatrix(local);
    vertexCount_ = mesh.compiledCount;
    triangleCount_ = mesh.NumFaces();
    indexCount_ = triangleCount_ * 3;
    // The format follows the arrays present. Channel texture coordinates give two sets; otherwise
    // plain ones give one. Example: normals and texture coordinates without colours give 0x112, 32
    // bytes.
    fvf_ = kPosition;
    if (!mesh.normals.empty())
        fvf_ |= kNormal;
    if (!mesh.cverts.empty())
        fvf_ |= kDiffuse;
    if (!mesh.channelTVerts.empty())
        fvf_ |= kTex2;
    else if (!mesh.tverts.empty())
        fvf_ |= kTex1;

    // With no material reference the mesh keeps its name, matrix and format but builds no subsets.
    if (mesh.materialRef == -1)
        return;
    QM_MaterialList* materials = file->GetMaterialList();
    const QM_Material* material =
        materials && mesh.materialRef >= 0 ? materials->GetMaterial(mesh.materialRef) : nullptr;
    if (!material) {
        qw::DebugPrintf("Mesh \"%s\": material %d is not in the file\n", name_.c_str(), mesh.materialRef);
        return;
    }
    if (const std::string why = CheckCompiled(mesh); !why.empty()) {
        qw::DebugPrintf("Mesh \"%s\": %s\n", name_.c_str(), why.c_str());
        return;
    }
    // There is one group per sub-material, or a single group for a material without sub-materials.
    const int subCount = material->subMaterials ? material->subMaterials->GetCount() : 0;
    const int groups = std::max(subCount, 1);
    auto groupOf = [&](const QM_Face& face) {
        if (subCount == 0)
            return 0;
        if (face.materialId < 0)
            return -1; // a negative id belongs to no group
        // Ids past the last sub-material fold into it: with 3 sub-materials, id 7 goes to group 2.
        return std::min(static_cast<int>(face.materialId), subCount - 1);
    };
    int unplaced = 0;
    for (int f = 0; f < triangleCount_; ++f)
        if (groupOf(mesh.faces[f]) < 0)
            ++unplaced;
    if (unplaced > 0)
        qw::DebugPrintf("Mesh \"%s\": %d faces with a negative material id are left out\n", name_.c_str(), unplaced);
    bool transparent = false;
    // Each group scans every face. A subset is created at the group's first face, so empty groups
    // build none, and names count subsets stored so far rather than group numbers.
    for (int g = 0; g < groups; ++g) {
        std::shared_ptr<qwMeshSubset> subset;
        std::vector<std::uint16_t> indices;
        for (int f = 0; f < triangleCount_; ++f) {
            if (groupOf(mesh.faces[f]) != g)
                continue;
            if (!subset) {
                subset = std::make_shared<qwMeshSubset>();
                subset->name = name_;
                if (subCount > 0)
                    subset->name += " submaterial " + std::to_string(subsets_.size() + 1);
                // A missing sub-material leaves the subset's default material.
                const QM_Material* source = subCount > 0 ? material->GetSubMaterial(g) : material;
                if (source && SetUpMaterial(subset->material, *source, mesh, geo, fvf_))
                    transparent = true;
            }
            for (int k = 0; k < 3; ++k)
                indices.push_back(mesh.compiledIndices[static_cast<std::size_t>(f) * 3 + k]);
        }
        if (subset)
            BuildSubset(std::move(subset), geo, indices, transparent);
    }
}

void qwMesh::BuildSubset(std::shared_ptr<qwMeshSubset> subset, const QM_GeoObject& geo,
                         std::vector<std::uint16_t>& indices, bool transparent)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    const std::uint32_t stride = VertexSize(fvf_);
    // With no manager, an unknown format or no indices, nothing is stored.
    if (!gm || stride == 0 || indices.empty())
        return;
    qwBufferPools& pools = gm->GetBufferPools();
    gfx::Device* device = gm->GetDevice();
    // Each subset stores only the vertices it uses, renumbered. Example: indices {7,3,7,9} keep
    // vertices {3,7,9} and become {1,0,1,2}.
    std::vector<std::uint16_t> unique = indices;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    const std::uint32_t count = static_cast<std::uint32_t>(unique.size());
    // Bytes of one vertex, in the order the format lays them out.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count) * stride);
    for (std::uint32_t i = 0; i < count; ++i) {
        const QM_CompiledVertex& v = geo.mesh.compiledVertices[unique[i]];
        std::uint8_t* out = bytes.data() + static_cast<std::size_t>(i) * stride;
        auto put = [&out](const void* p, std::size_t n) {
            std::memcpy(out, p, n);
            out += n;
        };
        // Fields are written in the layout order that VertexSize's strides assume.
        put(&v.position, 12);
        if (fvf_ & kNormal)
            put(&v.normal, 12);
        if (fvf_ & kDiffuse)
            put(&v.color, 4);
        if (TexSets(fvf_) >= 1)
            put(v.uv0, 8);
        if (TexSets(fvf_) >= 2)
            put(v.uv1, 8);
    }
    for (std::uint16_t& i : indices)
        i = static_cast<std::uint16_t>(std::lower_bound(unique.begin(), unique.end(), i) - unique.begin());

    // Succeeds only when both locks worked. Otherwise both ranges are freed and the handles
    // zeroed, so the subset holds none. Each index is 2 bytes.
    auto fill = [&](gfx::Pool pool, std::uint32_t& vb, std::uint32_t& ib) {
        vb = pools.AllocVertices(device, count, fvf_, pool);
        ib = pools.AllocIndices(device, static_cast<std::uint32_t>(indices.size()), pool);
        std::uint8_t* v = vb ? pools.LockVertices(vb) : nullptr;
        std::uint8_t* i = ib ? pools.LockIndices(ib) : nullptr;
        if (v)
            std::memcpy(v, bytes.data(), bytes.size());
        if (i)
            std::memcpy(i, indices.data(), indices.size() * 2);
        if (v)
            pools.UnlockVertices(vb);
        if (i)
            pools.UnlockIndices(ib);
        if (v && i)
            return true;
        pools.FreeVertices(vb);
        pools.FreeIndices(ib);
        vb = ib = 0;
        return false;
    };
    // The managed copy is the one that gets drawn.
    if (!fill(gfx::Pool::Managed, subset->vertexHandle, subset->indexHandle)) {
        qw::DebugPrintf("Mesh \"%s\": subset \"%s\" could not be stored\n", name_.c_str(), subset->name.c_str());
        return;
    }
    subset->indexCount = static_cast<std::int32_t>(indices.size());
    subset->primitiveCount = subset->indexCount / 3;
    subset->minIndex = 0;
    subset->vertexSpan = static_cast<std::int32_t>(count);
    // A transparent subset reads its drawn ranges as its source, each retained again. No bounds
    // are computed for it.
    if (transparent) {
        subset->sourceVertexHandle = subset->vertexHandle;
        subset->sourceIndexHandle = subset->indexHandle;
        pools.RetainVertices(subset->vertexHandle);
        pools.RetainIndices(subset->indexHandle);
    } else {
        // An opaque subset gets a second, system-memory copy, which is what RayQuerySubset locks
        // and reads.
        if (!fill(gfx::Pool::SystemMem, subset->sourceVertexHandle, subset->sourceIndexHandle)) {
            qw::DebugPrintf("Mesh \"%s\": subset \"%s\" has no readable copy\n", name_.c_str(), subset->name.c_str());
            return; // the subset's destructor frees the drawing handles
        }
        // Bounds come from the same bytes that were stored.
        subset->ComputeBounds(bytes.data(), count, stride);
    }
    subsets_.push_back(std::move(subset));
}

bool qwMesh::Render(qwRenderContext& ctx)
{
    // Every subset is drawn with the mesh's world_ matrix.
    for (const auto& subset : subsets_)
        DrawSubset(ctx.device, *subset, world_);
    return true;
}

void qwMesh::DrawSubset(gfx::Device* device, qwMeshSubset& subset, const math::Matrix& world)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !device)
        return;
    const qwMaterial& m = subset.material;
    // These subsets go to the manager's transparent queue with strips_ and sortKey_ as the
    // priority, skipping the culling and batching below.
    if (m.blend && m.sorted && !m.drawInPlace) {
        gm->QueueTransparentSubset(world, subset, strips_, sortKey_);
        return;
    }
    const qwVector3 centre = math::TransformCoord(subset.boundCentre, world);
    // The sphere grows with the world's largest axis scale, so scaled models stay visible.
    float scale = 0;
    // The scale is the longest of the first three rows' lengths. Example: Scaling(2,3,1) gives 3,
    // so the test uses three times the radius.
    for (int r = 0; r < 3; ++r)
        scale = std::max(scale, std::sqrt(world.m[r][0] * world.m[r][0] + world.m[r][1] * world.m[r][1] +
                                          world.m[r][2] * world.m[r][2]));
    // A radius of 0 or less skips the visibility test.
    if (subset.boundRadius > 0 && !gm->IsSphereVisible(centre.x, centre.y, centre.z, subset.boundRadius * scale))
        return;
    // The triangles are counted whether the batch takes the subset or it is drawn at once.
    qwGraphicsManager::AddTrianglesDrawn(static_cast<std::uint32_t>(subset.primitiveCount));
    // When the batch refuses the subset, the pending batch is flushed first so earlier subsets
    // still draw before this one.
    if (gm->GetDrawBatch().AddSubset(*this, subset, world))
        return;
    gm->FlushDrawBatch();
    DrawSubsetNow(device, subset, world);
}

void qwMesh::DrawSubsetNow(gfx::Device* device, qwMeshSubset& subset, const math::Matrix& world)
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !device)
        return;
    const qwMaterial& m = subset.material;
    qwBufferPools& pools = gm->GetBufferPools();
    // One look-up each for the buffer and where the allocation starts in it.
    std::uint32_t firstVertex = 0, firstIndex = 0;
    // Each call resolves a handle to its pool buffer and the allocation's starting offset in it.
    // Indices use the same drawn handle as the transparent queue.
    qwVertexBuffer* vertices = pools.FindVertexRange(subset.vertexHandle, firstVertex);
    qwIndexBuffer* indices = pools.FindIndexRange(subset.DrawnIndexHandle(), firstIndex);
    gfx::VertexBuffer* vb = vertices ? vertices->GetD3DBuffer() : nullptr;
    gfx::IndexBuffer* ib = indices ? indices->GetD3DBuffer() : nullptr;
    if (!vb || !ib)
        return;
    // The world transform and the material are set before the stream. The index buffer's base
    // vertex is the allocation's first vertex.
    device->SetTransform(gfx::ts::World, world);
    m.Apply(*gm);
    const std::uint32_t fvf = vertices->GetVertexFormat();
    // For formats outside the table, the pool's own vertex size is used.
    device->SetStreamSource(0, vb, VertexSize(fvf) ? VertexSize(fvf) : qwBufferPools::PoolVertexSize(fvf));
    device->SetIndices(ib, firstVertex);
    device->SetVertexShader(fvf);
    device->DrawIndexedPrimitive(strips_ ? gfx::PrimitiveType::TriangleStrip : gfx::PrimitiveType::TriangleList,
                                 static_cast<std::uint32_t>(subset.minIndex),
                                 static_cast<std::uint32_t>(subset.vertexSpan), firstIndex,
                                 static_cast<std::uint32_t>(subset.primitiveCount));
}

bool qwMesh::RayQuery(qwRayQuery& query)
{
    // Each subset appends its own hits, and the result is always true.
    for (const auto& subset : subsets_)
        RayQuerySubset(*subset, query.origin, query.direction, world_, query.hits);
    return true;
}

void qwMesh::RayQuerySubset(qwMeshSubset& subset, const qwVector3& origin, const qwVector3& direction,
                            const math::Matrix& world, std::vector<std::shared_ptr<qwRayHit>>& hits)
{
    math::Matrix inverse;
    // The ray is tested in object space. A singular world matrix gives no hits.
    if (!math::Inverse(world, inverse))
        return;
    qwBufferPools* pools = Pools();
    // The stride comes from the source copy's format, since that is the buffer that gets locked.
    const std::uint32_t stride = pools ? VertexSize(pools->GetVertexFormat(subset.sourceVertexHandle)) : 0;
    std::uint8_t* vertices = nullptr;
    std::uint16_t* indices = nullptr;
    if (stride == 0 || !subset.LockSourceBuffers(&vertices, &indices))
        return;
    const qwVector3 o = math::TransformCoord(origin, inverse);
    // The direction is not renormalised, so dist counts lengths of this transformed direction. The
    // hit point below uses the same d, so it stays consistent.
    const qwVector3 d = math::TransformNormal(direction, inverse);
    // A culled material is hit only from the front. An unculled one also tries the reversed
    // winding.
    const bool twoSided = !subset.material.cull;
    // The loop is bounded by both counts.
    const std::int32_t triangles = std::min(subset.primitiveCount, subset.indexCount / 3);
    for (std::int32_t t = 0; t < triangles; ++t) {
        const std::uint16_t* tri = indices + static_cast<std::size_t>(t) * 3;
        // Triangles that index past the subset's vertices are skipped.
        if (tri[0] >= subset.vertexSpan || tri[1] >= subset.vertexSpan || tri[2] >= subset.vertexSpan)
            continue;
        qwVector3 p[3];
        for (int k = 0; k < 3; ++k)
            ReadPosition(vertices + static_cast<std::size_t>(tri[k]) * stride, p[k]);
        float dist = 0, u = 0, v = 0;
        bool hit = IntersectRayTriangle(o, d, p[0], p[1], p[2], dist, u, v);
        if (!hit && twoSided)
            hit = IntersectRayTriangle(o, d, p[0], p[2], p[1], dist, u, v);
        if (!hit)
            continue;
        auto h = std::make_shared<qwRayHit>();
        h->object = this;
        h->owner = this;
        h->subset = subset.name;
        h->t = dist;
        h->u = u;
        h->v = v;
        // The point and normal stay in object space. The normal follows the stored winding even
        // for a reversed hit. Hits behind the origin, with negative dist, are kept.
        h->point = {o.x + dist * d.x, o.y + dist * d.y, o.z + dist * d.z};
        const qwVector3 e1{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const qwVector3 e2{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        h->normal = math::Normalize({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
        hits.push_back(std::move(h));
    }
    subset.UnlockSourceBuffers();
}

void qwMesh::SetSubsetVertices(const void* vertices, std::int32_t index)
{
    qwMeshSubset* subset = GetSubset(index);
    qwBufferPools* pools = Pools();
    const std::uint32_t stride = VertexSize(fvf_);
    if (!subset || !pools || !vertices || stride == 0)
        return;
    // The caller's buffer must hold vertexCount_ vertices in fvf_'s layout. Only the drawn range
    // is written; for raw meshes that is also the source range.
    subset->ComputeBounds(vertices, static_cast<std::uint32_t>(vertexCount_), stride);
    if (std::uint8_t* to = pools->LockVertices(subset->vertexHandle)) {
        std::memcpy(to, vertices, static_cast<std::size_t>(vertexCount_) * stride);
        pools->UnlockVertices(subset->vertexHandle);
    }
}

void qwMesh::SetSubsetIndices(const std::uint16_t* indices, std::int32_t index)
{
    qwMeshSubset* subset = GetSubset(index);
    qwBufferPools* pools = Pools();
    if (!subset || !pools || !indices)
        return;
    if (std::uint8_t* to = pools->LockIndices(subset->indexHandle)) {
        // Copies indexCount_ indices of 2 bytes each.
        std::memcpy(to, indices, static_cast<std::size_t>(indexCount_) * 2);
        pools->UnlockIndices(subset->indexHandle);
    }
}

qwMeshSubset* qwMesh::GetSubset(std::int32_t index) const
{
    // An index out of range gives null.
    return index >= 0 && index < GetSubsetCount() ? subsets_[static_cast<std::size_t>(index)].get() : nullptr;
}

void qwMesh::SetLighting(bool on)
{
    // The flag is set on the material of every subset.
    for (auto& s : subsets_)
        s->material.lighting = on;
}

void qwMesh::SetZEnable(bool on)
{
    for (auto& s : subsets_)
        s->material.depthTest = on;
}

void qwMesh::SetZWriteEnable(bool on)
{
    for (auto& s : subsets_)
        s->material.depthWrite = on;
}

#include "render/frame/qwDrawBatch.h"

#include <cstring>

#include "platform/gfx/Device.h"
#include "render/billboard/qwBillboard.h"
#include "render/frame/qwMaterial.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/math/Matrix.h"
#include "render/mesh/qwMesh.h"
#include "render/mesh/qwMeshSubset.h"
#include "render/pools/qwBufferPools.h"

namespace {

// Formats whose vertices start with a position and, when they have one, a normal right behind it:
// what placing a vertex in the world changes. Transformed positions are never merged.
bool Placeable(std::uint32_t fvf)
{
    return (fvf & gfx::fvf::PositionMask) == gfx::fvf::Xyz;
}

// Where a placed vertex's colour goes: behind the position and the normal, the bytes placing
// changes.
std::uint32_t PlacedBytes(std::uint32_t fvf)
{
    return (fvf & gfx::fvf::Normal) ? 24 : 12;
}

std::uint32_t PackedColour(const qwMaterial& material)
{
    const gfx::ColorValue& c = material.GetDeviceMaterial().diffuse;
    return qwGraphicsManager::PackColor(c.r, c.g, c.b, c.a);
}

// The rows of the matrix that turns normals as the world matrix turns positions (rows multiply
// from the left): the inverse's transpose of its upper 3 x 3, so that a scaled world lights as GL
// would light it through the world matrix. A world matrix is affine, so the upper 3 x 3 of its
// inverse is the inverse of its upper 3 x 3; a singular one flattens the normals to nothing.
void NormalRows(const math::Matrix& w, float n[3][3])
{
    math::Matrix inverse;
    const bool invertible = math::Inverse(w, inverse);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            n[r][k] = invertible ? inverse.m[k][r] : 0.0f;
}

} // namespace

qwDrawBatch::~qwDrawBatch()
{
    ReleaseBuffers();
}

void qwDrawBatch::CreateBuffers(gfx::Device* device)
{
    // The streams are made at the first piece offered in a frame: a device that never draws a
    // merged piece (a tool, the GUI alone) holds no buffers for them.
    device_ = device;
}

bool qwDrawBatch::MakeStreams()
{
    if (vertexStream_ && indexStream_)
        return true;
    if (!device_)
        return false;
    if (!vertexStream_)
        device_->CreateVertexBuffer(StreamBytes, gfx::usage::WriteOnly | gfx::usage::Dynamic, 0, gfx::Pool::Default,
                                    &vertexStream_);
    if (!indexStream_)
        device_->CreateIndexBuffer(StreamIndices * 2, gfx::usage::WriteOnly | gfx::usage::Dynamic, gfx::Format::Index16,
                                   gfx::Pool::Default, &indexStream_);
    vertexAt_ = StreamBytes; // the first write discards
    indexAt_ = StreamIndices;
    return vertexStream_ && indexStream_;
}

void qwDrawBatch::ReleaseBuffers()
{
    device_ = nullptr;
    pieces_ = 0;
    if (vertexStream_)
        vertexStream_->Release();
    if (indexStream_)
        indexStream_->Release();
    vertexStream_ = nullptr;
    indexStream_ = nullptr;
    // What was placed went with the streams; a reset may also have taken pools with the copies'
    // allocations.
    ++epoch_;
    ++copyEpoch_;
}

void qwDrawBatch::EndFrame()
{
    Flush();
    inFrame_ = false;
}

void qwDrawBatch::SetEnabled(bool on)
{
    Flush();
    enabled_ = on;
}

void qwDrawBatch::PrepareSubset(qwMeshSubset& subset)
{
    if (subset.vertexSpan > 0 && static_cast<std::uint32_t>(subset.vertexSpan) <= MaxPieceVertices)
        CopyOf(subset);
}

const qwSubsetCopy* qwDrawBatch::CopyOf(qwMeshSubset& subset)
{
    const std::uint32_t vertexHandle = subset.vertexHandle, indexHandle = subset.DrawnIndexHandle();
    std::shared_ptr<qwSubsetCopy>& copy = subset.mergeCopy;
    qwBufferPools& pools = manager_.GetBufferPools();
    if (copy && copy->epoch == copyEpoch_ && copy->vertexHandle == vertexHandle && copy->indexHandle == indexHandle &&
        pools.VertexWrites(vertexHandle) == copy->vertexStamp && pools.IndexWrites(indexHandle) == copy->indexStamp)
        return copy->usable ? copy.get() : nullptr;
    // A shared copy is taken again in place only for the allocations it was taken of (written
    // since, or from before a reset): a subset that draws others takes a copy of its own, so the
    // pieces of the subsets that share it still read theirs.
    if (!copy || (copy->taken && copy.use_count() > 1 &&
                  (copy->vertexHandle != vertexHandle || copy->indexHandle != indexHandle)))
        copy = std::make_shared<qwSubsetCopy>();
    qwSubsetCopy& c = *copy;
    c.taken = true;
    c.vertexHandle = vertexHandle;
    c.indexHandle = indexHandle;
    c.epoch = copyEpoch_;
    c.vertexStamp = pools.VertexWrites(vertexHandle);
    c.indexStamp = pools.IndexWrites(indexHandle);
    // Read here and not kept: the records live only as long as their pools.
    const qwPoolAllocation* vertexAlloc = pools.VertexPools().FindAllocation(vertexHandle);
    const qwPoolAllocation* indexAlloc = pools.IndexPools().FindAllocation(indexHandle);
    c.fvf = pools.GetVertexFormat(vertexHandle);
    c.stride = qwMesh::VertexSize(c.fvf);
    c.usable = false;
    const auto first = static_cast<std::uint32_t>(subset.minIndex);
    const auto span = static_cast<std::uint32_t>(subset.vertexSpan);
    const std::uint32_t indexCount = static_cast<std::uint32_t>(std::max(subset.primitiveCount, 0)) * 3;
    // The allocations must hold what the draw reads.
    if (!vertexAlloc || !indexAlloc || !Placeable(c.fvf) || c.stride == 0 || span == 0 || span > MaxPieceVertices ||
        indexCount == 0 || first + span > vertexAlloc->count || indexCount > indexAlloc->count)
        return nullptr;
    const std::uint8_t* vertices = pools.ReadVertices(vertexHandle);
    const std::uint8_t* indices = pools.ReadIndices(indexHandle);
    if (vertices && indices) {
        c.vertices.assign(vertices + std::size_t(first) * c.stride, vertices + std::size_t(first + span) * c.stride);
        c.indices.resize(indexCount);
        bool inside = true;
        for (std::uint32_t k = 0; k < indexCount; ++k) {
            std::uint16_t index = 0;
            std::memcpy(&index, indices + std::size_t(k) * 2, 2);
            inside = inside && index >= first && index < first + span;
            c.indices[k] = static_cast<std::uint16_t>(index - first);
        }
        c.usable = inside;
    }
    if (vertices)
        pools.UnlockVertices(vertexHandle);
    if (indices)
        pools.UnlockIndices(indexHandle);
    return c.usable ? &c : nullptr;
}

bool qwDrawBatch::Tintable(const qwMaterial& material, std::uint32_t fvf) const
{
    const gfx::Material& m = material.GetDeviceMaterial();
    const gfx::ColorValue& d = m.diffuse;
    const gfx::ColorValue& a = m.ambient;
    return material.lighting && !material.ambientFromVertexColor && !(fvf & gfx::fvf::Diffuse) && d.r == a.r &&
           d.g == a.g && d.b == a.b && d.a == a.a && manager_.GetCachedRenderState(gfx::rs::ColorVertex) != 0 &&
           manager_.GetCachedRenderState(gfx::rs::DiffuseMaterialSource) == gfx::mcs::Color1;
}

qwDrawBatch::Join qwDrawBatch::Joins(const qwMaterial& material, std::uint32_t fvf, std::uint32_t vertices,
                                     std::uint32_t indices) const
{
    if (pieces_ == 0 || fvf != fvf_)
        return Join::No;
    // One draw's vertices must be reachable by 16-bit indices, and one run must fit the streams.
    const std::size_t allVertices = std::size_t(vertexCount_) + vertices;
    if (allVertices > 0xFFFF || allVertices * (stride_ + 4) > StreamBytes || indexCount_ + indices > StreamIndices)
        return Join::No;
    if (material.DrawsLike(*material_))
        return tinted_ ? Join::Tinted : Join::Plain;
    if (material.DrawsLike(*material_, false) && Tintable(material, fvf) && Tintable(*material_, fvf))
        return Join::Tinted;
    return Join::No;
}

void qwDrawBatch::Start(const qwMaterial& material, std::uint32_t fvf, std::uint32_t stride)
{
    material_ = &material;
    fvf_ = fvf;
    stride_ = stride;
    tinted_ = false;
    pieces_ = 0;
    vertexCount_ = indexCount_ = 0;
    firstMesh_ = nullptr;
    firstSubset_ = nullptr;
    firstBillboard_ = nullptr;
    run_.clear();
    quads_.clear();
}

void qwDrawBatch::AddPiece(const Piece& piece, std::uint32_t vertices, std::uint32_t indices)
{
    run_.push_back(piece);
    ++pieces_;
    vertexCount_ += vertices;
    indexCount_ += indices;
}

bool qwDrawBatch::AddSubset(qwMesh& mesh, qwMeshSubset& subset, const math::Matrix& world)
{
    if (!enabled_ || !inFrame_ || flushing_ || !MakeStreams() || mesh.GetStrips() || subset.vertexSpan <= 0 ||
        static_cast<std::uint32_t>(subset.vertexSpan) > MaxPieceVertices) {
        Flush();
        return false;
    }
    const qwSubsetCopy* copy = CopyOf(subset);
    if (!copy) {
        Flush();
        return false;
    }
    const qwMaterial& material = subset.material;
    const auto vertices = static_cast<std::uint32_t>(subset.vertexSpan);
    const auto indices = static_cast<std::uint32_t>(copy->indices.size());
    Piece piece;
    piece.subset = &subset;
    piece.vertexStamp = copy->vertexStamp;
    piece.indexStamp = copy->indexStamp;
    piece.world = world;
    const Join join = Joins(material, copy->fvf, vertices, indices);
    if (join == Join::No) {
        Flush();
        Start(material, copy->fvf, copy->stride);
        firstMesh_ = &mesh;
        firstSubset_ = &subset;
    } else if (join == Join::Tinted && !tinted_) {
        // The run so far had one colour, its first piece's.
        tinted_ = true;
        for (Piece& p : run_)
            p.colour = PackedColour(*material_);
    }
    if (tinted_)
        piece.colour = PackedColour(material);
    AddPiece(piece, vertices, indices);
    manager_.NoteMaterialApplied(material);
    return true;
}

bool qwDrawBatch::AddQuad(qwBillboard& billboard, const qwMaterial& material, std::uint32_t fvf, const void* vertices,
                          std::uint32_t stride)
{
    if (!enabled_ || !inFrame_ || flushing_ || !MakeStreams() || !Placeable(fvf) || stride * 4 != QuadBytes)
        return false;
    if (Joins(material, fvf, 4, 6) != Join::Plain || stride != stride_) {
        Flush();
        Start(material, fvf, stride);
        firstBillboard_ = &billboard;
    }
    Piece piece;
    piece.quad = static_cast<std::uint32_t>(quads_.size() / QuadBytes);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    quads_.insert(quads_.end(), bytes, bytes + QuadBytes);
    AddPiece(piece, 4, 6);
    manager_.NoteMaterialApplied(material);
    return true;
}

void qwDrawBatch::Place(const Piece& piece, std::uint32_t outStride)
{
    const auto base = static_cast<std::uint16_t>(vertices_.size() / outStride);
    if (!piece.subset) {
        const std::uint8_t* quad = quads_.data() + std::size_t(piece.quad) * QuadBytes;
        vertices_.insert(vertices_.end(), quad, quad + QuadBytes);
        // The strip's two triangles as a list, the second turned as a strip turns it.
        for (const std::uint16_t k : {0, 1, 2, 2, 1, 3})
            indices_.push_back(static_cast<std::uint16_t>(base + k));
        return;
    }
    // Taken when the piece came; its stamps said it was current, and nothing draws meanwhile.
    const qwSubsetCopy& copy = *piece.subset->mergeCopy;
    const math::Matrix& w = piece.world;
    const std::size_t count = copy.vertices.size() / stride_;
    const bool normal = (fvf_ & gfx::fvf::Normal) != 0;
    const std::uint32_t placed = PlacedBytes(fvf_);
    float n[3][3];
    if (normal)
        NormalRows(w, n);
    std::size_t at = vertices_.size();
    vertices_.resize(at + count * outStride);
    for (std::size_t v = 0; v < count; ++v, at += outStride) {
        const std::uint8_t* from = copy.vertices.data() + v * stride_;
        std::uint8_t* out = vertices_.data() + at;
        float p[6];
        std::memcpy(p, from, placed);
        const float position[3] = {p[0] * w.m[0][0] + p[1] * w.m[1][0] + p[2] * w.m[2][0] + w.m[3][0],
                                   p[0] * w.m[0][1] + p[1] * w.m[1][1] + p[2] * w.m[2][1] + w.m[3][1],
                                   p[0] * w.m[0][2] + p[1] * w.m[1][2] + p[2] * w.m[2][2] + w.m[3][2]};
        std::memcpy(out, position, sizeof position);
        if (normal) {
            const float turned[3] = {p[3] * n[0][0] + p[4] * n[1][0] + p[5] * n[2][0],
                                     p[3] * n[0][1] + p[4] * n[1][1] + p[5] * n[2][1],
                                     p[3] * n[0][2] + p[4] * n[1][2] + p[5] * n[2][2]};
            std::memcpy(out + 12, turned, sizeof turned);
        }
        if (tinted_) {
            std::memcpy(out + placed, &piece.colour, 4);
            std::memcpy(out + placed + 4, from + placed, stride_ - placed);
        } else {
            std::memcpy(out + placed, from + placed, stride_ - placed);
        }
    }
    const std::size_t indexAt = indices_.size();
    indices_.resize(indexAt + copy.indices.size());
    for (std::size_t k = 0; k < copy.indices.size(); ++k)
        indices_[indexAt + k] = static_cast<std::uint16_t>(copy.indices[k] + base);
}

void qwDrawBatch::Flush()
{
    if (pieces_ == 0 || flushing_)
        return;
    flushing_ = true;
    if (pieces_ == 1)
        DrawFirstAlone();
    else
        DrawMerged();
    pieces_ = 0;
    material_ = nullptr;
    flushing_ = false;
}

void qwDrawBatch::DrawFirstAlone()
{
    const Piece& piece = run_.front();
    if (piece.subset && firstMesh_ && firstSubset_)
        firstMesh_->DrawSubsetNow(manager_.GetDevice(), *firstSubset_, piece.world);
    else if (!piece.subset && firstBillboard_)
        firstBillboard_->DrawQuadNow(quads_.data());
}

void qwDrawBatch::DrawMerged()
{
    gfx::Device* device = manager_.GetDevice();
    if (!device)
        return;
    const std::uint32_t outStride = tinted_ ? stride_ + 4 : stride_;
    if (cursor_ >= kept_.size())
        kept_.resize(cursor_ + 1);
    Kept& kept = kept_[cursor_++];
    const bool same = kept.epoch == epoch_ && kept.fvf == fvf_ && kept.tinted == tinted_ &&
                      kept.pieces.size() == run_.size() && kept.quads == quads_ &&
                      std::memcmp(kept.pieces.data(), run_.data(), run_.size() * sizeof(Piece)) == 0;
    if (same) {
        ++keptDraws_;
    } else {
        vertices_.clear();
        indices_.clear();
        for (const Piece& piece : run_)
            Place(piece, outStride);
        const auto vertexCount = static_cast<std::uint32_t>(vertices_.size() / outStride);
        const auto indexCount = static_cast<std::uint32_t>(indices_.size());
        // Appended behind what the device may still read (and behind the runs kept from frames
        // before); at the end the stream starts over with a discard, and no kept run holds.
        std::uint32_t vertexAt = (vertexAt_ + outStride - 1) / outStride * outStride;
        std::uint32_t indexAt = indexAt_;
        std::uint32_t flags = gfx::lock::NoOverwrite;
        if (vertexAt + vertices_.size() > StreamBytes || indexAt + indexCount > StreamIndices) {
            vertexAt = 0;
            indexAt = 0;
            flags = gfx::lock::Discard;
            ++epoch_;
        }
        std::uint8_t* to = nullptr;
        if (gfx::Failed(vertexStream_->Lock(vertexAt, static_cast<std::uint32_t>(vertices_.size()), &to, flags)) || !to)
            return;
        std::memcpy(to, vertices_.data(), vertices_.size());
        vertexStream_->Unlock();
        if (gfx::Failed(indexStream_->Lock(indexAt * 2, indexCount * 2, &to, flags)) || !to)
            return;
        std::memcpy(to, indices_.data(), std::size_t(indexCount) * 2);
        indexStream_->Unlock();
        vertexAt_ = vertexAt + static_cast<std::uint32_t>(vertices_.size());
        indexAt_ = indexAt + indexCount;
        kept.pieces.assign(run_.begin(), run_.end());
        kept.quads.assign(quads_.begin(), quads_.end());
        kept.fvf = fvf_;
        kept.tinted = tinted_;
        kept.epoch = epoch_;
        kept.vertexAt = vertexAt;
        kept.indexAt = indexAt;
        kept.vertexCount = vertexCount;
        kept.indexCount = indexCount;
        kept.stride = outStride;
    }

    material_->Apply(manager_);
    if (tinted_)
        manager_.SetRenderState(gfx::rs::AmbientMaterialSource, gfx::mcs::Color1);
    device->SetTransform(gfx::ts::World, math::Identity());
    manager_.SetVertexShader(tinted_ ? fvf_ | gfx::fvf::Diffuse : fvf_);
    device->SetStreamSource(0, vertexStream_, kept.stride);
    device->SetIndices(indexStream_, kept.vertexAt / kept.stride);
    device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, kept.vertexCount, kept.indexAt,
                                 kept.indexCount / 3);
    ++mergedDraws_;
    mergedPieces_ += pieces_;
}

#include "render/frame/qwDrawBatch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Below these a piece's world differs from the one it was placed with only by the physics solver's
// rounding: a body held awake by a motor at its limit (a blade raised all the way) comes out a bit
// different every step while it stands still. Such a piece is drawn where it was placed, and its
// run stays in the stream; one that creeps is placed again once it has gone a tenth of a
// millimetre (or a hundred-thousandth of a turn) from where it is drawn.
constexpr float kStillMetres = 1e-4f;
constexpr float kStillTurn = 1e-5f;

bool SameWorld(const math::Matrix& placed, const math::Matrix& now)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(placed.m[r][c] - now.m[r][c]) <= (r == 3 ? kStillMetres : kStillTurn)))
                return false;
    return true;
}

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

bool SameColour(const gfx::ColorValue& a, const gfx::ColorValue& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Pieces that show the same whatever is drawn before or after them: the depth buffer alone
// decides what covers what.
bool OrderFree(const qwMaterial& material)
{
    return !material.blend && material.depthTest && material.depthWrite;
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
        device_->CreateVertexBuffer(streamBytes_, gfx::usage::WriteOnly | gfx::usage::Dynamic, 0, gfx::Pool::Default,
                                    &vertexStream_);
    if (!indexStream_)
        device_->CreateIndexBuffer(streamIndices_ * 2, gfx::usage::WriteOnly | gfx::usage::Dynamic,
                                   gfx::Format::Index16, gfx::Pool::Default, &indexStream_);
    vertexAt_ = streamBytes_; // the first write discards
    indexAt_ = streamIndices_;
    return vertexStream_ && indexStream_;
}

void qwDrawBatch::DropStreams()
{
    if (vertexStream_)
        vertexStream_->Release();
    if (indexStream_)
        indexStream_->Release();
    vertexStream_ = nullptr;
    indexStream_ = nullptr;
    // What was placed went with the streams.
    ++epoch_;
}

void qwDrawBatch::ReleaseBuffers()
{
    device_ = nullptr;
    open_ = 0;
    fixed_ = 0;
    DropStreams();
    // A reset may also have taken pools with the copies' allocations.
    ++copyEpoch_;
}

void qwDrawBatch::BeginFrame()
{
    cursor_ = 0;
    inFrame_ = true;
    // The places kept lie on the side the frame before wrote; this frame writes the other.
    side_ = 1 - side_;
    placed_[side_].clear();
    placedQuads_[side_].clear();
    // A frame whose runs overran the streams placed every run again; made larger (twice what it
    // took, for a frame or two of new pieces), they keep what stands still from the next frame on.
    const bool overran = frameBytes_ > streamBytes_ || frameIndices_ > streamIndices_;
    if (overran && (streamBytes_ < MostStreamBytes || streamIndices_ < MostStreamIndices)) {
        const auto grown = [](std::size_t need, std::uint32_t room, std::uint32_t most) {
            while (room < need * 2 && room < most)
                room *= 2;
            return std::min(room, most);
        };
        streamBytes_ = grown(frameBytes_, streamBytes_, MostStreamBytes);
        streamIndices_ = grown(frameIndices_, streamIndices_, MostStreamIndices);
        // Made again at the next piece.
        DropStreams();
    }
    frameBytes_ = frameIndices_ = 0;
}

void qwDrawBatch::EndRoot()
{
    if (fixed_ > 0)
        Flush();
}

void qwDrawBatch::EndFrame()
{
    Flush();
    if (inFrame_) {
        // The places no run came to this frame keep what they hold for the frames after, where
        // there is room for it; a place without gets its run placed again when one comes to it.
        const int before = 1 - side_;
        std::vector<Piece>& to = placed_[side_];
        std::vector<std::uint8_t>& quadsTo = placedQuads_[side_];
        for (std::size_t k = cursor_; k < kept_.size(); ++k) {
            Kept& kept = kept_[k];
            if (kept.epoch == epoch_ && Placed(kept, before) && to.size() + kept.pieceCount <= to.capacity() &&
                quadsTo.size() + kept.quadBytes <= quadsTo.capacity()) {
                Keep(kept, placed_[before].data() + kept.pieceAt, kept.pieceCount,
                     placedQuads_[before].data() + kept.quadAt, kept.quadBytes);
            } else {
                kept = Kept{};
            }
        }
    }
    inFrame_ = false;
}

bool qwDrawBatch::Placed(const Kept& kept, int side) const
{
    return kept.pieceAt + kept.pieceCount <= placed_[side].size() &&
           kept.quadAt + kept.quadBytes <= placedQuads_[side].size();
}

void qwDrawBatch::Keep(Kept& kept, const Piece* pieces, std::size_t pieceCount, const std::uint8_t* quads,
                       std::size_t quadBytes)
{
    std::vector<Piece>& to = placed_[side_];
    std::vector<std::uint8_t>& quadsTo = placedQuads_[side_];
    kept.pieceAt = to.size();
    kept.pieceCount = pieceCount;
    to.insert(to.end(), pieces, pieces + pieceCount);
    kept.quadAt = quadsTo.size();
    kept.quadBytes = quadBytes;
    quadsTo.insert(quadsTo.end(), quads, quads + quadBytes);
}

void qwDrawBatch::SetEnabled(bool on)
{
    Flush();
    enabled_ = on;
}

void qwDrawBatch::PrepareSubset(qwMeshSubset& subset)
{
    if (subset.vertexSpan > 0 && static_cast<std::uint32_t>(subset.vertexSpan) <= MaxPieceVertices) {
        CopyOf(subset);
        if (subset.mergeCopy && subset.mergeCopy.use_count() == 1)
            prepared_.push_back(subset.mergeCopy);
        else if (subset.mergeCopy && (prepared_.empty() || prepared_.back().lock() != subset.mergeCopy))
            prepared_.push_back(subset.mergeCopy);
    }
}

void qwDrawBatch::ReserveRoom()
{
    // The copies still in the game, each counted once, and the subsets sharing each: every one
    // may be a piece of this frame. Their vertices, placed with a colour and on a whole vertex,
    // are what the streams hold when every piece is merged.
    std::erase_if(prepared_, [](const std::weak_ptr<qwSubsetCopy>& copy) { return copy.expired(); });
    std::sort(prepared_.begin(), prepared_.end(), [](const auto& a, const auto& b) { return a.owner_before(b); });
    prepared_.erase(std::unique(prepared_.begin(), prepared_.end(),
                                [](const auto& a, const auto& b) { return !a.owner_before(b) && !b.owner_before(a); }),
                    prepared_.end());
    std::size_t pieces = 0, bytes = 0, indices = 0;
    for (const std::weak_ptr<qwSubsetCopy>& weak : prepared_) {
        const std::shared_ptr<qwSubsetCopy> copy = weak.lock();
        if (!copy || !copy->usable || copy->stride == 0)
            continue;
        const std::size_t users = static_cast<std::size_t>(copy.use_count() - 1);
        pieces += users;
        bytes += users * (copy->vertices.size() / copy->stride * (copy->stride + 4) + copy->stride + 4);
        indices += users * copy->indices.size();
    }
    const std::size_t quads = qwBillboard::Live();
    roomPieces_ = pieces;
    roomQuads_ = quads;
    const std::size_t all = pieces + quads;
    runs_.reserve(MaxOpenRuns);
    while (runs_.size() < MaxOpenRuns)
        runs_.emplace_back();
    for (Run& run : runs_) {
        run.pieces.reserve(all);
        run.quads.reserve(quads * QuadBytes);
    }
    // A merged run holds two pieces at least.
    kept_.reserve(all / 2 + 1);
    for (std::vector<Piece>& side : placed_)
        side.reserve(all);
    for (std::vector<std::uint8_t>& side : placedQuads_)
        side.reserve(quads * QuadBytes);
    // One run is placed at a time, and a run fits the streams' first size.
    vertices_.reserve(StreamBytes);
    indices_.reserve(StreamIndices);
    bytes += quads * (QuadBytes + 24);
    indices += quads * 6;
    if (bytes > streamBytes_ || indices > streamIndices_) {
        const auto grown = [](std::size_t need, std::uint32_t room, std::uint32_t most) {
            while (room < need && room < most)
                room *= 2;
            return std::min(room, most);
        };
        streamBytes_ = grown(bytes, streamBytes_, MostStreamBytes);
        streamIndices_ = grown(indices, streamIndices_, MostStreamIndices);
        // Made again at the next piece.
        DropStreams();
    }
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
        // Room for as many indices as the allocation holds: the ground's patches write more when
        // stitched to a finer neighbour, and the copy is taken again in place.
        c.indices.reserve(indexAlloc->count);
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
    return AmbientTintable(material, fvf) && SameColour(m.diffuse, m.ambient) &&
           manager_.GetCachedRenderState(gfx::rs::DiffuseMaterialSource) == gfx::mcs::Color1;
}

bool qwDrawBatch::AmbientTintable(const qwMaterial& material, std::uint32_t fvf) const
{
    return material.lighting && !material.ambientFromVertexColor && !(fvf & gfx::fvf::Diffuse) &&
           manager_.GetCachedRenderState(gfx::rs::ColorVertex) != 0;
}

std::uint32_t qwDrawBatch::PackedColour(const qwMaterial& material, Tint tint)
{
    const gfx::Material& m = material.GetDeviceMaterial();
    const gfx::ColorValue& c = tint == Tint::Ambient ? m.ambient : m.diffuse;
    return tint == Tint::None ? 0 : qwGraphicsManager::PackColor(c.r, c.g, c.b, c.a);
}

bool qwDrawBatch::Joins(const Run& run, const qwMaterial& material, std::uint32_t fvf, std::uint32_t vertices,
                        std::uint32_t indices, Tint& tint) const
{
    if (fvf != run.fvf)
        return false;
    // One draw's vertices must be reachable by 16-bit indices, and one run must fit the streams.
    const std::size_t allVertices = std::size_t(run.vertexCount) + vertices;
    if (allVertices > 0xFFFF || allVertices * (run.stride + 4) > StreamBytes ||
        run.indexCount + indices > StreamIndices)
        return false;
    const qwMaterial& first = *run.material;
    tint = run.tint;
    if (material.DrawsLike(first))
        return true;
    if (!material.DrawsLike(first, false))
        return false;
    // Each piece so far has the first piece's colours.
    const bool sameDiffuse = SameColour(material.GetDeviceMaterial().diffuse, first.GetDeviceMaterial().diffuse);
    switch (run.tint) {
    case Tint::Both:
        return Tintable(material, fvf);
    case Tint::Ambient:
        return sameDiffuse && AmbientTintable(material, fvf);
    case Tint::None:
        break;
    }
    if (Tintable(material, fvf) && Tintable(first, fvf)) {
        tint = Tint::Both;
        return true;
    }
    if (sameDiffuse && AmbientTintable(material, fvf) && AmbientTintable(first, fvf)) {
        tint = Tint::Ambient;
        return true;
    }
    return false;
}

qwDrawBatch::Run* qwDrawBatch::RunFor(const qwMaterial& material, std::uint32_t fvf, std::uint32_t stride,
                                      std::uint32_t vertices, std::uint32_t indices, bool tintable)
{
    const bool orderFree = OrderFree(material);
    for (std::size_t i = open_; i-- > 0;) {
        // Joining a run before the last draws the piece ahead of the later runs' pieces.
        if (i + 1 < open_ && (!orderFree || i < fixed_))
            break;
        Run& run = runs_[i];
        Tint tint = Tint::None;
        if (run.stride != stride || !Joins(run, material, fvf, vertices, indices, tint) ||
            (!tintable && tint != Tint::None))
            continue;
        if (tint != run.tint) {
            // The run so far had one colour, its first piece's.
            run.tint = tint;
            for (Piece& p : run.pieces)
                p.colour = PackedColour(*run.material, tint);
        }
        return &run;
    }
    if (open_ == MaxOpenRuns)
        Flush();
    if (runs_.capacity() < MaxOpenRuns)
        runs_.reserve(MaxOpenRuns);
    if (runs_.size() <= open_)
        runs_.emplace_back();
    Run& run = runs_[open_++];
    run.material = &material;
    run.fvf = fvf;
    run.stride = stride;
    run.tint = Tint::None;
    run.vertexCount = run.indexCount = 0;
    run.firstMesh = nullptr;
    run.firstSubset = nullptr;
    run.firstBillboard = nullptr;
    run.pieces.clear();
    run.quads.clear();
    if (!orderFree)
        fixed_ = open_;
    return &run;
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
    Run& run = *RunFor(material, copy->fvf, copy->stride, vertices, indices, true);
    if (run.pieces.empty()) {
        run.firstMesh = &mesh;
        run.firstSubset = &subset;
    }
    Piece piece;
    piece.subset = &subset;
    piece.vertexStamp = copy->vertexStamp;
    piece.indexStamp = copy->indexStamp;
    piece.colour = PackedColour(material, run.tint);
    piece.world = world;
    run.pieces.push_back(piece);
    run.vertexCount += vertices;
    run.indexCount += indices;
    manager_.NoteMaterialApplied(material);
    return true;
}

bool qwDrawBatch::AddQuad(qwBillboard& billboard, const qwMaterial& material, std::uint32_t fvf, const void* vertices,
                          std::uint32_t stride)
{
    if (!enabled_ || !inFrame_ || flushing_ || !MakeStreams() || !Placeable(fvf) || stride * 4 != QuadBytes)
        return false;
    Run& run = *RunFor(material, fvf, stride, 4, 6, false);
    if (run.pieces.empty())
        run.firstBillboard = &billboard;
    Piece piece;
    piece.quad = static_cast<std::uint32_t>(run.quads.size() / QuadBytes);
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    run.quads.insert(run.quads.end(), bytes, bytes + QuadBytes);
    run.pieces.push_back(piece);
    run.vertexCount += 4;
    run.indexCount += 6;
    manager_.NoteMaterialApplied(material);
    return true;
}

void qwDrawBatch::Place(const Run& run, const Piece& piece, std::uint32_t outStride)
{
    const auto base = static_cast<std::uint16_t>(vertices_.size() / outStride);
    if (!piece.subset) {
        const std::uint8_t* quad = run.quads.data() + std::size_t(piece.quad) * QuadBytes;
        vertices_.insert(vertices_.end(), quad, quad + QuadBytes);
        // The strip's two triangles as a list, the second turned as a strip turns it.
        for (const std::uint16_t k : {0, 1, 2, 2, 1, 3})
            indices_.push_back(static_cast<std::uint16_t>(base + k));
        return;
    }
    // Taken when the piece came, its stamps saying it was current; a run may wait across later
    // roots, which draw nothing merged and write no vertices while they render, so it still is.
    const qwSubsetCopy& copy = *piece.subset->mergeCopy;
    const math::Matrix& w = piece.world;
    const std::uint32_t stride = run.stride;
    const std::size_t count = copy.vertices.size() / stride;
    const bool normal = (run.fvf & gfx::fvf::Normal) != 0;
    const std::uint32_t placed = PlacedBytes(run.fvf);
    float n[3][3];
    if (normal)
        NormalRows(w, n);
    std::size_t at = vertices_.size();
    vertices_.resize(at + count * outStride);
    for (std::size_t v = 0; v < count; ++v, at += outStride) {
        const std::uint8_t* from = copy.vertices.data() + v * stride;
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
        if (run.tint != Tint::None) {
            std::memcpy(out + placed, &piece.colour, 4);
            std::memcpy(out + placed + 4, from + placed, stride - placed);
        } else {
            std::memcpy(out + placed, from + placed, stride - placed);
        }
    }
    const std::size_t indexAt = indices_.size();
    indices_.resize(indexAt + copy.indices.size());
    for (std::size_t k = 0; k < copy.indices.size(); ++k)
        indices_[indexAt + k] = static_cast<std::uint16_t>(copy.indices[k] + base);
}

void qwDrawBatch::Flush()
{
    if (open_ == 0 || flushing_)
        return;
    flushing_ = true;
    // The roots that offered the pieces noted their materials then; the root being drawn now did
    // not draw with them.
    const bool recording = manager_.SetGroupRecording(false);
    for (std::size_t i = 0; i < open_; ++i) {
        const Run& run = runs_[i];
        if (run.pieces.size() == 1)
            DrawFirstAlone(run);
        else
            DrawMerged(run);
    }
    manager_.SetGroupRecording(recording);
    open_ = 0;
    fixed_ = 0;
    flushing_ = false;
}

void qwDrawBatch::DrawFirstAlone(const Run& run)
{
    const Piece& piece = run.pieces.front();
    if (piece.subset && run.firstMesh && run.firstSubset)
        run.firstMesh->DrawSubsetNow(manager_.GetDevice(), *run.firstSubset, piece.world);
    else if (!piece.subset && run.firstBillboard)
        run.firstBillboard->DrawQuadNow(run.quads.data());
}

bool qwDrawBatch::SamePieces(const Piece* placed, const std::vector<Piece>& now)
{
    for (std::size_t i = 0; i < now.size(); ++i)
        if (std::memcmp(&placed[i], &now[i], offsetof(Piece, world)) != 0 || !SameWorld(placed[i].world, now[i].world))
            return false;
    return true;
}

void qwDrawBatch::DrawMerged(const Run& run)
{
    gfx::Device* device = manager_.GetDevice();
    if (!device)
        return;
    const std::uint32_t outStride = run.tint != Tint::None ? run.stride + 4 : run.stride;
    // Each run starts on a whole vertex: up to a stride more than its bytes.
    frameBytes_ += std::size_t(run.vertexCount) * outStride + outStride;
    frameIndices_ += run.indexCount;
    if (cursor_ >= kept_.size())
        kept_.resize(cursor_ + 1);
    Kept& kept = kept_[cursor_++];
    // The place's pieces as placed are on the side of the frame before.
    const int before = 1 - side_;
    const bool same = kept.epoch == epoch_ && Placed(kept, before) && kept.fvf == run.fvf && kept.tint == run.tint &&
                      kept.pieceCount == run.pieces.size() && kept.quadBytes == run.quads.size() &&
                      std::equal(run.quads.begin(), run.quads.end(), placedQuads_[before].begin() + kept.quadAt) &&
                      SamePieces(placed_[before].data() + kept.pieceAt, run.pieces);
    if (same) {
        ++keptDraws_;
        Keep(kept, placed_[before].data() + kept.pieceAt, kept.pieceCount, placedQuads_[before].data() + kept.quadAt,
             kept.quadBytes);
    } else {
        // Nothing is kept at this place unless the run is placed in full.
        kept = Kept{};
        vertices_.clear();
        indices_.clear();
        for (const Piece& piece : run.pieces)
            Place(run, piece, outStride);
        const auto vertexCount = static_cast<std::uint32_t>(vertices_.size() / outStride);
        const auto indexCount = static_cast<std::uint32_t>(indices_.size());
        // Appended behind what the device may still read (and behind the runs kept from frames
        // before); at the end the stream starts over with a discard, and no kept run holds.
        std::uint32_t vertexAt = (vertexAt_ + outStride - 1) / outStride * outStride;
        std::uint32_t indexAt = indexAt_;
        std::uint32_t flags = gfx::lock::NoOverwrite;
        if (vertexAt + vertices_.size() > streamBytes_ || indexAt + indexCount > streamIndices_) {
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
        Keep(kept, run.pieces.data(), run.pieces.size(), run.quads.data(), run.quads.size());
        kept.fvf = run.fvf;
        kept.tint = run.tint;
        kept.epoch = epoch_;
        kept.vertexAt = vertexAt;
        kept.indexAt = indexAt;
        kept.vertexCount = vertexCount;
        kept.indexCount = indexCount;
        kept.stride = outStride;
    }

    run.material->Apply(manager_);
    if (run.tint != Tint::None)
        manager_.SetRenderState(gfx::rs::AmbientMaterialSource, gfx::mcs::Color1);
    // The pieces' one diffuse is the material's; the vertices' colour is their ambient alone.
    const std::uint32_t diffuseSource = manager_.GetCachedRenderState(gfx::rs::DiffuseMaterialSource);
    if (run.tint == Tint::Ambient)
        manager_.SetRenderState(gfx::rs::DiffuseMaterialSource, gfx::mcs::Material);
    device->SetTransform(gfx::ts::World, math::Identity());
    manager_.SetVertexShader(run.tint != Tint::None ? run.fvf | gfx::fvf::Diffuse : run.fvf);
    device->SetStreamSource(0, vertexStream_, kept.stride);
    device->SetIndices(indexStream_, kept.vertexAt / kept.stride);
    device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, kept.vertexCount, kept.indexAt,
                                 kept.indexCount / 3);
    if (run.tint == Tint::Ambient)
        manager_.SetRenderState(gfx::rs::DiffuseMaterialSource, diffuseSource);
    ++mergedDraws_;
    mergedPieces_ += run.pieces.size();
}

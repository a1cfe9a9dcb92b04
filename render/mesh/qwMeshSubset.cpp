/*
 * Keeps the pooled buffers behind a mesh subset. Copying a subset retains each of its handles and
 * shares one merge-copy record with the source, and destruction frees the handles again. The clone
 * methods swap a shared allocation for a private copy. Pools are reached through the graphics
 * manager singleton: when it is absent, a copy takes no references and destruction frees nothing.
 * Source buffers are locked as a pair and must be released with UnlockSourceBuffers.
 */
#include "render/mesh/qwMeshSubset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/pools/qwBufferPools.h"
#include "render/manager/qwGraphicsManager.h"

namespace {

// Null when no graphics manager exists; every caller then skips its pool work.
qwBufferPools* Pools()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    return gm ? &gm->GetBufferPools() : nullptr;
}

// The calls of one kind of pooled allocation, vertices or indices.
struct PoolCalls
{
    // Member pointers let FillCopy serve the vertex and index pools with one body.
    std::uint8_t* (qwBufferPools::*lock)(std::uint32_t);
    void (qwBufferPools::*unlock)(std::uint32_t);
    void (qwBufferPools::*free)(std::uint32_t);
};
constexpr PoolCalls kVertexCalls{&qwBufferPools::LockVertices, &qwBufferPools::UnlockVertices,
                                 &qwBufferPools::FreeVertices};
constexpr PoolCalls kIndexCalls{&qwBufferPools::LockIndices, &qwBufferPools::UnlockIndices,
                                &qwBufferPools::FreeIndices};

// Fills the fresh allocation copy with the first bytes of from. When either does not lock, the
// copy is freed and the answer is false.
bool FillCopy(qwBufferPools& pools, const PoolCalls& calls, std::uint32_t copy, std::uint32_t from, std::size_t bytes)
{
    std::uint8_t* to = (pools.*calls.lock)(copy);
    std::uint8_t* source = (pools.*calls.lock)(from);
    if (to && source)
        std::memcpy(to, source, bytes);
    // Both locks are released before any free, so a failed copy never leaves a pool locked.
    if (source)
        (pools.*calls.unlock)(from);
    if (to)
        (pools.*calls.unlock)(copy);
    if (!to || !source) {
        (pools.*calls.free)(copy);
        return false;
    }
    return true;
}

} // namespace

qwMeshSubset::qwMeshSubset(const qwMeshSubset& other)
    : name(other.name), material(other.material), vertexHandle(other.vertexHandle), indexHandle(other.indexHandle),
      minIndex(other.minIndex), vertexSpan(other.vertexSpan), indexCount(other.indexCount),
      primitiveCount(other.primitiveCount), sourceVertexHandle(other.sourceVertexHandle),
      sourceIndexHandle(other.sourceIndexHandle), boundCentre(other.boundCentre), boundRadius(other.boundRadius)
{
    // The record is made lazily on the source, which is why mergeCopy is mutable; the original and
    // every copy then hold the same pointer.
    if (!other.mergeCopy)
        other.mergeCopy = std::make_shared<qwSubsetCopy>();
    mergeCopy = other.mergeCopy;
    if (qwBufferPools* pools = Pools()) {
        // One retain per named handle, matching the frees in the destructor; privateIndexHandle is
        // not copied, so it needs no reference.
        pools->RetainVertices(vertexHandle);
        pools->RetainIndices(indexHandle);
        pools->RetainVertices(sourceVertexHandle);
        pools->RetainIndices(sourceIndexHandle);
    }
}

qwMeshSubset::~qwMeshSubset()
{
    qwBufferPools* pools = Pools();
    if (!pools)
        return;
    pools->FreeVertices(vertexHandle);
    pools->FreeIndices(indexHandle);
    // The private index copy belongs to this subset alone, since copies never take it.
    pools->FreeIndices(privateIndexHandle);
    pools->FreeVertices(sourceVertexHandle);
    pools->FreeIndices(sourceIndexHandle);
}

bool qwMeshSubset::LockSourceBuffers(std::uint8_t** vertices, std::uint16_t** indices)
{
    *vertices = nullptr;
    *indices = nullptr;
    qwBufferPools* pools = Pools();
    if (!pools)
        return false;
    std::uint8_t* v = pools->LockVertices(sourceVertexHandle);
    std::uint8_t* i = pools->LockIndices(sourceIndexHandle);
    // When only one lock succeeds it is undone, and both outputs stay null.
    if (!v || !i) {
        if (v)
            pools->UnlockVertices(sourceVertexHandle);
        if (i)
            pools->UnlockIndices(sourceIndexHandle);
        return false;
    }
    *vertices = v;
    *indices = reinterpret_cast<std::uint16_t*>(i);
    return true;
}

void qwMeshSubset::UnlockSourceBuffers()
{
    if (qwBufferPools* pools = Pools()) {
        pools->UnlockVertices(sourceVertexHandle);
        pools->UnlockIndices(sourceIndexHandle);
    }
}

bool qwMeshSubset::CloneIndexBuffer()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || indexCount <= 0)
        return false;
    qwBufferPools& pools = gm->GetBufferPools();
    // Allocated in indices, but copied in bytes at two per 16-bit index: 300 indices copy 600
    // bytes.
    const std::uint32_t copy =
        pools.AllocIndices(gm->GetDevice(), static_cast<std::uint32_t>(indexCount), gfx::Pool::Managed);
    // Copies from the drawn allocation, so a second clone copies the current private indices. The
    // old private allocation is freed only after the copy succeeds.
    if (!copy || !FillCopy(pools, kIndexCalls, copy, DrawnIndexHandle(), static_cast<std::size_t>(indexCount) * 2))
        return false;
    pools.FreeIndices(privateIndexHandle);
    privateIndexHandle = copy;
    return true;
}

bool qwMeshSubset::CloneVertexBuffer()
{
    qwGraphicsManager* gm = qwGraphicsManager::GetInstance();
    if (!gm || !vertexHandle)
        return false;
    qwBufferPools& pools = gm->GetBufferPools();
    const qwPoolAllocation* shared = pools.VertexPools().FindAllocation(vertexHandle);
    const std::uint32_t fvf = pools.GetVertexFormat(vertexHandle);
    const std::uint32_t stride = qwBufferPools::PoolVertexSize(fvf);
    if (!shared || shared->count == 0 || stride == 0)
        return false;
    // The whole allocation is copied, not just vertexSpan, so indices into it keep their meaning.
    const std::uint32_t count = shared->count;
    const std::uint32_t copy = pools.AllocVertices(gm->GetDevice(), count, fvf, gfx::Pool::Managed);
    if (!copy || !FillCopy(pools, kVertexCalls, copy, vertexHandle, static_cast<std::size_t>(count) * stride))
        return false;
    // Drops this subset's reference on the shared vertices only after success; on failure it keeps
    // drawing the shared ones.
    pools.FreeVertices(vertexHandle);
    vertexHandle = copy;
    return true;
}

void qwMeshSubset::ComputeBounds(const void* vertices, std::uint32_t count, std::uint32_t stride)
{
    // A stride under 12 bytes cannot hold three floats.
    if (!vertices || count == 0 || stride < 12)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(vertices);
    auto at = [&](std::uint32_t i) {
        float p[3];
        // memcpy reads the floats without assuming the vertex bytes are aligned.
        std::memcpy(p, bytes + static_cast<std::size_t>(i) * stride, sizeof p);
        return qwVector3(p[0], p[1], p[2]);
    };
    qwVector3 lo = at(0), hi = lo;
    for (std::uint32_t i = 1; i < count; ++i) {
        const qwVector3 p = at(i);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // The centre is the bounding-box middle, not the average point. For (0,0,0), (2,0,0) and
    // (0,2,0) it is (1,1,0), and best becomes 2, giving a radius of about 1.414.
    boundCentre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
    float best = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const qwVector3 p = at(i);
        const float dx = p.x - boundCentre.x, dy = p.y - boundCentre.y, dz = p.z - boundCentre.z;
        best = std::max(best, dx * dx + dy * dy + dz * dz);
    }
    // Identical points give 0, which leaves the previous radius in place.
    if (best > 0)
        boundRadius = std::sqrt(best);
}

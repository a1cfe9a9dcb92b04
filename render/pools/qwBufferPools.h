#pragma once
// The graphics manager's vertex and index pools. Static geometry (mesh subsets, terrain chunks,
// GUI quads and lines, dirt lumps, effect geometry) shares large pool buffers grouped by vertex
// format and memory pool; each caller holds a 32-bit handle to its allocation, the pool id in the
// high 16 bits and the allocation id in the low 16 bits. Handles come from other code and may be
// stale (freed twice, or their Default pool gone with a reset): every operation on an unknown
// handle does nothing and answers null or 0.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/gfx/GfxTypes.h"

namespace gfx {
class Device;
class VertexBuffer;
class IndexBuffer;
} // namespace gfx

class qwVertexBuffer;
class qwIndexBuffer;

struct qwPoolAllocation
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::int32_t refs = 0;
    std::uint32_t writes = 0; // a stamp renewed by every lock through the pools that may write it
};

struct qwPoolFreeRange
{
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t flag = 1;
};

// One pool: a buffer object cut into allocations, first fit over free ranges kept in the order
// they were added; a freed range joins the free ranges it touches. Freed entries of the allocation map are kept for the
// next allocations, so a frame that frees and allocates the same number of pieces touches no heap.
template <class Buffer> struct qwBufferPool
{
    using Allocations = std::map<std::uint16_t, qwPoolAllocation>;
    std::uint32_t capacity = 0;
    std::uint16_t nextAllocId = 1;
    std::unique_ptr<Buffer> buffer;
    Allocations allocations;
    std::vector<qwPoolFreeRange> freeRanges;
    std::vector<typename Allocations::node_type> spareEntries;
};

using qwVertexPool = qwBufferPool<qwVertexBuffer>;
using qwIndexPool = qwBufferPool<qwIndexBuffer>;

// The pools of one kind (vertex or index), by pool id, with their own pool-id counter.
template <class Buffer> class qwPoolMap
{
public:
    using Pool = qwBufferPool<Buffer>;
    using Matches = bool (*)(const Buffer& buffer, std::uint32_t fvf, gfx::Pool pool);
    using Maker = std::unique_ptr<Buffer> (*)(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity,
                                              gfx::Pool pool);

    // The first pool in id order that matches and passes the used-count test, else a new pool of
    // max(baseCapacity, count) elements. 0 when nothing could be allocated.
    std::uint32_t Alloc(gfx::Device* device, std::uint32_t count, std::uint32_t fvf, gfx::Pool pool,
                        std::uint32_t baseCapacity, Matches matches, Maker make);
    void Retain(std::uint32_t handle);
    void Free(std::uint32_t handle);
    // The pool and allocation a handle names, or nulls (reported once per stale handle; 0 names none
    // and is not reported).
    Pool* FindPool(std::uint32_t handle);
    qwPoolAllocation* FindAllocation(std::uint32_t handle, Pool** pool = nullptr);
    // The pool and, in first, where the allocation starts, without reading the allocation itself.
    Pool* FindStart(std::uint32_t handle, std::uint32_t& first);
    // Deletes every pool whose buffer lives in the Default memory pool (before a device reset).
    void RemoveDefaultPools();
    void Clear()
    {
        pools_.clear();
        rooms_.clear();
        blockFree_.clear();
        Rebuild(foundBits_);
    }

    const std::map<std::uint16_t, Pool>& Pools() const { return pools_; }
    void SetNextPoolId(std::uint16_t id) { nextPoolId_ = id; }

private:
    // A pool's free element count beside its id, in id order: a long GUI text or a large scene
    // fills dozens of pools, and every allocation looks past the full ones for the first with room.
    struct Room
    {
        std::uint16_t id = 0;
        std::uint32_t free = 0;
        Pool* pool = nullptr;
    };
    static constexpr std::size_t RoomBlock = 16;

    static qwPoolAllocation* AllocIn(Pool& pool, std::uint32_t count, std::uint16_t& id);
    static void AddFreeRange(Pool& pool, std::uint32_t first, std::uint32_t count);
    void ReportStale(std::uint32_t handle);
    static std::uint32_t FreeOf(const Pool& pool);
    std::size_t RoomIndex(std::uint16_t id) const;
    // Takes the room's free count from its pool.
    void UpdateRoom(std::size_t index);
    void CountBlock(std::size_t block);
    // Rooms were inserted or erased at index: the blocks from there on are counted again.
    void RoomsChangedFrom(std::size_t index);
    // Every live allocation by handle, in a table of open addressing (a slot taken, the next
    // ones in turn): every draw asks for the buffers and starts of its allocations, and the
    // maps would cost a walk through scattered nodes each time. The table is kept at most half
    // full; it grows (and so allocates) only when the live allocations pass their most so far.
    struct Found
    {
        std::uint32_t handle = 0; // 0: empty
        std::uint32_t first = 0;  // the allocation's start, which never moves
        Pool* pool = nullptr;
        qwPoolAllocation* allocation = nullptr;
    };
    static constexpr std::uint32_t MinFoundBits = 6;
    std::size_t Home(std::uint32_t handle) const { return (handle * 0x9E3779B1u) >> (32 - foundBits_); }
    const Found* Look(std::uint32_t handle) const;
    // Look for a handle from outside: null for 0, and a stale handle reported.
    const Found* Find(std::uint32_t handle);
    void Enter(std::uint32_t handle, Pool* pool, qwPoolAllocation* allocation);
    void Leave(std::uint32_t handle);
    // Makes the table anew from the pools, at least twice as large as their allocations.
    void Rebuild(std::uint32_t bits);

    std::map<std::uint16_t, Pool> pools_;
    std::vector<Found> found_ = std::vector<Found>(std::size_t{1} << MinFoundBits);
    std::uint32_t foundBits_ = MinFoundBits;
    std::size_t live_ = 0;                 // live allocations over all pools, each in found_
    std::vector<Room> rooms_;              // one per pool, by id
    std::vector<std::uint32_t> blockFree_; // the most free elements of a room in each run of RoomBlock rooms
    std::uint16_t nextPoolId_ = 0;
    std::set<std::uint32_t> reported_; // stale handles already reported
};

class qwBufferPools
{
public:
    // The base capacity of an index pool: 32,768 16-bit indices (65,536 bytes).
    static constexpr std::uint32_t IndexPoolCapacity = 32768;
    static constexpr std::uint32_t PoolBytes = 65536;

    qwBufferPools();
    ~qwBufferPools();

    // The vertex size of a format a pool can be made for; 0 outside the table.
    static std::uint32_t PoolVertexSize(std::uint32_t fvf);
    static std::uint32_t ElementOffset(std::uint32_t fvf, std::uint32_t component);

    std::uint32_t AllocVertices(gfx::Device* device, std::uint32_t count, std::uint32_t fvf, gfx::Pool pool);
    std::uint32_t AllocIndices(gfx::Device* device, std::uint32_t count, gfx::Pool pool);
    void RetainVertices(std::uint32_t handle) { vertices_.Retain(handle); }
    void RetainIndices(std::uint32_t handle) { indices_.Retain(handle); }
    void FreeVertices(std::uint32_t handle) { vertices_.Free(handle); }
    void FreeIndices(std::uint32_t handle) { indices_.Free(handle); }

    std::uint8_t* LockVertices(std::uint32_t handle);
    std::uint8_t* LockIndices(std::uint32_t handle);
    void UnlockVertices(std::uint32_t handle);
    void UnlockIndices(std::uint32_t handle);
    // The allocation's elements for reading only (nothing goes to the device again); unlock as
    // after a lock.
    const std::uint8_t* ReadVertices(std::uint32_t handle);
    const std::uint8_t* ReadIndices(std::uint32_t handle);
    // The allocation's stamp, renewed by each lock that may write it: a copy of the allocation
    // taken under one stamp holds while the stamp stays. 0 for an unknown handle.
    std::uint32_t VertexWrites(std::uint32_t handle);
    std::uint32_t IndexWrites(std::uint32_t handle);
    qwVertexBuffer* GetVertexWriter(std::uint32_t handle);
    qwIndexBuffer* GetIndexWriter(std::uint32_t handle);
    void EndVertexWriter(std::uint32_t handle) { UnlockVertices(handle); }
    void EndIndexWriter(std::uint32_t handle) { UnlockIndices(handle); }

    qwVertexBuffer* GetVertexBuffer(std::uint32_t handle);
    qwIndexBuffer* GetIndexBuffer(std::uint32_t handle);
    gfx::VertexBuffer* GetD3DVertexBuffer(std::uint32_t handle);
    gfx::IndexBuffer* GetD3DIndexBuffer(std::uint32_t handle);
    std::uint32_t GetVertexFormat(std::uint32_t handle);
    std::uint32_t GetStartVertex(std::uint32_t handle);
    std::uint32_t GetStartIndex(std::uint32_t handle);
    std::uint32_t GetVertexElementOffset(std::uint32_t handle, std::uint32_t component);
    // The buffer an allocation lies in and, in first, where it starts: what a draw needs, found in
    // one look-up (every GUI glyph draws through these each frame). Null and 0 for an unknown handle.
    qwVertexBuffer* FindVertexRange(std::uint32_t handle, std::uint32_t& first);
    qwIndexBuffer* FindIndexRange(std::uint32_t handle, std::uint32_t& first);

    void RemoveDefaultPools();
    void Clear();
    // Has the device make its copy of every pool buffer now (PreLoad).
    void PreLoadAll();

    qwPoolMap<qwVertexBuffer>& VertexPools() { return vertices_; }
    qwPoolMap<qwIndexBuffer>& IndexPools() { return indices_; }

private:
    qwPoolMap<qwVertexBuffer> vertices_;
    qwPoolMap<qwIndexBuffer> indices_;
};

/*
 * Hands out element ranges inside shared device vertex and index buffers and identifies each by a
 * 32-bit handle: the pool id in the high half, the allocation id in the low half. One qwPoolMap
 * per kind holds the pools, each with its first-fit free ranges and reference-counted allocations.
 * It also keeps a list of rooms sorted by pool id, with per-block maxima of free space that let
 * allocation skip full pools, and a linear-probing table from handle to pool and allocation that
 * every lookup goes through. qwBufferPools picks the stride and base capacity, then locks, reads
 * or writes a handle's range by positioning its pool's buffer there. Default-pool buffers are
 * dropped before a device reset, which makes their handles stale.
 */
#include "render/pools/qwBufferPools.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Stamps of allocations made or written, from one counter: an allocation's stamp says which bytes
// it holds, and a stamp is never given twice (to a new allocation under an old handle either).
std::uint32_t NextWriteStamp()
{
    // Incremented before use, so the first stamp is 1 and 0 stays free to mean "no allocation" in
    // VertexWrites and IndexWrites.
    static std::uint32_t stamp = 0;
    return ++stamp;
}

// A vertex format and the bytes one vertex of it takes; PoolVertexSize answers 0 for a format not
// listed, and AllocVertices refuses that.
struct PoolFormat
{
    std::uint32_t fvf;
    std::uint32_t size;
};

// The vertex formats pools are made for.
constexpr PoolFormat PoolFormats[] = {
    {0x002, 12}, {0x012, 24}, {0x042, 16}, {0x044, 20}, {0x052, 28}, {0x102, 20}, {0x112, 32},
    {0x142, 24}, {0x144, 28}, {0x152, 36}, {0x202, 28}, {0x212, 40}, {0x242, 32}, {0x252, 44},
};

// One entry of the offset table: the byte offset of a component within a vertex of a format.
struct ComponentOffset
{
    std::uint32_t component;
    std::uint32_t fvf;
    std::uint32_t offset;
};

// The component offsets callers ask for by format; every other pair answers 0.
constexpr ComponentOffset ElementOffsets[] = {
    {gfx::fvf::Normal, 0x012, 12},  {gfx::fvf::Normal, 0x052, 12},  {gfx::fvf::Normal, 0x112, 12},
    {gfx::fvf::Normal, 0x152, 12},  {gfx::fvf::Diffuse, 0x042, 12}, {gfx::fvf::Diffuse, 0x142, 12},
    {gfx::fvf::Diffuse, 0x052, 24}, {gfx::fvf::Diffuse, 0x152, 24}, {gfx::fvf::Tex1, 0x102, 12},
    {gfx::fvf::Tex1, 0x142, 16},    {gfx::fvf::Tex1, 0x112, 24},    {gfx::fvf::Tex1, 0x152, 28},
};

// Allocation ids are never 0, so no handle is 0, even in pool 0. Example: pool 3, allocation 5
// gives 0x00030005.
constexpr std::uint32_t MakeHandle(std::uint16_t pool, std::uint16_t alloc)
{
    return (static_cast<std::uint32_t>(pool) << 16) | alloc;
}

} // namespace

// ---------------------------------------------------------------- one kind of pool

template <class Buffer> qwPoolAllocation* qwPoolMap<Buffer>::AllocIn(Pool& pool, std::uint32_t count, std::uint16_t& id)
{
    // Ids only grow, but a long-lived pool wraps: take the next id no live allocation holds,
    // never 0, which means "no allocation".
    id = 0;
    // The search starts where the last one ended and tries each of the 65536 values once, so it
    // fails only when every nonzero id is live.
    std::uint16_t candidate = pool.nextAllocId;
    for (std::uint32_t tries = 0; tries < 0x10000u; ++tries, ++candidate) {
        if (candidate != 0 && !pool.allocations.contains(candidate)) {
            id = candidate;
            break;
        }
    }
    if (id == 0)
        return nullptr;

    // First fit: the earliest range in list order that is long enough. A pool whose used count
    // allows the request can still lack a single range that long.
    auto range = std::find_if(pool.freeRanges.begin(), pool.freeRanges.end(),
                              [count](const qwPoolFreeRange& r) { return r.count >= count; });
    if (range == pool.freeRanges.end())
        return nullptr;
    // A new allocation starts with one reference and a fresh write stamp.
    qwPoolAllocation a{range->first, count, 1, NextWriteStamp()};
    // An exact fit removes the range; otherwise the allocation takes its front. Example: range
    // {100, 50} and count 20 leave {120, 30}.
    if (range->count == count) {
        pool.freeRanges.erase(range);
    } else {
        range->first += count;
        range->count -= count;
    }
    qwPoolAllocation* made = nullptr;
    // Map nodes kept by Free are reused under the new key, so steady churn allocates no new nodes.
    if (pool.spareEntries.empty()) {
        made = &(pool.allocations[id] = a);
    } else {
        auto entry = std::move(pool.spareEntries.back());
        pool.spareEntries.pop_back();
        entry.key() = id;
        entry.mapped() = a;
        made = &pool.allocations.insert(std::move(entry)).position->second;
    }
    pool.nextAllocId = static_cast<std::uint16_t>(id + 1);
    // FreeOf and the room scan read this used count, not the free ranges.
    pool.buffer->AddUsed(count);
    return made;
}

template <class Buffer> void qwPoolMap<Buffer>::AddFreeRange(Pool& pool, std::uint32_t first, std::uint32_t count)
{
    // A freed range joins the free ranges it touches, so space freed piece by piece is taken again
    // whole and the list stays short; one that touches none goes behind the others.
    auto& ranges = pool.freeRanges;
    // Example: with ranges {0,10} and {20,5}, freeing {10,10} finds both, so they merge into
    // {0,25} and the second entry is erased.
    const auto before = std::find_if(ranges.begin(), ranges.end(),
                                     [first](const qwPoolFreeRange& r) { return r.first + r.count == first; });
    const auto after = std::find_if(ranges.begin(), ranges.end(),
                                    [end = first + count](const qwPoolFreeRange& r) { return r.first == end; });
    if (before != ranges.end() && after != ranges.end()) {
        before->count += count + after->count;
        ranges.erase(after);
    } else if (before != ranges.end()) {
        before->count += count;
    } else if (after != ranges.end()) {
        after->first = first;
        after->count += count;
    } else {
        ranges.push_back({first, count, 1});
    }
}

template <class Buffer>
std::uint32_t qwPoolMap<Buffer>::Alloc(gfx::Device* device, std::uint32_t count, std::uint32_t fvf, gfx::Pool pool,
                                       std::uint32_t baseCapacity, Matches matches, Maker make)
{
    std::uint16_t allocId = 0;
    // The used-count test first, by block and then by room: it reads only the packed counts, and
    // most pools are full.
    for (std::size_t block = 0; block < blockFree_.size(); ++block) {
        // blockFree_ holds the largest free count of any room in the block, so a block that cannot
        // take count is passed over without reading its rooms.
        if (count >= blockFree_[block])
            continue;
        const std::size_t end = std::min(rooms_.size(), (block + 1) * RoomBlock);
        for (std::size_t i = block * RoomBlock; i < end; ++i) {
            Room& room = rooms_[i];
            // A room is tried only if it has more free elements than count and a buffer of the
            // requested format and memory pool.
            if (count >= room.free || !matches(*room.pool->buffer, fvf, pool))
                continue;
            // After fragmentation no range may fit: the next candidate, or a new pool, takes it.
            if (qwPoolAllocation* a = AllocIn(*room.pool, count, allocId)) {
                // The room's free count and its block maximum follow the used count that the
                // allocation just raised.
                UpdateRoom(i);
                Enter(MakeHandle(room.id, allocId), room.pool, a);
                return MakeHandle(room.id, allocId);
            }
        }
    }

    // A new pool takes the next pool id no live pool holds.
    std::uint16_t poolId = nextPoolId_;
    bool found = false;
    // Like allocation ids, the search starts after the last id given and may wrap; pool id 0 is
    // allowed because the allocation id keeps the handle nonzero.
    for (std::uint32_t tries = 0; tries < 0x10000u; ++tries, ++poolId) {
        if (!pools_.contains(poolId)) {
            found = true;
            break;
        }
    }
    if (!found)
        return 0;
    // A request larger than the base capacity gets a pool of exactly its own size.
    const std::uint32_t capacity = std::max(baseCapacity, count);
    std::unique_ptr<Buffer> buffer = make(device, fvf, capacity, pool);
    // A maker that fails, or a buffer without a device buffer, leaves no pool behind and answers
    // 0.
    if (!buffer || !buffer->GetD3DBuffer())
        return 0;
    Pool& created = pools_[poolId];
    created.capacity = capacity;
    created.buffer = std::move(buffer);
    created.freeRanges.push_back({0, capacity, 1});
    nextPoolId_ = static_cast<std::uint16_t>(poolId + 1);
    // On a fresh pool the one free range covers the whole capacity, so this first fit starts at
    // element 0.
    qwPoolAllocation* a = AllocIn(created, count, allocId);
    if (!a) {
        pools_.erase(poolId);
        return 0;
    }
    const std::size_t index = RoomIndex(poolId);
    // Rooms stay sorted by pool id. The insertion shifts every later room, so the block maxima are
    // recounted from this block on.
    rooms_.insert(rooms_.begin() + static_cast<std::ptrdiff_t>(index), Room{poolId, FreeOf(created), &created});
    RoomsChangedFrom(index);
    Enter(MakeHandle(poolId, allocId), &created, a);
    return MakeHandle(poolId, allocId);
}

template <class Buffer> auto qwPoolMap<Buffer>::Look(std::uint32_t handle) const -> const Found*
{
    // found_ has a power-of-two size, so the mask wraps the probe. A probe stops at the handle or
    // at an empty slot; Leave keeps this valid by leaving no holes inside a run.
    const std::size_t mask = found_.size() - 1;
    for (std::size_t i = Home(handle);; i = (i + 1) & mask) {
        if (found_[i].handle == handle)
            return &found_[i];
        if (found_[i].handle == 0)
            return nullptr;
    }
}

template <class Buffer> void qwPoolMap<Buffer>::Enter(std::uint32_t handle, Pool* pool, qwPoolAllocation* allocation)
{
    ++live_;
    // The table is kept at most half full. Example: with 8 slots, the fifth live handle gives 10 >
    // 8 and a rebuild to 16 slots; Rebuild recounts live_ from the pools, which already hold the
    // new allocation.
    if (2 * live_ > found_.size())
        Rebuild(foundBits_ + 1); // finds the new allocation in its pool
    else
        for (std::size_t i = Home(handle), mask = found_.size() - 1;; i = (i + 1) & mask)
            if (found_[i].handle == 0) {
                // The start is cached beside the pool and allocation, so FindStart needs no
                // further lookup.
                found_[i] = {handle, allocation->first, pool, allocation};
                return;
            }
}

template <class Buffer> void qwPoolMap<Buffer>::Leave(std::uint32_t handle)
{
    const std::size_t mask = found_.size() - 1;
    std::size_t hole = Home(handle);
    while (found_[hole].handle != handle)
        hole = (hole + 1) & mask;
    // Later entries of the run move back into the hole when their home does not lie after it
    // (cyclically), so every entry stays reachable from its home without markers of removal.
    for (std::size_t next = (hole + 1) & mask; found_[next].handle != 0; next = (next + 1) & mask) {
        const std::size_t home = Home(found_[next].handle);
        // An entry stays when its home lies cyclically in (hole, next]. Example with 8 slots: hole
        // 6, next 1; an entry homed at 7, 0 or 1 stays, while one homed at 5 moves into slot 6 and
        // slot 1 becomes the hole.
        const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!stays) {
            found_[hole] = found_[next];
            hole = next;
        }
    }
    found_[hole] = {};
    --live_;
}

template <class Buffer> void qwPoolMap<Buffer>::Rebuild(std::uint32_t bits)
{
    // live_ is recounted from the pools, so the table matches them even after pools were erased
    // wholesale.
    live_ = 0;
    for (auto& [id, pool] : pools_)
        live_ += pool.allocations.size();
    // The table only grows from the requested size, until it is at least twice the live count.
    while ((std::size_t{1} << bits) < 2 * live_)
        ++bits;
    foundBits_ = bits;
    found_.assign(std::size_t{1} << bits, Found{});
    const std::size_t mask = found_.size() - 1;
    for (auto& [id, pool] : pools_)
        for (auto& [allocId, allocation] : pool.allocations)
            for (std::size_t i = Home(MakeHandle(id, allocId));; i = (i + 1) & mask)
                if (found_[i].handle == 0) {
                    found_[i] = {MakeHandle(id, allocId), allocation.first, &pool, &allocation};
                    break;
                }
}

template <class Buffer> std::size_t qwPoolMap<Buffer>::RoomIndex(std::uint16_t id) const
{
    const auto at =
        std::lower_bound(rooms_.begin(), rooms_.end(), id, [](const Room& r, std::uint16_t key) { return r.id < key; });
    return static_cast<std::size_t>(at - rooms_.begin());
}

template <class Buffer> std::uint32_t qwPoolMap<Buffer>::FreeOf(const Pool& pool)
{
    // A pool used up to or beyond its capacity takes nothing more, as the used-count test says.
    const std::uint32_t used = pool.buffer->GetUsedCount();
    // Example: capacity 1000 with 400 used gives 600.
    return used < pool.capacity ? pool.capacity - used : 0;
}

template <class Buffer> void qwPoolMap<Buffer>::UpdateRoom(std::size_t index)
{
    rooms_[index].free = FreeOf(*rooms_[index].pool);
    CountBlock(index / RoomBlock);
}

template <class Buffer> void qwPoolMap<Buffer>::CountBlock(std::size_t block)
{
    const std::size_t end = std::min(rooms_.size(), (block + 1) * RoomBlock);
    std::uint32_t most = 0;
    for (std::size_t i = block * RoomBlock; i < end; ++i)
        most = std::max(most, rooms_[i].free);
    blockFree_[block] = most;
}

template <class Buffer> void qwPoolMap<Buffer>::RoomsChangedFrom(std::size_t index)
{
    // The block count rounds up, so a partial last block still has a maximum. Every block from the
    // changed room on is recounted because the rooms behind it have shifted.
    blockFree_.resize((rooms_.size() + RoomBlock - 1) / RoomBlock);
    for (std::size_t block = index / RoomBlock; block < blockFree_.size(); ++block)
        CountBlock(block);
}

template <class Buffer> void qwPoolMap<Buffer>::ReportStale(std::uint32_t handle)
{
#ifndef NDEBUG
    // Prints at most 256 distinct handles, each once, so a stale handle used every frame does not
    // flood the output; release builds print nothing.
    constexpr std::size_t MaxReportedStale = 256;
    if (reported_.size() < MaxReportedStale && reported_.insert(handle).second)
        qw::DebugPrintf("Buffer pools: unknown handle 0x%08X\n", handle);
#else
    (void)handle;
#endif
}

template <class Buffer> typename qwPoolMap<Buffer>::Pool* qwPoolMap<Buffer>::FindPool(std::uint32_t handle)
{
    std::uint32_t first = 0;
    return FindStart(handle, first);
}

template <class Buffer> auto qwPoolMap<Buffer>::Find(std::uint32_t handle) -> const Found*
{
    // 0 names no allocation: a holder without one may retain, free or lock it, and nothing is stale.
    if (handle == 0)
        return nullptr;
    const Found* found = Look(handle);
    if (!found)
        ReportStale(handle);
    return found;
}

template <class Buffer>
typename qwPoolMap<Buffer>::Pool* qwPoolMap<Buffer>::FindStart(std::uint32_t handle, std::uint32_t& first)
{
    const Found* found = Find(handle);
    // A stale handle answers start 0 and no pool.
    first = found ? found->first : 0;
    return found ? found->pool : nullptr;
}

template <class Buffer> qwPoolAllocation* qwPoolMap<Buffer>::FindAllocation(std::uint32_t handle, Pool** pool)
{
    const Found* found = Find(handle);
    if (found && pool)
        *pool = found->pool;
    return found ? found->allocation : nullptr;
}

template <class Buffer> void qwPoolMap<Buffer>::Retain(std::uint32_t handle)
{
    if (qwPoolAllocation* a = FindAllocation(handle))
        ++a->refs;
}

template <class Buffer> void qwPoolMap<Buffer>::Free(std::uint32_t handle)
{
    Pool* pool = nullptr;
    qwPoolAllocation* a = FindAllocation(handle, &pool);
    // Only the last reference frees the range; a stale handle changes nothing.
    if (!a || --a->refs > 0)
        return;
    // The table entry goes first, and the allocation is read for its range before its node is
    // extracted.
    Leave(handle);
    AddFreeRange(*pool, a->first, a->count);
    pool->buffer->RemoveUsed(a->count);
    // The extracted node keeps its memory for the next AllocIn in this pool.
    pool->spareEntries.push_back(pool->allocations.extract(static_cast<std::uint16_t>(handle & 0xFFFFu)));
    const auto poolId = static_cast<std::uint16_t>(handle >> 16);
    const std::size_t index = RoomIndex(poolId);
    // A pool with no allocations left goes with its room, its buffer and its spare nodes, and its
    // id becomes free for a new pool.
    if (pool->allocations.empty()) {
        rooms_.erase(rooms_.begin() + static_cast<std::ptrdiff_t>(index));
        RoomsChangedFrom(index);
        pools_.erase(poolId);
    } else {
        UpdateRoom(index);
    }
}

template <class Buffer> void qwPoolMap<Buffer>::RemoveDefaultPools()
{
    // Default-pool device buffers do not survive a device reset, so their pools are removed whole.
    // Handles into them become stale and Find reports them.
    std::erase_if(pools_, [](const auto& entry) { return entry.second.buffer->GetPool() == gfx::Pool::Default; });
    std::erase_if(rooms_, [this](const Room& room) { return !pools_.contains(room.id); });
    RoomsChangedFrom(0);
    // The table size is kept, but Rebuild recounts the surviving allocations and enters them
    // again.
    Rebuild(foundBits_);
}

template class qwPoolMap<qwVertexBuffer>;
template class qwPoolMap<qwIndexBuffer>;

// ---------------------------------------------------------------- both kinds

qwBufferPools::qwBufferPools() = default;
qwBufferPools::~qwBufferPools() = default;

std::uint32_t qwBufferPools::PoolVertexSize(std::uint32_t fvf)
{
    for (const PoolFormat& f : PoolFormats)
        if (f.fvf == fvf)
            return f.size;
    return 0;
}

std::uint32_t qwBufferPools::ElementOffset(std::uint32_t fvf, std::uint32_t component)
{
    for (const ComponentOffset& e : ElementOffsets)
        if (e.fvf == fvf && e.component == component)
            return e.offset;
    return 0;
}

std::uint32_t qwBufferPools::AllocVertices(gfx::Device* device, std::uint32_t count, std::uint32_t fvf, gfx::Pool pool)
{
    const std::uint32_t size = PoolVertexSize(fvf);
    // Unknown formats, and byte sizes beyond 32 bits, answer handle 0.
    if (size == 0 || static_cast<std::uint64_t>(count) * size > 0xFFFFFFFFull)
        return 0;
    // The base capacity is the number of vertices of this stride that fit in PoolBytes. A pool is
    // reused only for the same format and memory pool.
    return vertices_.Alloc(
        device, count, fvf, pool, PoolBytes / size,
        [](const qwVertexBuffer& b, std::uint32_t f, gfx::Pool p) {
            return b.GetVertexFormat() == f && b.GetPool() == p;
        },
        [](gfx::Device* d, std::uint32_t f, std::uint32_t capacity, gfx::Pool p) -> std::unique_ptr<qwVertexBuffer> {
            return std::make_unique<qwPoolVertexBuffer>(d, f, capacity, p);
        });
}

std::uint32_t qwBufferPools::AllocIndices(gfx::Device* device, std::uint32_t count, gfx::Pool pool)
{
    // Index pools all use IndexPoolCapacity and match by memory pool alone, since format 0 is
    // passed.
    if (static_cast<std::uint64_t>(count) * qwIndexBuffer::ElementSize > 0xFFFFFFFFull)
        return 0;
    return indices_.Alloc(
        device, count, 0, pool, IndexPoolCapacity,
        [](const qwIndexBuffer& b, std::uint32_t, gfx::Pool p) { return b.GetPool() == p; },
        [](gfx::Device* d, std::uint32_t, std::uint32_t capacity, gfx::Pool p) -> std::unique_ptr<qwIndexBuffer> {
            return std::make_unique<qwPoolIndexBuffer>(d, capacity, p);
        });
}

namespace {

// Positions the pool's buffer at the allocation and locks (or starts writing) its range.
template <class Map> std::uint8_t* LockRange(Map& map, std::uint32_t handle, bool writer, std::uint32_t flags = 0)
{
    typename Map::Pool* pool = nullptr;
    qwPoolAllocation* a = map.FindAllocation(handle, &pool);
    if (!a)
        return nullptr;
    // Any lock that may write gets a new stamp, so a holder comparing VertexWrites or IndexWrites
    // with an earlier answer sees the change; a read-only lock keeps the stamp.
    if (writer || !(flags & gfx::lock::ReadOnly))
        a->writes = NextWriteStamp();
    // The writer path positions the buffer, locks the whole range and points the writer at it;
    // flags reach only the plain lock below.
    if (writer)
        return pool->buffer->BeginWriteAt(a->first, a->count);
    pool->buffer->SetPosition(a->first);
    // The lock always covers the whole allocation from its first element.
    std::uint32_t count = a->count, first = 0;
    return pool->buffer->Lock(count, first, flags);
}

template <class Map> auto* BufferOf(Map& map, std::uint32_t handle)
{
    auto* pool = map.FindPool(handle);
    return pool ? pool->buffer.get() : nullptr;
}

template <class Map> auto* RangeOf(Map& map, std::uint32_t handle, std::uint32_t& first)
{
    auto* pool = map.FindStart(handle, first);
    return pool ? pool->buffer.get() : nullptr;
}

} // namespace

std::uint8_t* qwBufferPools::LockVertices(std::uint32_t handle)
{
    return LockRange(vertices_, handle, false);
}

std::uint8_t* qwBufferPools::LockIndices(std::uint32_t handle)
{
    return LockRange(indices_, handle, false);
}

const std::uint8_t* qwBufferPools::ReadVertices(std::uint32_t handle)
{
    return LockRange(vertices_, handle, false, gfx::lock::ReadOnly);
}

const std::uint8_t* qwBufferPools::ReadIndices(std::uint32_t handle)
{
    return LockRange(indices_, handle, false, gfx::lock::ReadOnly);
}

std::uint32_t qwBufferPools::VertexWrites(std::uint32_t handle)
{
    const qwPoolAllocation* a = vertices_.FindAllocation(handle);
    // Answers 0 for an unknown or 0 handle, since stamps start at 1.
    return a ? a->writes : 0;
}

std::uint32_t qwBufferPools::IndexWrites(std::uint32_t handle)
{
    const qwPoolAllocation* a = indices_.FindAllocation(handle);
    return a ? a->writes : 0;
}

void qwBufferPools::UnlockVertices(std::uint32_t handle)
{
    // The handle only selects the buffer; the unlock is that buffer's single latest one.
    if (qwVertexBuffer* b = BufferOf(vertices_, handle))
        b->Unlock();
}

void qwBufferPools::UnlockIndices(std::uint32_t handle)
{
    if (qwIndexBuffer* b = BufferOf(indices_, handle))
        b->Unlock();
}

qwVertexBuffer* qwBufferPools::GetVertexWriter(std::uint32_t handle)
{
    // The lock's result is dropped; the writer is the buffer itself, which is null for an unknown
    // handle.
    LockRange(vertices_, handle, true);
    return BufferOf(vertices_, handle);
}

qwIndexBuffer* qwBufferPools::GetIndexWriter(std::uint32_t handle)
{
    LockRange(indices_, handle, true);
    return BufferOf(indices_, handle);
}

qwVertexBuffer* qwBufferPools::GetVertexBuffer(std::uint32_t handle)
{
    return BufferOf(vertices_, handle);
}

qwIndexBuffer* qwBufferPools::GetIndexBuffer(std::uint32_t handle)
{
    return BufferOf(indices_, handle);
}

gfx::VertexBuffer* qwBufferPools::GetD3DVertexBuffer(std::uint32_t handle)
{
    qwVertexBuffer* b = GetVertexBuffer(handle);
    return b ? b->GetD3DBuffer() : nullptr;
}

gfx::IndexBuffer* qwBufferPools::GetD3DIndexBuffer(std::uint32_t handle)
{
    qwIndexBuffer* b = GetIndexBuffer(handle);
    return b ? b->GetD3DBuffer() : nullptr;
}

std::uint32_t qwBufferPools::GetVertexFormat(std::uint32_t handle)
{
    qwVertexBuffer* b = GetVertexBuffer(handle);
    return b ? b->GetVertexFormat() : 0;
}

std::uint32_t qwBufferPools::GetStartVertex(std::uint32_t handle)
{
    std::uint32_t first = 0;
    // Stays 0 when the handle is unknown.
    vertices_.FindStart(handle, first);
    return first;
}

std::uint32_t qwBufferPools::GetStartIndex(std::uint32_t handle)
{
    std::uint32_t first = 0;
    indices_.FindStart(handle, first);
    return first;
}

qwVertexBuffer* qwBufferPools::FindVertexRange(std::uint32_t handle, std::uint32_t& first)
{
    return RangeOf(vertices_, handle, first);
}

qwIndexBuffer* qwBufferPools::FindIndexRange(std::uint32_t handle, std::uint32_t& first)
{
    return RangeOf(indices_, handle, first);
}

std::uint32_t qwBufferPools::GetVertexElementOffset(std::uint32_t handle, std::uint32_t component)
{
    // An unknown handle has format 0 and therefore offset 0.
    return ElementOffset(GetVertexFormat(handle), component);
}

void qwBufferPools::RemoveDefaultPools()
{
    vertices_.RemoveDefaultPools();
    indices_.RemoveDefaultPools();
}

void qwBufferPools::PreLoadAll()
{
    // Preloads every device buffer still held by a pool of either kind.
    for (const auto& [id, pool] : vertices_.Pools())
        if (gfx::VertexBuffer* b = pool.buffer ? pool.buffer->GetD3DBuffer() : nullptr)
            b->PreLoad();
    for (const auto& [id, pool] : indices_.Pools())
        if (gfx::IndexBuffer* b = pool.buffer ? pool.buffer->GetD3DBuffer() : nullptr)
            b->PreLoad();
}

void qwBufferPools::Clear()
{
    vertices_.Clear();
    indices_.Clear();
}

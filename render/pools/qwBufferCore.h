#pragma once
// The lock bookkeeping that vertex and index buffer objects share: capacity, used count, fill
// position, lock count and the two lock rules (pool buffers lock where they are told with the
// caller's flags; dynamic buffers append and wrap with a discard). One template over the device
// buffer type keeps the two kinds of buffer object from drifting apart.

#include <algorithm>
#include <cstdint>

#include "platform/gfx/Device.h"
#include "render/pools/qwVertexWriter.h"

template <class DeviceBuffer> struct qwBufferCore
{
    std::uint32_t capacity = 0;  // elements
    std::uint32_t usedCount = 0; // elements ever handed out by a pool; never decreases
    std::int32_t lockCount = 0;  // successful locks not yet unlocked
    gfx::Pool pool = gfx::Pool::Default;
    std::uint32_t elementSize = 0;  // stride, or 2 for indices
    DeviceBuffer* buffer = nullptr; // one reference
    std::uint32_t position = 0;     // fill position, elements from the front
    bool locked = false;
    bool discardNext = false;
    std::uint8_t* lastLocked = nullptr;

    ~qwBufferCore() { ReleaseBuffer(); }

    // The pointer goes with the buffer, so a later lock without a buffer cannot hand out freed
    // memory.
    void ReleaseBuffer()
    {
        if (buffer) {
            buffer->Release();
            buffer = nullptr;
        }
        lastLocked = nullptr;
        locked = false;
        lockCount = 0;
    }

    // count elements at the fill position; on success the position moves on behind them.
    std::uint8_t* LockAt(std::uint32_t count, std::uint32_t& first, std::uint32_t flags)
    {
        std::uint8_t* data = nullptr;
        if (gfx::Failed(buffer->Lock(position * elementSize, count * elementSize, &data, flags)) || !data)
            return nullptr;
        locked = true;
        ++lockCount;
        first = position;
        position += count;
        lastLocked = data;
        return data;
    }

    std::uint8_t* LockPool(std::uint32_t count, std::uint32_t& first, std::uint32_t flags)
    {
        if (count > capacity || !buffer)
            return nullptr;
        // A pool buffer is positioned by its caller; a range that runs off the end is refused.
        if (static_cast<std::uint64_t>(position) + count > capacity)
            return nullptr;
        return LockAt(count, first, flags);
    }

    // Appends behind the previous lock without disturbing what the device may still read; at the
    // end (or when told to) the buffer starts over at the front with a discard. The caller's
    // flags do not matter here.
    std::uint8_t* LockDynamic(std::uint32_t count, std::uint32_t& first)
    {
        first = 0;
        if (count > capacity)
            return nullptr;
        if (!buffer)
            return lastLocked;
        std::uint32_t flags = gfx::lock::NoOverwrite | gfx::lock::NoSysLock;
        if (discardNext || static_cast<std::uint64_t>(position) + count > capacity) {
            discardNext = false;
            position = 0;
            flags = gfx::lock::Discard | gfx::lock::NoSysLock;
        }
        return LockAt(count, first, flags);
    }

    void Unlock()
    {
        if (!buffer || lockCount <= 0)
            return;
        buffer->Unlock();
        locked = false;
        --lockCount;
    }
};

// What vertex and index buffer objects answer alike: the counters of their core, the release of
// the device buffer before a reset, and the write cursor over the lock each kind makes its own way.
template <class DeviceBuffer> class qwBufferObject : public qwVertexWriter
{
public:
    // Locks count elements; first receives the first element locked. Null when nothing was locked.
    virtual std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) = 0;
    virtual void Unlock() { core_.Unlock(); }
    virtual void SetPosition(std::uint32_t element) { core_.position = element; }
    // Locks count elements at the fill position and points the writer at them.
    virtual std::uint8_t* BeginWrite(std::uint32_t count)
    {
        std::uint32_t first = 0;
        std::uint8_t* data = Lock(count, first, 0);
        StartWriter(data, count);
        return data;
    }
    // Positions, locks count elements and points the writer at them.
    virtual std::uint8_t* BeginWriteAt(std::uint32_t element, std::uint32_t count)
    {
        SetPosition(element);
        return BeginWrite(count);
    }
    virtual void EndWrite() { Unlock(); }
    virtual DeviceBuffer* GetD3DBuffer() const { return core_.buffer; }
    virtual std::uint8_t* GetLockedPointer() const { return core_.lastLocked; }

    std::uint32_t GetUsedCount() const { return core_.usedCount; }
    void AddUsed(std::uint32_t count) { core_.usedCount += count; }
    // Freed elements no longer count as used, so the pool takes allocations again.
    void RemoveUsed(std::uint32_t count) { core_.usedCount -= std::min(count, core_.usedCount); }
    std::int32_t GetLockCount() const { return core_.lockCount; }
    bool IsLocked() const { return core_.locked; }
    bool IsDiscardNext() const { return core_.discardNext; }
    std::uint32_t GetPosition() const { return core_.position; }
    gfx::Pool GetPool() const { return core_.pool; }
    // The device buffer goes before a reset; the object then locks nothing.
    void ReleaseD3DBuffer() { core_.ReleaseBuffer(); }

protected:
    qwBufferObject() = default;
    virtual ~qwBufferObject() = default;

    qwBufferCore<DeviceBuffer> core_;
};

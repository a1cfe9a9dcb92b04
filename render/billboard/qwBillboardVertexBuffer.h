#pragma once
// The streaming vertex buffer of a billboard (and of an effect trail): a small write-only,
// dynamic buffer in the default pool that each draw locks a few vertices of. Locks append behind
// the previous one without disturbing what the device may still read; the first lock, and one
// that would run past the end, start again at the front with a discard. A device reset drops it
// (default pool), so its owner deletes it on invalidation and builds a new one on restoration.

#include <cstdint>

#include "render/pools/qwVertexBuffer.h"

class qwBillboardVertexBuffer final : public qwVertexBuffer
{
public:
    // Position, colour and one texture set: 24 bytes.
    static constexpr std::uint32_t DefaultFormat = 0x142;
    static constexpr std::uint32_t DefaultCapacity = 200;

    // A failed creation leaves the object without a device buffer; every lock then gives null.
    explicit qwBillboardVertexBuffer(gfx::Device* device, std::uint32_t capacity = DefaultCapacity,
                                     std::uint32_t fvf = DefaultFormat);
    // A lock still open is closed before the device buffer goes.
    ~qwBillboardVertexBuffer() override;

    // Null when count exceeds the capacity. first receives the vertex the lock starts at; the
    // flags of the call are not used (the buffer picks discard or no-overwrite itself).
    std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) override;
    std::uint8_t* Lock(std::uint32_t count, std::uint32_t& first) { return Lock(count, first, 0); }
    void ForceDiscard() override { core_.discardNext = true; }

    // The next lock starts again at the front with a discard (set at creation).
    bool IsFresh() const { return core_.discardNext; }
    // The vertex the next appending lock starts at.
    std::uint32_t GetWritePosition() const { return core_.position; }
};

#pragma once
// 16-bit index buffer objects, the index counterpart of qwVertexBuffer: pool buffers cut into
// allocations by the graphics manager's index pools, and dynamic buffers such as the transparent
// pass's index buffer. Both write indices through the writer's AddIndex.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"
#include "render/pools/qwBufferCore.h"

namespace gfx {
class Device;
class IndexBuffer;
} // namespace gfx

class qwIndexBuffer : public qwBufferObject<gfx::IndexBuffer>
{
public:
    static constexpr std::uint32_t ElementSize = 2;

    virtual ~qwIndexBuffer();
    virtual std::uint32_t GetStride() const { return ElementSize; }
    virtual std::uint32_t GetCapacity() const { return core_.capacity; }

    const gfx::IndexBufferDesc& GetDesc() const { return desc_; }

protected:
    qwIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool, std::uint32_t usage);

    gfx::IndexBufferDesc desc_;
};

class qwPoolIndexBuffer final : public qwIndexBuffer
{
public:
    qwPoolIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool);
    std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) override;
};

class qwDynamicIndexBuffer final : public qwIndexBuffer
{
public:
    qwDynamicIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool);
    std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) override;
    void ForceDiscard() { core_.discardNext = true; }
};

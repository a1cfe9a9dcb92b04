#pragma once
// Vertex buffer objects: every vertex buffer the renderer makes is wrapped in one. Pool buffers
// (write-only, owned by a vertex pool of the graphics manager) are locked range by range for the
// allocations cut from them; dynamic buffers (write-only and dynamic) are filled front to back
// within a frame and start over with a discard when full. Both are vertex writers.

#include <cstdint>

#include "platform/gfx/GfxTypes.h"
#include "render/pools/qwBufferCore.h"

namespace gfx {
class Device;
class VertexBuffer;
} // namespace gfx

class qwVertexBuffer : public qwBufferObject<gfx::VertexBuffer>
{
public:
    virtual ~qwVertexBuffer();
    virtual std::uint32_t GetStride() const;
    virtual void ForceDiscard();

    std::uint32_t GetCapacity() const { return core_.capacity; }
    std::uint32_t GetVertexFormat() const { return fvf_; }
    const gfx::VertexBufferDesc& GetDesc() const { return desc_; }
    // The byte offsets of the parts of a vertex; -1 for an absent part.
    std::int32_t GetNormalOffset() const { return layout_.normal; }
    std::int32_t GetDiffuseOffset() const { return layout_.diffuse; }
    std::int32_t GetSpecularOffset() const { return layout_.specular; }
    std::int32_t GetTexOffset() const { return layout_.tex; }

protected:
    // Creates the device buffer of capacity vertices; a failed creation leaves the object
    // without one (GetD3DBuffer null).
    qwVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity, gfx::Pool pool, std::uint32_t usage);

    std::uint32_t fvf_ = 0;
    gfx::VertexBufferDesc desc_;
};

// A pool's buffer: locked where it is positioned, with the caller's flags.
class qwPoolVertexBuffer final : public qwVertexBuffer
{
public:
    qwPoolVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity, gfx::Pool pool);
    std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) override;
};

// A streaming buffer: each lock appends, a full buffer restarts at the front with a discard, and
// the first lock after building or ForceDiscard always discards.
class qwDynamicVertexBuffer final : public qwVertexBuffer
{
public:
    qwDynamicVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity, gfx::Pool pool);
    std::uint8_t* Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags) override;
    void ForceDiscard() override { core_.discardNext = true; }
};

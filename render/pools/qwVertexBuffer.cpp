/*
 * Builds vertex buffer objects for one vertex format. The base constructor takes stride and
 * component offsets from the format's layout and fills the core and description. It creates the
 * device buffer only for a valid format whose byte size fits in 32 bits. Pool buffers lock through
 * LockPool with the caller's flags, and dynamic ones through LockDynamic, ignoring them.
 */
#include "render/pools/qwVertexBuffer.h"

#include "platform/gfx/Device.h"

qwVertexBuffer::qwVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity, gfx::Pool pool,
                               std::uint32_t usage)
    : fvf_(fvf)
{
    const gfx::FvfLayoutInfo info = gfx::FvfLayout(fvf);
    layout_.stride = info.stride;
    layout_.position = info.position;
    layout_.positionFloats = info.positionFloats;
    layout_.normal = info.normal;
    layout_.diffuse = info.diffuse;
    layout_.specular = info.specular;
    // Only the offset of the first texture coordinate set is kept, beside the count of sets.
    layout_.tex = info.tex[0];
    layout_.texCount = info.texCount;

    core_.capacity = capacity;
    core_.pool = pool;
    core_.elementSize = info.stride;

    // The product is taken in 64 bits so capacity times stride cannot wrap: 1,000 vertices of
    // stride 32 make 32,000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * info.stride;
    desc_.usage = usage;
    desc_.pool = pool;
    desc_.fvf = fvf;
    if (!device || !info.valid || bytes == 0 || bytes > 0xFFFFFFFFull)
        return;
    desc_.size = static_cast<std::uint32_t>(bytes);
    // A failed creation leaves the buffer null.
    if (gfx::Failed(device->CreateVertexBuffer(desc_.size, usage, fvf, pool, &core_.buffer)))
        core_.buffer = nullptr;
}

qwVertexBuffer::~qwVertexBuffer() = default;

std::uint32_t qwVertexBuffer::GetStride() const
{
    return layout_.stride;
}

void qwVertexBuffer::ForceDiscard() {}

qwPoolVertexBuffer::qwPoolVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity, gfx::Pool pool)
    : qwVertexBuffer(device, fvf, capacity, pool, gfx::usage::WriteOnly)
{
}

std::uint8_t* qwPoolVertexBuffer::Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags)
{
    return core_.LockPool(count, first, flags);
}

qwDynamicVertexBuffer::qwDynamicVertexBuffer(gfx::Device* device, std::uint32_t fvf, std::uint32_t capacity,
                                             gfx::Pool pool)
    : qwVertexBuffer(device, fvf, capacity, pool, gfx::usage::WriteOnly | gfx::usage::Dynamic)
{
    core_.discardNext = true;
}

std::uint8_t* qwDynamicVertexBuffer::Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t)
{
    return core_.LockDynamic(count, first);
}

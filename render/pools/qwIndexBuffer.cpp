/*
 * Builds 16-bit index buffer objects. The base constructor fills the layout, core and description,
 * then asks the device for a buffer only when there is a device and the byte size fits in 32 bits.
 * The pool kind locks through the core's LockPool with the caller's flags, and the dynamic kind
 * through LockDynamic, ignoring them.
 */
#include "render/pools/qwIndexBuffer.h"

#include "platform/gfx/Device.h"

qwIndexBuffer::qwIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool, std::uint32_t usage)
{
    layout_.stride = ElementSize;
    layout_.indices = true;
    core_.capacity = capacity;
    core_.pool = pool;
    core_.elementSize = ElementSize;

    // The product is taken in 64 bits so a huge capacity cannot wrap: 32,768 indices make 65,536
    // bytes, which passes the check below.
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity) * ElementSize;
    desc_.usage = usage;
    desc_.pool = pool;
    if (!device || bytes == 0 || bytes > 0xFFFFFFFFull)
        return;
    desc_.size = static_cast<std::uint32_t>(bytes);
    if (gfx::Failed(device->CreateIndexBuffer(desc_.size, usage, gfx::Format::Index16, pool, &core_.buffer)))
        core_.buffer = nullptr;
}

qwIndexBuffer::~qwIndexBuffer() = default;

qwPoolIndexBuffer::qwPoolIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool)
    : qwIndexBuffer(device, capacity, pool, gfx::usage::WriteOnly)
{
}

std::uint8_t* qwPoolIndexBuffer::Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t flags)
{
    return core_.LockPool(count, first, flags);
}

qwDynamicIndexBuffer::qwDynamicIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool)
    : qwIndexBuffer(device, capacity, pool, gfx::usage::WriteOnly | gfx::usage::Dynamic)
{
    core_.discardNext = true;
}

std::uint8_t* qwDynamicIndexBuffer::Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t)
{
    return core_.LockDynamic(count, first);
}

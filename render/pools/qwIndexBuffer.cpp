#include "render/pools/qwIndexBuffer.h"

#include "platform/gfx/Device.h"

qwIndexBuffer::qwIndexBuffer(gfx::Device* device, std::uint32_t capacity, gfx::Pool pool, std::uint32_t usage)
{
    layout_.stride = ElementSize;
    layout_.indices = true;
    core_.capacity = capacity;
    core_.pool = pool;
    core_.elementSize = ElementSize;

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

void qwIndexBuffer::Unlock()
{
    core_.Unlock();
}

void qwIndexBuffer::SetPosition(std::uint32_t element)
{
    core_.position = element;
}

std::uint8_t* qwIndexBuffer::BeginWriteAt(std::uint32_t element, std::uint32_t count)
{
    SetPosition(element);
    return BeginWrite(count);
}

void qwIndexBuffer::EndWrite()
{
    Unlock();
}

gfx::IndexBuffer* qwIndexBuffer::GetD3DBuffer() const
{
    return core_.buffer;
}

std::uint8_t* qwIndexBuffer::BeginWrite(std::uint32_t count)
{
    std::uint32_t first = 0;
    std::uint8_t* data = Lock(count, first, 0);
    StartWriter(data, count);
    return data;
}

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

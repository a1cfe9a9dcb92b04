/*
 * A write-only, dynamic vertex buffer in the default pool; each lock takes room through the core's
 * LockDynamic.
 */
#include "render/billboard/qwBillboardVertexBuffer.h"

qwBillboardVertexBuffer::qwBillboardVertexBuffer(gfx::Device* device, std::uint32_t capacity, std::uint32_t fvf)
    : qwVertexBuffer(device, fvf, capacity, gfx::Pool::Default, gfx::usage::WriteOnly | gfx::usage::Dynamic)
{
    // The first lock discards the buffer's earlier contents.
    core_.discardNext = true;
}

qwBillboardVertexBuffer::~qwBillboardVertexBuffer()
{
    // Any locks still open are undone before the base buffer goes.
    while (core_.lockCount > 0 && core_.buffer)
        core_.Unlock();
}

// The third argument is ignored.
std::uint8_t* qwBillboardVertexBuffer::Lock(std::uint32_t& count, std::uint32_t& first, std::uint32_t)
{
    return core_.LockDynamic(count, first);
}

// The graphics manager's buffer pool operations and its dynamic buffers: the handle operations
// hand over to the pool set with the current device.

#include "platform/gfx/Device.h"
#include "render/pools/qwBufferPools.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/frame/qwDrawBatch.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/pools/qwVertexBuffer.h"
#include "render/textures/qwTextureCache.h"

namespace {

// Memory pool numbers come from other code; anything outside the three pools is refused.
bool ToPool(std::uint32_t memoryPool, gfx::Pool& out)
{
    if (memoryPool >= gfx::PoolCount)
        return false;
    out = static_cast<gfx::Pool>(memoryPool);
    return true;
}

} // namespace

void qwGraphicsManager::CreateDynamicBuffers()
{
    if (device_ && !transparentIndices_)
        transparentIndices_ =
            std::make_unique<qwDynamicIndexBuffer>(device_, TransparentIndexCapacity, gfx::Pool::Default);
}

void qwGraphicsManager::ReleaseDynamicBuffers()
{
    transparentIndices_.reset();
}

// Default-pool buffers cannot outlive a reset; pools in the other memory pools keep their bytes.
void qwGraphicsManager::RemoveDefaultPools()
{
    pools_->RemoveDefaultPools();
}

std::uint32_t qwGraphicsManager::AllocVertices(std::uint32_t count, std::uint32_t fvf, std::uint32_t memoryPool)
{
    gfx::Pool pool{};
    return ToPool(memoryPool, pool) ? pools_->AllocVertices(device_, count, fvf, pool) : 0;
}

std::uint32_t qwGraphicsManager::AllocIndices(std::uint32_t count, std::uint32_t memoryPool)
{
    gfx::Pool pool{};
    return ToPool(memoryPool, pool) ? pools_->AllocIndices(device_, count, pool) : 0;
}

void qwGraphicsManager::RetainVertices(std::uint32_t handle)
{
    pools_->RetainVertices(handle);
}

void qwGraphicsManager::RetainIndices(std::uint32_t handle)
{
    pools_->RetainIndices(handle);
}

void qwGraphicsManager::FreeVertices(std::uint32_t handle)
{
    pools_->FreeVertices(handle);
}

void qwGraphicsManager::FreeIndices(std::uint32_t handle)
{
    pools_->FreeIndices(handle);
}

std::uint8_t* qwGraphicsManager::LockVertices(std::uint32_t handle)
{
    return pools_->LockVertices(handle);
}

std::uint8_t* qwGraphicsManager::LockIndices(std::uint32_t handle)
{
    return pools_->LockIndices(handle);
}

void qwGraphicsManager::UnlockVertices(std::uint32_t handle)
{
    pools_->UnlockVertices(handle);
}

void qwGraphicsManager::UnlockIndices(std::uint32_t handle)
{
    pools_->UnlockIndices(handle);
}

qwVertexBuffer* qwGraphicsManager::GetVertexWriter(std::uint32_t handle)
{
    return pools_->GetVertexWriter(handle);
}

qwIndexBuffer* qwGraphicsManager::GetIndexWriter(std::uint32_t handle)
{
    return pools_->GetIndexWriter(handle);
}

void qwGraphicsManager::EndVertexWriter(std::uint32_t handle)
{
    pools_->EndVertexWriter(handle);
}

void qwGraphicsManager::EndIndexWriter(std::uint32_t handle)
{
    pools_->EndIndexWriter(handle);
}

qwVertexBuffer* qwGraphicsManager::GetVertexBuffer(std::uint32_t handle)
{
    return pools_->GetVertexBuffer(handle);
}

qwIndexBuffer* qwGraphicsManager::GetIndexBuffer(std::uint32_t handle)
{
    return pools_->GetIndexBuffer(handle);
}

gfx::VertexBuffer* qwGraphicsManager::GetD3DVertexBuffer(std::uint32_t handle)
{
    return pools_->GetD3DVertexBuffer(handle);
}

gfx::IndexBuffer* qwGraphicsManager::GetD3DIndexBuffer(std::uint32_t handle)
{
    return pools_->GetD3DIndexBuffer(handle);
}

std::uint32_t qwGraphicsManager::GetVertexFormat(std::uint32_t handle)
{
    return pools_->GetVertexFormat(handle);
}

std::uint32_t qwGraphicsManager::GetStartVertex(std::uint32_t handle)
{
    return pools_->GetStartVertex(handle);
}

std::uint32_t qwGraphicsManager::GetStartIndex(std::uint32_t handle)
{
    return pools_->GetStartIndex(handle);
}

std::uint32_t qwGraphicsManager::GetVertexElementOffset(std::uint32_t handle, std::uint32_t component)
{
    return pools_->GetVertexElementOffset(handle, component);
}

void qwGraphicsManager::PreLoadResources(std::int32_t firstTexture)
{
    if (!device_ || deviceLost_)
        return;
    pools_->PreLoadAll();
    qwTextureCache::PreLoadSince(firstTexture);
    drawBatch_->ReserveRoom();
    // Not presented: the screen keeps what it shows, and the next frame clears what was drawn.
    // The frame is also waited for: the driver compiles each state's shaders and takes up each
    // texture at its first draw, and rasterises the frame after the calls return, which the first
    // frame played would otherwise wait for.
    UpdateScene(0.0f);
    DrawScene();
    device_->Finish();
}

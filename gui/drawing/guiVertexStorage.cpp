#include "gui/drawing/guiVertexStorage.h"

#include "platform/gfx/Device.h"
#include "render/manager/qwGraphicsManager.h"
#include "render/pools/qwBufferPools.h"
#include "render/pools/qwIndexBuffer.h"
#include "render/frame/qwMaterial.h"
#include "render/pools/qwVertexBuffer.h"

namespace {

// The pool kind for both allocations, converted once to the integer the manager's allocators take.
constexpr std::uint32_t kSystemMem = static_cast<std::uint32_t>(gfx::Pool::SystemMem);

// Shared by every storage: there is one observer for the whole program, not one per glyph.
guiVertexStorage::DrawObserver g_observer = nullptr;
void* g_observerContext = nullptr;

} // namespace

guiVertexStorage::~guiVertexStorage()
{
    Release();
}

bool guiVertexStorage::Allocate()
{
    // Releasing first makes Allocate a reallocation as well: calling it again frees the previous
    // pair before taking a new one.
    Release();
    qwGraphicsManager* manager = qwGraphicsManager::GetInstance();
    if (!manager || m_VertexCount == 0 || m_IndexCount == 0)
        return false;
    m_Vertices = manager->AllocVertices(m_VertexCount, m_Format, kSystemMem);
    m_Indices = manager->AllocIndices(m_IndexCount, kSystemMem);
    // If only one of the two came back, the other is freed too, so the storage holds either both
    // allocations or neither.
    if (!IsAllocated()) {
        Release();
        return false;
    }
    return true;
}

void guiVertexStorage::Release()
{
    qwGraphicsManager* manager = qwGraphicsManager::GetInstance();
    if (manager && m_Vertices)
        manager->FreeVertices(m_Vertices);
    if (manager && m_Indices)
        manager->FreeIndices(m_Indices);
    // The handles are zeroed even without a manager, so IsAllocated turns false either way.
    m_Vertices = 0;
    m_Indices = 0;
}

void guiVertexStorage::Resize(std::uint32_t vertices, std::uint32_t indices)
{
    m_VertexCount = vertices;
    m_IndexCount = indices;
    // Without allocations only the counts change, and the next Allocate uses them. With either
    // allocation held, both are replaced at the new size, and nothing here copies the old
    // contents.
    if (m_Vertices || m_Indices)
        Allocate();
}

qwVertexBuffer* guiVertexStorage::BeginVertices()
{
    qwGraphicsManager* manager = qwGraphicsManager::GetInstance();
    // Null when the manager or the allocation is missing, so callers must check before writing.
    return manager && m_Vertices ? manager->GetVertexWriter(m_Vertices) : nullptr;
}

qwIndexBuffer* guiVertexStorage::BeginIndices()
{
    qwGraphicsManager* manager = qwGraphicsManager::GetInstance();
    return manager && m_Indices ? manager->GetIndexWriter(m_Indices) : nullptr;
}

void guiVertexStorage::EndVertices()
{
    if (qwGraphicsManager* manager = qwGraphicsManager::GetInstance(); manager && m_Vertices)
        manager->EndVertexWriter(m_Vertices);
}

void guiVertexStorage::EndIndices()
{
    if (qwGraphicsManager* manager = qwGraphicsManager::GetInstance(); manager && m_Indices)
        manager->EndIndexWriter(m_Indices);
}

void guiVertexStorage::DrawIndexed(const qwMaterial& material, std::uint32_t vertices, std::uint32_t triangles,
                                   bool noLastPixel) const
{
    qwGraphicsManager* manager = qwGraphicsManager::GetInstance();
    gfx::Device* device = manager ? manager->GetDevice() : nullptr;
    // A missing device or allocation, or zero triangles, skips both the draw and the observer.
    if (!device || !IsAllocated() || triangles == 0)
        return;
    qwBufferPools& pools = manager->GetBufferPools();
    std::uint32_t firstVertex = 0, firstIndex = 0;
    // The handles are ranges in shared pooled buffers: the pools answer the buffer, and where this
    // range's first vertex and first index sit inside it.
    qwVertexBuffer* vb = pools.FindVertexRange(m_Vertices, firstVertex);
    qwIndexBuffer* ib = pools.FindIndexRange(m_Indices, firstIndex);
    if (!vb || !ib)
        return;
    // Batched draws pending in the manager are flushed before the material and stream state change
    // for this draw.
    manager->FlushDrawBatch();
    material.Apply(*manager);
    if (noLastPixel)
        manager->SetRenderState(gfx::rs::LastPixel, 0);
    manager->SetVertexShader(m_Format);
    device->SetStreamSource(0, vb->GetD3DBuffer(), vb->GetStride());
    // firstVertex goes in as the base vertex, so quad indices written from 0 address this
    // allocation's vertices, while firstIndex offsets into the shared index buffer.
    device->SetIndices(ib->GetD3DBuffer(), firstVertex);
    device->DrawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, vertices, firstIndex, triangles);
    // The observer runs only after a draw was actually issued.
    if (g_observer)
        g_observer(g_observerContext, *this, material, vertices, triangles, noLastPixel);
}

void guiVertexStorage::SetDrawObserver(DrawObserver observer, void* context)
{
    g_observer = observer;
    // Clearing the observer also clears its context.
    g_observerContext = observer ? context : nullptr;
}

namespace gui {

void WriteQuad(qwVertexBuffer& vertices, qwIndexBuffer& indices, std::uint32_t quadIndex, const QuadVertex (&v)[4],
               std::uint32_t argb)
{
    // All four corners get the same colour.
    for (const QuadVertex& corner : v) {
        vertices.SetColor(argb);
        vertices.AddTexCoord(corner.u, corner.v);
        vertices.AddVertex(corner.x, corner.y, 1.0f, 1.0f);
    }
    // Indices are 16-bit, so quadIndex*4+3 must stay within 65535: quad 16383 starts at vertex
    // 65532, the last quad that fits.
    const auto first = static_cast<std::uint16_t>(quadIndex * 4);
    // With corners TL, BR, BL, TR numbered 0 to 3, the triangles are TL-BR-BL and TL-TR-BR; quad 2
    // writes 8, 9, 10, 8, 11, 9.
    for (const std::uint16_t n : {0, 1, 2, 0, 3, 1})
        indices.AddIndex(static_cast<std::uint16_t>(first + n));
}

} // namespace gui

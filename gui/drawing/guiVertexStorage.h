#pragma once
// A small owned block of the renderer's pooled storage for one GUI glyph: a vertex allocation of
// one format and a 16-bit index allocation, both in system memory (pool kind 2), so a device reset
// does not lose them. Images and texts keep quads of screen positions, colour and one texture set;
// lines keep quads of screen positions and colour. The draw helper below is the one road by which
// every GUI glyph draws its indexed triangles.

#include "platform/gfx/GfxTypes.h"

#include <cstdint>

class qwMaterial;
class qwVertexBuffer;
class qwIndexBuffer;

class guiVertexStorage
{
public:
    // Screen position and colour: lines.
    static constexpr std::uint32_t kLinesFormat = gfx::fvf::XyzRhw | gfx::fvf::Diffuse;
    // Screen position, colour and one texture set: images and texts.
    static constexpr std::uint32_t kQuadFormat = gfx::fvf::XyzRhw | gfx::fvf::Diffuse | gfx::fvf::Tex1;

    explicit guiVertexStorage(std::uint32_t format = kLinesFormat) : m_Format(format) {}
    guiVertexStorage(const guiVertexStorage&) = delete;
    guiVertexStorage& operator=(const guiVertexStorage&) = delete;
    virtual ~guiVertexStorage();

    // Allocates the stored counts (nothing for a count of 0); false when the renderer gave none.
    bool Allocate();
    // Frees whichever allocation is held.
    void Release();
    // Stores the counts and, when anything is allocated, allocates again.
    void Resize(std::uint32_t vertices, std::uint32_t indices);

    bool IsAllocated() const { return m_Vertices != 0 && m_Indices != 0; }
    std::uint32_t GetVertexHandle() const { return m_Vertices; }
    std::uint32_t GetIndexHandle() const { return m_Indices; }
    std::uint32_t GetVertexCount() const { return m_VertexCount; }
    std::uint32_t GetIndexCount() const { return m_IndexCount; }
    std::uint32_t GetFormat() const { return m_Format; }

    // Writers positioned at the allocations' starts (null without them); End* unlocks.
    qwVertexBuffer* BeginVertices();
    qwIndexBuffer* BeginIndices();
    void EndVertices();
    void EndIndices();

    // Applies the material, binds the allocations and draws triangles from vertices as one
    // indexed triangle list; nothing without allocations or triangles.
    void DrawIndexed(const qwMaterial& material, std::uint32_t vertices, std::uint32_t triangles,
                     bool noLastPixel = false) const;

    // Told of every draw DrawIndexed makes while it is set (none by default): the benchmarks copy
    // what a GUI frame drew, whatever glyphs drew it, to draw it again without the GUI.
    using DrawObserver = void (*)(void* context, const guiVertexStorage& storage, const qwMaterial& material,
                                  std::uint32_t vertices, std::uint32_t triangles, bool noLastPixel);
    static void SetDrawObserver(DrawObserver observer, void* context);

protected:
    std::uint32_t m_Vertices = 0; // pool handle, 0 for none
    std::uint32_t m_Indices = 0;
    std::uint32_t m_VertexCount = 0;
    std::uint32_t m_IndexCount = 0;
    std::uint32_t m_Format;
};

namespace gui {

// Writes quads of {TL, BR, BL, TR} screen-space vertices (z 1, rhw 1) and their six indices.
struct QuadVertex
{
    float x, y;
    float u, v;
};

// One quad's four corners in the order TL, BR, BL, TR and indices 0, 1, 2, 0, 3, 1 after the
// quad's first vertex.
void WriteQuad(qwVertexBuffer& vertices, qwIndexBuffer& indices, std::uint32_t quadIndex, const QuadVertex (&v)[4],
               std::uint32_t argb);

} // namespace gui

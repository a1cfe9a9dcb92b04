#pragma once
// The writer view of a locked buffer object: the GUI renderer, billboards and effects append
// vertices (attributes first, position last, because the position completes a vertex) or 16-bit
// indices through it. Vertex and index buffer objects are writers; BeginWrite/BeginWriteAt point
// the writer at the locked range, and nothing is ever written past that range.

#include <cstdint>

class qwVertexWriter
{
public:
    // Texture set k of the current vertex, k counting the calls since the last position.
    void AddTexCoord(float u, float v);
    // The packed 0xAARRGGBB diffuse colour of the current vertex.
    void SetColor(std::uint32_t argb);
    // Writes the position, completes the vertex and returns the number of vertices written.
    std::uint32_t AddVertex(float x, float y, float z);
    std::uint32_t AddVertex(float x, float y, float z, float w);
    // Writes one index and returns the number of indices written.
    std::uint32_t AddIndex(std::uint16_t index);

    std::uint32_t GetWrittenCount() const { return written_; }
    std::uint32_t GetTexSetCounter() const { return texSet_; }

protected:
    // The element layout the writer fills: a vertex layout, or 2-byte indices.
    struct Layout
    {
        std::uint32_t stride = 0;
        std::int32_t position = -1;
        std::uint32_t positionFloats = 0;
        std::int32_t normal = -1;
        std::int32_t diffuse = -1;
        std::int32_t specular = -1;
        std::int32_t tex = -1; // the first texture set; the others follow 8 bytes apart
        std::uint32_t texCount = 0;
        bool indices = false;
    };

    qwVertexWriter() = default;
    ~qwVertexWriter() = default;

    // Points the writer at limit elements from at (null writes nothing) with both counters at 0.
    void StartWriter(std::uint8_t* at, std::uint32_t limit);
    std::uint32_t WritePosition(const float* xyzw, std::uint32_t floats);
    // The current element while there is room for it, else null.
    std::uint8_t* Current() const { return written_ < limit_ ? current_ : nullptr; }

    Layout layout_;

private:
    std::uint32_t texSet_ = 0;
    std::uint32_t written_ = 0;
    std::uint32_t limit_ = 0;
    std::uint8_t* current_ = nullptr;
};

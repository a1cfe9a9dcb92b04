/*
 * Fills a locked range one element at a time. StartWriter sets the start and the room. Attribute
 * calls write into the current element at the layout offsets. A position or an index moves the
 * cursor on and raises the count. Once the count reaches the limit, Current returns null and every
 * later call writes nothing.
 */
#include "render/pools/qwVertexWriter.h"

#include <cstring>

void qwVertexWriter::StartWriter(std::uint8_t* at, std::uint32_t limit)
{
    current_ = at;
    limit_ = at ? limit : 0;
    written_ = 0;
    texSet_ = 0;
}

void qwVertexWriter::AddTexCoord(float u, float v)
{
    std::uint8_t* at = Current();
    // Texture sets beyond texCount are dropped, so they never run into the next attribute.
    if (!at || layout_.tex < 0 || texSet_ >= layout_.texCount)
        return;
    const float uv[2] = {u, v};
    // Set k lies 8 bytes (two floats) after set k-1: with tex at 24, the third call after a
    // position writes at 40.
    std::memcpy(at + layout_.tex + 8 * texSet_, uv, sizeof uv);
    ++texSet_;
}

void qwVertexWriter::SetColor(std::uint32_t argb)
{
    std::uint8_t* at = Current();
    if (at && layout_.diffuse >= 0)
        std::memcpy(at + layout_.diffuse, &argb, sizeof argb);
}

std::uint32_t qwVertexWriter::WritePosition(const float* xyzw, std::uint32_t floats)
{
    std::uint8_t* at = Current();
    if (!at || layout_.position < 0)
        return written_;
    // A four-float position into a three-float format would spill into the next component.
    const std::uint32_t n = floats < layout_.positionFloats ? floats : layout_.positionFloats;
    std::memcpy(at + layout_.position, xyzw, n * sizeof(float));
    // Resetting here makes the first AddTexCoord of the next vertex land in set 0 again.
    texSet_ = 0;
    current_ += layout_.stride;
    return ++written_;
}

std::uint32_t qwVertexWriter::AddVertex(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    return WritePosition(p, 3);
}

std::uint32_t qwVertexWriter::AddVertex(float x, float y, float z, float w)
{
    const float p[4] = {x, y, z, w};
    return WritePosition(p, 4);
}

std::uint32_t qwVertexWriter::AddIndex(std::uint16_t index)
{
    std::uint8_t* at = Current();
    if (!at || !layout_.indices)
        return written_;
    std::memcpy(at, &index, sizeof index);
    // Indices are packed 2 bytes apart and take no account of the stride.
    current_ += 2;
    return ++written_;
}

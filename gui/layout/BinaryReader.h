#pragma once
// Reads the binary form of a layout file from the file's bytes through the program's archive:
// ints and floats as 4 bytes little-endian, bools as one byte (1 is true, any other value false),
// strings as a u32 length and that many bytes. Lengths and counts are checked against the bytes
// actually left before anything is read; a short read fails the read (in the context), and every
// later read does nothing, so records keep their defaults from there on.

#include "gui/core/guiCoord.h"
#include "gui/layout/LayoutContext.h"
#include "render/math/qwColor.h"
#include "services/base/qwArchive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <streambuf>
#include <string>

namespace gui {

class BinaryReader
{
public:
    // Reads from start onward; positions in diagnostics count from the start of bytes.
    BinaryReader(std::span<const std::uint8_t> bytes, std::size_t start, LayoutContext& context);
    ~BinaryReader();
    BinaryReader(const BinaryReader&) = delete;
    BinaryReader& operator=(const BinaryReader&) = delete;

    LayoutContext& Context() { return m_Context; }
    float Version() const { return m_Context.Version(); }
    bool Failed() const { return m_Context.Failed(); }
    // Fails the read at the current byte.
    void Fail(std::string reason);

    // The target changes only when the value was read.
    bool Int(std::int32_t& value);
    bool UInt(std::uint32_t& value);
    bool Float(float& value);
    bool Bool(bool& value);
    // Ends at the first NUL among the bytes, as the archive does.
    bool String(std::string& value);
    bool Coord(guiCoord& value);
    bool PointField(Point& value);
    // Four floats r g b a.
    bool Color(qwColor& value);
    // A bool byte; when set, the int32 index of the child.
    bool ChildRef(bool& set, std::int32_t& index);
    // A count of records or entries that follow, each taking at least bytesEach bytes: never
    // negative and never more than the bytes left can hold.
    bool Count(std::int32_t& value, std::size_t bytesEach);

    std::size_t Tell();
    std::size_t BytesLeft();

private:
    bool Check();

    class MemoryBuf;
    std::unique_ptr<MemoryBuf> m_Buffer;
    qwInArchive m_Archive;
    std::size_t m_Size;
    LayoutContext& m_Context;
};

} // namespace gui

/*
 * Reads the layout's binary fields through an archive over an in-memory stream buffer, and routes
 * every failure into the shared LayoutContext. Each typed read returns false once the context has
 * failed. It reads into a local and checks the archive before touching the caller's value, so a
 * failed field leaves its target as it was. String and Count check their sizes against BytesLeft
 * before reading, and the buffer's seek overrides let the reader tell and rewind its position.
 */
#include "gui/layout/BinaryReader.h"

namespace gui {

// A read-only stream buffer over the file's bytes that can tell and set its position.
class BinaryReader::MemoryBuf : public std::streambuf
{
public:
    MemoryBuf(std::span<const std::uint8_t> bytes)
    {
        // The get area is never written through.
        char* begin = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
        setg(begin, begin, begin + bytes.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        // Only a get area exists, so a request without the input side reports failure as -1.
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        // With 10 bytes, end resolves to 10, so seekoff(-4, end) lands at 6.
        off_type base = dir == std::ios_base::beg   ? 0
                        : dir == std::ios_base::cur ? gptr() - eback()
                                                    : egptr() - eback();
        const off_type target = base + off;
        // Targets before the start or past the end fail and leave the position as it was; the end
        // itself is allowed.
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

BinaryReader::BinaryReader(std::span<const std::uint8_t> bytes, std::size_t start, LayoutContext& context)
    : m_Buffer(std::make_unique<MemoryBuf>(bytes)), m_Archive(m_Buffer.get()), m_Size(bytes.size()), m_Context(context)
{
    // A start past the data's end fails the read at once, so every later read returns false.
    if (!m_Archive.Seek(static_cast<std::int64_t>(start)))
        Fail("data ends before the first record");
}

BinaryReader::~BinaryReader() = default;

std::size_t BinaryReader::Tell()
{
    const std::int64_t at = m_Archive.Tell();
    // A negative tell from a failed stream counts as the end, so BytesLeft then answers 0.
    return at < 0 ? m_Size : static_cast<std::size_t>(at);
}

std::size_t BinaryReader::BytesLeft()
{
    const std::size_t at = Tell();
    return at < m_Size ? m_Size - at : 0;
}

void BinaryReader::Fail(std::string reason)
{
    // The position is taken when the failure happens, so the diagnostic points at where reading
    // stopped.
    m_Context.Fail(std::move(reason), "byte " + std::to_string(Tell()));
}

bool BinaryReader::Check()
{
    // The archive's own failure flag, set by a short read, becomes the context's failure.
    if (m_Archive.Failed()) {
        Fail("data ends inside a record");
        return false;
    }
    return true;
}

bool BinaryReader::Int(std::int32_t& value)
{
    if (Failed())
        return false;
    std::int32_t v = 0;
    m_Archive.ReadInt(v);
    if (!Check())
        return false;
    value = v;
    return true;
}

bool BinaryReader::UInt(std::uint32_t& value)
{
    std::int32_t v = 0;
    if (!Int(v))
        return false;
    // The bits are reinterpreted, so a written -1 reads back as 4294967295.
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool BinaryReader::Float(float& value)
{
    if (Failed())
        return false;
    float v = 0.0f;
    m_Archive.ReadFloat(v);
    if (!Check())
        return false;
    value = v;
    return true;
}

bool BinaryReader::Bool(bool& value)
{
    if (Failed())
        return false;
    bool v = false;
    m_Archive.ReadBool(v);
    if (!Check())
        return false;
    value = v;
    return true;
}

bool BinaryReader::String(std::string& value)
{
    if (Failed())
        return false;
    // The length is read here only to check it. The stream then rewinds to at, so the archive's
    // ReadString reads the length and the bytes itself.
    const std::size_t at = Tell();
    std::uint32_t length = 0;
    if (!UInt(length))
        return false;
    // The length is compared with the bytes left after the prefix: a length of 10 with 6 bytes
    // left fails before any string byte is read.
    if (length > BytesLeft()) {
        // The context is called directly so that the diagnostic names the string's first byte, not
        // the byte after its length.
        m_Context.Fail("string length " + std::to_string(length) + " larger than the " + std::to_string(BytesLeft()) +
                           " bytes left",
                       "byte " + std::to_string(at));
        return false;
    }
    m_Archive.Seek(static_cast<std::int64_t>(at));
    std::string v;
    m_Archive.ReadString(v);
    if (!Check())
        return false;
    value = std::move(v);
    return true;
}

bool BinaryReader::Coord(guiCoord& value)
{
    guiCoord c;
    // The field order x, xRelative, y, yRelative matches BinaryWriter::Coord; a short read in any
    // of them leaves value untouched.
    if (!Float(c.x) || !Int(c.xRelative) || !Float(c.y) || !Int(c.yRelative))
        return false;
    value = c;
    return true;
}

bool BinaryReader::PointField(Point& value)
{
    Point p;
    if (!Int(p.x) || !Int(p.y))
        return false;
    value = p;
    return true;
}

bool BinaryReader::ChildRef(bool& set, std::int32_t& index)
{
    bool s = false;
    // Starting from the current index keeps it when the flag is false and no index follows.
    std::int32_t i = index;
    if (!Bool(s) || (s && !Int(i)))
        return false;
    set = s;
    index = i;
    return true;
}

bool BinaryReader::Count(std::int32_t& value, std::size_t bytesEach)
{
    std::int32_t n = 0;
    if (!Int(n))
        return false;
    if (n < 0) {
        Fail("negative count " + std::to_string(n));
        return false;
    }
    // Dividing instead of multiplying cannot overflow: with 20 bytes left and 8 bytes each, a
    // count of 2 passes and 3 fails. A bytesEach of 0 skips this check.
    if (bytesEach != 0 && static_cast<std::size_t>(n) > BytesLeft() / bytesEach) {
        Fail("count " + std::to_string(n) + " larger than the data left can hold");
        return false;
    }
    value = n;
    return true;
}

} // namespace gui

namespace gui {

bool BinaryReader::Color(qwColor& value)
{
    float c[4] = {};
    // All four floats are read before any channel is set, so a failure leaves the colour whole.
    if (!Float(c[0]) || !Float(c[1]) || !Float(c[2]) || !Float(c[3]))
        return false;
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
    return true;
}

} // namespace gui

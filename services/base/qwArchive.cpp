/*
 * Encodes and decodes fields over a caller's stream buffer. Every read goes through Take and every
 * write through WriteBytes. Each keeps a failed_ flag: once set, later writes do nothing and later
 * reads return false without touching their targets. Reads land in locals first, so a failed read
 * leaves the caller's value as it was. Read exceptions thrown by the buffer are caught in GetBytes
 * and turned into ordinary short reads.
 */
#include "services/base/qwArchive.h"

#include "services/base/qwDiagnostics.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <streambuf>

namespace {

// A file buffer throws on a read error (a folder opened as a file, a failing disk); to a reader
// that is a failed read like a short one, said once, never a reason to end the program.
std::streamsize GetBytes(std::streambuf* buffer, char* data, std::streamsize count)
{
    try {
        // A thrown read error becomes -1, which never equals a positive request, so Take marks the
        // archive failed.
        return buffer->sgetn(data, count);
    } catch (const std::exception& e) {
        qw::DebugPrintf("Read error: %s\n", e.what());
        return -1;
    }
}

} // namespace

qwOutArchive& qwOutArchive::WriteBool(bool value)
{
    std::uint8_t b = value ? 1 : 0;
    return WriteBytes(&b, 1);
}

qwOutArchive& qwOutArchive::WriteInt(std::int32_t value)
{
    return WriteBytes(&value, sizeof value);
}

qwOutArchive& qwOutArchive::WriteFloat(float value)
{
    return WriteBytes(&value, sizeof value);
}

qwOutArchive& qwOutArchive::WriteString(std::string_view value)
{
    std::uint32_t count = static_cast<std::uint32_t>(value.size());
    WriteBytes(&count, sizeof count);
    return WriteBytes(value.data(), value.size());
}

qwOutArchive& qwOutArchive::WriteBytes(const void* data, std::size_t count)
{
    // A count of 0 writes nothing, so an empty string leaves only its count in the stream.
    if (count == 0 || failed_)
        return *this;
    if (!buffer_) {
        failed_ = true;
        return *this;
    }
    std::streamsize n = static_cast<std::streamsize>(count);
    if (buffer_->sputn(static_cast<const char*>(data), n) != n)
        failed_ = true;
    return *this;
}

bool qwInArchive::Take(void* data, std::size_t count)
{
    // Failure is sticky and checked first; a zero-byte request then succeeds without touching the
    // buffer.
    if (failed_)
        return false;
    if (count == 0)
        return true;
    if (!buffer_) {
        failed_ = true;
        return false;
    }
    std::streamsize n = static_cast<std::streamsize>(count);
    if (GetBytes(buffer_, static_cast<char*>(data), n) != n) {
        failed_ = true;
        return false;
    }
    return true;
}

qwInArchive& qwInArchive::ReadBool(bool& value)
{
    std::uint8_t b = 0;
    // Any byte other than 1, e.g. 2, reads as false.
    if (Take(&b, 1))
        value = (b == 1);
    return *this;
}

qwInArchive& qwInArchive::ReadInt(std::int32_t& value)
{
    std::int32_t v = 0;
    if (Take(&v, sizeof v))
        value = v;
    return *this;
}

qwInArchive& qwInArchive::ReadFloat(float& value)
{
    float v = 0;
    if (Take(&v, sizeof v))
        value = v;
    return *this;
}

qwInArchive& qwInArchive::ReadString(std::string& value)
{
    std::uint32_t count = 0;
    // A stored count of 0 returns without assigning, so the target keeps its old text rather than
    // becoming empty.
    if (!Take(&count, sizeof count) || count == 0)
        return *this;
    // Taken in pieces, so the memory used follows the bytes that really arrive.
    constexpr std::size_t kPiece = 64 * 1024;
    std::string bytes;
    std::size_t left = count;
    // For example, a count of 150000 is taken as 65536, 65536 and 18928 bytes.
    while (left > 0) {
        std::size_t piece = std::min(left, kPiece);
        std::size_t at = bytes.size();
        bytes.resize(at + piece);
        // A short piece returns before assigning, so the target keeps its old text.
        if (!Take(bytes.data() + at, piece))
            return *this;
        left -= piece;
    }
    // The bytes "ab\0cd" become "ab".
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    value = std::move(bytes);
    return *this;
}

qwInArchive& qwInArchive::ReadBytes(void* data, std::size_t count)
{
    Take(data, count);
    return *this;
}

std::int64_t qwInArchive::Tell()
{
    if (!buffer_)
        return -1;
    try {
        // Seeking by 0 from the current position reports it without moving; the buffer's -1 passes
        // through unchanged.
        return static_cast<std::int64_t>(buffer_->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    } catch (const std::exception&) {
        return -1;
    }
}

bool qwInArchive::Seek(std::int64_t position)
{
    bool ok = buffer_ && position >= 0;
    if (ok) {
        try {
            ok = buffer_->pubseekpos(static_cast<std::streampos>(position), std::ios_base::in) != std::streampos(-1);
        } catch (const std::exception&) {
            ok = false;
        }
    }
    // A failed seek marks the archive failed, so every later read fails too.
    if (!ok)
        failed_ = true;
    return ok;
}

#pragma once
// Binary field encodings over a stream buffer (not owned): the GUI's binary layouts, colours and
// compressed images. bool = one byte (1 true, 0 false); int = four bytes little-endian (also the
// bits of a float); string = u32 byte count, then the bytes, no terminator. Every call returns the
// archive so fields chain.
//
// A short read or write sets the archive's failure flag and makes every later read fail too; the
// target of a failed read keeps its value, so callers that initialise their targets keep their
// defaults.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class qwOutArchive
{
public:
    explicit qwOutArchive(std::streambuf* buffer) : buffer_(buffer) {}

    qwOutArchive& WriteBool(bool value);
    qwOutArchive& WriteInt(std::int32_t value);
    qwOutArchive& WriteFloat(float value);
    // The count, then the bytes; an empty string is the count 0 alone.
    qwOutArchive& WriteString(std::string_view value);
    qwOutArchive& WriteBytes(const void* data, std::size_t count);

    bool Failed() const { return failed_; }

private:
    std::streambuf* buffer_;
    bool failed_ = false;
};

class qwInArchive
{
public:
    explicit qwInArchive(std::streambuf* buffer) : buffer_(buffer) {}

    // True only when the byte is 1.
    qwInArchive& ReadBool(bool& value);
    qwInArchive& ReadInt(std::int32_t& value);
    qwInArchive& ReadFloat(float& value);
    // A stored count of 0 leaves the target unchanged; otherwise the target becomes the bytes up to
    // the first NUL among them. The count is never trusted for allocation: bytes are taken as they
    // arrive, so a forged count costs no more memory than the stream holds.
    qwInArchive& ReadString(std::string& value);
    // A short read fills what arrived and fails.
    qwInArchive& ReadBytes(void* data, std::size_t count);

    // The read position of the buffer (-1 when it cannot tell).
    std::int64_t Tell();
    // Sets the read position from the start of the buffer; false (and failure) when it cannot.
    bool Seek(std::int64_t position);

    bool Failed() const { return failed_; }
    void ClearFailure() { failed_ = false; }

private:
    bool Take(void* data, std::size_t count);

    std::streambuf* buffer_;
    bool failed_ = false;
};

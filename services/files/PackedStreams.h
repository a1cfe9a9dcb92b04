#pragma once
// Stream buffers behind qwManagedStream: a seekable view of a packed member's bytes, and the text
// filter that reads CR LF as LF (packed members and disk files in text mode alike, so a layout
// reads the same from either).

#include "services/files/CFLResourceFilter.h"

#include <istream>
#include <memory>
#include <streambuf>

// Owns a decoded member and reads it in place.
class PackedBinaryBuf : public std::streambuf
{
public:
    explicit PackedBinaryBuf(CFLBuffer data);

protected:
    std::streamsize xsgetn(char* dst, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    CFLBuffer data_;
};

// Turns every CR LF of the source into LF; a CR followed by anything else, or at the very end,
// stays. It cannot seek.
class CrLfFilterBuf : public std::streambuf
{
public:
    explicit CrLfFilterBuf(std::unique_ptr<std::streambuf> source);

protected:
    int_type underflow() override;

private:
    std::unique_ptr<std::streambuf> source_;
    char buffer_[8192];
};

// An input stream that owns its buffer.
class OwningIStream : public std::istream
{
public:
    explicit OwningIStream(std::unique_ptr<std::streambuf> buf) : std::istream(nullptr), buf_(std::move(buf))
    {
        rdbuf(buf_.get());
    }

private:
    std::unique_ptr<std::streambuf> buf_;
};

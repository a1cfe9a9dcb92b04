/*
 * Stream buffers over a decoded member held in memory and over another stream buffer.
 * PackedBinaryBuf points its get area straight at the member it owns, so reads copy out of it and
 * seeks only move the read pointer within 0 to the size. CrLfFilterBuf pulls up to 8 KiB at a time
 * from its source and compacts the chunk in place, writing LF for each CR LF; a CR at the end of a
 * chunk looks at the source's next byte and takes it when it is LF.
 */
#include "services/files/PackedStreams.h"

#include <algorithm>
#include <cstring>

PackedBinaryBuf::PackedBinaryBuf(CFLBuffer data) : data_(std::move(data))
{
    char* begin = reinterpret_cast<char*>(data_.data.get());
    // The whole member is the get area, so once it runs out the default underflow reports the end.
    setg(begin, begin, begin + data_.size);
}

std::streamsize PackedBinaryBuf::xsgetn(char* dst, std::streamsize n)
{
    // Only what is left is copied: asking for 100 bytes with 30 left gives 30.
    const std::streamsize count = std::min<std::streamsize>(n, egptr() - gptr());
    if (count > 0) {
        std::memcpy(dst, gptr(), static_cast<std::size_t>(count));
        setg(eback(), gptr() + count, egptr());
    }
    return count;
}

PackedBinaryBuf::pos_type PackedBinaryBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode which)
{
    // A request that names the output side fails, as the buffer has none.
    if (!(which & std::ios_base::in) || (which & std::ios_base::out))
        return pos_type(off_type(-1));
    off_type from = 0;
    if (dir == std::ios_base::cur)
        from = gptr() - eback();
    else if (dir == std::ios_base::end)
        from = egptr() - eback();
    // Example: from cur with 10 bytes read and off -4 the target is 6; the range check is left to
    // seekpos.
    return seekpos(pos_type(from + off), which);
}

PackedBinaryBuf::pos_type PackedBinaryBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    const off_type at = off_type(pos);
    if (!(which & std::ios_base::in) || (which & std::ios_base::out) || at < 0 || at > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + at, egptr());
    return pos;
}

CrLfFilterBuf::CrLfFilterBuf(std::unique_ptr<std::streambuf> source) : source_(std::move(source))
{
    setg(buffer_, buffer_, buffer_);
}

CrLfFilterBuf::int_type CrLfFilterBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::streamsize got = source_->sgetn(buffer_, sizeof buffer_);
    if (got <= 0)
        return traits_type::eof();
    // Writing back into the same buffer works because out never passes i.
    std::streamsize out = 0;
    for (std::streamsize i = 0; i < got; ++i) {
        if (buffer_[i] == '\r') {
            const bool lfNext =
                i + 1 < got ? buffer_[i + 1] == '\n' : source_->sgetc() == traits_type::to_int_type('\n');
            if (lfNext) {
                if (i + 1 < got)
                    ++i;
                else
                    source_->sbumpc();
                buffer_[out++] = '\n';
                continue;
            }
        }
        buffer_[out++] = buffer_[i];
    }
    setg(buffer_, buffer_, buffer_ + out);
    return traits_type::to_int_type(*gptr());
}

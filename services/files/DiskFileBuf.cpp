/*
 * Reads a regular disk file through a 64 KiB buffer for the standard stream classes. Open checks
 * the name, opens without blocking and checks the opened descriptor again. underflow refills the
 * buffer on demand, retries interrupted reads and sets failed_ on an error, after which every
 * refill and seek reports end or failure. seekoff works out the logical position as the
 * descriptor's position less the unread bytes, moves the descriptor and empties the buffer, so the
 * next read refills from the new place.
 */
#include "services/files/DiskFileBuf.h"

#include "services/base/qwDiagnostics.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<DiskFileBuf> DiskFileBuf::Open(const std::string& path)
{
    // Looked at before opening: opening a FIFO waits for a writer that never comes.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    // O_NONBLOCK keeps the open itself from waiting should a FIFO have taken the name after the
    // look; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // The name may have changed between the look and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DiskFileBuf>(new DiskFileBuf(fd, path));
}

DiskFileBuf::DiskFileBuf(int fd, std::string path) : fd_(fd), path_(std::move(path))
{
    // An empty get area makes the first read call underflow.
    setg(buffer_, buffer_, buffer_);
}

DiskFileBuf::~DiskFileBuf()
{
    ::close(fd_);
}

DiskFileBuf::int_type DiskFileBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (failed_)
        return traits_type::eof();
    ssize_t got;
    // A read cut short by a signal is tried again; any other error ends the stream.
    do
        got = ::read(fd_, buffer_, sizeof buffer_);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        failed_ = true;
        qw::DebugPrintf("File %s: read error: %s\n", path_.c_str(), std::strerror(errno));
    }
    // Zero bytes is the file's end; the get area is left empty so that a later call comes back
    // here and reads again.
    if (got <= 0) {
        setg(buffer_, buffer_, buffer_);
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

DiskFileBuf::pos_type DiskFileBuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in) || failed_)
        return pos_type(off_type(-1));
    // The file's position is past what the buffer still holds.
    const off_type filePos = ::lseek(fd_, 0, SEEK_CUR);
    if (filePos < 0)
        return pos_type(off_type(-1));
    // Example: the descriptor at 65536 after one full refill, with 1000 bytes still unread, gives
    // a current position of 64536.
    const off_type current = filePos - static_cast<off_type>(egptr() - gptr());
    off_type target;
    if (dir == std::ios_base::beg) {
        target = off;
    } else if (dir == std::ios_base::cur) {
        // A plain tell answers without moving, so the buffered bytes are kept.
        if (off == 0)
            return pos_type(current);
        target = current + off;
    } else {
        struct stat st;
        if (::fstat(fd_, &st) != 0)
            return pos_type(off_type(-1));
        target = static_cast<off_type>(st.st_size) + off;
    }
    if (target < 0 || ::lseek(fd_, target, SEEK_SET) < 0)
        return pos_type(off_type(-1));
    // The buffered bytes belong to the old place; emptying them makes the next read start at
    // target.
    setg(buffer_, buffer_, buffer_);
    return pos_type(target);
}

DiskFileBuf::pos_type DiskFileBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

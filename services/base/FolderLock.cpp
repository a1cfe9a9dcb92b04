#include "services/base/FolderLock.h"

#include "services/base/qwPath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

// The lock file opened without following a link and without blocking on what is not a regular
// file; -1 when it cannot be made or is not a regular file.
int OpenLockFile()
{
    const std::string path = ResolvePath(FolderLock::kLockFile);
    // Read-only is enough for the lock: a player who may not write the file still shares it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FolderLock::~FolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FolderLock::Result FolderLock::Take(std::string& reason)
{
    reason.clear();
    if (fd_ >= 0)
        return Result::Taken;
    int fd = OpenLockFile();
    if (fd < 0)
        fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::HeldElsewhere;
        reason = std::strerror(error);
        return Result::Unavailable;
    }
    fd_ = fd;
    return Result::Taken;
}

} // namespace qw

#include "services/base/SafeFile.h"

#include "services/base/qwPath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

int g_failWriteIn = 0;

// The test hook: counts writes down to the one that must fail.
bool InjectedWriteFailure()
{
    if (g_failWriteIn <= 0)
        return false;
    return --g_failWriteIn == 0;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Moves from to to only when to does not exist, atomically. Falls back to link() where the file
// system cannot rename that way; link() fails on an existing name too.
// moved tells whether from is gone (renamed) or still there (linked).
bool RenameNoReplace(const std::string& from, const std::string& to, bool& moved)
{
    moved = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    if (moved)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    return ::link(from.c_str(), to.c_str()) == 0;
}

class WriteBuf : public std::streambuf
{
public:
    explicit WriteBuf(SafeFile& file) : file_(file) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return file_.Write(&ch, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        return file_.Write(s, static_cast<std::size_t>(n)) ? n : 0;
    }

private:
    SafeFile& file_;
};

} // namespace

struct SafeFile::Impl
{
    explicit Impl(SafeFile& f) : buf(f) {}
    std::string target;
    std::string temp;
    std::string folder;
    Mode mode = Mode::Replace;
    int fd = -1;
    bool failed = false;
    std::string pending; // written bytes not yet handed to the system
    WriteBuf buf;

    bool Flush()
    {
        if (failed)
            return false;
        if (!pending.empty() && !WriteAll(fd, pending.data(), pending.size()))
            failed = true;
        pending.clear();
        return !failed;
    }

    void Discard()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!temp.empty())
            ::unlink(temp.c_str());
        temp.clear();
        pending.clear();
    }
};

SafeFile::SafeFile() : impl_(std::make_unique<Impl>(*this)) {}

SafeFile::~SafeFile()
{
    Abort();
}

bool SafeFile::Open(std::string_view path, Mode mode)
{
    Abort();
    impl_->failed = false;
    if (path.empty())
        return false;
    std::string target = ResolvePath(path);
    std::size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    if (leaf.empty())
        return false;
    std::string temp = (folder == "/" ? "" : folder) + "/." + leaf + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp makes the file private; give it the mode a plain create would (or the replaced
    // file's).
    struct stat st;
    mode_t perms;
    if (::stat(target.c_str(), &st) == 0) {
        perms = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        perms = 0666 & ~mask;
    }
    ::fchmod(fd, perms);
    impl_->target = std::move(target);
    impl_->temp = std::move(temp);
    impl_->folder = std::move(folder);
    impl_->mode = mode;
    impl_->fd = fd;
    return true;
}

bool SafeFile::IsOpen() const
{
    return impl_->fd >= 0;
}

bool SafeFile::Write(const void* data, std::size_t size)
{
    Impl& m = *impl_;
    if (m.fd < 0 || m.failed)
        return false;
    if (InjectedWriteFailure()) {
        m.failed = true;
        return false;
    }
    constexpr std::size_t kBufferLimit = 64 * 1024;
    if (m.pending.size() + size > kBufferLimit) {
        if (!m.Flush())
            return false;
        if (size > kBufferLimit) {
            if (!WriteAll(m.fd, static_cast<const char*>(data), size))
                m.failed = true;
            return !m.failed;
        }
    }
    m.pending.append(static_cast<const char*>(data), size);
    return true;
}

std::streambuf* SafeFile::StreamBuf()
{
    return &impl_->buf;
}

bool SafeFile::Failed() const
{
    return impl_->failed;
}

const std::string& SafeFile::Path() const
{
    return impl_->target;
}

bool SafeFile::Commit()
{
    Impl& m = *impl_;
    if (m.fd < 0)
        return false;
    bool ok = m.Flush() && ::fsync(m.fd) == 0;
    ok = (::close(m.fd) == 0) && ok;
    m.fd = -1;
    if (ok) {
        if (m.mode == Mode::Replace) {
            ok = ::rename(m.temp.c_str(), m.target.c_str()) == 0;
        } else {
            bool moved = false;
            ok = RenameNoReplace(m.temp, m.target, moved);
            if (moved)
                m.temp.clear();
        }
    }
    if (ok && m.mode == Mode::Replace)
        m.temp.clear(); // renamed away: nothing to remove
    m.failed = m.failed || !ok;
    m.Discard();
    if (ok)
        SyncFolder(m.folder);
    return ok;
}

void SafeFile::Abort()
{
    impl_->Discard();
}

bool WriteFileSafely(std::string_view path, std::string_view content, SafeFile::Mode mode)
{
    SafeFile file;
    return file.Open(path, mode) && file.Write(content) && file.Commit();
}

void FailSafeFileWrite(int nth)
{
    g_failWriteIn = nth > 0 ? nth : 0;
}

} // namespace qw

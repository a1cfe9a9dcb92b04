#include "services/base/SafeFile.h"

#include "services/base/qwPath.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// The file a chain of symbolic links ends at (the path itself when it is no link). A link is
// replaced through its target, so the link stays a link; a chain that loops or runs too long is
// taken as it stands.
std::string FollowLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] != '/') {
            const std::size_t slash = path.find_last_of('/');
            if (slash != std::string::npos)
                target = path.substr(0, slash + 1) + target;
        }
        path = std::move(target);
    }
    return path;
}

// The folder ("." for none) and the name of a path.
void SplitPath(const std::string& path, std::string& folder, std::string& leaf)
{
    const std::size_t slash = path.find_last_of('/');
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary beside leaf in folder, as Open names it: "." + leaf + "." and mkostemp's six
// letters and digits.
std::string TemporaryPattern(const std::string& folder, const std::string& leaf)
{
    return (folder == "/" ? "" : folder) + "/." + leaf + ".XXXXXX";
}

bool IsTemporaryOf(std::string_view entry, const std::string& leaf)
{
    const std::size_t prefix = leaf.size() + 2;
    if (entry.size() != prefix + 6 || entry[0] != '.' || entry.substr(1, leaf.size()) != leaf ||
        entry[prefix - 1] != '.')
        return false;
    for (char c : entry.substr(prefix))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

int RemoveTemporariesIn(const std::string& folder, const std::string& leaf)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(dir))
        if (IsTemporaryOf(e->d_name, leaf))
            stale.push_back((folder == "/" ? "" : folder) + "/" + e->d_name);
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : stale) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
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
    if (mode == Mode::Replace)
        target = FollowLinks(std::move(target));
    std::string folder, leaf;
    SplitPath(target, folder, leaf);
    if (leaf.empty())
        return false;
    // Only a regular file is replaced: a folder, FIFO or device in the file's place stays.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        return false;
    // A rename ignores the replaced file's own mode: a file the player made read-only is kept.
    if (!MayReplace(target))
        return false;
    std::string temp = TemporaryPattern(folder, leaf);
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

bool MayReplace(const std::string& path)
{
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

bool WriteFileSafely(std::string_view path, std::string_view content, SafeFile::Mode mode)
{
    SafeFile file;
    return file.Open(path, mode) && file.Write(content) && file.Commit();
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to)
{
    bool moved = false;
    if (!RenameNoReplace(from, to, moved))
        return false;
    if (!moved && ::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

int RemoveStaleTemporaries(std::string_view path)
{
    if (path.empty())
        return 0;
    const std::string named = ResolvePath(path);
    const std::string target = FollowLinks(named);
    std::string folder, leaf;
    SplitPath(target, folder, leaf);
    int removed = leaf.empty() ? 0 : RemoveTemporariesIn(folder, leaf);
    if (target != named) {
        SplitPath(named, folder, leaf);
        if (!leaf.empty())
            removed += RemoveTemporariesIn(folder, leaf);
    }
    return removed;
}

void FailSafeFileWrite(int nth)
{
    g_failWriteIn = nth > 0 ? nth : 0;
}

} // namespace qw

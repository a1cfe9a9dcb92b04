#include "services/base/qwPath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace qw {

namespace {

char Fold(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder dir whose name matches name without regard to case; the first in byte order
// when several do ("Data" before "data"), so the choice does not depend on the file system.
bool FindNoCase(const std::string& dir, std::string_view name, std::string& found)
{
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (!EqualsNoCase(entry, name))
            continue;
        if (!any || entry < found)
            found.assign(entry);
        any = true;
    }
    ::closedir(d);
    return any;
}

// Resolves component by component; true when every component was found.
bool Resolve(std::string_view name, std::string& out)
{
    std::string slashed = ToDiskSeparators(name);
    if (slashed.empty()) {
        out.clear();
        return false;
    }
    if (Exists(slashed)) {
        out = std::move(slashed);
        return true;
    }
    std::string result = slashed[0] == '/' ? "/" : "";
    bool allFound = true;
    std::size_t pos = 0;
    while (pos < slashed.size()) {
        std::size_t slash = slashed.find('/', pos);
        if (slash == std::string::npos)
            slash = slashed.size();
        std::string_view comp(slashed.data() + pos, slash - pos);
        pos = slash + 1;
        if (comp.empty())
            continue;
        std::string folder = result.empty() ? "." : result;
        if (!result.empty() && result.back() != '/')
            result += '/';
        std::string candidate = result + std::string(comp);
        std::string match;
        if (allFound && comp != "." && comp != ".." && !Exists(candidate)) {
            if (FindNoCase(folder, comp, match))
                candidate = result + match;
            else
                allFound = false;
        }
        result = std::move(candidate);
    }
    if (slashed.back() == '/' && !result.empty() && result.back() != '/')
        result += '/';
    out = std::move(result);
    return allFound && Exists(out);
}

} // namespace

std::string ToDiskSeparators(std::string_view name)
{
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::string ResolvePath(std::string_view name)
{
    std::string out;
    Resolve(name, out);
    return out;
}

bool FindPath(std::string_view name, std::string& found)
{
    std::string out;
    if (!Resolve(name, out))
        return false;
    found = std::move(out);
    return true;
}

std::string DescribeReadStatus(ReadStatus status, std::size_t maxBytes, int error)
{
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::Missing:
        return "missing";
    case ReadStatus::NotRegular:
        return "not a regular file";
    case ReadStatus::TooLarge:
        return "larger than " + std::to_string(maxBytes) + " bytes";
    case ReadStatus::Failed:
        break;
    }
    return error != 0 ? std::strerror(error) : "read error";
}

std::string DescribeFileProblem(std::string_view name, std::size_t maxBytes)
{
    ReadOnlyFile file;
    int error = 0;
    const ReadStatus status = file.Open(name, maxBytes, nullptr, &error);
    if (status == ReadStatus::Ok)
        return {};
    if (status == ReadStatus::Missing)
        return "the file is missing";
    if (status == ReadStatus::Failed)
        return "it cannot be read (" + DescribeReadStatus(status, maxBytes, error) + ")";
    return "it is " + DescribeReadStatus(status, maxBytes, error);
}

namespace {

// Every read of a file opens it this way: the look-up, the type check before opening (a FIFO
// blocks in open() and a device never ends), the open without blocking in case the name changed
// in between (fstat then sees what was opened), and the size against the cap. On Ok, fd is open
// and st describes it.
ReadStatus OpenRegular(std::string_view name, std::size_t maxBytes, std::string* resolved, int* error, int& fd,
                       struct stat& st)
{
    fd = -1;
    if (error)
        *error = 0;
    std::string path;
    if (!FindPath(name, path))
        return ReadStatus::Missing;
    if (resolved)
        *resolved = path;
    auto fail = [&](ReadStatus status, int code) {
        if (error)
            *error = code;
        return status;
    };
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? ReadStatus::Missing : fail(ReadStatus::Failed, errno); // a dangling link
    if (!S_ISREG(st.st_mode))
        return ReadStatus::NotRegular;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return ReadStatus::TooLarge;
    const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return fail(ReadStatus::Failed, errno);
    ReadStatus status = ReadStatus::Ok;
    if (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode))
        status = ReadStatus::NotRegular;
    else if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        status = ReadStatus::TooLarge;
    if (status != ReadStatus::Ok) {
        ::close(opened);
        return status;
    }
    fd = opened;
    return ReadStatus::Ok;
}

OpenRecorder& Recorder()
{
    static OpenRecorder recorder;
    return recorder;
}

// Every read's open, told to the recorder: a name found but not a regular file counts as missing.
ReadStatus OpenRecorded(std::string_view name, std::size_t maxBytes, std::string* resolved, int* error, int& fd,
                        struct stat& st)
{
    const ReadStatus status = OpenRegular(name, maxBytes, resolved, error, fd, st);
    RecordOpen(name, status != ReadStatus::Missing && status != ReadStatus::NotRegular);
    return status;
}

} // namespace

void SetOpenRecorder(OpenRecorder recorder)
{
    Recorder() = std::move(recorder);
}

void RecordOpen(std::string_view name, bool found)
{
    if (const OpenRecorder& recorder = Recorder())
        recorder(name, found);
}

ReadStatus ReadFileCapped(std::string_view name, std::string& content, std::size_t maxBytes, std::string* resolved,
                          int* error)
{
    int fd = -1;
    struct stat st;
    const ReadStatus opened = OpenRecorded(name, maxBytes, resolved, error, fd, st);
    if (opened != ReadStatus::Ok)
        return opened;
    auto closeWith = [&](ReadStatus status, int code) {
        ::close(fd);
        if (error)
            *error = code;
        return status;
    };
    // One byte past the length, so the read that finds the end needs no other buffer; a file that
    // grows while it is read (or whose length the system does not know) gets more room until it
    // passes the cap.
    std::string out;
    std::size_t got = 0;
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return closeWith(ReadStatus::Failed, errno);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes)
            return closeWith(ReadStatus::TooLarge, 0);
        if (got == out.size())
            out.resize(std::min(maxBytes, 2 * got) + 1);
    }
    ::close(fd);
    out.resize(got);
    content = std::move(out);
    return ReadStatus::Ok;
}

ReadOnlyFile::~ReadOnlyFile()
{
    Close();
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)), error_(std::exchange(other.error_, 0))
{
}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        size_ = std::exchange(other.size_, 0);
        error_ = std::exchange(other.error_, 0);
    }
    return *this;
}

ReadStatus ReadOnlyFile::Open(std::string_view name, std::size_t maxBytes, std::string* path, int* error)
{
    Close();
    struct stat st;
    const ReadStatus status = OpenRecorded(name, maxBytes, path, error, fd_, st);
    if (status == ReadStatus::Ok)
        size_ = static_cast<std::uint64_t>(st.st_size);
    return status;
}

void ReadOnlyFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
    error_ = 0;
}

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* dst, std::size_t n)
{
    if (fd_ < 0 || offset > size_ || n > size_ - offset) {
        error_ = fd_ < 0 ? EBADF : 0;
        return false;
    }
    auto* out = static_cast<char*>(dst);
    while (n != 0) {
        // Large reads go in pieces the system takes whole.
        const ssize_t got = ::pread(fd_, out, std::min<std::size_t>(n, 1u << 30), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Nothing more where the size said there was: the file shrank since it was opened.
            error_ = got < 0 ? errno : 0;
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ReadWholeFile(std::string_view name, std::string& content, std::size_t maxBytes)
{
    return ReadFileCapped(name, content, maxBytes) == ReadStatus::Ok;
}

bool ReadWholeFile(std::string_view name, std::string& content)
{
    return ReadWholeFile(name, content, std::numeric_limits<std::size_t>::max());
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool LessNoCase(std::string_view a, std::string_view b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(Fold(a[i])), y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

} // namespace qw

std::string NormalizePath(std::string_view path)
{
    std::string s(path);
    auto isSep = [](char c) { return c == '\\' || c == '/'; };
    // Each pass removes the last removable step, then looks again from the end, so "a\b\c\..\..\d"
    // loses both steps.
    for (;;) {
        bool removed = false;
        std::size_t from = std::string::npos;
        while (!removed) {
            std::size_t dots = s.rfind("..", from);
            if (dots == std::string::npos || dots == 0)
                break; // none left, or a leading ".." (which stays)
            from = dots - 1;
            // A parent step is a ".." component after a separator with a component before it.
            if (!isSep(s[dots - 1]) || (dots + 2 < s.size() && !isSep(s[dots + 2])))
                continue;
            std::size_t compEnd = dots - 1;
            std::size_t sep = compEnd == 0 ? std::string::npos : s.find_last_of("\\/", compEnd - 1);
            std::size_t compStart = sep == std::string::npos ? 0 : sep + 1;
            if (compEnd == compStart || s[compEnd - 1] == '.')
                continue; // no component, or one ending in '.' ("..", ".")
            std::size_t eraseFrom = sep;
            std::size_t eraseTo = dots + 2;
            // A first component goes with the separator after its "..", so that "b\..\c" stays
            // relative ("c", not "\c") and a rooted "\a\..\b" keeps its root ("\b", not "b").
            if (compStart <= 1) {
                eraseFrom = compStart;
                if (eraseTo < s.size())
                    ++eraseTo;
            }
            s.erase(eraseFrom, eraseTo - eraseFrom);
            removed = true;
        }
        if (!removed)
            return s;
    }
}

#pragma once
// The one path resolver: every disk open of the program goes through it. Data names mix '\' and
// '/' and Windows letter case ("UI\Penmark_splash.bmp", "Levels\*.py"); on disk '\' becomes '/',
// and where the exact name is missing each component is matched case-insensitively. Archive
// look-ups stay exact and do not come here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qw {

// '\' -> '/'.
std::string ToDiskSeparators(std::string_view name);

// The name as it exists on disk when it can be found (exactly, or component by component without
// regard to case); otherwise the slashed name with as many leading components resolved as exist,
// so a file about to be created lands in the existing folder.
std::string ResolvePath(std::string_view name);

// Like ResolvePath, but false when nothing on disk answers to the name.
bool FindPath(std::string_view name, std::string& found);

// Why a whole-file read failed.
enum class ReadStatus
{
    Ok,
    Missing,    // nothing on disk answers to the name
    NotRegular, // a folder, FIFO, device or socket: never opened, so nothing can block or run on
    TooLarge,   // more bytes than the reader takes
    Failed,     // it could not be opened or a read failed (errno tells why)
};

// A short reason for a diagnostic line ("not a regular file", "larger than 1048576 bytes", the
// system's message for a failed read); "" for Ok.
std::string DescribeReadStatus(ReadStatus status, std::size_t maxBytes, int error);

// Why a reader could not use a file, as far as the disk tells, for a line that names the file:
// "the file is missing", "it is not a regular file", "it is larger than N bytes" or the system's
// message; "" when the file opens (what is in it is then the reader's to judge). Nothing is read.
std::string DescribeFileProblem(std::string_view name, std::size_t maxBytes);

// Reads a whole file found through the resolver, at most maxBytes of it. The type is checked
// before the file is opened, and it is opened without blocking. content changes only on Ok;
// path (when given) receives the resolved name whenever the file exists, error the errno of a
// failure.
ReadStatus ReadFileCapped(std::string_view name, std::string& content, std::size_t maxBytes,
                          std::string* path = nullptr, int* error = nullptr);

// A regular file found through the resolver and opened as ReadFileCapped opens it, for readers that
// take it a piece at a time. Its size is taken at the open; no read goes past it, and a file that
// shrank since makes the read that misses its bytes fail.
class ReadOnlyFile
{
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Ok opens the file; path and error as for ReadFileCapped.
    ReadStatus Open(std::string_view name, std::size_t maxBytes, std::string* path = nullptr, int* error = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // The n bytes at offset, all or false: past the size, or the system failed (Error() then holds
    // its errno, 0 when the file ended early).
    bool ReadAt(std::uint64_t offset, void* dst, std::size_t n);
    int Error() const { return error_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    int error_ = 0;
};

// Tests only: a function told of every name a reader asks for and whether it was there: the
// whole-file reads and ReadOnlyFile here, the file manager's Open and the sound device's look-ups
// tell it. An empty one stops the telling; process-wide.
using OpenRecorder = std::function<void(std::string_view name, bool found)>;
void SetOpenRecorder(OpenRecorder recorder);
// Tells the recorder, when there is one.
void RecordOpen(std::string_view name, bool found);

// ReadFileCapped as a yes or no.
bool ReadWholeFile(std::string_view name, std::string& content, std::size_t maxBytes);
// Without a size limit: for the model files, whose readers bound what they take from the bytes.
bool ReadWholeFile(std::string_view name, std::string& content);

// Case-insensitive comparison of ASCII letters (file names).
bool EqualsNoCase(std::string_view a, std::string_view b);
// Case-insensitive order: ASCII letters folded, then byte order.
bool LessNoCase(std::string_view a, std::string_view b);

} // namespace qw

// Removes parent-directory steps: searching from the end toward the start for "..", each one whose
// preceding component does not end in '.' is removed together with that component (from the last
// '\' or '/' before the component through the end of the ".."; a first component goes with the
// separator after its ".." instead, so a relative path stays relative and a rooted one keeps its
// root). A ".." at the very start stays. "a\b\..\c" gives "a\c", "\a\..\b" gives "\b".
std::string NormalizePath(std::string_view path);

/*
 * Implements the model stream, which is closed, a reader, a memory writer or a file writer, as set
 * by the Open call and reset by Close. Reads go through ReadExact or Read into Pull, which drains
 * the window through reader_. Pull then refills the window, or for large requests fetches straight
 * into the destination. The absolute read position is always windowStart_ plus reader_'s offset.
 * Writes go through WriteRaw, which enforces failAfter_ and, for files, records any failure so
 * that Commit refuses to move the file into place.
 */
#include "model/QM_Stream.h"

#include <algorithm>
#include <clocale>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <locale.h>
#include <mutex>
#include <utility>

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"

namespace {

// Text lines are numbers for people and tools; they must not change with the user's locale.
locale_t CLocale()
{
    // Created once, on first use, and shared by every stream's Print.
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

QM_Stream::QM_Stream() = default;

QM_Stream::~QM_Stream()
{
    Close();
}

void QM_Stream::Close()
{
    // A file never committed leaves its target as it was.
    file_.reset();
    kind_ = Kind::None;
    source_.Close();
    memory_ = {};
    inputSize_ = 0;
    window_.reset();
    windowCapacity_ = 0;
    windowStart_ = 0;
    reader_ = qw::ByteReader();
    out_.clear();
    eof_ = false;
    headerCutShort_ = false;
    writeFailed_ = false;
}

bool QM_Stream::Open(const char* path, int mode)
{
    if (!path || !*path)
        return false;
    // mode_ and path_ are set before the mode check, and Close does not clear them, so a rejected
    // mode still leaves them recorded.
    mode_ = mode;
    path_ = path;
    if (mode != kModeBinary && mode != kModeText)
        return false;
    Close();
    // Only regular files: a folder of the same name fails like a missing file.
    if (source_.Open(path, std::numeric_limits<std::size_t>::max()) != qw::ReadStatus::Ok)
        return false;
    if (source_.Size() == 0) {
        // A length the system does not report (or an empty file) is read whole.
        std::string bytes;
        source_.Close();
        if (qw::ReadFileCapped(path, bytes, std::numeric_limits<std::size_t>::max()) != qw::ReadStatus::Ok)
            return false;
        memory_.assign(bytes.begin(), bytes.end());
        return OpenInput(memory_.size());
    }
    // A file larger than size_t can address is refused.
    if (source_.Size() > std::numeric_limits<std::size_t>::max())
        return false;
    return OpenInput(static_cast<std::size_t>(source_.Size()));
}

bool QM_Stream::OpenInput(std::size_t size)
{
    // A set windowBytes_ wins; otherwise a file gets kWindowBytes and memory gets its whole size.
    // Example: 10 bytes of memory with SetWindowBytes(4) get a 4-byte window, filled by memcpy
    // four bytes at a time.
    const std::size_t window = windowBytes_ != 0 ? windowBytes_ : source_.IsOpen() ? kWindowBytes : size;
    inputSize_ = size;
    kind_ = Kind::Reader;
    if (!source_.IsOpen() && window >= size) {
        // The caller's bytes are the window: nothing is ever fetched.
        reader_ = qw::ByteReader(memory_.data(), memory_.size());
        return true;
    }
    windowCapacity_ = std::min(window, size);
    // At least one byte, so a zero-size input still gets a buffer.
    window_.reset(new std::uint8_t[std::max<std::size_t>(windowCapacity_, 1)]);
    // The window starts empty at 0, and the first read fills it.
    EmptyWindowAt(0);
    return true;
}

bool QM_Stream::OpenMemory(std::span<const std::uint8_t> bytes, int mode)
{
    Close();
    path_.clear();
    mode_ = mode;
    // The bytes are copied, so the caller's span need not outlive the stream.
    memory_.assign(bytes.begin(), bytes.end());
    return OpenInput(memory_.size());
}

bool QM_Stream::OpenMemoryWrite(int mode, std::size_t failAfter)
{
    Close();
    mode_ = mode;
    failAfter_ = failAfter;
    kind_ = Kind::MemoryWriter;
    return true;
}

bool QM_Stream::OpenForWrite(const char* path, int mode, std::size_t failAfter)
{
    if (!path || !*path || (mode != kModeBinary && mode != kModeText))
        return false;
    Close();
    auto file = std::make_unique<qw::SafeFile>();
    if (!file->Open(path))
        return false;
    file_ = std::move(file);
    failAfter_ = failAfter;
    written_ = 0;
    path_ = path;
    mode_ = mode;
    kind_ = Kind::FileWriter;
    return true;
}

bool QM_Stream::Commit()
{
    if (kind_ != Kind::FileWriter || !file_)
        return false;
    // A failed earlier write blocks success even when the file's own commit works. Close then
    // drops the file either way.
    bool ok = !writeFailed_ && file_->Commit();
    Close();
    return ok;
}

bool QM_Stream::ReadBinaryHeader()
{
    if (kind_ != Kind::Reader)
        return false;
    // Reset on each call, so the flag always describes the latest header read.
    headerCutShort_ = false;
    // One line naming the file and what is wrong with its header; the empty file says so.
    auto fail = [this](const char* why) {
        qw::DebugPrintf("Model file %s: %s\n", GetName().c_str(), inputSize_ == 0 ? "it is empty" : why);
        return false;
    };
    // A read the file cannot satisfy consumes the rest of it, as a read of the file itself would:
    // the claimed user data of a damaged header is never taken for blocks.
    auto cutShort = [&] {
        EmptyWindowAt(inputSize_);
        eof_ = true;
        headerCutShort_ = true;
        return fail("its header is cut short");
    };
    char magic[2];
    if (!ReadExact(magic, 2))
        return cutShort();
    if (magic[0] != 'Q' || magic[1] != 'M')
        return fail("it is not a model file (no model header)");
    char form;
    if (!ReadExact(&form, 1))
        return cutShort();
    if (form != 'I')
        return fail("its header names a form the game does not read");
    std::uint32_t version;
    if (!ReadU32(version))
        return cutShort();
    // Versions 0 through 3 pass, and only 2 and 3 carry the extra word.
    if (version > 3)
        return fail("its header names a version the game does not read");
    if ((version == 2 || version == 3) && !ReadU32(extraWord))
        return cutShort();
    std::uint32_t length;
    if (!ReadU32(length))
        return cutShort();
    // Stored before the size check, so a cut-short header still reports the length it claimed.
    userDataLength_ = length;
    userData_.clear();
    if (length != 0) {
        // The length is outside data: it must fit in what is left before anything is allocated.
        if (length > Remaining())
            return cutShort();
        userData_.resize(length);
        if (!ReadExact(userData_.data(), length))
            return cutShort();
    }
    if (!ReadU32(trailingWord))
        return cutShort();
    return true;
}

bool QM_Stream::WriteBinaryHeader(std::uint32_t version)
{
    // The layout ReadBinaryHeader accepts: "QM" and "I" go out together as three bytes.
    if (!WriteRaw("QMI", 3) || !WriteU32(version))
        return false;
    if ((version == 2 || version == 3) && !WriteU32(extraWord))
        return false;
    if (!WriteU32(userDataLength_))
        return false;
    if (userDataLength_ != 0 && !Write(userData_.data(), 1, userData_.size()))
        return false;
    return WriteU32(trailingWord);
}

bool QM_Stream::Read(void* dst, std::size_t itemSize, std::size_t itemCount)
{
    if (kind_ != Kind::Reader)
        return false;
    // Overflowing sizes cannot be satisfied by any file; read what is there.
    std::size_t want = (itemCount != 0 && itemSize > SIZE_MAX / itemCount) ? SIZE_MAX : itemSize * itemCount;
    std::size_t have = std::min(want, Remaining());
    if (have != 0 && !Pull(static_cast<std::uint8_t*>(dst), have))
        return true;
    // A short read sets eof_ but still answers true. Bytes of dst beyond have are left unwritten.
    if (have < want)
        eof_ = true;
    return true;
}

bool QM_Stream::ReadExact(void* dst, std::size_t n)
{
    if (kind_ != Kind::Reader)
        return false;
    // A request past the end copies nothing and sets eof_.
    if (n > Remaining()) {
        eof_ = true;
        return false;
    }
    return n == 0 || Pull(static_cast<std::uint8_t*>(dst), n);
}

bool QM_Stream::Pull(std::uint8_t* dst, std::size_t n)
{
    // Example with a 65536-byte window: 10 bytes left in it and a 40000-byte request. The 10 come
    // from the window. The other 39990 exceed 32768, so they are fetched directly and the window
    // is emptied at the new position.
    const std::size_t inWindow = std::min(n, reader_.Remaining());
    reader_.Read(dst, inWindow);
    dst += inWindow;
    n -= inWindow;
    if (n == 0)
        return true;
    // Tell() here already counts the bytes just taken from the window.
    const std::size_t at = Tell();
    if (n > windowCapacity_ / 2) {
        // Large arrays skip the window: one copy, into their own storage.
        if (!Fetch(at, dst, n))
            return false;
        EmptyWindowAt(at + n);
        return true;
    }
    // Smaller remainders refill the window at the current position and read from its start.
    return FillWindow(at) && reader_.Read(dst, n);
}

bool QM_Stream::FillWindow(std::size_t at)
{
    // Near the end of the input the window is filled only with what is left.
    const std::size_t n = std::min(windowCapacity_, inputSize_ - at);
    EmptyWindowAt(at);
    if (!Fetch(at, window_.get(), n))
        return false;
    reader_ = qw::ByteReader(window_.get(), n);
    return true;
}

void QM_Stream::EmptyWindowAt(std::size_t at)
{
    if (!window_) {
        // A caller's bytes held whole are the one window; only the position moves.
        reader_.Seek(at);
        return;
    }
    // The next Pull sees an empty reader and fetches starting at at.
    windowStart_ = at;
    reader_ = qw::ByteReader(window_.get(), 0);
}

bool QM_Stream::Fetch(std::size_t offset, std::uint8_t* dst, std::size_t n)
{
    if (!source_.IsOpen()) {
        // Pull and FillWindow keep offset plus n within inputSize_.
        std::memcpy(dst, memory_.data() + offset, n);
        return true;
    }
    if (source_.ReadAt(offset, dst, n))
        return true;
    const int error = source_.Error();
    qw::DebugPrintf("Model file %s: %s\n", GetName().c_str(),
                    error != 0 ? std::strerror(error) : "shorter than when it was opened");
    // Nothing after the failed read can be trusted: the data ends where the reader stands.
    inputSize_ = Tell();
    eof_ = true;
    return false;
}

bool QM_Stream::ReadU32(std::uint32_t& v)
{
    // Native byte order. The static_assert below limits the build to little-endian hosts.
    return ReadExact(&v, 4);
}
bool QM_Stream::ReadI32(std::int32_t& v)
{
    return ReadExact(&v, 4);
}
bool QM_Stream::ReadU8(std::uint8_t& v)
{
    return ReadExact(&v, 1);
}
bool QM_Stream::ReadF32(float& v)
{
    return ReadExact(&v, 4);
}

static_assert(std::endian::native == std::endian::little,
              "model files are little-endian; big-endian hosts need the swaps in QM_Encoding.h");

bool QM_Stream::WriteU32(std::uint32_t v)
{
    return WriteRaw(&v, 4);
}
bool QM_Stream::WriteI32(std::int32_t v)
{
    return WriteRaw(&v, 4);
}
bool QM_Stream::WriteU8(std::uint8_t v)
{
    return WriteRaw(&v, 1);
}
bool QM_Stream::WriteF32(float v)
{
    return WriteRaw(&v, 4);
}

std::size_t QM_Stream::Remaining() const
{
    // After a failed Fetch, inputSize_ equals Tell(), so this answers 0.
    return kind_ == Kind::Reader ? inputSize_ - Tell() : 0;
}

std::size_t QM_Stream::Tell() const
{
    if (kind_ == Kind::Reader)
        return windowStart_ + reader_.Tell();
    if (kind_ == Kind::FileWriter)
        return written_;
    return out_.size();
}

std::size_t QM_Stream::Size() const
{
    return kind_ == Kind::Reader ? inputSize_ : out_.size();
}

bool QM_Stream::Write(const void* src, std::size_t itemSize, std::size_t itemCount)
{
    if (kind_ != Kind::MemoryWriter && kind_ != Kind::FileWriter)
        return false;
    // Refuses an item count whose byte total would overflow, before anything is written.
    if (itemCount != 0 && itemSize > SIZE_MAX / itemCount) {
        qw::ShowMessageBox("Error Writing Data", "Error");
        return false;
    }
    return WriteRaw(src, itemSize * itemCount);
}

bool QM_Stream::WriteRaw(const void* src, std::size_t n)
{
    if (kind_ == Kind::MemoryWriter) {
        // n is tested first, so failAfter_ - n cannot wrap. Example: failAfter_ is 10, 8 bytes are
        // stored and 5 are written. Since 8 > 5, 2 bytes are kept and the write fails.
        if (n > failAfter_ || out_.size() > failAfter_ - n) {
            // Keep what fits, as a full disk would.
            std::size_t fits = failAfter_ > out_.size() ? failAfter_ - out_.size() : 0;
            const auto* b = static_cast<const std::uint8_t*>(src);
            out_.insert(out_.end(), b, b + std::min(fits, n));
            qw::ShowMessageBox("Error Writing Data", "Error");
            return false;
        }
        const auto* b = static_cast<const std::uint8_t*>(src);
        out_.insert(out_.end(), b, b + n);
        return true;
    }
    if (kind_ == Kind::FileWriter && file_) {
        // Any failure here or in the file write sets writeFailed_, which makes Commit answer
        // false.
        if (n > failAfter_ || written_ > failAfter_ - n) {
            writeFailed_ = true;
            qw::ShowMessageBox("Error Writing Data", "Error");
            return false;
        }
        written_ += n;
        if (n != 0 && !file_->Write(src, n)) {
            writeFailed_ = true;
            qw::ShowMessageBox("Error Writing Data", "Error");
            return false;
        }
        return true;
    }
    return false;
}

bool QM_Stream::Seek(long offset, int origin)
{
    if (kind_ != Kind::Reader)
        return false;
    // Origin 0 is the start, 1 the current position and 2 the end. The target must fall within 0
    // to inputSize_.
    long long base = origin == 0   ? 0
                     : origin == 1 ? static_cast<long long>(Tell())
                                   : static_cast<long long>(inputSize_);
    long long target = base + offset;
    if (origin < 0 || origin > 2 || target < 0 || static_cast<unsigned long long>(target) > inputSize_) {
        qw::ShowMessageBox("Error Seeking to Position", "Error");
        return false;
    }
    const std::size_t at = static_cast<std::size_t>(target);
    // A target inside the loaded window, or exactly at its end, moves within the window. Any other
    // target empties the window there.
    if (at >= windowStart_ && at - windowStart_ <= reader_.Size())
        reader_.Seek(at - windowStart_);
    else
        EmptyWindowAt(at);
    // Any successful seek clears eof_, even a seek to the end.
    eof_ = false;
    return true;
}

bool QM_Stream::Print(const char* format, ...)
{
    if (!IsOpen() || kind_ == Kind::Reader || !format)
        return false;
    char buffer[512];
    // The C locale is current only while formatting, and the caller's locale comes back
    // afterwards.
    locale_t previous = uselocale(CLocale());
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    uselocale(previous);
    if (n < 0)
        return false;
    // vsnprintf returns the full length, but at most 511 characters were stored, so longer lines
    // are cut.
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1);
    return WriteRaw(buffer, length);
}

bool QM_Stream::IsEof() const
{
    return kind_ == Kind::Reader && eof_;
}

const char* QM_Stream::IndentText()
{
    // The memset zeroes the buffer, so the level_ tabs end in a terminator. Indent caps level_ at
    // 255, which keeps one byte free.
    std::memset(indent_, 0, sizeof indent_);
    std::memset(indent_, '\t', static_cast<std::size_t>(level_));
    return indent_;
}

void QM_Stream::Indent()
{
    if (level_ < 255)
        ++level_;
}

void QM_Stream::Unindent()
{
    if (level_ > 0)
        --level_;
}

bool QM_Stream::EnterRecord()
{
    // depth_ rises even when the check fails. Nest's destructor lowers it, so every EnterRecord
    // must pair with a LeaveRecord.
    return ++depth_ <= kMaxDepth;
}

#pragma once
// The stream under every model-file record: binary or text form, the binary file header, raw byte
// moves with fixed failure messages, and the indented line output of the text form.
//
// Reading goes through a bounded reader over a window of the input, so no record reader can run
// past the data: a caller's bytes are one window, a file is read a window at a time, and arrays
// larger than half a window go from the file straight into their storage. Writing goes to a
// growable memory buffer or to a temporary file beside the target that Commit() moves into place,
// so a failed export never damages an existing model.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "services/base/ByteReader.h"
#include "services/base/qwPath.h"

namespace qw {
class SafeFile;
}
class QM_Mesh;

class QM_Stream
{
public:
    static constexpr int kModeBinary = 0;
    static constexpr int kModeText = 1;
    // Records nest no deeper than this, counted from the top-level block.
    static constexpr int kMaxDepth = 32;

    QM_Stream();
    virtual ~QM_Stream();
    QM_Stream(const QM_Stream&) = delete;
    QM_Stream& operator=(const QM_Stream&) = delete;

    // Opens a model file for reading; mode 0 binary, 1 text. `\` separators and loose letter case are
    // resolved on disk; only regular files open.
    bool Open(const char* path, int mode);
    bool ReadBinaryHeader();
    // The last ReadBinaryHeader ran out of data; the stream then stands at the end, so no block
    // follows.
    bool HeaderCutShort() const { return headerCutShort_; }
    // Tolerant read: true also when the end of the data cut it short (IsEof() then answers true).
    bool Read(void* dst, std::size_t itemSize, std::size_t itemCount);
    bool Write(const void* src, std::size_t itemSize, std::size_t itemCount);
    bool Seek(long offset, int origin);
    bool Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool IsEof() const;
    const char* IndentText();
    void Indent();
    void Unindent();

    // --- Our additions -------------------------------------------------------------------------
    // Reading from a caller's bytes (copied), in the given mode.
    bool OpenMemory(std::span<const std::uint8_t> bytes, int mode);
    // How many bytes of the input the streams opened after this hold at a time: a file's window
    // (kWindowBytes unless set), and a caller's bytes, which are otherwise one window. Small values
    // let tests cross the window's edges.
    void SetWindowBytes(std::size_t bytes) { windowBytes_ = std::max<std::size_t>(bytes, 1); }
    static constexpr std::size_t kWindowBytes = 64 << 10;
    // Writing into a growable buffer; writes fail once more than failAfter bytes would be stored.
    bool OpenMemoryWrite(int mode, std::size_t failAfter = SIZE_MAX);
    // Writing to a temporary file beside path; Commit() moves it over path. failAfter as above.
    bool OpenForWrite(const char* path, int mode, std::size_t failAfter = SIZE_MAX);
    // Flushes, syncs and renames the temporary over the target; false leaves the target untouched.
    bool Commit();
    // The bytes written so far to a memory stream.
    const std::vector<std::uint8_t>& Buffer() const { return out_; }
    std::string Text() const { return std::string(out_.begin(), out_.end()); }

    // Strict read for record readers: all bytes or nothing (false, no message). A file that fails
    // under the read (it shrank, or the system reports an error) ends the data where the read
    // stood, with one line.
    bool ReadExact(void* dst, std::size_t n);
    bool ReadU32(std::uint32_t& v);
    bool ReadI32(std::int32_t& v);
    bool ReadU8(std::uint8_t& v);
    bool ReadF32(float& v);
    bool WriteU32(std::uint32_t v);
    bool WriteI32(std::int32_t v);
    bool WriteU8(std::uint8_t v);
    bool WriteF32(float v);
    // Bytes left after the read position (0 when nothing is open for reading).
    std::size_t Remaining() const;
    std::size_t Tell() const;
    std::size_t Size() const;

    // The binary header written by exporting tools: "QM", "I", version, extra word (versions 2 and
    // 3), user data, trailing word.
    bool WriteBinaryHeader(std::uint32_t version = 3);

    bool IsOpen() const { return kind_ != Kind::None; }
    int GetMode() const { return mode_; }
    const std::string& GetPath() const { return path_; }
    // How the stream's lines name their data: the path opened, or "(in memory)" for a caller's bytes.
    std::string GetName() const { return path_.empty() ? std::string("(in memory)") : path_; }
    int GetLevel() const { return level_; }

    const std::vector<std::uint8_t>& UserData() const { return userData_; }
    std::uint32_t UserDataLength() const { return userDataLength_; }
    void SetUserData(std::vector<std::uint8_t> data)
    {
        userData_ = std::move(data);
        userDataLength_ = static_cast<std::uint32_t>(userData_.size());
    }
    std::uint32_t trailingWord = 0;
    std::uint32_t extraWord = 1;

    // Called with each geometry object's mesh as soon as it has been read whole, while its arrays
    // are still in the processor's caches (the model container compiles it then). Unset: nothing.
    void SetMeshReadHook(std::function<void(QM_Mesh&)> hook) { meshReadHook_ = std::move(hook); }
    void MeshRead(QM_Mesh& mesh)
    {
        if (meshReadHook_)
            meshReadHook_(mesh);
    }

    // Nesting guard of the record readers: Enter() fails past kMaxDepth.
    bool EnterRecord();
    void LeaveRecord() { --depth_; }
    class Nest
    {
    public:
        explicit Nest(QM_Stream* s) : s_(s), ok_(s->EnterRecord()) {}
        ~Nest() { s_->LeaveRecord(); }
        explicit operator bool() const { return ok_; }

    private:
        QM_Stream* s_;
        bool ok_;
    };

private:
    enum class Kind
    {
        None,
        Reader,
        MemoryWriter,
        FileWriter,
    };

    void Close();
    bool WriteRaw(const void* src, std::size_t n);

    Kind kind_ = Kind::None;
    int mode_ = kModeText;
    std::string path_;
    std::vector<std::uint8_t> userData_;
    std::uint32_t userDataLength_ = 0;
    int level_ = 0;
    char indent_[256] = {};
    int depth_ = 0;
    std::function<void(QM_Mesh&)> meshReadHook_;

    // Reading from the start of an input of size bytes (the file, or else memory_), a window at a
    // time.
    bool OpenInput(std::size_t size);
    // The next n bytes into dst, from the window and then the input; n is at most Remaining().
    bool Pull(std::uint8_t* dst, std::size_t n);
    // The window refilled from the input at position at.
    bool FillWindow(std::size_t at);
    // An empty window at position at, so the next read fetches from there.
    void EmptyWindowAt(std::size_t at);
    // Bytes of the input at offset into dst; false (with one line, and the data ending at the
    // current position) when the file fails.
    bool Fetch(std::size_t offset, std::uint8_t* dst, std::size_t n);

    // The input: a file, or a copy of a caller's bytes. The window holds windowStart_ and on, and
    // reader_ reads it.
    qw::ReadOnlyFile source_;
    std::vector<std::uint8_t> memory_;
    std::size_t inputSize_ = 0;
    std::unique_ptr<std::uint8_t[]> window_;
    std::size_t windowCapacity_ = 0;
    std::size_t windowStart_ = 0;
    std::size_t windowBytes_ = 0; // 0: the defaults
    qw::ByteReader reader_;
    bool eof_ = false;
    bool headerCutShort_ = false;

    std::vector<std::uint8_t> out_;
    std::size_t failAfter_ = SIZE_MAX;
    std::size_t written_ = 0;
    std::unique_ptr<qw::SafeFile> file_;
    bool writeFailed_ = false;
};

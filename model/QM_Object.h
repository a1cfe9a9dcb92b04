#pragma once
// The base of every model-file record, with what all records share: the header on disk, the text
// and colour encodings, the type-name table and the line helpers of the text form.
//
// A record is plain file data: its fields are public so the exporting tools, the fixture writers,
// the mesh loader and the physics builder fill and read them directly.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/QM_Stream.h"
#include "services/base/FillAllocator.h"

// A text field: absent (stored length 0) and empty (stored length 1, a lone zero) are different.
using QM_Text = std::optional<std::string>;

inline constexpr const char* kExporterError = "Exporter Error";
inline constexpr const char* kApplicationError = "Application Error";

// One failure report: a message box when a caption is given, else the debugger output.
struct QM_Message
{
    const char* text = nullptr;
    const char* caption = nullptr;
};
void QM_Report(const QM_Message& message);

inline constexpr int kTypeNameCount = 57;
// The type-name table: the first line of each record's text form. Codes outside it answer "*NULL".
const char* QM_TypeName(std::int32_t typeCode);

std::uint32_t QM_TextLength(const QM_Text& text);
// The text's characters, or "" when absent (the text form prints an absent text as nothing).
const char* QM_TextValue(const QM_Text& text);
bool QM_ReadText(QM_Stream* s, QM_Text& text);
bool QM_WriteText(QM_Stream* s, const QM_Text& text);

// Packs a colour component in 0..1 into a byte: truncated, then held inside 0..255 (NaN gives 0).
inline std::uint8_t QM_ColorByte(float component)
{
    const float scaled = component * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(scaled);
}
// 0xFF in the top byte, then red, green and blue.
inline std::uint32_t QM_PackColor(float r, float g, float b)
{
    return 0xFF000000u | (std::uint32_t(QM_ColorByte(r)) << 16) | (std::uint32_t(QM_ColorByte(g)) << 8) |
           std::uint32_t(QM_ColorByte(b));
}
// The four bytes of a packed colour, lowest first, each times 1/255.
void QM_UnpackColor(std::uint32_t packed, float out[4]);

// The arrays a model file fills: growing one by a count leaves its new plain elements as they are
// instead of zeroing them, since the file's bytes go over them at once (see qw::FillAllocator).
template <typename T> using QM_Array = std::vector<T, qw::FillAllocator<T>>;

// Arrays of 4-byte values move with one stream call each. A stored count is checked against the
// bytes left before anything is allocated.
template <typename T, typename A> bool QM_ReadArray(QM_Stream* s, std::vector<T, A>& out, std::int64_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (count < 0 || static_cast<std::uint64_t>(count) > s->Remaining() / sizeof(T))
        return false;
    // Sized first, then filled from the stream in place: a large array is read straight from the
    // file into it.
    out.resize(static_cast<std::size_t>(count));
    if (!s->ReadExact(out.data(), out.size() * sizeof(T))) {
        out.clear();
        return false;
    }
    return true;
}

template <typename T, typename A> bool QM_WriteArray(QM_Stream* s, const std::vector<T, A>& in)
{
    return in.empty() || s->Write(in.data(), sizeof(T), in.size());
}

// Line helpers of the text form; each prints the indentation prefix and the tag first.
bool QM_PrintTag(QM_Stream* s, const char* tag);                            // "%s%s\n"
bool QM_PrintInt(QM_Stream* s, const char* tag, std::int32_t v);            // "%s%s\t%d\n"
bool QM_PrintFloat(QM_Stream* s, const char* tag, float v);                 // "%s%s\t%f\n"
bool QM_PrintString(QM_Stream* s, const char* tag, const char* v);          // "%s%s\t%s\n"
bool QM_PrintText(QM_Stream* s, const char* tag, const QM_Text& v);         // "%s%s\t%s\n"
bool QM_PrintColor(QM_Stream* s, const char* tag, std::uint32_t v);         // "%s%s\t0x%x\n"
bool QM_PrintRow(QM_Stream* s, const char* tag, const float v[3]);          // "%s%s %f\t%f\t%f\n"
bool QM_PrintSpacedVector(QM_Stream* s, const char* tag, const float v[3]); // "%s%s\t%f %f %f\n"
bool QM_PrintPair(QM_Stream* s, const char* tag, const float v[2]);         // "%s%s %f\t%f\n"
bool QM_PrintSingle(QM_Stream* s, const char* tag, float v);                // "%s%s %f\n"
// "{" at the current level, then one level deeper; and back.
bool QM_OpenBrace(QM_Stream* s);
bool QM_CloseBrace(QM_Stream* s);

class QM_Object
{
public:
    QM_Object(std::int32_t typeCode, std::int32_t version) : typeCode(typeCode), version(version) {}
    virtual ~QM_Object() = default;

    // The base writes the record header (binary) or the type-name line (text).
    virtual bool Write(QM_Stream* s);
    // The base reads nothing.
    virtual bool Read(QM_Stream* s) { return true; }
    // Stores the body size and returns it; records that keep no size store 0.
    virtual std::uint32_t ComputeSize();
    // The exact number of body bytes the binary writer emits, also for records that store 0.
    virtual std::uint64_t BodyBytes() const { return 0; }

    std::uint32_t NameLength() const { return QM_TextLength(name); }
    const char* GetName() const { return QM_TextValue(name); }

    QM_Text name;
    std::int32_t typeCode;
    std::int32_t version;
    std::uint32_t bodySize = 0;

protected:
    // Common reader rules, the nesting guard and the header, then ReadPart and ReadBody. A failing
    // shared part reports partFail first (when given), then onFail.
    bool ReadRecord(QM_Stream* s, bool readsTypeCode, QM_Message onFail, QM_Message partFail = {});
    // The header from the record version on (or from the type code). The stored code is not trusted
    // as a type: the record keeps its class's code.
    bool ReadHeader(QM_Stream* s, bool readsTypeCode);
    // The shared part of a record family (collision, constraint, dashpot); nothing for the others.
    virtual bool ReadPart(QM_Stream* s) { return true; }
    virtual bool ReadBody(QM_Stream* s) { return true; }

    // Common writer rules: stamps classVersion, computes the size, writes the header, then the body
    // (binary) or the braces around the lines (text). A failure shows onFail.
    bool WriteRecord(QM_Stream* s, std::int32_t classVersion, QM_Message onFail, QM_Message partFail = {});
    virtual bool WritePart(QM_Stream* s) { return true; }
    virtual bool WriteBody(QM_Stream* s) { return true; }
    virtual bool WritePartLines(QM_Stream* s) { return true; }
    virtual bool WriteLines(QM_Stream* s) { return true; }

    // Records that store a body size of 0 whatever their length.
    bool storesSize_ = true;
};

// Who may read: a missing stream or the text form fails; a mode other than binary and text reads
// nothing and succeeds. None when the reader goes on.
std::optional<bool> QM_EarlyReadResult(QM_Stream* s);

// Reads a run of body fields in file order; after the first failure the rest are left alone.
class QM_FieldReader
{
public:
    explicit QM_FieldReader(QM_Stream* s) : s_(s) {}
    QM_FieldReader& I32(std::int32_t& v)
    {
        ok_ = ok_ && s_->ReadI32(v);
        return *this;
    }
    QM_FieldReader& U32(std::uint32_t& v)
    {
        ok_ = ok_ && s_->ReadU32(v);
        return *this;
    }
    QM_FieldReader& U8(std::uint8_t& v)
    {
        ok_ = ok_ && s_->ReadU8(v);
        return *this;
    }
    QM_FieldReader& F32(float& v)
    {
        ok_ = ok_ && s_->ReadF32(v);
        return *this;
    }
    QM_FieldReader& Floats(float* v, std::size_t n)
    {
        ok_ = ok_ && s_->ReadExact(v, n * sizeof(float));
        return *this;
    }
    QM_FieldReader& Text(QM_Text& v)
    {
        ok_ = ok_ && QM_ReadText(s_, v);
        return *this;
    }
    bool Ok() const { return ok_; }

private:
    QM_Stream* s_;
    bool ok_ = true;
};

// Writes a run of body fields; after the first failure the rest are skipped.
class QM_FieldWriter
{
public:
    explicit QM_FieldWriter(QM_Stream* s) : s_(s) {}
    QM_FieldWriter& I32(std::int32_t v)
    {
        ok_ = ok_ && s_->WriteI32(v);
        return *this;
    }
    QM_FieldWriter& U32(std::uint32_t v)
    {
        ok_ = ok_ && s_->WriteU32(v);
        return *this;
    }
    QM_FieldWriter& U8(std::uint8_t v)
    {
        ok_ = ok_ && s_->WriteU8(v);
        return *this;
    }
    QM_FieldWriter& F32(float v)
    {
        ok_ = ok_ && s_->WriteF32(v);
        return *this;
    }
    QM_FieldWriter& Floats(const float* v, std::size_t n)
    {
        ok_ = ok_ && s_->Write(v, sizeof(float), n);
        return *this;
    }
    QM_FieldWriter& Text(const QM_Text& v)
    {
        ok_ = ok_ && QM_WriteText(s_, v);
        return *this;
    }
    bool Ok() const { return ok_; }

private:
    QM_Stream* s_;
    bool ok_ = true;
};

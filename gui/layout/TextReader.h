#pragma once
// Reads the text form of a layout file from the file's bytes. Every field is a key word (read and
// not checked: the order of the lines is the format), then its value; numbers and bools skip the
// whitespace before them, line-form strings take exactly one character after the key and then the
// rest of the line. A CR before an LF counts as the line end alone, as reading the file in text
// mode would. The first malformed or missing value fails the read (in the context) and every
// later read does nothing, so records keep their defaults from there on.

#include "gui/core/guiCoord.h"
#include "gui/layout/LayoutContext.h"
#include "render/math/qwColor.h"
#include "services/base/ByteReader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace gui {

class TextReader
{
public:
    TextReader(std::span<const std::uint8_t> bytes, LayoutContext& context);

    LayoutContext& Context() { return m_Context; }
    float Version() const { return m_Context.Version(); }
    bool Failed() const { return m_Context.Failed(); }
    // Fails the read at the current line.
    void Fail(std::string reason);

    // One field each: the key, then the value. The target changes only when the value was read.
    bool Int(std::string_view key, std::int32_t& value);
    bool UInt(std::string_view key, std::uint32_t& value);
    bool Float(std::string_view key, float& value);
    bool Bool(std::string_view key, bool& value);
    bool Line(std::string_view key, std::string& value);
    bool Coord(std::string_view key, guiCoord& value);
    bool PointField(std::string_view key, Point& value);
    // Four numbers r g b a; the colour changes only when all four were read (and is not clamped).
    bool Color(std::string_view key, qwColor& value);
    // "true idx" or "false": whether the reference is set, then the index of the child.
    bool ChildRef(std::string_view key, bool& set, std::int32_t& index);
    // A count of records or items that follow: never negative and never more than the bytes left.
    bool Count(std::string_view key, std::int32_t& value);

    // The parts a field is made of, for records with fields of their own shape.
    bool Word(std::string& out);
    bool Key(std::string_view expected);
    bool ReadInt(std::int32_t& value);
    bool ReadUInt(std::uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadBool(bool& value);
    // Exactly one character (the blank after a key), then the rest of the line.
    bool ReadLine(std::string& value);
    bool ReadCoord(guiCoord& value);

    // The header's version number.
    bool ReadVersion(float& value);
    // The first character after optional whitespace (the header's form letter); -1 at the end.
    int ReadFormLetter();
    // Skips one byte as it stands (the line end after a binary header's version).
    bool SkipByte();

    std::size_t Tell() const { return m_Reader.Tell(); }
    std::size_t LineNumber() const { return m_Line; }
    // True when nothing but whitespace is left.
    bool OnlyWhitespaceLeft();

private:
    int Get();
    int Peek();
    void SkipWhitespace();
    // The next run of non-blank characters (at most cap) without consuming it.
    std::size_t PeekToken(char* out, std::size_t cap);
    bool Consume(std::size_t count);
    bool Malformed(const char* what);
    bool ReadFloatNamed(float& value, const char* what);

    qw::ByteReader m_Reader;
    LayoutContext& m_Context;
    std::size_t m_Line = 1;
};

} // namespace gui

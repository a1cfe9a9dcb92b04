/*
 * Formats layout fields. The text writer appends key-value lines to one string, joining each
 * compound field's parts by blanks into a single value. The binary writer streams the same fields
 * through an archive into a string buffer, with no keys.
 */
#include "gui/layout/LayoutWriters.h"

#include <cstdio>

namespace gui {

std::string TextWriter::FormatFloat(float value)
{
    char text[64];
    // %g gives at most six significant digits, so 0.1f writes as 0.1 and 1234567 as 1.23457e+06.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string TextWriter::FormatBool(bool value) const
{
    // The form is chosen at each write, so bools written before UseBoolWords stay digits.
    if (m_BoolWords)
        return value ? "true" : "false";
    return value ? "1" : "0";
}

void TextWriter::Int(std::string_view key, std::int32_t value)
{
    Line(key, std::to_string(value));
}

void TextWriter::UInt(std::string_view key, std::uint32_t value)
{
    Line(key, std::to_string(value));
}

void TextWriter::Float(std::string_view key, float value)
{
    Line(key, FormatFloat(value));
}

void TextWriter::Bool(std::string_view key, bool value)
{
    Line(key, FormatBool(value));
}

void TextWriter::Line(std::string_view key, std::string_view value)
{
    m_Out.append(key);
    m_Out.push_back(' ');
    m_Out.append(value);
    m_Out.push_back('\n');
}

void TextWriter::Coord(std::string_view key, const guiCoord& value)
{
    // The order is x, xRelative, y, yRelative, giving a line such as "key 0.5 1 10 0".
    Line(key, FormatFloat(value.x) + ' ' + std::to_string(value.xRelative) + ' ' + FormatFloat(value.y) + ' ' +
                  std::to_string(value.yRelative));
}

void TextWriter::Color(std::string_view key, const qwColor& value)
{
    Line(key,
         FormatFloat(value.r) + ' ' + FormatFloat(value.g) + ' ' + FormatFloat(value.b) + ' ' + FormatFloat(value.a));
}

void BinaryWriter::Color(const qwColor& value)
{
    // Channels go out in the order r, g, b, a, which is the order BinaryReader::Color reads.
    Float(value.r);
    Float(value.g);
    Float(value.b);
    Float(value.a);
}

void TextWriter::PointField(std::string_view key, Point value)
{
    Line(key, std::to_string(value.x) + ' ' + std::to_string(value.y));
}

void TextWriter::ChildRef(std::string_view key, bool set, std::int32_t index)
{
    // An unset reference writes only the flag, as the binary form does.
    Line(key, set ? FormatBool(true) + ' ' + std::to_string(index) : FormatBool(false));
}

void TextWriter::Section(std::string_view word)
{
    m_Out.append(word);
    m_Out.push_back('\n');
}

// The archive writes into m_Buffer, which is declared first, so it exists when the archive takes
// its address.
BinaryWriter::BinaryWriter() : m_Archive(&m_Buffer) {}

BinaryWriter::~BinaryWriter() = default;

void BinaryWriter::Coord(const guiCoord& value)
{
    m_Archive.WriteFloat(value.x).WriteInt(value.xRelative).WriteFloat(value.y).WriteInt(value.yRelative);
}

void BinaryWriter::PointField(Point value)
{
    m_Archive.WriteInt(value.x).WriteInt(value.y);
}

void BinaryWriter::ChildRef(bool set, std::int32_t index)
{
    m_Archive.WriteBool(set);
    // The index follows only when set, matching what BinaryReader::ChildRef expects.
    if (set)
        m_Archive.WriteInt(index);
}

} // namespace gui

#pragma once
// Writers of the two layout forms. The text writer puts each field on a line of its own: key, one
// blank, value, LF; floats as a default-precision stream writes them (up to 6 significant digits);
// bools as digits until a record switches the form to words (the window's "Draggable", the
// widget's "PassMouse", the glyph's "Visible" and the kinds' own switch points), words from then
// on. The binary writer writes the archive's encodings back to back, without keys.

#include "gui/core/guiCoord.h"
#include "render/math/qwColor.h"
#include "services/base/qwArchive.h"

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace gui {

class TextWriter
{
public:
    void Int(std::string_view key, std::int32_t value);
    void UInt(std::string_view key, std::uint32_t value);
    void Float(std::string_view key, float value);
    void Bool(std::string_view key, bool value);
    void Line(std::string_view key, std::string_view value);
    void Coord(std::string_view key, const guiCoord& value);
    void PointField(std::string_view key, Point value);
    void ChildRef(std::string_view key, bool set, std::int32_t index);
    // Four floats r g b a separated by blanks.
    void Color(std::string_view key, const qwColor& value);
    // A record's kind tag on a line of its own.
    void Section(std::string_view word);
    // Switches bools to "true"/"false" for the rest of the file.
    void UseBoolWords() { m_BoolWords = true; }
    bool BoolWords() const { return m_BoolWords; }

    // The parts of a field, for records with fields of their own shape.
    void Raw(std::string_view text) { m_Out.append(text); }
    static std::string FormatFloat(float value);
    std::string FormatBool(bool value) const;

    const std::string& Text() const { return m_Out; }
    std::string Take() { return std::move(m_Out); }

private:
    std::string m_Out;
    bool m_BoolWords = false;
};

class BinaryWriter
{
public:
    BinaryWriter();
    ~BinaryWriter();
    BinaryWriter(const BinaryWriter&) = delete;
    BinaryWriter& operator=(const BinaryWriter&) = delete;

    void Int(std::int32_t value) { m_Archive.WriteInt(value); }
    void UInt(std::uint32_t value) { m_Archive.WriteInt(static_cast<std::int32_t>(value)); }
    void Float(float value) { m_Archive.WriteFloat(value); }
    void Bool(bool value) { m_Archive.WriteBool(value); }
    void String(std::string_view value) { m_Archive.WriteString(value); }
    void Coord(const guiCoord& value);
    void PointField(Point value);
    void ChildRef(bool set, std::int32_t index);
    void Color(const qwColor& value);
    void Bytes(std::string_view bytes) { m_Archive.WriteBytes(bytes.data(), bytes.size()); }

    bool Failed() const { return m_Archive.Failed(); }
    std::string Take() { return m_Buffer.str(); }

private:
    std::stringbuf m_Buffer;
    qwOutArchive m_Archive;
};

} // namespace gui

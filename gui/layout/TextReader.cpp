/*
 * Reads a layout file's text form from a byte reader, turning key-and-value fields into typed
 * values and reporting the first bad one to the shared layout context. Get and Peek turn a CR LF
 * pair into one '\n' and keep the line count that failure messages name. PeekToken copies the next
 * non-blank run without moving, each number reader parses that copy with from_chars, and Consume
 * then advances past only the characters parsed. The key and value reads check the context first
 * and return false once it has failed, so a caller can chain them and the first failure stops the
 * rest.
 */
#include "gui/layout/TextReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace gui {

namespace {

// The six C-locale whitespace characters; the -1 that Peek returns at the end is not blank, which
// ends every skip loop.
bool IsBlank(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A leading '+' is taken by stream extraction but not by from_chars.
std::size_t SignSkip(const char* token, std::size_t length)
{
    // A '+' is skipped only when another character follows and it is not a sign: "+5" parses from
    // "5", while "+", "+-5" and "++5" keep the '+' so from_chars fails on it.
    return length > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+' ? 1 : 0;
}

// PeekToken copies at most this many characters, so the parse never sees anything past the 256th
// character of a token.
constexpr std::size_t kTokenCap = 256;

} // namespace

TextReader::TextReader(std::span<const std::uint8_t> bytes, LayoutContext& context)
    : m_Reader(bytes), m_Context(context)
{
}

void TextReader::Fail(std::string reason)
{
    // The place is "line N", where N is one more than the line ends consumed so far.
    m_Context.Fail(std::move(reason), "line " + std::to_string(m_Line));
}

// Returns a byte as 0..255, or -1 at the end. A CR followed by LF comes back as one '\n', while a
// lone CR, or a CR that is the last byte, is returned as it stands and does not count a line.
int TextReader::Get()
{
    if (m_Reader.AtEnd())
        return -1;
    const int c = m_Reader.U8();
    if (c == '\r' && !m_Reader.AtEnd()) {
        const std::size_t at = m_Reader.Tell();
        if (m_Reader.U8() == '\n') {
            ++m_Line;
            return '\n';
        }
        // The byte after the CR was not LF, so the position goes back and that byte is read next.
        m_Reader.Seek(at);
    }
    if (c == '\n')
        ++m_Line;
    return c;
}

// Restores both the position and the line count, so peeking at a line end never counts it twice.
int TextReader::Peek()
{
    const std::size_t at = m_Reader.Tell();
    const std::size_t line = m_Line;
    const int c = Get();
    m_Reader.Seek(at);
    m_Line = line;
    return c;
}

void TextReader::SkipWhitespace()
{
    while (IsBlank(Peek()))
        Get();
}

// Reads raw bytes, not through Get, so the line count is untouched. The copy is not terminated:
// callers use the returned length.
std::size_t TextReader::PeekToken(char* out, std::size_t cap)
{
    const std::size_t at = m_Reader.Tell();
    std::size_t n = 0;
    while (n < cap && !m_Reader.AtEnd()) {
        const std::uint8_t c = m_Reader.U8();
        if (IsBlank(c))
            break;
        out[n++] = static_cast<char>(c);
    }
    m_Reader.Seek(at);
    return n;
}

// Moves over raw bytes without counting lines, which is right only because a token never holds a
// blank character.
bool TextReader::Consume(std::size_t count)
{
    return m_Reader.Skip(count);
}

bool TextReader::Malformed(const char* what)
{
    // At the end of the data the value is reported missing, otherwise malformed; it always returns
    // false so callers can return its result.
    Fail(m_Reader.AtEnd() ? std::string("missing ") + what : std::string("malformed ") + what);
    return false;
}

bool TextReader::Word(std::string& out)
{
    if (Failed())
        return false;
    SkipWhitespace();
    std::string word;
    for (int c = Peek(); c >= 0 && !IsBlank(c); c = Peek())
        word.push_back(static_cast<char>(Get()));
    // An empty word means only whitespace or the end was left.
    if (word.empty())
        return Malformed("key word");
    out = std::move(word);
    return true;
}

bool TextReader::Color(std::string_view key, qwColor& value)
{
    float c[4] = {};
    // The numbers go into a local array, so a failure at the third one leaves value unchanged.
    if (!Key(key) || !ReadFloat(c[0]) || !ReadFloat(c[1]) || !ReadFloat(c[2]) || !ReadFloat(c[3]))
        return false;
    value.r = c[0];
    value.g = c[1];
    value.b = c[2];
    value.a = c[3];
    return true;
}

bool TextReader::Key(std::string_view expected)
{
    if (Failed())
        return false;
    SkipWhitespace();
    // Taken after the whitespace, so a mismatch note names the key's own line.
    const std::size_t line = m_Line;
    std::string word;
    if (!Word(word))
        return false;
    // A different word is only noted to the context and the read goes on; only a missing word
    // fails.
    if (word != expected)
        m_Context.NoteKeyMismatch(line, std::string(expected), word);
    return true;
}

bool TextReader::ReadInt(std::int32_t& value)
{
    if (Failed())
        return false;
    SkipWhitespace();
    char token[kTokenCap];
    const std::size_t n = PeekToken(token, sizeof token);
    const std::size_t skip = SignSkip(token, n);
    std::int32_t v = 0;
    // Only the parsed prefix is consumed: for "12px" the value is 12 and "px" is left for the next
    // read. A value beyond int32 gives result_out_of_range and fails.
    const auto [end, ec] = std::from_chars(token + skip, token + n, v);
    // An end equal to the start means not one digit was read.
    if (ec != std::errc() || end == token + skip)
        return Malformed("int");
    Consume(static_cast<std::size_t>(end - token));
    value = v;
    return true;
}

bool TextReader::ReadUInt(std::uint32_t& value)
{
    if (Failed())
        return false;
    SkipWhitespace();
    char token[kTokenCap];
    const std::size_t n = PeekToken(token, sizeof token);
    // Stream extraction takes a minus sign and wraps the number around.
    const bool negative = n > 1 && token[0] == '-';
    const std::size_t skip = negative ? 1 : SignSkip(token, n);
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(token + skip, token + n, v);
    if (ec != std::errc() || end == token + skip)
        return Malformed("unsigned int");
    Consume(static_cast<std::size_t>(end - token));
    // Unsigned arithmetic wraps: "-7" parses as 7 and stores 4294967289.
    value = negative ? 0u - v : v;
    return true;
}

bool TextReader::ReadFloat(float& value)
{
    return ReadFloatNamed(value, "float");
}

bool TextReader::ReadVersion(float& value)
{
    return ReadFloatNamed(value, "version");
}

bool TextReader::ReadFloatNamed(float& value, const char* what)
{
    if (Failed())
        return false;
    SkipWhitespace();
    char token[kTokenCap];
    const std::size_t n = PeekToken(token, sizeof token);
    const std::size_t skip = SignSkip(token, n);
    float v = 0.0f;
    auto [end, ec] = std::from_chars(token + skip, token + n, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Values below the smallest normal float still read (as a denormal or zero); only values
        // beyond the largest float are malformed, as in stream extraction.
        double d = 0.0;
        // For example, 1e-50 fits as a double, is within the float limit and casts to 0, while
        // 1e39 is above the largest float and fails.
        auto [dend, dec] = std::from_chars(token + skip, token + n, d, std::chars_format::general);
        if (dec != std::errc() || !(std::fabs(d) <= std::numeric_limits<float>::max()))
            return Malformed(what);
        v = static_cast<float>(d);
        end = dend;
        ec = std::errc();
    }
    if (ec != std::errc() || end == token + skip)
        return Malformed(what);
    Consume(static_cast<std::size_t>(end - token));
    value = v;
    return true;
}

bool TextReader::ReadBool(bool& value)
{
    if (Failed())
        return false;
    SkipWhitespace();
    char token[kTokenCap];
    const std::string_view t(token, PeekToken(token, sizeof token));
    // Both forms are always taken, whichever form the writer was in.
    if (t.starts_with("true")) {
        // A prefix match: "trueX" consumes four characters and leaves "X" for the next read.
        Consume(4);
        value = true;
        return true;
    }
    if (t.starts_with("false")) {
        Consume(5);
        value = false;
        return true;
    }
    std::int32_t v = 0;
    const std::size_t skip = SignSkip(t.data(), t.size());
    const auto [end, ec] = std::from_chars(t.data() + skip, t.data() + t.size(), v);
    // A number must be exactly 0 or 1: "2" and "-1" are malformed, and "+1" reads as true.
    if (ec != std::errc() || end == t.data() + skip || (v != 0 && v != 1))
        return Malformed("bool");
    Consume(static_cast<std::size_t>(end - t.data()));
    value = v == 1;
    return true;
}

bool TextReader::ReadLine(std::string& value)
{
    if (Failed())
        return false;
    // The first character is dropped whatever it is, so a value written after several spaces keeps
    // all but one of them.
    if (Get() < 0)
        return Malformed("string");
    std::string text;
    bool any = false;
    // Reading stops at the LF, which is consumed but not kept; at the end of the data the text
    // read so far is the value.
    for (int c = Get(); c >= 0; c = Get()) {
        any = true;
        if (c == '\n')
            break;
        text.push_back(static_cast<char>(c));
    }
    // Nothing at all after the dropped character fails, while an LF straight away counts as an
    // empty line and succeeds.
    if (!any)
        return Malformed("string");
    // A CR before the line end belongs to the line end, whatever number of them a file has; one kept
    // would be written back as a CR LF line end and lost on the next read.
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    value = std::move(text);
    return true;
}

bool TextReader::ReadCoord(guiCoord& value)
{
    guiCoord c;
    // The order is x, xRelative, y, yRelative. The values go into a local, so a coordinate read
    // only in part leaves value unchanged.
    if (!ReadFloat(c.x) || !ReadInt(c.xRelative) || !ReadFloat(c.y) || !ReadInt(c.yRelative))
        return false;
    value = c;
    return true;
}

bool TextReader::Int(std::string_view key, std::int32_t& value)
{
    return Key(key) && ReadInt(value);
}

bool TextReader::UInt(std::string_view key, std::uint32_t& value)
{
    return Key(key) && ReadUInt(value);
}

bool TextReader::Float(std::string_view key, float& value)
{
    return Key(key) && ReadFloat(value);
}

bool TextReader::Bool(std::string_view key, bool& value)
{
    return Key(key) && ReadBool(value);
}

bool TextReader::Line(std::string_view key, std::string& value)
{
    return Key(key) && ReadLine(value);
}

bool TextReader::Coord(std::string_view key, guiCoord& value)
{
    return Key(key) && ReadCoord(value);
}

bool TextReader::PointField(std::string_view key, Point& value)
{
    Point p;
    if (!Key(key) || !ReadInt(p.x) || !ReadInt(p.y))
        return false;
    value = p;
    return true;
}

bool TextReader::ChildRef(std::string_view key, bool& set, std::int32_t& index)
{
    bool s = false;
    // i starts as the old index, so "false" sets set to false and leaves index as it was.
    std::int32_t i = index;
    if (!Key(key) || !ReadBool(s) || (s && !ReadInt(i)))
        return false;
    set = s;
    index = i;
    return true;
}

bool TextReader::Count(std::string_view key, std::int32_t& value)
{
    std::int32_t n = 0;
    if (!Key(key) || !ReadInt(n))
        return false;
    if (n < 0) {
        Fail("negative count " + std::to_string(n));
        return false;
    }
    // Every counted entry takes at least one character.
    if (static_cast<std::size_t>(n) > m_Reader.Remaining()) {
        Fail("count " + std::to_string(n) + " larger than the data left");
        return false;
    }
    value = n;
    return true;
}

int TextReader::ReadFormLetter()
{
    // This does not check Failed, and it returns -1 on empty data, which ReadHeader rejects as
    // neither letter.
    SkipWhitespace();
    return Get();
}

bool TextReader::SkipByte()
{
    if (Failed())
        return false;
    // Raw skip: a CR is skipped on its own and the line count does not move.
    if (!m_Reader.Skip(1))
        return Malformed("line end after the version");
    return true;
}

bool TextReader::OnlyWhitespaceLeft()
{
    // This leaves the position after the whitespace, at the first byte that is not blank.
    SkipWhitespace();
    return m_Reader.AtEnd();
}

} // namespace gui

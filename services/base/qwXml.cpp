/*
 * Reads and writes the element text of TinyXML-2 documents and loads and saves whole XML files.
 * Every number reader goes through ParseWhole, which trims blanks, accepts one leading '+' and
 * requires std::from_chars to use up the rest. The qw Try forms return that result. The global Get
 * forms throw XmlBadCast through GetOrThrow. Writers append a new child element holding one text
 * node, and floats are printed in the classic locale. Files are read through ReadFileCapped and
 * written through WriteFileSafely.
 */
#include "services/base/qwXml.h"

#include "services/base/SafeFile.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwPath.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>
#include <system_error>
#include <tinyxml2.h>

namespace qw {

namespace {

std::string_view TrimBlanks(std::string_view s)
{
    const char* ws = " \t\r\n\f\v";
    std::size_t a = s.find_first_not_of(ws);
    if (a == std::string_view::npos)
        return {};
    // For "  12 ", a = 2 and the last non-blank is at 3, so the length is 2 and the result is
    // "12".
    return s.substr(a, s.find_last_not_of(ws) - a + 1);
}

template <typename T> bool ParseWhole(std::string_view text, T& value)
{
    std::string_view t = TrimBlanks(text);
    if (t.empty()) {
        // Nothing but blanks is malformed; only a truly empty text reads as 0.
        if (!text.empty())
            return false;
        value = T{};
        return true;
    }
    // A leading '+' is accepted, as stream extraction accepts it.
    if (t.front() == '+' && t.size() > 1 && t[1] != '-' && t[1] != '+')
        t.remove_prefix(1);
    T v{};
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // Out-of-range values report result_out_of_range and trailing text leaves end short, so
    // "12abc" and, for the unsigned form, "-1" both fail.
    if (ec != std::errc() || end != t.data() + t.size())
        return false;
    // The target is written only here, so a failed parse leaves it unchanged.
    value = v;
    return true;
}

} // namespace

bool ParseInt(std::string_view text, std::int32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseUnsigned(std::string_view text, std::uint32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseFloat(std::string_view text, float& value)
{
    return ParseWhole(text, value);
}

bool ParseBool(std::string_view text, bool& value)
{
    // Read as a number, as a stream reads a flag: "01" and " 1 " are true, "2" and "true" are not
    // flags at all.
    std::int32_t number = 0;
    if (!ParseInt(text, number) || (number != 0 && number != 1))
        return false;
    value = number == 1;
    return true;
}

std::string XmlFloatText(float value)
{
    std::ostringstream s;
    // The classic locale prints '.' as the decimal point with no digit grouping, which matches
    // what from_chars reads back.
    s.imbue(std::locale::classic());
    s << value;
    return s.str();
}

bool TryGetXmlInt(const tinyxml2::XMLElement* element, std::int32_t& value)
{
    return ParseInt(GetXmlText(element), value);
}

bool TryGetXmlUnsigned(const tinyxml2::XMLElement* element, std::uint32_t& value)
{
    return ParseUnsigned(GetXmlText(element), value);
}

bool TryGetXmlFloat(const tinyxml2::XMLElement* element, float& value)
{
    return ParseFloat(GetXmlText(element), value);
}

bool TryGetXmlBool(const tinyxml2::XMLElement* element, bool& value)
{
    return ParseBool(GetXmlText(element), value);
}

bool ParseXmlText(tinyxml2::XMLDocument& doc, std::string_view text)
{
    return doc.Parse(text.data(), text.size()) == tinyxml2::XML_SUCCESS;
}

bool LoadXmlFile(tinyxml2::XMLDocument& doc, std::string_view path)
{
    std::string text, found;
    int error = 0;
    // found receives the name of the file that was looked at; it appears only in the message.
    const ReadStatus status = ReadFileCapped(path, text, MAX_XML_FILE_SIZE, &found, &error);
    if (status != ReadStatus::Ok) {
        // A missing file is a normal case, so it gets no diagnostic line.
        if (status != ReadStatus::Missing)
            DebugPrintf("XML file %s not read: %s\n", found.c_str(),
                        DescribeReadStatus(status, MAX_XML_FILE_SIZE, error).c_str());
        return false;
    }
    return ParseXmlText(doc, text);
}

bool SaveXmlFile(const tinyxml2::XMLDocument& doc, std::string_view path)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminator.
    std::size_t size = printer.CStrSize() > 0 ? static_cast<std::size_t>(printer.CStrSize() - 1) : 0;
    return WriteFileSafely(path, std::string_view(printer.CStr(), size));
}

} // namespace qw

namespace {

template <typename T> T GetOrThrow(const tinyxml2::XMLElement* element, bool (*parse)(std::string_view, T&))
{
    T value{};
    // The value stays default-built when parsing fails, but it is never returned then.
    if (!parse(GetXmlText(element), value))
        throw qw::XmlBadCast();
    return value;
}

} // namespace

std::string GetXmlText(const tinyxml2::XMLElement* element)
{
    if (!element)
        return {};
    const tinyxml2::XMLNode* first = element->FirstChild();
    // Only the first child counts: <a><!--c-->5</a> gives "" even though text follows the comment.
    if (!first || !first->ToText())
        return {};
    const char* v = first->Value();
    return v ? std::string(v) : std::string();
}

float GetXmlFloat(const tinyxml2::XMLElement* element)
{
    return GetOrThrow<float>(element, qw::ParseFloat);
}

std::int32_t GetXmlInt(const tinyxml2::XMLElement* element)
{
    return GetOrThrow<std::int32_t>(element, qw::ParseInt);
}

std::uint32_t GetXmlUnsigned(const tinyxml2::XMLElement* element)
{
    return GetOrThrow<std::uint32_t>(element, qw::ParseUnsigned);
}

bool GetXmlBool(const tinyxml2::XMLElement* element)
{
    return GetOrThrow<bool>(element, qw::ParseBool);
}

tinyxml2::XMLElement* AddXmlElement(tinyxml2::XMLNode* parent, const char* name)
{
    if (!parent || !name)
        return nullptr;
    // The document that owns the parent creates the element; InsertEndChild then links it as the
    // last child.
    tinyxml2::XMLElement* e = parent->GetDocument()->NewElement(name);
    parent->InsertEndChild(e);
    return e;
}

void SetXmlValue(tinyxml2::XMLNode* parent, const char* name, std::string_view text)
{
    tinyxml2::XMLElement* e = AddXmlElement(parent, name);
    if (!e)
        return;
    // NewText takes a null-terminated string, so the view is copied first. A null name or parent
    // has already produced a null element and nothing is added.
    e->InsertEndChild(parent->GetDocument()->NewText(std::string(text).c_str()));
}

void SetXmlFloat(tinyxml2::XMLNode* parent, const char* name, float value)
{
    SetXmlValue(parent, name, qw::XmlFloatText(value));
}

void SetXmlInt(tinyxml2::XMLNode* parent, const char* name, std::int32_t value)
{
    // std::to_string of an int uses no locale, so the text always reads back through ParseInt.
    SetXmlValue(parent, name, std::to_string(value));
}

void SetXmlBool(tinyxml2::XMLNode* parent, const char* name, bool value)
{
    SetXmlValue(parent, name, value ? "1" : "0");
}

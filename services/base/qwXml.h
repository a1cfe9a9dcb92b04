#pragma once
// Element-text helpers over TinyXML-2 for the players, stations and controls files.
//
// The number readers take the element's text; an empty text is 0; otherwise the whole text, blanks
// around it allowed, must be one number, or they throw qw::XmlBadCast ("bad cast"). Readers of
// outside files use the Try forms, which report the failure and leave the target unchanged.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
class XMLNode;
} // namespace tinyxml2

namespace qw {

class XmlBadCast : public std::bad_cast
{
public:
    const char* what() const noexcept override { return "bad cast"; }
};

} // namespace qw

// The value of the element's first child when it is a text node; "" otherwise (also for null).
std::string GetXmlText(const tinyxml2::XMLElement* element);
float GetXmlFloat(const tinyxml2::XMLElement* element);
std::int32_t GetXmlInt(const tinyxml2::XMLElement* element);
std::uint32_t GetXmlUnsigned(const tinyxml2::XMLElement* element);
// A flag as SetXmlBool writes it: the number 1 or 0 (an empty text is 0); any other text, "true"
// included, throws.
bool GetXmlBool(const tinyxml2::XMLElement* element);

// Appends an empty element as the parent's last child; null for a null parent.
tinyxml2::XMLElement* AddXmlElement(tinyxml2::XMLNode* parent, const char* name);
// Appends <name>text</name> as the parent's last child; nothing for a null parent.
void SetXmlValue(tinyxml2::XMLNode* parent, const char* name, std::string_view text);
// Six significant digits, general form (as a default-formatted stream writes a float).
void SetXmlFloat(tinyxml2::XMLNode* parent, const char* name, float value);
void SetXmlInt(tinyxml2::XMLNode* parent, const char* name, std::int32_t value);
// The digit 1 or 0.
void SetXmlBool(tinyxml2::XMLNode* parent, const char* name, bool value);

namespace qw {

// A float as SetXmlFloat writes it, for writers that print their own text: six significant
// digits, general form, whatever the locale.
std::string XmlFloatText(float value);

// Non-throwing forms: false on malformed text; the target changes only on success (an empty text
// gives 0 and true).
bool TryGetXmlInt(const tinyxml2::XMLElement* element, std::int32_t& value);
bool TryGetXmlUnsigned(const tinyxml2::XMLElement* element, std::uint32_t& value);
bool TryGetXmlFloat(const tinyxml2::XMLElement* element, float& value);
bool TryGetXmlBool(const tinyxml2::XMLElement* element, bool& value);

// Strict conversion of a whole text (blanks around allowed, "" is 0); false on anything else or
// out of range.
bool ParseInt(std::string_view text, std::int32_t& value);
bool ParseUnsigned(std::string_view text, std::uint32_t& value);
bool ParseFloat(std::string_view text, float& value);
bool ParseBool(std::string_view text, bool& value);

// Parses a document from text; several top-level elements (the controls file has no root) are
// fine. False on a parse error.
bool ParseXmlText(tinyxml2::XMLDocument& doc, std::string_view text);
// No XML file of the game comes near this size; a larger one is refused unread.
constexpr std::size_t MAX_XML_FILE_SIZE = 4 * 1024 * 1024;

// Reads a file through the path resolver. A file that exists but is not a regular file, is larger
// than MAX_XML_FILE_SIZE or fails to read gives false and one diagnostic line; a missing one gives
// false alone.
bool LoadXmlFile(tinyxml2::XMLDocument& doc, std::string_view path);
// Writes the document through the safe file replacement; false and the old file intact on failure.
bool SaveXmlFile(const tinyxml2::XMLDocument& doc, std::string_view path);

} // namespace qw

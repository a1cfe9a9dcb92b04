#pragma once
// The property list through which an editing tool inspects and changes glyphs: entries of
// {order, name, value text, typed value} found by name. The program itself never uses it; every
// kind keeps its properties in step with its layout fields.

#include "gui/core/guiCoord.h"
#include "render/math/qwColor.h"

#include <any>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {

// A choice among numbered labels ("ClipMode": "None" 0, "To Parent" 1, "To Self" 2).
struct ActiveList
{
    std::vector<std::pair<std::int32_t, std::string>> choices;
    std::int32_t current = 0;
};

// A window's alignment flags.
struct ActiveAlign
{
    std::int32_t flags = 0;
};

// The index of one of the glyph's own children.
struct ActiveChildIndex
{
    std::int32_t index = -1;
};

struct ActiveFontName
{
    std::string name;
};

struct ActiveFilename
{
    std::string path;
    std::string filter; // the file dialog's pattern list, "*.bmp; *.tga"
};

// A text that may hold line breaks.
struct ActiveMultiLine
{
    std::string text;
};

// A coordinate from its property text: "0" is (0, 0) pixels; otherwise the four numbers of the
// text layout form.
bool ParseCoordText(const std::string& text, guiCoord& out);
std::string CoordText(const guiCoord& c);
// A colour from four blank-separated numbers r g b a (clamped as every colour is).
bool ParseColorText(const std::string& text, qwColor& out);
bool ParseFloatText(const std::string& text, float& out);
std::string ColorText(const qwColor& c);

} // namespace gui

struct guiVector
{
    float x = 0.0f;
    float y = 0.0f;
};

namespace gui {

struct Property
{
    int order = 0;
    std::string name;
    std::string text;
    std::any value;
};

class PropertyList
{
public:
    // Appends an entry with the next order number; an existing entry of that name is replaced.
    void Add(std::string name, std::string text, std::any value);
    // The entry of that name (exact match), or null.
    const Property* Find(std::string_view name) const;
    Property* Find(std::string_view name);
    const std::vector<Property>& Entries() const { return m_Entries; }

    // Typed reads of an entry: the typed value when it holds the type, else the value text.
    bool GetInt(std::string_view name, std::int32_t& out) const;
    bool GetBool(std::string_view name, bool& out) const;
    bool GetString(std::string_view name, std::string& out) const;

private:
    std::vector<Property> m_Entries;
    int m_Next = 0;
};

// A coordinate from its property text: "0" is (0, 0) pixels; otherwise the four numbers of the
// text layout form.
bool ParseCoordText(const std::string& text, guiCoord& out);
std::string CoordText(const guiCoord& c);
// A colour from four blank-separated numbers r g b a (clamped as every colour is).
bool ParseColorText(const std::string& text, qwColor& out);
bool ParseFloatText(const std::string& text, float& out);
std::string ColorText(const qwColor& c);

} // namespace gui

/*
 * Implements lookup by name and typed reads for the property list, plus the text forms of
 * coordinates, colours and floats. Add replaces an existing entry in place, so re-adding a name
 * keeps its order number. Each read prefers the typed value and falls back to the entry's text.
 * The parse helpers run a layout TextReader with a fresh LayoutContext over the string.
 */
#include "gui/core/guiProperties.h"

#include "gui/layout/LayoutWriters.h"
#include "gui/layout/TextReader.h"

#include <charconv>

namespace gui {

void PropertyList::Add(std::string name, std::string text, std::any value)
{
    // Only a new name takes m_Next. For example, adding A, then B, then A again leaves A at order
    // 0 and m_Next at 2.
    if (Property* p = Find(name)) {
        p->text = std::move(text);
        p->value = std::move(value);
        return;
    }
    m_Entries.push_back({m_Next++, std::move(name), std::move(text), std::move(value)});
}

const Property* PropertyList::Find(std::string_view name) const
{
    // A linear scan that stops at the first match; Add keeps names unique, so there is never a
    // second one.
    for (const Property& p : m_Entries)
        if (p.name == name)
            return &p;
    return nullptr;
}

Property* PropertyList::Find(std::string_view name)
{
    // The list is non-const on this path, so removing const from the entry found by the const
    // overload is allowed.
    return const_cast<Property*>(static_cast<const PropertyList*>(this)->Find(name));
}

bool PropertyList::GetInt(std::string_view name, std::int32_t& out) const
{
    const Property* p = Find(name);
    if (!p)
        return false;
    if (const auto* v = std::any_cast<std::int32_t>(&p->value)) {
        out = *v;
        return true;
    }
    // An ActiveList reads as the number of its current choice, not as its label.
    if (const auto* list = std::any_cast<ActiveList>(&p->value)) {
        out = list->current;
        return true;
    }
    std::int32_t v = 0;
    const char* end = p->text.data() + p->text.size();
    // The whole text must be a base-10 integer. "12" gives 12, while "12px", " 12" or "" fail and
    // leave out unchanged.
    const auto [at, ec] = std::from_chars(p->text.data(), end, v);
    if (ec != std::errc() || at != end)
        return false;
    out = v;
    return true;
}

bool PropertyList::GetBool(std::string_view name, bool& out) const
{
    const Property* p = Find(name);
    if (!p)
        return false;
    if (const auto* v = std::any_cast<bool>(&p->value)) {
        out = *v;
        return true;
    }
    // Only these exact words count, so "True" or "yes" fails and out keeps its value.
    if (p->text == "true" || p->text == "1") {
        out = true;
        return true;
    }
    if (p->text == "false" || p->text == "0") {
        out = false;
        return true;
    }
    return false;
}

bool PropertyList::GetString(std::string_view name, std::string& out) const
{
    const Property* p = Find(name);
    if (!p)
        return false;
    // Once the entry is found this never fails. A typed value that is not a string falls back to
    // the text.
    if (const auto* v = std::any_cast<std::string>(&p->value))
        out = *v;
    else
        out = p->text;
    return true;
}

} // namespace gui

namespace gui {

bool ParseCoordText(const std::string& text, guiCoord& out)
{
    // "0" is a short form the four-number layout form would not accept, so it is handled before
    // the reader.
    if (text == "0") {
        out = guiCoord(0.0f, 0.0f);
        return true;
    }
    LayoutContext context;
    TextReader reader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, context);
    return reader.ReadCoord(out);
}

std::string CoordText(const guiCoord& c)
{
    // Writes x, its relative flag, y and its relative flag, separated by single blanks, with the
    // flags as integers.
    return TextWriter::FormatFloat(c.x) + ' ' + std::to_string(c.xRelative) + ' ' + TextWriter::FormatFloat(c.y) + ' ' +
           std::to_string(c.yRelative);
}

bool ParseColorText(const std::string& text, qwColor& out)
{
    LayoutContext context;
    TextReader reader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, context);
    float c[4] = {};
    // All four numbers must read. A text holding only three fails and leaves out unchanged.
    for (float& v : c)
        if (!reader.ReadFloat(v))
            return false;
    out = qwColor(c[0], c[1], c[2], c[3]);
    return true;
}

bool ParseFloatText(const std::string& text, float& out)
{
    LayoutContext context;
    TextReader reader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, context);
    return reader.ReadFloat(out);
}

std::string ColorText(const qwColor& c)
{
    return TextWriter::FormatFloat(c.r) + ' ' + TextWriter::FormatFloat(c.g) + ' ' + TextWriter::FormatFloat(c.b) +
           ' ' + TextWriter::FormatFloat(c.a);
}

} // namespace gui

#pragma once
// The GUI's factory: one creator per kind that can stand in a layout file, found by kind number
// (binary files) or by section word (text files). The registries are filled by RegisterKinds on
// their first use, so registration depends neither on static initialisation order nor on which
// files of the library the linker keeps.

#include "gui/core/guiCoord.h"
#include "services/base/qwTypeRecord.h"

#include <functional>
#include <map>
#include <string>

class guiGlyph;

namespace gui {
class TextReader;
class BinaryReader;
} // namespace gui

class guiCreator
{
public:
    virtual ~guiCreator() = default;
    virtual const qwTypeRecord& GetTypeRecord() const = 0;
    // Each returns a new glyph with a reference count of 0, or null when it could not be built.
    virtual guiGlyph* CreateDefault(const guiCoord& position, const guiCoord& size) const = 0;
    virtual guiGlyph* CreateFromBinary(gui::BinaryReader& in) const = 0;
    virtual guiGlyph* CreateFromText(gui::TextReader& in) const = 0;
};

// The creator of kind T: T's constructors from (position, size), from a binary and from a text
// record.
template <typename T> class guiKindCreator final : public guiCreator
{
public:
    const qwTypeRecord& GetTypeRecord() const override { return T::TypeRecord(); }
    guiGlyph* CreateDefault(const guiCoord& position, const guiCoord& size) const override
    {
        return new T(position, size);
    }
    guiGlyph* CreateFromBinary(gui::BinaryReader& in) const override { return new T(in); }
    guiGlyph* CreateFromText(gui::TextReader& in) const override { return new T(in); }
};

namespace gui {

using BinaryRegistry = std::map<int, const guiCreator*>;
using TextRegistry = std::map<std::string, const guiCreator*, std::less<>>;

BinaryRegistry& GetBinaryRegistry();
TextRegistry& GetTextRegistry();
// Enters the creator under its record's number and section word.
void RegisterCreator(const guiCreator& creator);
// Registers every kind's creator; runs once, on the registries' first use. Each kind adds its
// line here.
void RegisterKinds();

// Reads one section word and builds that kind from the text that follows; null (and the read
// failed) for a word no creator answers to, which is consumed.
guiGlyph* CreateFromText(TextReader& in);
// Reads one kind number and builds that kind from the bytes that follow; null (and the read
// failed) for a number no creator answers to.
guiGlyph* CreateFromBinary(BinaryReader& in);
// A new glyph of the kind of that record with position and size; null when the kind has no
// creator.
guiGlyph* CreateDefault(const qwTypeRecord& record, const guiCoord& position, const guiCoord& size);

} // namespace gui
